// Table structure and queries over fixture tables built from descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// A 2 x 3 grid between two ordinary paragraphs.
const char* const PlainGrid =
    "before\n"
    "A{cell}\n"
    "B{cell}\n"
    "C{cell}\n"
    "{row:r1 0 1440 2880 4320}\n"
    "D{cell}\n"
    "E{cell}\n"
    "F{cell}\n"
    "{row:r2 0 1440 2880 4320}\n"
    "after";

// The first column merged over three rows; the second cell of the first
// row has two paragraphs.
const char* const MergedCells =
    "top\n"
    "A{cell}\n"
    "[table=1]B1\n"
    "B2{cell}\n"
    "{row:r1 0 1440+ 2880}\n"
    "{cell}\n"
    "C{cell}\n"
    "{row:r2 0 1440^ 2880}\n"
    "{cell}\n"
    "D{cell}\n"
    "{row:r3 0 1441^ 2880}";

// A table inside a cell: its paragraphs have level 2 and belong to the same
// run of table paragraphs.
const char* const NestedTable =
    "outer{cell}\n"
    "[table=2]in1{cell}\n"
    "[table=2]in2{cell}\n"
    "[table=2]{row 0 1000 2000}\n"
    "[table=1]tail{cell}\n"
    "{row 0 3000 6000}\n"
    "after";

// Rows of different cell counts and edges.
const char* const RaggedRows =
    "A{cell}\n"
    "{row 720 5000}\n"
    "B{cell}\n"
    "C{cell}\n"
    "D{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "E{cell}\n"
    "F{cell}\n"
    "{row 100 1442 6000}";

struct TCellPlace {
  int32_t Par;
  int32_t CellStart, CellEnd, Cell, RowStart, RowEnd;
};

void ExpectPlaces(TTestDoc& t, const std::vector<TCellPlace>& places) {
  TDoc& doc = t.Doc();
  for (const TCellPlace& p : places) {
    SCOPED_TRACE("paragraph " + std::to_string(p.Par));
    EXPECT_TRUE(DocTables(doc).IsTablePar(p.Par));
    EXPECT_EQ(DocTables(doc).GetCellStartPar(p.Par), p.CellStart);
    EXPECT_EQ(DocTables(doc).GetCellEndPar(p.Par), p.CellEnd);
    EXPECT_EQ(DocTables(doc).GetCellIndex(p.Par), p.Cell);
    EXPECT_EQ(DocTables(doc).GetRowStartPar(p.Par), p.RowStart);
    EXPECT_EQ(DocTables(doc).GetRowEndPar(p.Par), p.RowEnd);
  }
}

TEST(TableQueries, PlainGrid) {
  TTestDoc t(PlainGrid);
  TDoc& doc = t.Doc();
  ExpectPlaces(t, {
                      // par, cell start, cell end, cell, row start, row end
                      {1, 1, 1, 0, 1, 4},
                      {3, 3, 3, 2, 1, 4},
                      {4, 4, 4, 3, 1, 4},
                      {5, 5, 5, 0, 5, 8},
                      {7, 7, 7, 2, 5, 8},
                      {8, 8, 8, 3, 5, 8},
                  });
  EXPECT_FALSE(DocTables(doc).IsTablePar(0));
  EXPECT_FALSE(DocTables(doc).IsTablePar(9));
  EXPECT_TRUE(DocTables(doc).IsRowEndPar(4));
  EXPECT_FALSE(DocTables(doc).IsRowEndPar(3));
  EXPECT_EQ(DocTables(doc).GetTableRow(2), &t.Row("r1"));
  EXPECT_EQ(DocTables(doc).GetTableRow(8), &t.Row("r2"));

  TTextRange r;
  DocTables(doc).GetCellRange(2, r);
  EXPECT_EQ(r.Start.Pos, MakePos(2, 0));
  EXPECT_EQ(r.End.Pos, MakePos(2, 2));  // "B" and the cell end
  DocTables(doc).GetRowRange(6, r);
  EXPECT_EQ(r.Start.Pos, MakePos(5, 0));
  EXPECT_EQ(r.End.Pos, MakePos(8, 1));
  DocTables(doc).GetTableRange(6, r);
  EXPECT_EQ(r.Start.Pos, MakePos(1, 0));
  EXPECT_EQ(r.End.Pos, MakePos(8, 1));
  EXPECT_EQ(DocTables(doc).GetTableStartPar(8), 1);
  EXPECT_EQ(DocTables(doc).GetTableEndPar(1), 8);
  DocTables(doc).GetNthCellRange(5, 2, r);
  EXPECT_EQ(r.Start.Pos.Par, 7);
  DocTables(doc).GetNthCellRange(5, 3, r);  // the row-end pseudo-cell
  EXPECT_EQ(r.Start.Pos.Par, 8);

  std::vector<TTableRow*> rows;
  DocTables(doc).GetTableRows(3, rows, r);
  EXPECT_EQ(rows, (std::vector<TTableRow*>{&t.Row("r1"), &t.Row("r2")}));

  EXPECT_TRUE(DocTables(doc).InSameCell(2, 2));
  EXPECT_FALSE(DocTables(doc).InSameCell(2, 3));
  EXPECT_TRUE(DocTables(doc).InSameTable(1, 8));
  EXPECT_FALSE(DocTables(doc).InSameTable(0, 1));

  struct {
    int32_t Par, Left, Right;
  } const bounds[] = {{1, 0, 1440}, {2, 1440, 2880}, {7, 2880, 4320}, {4, TableEndX, TableEndX}};
  for (const auto& b : bounds) {
    int32_t left = 0, right = 0;
    DocTables(doc).GetCellXBounds(b.Par, left, right);
    EXPECT_EQ(left, b.Left) << b.Par;
    EXPECT_EQ(right, b.Right) << b.Par;
  }
}

TEST(TableQueries, MergedCellsAndCellsOfSeveralParagraphs) {
  TTestDoc t(MergedCells);
  TDoc& doc = t.Doc();
  ExpectPlaces(t, {
                      {1, 1, 1, 0, 1, 4},
                      {2, 2, 3, 1, 1, 4},
                      {3, 2, 3, 1, 1, 4},
                      {5, 5, 5, 0, 5, 7},
                      {9, 9, 9, 1, 8, 10},
                  });
  struct {
    int32_t Par;
    bool Continuation;
    int32_t FirstPar;
  } const cases[] = {
      {0, false, 0},                                             // outside the table
      {1, false, 1},                                             // the merge's first cell
      {2, false, 2}, {5, true, 1}, {6, false, 6}, {8, true, 1},  // edge 1441 is within 3 twips of 1440
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DocTables(doc).IsMergedCellContinuation(c.Par), c.Continuation) << c.Par;
    EXPECT_EQ(DocTables(doc).GetMergedCellFirstPar(c.Par), c.FirstPar) << c.Par;
  }
  // The caret in a row-end paragraph moves to the next row, past its
  // continuation cell.
  EXPECT_EQ(DocTables(doc).GetPosPastRowEnd(MakePos(4, 0)), MakePos(6, 0));
  EXPECT_EQ(DocTables(doc).GetPosPastRowEnd(MakePos(3, 1)), MakePos(3, 1));
}

TEST(TableQueries, MergeWalkStopsAtAnUnmergedCell) {
  TTestDoc t(
      "A{cell}\n"
      "{row 0 1440}\n"
      "{cell}\n"
      "{row 0 1440^}");
  EXPECT_TRUE(DocTables(t.Doc()).IsMergedCellContinuation(2));
  EXPECT_EQ(DocTables(t.Doc()).GetMergedCellFirstPar(2), 2);
}

TEST(TableQueries, NestedLevelsBelongToOneTable) {
  TTestDoc t(NestedTable);
  TDoc& doc = t.Doc();
  TTextRange r;
  DocTables(doc).GetTableRange(2, r);
  EXPECT_EQ(r.Start.Pos.Par, 0);
  EXPECT_EQ(r.End.Pos.Par, 5);
  EXPECT_TRUE(DocTables(doc).InSameTable(1, 5));
  EXPECT_FALSE(DocTables(doc).IsTablePar(6));
  // Every row-end paragraph ends a row, whatever its level.
  EXPECT_EQ(DocTables(doc).GetRowEndPar(0), 3);
  EXPECT_EQ(DocTables(doc).GetRowStartPar(4), 4);
  EXPECT_EQ(DocTables(doc).GetCellIndex(4), 0);
  EXPECT_EQ(DocTables(doc).GetCellIndex(5), 1);
}

TEST(TableQueries, RaggedRows) {
  TTestDoc t(RaggedRows);
  TDoc& doc = t.Doc();
  ExpectPlaces(t, {
                      {0, 0, 0, 0, 0, 1},
                      {1, 1, 1, 1, 0, 1},
                      {4, 4, 4, 2, 2, 5},
                      {7, 7, 7, 1, 6, 8},
                      {8, 8, 8, 2, 6, 8},
                  });
  int32_t left, right;
  DocTables(doc).GetCellXBounds(0, left, right);
  EXPECT_EQ(left, 720);
  EXPECT_EQ(right, 5000);
  DocTables(doc).GetCellXBounds(7, left, right);
  EXPECT_EQ(left, 1442);
  EXPECT_EQ(right, 6000);
}

TEST(TableQueries, TablesNeverCrossAStoryBoundary) {
  TTestDoc t(
      "A{cell}\n"
      "{row 0 1000}\n"
      "#footnotes\n"
      "B{cell}\n"
      "{row 0 1000}");
  TDoc& doc = t.Doc();
  TTextRange r;
  DocTables(doc).GetTableRange(1, r);
  EXPECT_EQ(r.Start.Pos.Par, 0);
  EXPECT_EQ(r.End.Pos.Par, 1);
  DocTables(doc).GetTableRange(2, r);
  EXPECT_EQ(r.Start.Pos.Par, 2);
  EXPECT_EQ(r.End.Pos.Par, 3);
  EXPECT_FALSE(DocTables(doc).InSameTable(1, 2));
  EXPECT_EQ(DocTables(doc).GetRowStartPar(2), 2);
  EXPECT_EQ(DocTables(doc).GetCellStartPar(2), 2);
}

// A table of one row whose first cell has n paragraphs.
std::string LongCellTable(int n) {
  std::string d;
  for (int i = 0; i < n - 1; ++i) d += "[table=1]p\n";
  return d + "last{cell}\nX{cell}\n{row 0 1000 2000}";
}

TEST(TableQueries, OnlyCellsOfMoreThan64ParagraphsAreCached) {
  for (int n : {64, 65}) {
    SCOPED_TRACE(n);
    TTestDoc t(LongCellTable(n));
    TDoc& doc = t.Doc();
    for (int pass = 0; pass < 2; ++pass) {
      TTextRange r;
      DocTables(doc).GetCellRange(10, r);
      EXPECT_EQ(r.Start.Pos.Par, 0);
      EXPECT_EQ(r.End.Pos.Par, n - 1);
      EXPECT_EQ(DocTables(doc).GetCellIndex(n), 1);
      DocTables(doc).GetRowRange(3, r);
      EXPECT_EQ(r.End.Pos.Par, n + 1);
    }
    const size_t cached = n > 64 ? 1 : 0;
    EXPECT_EQ(DocTables(doc).Tables.LongCells.size(), cached);
    EXPECT_EQ(DocTables(doc).Tables.LongCellIndexes.size(), cached);
    EXPECT_EQ(DocTables(doc).Tables.LongRows.size(), 1u);  // a row of 66 or 67 paragraphs
    DocTables(doc).ClearTableCaches();
    EXPECT_TRUE(DocTables(doc).Tables.LongCells.empty());
    EXPECT_TRUE(DocTables(doc).Tables.TableRanges.empty());
  }
}

TEST(TableQueries, ColumnEdges) {
  TTestDoc t(RaggedRows);
  TDoc& doc = t.Doc();
  const std::vector<TColumnEdge> all{{0, 1},    {100, 1},  {720, 1},  {1440, 1}, {1442, 1},
                                     {2880, 1}, {4320, 1}, {5000, 1}, {6000, 1}};
  EXPECT_EQ(DocTables(doc).GetColumnEdges(0, nullptr, false), all);
  // 1440 and 1442 are used once each: the lower one stays.
  std::vector<TColumnEdge> merged = all;
  merged.erase(merged.begin() + 4);
  EXPECT_EQ(DocTables(doc).GetColumnEdges(0, nullptr, true), merged);
  // The more frequent edge stays, also when it is the higher one.
  TTestDoc u(
      "A{cell}\n{row 0 1440}\n"
      "B{cell}\n{row 0 1442}\n"
      "C{cell}\n{row 0 1442}");
  EXPECT_EQ(DocTables(u.Doc()).GetColumnEdges(0, nullptr, true), (std::vector<TColumnEdge>{{0, 3}, {1442, 2}}));
  // After a merge the scan resumes below the merged pair: of 2 and 4 the
  // higher goes, and 1 and 2 are never compared.
  TTestDoc v(
      "A{cell}\nB{cell}\nC{cell}\n{row 1 2 4 8}\n"
      "D{cell}\n{row 1 8}\n"
      "E{cell}\n{row 1 8}");
  EXPECT_EQ(DocTables(v.Doc()).GetColumnEdges(0, nullptr, true), (std::vector<TColumnEdge>{{1, 3}, {2, 1}, {8, 3}}));
  // Given rows are used instead of the table's.
  std::vector<TTableRow*> one{DocTables(doc).GetTableRow(0)};
  EXPECT_EQ(DocTables(doc).GetColumnEdges(0, &one, false), (std::vector<TColumnEdge>{{720, 1}, {5000, 1}}));
}

TEST(TableQueries, ColumnCells) {
  TTestDoc t(PlainGrid);
  TDoc& doc = t.Doc();
  TTextRange table;
  DocTables(doc).GetTableRange(1, table);
  auto cells = [&](int32_t x0, int32_t x1, int32_t lowest = UndefinedProp, int32_t highest = 0) {
    TCompoundFragment* f = DocTables(doc).GetColumnCells(table, lowest, highest, x0, x1);
    std::vector<int32_t> pars;
    if (!IsCaretFragment(f))
      for (int i = 0; i < f->Count(); ++i) pars.push_back(f->GetItem(i)->Start.Pos.Par);
    ReleaseFragment(f);
    return pars;
  };
  EXPECT_EQ(cells(1440, 2880), (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(cells(1442, 2878), (std::vector<int32_t>{2, 6}));  // within the tolerance
  EXPECT_EQ(cells(1500, 1600), (std::vector<int32_t>{2, 6}));  // covering the interval
  EXPECT_EQ(cells(0, 2880), (std::vector<int32_t>{1, 2, 5, 6}));
  EXPECT_EQ(cells(5000, 6000), (std::vector<int32_t>{}));
  EXPECT_EQ(cells(TableEndX, TableEndX), (std::vector<int32_t>{4, 8}));
  // Rows outside the layout row numbers are left out.
  t.Row("r1").RowNumber = 7;
  t.Row("r2").RowNumber = 8;
  EXPECT_EQ(cells(0, 1440, 8, 9), (std::vector<int32_t>{5}));
}

TEST(TableRowRecord, A64thCellIsRefused) {
  TTableRow row;
  TTableCell cell{};
  for (int i = 0; i < MaxRowCells; ++i) {
    cell.RightEdge = 100 * (i + 1);
    ASSERT_TRUE(row.Def.AddCell(cell));
  }
  EXPECT_EQ(row.Def.CellCount(), 63);
  cell.RightEdge = 9999;
  EXPECT_FALSE(row.Def.AddCell(cell));
  EXPECT_FALSE(row.Def.InsertCell(0, cell));
  EXPECT_FALSE(row.Def.SetCellCount(64));
  EXPECT_FALSE(row.Def.SetCellCount(-1));
  EXPECT_EQ(row.Def.CellCount(), 63);
  EXPECT_EQ(row.Def.Cells[0].RightEdge, 100);
  EXPECT_EQ(row.Def.Cells[MaxRowCells].RightEdge, 0);  // the spare record stays untouched
  // Deleting makes room again; the cells after move down.
  EXPECT_TRUE(row.Def.DeleteCell(0));
  EXPECT_EQ(row.Def.Cells[0].RightEdge, 200);
  EXPECT_TRUE(row.Def.InsertCell(0, cell));
  EXPECT_EQ(row.Def.Cells[0].RightEdge, 9999);
  EXPECT_EQ(row.Def.Cells[1].RightEdge, 200);
  EXPECT_FALSE(row.Def.DeleteCell(63));
  // A definition made without initialising it still holds no cells.
  TRowDefinition plain;
  EXPECT_EQ(plain.CellCount(), 0);
  // A description asking for 64 cells is refused too.
  std::string tag = "{row 0";
  for (int i = 1; i <= 64; ++i) tag += " " + std::to_string(100 * i);
  EXPECT_THROW(TTestDoc t("A{cell}\n" + tag + "}"), std::invalid_argument);
}

TEST(TableRowRecord, DescriptionsRoundTrip) {
  const std::string d = "[table=1]A{cell}\n[table=1]B\n[table=1]{cell}\n[table=1]{row:r 0 1440+ ? 4320^}";
  TTestDoc t(d);
  t.ShowRowDefinitions = true;
  EXPECT_EQ(t.DescribeAll(), d);
  TTestDoc u("A{cell}\n[table=1]B\n{cell}\n{row:r 0 1440+ ? 4320^}");
  u.ShowRowDefinitions = true;
  EXPECT_EQ(u.DescribeAll(), d);
  // By default rows are described without their definitions.
  u.ShowRowDefinitions = false;
  EXPECT_EQ(u.Describe(3), "{row:r}");
  const TRowDefinition& def = t.Row("r").Def;
  EXPECT_EQ(def.CellCount(), 3);
  EXPECT_EQ(def.Cells[1].RightEdge, UndefinedProp);
  EXPECT_TRUE(def.Cells[0].MergeFirst && def.Cells[0].Merged);
  EXPECT_TRUE(!def.Cells[2].MergeFirst && def.Cells[2].Merged);
}

}  // namespace
