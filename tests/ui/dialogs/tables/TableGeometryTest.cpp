// The width arithmetic of the Table Properties dialog on rows written as
// "left edge1 edge2 ...": each case gives the rows before and after.
#include "ui/dialogs/tables/TableGeometry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TRowDefinition MakeRow(const std::string& edges) {
  TRowDefinition d{};
  std::istringstream in(edges);
  in >> d.Left;
  int32_t x;
  while (in >> x) {
    TTableCell c{};
    c.RightEdge = x;
    EXPECT_TRUE(d.AddCell(c));
  }
  return d;
}

std::string Describe(const TRowDefinition& d) {
  std::string s = std::to_string(d.Left);
  for (int32_t c = 0; c < d.CellCount(); ++c) s += " " + std::to_string(d.Cells[c].RightEdge);
  return s;
}

}  // namespace

TEST(TableGeometry, ScalingMovesEveryEdgeAwayFromTheTablesLeftEdge) {
  struct TCase {
    std::vector<std::string> Before;
    float Factor;
    std::vector<std::string> After;
  } cases[] = {
      {{"100 3100 6100 9100"}, 1.5f, {"100 4600 9100 13600"}},
      // Rows starting further right keep their distance in proportion.
      {{"0 1000 2000", "500 1000 3000"}, 0.5f, {"0 500 1000", "250 500 1500"}},
  };
  for (const TCase& c : cases) {
    std::vector<TRowDefinition> rows;
    for (const std::string& r : c.Before) rows.push_back(MakeRow(r));
    std::vector<TRowDefinition*> ptrs;
    for (TRowDefinition& r : rows) ptrs.push_back(&r);
    ScaleTable(ptrs, c.Factor);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Describe(rows[i]), c.After[i]) << c.Before[i];
  }
}

TEST(TableGeometry, TypedCellWidthsInTheMeasureUnitChangeTheRowsWidth) {
  struct TCase {
    const char* Before;
    std::vector<int32_t> Targets;
    int32_t Width;
    const char* After;
  } cases[] = {
      {"0 2000 4000 6000", {0}, 1000, "0 1000 3000 5000"},
      {"0 2000 4000 6000", {0, 2}, 3000, "0 3000 5000 8000"},
      // No cell becomes narrower than 180 twips, so no edge passes another.
      {"0 2000 4000", {1}, 0, "0 2000 2180"},
      // Zero-width and reversed cells from other programs come out in order.
      {"0 1000 1000 500", {1, 2}, 400, "0 1000 1400 1800"},
  };
  for (const TCase& c : cases) {
    TRowDefinition row = MakeRow(c.Before);
    SetCellWidths(row, c.Targets, c.Width);
    EXPECT_EQ(Describe(row), c.After) << c.Before;
  }
}

TEST(TableGeometry, APercentWidthKeepsTheRowsWidthAndLeavesTheOtherCellsTheirMinimum) {
  struct TCase {
    const char* Before;
    std::vector<int32_t> Targets;
    int32_t Tenths, TableWidth;
    const char* After;
  } cases[] = {
      // 40 % of 8000 for two of four cells: the cell after gives what it
      // can down to 180 twips, the cell before the rest.
      {"0 2000 4000 6000 8000", {1, 2}, 400, 8000, "1420 4620 7820 8000"},
      // Narrower: the first following cell takes the whole difference.
      {"0 2000 4000 6000 8000", {1}, 100, 8000, "2000 2800 6000 8000"},
      // More than the row holds: capped so that every other cell keeps 180.
      {"0 1000 2000 3000", {0, 1}, 1000, 3000, "1410 2820 3000"},
  };
  for (const TCase& c : cases) {
    TRowDefinition row = MakeRow(c.Before);
    const int32_t width = row.Cells[row.CellCount() - 1].RightEdge - row.Left;
    SetCellPercentWidths(row, c.Targets, c.Tenths, c.TableWidth);
    EXPECT_EQ(row.Cells[row.CellCount() - 1].RightEdge - row.Left, width) << c.Before;
    std::string after;
    for (int32_t k = 0; k < row.CellCount(); ++k) after += (k ? " " : "") + std::to_string(row.Cells[k].RightEdge);
    EXPECT_EQ(after, c.After) << c.Before;
    for (int32_t k = 0; k < row.CellCount(); ++k) EXPECT_GE(CellWidth(row, k), MinCellWidth) << c.Before << " " << k;
  }
}

TEST(TableGeometry, ColumnsAreTheCellIntervalsMatchedWithinThreeTwips) {
  struct TCase {
    std::vector<std::string> Rows;
    size_t Columns;
  } cases[] = {
      {{"0 1000 2000", "0 1003 2000"}, 2},
      {{"0 1000 2000", "0 1004 2000"}, 4},
      {{"0 1000 2000 3000", "0 2000 3000"}, 4},
      {{"0 0 1000"}, 2},
  };
  for (const TCase& c : cases) {
    std::vector<TRowDefinition> rows;
    for (const std::string& r : c.Rows) rows.push_back(MakeRow(r));
    std::vector<TRowDefinition*> ptrs;
    for (TRowDefinition& r : rows) ptrs.push_back(&r);
    EXPECT_EQ(ColumnIntervalsOf(ptrs).size(), c.Columns) << c.Rows[1 % c.Rows.size()];
  }
}
