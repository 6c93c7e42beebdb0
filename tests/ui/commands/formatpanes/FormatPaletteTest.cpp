// The Format Palette collection: the built-in palette, its settings value
// (written on one line, left out when the default is loaded, damaged
// values falling back), the name checks, adding, deleting and moving, the
// brush and the sample format.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/formatpanes/FormatPalette.h"

namespace {

std::string Name(const TFormatPalette& p, int32_t i) { return Utf16ToUtf8(p.Item(i)->DisplayName); }

TEST(FormatPalette, DefaultHoldsTheBuiltInFormats) {
  TFormatPalette p;
  p.LoadDefault();
  ASSERT_EQ(p.Count(), 22);
  EXPECT_FALSE(p.Modified());
  EXPECT_EQ(Name(p, 1), "No formatting");
  EXPECT_EQ(Name(p, 2), "Bold");
  EXPECT_EQ(Name(p, 22), "Engraved");
  EXPECT_TRUE(CharFormatIsEmpty(p.Item(1)->CharFormat));
  EXPECT_EQ(p.Item(2)->CharFormat[cpBold], 1);
  EXPECT_EQ(p.Item(5)->CharFormat[cpBold], 1);
  EXPECT_NE(p.Item(5)->CharFormat[cpColor], UndefinedProp) << "Bold Red has a colour";
  EXPECT_EQ(p.Item(14)->CharFormat[cpSize], 28);
  // Formats equal to the defaults, read from the overrides group.
  EXPECT_EQ(p.Item(13)->CharFormat[cpSize], 24);
  EXPECT_NE(p.Item(10)->CharFormat[cpFont], UndefinedProp);
  // The restored default is not written to the settings.
  EXPECT_EQ(p.SettingsValue(), "");
}

TEST(FormatPalette, SettingsRoundTripKeepsFormatsNamesAndHotKeys) {
  TFormatPalette p;
  p.LoadDefault();
  const int32_t added = p.Add(nullptr);
  ASSERT_EQ(added, 23);
  EXPECT_EQ(Name(p, added), "Format 1");
  p.Item(added)->CharFormat[cpItalic] = 1;
  p.Item(added)->CharFormat[cpSize] = 40;
  ASSERT_TRUE(p.Rename(added, u"Quote Ünïcode"));
  p.Item(2)->Shortcut = 0x4205;
  const std::string value = p.SettingsValue();
  ASSERT_FALSE(value.empty()) << "a changed palette is written";
  EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos) << "one line";

  TFormatPalette back;
  back.LoadFromSettingsValue(value);
  ASSERT_EQ(back.Count(), 23);
  EXPECT_TRUE(back.Modified()) << "a palette from the settings is written again";
  for (int32_t i = 1; i <= 23; ++i) {
    EXPECT_EQ(Name(back, i), Name(p, i)) << i;
    EXPECT_TRUE(CharFormatsEqual(back.Item(i)->CharFormat, p.Item(i)->CharFormat)) << Name(p, i);
  }
  EXPECT_EQ(back.Item(2)->Shortcut, 0x4205);
  EXPECT_EQ(back.FindByShortcut(0x4205), 2);
  EXPECT_EQ(back.FindByShortcut(0), -1);
}

TEST(FormatPalette, DamagedValuesFallBackToTheDefault) {
  const std::string good = [] {
    TFormatPalette p;
    p.LoadDefault();
    p.Add(nullptr);
    return p.SaveToText();
  }();
  for (const std::string& value : {std::string("palette"), std::string("{\\rtf1"), good.substr(0, good.size() / 3),
                                   std::string(2000, '{') + "\\rtf1}", std::string("\0\0\0", 3)}) {
    TFormatPalette p;
    p.LoadFromSettingsValue(value);
    // Either what could be read, or the default: never an empty palette
    // without a base style, and what is written next loads again.
    ASSERT_GE(p.Count(), 0);
    const std::string next = p.SaveToText();
    TFormatPalette again;
    EXPECT_TRUE(again.LoadFromText(next)) << value.substr(0, 40);
  }
  TFormatPalette empty;
  empty.LoadFromSettingsValue("");
  EXPECT_EQ(empty.Count(), 22);
  TFormatPalette huge;
  huge.LoadFromSettingsValue(std::string(MaxFormatPaletteBytes + 1, ' '));
  EXPECT_EQ(huge.Count(), 22);
  EXPECT_FALSE(huge.Modified());
}

TEST(FormatPalette, NameChecks) {
  TFormatPalette p;
  p.LoadDefault();
  struct Case {
    std::u16string Name;
    int32_t Self;
    const char* Refusal;  // a piece of the message, "" accepted
  } cases[] = {
      {u"", 0, "cannot be blank"},
      {std::u16string(255, u'x'), 0, ""},
      {std::u16string(256, u'x'), 0, "cannot be longer than 255 characters"},
      {u"bold", 0, "already includes a format with the \"bold\" name"},
      {u"BOLD ITALIC", 3, "already includes"},
      {u"Bold", 2, ""},  // its own name
      {u"bOLD", 2, ""},
      {u"Normal", 0, ""},  // the base style is not a format
      {u"Bolder", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string message = p.CheckName(c.Name, c.Self);
    if (*c.Refusal == 0)
      EXPECT_EQ(message, "") << Utf16ToUtf8(c.Name);
    else
      EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
  }
  EXPECT_FALSE(p.Rename(3, u"Underline"));
  EXPECT_EQ(Name(p, 3), "Italic");
  EXPECT_FALSE(p.Modified());
}

TEST(FormatPalette, AddDeleteAndMove) {
  TFormatPalette p;
  p.LoadDefault();
  TCharFormat picked = UndefinedCharFormat();
  picked[cpUnderline] = 1;
  EXPECT_EQ(p.Add(&picked), 23);
  EXPECT_EQ(p.Add(nullptr), 24);
  EXPECT_EQ(Name(p, 24), "Format 2") << "the first free number";
  EXPECT_EQ(p.Item(23)->CharFormat[cpUnderline], 1);
  ASSERT_TRUE(p.Delete(23));
  EXPECT_EQ(p.Add(nullptr), 24);
  EXPECT_EQ(Name(p, 24), "Format 1");

  // Moving keeps every format's own index in its paragraph format.
  ASSERT_TRUE(p.Move(2, 1));
  EXPECT_EQ(Name(p, 1), "Bold");
  EXPECT_EQ(Name(p, 2), "No formatting");
  EXPECT_EQ(ParFormatGetProp(p.Item(1)->ParFormat, ppStyle), 1);
  EXPECT_FALSE(p.Move(1, 0)) << "not before the first";
  EXPECT_FALSE(p.Move(24, 25)) << "not past the last";
  EXPECT_FALSE(p.Delete(0));
  EXPECT_FALSE(p.Delete(25));

  while (p.Count() > 0) ASSERT_TRUE(p.Delete(p.Count()));
  EXPECT_EQ(p.Item(1), nullptr);
  EXPECT_FALSE(p.Move(1, 1));
  // An empty palette is a palette too: it is saved and read back empty.
  TFormatPalette back;
  ASSERT_TRUE(back.LoadFromText(p.SaveToText()));
  EXPECT_EQ(back.Count(), 0);
}

TEST(FormatPalette, BrushHoldsTheLoadedFormat) {
  TFormatPalette p;
  p.LoadDefault();
  const TFormatBrush saved = GetFormatBrush();
  p.LoadIntoBrush(5);
  EXPECT_TRUE(p.IsInBrush(5));
  EXPECT_FALSE(p.IsInBrush(2)) << "bold without the red";
  EXPECT_EQ(GetFormatBrush().CharFormat[cpBold], 1);
  GetFormatBrush().StyleName = u"Heading 1";
  EXPECT_FALSE(p.IsInBrush(5)) << "a style in the brush is not a palette format";
  EXPECT_FALSE(p.IsInBrush(0));
  GetFormatBrush() = saved;
}

TEST(FormatPalette, SamplesAreClampedAndSizedByDefault) {
  TCharFormat item = UndefinedCharFormat();
  EXPECT_EQ(PaletteSampleFormat(item)[cpSize], 22);
  item[cpSize] = 144;
  EXPECT_EQ(PaletteSampleFormat(item)[cpSize], 28) << "72 points drawn at 14";
  item[cpSize] = 2;
  EXPECT_EQ(PaletteSampleFormat(item)[cpSize], 8);
  item[cpBold] = 1;
  EXPECT_EQ(PaletteSampleFormat(item)[cpBold], 1);
}

}  // namespace
