// Tab navigation between cells, and the text of new tables and rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableText.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestDocBuilder.h"

namespace tablenavigationtest {

namespace {

const char* const Grid =
    "before\n"
    "A{cell}\n"
    "{cell}\n"
    "C{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "D{cell}\n"
    "[table=1]E1\n"
    "E2{cell}\n"
    "{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "after";

// The first column merged over all three rows.
const char* const Merged =
    "A{cell}\n"
    "B{cell}\n"
    "{row 0 1440+ 2880}\n"
    "{cell}\n"
    "C{cell}\n"
    "{row 0 1440^ 2880}\n"
    "{cell}\n"
    "D{cell}\n"
    "{row 0 1440^ 2880}";

// The rows whose row-end marks a buffer holds.
std::vector<TTableRow*> RowsIn(const TMemory& text) {
  std::vector<TTableRow*> rows;
  for (const uint8_t* p = text.Data(); p < text.Data() + text.Length();) {
    if (IsCodeAt(p) && CodeAt(p) == icRowEnd) rows.push_back(TTableRow::FromHandle(uint32_t(CodeValueAt(p))));
    p += !IsCodeAt(p) && CharAt(p) == chParFormatFollows ? 2 + sizeof(TParFormat) : ItemSizeAt(p);
  }
  return rows;
}

// "p:s-e" for a selection inside paragraph p, "p:s" for a caret, "p1:s-p2:e"
// across paragraphs, "append after N", "none".
std::string Move(TDoc& doc, int32_t par, bool forward) {
  TCellMove move;
  DocTables(doc).FindCellMove(par, forward, move);
  if (move.Kind == TCellMove::cmNone) return "none";
  if (move.Kind == TCellMove::cmAppendRow) return "append after " + std::to_string(move.RowEndPar);
  const TTextRange& r = move.Target;
  std::string s = std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset);
  if (IsEmptyRange(r)) return s;
  if (r.End.Pos.Par != r.Start.Pos.Par)
    return s + "-" + std::to_string(r.End.Pos.Par) + ":" + std::to_string(r.End.Pos.Offset);
  return s + "-" + std::to_string(r.End.Pos.Offset);
}

TEST(TableNavigation, TabAndShiftTabInAGrid) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  struct {
    int32_t Par;
    bool Forward;
    const char* Result;
  } const cases[] = {
      {1, true, "2:0"},             // into an empty cell: a caret
      {2, true, "3:0-1"},           // the text without the cell end
      {3, true, "5:0-1"},           // on to the next row
      {4, true, "5:0-1"},           // from the row-end paragraph
      {5, true, "6:0-7:2"},         // a cell of two paragraphs
      {7, true, "8:0"},             //
      {8, true, "append after 9"},  // the last cell, though empty
      {9, true, "append after 9"},
      {1, false, "none"},  // the table's first cell
      {5, false, "3:0-1"},
      {7, false, "5:0-1"},
      {9, false, "8:0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Move(doc, c.Par, c.Forward), c.Result) << c.Par << " " << c.Forward;
  EXPECT_EQ(Move(doc, 0, true), "none");  // not in a table
}

TEST(TableNavigation, TabNeverStopsInAContinuationCell) {
  TTestDoc t(Merged);
  TDoc& doc = t.Doc();
  // From B the next cell is a continuation: the caret goes to the merge's
  // first cell, and the next Tab goes on to the right of the continuation.
  EXPECT_EQ(Move(doc, 1, true), "0:0-1");
  EXPECT_EQ(Move(doc, 0, true), "4:0-1");
  EXPECT_EQ(Move(doc, 4, true), "0:0-1");
  EXPECT_EQ(Move(doc, 0, true), "7:0-1");
  EXPECT_EQ(Move(doc, 7, true), "append after 8");
  // Without the remembered continuation, Tab in A goes to B.
  EXPECT_EQ(Move(doc, 0, true), "1:0-1");
  // Backwards the continuation leads up to the merge's first cell too.
  EXPECT_EQ(Move(doc, 4, false), "0:0-1");
  EXPECT_EQ(Move(doc, 0, false), "none");
}

TEST(TableNavigation, AContinuationWithoutMergeAboveIsPassedOver) {
  TTestDoc t("A{cell}\n{cell}\nC{cell}\n{row 0 1000 2000^ 3000}");
  EXPECT_EQ(Move(t.Doc(), 0, true), "2:0-1");
  EXPECT_EQ(Move(t.Doc(), 2, false), "0:0-1");
}

TEST(TableText, NewTable) {
  TTestDoc t("x");
  TMemory text, codes;
  AppendFormatCode(codes, cpBold, 1);
  const TParFormat format = MakeNewTableParFormat(GetDefaultParFormat());
  ASSERT_TRUE(AppendTableText(DocTables(t.Doc()), text, 2, 3, format, &codes));
  const std::string cell = "[table=1]{b}{cell}\n";
  const std::string row = cell + cell + cell + "[table=1]{row 0 ? ? ?}";
  t.ShowRowDefinitions = true;
  EXPECT_EQ(t.DescribeBuffer(text), row + "\n" + row);
  EXPECT_EQ(DocTables(t.Doc()).Tables.OwnedRowCount(), 2);

  const TRowDefinition d = MakeDefaultRowDefinition(3);
  EXPECT_EQ(d.PreferredWidth, 5000);
  EXPECT_EQ(d.Padding[0], 108);
  EXPECT_EQ(d.Padding[1], 0);
  EXPECT_EQ(d.Padding[2], 108);
  EXPECT_EQ(d.BgColor, int32_t(0xff000000));
  EXPECT_EQ(d.Cells[2].Borders[bsBottom].Style, BorderSingle);
  EXPECT_EQ(d.Cells[2].Borders[bsBottom].Width, 10);
  EXPECT_EQ(d.Cells[2].Padding[0], UndefinedProp);

  // Templates are copied row by row, the last one for the rows beyond.
  std::vector<TRowDefinition> templates(2, MakeDefaultRowDefinition(2));
  templates[0].Header = 1;
  templates[1].Height = 500;
  TMemory table;
  ASSERT_TRUE(AppendTableText(DocTables(t.Doc()), table, 3, 2, format, nullptr, &templates));
  const std::vector<TTableRow*> rows = RowsIn(table);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(RowDefinitionsEqual(rows[0]->Def, templates[0]));
  EXPECT_TRUE(RowDefinitionsEqual(rows[1]->Def, templates[1]));
  EXPECT_TRUE(RowDefinitionsEqual(rows[2]->Def, templates[1]));
  EXPECT_NE(rows[1], rows[2]);
}

TEST(TableText, NewTableFollowingATemplate) {
  struct {
    int32_t K, N, Count, Index;
  } const indexes[] = {{0, 4, 3, 0}, {1, 4, 3, 1}, {2, 4, 3, 1}, {3, 4, 3, 2},
                       {0, 1, 3, 0}, {1, 3, 1, 0}, {1, 3, 2, 0}, {2, 3, 2, 1}};
  for (const auto& i : indexes) EXPECT_EQ(TemplateIndexFor(i.K, i.N, i.Count), i.Index) << i.K << i.N << i.Count;

  TTestDoc t("x");
  std::vector<TTemplateRow> templ(3);
  for (int r = 0; r < 3; ++r) {
    TTemplateRow& row = templ[r];
    row.Def = MakeDefaultRowDefinition(2);
    row.Def.Height = 100 * (r + 1);
    row.Def.Cells[0].BgColor = 0x00FF00;
    row.Def.Cells[1].VertAlign = 2;
    row.Def.Cells[1].RightEdge = 5000;
    TParFormat pf = UndefinedParFormat();
    ParFormatSetProp(pf, ppLeftIndent, 360);
    ParFormatSetProp(pf, ppStyle, 5);
    TCharFormat cf;
    CharFormatClear(cf);
    cf[cpBold] = 1;
    cf[cpFont] = 3;
    row.CellParFormats = {pf, GetDefaultParFormat()};
    row.CellCharFormats = {cf, cf};
  }
  templ[0].Def.Left = 720;
  templ[0].Def.Alignment = 1;
  templ[0].Def.Header = 1;
  templ[2].Def.Padding[1] = 40;
  TMemory text;
  const TParFormat format = MakeNewTableParFormat(GetDefaultParFormat());
  ASSERT_TRUE(AppendTableTextFromTemplate(DocTables(t.Doc()), text, 4, 3, format, nullptr, templ));
  const std::vector<TTableRow*> rows = RowsIn(text);
  ASSERT_EQ(rows.size(), 4u);
  const int32_t heights[] = {100, 200, 200, 300};
  for (int r = 0; r < 4; ++r) {
    const TRowDefinition& d = rows[r]->Def;
    EXPECT_EQ(d.Height, heights[r]) << r;
    EXPECT_EQ(d.Left, 720);
    EXPECT_EQ(d.Alignment, 1);
    EXPECT_EQ(d.Header, r == 0 ? 1 : 0);
    EXPECT_EQ(d.Padding[1], r == 3 ? 40 : 0);
    ASSERT_EQ(d.CellCount(), 3);
    // Cells 0 and 1 follow the first template cell, cell 2 the last.
    EXPECT_EQ(d.Cells[0].BgColor, 0x00FF00);
    EXPECT_EQ(d.Cells[1].BgColor, 0x00FF00);
    EXPECT_EQ(d.Cells[2].VertAlign, 2);
    EXPECT_EQ(d.Cells[2].RightEdge, UndefinedProp);
  }
  // The first cell paragraphs take the indent but not the style, the bold
  // but not the font.
  const std::string first = "[left=360 table=1]{b}{cell}\n";
  const std::string last = "[table=1]{b}{cell}\n";
  const std::string row = first + first + last + "[table=1]{row 720 ? ? ?}";
  t.ShowRowDefinitions = true;
  EXPECT_EQ(t.DescribeBuffer(text), row + "\n" + row + "\n" + row + "\n" + row);
  EXPECT_FALSE(AppendTableTextFromTemplate(DocTables(t.Doc()), text, 1, 64, format, nullptr, templ));
  EXPECT_FALSE(AppendTableTextFromTemplate(DocTables(t.Doc()), text, 1, 2, format, nullptr, {}));
}

TEST(TableText, SizesOutsideTheLimitsAreRefused) {
  TTestDoc t("x");
  TMemory text;
  const TParFormat format = MakeNewTableParFormat(GetDefaultParFormat());
  EXPECT_FALSE(AppendTableText(DocTables(t.Doc()), text, 1, 64, format, nullptr));
  EXPECT_FALSE(AppendTableText(DocTables(t.Doc()), text, 0, 2, format, nullptr));
  EXPECT_FALSE(AppendTableText(DocTables(t.Doc()), text, 1, 0, format, nullptr));
  std::vector<TRowDefinition> wrong(1, MakeDefaultRowDefinition(3));
  EXPECT_FALSE(AppendTableText(DocTables(t.Doc()), text, 1, 2, format, nullptr, &wrong));
  EXPECT_EQ(text.Length(), 0);
  EXPECT_EQ(MakeDefaultRowDefinition(64).CellCount(), MaxRowCells);
  EXPECT_EQ(MakeNewTableParFormat(GetDefaultParFormat()).Bytes[ParPropOffset[ppTableLevel]], 1);
}

TEST(TableText, TheAppendedRowCopiesTheCurrentRowWithoutMerges) {
  TTestDoc t(
      "{b}A{cell}\n"
      "B{cell}\n"
      "{row 0 1440+ 2880}\n"
      "[left=100]{i}{cell}\n"
      "C{cell}\n"
      "{row 0 1440^ 2880}");
  TMemory text;
  ASSERT_TRUE(DocTables(t.Doc()).BuildAppendedRowText(3, text));
  // Each cell takes the paragraph format of its cell in that row and the
  // character codes at that cell's start.
  t.ShowRowDefinitions = true;
  EXPECT_EQ(t.DescribeBuffer(text), "[left=100 table=1]{i}{cell}\n[table=1]{cell}\n[table=1]{row 0 1440 2880}");
  // From the row end (Tab in the last cell), the same row.
  TMemory fromEnd;
  ASSERT_TRUE(DocTables(t.Doc()).BuildAppendedRowText(5, fromEnd));
  EXPECT_EQ(t.DescribeBuffer(fromEnd), t.DescribeBuffer(text));
}

}  // namespace

}  // namespace tablenavigationtest
