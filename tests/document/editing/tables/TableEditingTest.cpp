// The table editing operations of the dispatcher: each one on small fixture
// tables as a table of cases (the document before and after as compact
// text), undo giving back the exact bytes and redo the result; the cell
// limit of a row refused before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/Operation.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/boxes/PlacedCellQuery.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/tables/TableTemplate.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/TestFont.h"

namespace tableeditingtest {

namespace {

const std::string T = "[table=1]";

// Everything an edit may change but the caret.
std::string ContentBytes(TDoc& doc) {
  const std::string bytes = Snapshot(doc);
  return bytes.substr(0, bytes.size() - sizeof(TTextPos));
}

void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

void CaretAt(TDoc& doc, int32_t par, int32_t offset) { Select(doc, par, offset, par, offset); }

// A table paragraph line of the description.
std::string Cell(const std::string& text) { return T + text + "{cell}\n"; }
std::string Row(const std::string& def) { return T + "{row " + def + "}\n"; }

struct TCase {
  const char* Title;
  std::string Before;
  std::function<void(TTestDoc&)> Setup;
  uint8_t Code;
  void* Data;
  std::string After;  // empty: nothing changes and nothing is recorded
};

class TableEditing : public ::testing::Test {
 protected:
  // Runs each case in a windowed document: the result, one undo step that
  // gives the bytes back, and redo that gives the result again.
  void Run(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Title);
      TTestDoc t(c.Before);
      TDoc& doc = t.Doc();
      AttachWindow(doc);
      t.ShowRowDefinitions = true;
      if (c.Setup) c.Setup(t);
      const std::string before = t.DescribeAll();
      const std::string bytesBefore = ContentBytes(doc);
      DocState(doc).DoDataOperation(c.Code, c.Data);
      if (c.After.empty()) {
        EXPECT_EQ(t.DescribeAll(), before);
        EXPECT_TRUE(ContentBytes(doc) == bytesBefore);
        EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
        continue;
      }
      EXPECT_EQ(t.DescribeAll(), c.After);
      EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
      EXPECT_TRUE(GetOperationCodeInfo(c.Code).Wired);
      ASSERT_NE(DocUndo(doc).UndoList, nullptr);
      // One step: split cells has its rows distributed in a chained one.
      ASSERT_GE(DocUndo(doc).UndoList->Count(), 1);
      ASSERT_LE(DocUndo(doc).UndoList->Count(), c.Code == ocSplitCells ? 2 : 1);
      for (int32_t i = 1; i < DocUndo(doc).UndoList->Count(); ++i)
        EXPECT_TRUE(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(i))->Flags & ofChained);
      EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(),
                   c.Code == ocAutoCorrectTable ? "AutoCorrect" : "format table");
      const std::string after = ContentBytes(doc);
      DocUndo(doc).Undo();
      EXPECT_EQ(t.DescribeAll(), before);
      EXPECT_TRUE(ContentBytes(doc) == bytesBefore);
      DocUndo(doc).Redo();
      EXPECT_EQ(t.DescribeAll(), c.After);
      EXPECT_TRUE(ContentBytes(doc) == after);
    }
  }

  TInstalledTableEditor Editor;
  TFakeDocHost Host;
  TLineLayoutService View;
};

// Message boxes answered OK for the life of the object.
class TScriptedBoxes {
 public:
  TScriptedBoxes() { TMessageBoxScript::Instance().Begin({1, 1, 1, 1}); }
  ~TScriptedBoxes() { TMessageBoxScript::Instance().End(); }
  const std::vector<TShownMessage>& Shown() const { return TMessageBoxScript::Instance().Shown(); }
};

// Two rows of three cells between two paragraphs: paragraphs 1 to 4 are the
// first row (4 its row end), 5 to 8 the second.
const std::string Grid = "before\n" + Cell("A") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + Cell("D") +
                         Cell("E") + Cell("F") + Row("0 1000 2000 3000") + "after";

// Selects whole cells given by their paragraphs, one range each.
void SelectCells(TDoc& doc, const std::vector<int32_t>& pars) {
  DocSelection(doc).Selection->SetCount(0);
  for (int32_t p : pars) DocSelection(doc).Selection->Add(p, 0, p, DocCore(doc).GetParLength(p));
  DocSelection(doc).Caret = TCaretPos{MakePos(pars.back(), DocCore(doc).GetParLength(pars.back())), 0, 0};
}

TEST_F(TableEditing, InsertTable) {
  TInsertTableRequest twoByThree{2, 3, false, nullptr};
  TInsertTableRequest oneByOne{1, 1, false, nullptr};
  const std::string undefinedRow3 = Row("0 ? ? ?");
  Run({
      {"in the middle of a paragraph: split, 2 x (3 cells + row end)", "abcd",
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 2); }, ocInsertTable, &twoByThree,
       "ab\n" + Cell("") + Cell("") + Cell("") + undefinedRow3 + Cell("") + Cell("") + Cell("") + undefinedRow3 + "cd"},
      {"right behind the end of a link inside a link: the text behind keeps its own format, the cells take it",
       "{<a:0:88}{<h:0:88}{ul=1}Tu{>h}FTP{>a}{ul=0}", [](TTestDoc& t) { CaretAt(t.Doc(), 0, 2); }, ocInsertTable,
       &oneByOne, "{<a}{<h}{ul=1}Tu{>h}\n" + Cell("{ul=1}") + Row("0 ?") + "{ul=1}{ul=1}FTP{>a}{ul=0}"},
      {"at the start of a paragraph: before it", "x\nabcd", [](TTestDoc& t) { CaretAt(t.Doc(), 1, 0); }, ocInsertTable,
       &oneByOne, "x\n" + Cell("") + Row("0 ?") + "abcd"},
      {"right below a table: an empty paragraph keeps the tables apart", Cell("A") + Row("0 1000") + "after",
       [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocInsertTable, &oneByOne,
       Cell("A") + Row("0 1000") + "\n" + Cell("") + Row("0 ?") + "after"},
      // Tables do not nest.
      {"inside a cell's text: nothing", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 1); }, ocInsertTable, &oneByOne,
       ""},
      {"at a row end: nothing", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 4, 0); }, ocInsertTable, &oneByOne, ""},
      {"at the start of a later cell: nothing", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 6, 0); }, ocInsertTable,
       &oneByOne, ""},
  });
  // The new table's paragraphs are a table of their own, with the default
  // row definition.
  TTestDoc t("abcd");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  CaretAt(doc, 0, 2);
  DocState(doc).DoDataOperation(ocInsertTable, &twoByThree);
  EXPECT_EQ(DocCore(doc).ParCount(), 10);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  EXPECT_FALSE(DocTables(doc).IsTablePar(0));
  EXPECT_FALSE(DocTables(doc).IsTablePar(9));
  const TRowDefinition& d = DocTables(doc).GetTableRow(1)->Def;
  EXPECT_EQ(d.CellCount(), 3);
  EXPECT_EQ(d.PreferredWidth, 5000);
  EXPECT_EQ(d.Padding[0], 108);
  EXPECT_EQ(d.Cells[2].Borders[3].Width, 10);
}

// A table put before a paragraph leaves that paragraph's own character
// format where it was: the text after the table keeps its font and size.
TEST_F(TableEditing, InsertTableBeforeAFormattedParagraphKeepsItsFormat) {
  TInsertTableRequest oneByOne{1, 1, false, nullptr};
  TTestDoc t("x\n{size=40}abcd");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  CaretAt(doc, 1, 0);
  DocState(doc).DoDataOperation(ocInsertTable, &oneByOne);
  ASSERT_EQ(DocCore(doc).ParCount(), 4);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(3, 1)[cpSize], 40);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 0)[cpSize], 40) << "the new cell takes the format at the caret";
}

TEST_F(TableEditing, InsertTableRefusesMoreThan63Columns) {
  TInsertTableRequest wide{1, MaxRowCells + 1, false, nullptr};
  TScriptedBoxes boxes;
  Run({{"64 columns", "abcd", [](TTestDoc& t) { CaretAt(t.Doc(), 0, 2); }, ocInsertTable, &wide, ""}});
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "This operation would exceed the maximum number of columns in a table row.");
}

TEST_F(TableEditing, InsertRows) {
  Run({
      {"above the caret's row", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 6, 0); }, ocInsertRowsAbove, nullptr,
       "before\n" + Cell("A") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + Cell("") + Cell("") + Cell("") +
           Row("0 1000 2000 3000") + Cell("D") + Cell("E") + Cell("F") + Row("0 1000 2000 3000") + "after"},
      {"below two selected rows: two rows after the second", Grid, [](TTestDoc& t) { Select(t.Doc(), 1, 0, 6, 1); },
       ocInsertRowsBelow, nullptr,
       "before\n" + Cell("A") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + Cell("D") + Cell("E") + Cell("F") +
           Row("0 1000 2000 3000") + Cell("") + Cell("") + Cell("") + Row("0 1000 2000 3000") + Cell("") + Cell("") +
           Cell("") + Row("0 1000 2000 3000") + "after"},
  });
}

// Each run of selected rows gets as many new rows, made like the run's first
// row (above) or its last (below), next to the run: the rows of each case
// have their own edges, so a row made from the wrong one shows.
// Rows that go in below the last row of a table that ends the main text
// stay in the main text, also when the notes' text follows it (they went to
// the start of the notes); undo and redo move them back and forth.
TEST_F(TableEditing, RowsBelowATableThatEndsTheMainTextStayInTheMainText) {
  TSplitCellsRequest twoRows{1, 2};
  const struct {
    const char* Title;
    uint8_t Code;
    void* Data;
  } ways[] = {{"insert rows below", ocInsertRowsBelow, nullptr},
              {"split a cell into two rows", ocSplitCells, &twoRows}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.Title);
    TTestDoc t("before\n" + Cell("A") + Row("0 1000") + "#footnotes\nnote");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    CaretAt(doc, 1, 0);
    DocState(doc).DoDataOperation(w.Code, w.Data);
    EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 5);
    EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
    EXPECT_TRUE(DocTables(doc).IsRowEndPar(4));
    EXPECT_EQ(t.Describe(5), "note");
    DocUndo(doc).Undo();
    EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 3);
    EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
    DocUndo(doc).Redo();
    EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 5);
    EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
  }
}

TEST_F(TableEditing, InsertRowsBesideRunsOfSelectedRows) {
  // Paragraphs 1-3, 4-6 and 7-9 are the three rows.
  const std::string r1 = Cell("A") + Cell("B") + Row("0 1000 2000");
  const std::string r2 = Cell("C") + Cell("D") + Row("0 1100 2200");
  const std::string r3 = Cell("E") + Cell("F") + Row("0 1200 2400");
  const std::string steps = "before\n" + r1 + r2 + r3 + "after";
  const auto like = [](const char* def) { return Cell("") + Cell("") + Row(def); };
  Run({
      {"above two rows: two rows before them", steps, [](TTestDoc& t) { Select(t.Doc(), 4, 0, 8, 1); },
       ocInsertRowsAbove, nullptr, "before\n" + r1 + like("0 1100 2200") + like("0 1100 2200") + r2 + r3 + "after"},
      {"below two rows with one after them: two rows between", steps, [](TTestDoc& t) { Select(t.Doc(), 1, 0, 5, 1); },
       ocInsertRowsBelow, nullptr, "before\n" + r1 + r2 + like("0 1100 2200") + like("0 1100 2200") + r3 + "after"},
      {"above two separate rows: one before each", steps,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {1, 7});
       },
       ocInsertRowsAbove, nullptr, "before\n" + like("0 1000 2000") + r1 + r2 + like("0 1200 2400") + r3 + "after"},
      {"below two separate rows, the last one of them: one after each", steps,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {2, 8});
       },
       ocInsertRowsBelow, nullptr, "before\n" + r1 + like("0 1000 2000") + r2 + r3 + like("0 1200 2400") + "after"},
  });
}

// A new row takes, cell by cell, the character and paragraph formats of the
// row it comes from, however it is added.
TEST_F(TableEditing, ANewRowTakesTheFormatsOfItsSourceRowCellByCell) {
  // Each cell its own font, size, weight and alignment.
  const std::string formatted =
      "before\n[table=1 align=1]{font=3}{size=22}A{cell}\n"
      "[table=1 align=2]{font=4}{size=18}{b}B{cell}\n" +
      Row("0 1000 2000") + "after";
  struct TWay {
    const char* Title;
    uint8_t Code;
    int32_t CaretPar;
    int32_t NewRow, SourceRow;  // first paragraphs after the operation
  };
  for (const TWay& way :
       {TWay{"insert rows above", ocInsertRowsAbove, 1, 1, 4}, TWay{"insert rows below", ocInsertRowsBelow, 1, 4, 1},
        TWay{"Tab in the last cell", ocNextCellOrNewRow, 2, 4, 1}}) {
    SCOPED_TRACE(way.Title);
    TTestDoc t(formatted);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    CaretAt(doc, way.CaretPar, 0);
    DocState(doc).DoSimpleOperation(way.Code);
    ASSERT_TRUE(DocTables(doc).IsTablePar(way.NewRow + 2) && DocTables(doc).IsRowEndPar(way.NewRow + 2))
        << t.DescribeAll();
    for (int32_t c = 0; c < 2; ++c) {
      const TCharFormat want = DocFormats(doc).GetParCharFormat(way.SourceRow + c, 0);
      const TCharFormat got = DocFormats(doc).GetParCharFormat(way.NewRow + c, 0);
      for (int n : {cpFont, cpSize, cpBold}) EXPECT_EQ(got[n], want[n]) << "cell " << c << " property " << n;
      EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(way.NewRow + c)->Format, ppAlignment), c + 1) << "cell " << c;
      // The cell is empty: what the user types there comes in its format.
      EXPECT_EQ(DocCore(doc).GetParLength(way.NewRow + c), 1) << "cell " << c;
    }
  }
}

TEST_F(TableEditing, UndoAndRedoLeaveNoStaleTableRanges) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  CaretAt(doc, 6, 0);
  DocState(doc).DoSimpleOperation(ocInsertRowsBelow);
  EXPECT_EQ(DocTables(doc).GetTableEndPar(1), 12);  // the cache now holds the longer table
  DocUndo(doc).Undo();
  EXPECT_EQ(DocTables(doc).GetTableEndPar(1), 8);
  EXPECT_FALSE(DocTables(doc).IsTablePar(9));
  DocUndo(doc).Redo();
  EXPECT_EQ(DocTables(doc).GetTableEndPar(1), 12);
}

TEST_F(TableEditing, InsertColumns) {
  Run({
      {"left of the caret's cell: as wide as the narrowest cell beside it", Grid,
       [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocInsertColumnsLeft, nullptr,
       "before\n" + Cell("A") + Cell("") + Cell("B") + Cell("C") + Row("0 1000 2000 3000 4000") + Cell("D") + Cell("") +
           Cell("E") + Cell("F") + Row("0 1000 2000 3000 4000") + "after"},
      {"right of two selected cells: two columns", Grid, [](TTestDoc& t) { Select(t.Doc(), 1, 0, 2, 1); },
       ocInsertColumnsRight, nullptr,
       "before\n" + Cell("A") + Cell("B") + Cell("") + Cell("") + Cell("C") + Row("0 1000 2000 3000 4000 5000") +
           Cell("D") + Cell("E") + Cell("") + Cell("") + Cell("F") + Row("0 1000 2000 3000 4000 5000") + "after"},
  });
}

TEST_F(TableEditing, TextToTable) {
  TTextToTableRequest commas{3, 1, u','};
  TTextToTableRequest pars{2, 3, 2};
  TTextToTableRequest tabs{2, 1, u'\t'};
  TTextToTableRequest dash{2, 1, u'\u2013'};
  InitCharClasses();
  Run({
      {"comma, 3 columns: further separators stay in the last cell", "one,two,three,four\nafter",
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocConvertTextToTable, &commas,
       Cell("one") + Cell("two") + Cell("three,four") + Row("0 ? ? ?") + "after"},
      {"paragraph marks, 2 x 3 from 5 paragraphs: the last cell is added empty", "a\nb\nc\nd\ne\nafter",
       [](TTestDoc& t) { Select(t.Doc(), 0, 0, 5, 0); }, ocConvertTextToTable, &pars,
       Cell("a") + Cell("b") + Row("0 ? ?") + Cell("c") + Cell("d") + Row("0 ? ?") + Cell("e") + Cell("") +
           Row("0 ? ?") + "after"},
      {"tabs: the tabs that open the last cell go", "A\t\tB\nafter", [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); },
       ocConvertTextToTable, &tabs, Cell("A") + Cell("B") + Row("0 ? ?") + "after"},
      {"a dash separator is the hyphen-minus", "A-B\nafter", [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); },
       ocConvertTextToTable, &dash, Cell("A") + Cell("B") + Row("0 ? ?") + "after"},
      {"text inside paragraphs is cut out; the story's last paragraph keeps a paragraph after the table", "xx a,b",
       [](TTestDoc& t) { Select(t.Doc(), 0, 3, 0, 6); }, ocConvertTextToTable, &commas,
       "xx \n" + Cell("a") + Cell("b") + Cell("") + Row("0 ? ? ?") + ""},
      {"below a table: its row is the template, edges spread over its width",
       Cell("T") + Row("0 2000") + "x,y,z\nafter", [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocConvertTextToTable,
       &commas, Cell("T") + Row("0 2000") + Cell("x") + Cell("y") + Cell("z") + Row("0 667 1333 2000") + "after"},
      {"column and page breaks become line breaks", "a{page}b{col}c,d\nafter",
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocConvertTextToTable, &commas,
       Cell("a{br}b{br}c") + Cell("d") + Cell("") + Row("0 ? ? ?") + "after"},
      // Its rows would become cells of rows without their records, and
      // the undo would leave paragraphs the layout cannot place.
      {"text holding a table is refused", "\n" + Cell("x") + Row("0 2000") + "\n",
       [](TTestDoc& t) { Select(t.Doc(), 0, 0, 3, 0); }, ocConvertTextToTable, &pars, ""},
      {"text ending in a table is refused", "a\n" + Cell("x") + Row("0 2000") + "b",
       [](TTestDoc& t) { Select(t.Doc(), 0, 0, 1, 1); }, ocConvertTextToTable, &commas, ""},
  });
}

TEST_F(TableEditing, TextToTableJoinsSections) {
  // Two sections: the first one's break ends paragraph 0.
  auto* first = new TSection(nullptr);
  TTestDoc t("a{sect=" + std::to_string(first->Handle()) + "}\nb\nafter");
  TDoc& doc = t.Doc();
  first->Doc = &doc;
  DocSections(doc).Sections->Insert(0, first);
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  AttachWindow(doc);
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  first->PageParams.PageWidth = 11111;
  const std::string before = ContentBytes(doc);
  Select(doc, 0, 0, 2, 0);
  TTextToTableRequest pars{1, 2, 2};
  DocState(doc).DoDataOperation(ocConvertTextToTable, &pars);
  EXPECT_EQ(t.DescribeAll(), Cell("a") + T + "{row}\n" + Cell("b") + T + "{row}\nafter");
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 1);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 11111);
  DocUndo(doc).Undo();
  EXPECT_TRUE(ContentBytes(doc) == before);
}

TEST_F(TableEditing, TableToText) {
  int32_t comma = u',', pars = 2;
  Run({
      {"comma: one paragraph per row", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocConvertTableToText, &comma,
       "before\nA,B,C\nD,E,F\nafter"},
      {"paragraph marks: one paragraph per cell", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); },
       ocConvertTableToText, &pars, "before\nA\nB\nC\nD\nE\nF\nafter"},
      {"a whole selected row alone", Grid, [](TTestDoc& t) { Select(t.Doc(), 5, 0, 8, 1); }, ocConvertTableToText,
       &comma, "before\n" + Cell("A") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + "D,E,F\nafter"},
  });
  // With tabs, every row's paragraph gets a tab stop at each inner edge.
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  CaretAt(doc, 1, 0);
  int32_t tab = 9;
  DocState(doc).DoDataOperation(ocConvertTableToText, &tab);
  ASSERT_EQ(DocCore(doc).ParCount(), 4);
  EXPECT_EQ(t.Describe(1), "A{tab}B{tab}C");
  const TTabTable& stops = GetTabManager().Get(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppTabTable));
  ASSERT_EQ(stops.Count(), 2);
  EXPECT_EQ(TabStopPos(stops.Stop(0)), 1000);
  EXPECT_EQ(TabStopPos(stops.Stop(1)), 2000);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 0));
}

TEST_F(TableEditing, MatchPreviousTable) {
  int32_t lower = 3;
  const std::string upper = Cell("A") + Cell("B") + Row("0 1000 2000");
  Run({
      {"same cell count: the upper row's edges", upper + Cell("C") + Cell("D") + Row("100 1100 2050"), nullptr,
       ocAutoCorrectTable, &lower, upper + Cell("C") + Cell("D") + Row("0 1000 2000")},
      {"another count, widths within 10 %: scaled to the upper width",
       upper + Cell("C") + Cell("D") + Cell("E") + Row("0 700 1400 2100"), nullptr, ocAutoCorrectTable, &lower,
       upper + Cell("C") + Cell("D") + Cell("E") + Row("0 667 1333 2000")},
      {"widths 10 % apart or more: nothing", upper + Cell("C") + Cell("D") + Cell("E") + Row("0 700 1400 2200"),
       nullptr, ocAutoCorrectTable, &lower, ""},
  });
}

// Rows and cells that go take the fields of their text whole: a field that
// began at a deleted row's first character lost its end mark with the row
// and kept its start mark in the paragraph behind, where later edits and
// their undo went astray.
TEST_F(TableEditing, DeletedRowsTakeTheirFieldsWhole) {
  const std::string grid = "before\n" + Cell("{<h:0:88}A{>h}") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") +
                           Cell("D") + Cell("{<k:0:88}E{>k}") + Cell("F") + Row("0 1000 2000 3000") + "after";
  const std::string endingTheText = "be{<m}fore\n" + Cell("A") + Row("0 1000") + Cell("B{>m}") + T + "{row 0 1000}";
  Run({
      {"the first row", grid, [](TTestDoc& t) { Select(t.Doc(), 1, 0, 4, 1); }, ocDeleteCells, nullptr,
       "before\n" + Cell("D") + Cell("{<k}E{>k}") + Cell("F") + Row("0 1000 2000 3000") + "after"},
      {"the last row", grid, [](TTestDoc& t) { Select(t.Doc(), 5, 0, 8, 1); }, ocDeleteCells, nullptr,
       "before\n" + Cell("{<h}A{>h}") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + "after"},
      // A bookmark reaching into rows that end the text keeps its end
      // before the mark that ends the text now (it was put back behind the
      // text's end, in no paragraph).
      {"the rows of a table that ends the text", endingTheText, [](TTestDoc& t) { Select(t.Doc(), 1, 0, 4, 1); },
       ocDeleteCells, nullptr, "be{<m}fore{>m}"},
      {"the last row of a table that ends the text", endingTheText, [](TTestDoc& t) { Select(t.Doc(), 3, 0, 4, 1); },
       ocDeleteCells, nullptr, "be{<m}fore\n" + Cell("A") + T + "{>m}{row 0 1000}"},
  });
}

// Text that moves from cell to cell (Insert Cells shifting down, Delete
// Cells shifting up) takes the fields around it and at its ends along:
// they stayed behind, empty, in the cell it left, and undo put the text
// back behind both marks.
TEST_F(TableEditing, MovedCellTextTakesItsFieldsAlong) {
  uint8_t down = 1, up = dcdShiftUp;
  const std::string row = Row("0 1000 2000 3000");
  const std::string grid = "before\n" + Cell("A") + Cell("{<h:0:88}B{b}b{>h}{/b}") + Cell("C") + row + Cell("D") +
                           Cell("{<k:0:88}E{>k}") + Cell("F") + row + "after";
  Run({
      {"insert cells, shifting down", grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocInsertCells, &down,
       "before\n" + Cell("A") + Cell("") + Cell("C") + row + Cell("D") + Cell("{<h}B{b}b{>h}{/b}") + Cell("F") + row +
           Cell("") + Cell("{<k}E{>k}") + Cell("") + row + "after"},
      {"delete cells, shifting up", grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocDeleteCells, &up,
       "before\n" + Cell("A") + Cell("{<k}E{>k}") + Cell("C") + row + Cell("D") + Cell("") + Cell("F") + row + "after"},
  });
}

// Text that would move out of its cell without the rest of a field or
// bookmark it holds a mark of is left where it is, with the message: the
// mark would go with the text, or stay behind and change what the field
// holds.  Cells of the other columns do not count.
TEST_F(TableEditing, MovingCellTextRefusesToCutAField) {
  uint8_t down = 1, up = dcdShiftUp;
  const std::string row = Row("0 1000 2000 3000");
  const std::string intoNext = "before\n" + Cell("A") + Cell("{<h:0:88}B") + Cell("C{>h}") + row + Cell("D") +
                               Cell("E") + Cell("F") + row + "after";
  // The field opens before the table and closes inside the text of a cell
  // below the selected one.
  const std::string fromBefore = "be{<h:0:88}fore\n" + Cell("A") + Cell("B") + Cell("C") + row + Cell("D") +
                                 Cell("E{>h}e") + Cell("F") + row + "after";
  const std::string bookmark =
      "before\n" + Cell("A") + Cell("B{<m}b") + Cell("C") + row + Cell("D") + Cell("E") + Cell("F{>m}") + row + "after";
  TScriptedBoxes boxes;
  Run({
      {"insert cells: a field that goes on into the next cell", intoNext, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); },
       ocInsertCells, &down, ""},
      {"delete cells: the end of a field in the text below", fromBefore, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); },
       ocDeleteCells, &up, ""},
      {"delete cells: a bookmark from the column into another", bookmark, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); },
       ocDeleteCells, &up, ""},
  });
  ASSERT_EQ(boxes.Shown().size(), 3u);
  for (const TShownMessage& shown : boxes.Shown())
    EXPECT_EQ(
        shown.Text,
        "This operation cannot be applied to the current selection because of the contained bookmarks or fields.");
  // A field in a column that does not move is no hindrance.
  Run({{"delete cells beside a field", fromBefore, [](TTestDoc& t) { CaretAt(t.Doc(), 3, 0); }, ocDeleteCells, &up,
        "be{<h}fore\n" + Cell("A") + Cell("B") + Cell("F") + row + Cell("D") + Cell("E{>h}e") + Cell("") + row +
            "after"}});
  EXPECT_EQ(boxes.Shown().size(), 3u);
}

TEST_F(TableEditing, MergeCells) {
  const std::string row2 = Cell("D") + Cell("E") + Cell("F") + Row("0 1000 2000 3000");
  Run({
      {"two cells of a row: one cell as wide as both with both texts; no merge marks", Grid,
       [](TTestDoc& t) { Select(t.Doc(), 1, 0, 2, 1); }, ocMergeCells, nullptr,
       "before\n" + T + "A\n" + Cell("B") + Cell("C") + Row("0 2000 3000") + row2 + "after"},
      {"an empty cell goes", "before\n" + Cell("A") + Cell("") + Cell("C") + Row("0 1000 2000 3000") + row2 + "after",
       [](TTestDoc& t) { Select(t.Doc(), 1, 0, 2, 1); }, ocMergeCells, nullptr,
       "before\n" + Cell("A") + Cell("C") + Row("0 2000 3000") + row2 + "after"},
      {"two cells of a column: a merge start over a continuation, the lower text moved up", Grid,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {1, 5});
       },
       ocMergeCells, nullptr,
       "before\n" + T + "A\n" + Cell("D") + Cell("B") + Cell("C") + Row("0 1000+ 2000 3000") + Cell("") + Cell("E") +
           Cell("F") + Row("0 1000^ 2000 3000") + "after"},
      {"an empty upper cell takes the lower cell's paragraphs",
       "before\n" + Cell("") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + row2 + "after",
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {1, 5});
       },
       ocMergeCells, nullptr,
       "before\n" + Cell("D") + Cell("B") + Cell("C") + Row("0 1000+ 2000 3000") + Cell("") + Cell("E") + Cell("F") +
           Row("0 1000^ 2000 3000") + "after"},
      {"cells that are no block (gap in a row): nothing", Grid,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {1, 3});
       },
       ocMergeCells, nullptr, ""},
      {"a single cell: nothing", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocMergeCells, nullptr, ""},
      // Two merges end at one edge, the second in a cell of no width: each
      // goes on in its own cell below, and both rows join the two cells.
      {"merges beside a merge of no width: the cells below join as the cells above",
       "before\n" + Cell("A") + Cell("Z") + Cell("B") + Row("0 1000+ 1000+ 2000") + Cell("") + Cell("") + Cell("C") +
           Row("0 1000^ 1000^ 2000") + "after",
       [](TTestDoc& t) { Select(t.Doc(), 1, 0, 2, 1); }, ocMergeCells, nullptr,
       "before\n" + T + "A\n" + Cell("Z") + Cell("B") + Row("0 1000+ 2000") + Cell("") + Cell("C") +
           Row("0 1000^ 2000") + "after"},
  });
}

// Merging down moves the lower cell's text up with the marks at its start
// and end (a field's start at the start of the text stayed in the cell it
// left, behind its end); a field or bookmark that reaches out of a cell
// whose text moves leaves the cells as they were, with the message, as
// Insert Cells and Delete Cells do.  Undo gives back every byte (Run).
TEST_F(TableEditing, MergingDownKeepsFieldsWhole) {
  const std::string row2 = Cell("E") + Cell("F") + Row("0 1000 2000");
  auto column = [](TTestDoc& t) { SelectCells(t.Doc(), {1, 4}); };
  TScriptedBoxes boxes;
  Run({
      {"a field over the whole lower text",
       "before\n" + Cell("A") + Cell("B") + Row("0 1000 2000") + Cell("{<h:0:88}D{>h}") + Cell("G") +
           Row("0 1000 2000") + "after",
       column, ocMergeCells, nullptr,
       "before\n" + T + "A\n" + Cell("{<h}D{>h}") + Cell("B") + Row("0 1000+ 2000") + Cell("") + Cell("G") +
           Row("0 1000^ 2000") + "after"},
      {"a column of three: the first text takes the empty cell's place, the next comes in behind it",
       "before\n" + Cell("") + Cell("B") + Row("0 1000 2000") + Cell("D") + Cell("E") + Row("0 1000 2000") + Cell("G") +
           Cell("H") + Row("0 1000 2000") + "after",
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {1, 4, 7});
       },
       ocMergeCells, nullptr,
       "before\n" + T + "D\n" + Cell("G") + Cell("B") + Row("0 1000+ 2000") + Cell("") + Cell("E") +
           Row("0 1000^ 2000") + Cell("") + Cell("H") + Row("0 1000^ 2000") + "after"},
      {"an empty upper cell, fields at both ends of the lower text",
       "before\n" + Cell("") + Cell("B") + Row("0 1000 2000") + T + "{<k}d\n" + Cell("D{<h:0:88}d{>h}{>k}") +
           Cell("G") + Row("0 1000 2000") + "after",
       column, ocMergeCells, nullptr,
       "before\n" + T + "{<k}d\n" + Cell("D{<h}d{>h}{>k}") + Cell("B") + Row("0 1000+ 2000") + Cell("") + Cell("G") +
           Row("0 1000^ 2000") + "after"},
  });
  EXPECT_TRUE(boxes.Shown().empty());
  // Whether a cell's text moves is the move's own rule: an upper cell of
  // several empty paragraphs stays where it is, with the lower text behind
  // it, and an empty lower cell stays empty; a bookmark reaching out of
  // either is no hindrance.
  Run({
      {"a bookmark from an upper cell of two empty paragraphs into the next",
       "before\n" + T + "{<k}\n" + Cell("") + Cell("B{>k}") + Row("0 1000 2000") + row2 + "after",
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {1, 5});
       },
       ocMergeCells, nullptr,
       "before\n" + T + "{<k}\n" + T + "\n" + Cell("E") + Cell("B{>k}") + Row("0 1000+ 2000") + Cell("") + Cell("F") +
           Row("0 1000^ 2000") + "after"},
      {"a bookmark from an empty lower cell into the next",
       "before\n" + Cell("A") + Cell("B") + Row("0 1000 2000") + Cell("{<k}") + Cell("F{>k}") + Row("0 1000 2000") +
           "after",
       column, ocMergeCells, nullptr,
       "before\n" + Cell("A") + Cell("B") + Row("0 1000+ 2000") + Cell("{<k}") + Cell("F{>k}") + Row("0 1000^ 2000") +
           "after"},
  });
  EXPECT_TRUE(boxes.Shown().empty());
  Run({
      {"a field from the right-hand cell above into the lower text",
       "before\n" + Cell("A") + Cell("{<h:0:88}B") + Row("0 1000 2000") + Cell("D{>h}") + Cell("G") +
           Row("0 1000 2000") + "after",
       column, ocMergeCells, nullptr, ""},
      {"a bookmark from an empty upper cell into the next",
       "before\n" + Cell("{<k}") + Cell("B{>k}") + Row("0 1000 2000") + row2 + "after", column, ocMergeCells, nullptr,
       ""},
  });
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].Text,
            "This operation cannot be applied to the current selection because of the contained bookmarks or fields.");
}

// The table check after a merge takes out a row of continuation cells
// only above it: the merged cell is still the one selected, found in its
// own row (it was looked up by the row's old index, past the end of the
// shorter row now there, or in the row below).
TEST_F(TableEditing, MergeCellsBelowARowTheTableCheckTakesOut) {
  const std::string merges = Cell("A") + Cell("B") + Row("0 1000+ 2000+") + Cell("") + Cell("") + Row("0 1000^ 2000^");
  const std::string below = Cell("P") + Cell("Q") + Cell("R") + Row("0 1000 2000 3000");
  TTestDoc t("before\n" + merges + Cell("X") + Cell("Y") + Cell("Z") + Row("0 1000 2000 3000") + below + "after");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  t.ShowRowDefinitions = true;
  Select(doc, 8, 0, 9, 1);
  DocState(doc).DoDataOperation(ocMergeCells, nullptr);
  EXPECT_EQ(t.DescribeAll(), "before\n" + Cell("A") + Cell("B") + Row("0 1000 2000") + Cell("X") + T + "Y\n" +
                                 Cell("Z") + Row("0 1000 3000") + below + "after");
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(5, 0));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(6, 1));
}

TEST_F(TableEditing, SplitTableAndDistributeColumns) {
  Run({
      {"split at the second row: a paragraph outside the table between", Grid,
       [](TTestDoc& t) { CaretAt(t.Doc(), 6, 0); }, ocSplitTable, nullptr,
       "before\n" + Cell("A") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + "\n" + Cell("D") + Cell("E") +
           Cell("F") + Row("0 1000 2000 3000") + "after"},
      {"split below a merge: the continuation cell starts a merge of its own copy",
       Cell("A") + Cell("B") + Row("0 1000+ 2000") + Cell("") + Cell("C") + Row("0 1000^ 2000") + Cell("") + Cell("D") +
           Row("0 1000^ 2000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 4, 0); }, ocSplitTable, nullptr,
       Cell("A") + Cell("B") + Row("0 1000 2000") + "\n" + Cell("") + Cell("C") + Row("0 1000+ 2000") + Cell("") +
           Cell("D") + Row("0 1000^ 2000")},
      {"the table's check takes a row of continuation cells above away: the break still goes before the row",
       Cell("A") + Cell("B") + Row("0 1000+ 2000+") + Cell("") + Cell("") + Row("0 1000^ 2000^") + Cell("C") +
           Cell("D") + Row("0 1000+ 2000") + Cell("") + Cell("E") + Row("0 1000^ 2000") + "after",
       [](TTestDoc& t) { CaretAt(t.Doc(), 9, 0); }, ocSplitTable, nullptr,
       Cell("A") + Cell("B") + Row("0 1000 2000") + Cell("C") + Cell("D") + Row("0 1000 2000") + "\n" + Cell("") +
           Cell("E") + Row("0 1000 2000") + "after"},
      {"three columns between 0 and 1000", Cell("A") + Cell("B") + Cell("C") + Row("0 100 200 1000") + "after",
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocDistributeColumnsEvenly, nullptr,
       Cell("A") + Cell("B") + Cell("C") + Row("0 333 667 1000") + "after"},
      {"a selected block only", Cell("A") + Cell("B") + Cell("C") + Row("0 100 900 1000") + "after",
       [](TTestDoc& t) { Select(t.Doc(), 0, 0, 1, 1); }, ocDistributeColumnsEvenly, nullptr,
       Cell("A") + Cell("B") + Cell("C") + Row("0 450 900 1000") + "after"},
  });
}

// Splitting a table below merges that end at one edge (the second in a
// cell of no width): each continuation cell of the split row starts a merge
// with a copy of its own merge's first cell.
TEST_F(TableEditing, SplitTableBelowMergesOfNoWidth) {
  const std::string lower = Cell("") + Cell("") + Cell("C") + Row("0 1000^ 1000^ 2000");
  TTestDoc t(Cell("A") + Cell("Z") + Cell("B") + T + "{row:top 0 1000+ 1000+ 2000}\n" + lower + lower + "after");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  t.ShowRowDefinitions = true;
  t.Row("top").Def.Cells[0].VertAlign = 1;
  t.Row("top").Def.Cells[1].VertAlign = 2;
  CaretAt(doc, 4, 0);
  DocState(doc).DoDataOperation(ocSplitTable, nullptr);
  EXPECT_EQ(t.DescribeAll(), Cell("A") + Cell("Z") + Cell("B") + T + "{row:top 0 1000 1000 2000}\n\n" + Cell("") +
                                 Cell("") + Cell("C") + Row("0 1000+ 1000+ 2000") + lower + "after");
  const TTableRow* split = DocTables(doc).GetTableRow(8);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->Def.Cells[0].VertAlign, 1);
  EXPECT_EQ(split->Def.Cells[1].VertAlign, 2);
}

TEST_F(TableEditing, SplitCells) {
  TSplitCellsRequest twoColumns{2, 1}, threeRows{1, 3}, twoRows{1, 2};
  std::string span6 = Cell("A") + Cell("b1") + Row("0 1000+ 2000");
  std::string split6 = Cell("A") + Cell("b1") + Row("0 1000+ 2000");
  for (int n = 2; n <= 6; ++n) {
    span6 += Cell("") + Cell("b" + std::to_string(n)) + Row("0 1000^ 2000");
    split6 += Cell("") + Cell("b" + std::to_string(n)) + Row(n == 4 ? "0 1000+ 2000" : "0 1000^ 2000");
  }
  Run({
      {"5 paragraphs into 2 columns: 3 and 2",
       T + "1\n" + T + "2\n" + T + "3\n" + T + "4\n" + Cell("5") + Cell("B") + Row("0 1000 2000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocSplitCells, &twoColumns,
       T + "1\n" + T + "2\n" + Cell("3") + T + "4\n" + Cell("5") + Cell("B") + Row("0 500 1000 2000")},
      {"one paragraph into 2 columns: an empty cell beside it", Cell("A") + Cell("B") + Row("0 1001 2000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocSplitCells, &twoColumns,
       Cell("A") + Cell("") + Cell("B") + Row("0 501 1001 2000")},
      {"into 3 rows with no span: 2 rows below, the other column merged over them",
       Cell("A") + Cell("B") + Row("0 1000 2000"), [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocSplitCells,
       &threeRows,
       Cell("A") + Cell("B") + Row("0 1000 2000+") + Cell("") + Cell("") + Row("0 1000 2000^") + Cell("") + Cell("") +
           Row("0 1000 2000^")},
      {"2 paragraphs into 2 rows: one each", T + "A1\n" + Cell("A2") + Cell("B") + Row("0 1000 2000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocSplitCells, &twoRows,
       Cell("A1") + Cell("B") + Row("0 1000 2000+") + Cell("A2") + Cell("") + Row("0 1000 2000^")},
      {"a cell spanning six rows into 2 rows: the third row below starts the second part", span6,
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocSplitCells, &twoRows, split6},
      {"the part below lands in a cell with text: the paragraphs stay together in the cell",
       T + "A1\n" + Cell("A2") + Cell("B") + Row("0 1000+ 2000") + Cell("x") + Cell("C") + Row("0 1000^ 2000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); }, ocSplitCells, &twoRows,
       T + "A1\n" + Cell("A2") + Cell("B") + Row("0 1000 2000") + Cell("x") + Cell("C") + Row("0 1000 2000")},
      // A cell of no width ends where the cell before it does: the split
      // is the selected cell's, not the first one ending at that edge
      // (which was split into columns, or given the new row's cell).
      {"a cell of no width into 2 columns", Cell("A") + Cell("") + Cell("B") + Row("0 1000 1000 2000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 1, 0); }, ocSplitCells, &twoColumns,
       Cell("A") + Cell("") + Cell("") + Cell("B") + Row("0 1000 1000 1000 2000")},
      {"a cell of no width into 2 rows: the cells beside it span both",
       Cell("A") + Cell("") + Cell("B") + Row("0 1000 1000 2000"), [](TTestDoc& t) { CaretAt(t.Doc(), 1, 0); },
       ocSplitCells, &twoRows,
       Cell("A") + Cell("") + Cell("B") + Row("0 1000+ 1000+ 2000+") + Cell("") + Cell("") + Cell("") +
           Row("0 1000^ 1000 2000^")},
  });
}

// A part of a cell split into rows moves to its row only when its text
// holds whole fields and moves into or out of none: a field from the last
// paragraph into the next cell had its start moved below its end.  The
// other parts stay in the cell with the first part, as they do where the
// row below has text; the split itself goes ahead.
TEST_F(TableEditing, SplittingIntoRowsKeepsFieldsWhole) {
  TSplitCellsRequest twoRows{1, 2}, threeRows{1, 3};
  const std::string row = Row("0 1000 2000");
  const std::string first = Row("0 1000 2000+"), below = Cell("") + Cell("") + Row("0 1000 2000^");
  auto caret = [](TTestDoc& t) { CaretAt(t.Doc(), 0, 0); };
  Run({
      {"a field from the last paragraph into the next cell", T + "A1\n" + Cell("{<h:0:88}A2") + Cell("B{>h}") + row,
       caret, ocSplitCells, &twoRows, T + "A1\n" + Cell("{<h}A2") + Cell("B{>h}") + first + below},
      {"a field from one part into the next", T + "{<h:0:88}A1\n" + Cell("A2{>h}") + Cell("B") + row, caret,
       ocSplitCells, &twoRows, T + "{<h}A1\n" + Cell("A2{>h}") + Cell("B") + first + below},
      {"a field around a part, its end in a part that stays",
       T + "{<h:0:88}A1\n" + T + "A2\n" + Cell("A3{>h}") + Cell("B") + row, caret, ocSplitCells, &threeRows,
       T + "{<h}A1\n" + T + "A2\n" + Cell("A3{>h}") + Cell("B") + first + below + below},
      {"a field over the first two parts: the third goes to its row",
       T + "{<h:0:88}A1\n" + T + "A2{>h}\n" + Cell("A3") + Cell("B") + row, caret, ocSplitCells, &threeRows,
       T + "{<h}A1\n" + Cell("A2{>h}") + Cell("B") + first + below + Cell("A3") + Cell("") + Row("0 1000 2000^")},
  });
}

// Every operation that adds cells refuses a row of more than 63 cells
// before it changes anything, with the column-limit message.
TEST_F(TableEditing, NoRowGetsMoreThan63Cells) {
  std::string full, edges = "0";
  for (int c = 1; c <= MaxRowCells; ++c) {
    full += Cell("");
    edges += " " + std::to_string(100 * c);
  }
  const std::string table = full + Row(edges) + Cell("A") + Cell("B") + Row("0 100 6350") + "after";
  TSplitCellsRequest split{2, 1};
  TTextToTableRequest wide{MaxRowCells + 1, 1, u','};
  uint8_t right = 0;
  struct TLimitCase {
    const char* Title;
    std::string Before;
    int32_t Caret;
    uint8_t Code;
    void* Data;
  };
  const std::vector<TLimitCase> cases = {
      {"a column left of a cell of the full row", table, 0, ocInsertColumnsLeft, nullptr},
      {"a column right of the first cell, in the full row too", table, 64, ocInsertColumnsRight, nullptr},
      {"a cell shifting right", table, 3, ocInsertCells, &right},
      {"a split into columns", table, 5, ocSplitCells, &split},
      {"text into 64 columns", "a,b\nafter", 0, ocConvertTextToTable, &wide},
  };
  for (const TLimitCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TScriptedBoxes boxes;
    TTestDoc t(c.Before);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    t.ShowRowDefinitions = true;
    CaretAt(doc, c.Caret, 0);
    const std::string before = ContentBytes(doc);
    DocState(doc).DoDataOperation(c.Code, c.Data);
    EXPECT_TRUE(ContentBytes(doc) == before);
    EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "This operation would exceed the maximum number of columns in a table row.");
  }
  // A row without the edge does not count: the other row gets the column.
  TTestDoc t(table);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  t.ShowRowDefinitions = true;
  CaretAt(doc, 65, 0);
  DocState(doc).DoSimpleOperation(ocInsertColumnsRight);
  EXPECT_EQ(t.Describe(67), "{row 0 100 6350 12600}");
  // The column handle's test.
  DocTables(doc).Tables.HotSpot = TTableHotSpot{2, 0, nullptr, nullptr, 100};
  EXPECT_FALSE(DocTables(doc).CanAddColumn());
  DocTables(doc).Tables.HotSpot.X = 6300;
  EXPECT_FALSE(DocTables(doc).CanAddColumn());
  DocTables(doc).Tables.HotSpot.X = 12600;
  EXPECT_TRUE(DocTables(doc).CanAddColumn());
}

TEST_F(TableEditing, InsertCellsAndTheHandles) {
  uint8_t right = 0, down = 1;
  const std::string row2 = Cell("D") + Cell("E") + Cell("F") + Row("0 1000 2000 3000");
  Run({
      {"shift right: a cell before the caret's, in its row only", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); },
       ocInsertCells, &right,
       "before\n" + Cell("A") + Cell("") + Cell("B") + Cell("C") + Row("0 1000 2000 3000 4000") + row2 + "after"},
      {"shift right in several rows: each row gets its own selected count before its first selected cell", Grid,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {2, 5, 6});
       },
       ocInsertCells, &right,
       "before\n" + Cell("A") + Cell("") + Cell("B") + Cell("C") + Row("0 1000 2000 3000 4000") + Cell("") + Cell("") +
           Cell("D") + Cell("E") + Cell("F") + Row("0 1000 2000 3000 4000 5000") + "after"},
      {"shift down: the cell's content and the cells below it one row down, one more row", Grid,
       [](TTestDoc& t) { CaretAt(t.Doc(), 2, 0); }, ocInsertCells, &down,
       "before\n" + Cell("A") + Cell("") + Cell("C") + Row("0 1000 2000 3000") + Cell("D") + Cell("B") + Cell("F") +
           Row("0 1000 2000 3000") + Cell("") + Cell("E") + Cell("") + Row("0 1000 2000 3000") + "after"},
      {"shift down, a block of two rows and two columns: two more rows, the block's texts two rows down", Grid,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {2, 3, 6, 7});
       },
       ocInsertCells, &down,
       "before\n" + Cell("A") + Cell("") + Cell("") + Row("0 1000 2000 3000") + Cell("D") + Cell("") + Cell("") +
           Row("0 1000 2000 3000") + Cell("") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + Cell("") + Cell("E") +
           Cell("F") + Row("0 1000 2000 3000") + "after"},
      {"at a row end the cells always shift right", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 4, 0); }, ocInsertCells,
       &down,
       "before\n" + Cell("A") + Cell("B") + Cell("C") + Cell("") + Row("0 1000 2000 3000 4000") + row2 + "after"},
      {"the column handle: a column at its edge in every row", Grid,
       [](TTestDoc& t) {
         DocTables(t.Doc()).Tables.HotSpot = TTableHotSpot{2, 1, nullptr, nullptr, 1000};
       },
       ocInsertRowAtRowEnd, nullptr,
       "before\n" + Cell("A") + Cell("") + Cell("B") + Cell("C") + Row("0 1000 2000 3000 4000") + Cell("D") + Cell("") +
           Cell("E") + Cell("F") + Row("0 1000 2000 3000 4000") + "after"},
      {"the column handle beside a selected whole column: the column gives up its width", Grid,
       [](TTestDoc& t) {
         SelectCells(t.Doc(), {2, 6});
         DocTables(t.Doc()).Tables.HotSpot = TTableHotSpot{2, 1, nullptr, nullptr, 2000};
       },
       ocInsertRowAtRowEnd, nullptr,
       "before\n" + Cell("A") + Cell("B") + Cell("") + Cell("C") + Row("0 1000 1500 2000 3000") + Cell("D") +
           Cell("E") + Cell("") + Cell("F") + Row("0 1000 1500 2000 3000") + "after"},
      {"the row handle after the last row: a copy without merge marks",
       Cell("A") + Cell("B") + T + "{row:r1 0 1000+ 2000}\n" + Cell("") + Cell("C") + Row("0 1000^ 2000") + "after",
       [](TTestDoc& t) {
         DocTables(t.Doc()).Tables.HotSpot = TTableHotSpot{1, 0, &t.Row("r1"), nullptr, 0};
       },
       ocInsertRowAtRowEnd, nullptr,
       Cell("A") + Cell("B") + T + "{row:r1 0 1000+ 2000}\n" + Cell("") + Cell("C") + Row("0 1000^ 2000") + Cell("") +
           Cell("") + Row("0 1000 2000") + "after"},
      {"a row inserted inside a merge goes on with it",
       Cell("A") + Cell("B") + T + "{row:r1 0 1000+ 2000}\n" + Cell("") + Cell("C") + T +
           "{row:r2 0 1000^ 2000}\nafter",
       [](TTestDoc& t) {
         DocTables(t.Doc()).Tables.HotSpot = TTableHotSpot{1, 0, &t.Row("r2"), &t.Row("r2"), 0};
       },
       ocInsertRowAtRowEnd, nullptr,
       Cell("A") + Cell("B") + T + "{row:r1 0 1000+ 2000}\n" + Cell("") + Cell("") + Row("0 1000^ 2000") + Cell("") +
           Cell("C") + T + "{row:r2 0 1000^ 2000}\nafter"},
  });
}

TEST_F(TableEditing, OutsideATableTheTableOperationsChangeNothing) {
  TSplitCellsRequest split{2, 2};
  uint8_t down = 1;
  int32_t comma = u',';
  std::vector<TCase> cases;
  for (uint8_t code :
       {ocMergeCells, ocSplitTable, ocDistributeColumnsEvenly, ocDistributeRowsEvenly, ocInsertRowAtRowEnd,
        ocInsertRowsAbove, ocInsertRowsBelow, ocInsertColumnsLeft, ocInsertColumnsRight})
    cases.push_back({"a code without a record", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 0, 2); }, code, nullptr, ""});
  cases.push_back({"split cells", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 0, 2); }, ocSplitCells, &split, ""});
  cases.push_back({"insert cells", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 9, 0); }, ocInsertCells, &down, ""});
  cases.push_back(
      {"table to text", Grid, [](TTestDoc& t) { CaretAt(t.Doc(), 9, 1); }, ocConvertTableToText, &comma, ""});
  Run(cases);
}

TEST_F(TableEditing, ShiftTabAndTheCaretPastARowEnd) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  CaretAt(doc, 2, 0);
  DocTables(doc).PreviousCell();
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 0));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(1, 1));
  // From the first cell of a row to the last of the row above.
  CaretAt(doc, 5, 0);
  DocTables(doc).PreviousCell();
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(3, 0));
  // In the table's first cell nothing moves.
  CaretAt(doc, 1, 0);
  DocTables(doc).PreviousCell();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
  // A caret on a row end goes on to the next row.
  CaretAt(doc, 4, 0);
  EXPECT_FALSE(DocTables(doc).MoveCaretPastRowEnd());
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(5, 0));
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
}

// Tables laid out by the page layout in the test font: at 12 points every
// line is 300 twips high.
constexpr int32_t LineH = 300;

class LaidOutTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    Manager = std::make_unique<TFontManager>();
    FontCode = "{font=" + std::to_string(FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle) + "}";
  }
  void TearDown() override {
    Doc.reset();
    Manager.reset();
    Font.reset();
    SetDefaultFormatFonts(0, 0);
  }

  // A windowed document of the description with every paragraph in the test
  // font.
  TTestDoc& Build(const std::string& description) {
    std::string text;
    size_t start = 0;
    while (start <= description.size()) {
      size_t end = description.find('\n', start);
      if (end == std::string::npos) end = description.size();
      std::string line = description.substr(start, end - start);
      line.insert(line.empty() || line[0] != '[' ? 0 : line.find(']') + 1, FontCode);
      text += line;
      if (end < description.size()) text += '\n';
      start = end + 1;
    }
    Doc = std::make_unique<TTestDoc>(text);
    AttachWindow(Doc->Doc());
    Doc->ShowRowDefinitions = true;
    return *Doc;
  }

  // Pages of 3000 by 3000 twips with margins of 300: eight lines a page.
  void SmallPages() {
    TDoc& doc = Doc->Doc();
    DocCore(doc).SetMode(mfSectionTableDirty, true);
    DocSections(doc).UpdateSectionTable();
    TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
    g.PageWidth = g.PageHeight = 3000;
    g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 300;
    g.TextWidth = 2400;
  }

  // The height of each row's tallest cell box on the pages, by row name.
  std::map<std::string, int32_t> RowBoxHeights(const std::vector<std::string>& names) {
    TDoc& doc = Doc->Doc();
    Paginate(doc, 0, INT32_MAX);
    std::map<const TTableRow*, int32_t> byRow;
    std::function<void(TBox&)> walk = [&](TBox& box) {
      for (int i = 0; i < box.ChildCount(); ++i) {
        TBox& child = *box.Child(i);
        if (child.Kind == bkCell && !(child.Flags & (bfRowEnd | bfMergedCont))) {
          const TCellBox& cell = static_cast<const TCellBox&>(child);
          byRow[cell.Row] = std::max(byRow[cell.Row], cell.Height());
        }
        walk(child);
      }
    };
    for (int32_t k = 0; k < GetPageCount(doc); ++k) walk(*GetPage(doc, k));
    std::map<std::string, int32_t> heights;
    for (const std::string& name : names) heights[name] = byRow[&Doc->Row(name)];
    return heights;
  }

  // Runs the operation: one undo step that gives the exact bytes back, and
  // redo that gives the result again.
  void RunAndUndo(uint8_t code) {
    TDoc& doc = Doc->Doc();
    const std::string before = Doc->DescribeAll();
    const std::string bytesBefore = ContentBytes(doc);
    DocState(doc).DoDataOperation(code, nullptr);
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "format table");
    const std::string after = ContentBytes(doc);
    const std::string described = Doc->DescribeAll();
    DocUndo(doc).Undo();
    EXPECT_EQ(Doc->DescribeAll(), before);
    EXPECT_TRUE(ContentBytes(doc) == bytesBefore);
    DocUndo(doc).Redo();
    EXPECT_EQ(Doc->DescribeAll(), described);
    EXPECT_TRUE(ContentBytes(doc) == after);
  }

  TInstalledTableEditor Editor;
  TFakeDocHost Host;
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  std::string FontCode;
};

// Three rows of one cell each, of one, three and two lines.
const std::string Uneven = "before\n" + Cell("one") + T + "{row:a 0 2000}\n" + T + "one\n" + T + "two\n" +
                           Cell("three") + T + "{row:b 0 2000}\n" + T + "one\n" + Cell("two") + T +
                           "{row:c 0 2000}\nafter";

TEST_F(LaidOutTables, DistributeRowsMakesRowsEquallyHigh) {
  struct TCase {
    const char* Title;
    std::function<void(TTestDoc&)> Setup;
    std::map<std::string, int32_t> Heights;  // the row heights afterwards
    bool Equal;                              // the laid-out rows are then equally high
  };
  const std::vector<TCase> cases = {
      {"the caret's table, not laid out yet: the tallest content wins over the average",
       [](TTestDoc& t) { CaretAt(t.Doc(), 1, 0); },
       {{"a", 3 * LineH}, {"b", 3 * LineH}, {"c", 3 * LineH}},
       true},
      {"an exact height stays exact; a minimum above the content raises the average",
       [](TTestDoc& t) {
         t.Row("a").Def.Height = 2400;
         t.Row("c").Def.Height = -600;
         CaretAt(t.Doc(), 1, 0);
       },
       {{"a", 1300}, {"b", 1300}, {"c", -1300}},
       true},
      {"the selected rows only",
       [](TTestDoc& t) { Select(t.Doc(), 1, 0, 3, 1); },
       {{"a", 3 * LineH}, {"b", 3 * LineH}, {"c", 0}},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc& t = Build(Uneven);
    c.Setup(t);
    RunAndUndo(ocDistributeRowsEvenly);
    for (const auto& [name, height] : c.Heights) EXPECT_EQ(t.Row(name).Def.Height, height) << name;
    const std::map<std::string, int32_t> boxes = RowBoxHeights({"a", "b", "c"});
    if (c.Equal) {
      EXPECT_EQ(boxes.at("a"), boxes.at("b"));
      EXPECT_EQ(boxes.at("b"), boxes.at("c"));
    }
  }
}

TEST_F(LaidOutTables, DistributeRowsAveragesARowOverThePagesItSpans) {
  // Six lines, then row a of four lines, which breaks after its second
  // line, and row b of one line: row a is 600 high on each page, so both
  // rows get 600 (not the 1200 of the whole row).
  TTestDoc& t = Build("p0\np1\np2\np3\np4\np5\n" + T + "1\n" + T + "2\n" + T + "3\n" + Cell("4") + T +
                      "{row:a 0 2000}\n" + Cell("b") + T + "{row:b 0 2000}\nafter");
  SmallPages();
  Paginate(t.Doc(), 0, INT32_MAX);
  ASSERT_EQ(PageOfPar(t.Doc(), 6), 0);
  ASSERT_EQ(PageOfPar(t.Doc(), 8), 1);
  CaretAt(t.Doc(), 6, 0);
  RunAndUndo(ocDistributeRowsEvenly);
  EXPECT_EQ(t.Row("a").Def.Height, 2 * LineH);
  EXPECT_EQ(t.Row("b").Def.Height, 2 * LineH);
}

// The rows of the split cells share their height; the other rows of the
// table keep theirs, and the new cells are selected.
TEST_F(LaidOutTables, SplittingACellIntoRowsEvensOutOnlyItsOwnRows) {
  TTestDoc& t = Build(Uneven);
  TDoc& doc = t.Doc();
  Paginate(doc, 0, INT32_MAX);
  t.Row("c").Def.Height = 700;
  CaretAt(doc, 3, 0);  // row b's first paragraph
  TSplitCellsRequest twoRows{2, 2};
  DocState(doc).DoDataOperation(ocSplitCells, &twoRows);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 2);
  EXPECT_EQ(t.Row("a").Def.Height, 0);
  EXPECT_EQ(t.Row("c").Def.Height, 700);
  // Row b and the row the split added below it, both of one line and
  // holding two cells each.
  const int32_t split = DocTables(doc).GetRowEndPar(3);
  const int32_t added = DocTables(doc).GetRowEndPar(split + 1);
  EXPECT_EQ(t.Row("b").Def.CellCount(), 2);
  EXPECT_NE(DocTables(doc).GetTableRow(added), &t.Row("c"));
  EXPECT_EQ(DocTables(doc).GetTableRow(added)->Def.Height, t.Row("b").Def.Height);
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  // The four new cells: one range each, or one for each row's two.
  const TCompoundFragment& selected = *DocSelection(doc).Selection;
  EXPECT_EQ(selected.GetItem(0)->Start.Pos, MakePos(3, 0));
  EXPECT_EQ(selected.GetItem(selected.Count() - 1)->End.Pos.Par, added - 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(t.Row("c").Def.Height, 700);
  EXPECT_EQ(t.Row("b").Def.Height, 0);
  EXPECT_EQ(t.Row("b").Def.CellCount(), 1);
}

TEST_F(LaidOutTables, MergingRowsKeepsTheLaidOutHeightOfRowsBesideAMerge) {
  // Cell 1 of rows a and b is merged; cell 0 already spans both rows, or
  // (second case) is an ordinary cell.
  struct TCase {
    const char* Title;
    const char* Left;  // the edge marks of cell 0 in rows a and b
    const char* Below;
    int32_t HeightA, HeightB;
  };
  const TCase cases[] = {
      {"the other cells are merged already: each row keeps its laid-out height", "+", "^", LineH, 3 * LineH},
      {"an ordinary cell beside the run: the heights stay automatic", "", "", 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc& t = Build("before\n" + Cell("A") + Cell("one") + T + "{row:a 0 1000" + c.Left + " 2000}\n" + Cell("") +
                        T + "x\n" + T + "y\n" + Cell("z") + T + "{row:b 0 1000" + c.Below + " 2000}\nafter");
    SelectCells(t.Doc(), {2, 5});
    RunAndUndo(ocMergeCells);
    EXPECT_EQ(t.Row("a").Def.Height, c.HeightA);
    EXPECT_EQ(t.Row("b").Def.Height, c.HeightB);
  }
}

// The merged-cell queries answer from the laid-out cell boxes while the
// layout is current, and from the row records otherwise.
TEST_F(LaidOutTables, MergedCellQueriesAnswerFromTheLayout) {
  // Ten rows of one line on pages of eight lines: cell 0 of the first row
  // spans all of them, so the merge continues on the second page.  Row k's
  // cells are paragraphs 3k and 3k + 1.
  std::string d;
  for (int k = 0; k < 10; ++k)
    d += Cell(k == 0 ? "A" : "") + Cell("r" + std::to_string(k)) +
         Row(std::string("0 1000") + (k ? "^" : "+") + " 2000");
  TTestDoc& t = Build(d + "after");
  TDoc& doc = t.Doc();
  SmallPages();
  Paginate(doc, 0, INT32_MAX);
  ASSERT_EQ(PageOfPar(doc, 27), 1);
  // The records now say there is no merge; the layout was made with it.
  for (int32_t p = 2; p < 30; p += 3) {
    TTableRow* row = DocTables(doc).GetTableRow(p);
    row->Def.Cells[0].Merged = row->Def.Cells[0].MergeFirst = 0;
  }
  DocTables(doc).ClearTableCaches();
  struct TCase {
    const char* Title;
    bool Installed;
    bool Operation;
    bool Continuation;
    int32_t FirstPar;
  };
  const TCase cases[] = {
      {"the layout: a continuation on the second page, its merge starting on the first", true, false, true, 0},
      {"during an operation: the record", true, true, false, 27},
      {"without the layout's answer: the record", false, false, false, 27},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    SetPlacedCellQuery(c.Installed ? &PlacedCellOfLine : nullptr);
    DocCore(doc).SetMode(mfOperationRunning, c.Operation);
    EXPECT_EQ(DocTables(doc).IsMergedCellContinuation(27), c.Continuation);
    EXPECT_EQ(DocTables(doc).GetMergedCellFirstPar(27), c.FirstPar);
    // A cell outside the merge is no continuation either way.
    EXPECT_FALSE(DocTables(doc).IsMergedCellContinuation(28));
    DocCore(doc).SetMode(mfOperationRunning, false);
  }
  SetPlacedCellQuery(nullptr);
}

}  // namespace

// The layout fills a table's rows for the width it places them in, and
// scales them to their preferred width there; filling again for the old
// width does not give the old edges back.  A filling after an edit that
// changed that width (a page setup, a section break taken out, a cell of
// an outer table) follows the edit: its undo gives every row back byte for
// byte, and its redo the filled rows.  Without an edit done, the rows are
// filled and nothing is recorded.
TEST(TableFilling, TheLayoutsFillingGoesAndComesBackWithTheLastEdit) {
  TInstalledTableEditor editor;
  TUndoTestDoc d("A{cell}\nB{cell}\n{row:r 0 3000 9000}\nafter");
  TDoc& doc = d.Doc();
  TTableRow& row = d.T().Row("r");
  auto same = [](const TRowDefinition& a, const TRowDefinition& b) {
    for (int32_t i = 0; i < TRowDefinition::WordCount; ++i)
      if (a.Word(i) != b.Word(i)) return false;
    return true;
  };
  row.Def.PreferredWidth = 2500;
  DocTables(doc).FillRowWidths({&row}, 9000);
  EXPECT_EQ(DocUndo(doc).UndoList, nullptr);
  ASSERT_EQ(row.Def.FillWidth, 9000);
  const TRowDefinition before = row.Def;
  std::unique_ptr<TMemory> typed = d.Text("x");
  RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, MakePos(3, 0), *typed)); });
  DocTables(doc).FillRowWidths({&row}, 12000);
  const TRowDefinition filled = row.Def;
  ASSERT_EQ(filled.FillWidth, 12000);
  ASSERT_NE(filled.Cells[1].RightEdge, before.Cells[1].RightEdge);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocCore(doc).GetParLength(3), 6);
  EXPECT_TRUE(same(row.Def, before));
  DocUndo(doc).Redo();
  EXPECT_EQ(DocCore(doc).GetParLength(3), 7);
  EXPECT_TRUE(same(row.Def, filled));
}

}  // namespace tableeditingtest
