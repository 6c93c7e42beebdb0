/*
 * Checks the text that DescribeFormat builds from a character format, a paragraph format or
 * neither. The helpers start from a format with nothing defined and set the listed properties, so
 * the expected text holds those items and nothing else. Fonts, tab stops, borders and lists are
 * stored in a format as handles or indexes, so their tests first find or register the object and
 * then describe a format that refers to it. Option flags change the wording, and several cases run
 * the same format with and without them.
 */
#include "ui/docwindow/reveal/FormatDescription.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "foundation/core/MeasurementUnits.h"

namespace {

// A no-break space takes two bytes in UTF-8, so swapping it for a plain space changes a text's
// length.
const std::string kNbsp = "\xC2\xA0";

// A property listed with the value 0 counts as defined and may be described, as in "not italic";
// one left out stays undefined and gives no text.
TCharFormat Chars(std::initializer_list<std::pair<int, int32_t>> props) {
  TCharFormat f = UndefinedCharFormat();
  for (auto [n, v] : props) f[n] = v;
  return f;
}

// Same idea as Chars, but values go in through ParFormatSetProp instead of by index.
TParFormat Pars(std::initializer_list<std::pair<int, int32_t>> props) {
  TParFormat f = UndefinedParFormat();
  for (auto [n, v] : props) ParFormatSetProp(f, n, v);
  return f;
}

// The overloads pass null for the other kind of format, so a case sees items of one kind, joined
// by a comma and a space.
std::string Describe(const TCharFormat& c, uint32_t options = 0) { return DescribeFormat(&c, nullptr, ", ", options); }
std::string Describe(const TParFormat& p, uint32_t options = 0) { return DescribeFormat(nullptr, &p, ", ", options); }

}  // namespace

TEST(FormatDescription, NothingDefinedGivesEmptyText) {
  EXPECT_EQ(DescribeFormat(nullptr, nullptr, ", ", dfNegatives), "");
  // Records with nothing defined must read like absent ones, even when options are set.
  EXPECT_EQ(DescribeFormat(&UndefinedCharFormat(), &UndefinedParFormat(), ", ", 14), "");
}

TEST(FormatDescription, CharacterItems) {
  // The stored units differ by property. Size and kerning are in half points, so 21 gives 10.5 pt
  // and 25 gives 12 pt with the fraction dropped. Spacing is in twentieths of a point, so 30 gives
  // 1.5 pt, while the offset is in whole points and its sign picks up or down. Character style and
  // language are set in the last case but add no text.
  const struct {
    TCharFormat format;
    uint32_t options;
    // The swatch mark is the colour's decimal value between two \x13 characters. The literal is
    // split after the first one because a hex escape takes in all hex digits that follow, and
    // would swallow the 255.
    std::string text;
  } cases[] = {
      {Chars({{cpBold, 1}, {cpItalic, 0}}), 0, "bold, not italic"},
      {Chars({{cpSize, 21}}), 0, "font size: 10.5 pt"},
      // Strike against double strike, with and without negatives.
      {Chars({{cpStrike, 0}, {cpDoubleStrike, 1}}), 0, "double strike"},
      {Chars({{cpStrike, 0}, {cpDoubleStrike, 1}}), dfNegatives, "not strike, double strike"},
      {Chars({{cpStrike, 0}, {cpDoubleStrike, 0}}), 0, "not strike"},
      {Chars({{cpStrike, 1}, {cpDoubleStrike, 0}}), 0, "strike"},
      {Chars({{cpStrike, 1}, {cpDoubleStrike, 0}}), dfNegatives, "strike, not double strike"},
      // Highlight "(None)" carries no swatch; the automatic colour is named
      // in lower case without one; other colours get the swatch mark.
      {Chars({{cpHighlight, int32_t(0xff000000)}}), dfSwatches, "highlight color: (None)"},
      {Chars({{cpHighlight, int32_t(0xfe000000)}}), 0, "highlight color: (Any)"},
      {Chars({{cpColor, int32_t(0xff000000)}}), dfSwatches, "font color: auto"},
      {Chars({{cpColor, 0x0000FF}}), dfSwatches,
       "font color: \x13"
       "255\x13 red"},
      {Chars({{cpColor, 0x8B0000}}), dfNoBreakSpaces, "font color: dark" + kNbsp + "blue"},
      {Chars({{cpScript, 1}, {cpScale, 100}, {cpSpacing, 30}}), 0,
       "superscript, no character scaling, character spacing: 1.5 pt"},
      {Chars({{cpScale, 150}, {cpSpacing, 0}}), 0, "character scale: 150%, normal character spacing"},
      {Chars({{cpOffset, -3}, {cpKerning, 25}}), 0, "vertical offset down: 3 pt, kerning: 12 pt and greater"},
      {Chars({{cpOffset, 2}, {cpKerning, 0}}), 0, "vertical offset up: 2 pt, no kerning"},
      {Chars({{cpShadow, 1}, {cpEngrave, 0}, {cpCharStyle, 3}, {cpLanguage, 1033}}), 0, "shadow, no engrave"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.format, c.options), c.text) << c.text;
}

TEST(FormatDescription, EveryUnderlineKindHasItsOwnText) {
  std::string seen;
  for (int32_t kind : UnderlineKinds) {
    const std::string text = Describe(Chars({{cpUnderline, kind}}));
    EXPECT_NE(text.find("underline"), std::string::npos) << kind;
    // The bars on both sides make this a search for a whole entry; without them a short text such
    // as "underline" would be found inside a longer one.
    EXPECT_EQ(seen.find("|" + text + "|"), std::string::npos) << "repeated: " << text;
    seen += "|" + text + "|";
  }
  EXPECT_EQ(Describe(Chars({{cpUnderline, 0}})), "not underline");
  EXPECT_EQ(Describe(Chars({{cpUnderline, 43}})), "double wave underline");
  // An unknown kind is still described, with its number, rather than dropped.
  EXPECT_EQ(Describe(Chars({{cpUnderline, 99}})), "underline (kind 99)");
}

TEST(FormatDescription, FontNamesKeepTheirWordsTogetherButNotTheSeparator) {
  // cpFont holds the font's handle, and the description turns it back into the name.
  const int32_t font = FindFontByName(u"Three Word Face", DEFAULT_CHARSET)->Handle;
  const TCharFormat f = Chars({{cpFont, font}, {cpBold, 1}});
  EXPECT_EQ(Describe(f), "font: Three Word Face, bold");
  // Spaces inside the name become no-break ones, while those after the colon and the comma stay
  // plain so that a line can still wrap there.
  EXPECT_EQ(Describe(f, dfNoBreakSpaces), "font: Three" + kNbsp + "Word" + kNbsp + "Face, bold");
  // The default font and size stand in for undefined ones only when asked.
  EXPECT_EQ(Describe(Chars({{cpItalic, 1}})), "italic");
  // rfind with position 0 tests for a prefix, so the check does not depend on which font is the
  // default.
  EXPECT_EQ(Describe(Chars({{cpItalic, 1}}), dfDefaultFont).rfind("font: ", 0), 0u);
}

TEST(FormatDescription, ParagraphItems) {
  // The expected lengths come from FormatMeasurement, so the cases do not fix a measurement unit.
  const std::string m360 = FormatMeasurement(360), m720 = FormatMeasurement(720);
  // With line rule 1 the spacing is a multiple of 240: 360 gives 1.5 lines and 300 gives 1.25.
  // With rule 0 it is in twentieths of a point and the sign chooses the wording: -280 is exactly
  // 14 pt, 250 is at least 12.5 pt. The hanging indent shows 720 - 360 = 360 as the left edge.
  // Outline levels count from 0, so 0 reads as 1, and 9 stands for body text.
  const struct {
    TParFormat format;
    uint32_t options;
    std::string text;
  } cases[] = {
      // A hanging first line: the left edge shown is where the hanging
      // lines start.
      {Pars({{ppFirstIndent, -360}, {ppLeftIndent, 720}}), 0, "first line outdent: " + m360 + ", left indent: " + m360},
      {Pars({{ppFirstIndent, 0}, {ppLeftIndent, 720}}), 0, "no first line indent/outdent, left indent: " + m720},
      // Line spacing needs both of its properties.
      {Pars({{ppLineSpacing, 360}}), 0, ""},
      {Pars({{ppLineRule, 1}}), 0, ""},
      {Pars({{ppLineSpacing, 360}, {ppLineRule, 1}}), 0, "1.5 lines spacing"},
      {Pars({{ppLineSpacing, 300}, {ppLineRule, 1}}), 0, "single line spacing multiple: 1.25"},
      {Pars({{ppLineSpacing, -280}, {ppLineRule, 0}}), 0, "line spacing exactly: 14 pt"},
      {Pars({{ppLineSpacing, 250}, {ppLineRule, 0}}), 0, "line spacing at least: 12.5 pt"},
      {Pars({{ppAlignment, 3}, {ppKeepWithNext, 0}, {ppNoHyphenation, 0}}), 0,
       "justified alignment, do not keep with next paragraph, \"do not hyphenate\" turned off"},
      {Pars({{ppSpaceBefore, -20}, {ppSpaceAfter, 120}}), 0, "spacing before: Auto, spacing after: 6 pt"},
      {Pars({{ppOutlineLevel, 9}}), 0, "outline level: body text"},
      {Pars({{ppOutlineLevel, 0}, {ppStyle, 4}}), 0, "outline level: 1"},
      // No tab stops only under negatives.
      {Pars({{ppTabTable, 0}}), 0, ""},
      {Pars({{ppTabTable, 0}}), dfNegatives, "no tab stops"},
      {Pars({{ppBorderSet, 0}, {ppShading, int32_t(0xff000000)}}), 0, "no paragraph borders, no paragraph shading"},
      {Pars({{ppShading, 0xC0C0C0}}), 0, "paragraph shading: Silver"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.format, c.options), c.text) << c.text;
}

TEST(FormatDescription, TabStopsBordersAndLists) {
  TTabTable tabs;
  AddTabStop(tabs, 720, taLeft, tlNone);
  // The decimal alignment is named in the text, but the dotted leader is not; a left tab shows its
  // position alone.
  AddTabStop(tabs, 1440, taDecimal, tlDots);
  const int32_t tabIndex = GetTabManager().Intern(tabs);
  const std::string tabText = Describe(Pars({{ppTabTable, tabIndex}}), dfNoBreakSpaces);
  std::string m1 = FormatMeasurement(720), m2 = FormatMeasurement(1440);
  // The measurements get the same replacement that dfNoBreakSpaces makes. The loop ends because
  // the inserted bytes contain no plain space.
  for (std::string* m : {&m1, &m2})
    for (size_t at; (at = m->find(' ')) != std::string::npos;) m->replace(at, 1, kNbsp);
  EXPECT_EQ(tabText, "tab stops: " + m1 + ", " + m2 + " decimal");

  TBorderSet set;
  // Clearing comes first so that the untouched sides read as "no border". Style 0 is a real
  // border, as the top side shows, so it cannot serve as the mark for none.
  ClearBorderSet(set);
  set.Sides[1].Style = 0;
  // Widths are in twentieths of a point: 15 gives 3/4 pt.
  set.Sides[1].Width = 15;
  set.Sides[1].Color = 0x0000FF;
  EXPECT_EQ(Describe(Pars({{ppBorderSet, InternBorderSet(set)}})),
            "paragraph borders: left - no border, top - 3/4 pt Red, right - no border, bottom - no border, "
            "inside - no border");

  std::unique_ptr<TAutoList> list = NewAutoList();
  // Levels are stored from 0, so 2 reads as level 3. The list is held by the unique_ptr while its
  // handle is in use.
  EXPECT_EQ(Describe(Pars({{ppList, int32_t(list->Handle())}, {ppListLevel, 2}})), "outline list (level 3)");
  // List handle 0 means no list and adds no text.
  EXPECT_EQ(Describe(Pars({{ppList, 0}})), "");
}

TEST(FormatDescription, SpaceBeforePunctuationDoesNotBreakUnderNoBreakSpaces) {
  // A language pack's texts may put a space before "!", ":" or "?"; the
  // finished text keeps such a mark on its word's line.
  const TCharFormat f = Chars({{cpBold, 1}, {cpItalic, 1}});
  // The separator supplies the space before the mark. That one becomes a no-break space, and the
  // one after the mark stays plain, so the line can break there.
  EXPECT_EQ(DescribeFormat(&f, nullptr, " ? ", dfNoBreakSpaces), "bold" + kNbsp + "? italic");
  EXPECT_EQ(DescribeFormat(&f, nullptr, " ? ", 0), "bold ? italic");
}
