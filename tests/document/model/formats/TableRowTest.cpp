#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>

#include "document/model/formats/TableRow.h"

namespace {

TTableCell CellAt(int32_t rightEdge) {
  TTableCell cell{};
  cell.RightEdge = rightEdge;
  cell.BgColor = rightEdge + 1;
  cell.Borders[bsLeft].Width = 15;
  return cell;
}

TRowDefinition RowOf(int32_t cells) {
  TRowDefinition d{};
  d.Left = -108;
  d.Height = 300;
  for (int32_t c = 0; c < cells; ++c) EXPECT_TRUE(d.AddCell(CellAt(1000 * (c + 1))));
  return d;
}

bool SameCell(const TTableCell& a, const TTableCell& b) { return std::memcmp(&a, &b, sizeof(TTableCell)) == 0; }

TEST(TableRowCells, CopiesKeepOnlyTheCellsInUseAndReadTheRestBlank) {
  const TRowDefinition built = RowOf(3);
  EXPECT_EQ(built.Cells.Stored(), TCellArray::FirstRoom);  // filled in place: room for the first few
  const TRowDefinition copy = built;
  EXPECT_EQ(copy.Cells.Stored(), 3);
  EXPECT_EQ(copy.CellCount(), 3);
  EXPECT_EQ(copy.Cells[2].RightEdge, 3000);
  EXPECT_TRUE(RowDefinitionsEqual(copy, built));
  EXPECT_TRUE(RowDefinitionsEqual(built, copy));
  // Beyond the stored cells: what a new definition has there.
  const TRowDefinition fresh{};
  for (int32_t c : {3, 10, MaxRowCells}) EXPECT_TRUE(SameCell(copy.Cells[c], fresh.Cells[c])) << c;
  EXPECT_EQ(copy.Cells[MaxRowCells].Borders[bsTop].Spacing, 80);

  // A difference beyond the copy's cells still counts.
  TRowDefinition changed = built;
  changed.Cells[40].Shading = 5;
  EXPECT_FALSE(RowDefinitionsEqual(changed, copy));
  EXPECT_FALSE(RowDefinitionsEqual(copy, changed));
  TRowDefinition assigned{};
  assigned = changed;
  EXPECT_EQ(assigned.Cells.Stored(), 41);
  EXPECT_TRUE(RowDefinitionsEqual(assigned, changed));
  // So does one in the fields.
  TRowDefinition taller = copy;
  taller.Height = 301;
  EXPECT_FALSE(RowDefinitionsEqual(taller, copy));
}

TEST(TableRowCells, IndexesOutsideTheArrayTouchNothing) {
  TRowDefinition d = RowOf(2);
  d.Cells.Compact();
  const TRowDefinition before = d;
  for (int32_t i : {-1, -100, MaxRowCells + 1, 1000, INT_MIN, INT_MAX}) {
    TTableCell& stray = d.Cells[i];
    stray.RightEdge = 77;
    std::memset(static_cast<void*>(&stray), 0xAB, sizeof(TTableCell));
    EXPECT_TRUE(SameCell(std::as_const(d).Cells[i], TTableCell{})) << i;
    EXPECT_TRUE(SameCell(d.Cells[i], TTableCell{})) << i;  // the scratch cell starts blank again
  }
  EXPECT_TRUE(RowDefinitionsEqual(d, before));
  EXPECT_EQ(d.Cells.Stored(), 2);  // nothing made room either
  // The 64-cell limit stays: the count and the last slot are as before.
  TRowDefinition full = RowOf(MaxRowCells);
  EXPECT_FALSE(full.AddCell(CellAt(1)));
  EXPECT_FALSE(full.InsertCell(0, CellAt(1)));
  EXPECT_FALSE(full.SetCellCount(MaxRowCells + 1));
  EXPECT_EQ(full.CellCount(), MaxRowCells);
  EXPECT_EQ(full.Cells[MaxRowCells - 1].RightEdge, 1000 * MaxRowCells);
}

TEST(TableRowCells, AReferenceTakenBeforeTheArrayGrowsStillReads) {
  TRowDefinition d = RowOf(2);
  d.Cells.Compact();
  ASSERT_EQ(d.Cells.Stored(), 2);
  // The right side is read first, from the small storage; the left side
  // makes room for every cell.
  d.Cells[5] = d.Cells[1];
  EXPECT_EQ(d.Cells.Stored(), TCellArray::Size);
  EXPECT_TRUE(SameCell(d.Cells[5], CellAt(2000)));
  // A row read cell by cell past its first room: the cells written before
  // are kept, and so is a reference into the first room.
  TRowDefinition read = RowOf(TCellArray::FirstRoom);
  ASSERT_EQ(read.Cells.Stored(), TCellArray::FirstRoom);
  read.Cells[20] = read.Cells[3];
  EXPECT_EQ(read.Cells.Stored(), TCellArray::Size);
  for (int32_t c = 0; c < TCellArray::FirstRoom; ++c) EXPECT_EQ(read.Cells[c].RightEdge, 1000 * (c + 1)) << c;
  EXPECT_TRUE(SameCell(read.Cells[20], CellAt(4000)));
  EXPECT_TRUE(SameCell(read.Cells[TCellArray::FirstRoom], TTableCell{}));
  // A first write far in takes room up to it.
  TRowDefinition sparse{};
  sparse.Cells[20] = CellAt(7);
  EXPECT_EQ(sparse.Cells.Stored(), 21);
  sparse.Cells[30].Shading = 2;
  EXPECT_EQ(sparse.Cells.Stored(), TCellArray::Size);
  EXPECT_TRUE(SameCell(sparse.Cells[20], CellAt(7)));
  // A cell inserted from the row's own cells, the storage growing meanwhile.
  TRowDefinition e = RowOf(3);
  e.Cells.Compact();
  ASSERT_TRUE(e.InsertCell(1, e.Cells[2]));
  EXPECT_EQ(e.CellCount(), 4);
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(e.Cells[c].RightEdge, (c == 0 ? 1 : c == 1 ? 3 : c) * 1000) << c;
}

TEST(TableRowCells, EditingCellsMatchesAFullSizedRow) {
  // The same edits on a row with room for every cell and on a compact copy
  // of it give the same bytes.
  TRowDefinition wide = RowOf(4);
  TRowDefinition compact = wide;
  ASSERT_EQ(compact.Cells.Stored(), 4);
  for (TRowDefinition* d : {&wide, &compact}) {
    ASSERT_TRUE(d->DeleteCell(1));  // the vacated last slot becomes zero bytes
    ASSERT_TRUE(d->AddCell(CellAt(9000)));
    ASSERT_TRUE(d->InsertCell(0, CellAt(500)));  // the fifth cell: past the compact copy's room
    ASSERT_TRUE(d->DeleteCell(0));
  }
  EXPECT_TRUE(RowDefinitionsEqual(wide, compact));
  EXPECT_EQ(compact.CellCount(), 4);
  EXPECT_EQ(compact.Cells[4].Borders[bsTop].Spacing, 0);  // zeroed by the delete
  // Compacting keeps the zeroed slot (it is not blank) and the bytes.
  compact.Cells.Compact();
  EXPECT_EQ(compact.Cells.Stored(), 5);
  EXPECT_TRUE(RowDefinitionsEqual(wide, compact));
}

TEST(TableRowCells, WordsCoverFieldsAndEveryCell) {
  TRowDefinition a = RowOf(2);
  a.Cells.Compact();
  TRowDefinition b = a;
  b.Cells[MaxRowCells].Reserved = 3;
  b.PreferredWidthType = 2;
  int32_t differing = 0;
  for (int32_t i = 0; i < TRowDefinition::WordCount; ++i) differing += a.Word(i) != b.Word(i);
  EXPECT_EQ(differing, 2);
  // Setting the other's words makes the same definition; equal words need
  // no room.
  for (int32_t i = 0; i < TRowDefinition::WordCount; ++i) a.SetWord(i, b.Word(i));
  EXPECT_TRUE(RowDefinitionsEqual(a, b));
  TRowDefinition c = RowOf(2);
  c.Cells.Compact();
  for (int32_t i = 0; i < TRowDefinition::WordCount; ++i) c.SetWord(i, c.Word(i));
  EXPECT_EQ(c.Cells.Stored(), 2);
  // Words outside the range read zero and change nothing.
  const TRowDefinition before = c;
  c.SetWord(-1, 5);
  c.SetWord(TRowDefinition::WordCount, 5);
  EXPECT_EQ(c.Word(-1), 0u);
  EXPECT_EQ(c.Word(TRowDefinition::WordCount), 0u);
  EXPECT_TRUE(RowDefinitionsEqual(c, before));
}

}  // namespace
