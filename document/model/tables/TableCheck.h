// What the table check found to repair in one table: the rows to delete and
// the rows whose definitions change (TDoc::PlanTableCheck, TDoc::CheckTable);
// and what deleting cells, rows or a table changes (TDoc::PlanDeleteCells).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableState.h"

struct TTableCheckPlan {
  // Paragraphs of rows made only of continuation cells, last row first.
  std::vector<TParSpan> DeletedRows;
  // Rows whose definition changes, top to bottom, and their repaired
  // definitions.
  std::vector<TTableRow*> Rows;
  std::vector<TRowDefinition> Defs;
};

// The column edges of a table's rows (TDocTables::GetColumnEdges): how many
// rows have each x edge, kept up to date by an edit that changes the rows
// one after another instead of counted again for each.
class TColumnEdgeTally {
 public:
  // Counts the row's edges (undefined ones are none); times -1 takes a
  // row's edges out again.
  void Add(const TRowDefinition& d, int32_t times = 1);
  // The distinct edges from the lowest; with mergeNear, of two within the
  // table tolerance of each other the one more rows have stays (the lower
  // on a tie).
  std::vector<TColumnEdge> Edges(bool mergeNear) const;

 private:
  std::map<int32_t, int32_t> Counts;
};

// Moves the row's edges onto the column edges they are within the table
// tolerance of.
void SnapToColumnEdges(TRowDefinition& d, const std::vector<TColumnEdge>& edges);

// Bit of TDoc::CheckTable's result: rows were deleted.
constexpr int TableCheckRowsDeleted = 1;

// Modes of deleting cells: the table selection type, or the choice of the
// Delete Cells dialog for a partial selection.
constexpr int dcShiftUp = 0, dcShiftLeft = 1, dcRows = 2, dcTable = 3;

struct TDeleteCellsPlan {
  // Rows whose definition loses cells, and their new definitions; applied
  // before the paragraphs go.
  std::vector<TTableRow*> Rows;
  std::vector<TRowDefinition> Defs;
  // Paragraphs to delete, last first.
  std::vector<TParSpan> DeletedPars;
  // A paragraph of the table to check afterwards; -1 when the whole table
  // goes.
  int32_t CheckPar = -1;
};
