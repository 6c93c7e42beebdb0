// The geometry of a table's row records as the Table Properties dialog
// changes it: the table's edges, scaling, columns and cell widths.  All
// lengths are twips; cell edges are absolute x values.
#pragma once
#include <cstdint>
#include <vector>

#include "document/editing/tables/TableEditing.h"
#include "document/model/formats/TableRow.h"

// The narrowest cell a width change leaves.
constexpr int32_t MinCellWidth = 180;
// Edges this close are the same edge.
constexpr int32_t EdgeTolerance = 3;

// The smallest row left edge, and the largest last right edge less it.
int32_t TableLeftOf(const std::vector<TRowDefinition*>& rows);
int32_t TableWidthOf(const std::vector<TRowDefinition*>& rows);
// Every row's left edge and every cell's right edge moved away from the
// table's left edge by the factor.
void ScaleTable(const std::vector<TRowDefinition*>& rows, float factor);
// Every edge moved by dx.
void MoveTable(const std::vector<TRowDefinition*>& rows, int32_t dx);

inline int32_t CellWidth(const TRowDefinition& row, int32_t cell) {
  return row.Cells[cell].RightEdge - CellLeft(row, cell);
}
// The cell's right edge and those of every cell after it move by dx.
void ShiftCellEdges(TRowDefinition& row, int32_t cell, int32_t dx);

// The distinct cell intervals of all rows, sorted; intervals whose edges
// each lie within the tolerance are one column.
struct TColumnInterval {
  int32_t Left, Right;
};
std::vector<TColumnInterval> ColumnIntervalsOf(const std::vector<TRowDefinition*>& rows);
// The column an interval belongs to; -1 when none.
int32_t FindColumn(const std::vector<TColumnInterval>& columns, int32_t left, int32_t right);

// Typing a width for the target cells of one row (ascending indices): the
// row grows or shrinks by the differences.
void SetCellWidths(TRowDefinition& row, const std::vector<int32_t>& targets, int32_t width);
// Typing a percentage (tenths of a percent of the table width) for the
// target cells of one row: the row keeps its width, taken from the other
// cells, each of which keeps at least MinCellWidth.
void SetCellPercentWidths(TRowDefinition& row, const std::vector<int32_t>& targets, int32_t tenths,
                          int32_t tableWidth);
