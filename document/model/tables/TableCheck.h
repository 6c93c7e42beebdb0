// What the table check found to repair in one table: the rows to delete and
// the rows whose definitions change (TDoc::PlanTableCheck, TDoc::CheckTable);
// and what deleting cells, rows or a table changes (TDoc::PlanDeleteCells).
#pragma once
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
