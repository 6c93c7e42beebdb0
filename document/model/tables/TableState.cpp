/*
 * Empties the query caches together and creates rows, each allocated separately so its pointer
 * survives growth of the list.
 */
#include "document/model/tables/TableState.h"

#include "document/model/formats/TableRow.h"

TTableState::TTableState() = default;

// Defined here because destroying the row list needs the complete TTableRow.
TTableState::~TTableState() = default;

void TTableState::ClearCaches() {
  TableRanges.clear();
  TableRows.clear();
  LongRows.clear();
  LongCells.clear();
  LongCellIndexes.clear();
}

TTableRow* TTableState::NewRow() {
  FRows.push_back(std::make_unique<TTableRow>());
  return FRows.back().get();
}
