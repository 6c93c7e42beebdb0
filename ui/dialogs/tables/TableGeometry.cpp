/*
 * Works on table rows whose cells are stored as absolute right edges, so a width changes by moving
 * edges. ShiftCellEdges is the basic step: it resizes one cell and carries the later ones along at
 * their old widths, and both width setters are built on it. Measuring and scaling start from the
 * left edge that TableLeftOf finds across the rows. ColumnIntervalsOf relies on FindColumn and its
 * tolerance to group cells of different rows into columns. Rows are changed in place and nothing
 * is kept between calls.
 */
#include "ui/dialogs/tables/TableGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int32_t TableLeftOf(const std::vector<TRowDefinition*>& rows) {
  int32_t left = 0;
  bool first = true;
  for (const TRowDefinition* r : rows) {
    // The flag lets the first row replace the initial 0, which would otherwise win over rows that
    // start right of it. No rows give 0.
    if (first || r->Left < left) left = r->Left;
    first = false;
  }
  return left;
}

int32_t TableWidthOf(const std::vector<TRowDefinition*>& rows) {
  const int32_t left = TableLeftOf(rows);
  int32_t right = left;
  // Rows without cells still count for the left edge but have no right one. Starting from left
  // keeps the width from going negative.
  for (const TRowDefinition* r : rows)
    if (r->CellCount() > 0) right = std::max(right, r->Cells[r->CellCount() - 1].RightEdge);
  return right - left;
}

void ScaleTable(const std::vector<TRowDefinition*>& rows, float factor) {
  const int32_t left = TableLeftOf(rows);
  // The left edge is taken before any row changes, and each edge is rounded from its own distance
  // to it, so equal edges of different rows stay equal. With left 100 and factor 1.5, an edge at
  // 1100 goes to 1600.
  auto scale = [&](int32_t& x) { x = static_cast<int32_t>(std::lround((x - left) * factor)) + left; };
  for (TRowDefinition* r : rows) {
    scale(r->Left);
    for (int32_t c = 0; c < r->CellCount(); ++c) scale(r->Cells[c].RightEdge);
  }
}

void MoveTable(const std::vector<TRowDefinition*>& rows, int32_t dx) {
  for (TRowDefinition* r : rows) {
    r->Left += dx;
    for (int32_t c = 0; c < r->CellCount(); ++c) r->Cells[c].RightEdge += dx;
  }
}

void ShiftCellEdges(TRowDefinition& row, int32_t cell, int32_t dx) {
  for (int32_t c = cell; c < row.CellCount(); ++c) row.Cells[c].RightEdge += dx;
}

std::vector<TColumnInterval> ColumnIntervalsOf(const std::vector<TRowDefinition*>& rows) {
  std::vector<TColumnInterval> all;
  for (const TRowDefinition* r : rows)
    for (int32_t c = 0; c < r->CellCount(); ++c) all.push_back({CellLeft(*r, c), r->Cells[c].RightEdge});
  std::sort(all.begin(), all.end(), [](const TColumnInterval& a, const TColumnInterval& b) {
    return a.Left != b.Left ? a.Left < b.Left : a.Right < b.Right;
  });
  std::vector<TColumnInterval> columns;
  // An interval is compared with the columns kept so far, not with its sorted predecessor, so
  // closeness does not chain. With equal lefts, rights of 1000, 1003 and 1006 give two columns,
  // 1000 and 1006.
  for (const TColumnInterval& i : all)
    if (FindColumn(columns, i.Left, i.Right) < 0) columns.push_back(i);
  return columns;
}

int32_t FindColumn(const std::vector<TColumnInterval>& columns, int32_t left, int32_t right) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (std::abs(columns[i].Left - left) <= EdgeTolerance && std::abs(columns[i].Right - right) <= EdgeTolerance)
      return static_cast<int32_t>(i);
  return -1;
}

void SetCellWidths(TRowDefinition& row, const std::vector<int32_t>& targets, int32_t width) {
  width = std::max(width, MinCellWidth);
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (*it < 0 || *it >= row.CellCount()) continue;
    ShiftCellEdges(row, *it, width - CellWidth(row, *it));
  }
}

void SetCellPercentWidths(TRowDefinition& row, const std::vector<int32_t>& targets, int32_t tenths,
                          int32_t tableWidth) {
  const int32_t n = row.CellCount();
  std::vector<bool> isTarget(static_cast<size_t>(std::max(n, 0)), false);
  int32_t count = 0;
  for (int32_t t : targets)
    if (t >= 0 && t < n && !isTarget[static_cast<size_t>(t)]) isTarget[static_cast<size_t>(t)] = true, ++count;
  if (count == 0) return;
  const int32_t rowLeft = row.Left, rowRight = row.Cells[n - 1].RightEdge;
  const int32_t others = n - count;
  // The percentage holds for each target, so the total is multiplied by their count, in 64 bits
  // against overflow. Two targets at 250 tenths of a 9000 table get 4500 together, 2250 each.
  int64_t total = int64_t(tableWidth) * count * tenths / 1000;
  total = std::min<int64_t>(total, int64_t(rowRight - rowLeft) - int64_t(others) * MinCellWidth);
  const int32_t each = std::max(static_cast<int32_t>(total / count), MinCellWidth);
  for (int32_t c = 0; c < n; ++c)
    if (isTarget[static_cast<size_t>(c)]) ShiftCellEdges(row, c, each - CellWidth(row, c));
  // Give the row its width back from the cells that were not typed into.
  int32_t excess = row.Cells[n - 1].RightEdge - rowRight;
  if (excess == 0) return;
  const int32_t firstTarget = [&] {
    for (int32_t c = 0; c < n; ++c)
      if (isTarget[static_cast<size_t>(c)]) return c;
    return n;
  }();
  if (excess < 0) {
    // A narrower run: the first following cell takes it all, else the
    // last preceding one.
    for (int32_t c = firstTarget + 1; c < n; ++c)
      if (!isTarget[static_cast<size_t>(c)]) return ShiftCellEdges(row, c, -excess);
    for (int32_t c = firstTarget - 1; c >= 0; --c)
      if (!isTarget[static_cast<size_t>(c)]) {
        // Growing an earlier cell moves everything after it.
        ShiftCellEdges(row, c, -excess);
        return;
      }
    return;
  }
  // Cells after the first target give first, left to right, then those before it, nearest first.
  // With four cells of 1000 and the second set to 2000, the excess is 1000: the third gives 820
  // and keeps 180, the fourth gives the last 180.
  for (int32_t c = 0; c < n && excess > 0; ++c) {
    if (isTarget[static_cast<size_t>(c)] || c < firstTarget) continue;
    const int32_t take = std::min(excess, CellWidth(row, c) - MinCellWidth);
    if (take <= 0) continue;
    ShiftCellEdges(row, c, -take);
    excess -= take;
  }
  for (int32_t c = firstTarget - 1; c >= 0 && excess > 0; --c) {
    if (isTarget[static_cast<size_t>(c)]) continue;
    const int32_t take = std::min(excess, CellWidth(row, c) - MinCellWidth);
    if (take <= 0) continue;
    ShiftCellEdges(row, c, -take);
    excess -= take;
  }
}
