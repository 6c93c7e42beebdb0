// Drop caps as undoable operations: where they may stand, what a change of
// settings keeps, removal, the check after edits, a replaced letter, and
// the size the letters get from the lines they drop over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/TestFont.h"

namespace dropcapoperationstest {

namespace {

// The paragraph's drop cap as "position/lines/distance over N letters",
// or "none".
std::string DropCapOf(TDoc& doc, int32_t par) {
  TField* f = DocFormats(doc).GetDropCapField(par);
  if (!f) return "none";
  const TDropCapSettings s = GetDropCapSettings(*f);
  const TTextRange& r = *DocFields(doc).GetFieldRangePtr(f);
  return std::to_string(s.Position) + "/" + std::to_string(s.Lines) + "/" + std::to_string(s.Distance) + " over " +
         std::to_string(r.End.Pos.Offset - r.Start.Pos.Offset);
}

void CaretAt(TDoc& doc, int32_t par, int32_t offset) {
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret = TCaretPos{MakePos(par, offset), 0, 0};
  MakeRange(*DocSelection(doc).Selection->GetItem(0), par, offset, par, offset);
}

TDropCapRequest Request(uint8_t position, uint8_t lines, int16_t distance) {
  TDropCapRequest r;
  r.Settings = TDropCapSettings{position, lines, distance, 0};
  return r;
}

class DropCaps : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
  std::unique_ptr<TTestDoc> Make(const std::string& description) {
    auto t = std::make_unique<TTestDoc>(description);
    AttachWindow(t->Doc());
    return t;
  }
  TFakeDocHost Host;
  TLineLayoutService View;
};

}  // namespace

TEST_F(DropCaps, WhereADropCapMayStand) {
  struct TCase {
    const char* Name;
    const char* Description;
    int32_t Par;
    const char* Expected;
  };
  const TCase cases[] = {
      {"a main-text paragraph", "Word and more", 0, "1/3/0 over 1"},
      {"a paragraph that starts with a blank", " word and more", 0, "none"},
      {"a paragraph that starts with a tab", "{tab}word", 0, "none"},
      {"a paragraph of its mark only", "", 0, "none"},
      {"a table cell", "Cell{cell}\n{row 0 2000}\nafter", 0, "none"},
      {"a footnote", "x{<r:3}{noteref}{>r}\n#footnotes\nNote text", 1, "none"},
      {"a header", "x\n#headers\nHeader text", 1, "none"},
  };
  for (const TCase& c : cases) {
    auto t = Make(c.Description);
    TDoc& doc = t->Doc();
    CaretAt(doc, c.Par, 1);
    TDropCapRequest request = Request(dcDropped, 3, 0);
    DocState(doc).DoOperation(ocFormatDropCap, &request, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DropCapOf(doc, c.Par), c.Expected) << c.Name;
    if (std::string(c.Expected) == "none") {
      EXPECT_EQ(DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0, 0) << c.Name;
    }
  }
}

TEST_F(DropCaps, ChangingSettingsKeepsTheLettersAndTheUnchangedValuesAndUndoes) {
  auto t = Make("{<d:8}Wo{>d}rd and more\nSecond paragraph");
  TDoc& doc = t->Doc();
  SetDropCapSettings(t->Field("d"), TDropCapSettings{dcDropped, 3, 100, 0});
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  const std::string before = t->DescribeAll();
  // Both paragraphs selected: the first keeps its two letters and its
  // distance, the second gets a new drop cap of one letter.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 1, 3);
  TDropCapRequest request = Request(dcInMargin, 5, dcUnchangedDistance);
  DocState(doc).DoOperation(ocFormatDropCap, &request, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(DropCapOf(doc, 0), "2/5/100 over 2");
  EXPECT_EQ(DropCapOf(doc, 1), "none");  // only the first paragraph of each range
  // Listed paragraphs: unchanged lines stay, the position changes.
  std::vector<int32_t> pars = {0, 1};
  TDropCapRequest again = Request(dcDropped, dcUnchangedByte, dcUnchangedDistance);
  DocState(doc).DoOperation(ocFormatDropCap, &again, &pars, nullptr, nullptr, nullptr);
  EXPECT_EQ(DropCapOf(doc, 0), "1/5/100 over 2");
  EXPECT_EQ(DropCapOf(doc, 1), "1/3/0 over 1");  // unchanged values of a new one take the defaults
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  EXPECT_EQ(t->DescribeAll(), before);
}

TEST_F(DropCaps, RemovingGivesTheLettersTheFormatOfTheTextBehindThem) {
  auto t = Make("{<d:8}{size=96}{b}W{>d}{size=24}{/b}ord and more");
  TDoc& doc = t->Doc();
  SetDropCapSettings(t->Field("d"), TDropCapSettings{dcDropped, 3, 0, -900});
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  CaretAt(doc, 0, 3);
  DocState(doc).DoOperation(ocFormatDropCap, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(DropCapOf(doc, 0), "none");
  const TCharFormat letter = DocFormats(doc).GetParCharFormat(0, 1);
  EXPECT_EQ(letter[cpSize], 24);
  EXPECT_EQ(letter[cpBold], 0);
  DocUndo(doc).Undo();
  EXPECT_EQ(DropCapOf(doc, 0), "1/3/0 over 1");
}

TEST_F(DropCaps, EditsThatMakeADropCapInvalidRemoveIt) {
  struct TCase {
    const char* Name;
    TTextPos From, To;  // deleted
    int32_t Par;        // where the drop cap would be
  };
  const TCase cases[] = {
      // Joining its paragraph to the one before: no longer at offset 0.
      {"joined to the previous paragraph", MakePos(0, 5), MakePos(1, 0), 0},
      // The text behind the letters deleted: it would hold the end mark.
      {"the text behind the letters deleted", MakePos(1, 1), MakePos(1, 13), 1},
  };
  for (const TCase& c : cases) {
    auto t = Make("Intro\n{<d:8}W{>d}ord and more");
    TDoc& doc = t->Doc();
    SetDropCapSettings(t->Field("d"), TDropCapSettings{dcDropped, 3, 0, -900});
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    ASSERT_EQ(DropCapOf(doc, 1), "1/3/0 over 1");
    TTextPos from = c.From, to = c.To;
    DocState(doc).DoOperation(ocDeleteSelection, nullptr, &from, &to, nullptr, nullptr);
    EXPECT_EQ(DropCapOf(doc, c.Par), "none") << c.Name << "\n" << t->DescribeAll();
    for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
      EXPECT_NE(DocFields(doc).GetField(i)->Kind, fkDropCap) << c.Name;
  }
}

TEST_F(DropCaps, ReplacingTheLettersKeepsTheDropCap) {
  auto t = Make("{<d:8}{size=96}W{>d}{size=24}ord and more");
  TDoc& doc = t->Doc();
  SetDropCapSettings(t->Field("d"), TDropCapSettings{dcInMargin, 4, 50, -1200});
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  TTextPos from = MakePos(0, 0), to = MakePos(0, 1);
  std::u16string text = u"V";
  DocState(doc).DoOperation(ocReplaceRange, &from, &to, &text, nullptr, nullptr);
  EXPECT_EQ(DropCapOf(doc, 0), "2/4/50 over 1") << t->DescribeAll();
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpSize], 96);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpSize], 24);
}

TEST_F(DropCaps, TheLettersGrowWithTheLinesTheyDropOver) {
  TTestFontScope fontFile;
  TFontManager fonts;
  const int32_t font = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
  int32_t previousSize = 0, previousHeight = 0;
  for (uint8_t lines : {1, 2, 3, 5}) {
    auto t = Make("{font=" + std::to_string(font) + "}{size=24}Word and more text");
    TDoc& doc = t->Doc();
    CaretAt(doc, 0, 0);
    TDropCapRequest request = Request(dcDropped, lines, 0);
    DocState(doc).DoOperation(ocFormatDropCap, &request, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(DropCapOf(doc, 0), "1/" + std::to_string(lines) + "/0 over 1");
    const int32_t size = DocFormats(doc).GetParCharFormat(0, 1)[cpSize];
    const int32_t height = GetDropCapSettings(*DocFormats(doc).GetDropCapField(0)).Height;
    // The rest of the text keeps its size; the letter and its line grow
    // with the lines (the test font's glyphs have no outlines: they are
    // measured by the font's ascent).
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpSize], 24);
    EXPECT_GT(size, previousSize) << int(lines);
    EXPECT_LT(size, 2000) << int(lines);
    EXPECT_LT(height, previousHeight) << int(lines);
    previousSize = size;
    previousHeight = height;
  }
}

}  // namespace dropcapoperationstest
