// What the table check found to repair in one table: the rows to delete and
// the rows whose definitions change (TDoc::PlanTableCheck, TDoc::CheckTable).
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
