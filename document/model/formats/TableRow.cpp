#include "document/model/formats/TableRow.h"

#include <cstring>

#include "document/model/objects/ObjectHandles.h"

bool TRowDefinition::SetCellCount(int32_t count) {
  if (count < 0 || count > MaxRowCells) return false;
  FCellCount = count;
  return true;
}

bool TRowDefinition::AddCell(const TTableCell& cell) { return InsertCell(FCellCount, cell); }

bool TRowDefinition::InsertCell(int32_t at, const TTableCell& cell) {
  if (FCellCount >= MaxRowCells || at < 0 || at > FCellCount) return false;
  const TTableCell copy = cell;  // the cell may lie in this array
  std::memmove(static_cast<void*>(&Cells[at + 1]), &Cells[at], sizeof(TTableCell) * (FCellCount - at));
  Cells[at] = copy;
  ++FCellCount;
  return true;
}

bool TRowDefinition::DeleteCell(int32_t at) {
  if (at < 0 || at >= FCellCount) return false;
  std::memmove(static_cast<void*>(&Cells[at]), &Cells[at + 1], sizeof(TTableCell) * (FCellCount - at - 1));
  --FCellCount;
  std::memset(static_cast<void*>(&Cells[FCellCount]), 0, sizeof(TTableCell));
  return true;
}

bool RowDefinitionsEqual(const TRowDefinition& a, const TRowDefinition& b) {
  return std::memcmp(&a, &b, sizeof(TRowDefinition)) == 0;
}

TTableRow::TTableRow() : FHandle(THandleTable<TTableRow>::Add(this)) {}

TTableRow::~TTableRow() { THandleTable<TTableRow>::Remove(FHandle); }

TTableRow* TTableRow::FromHandle(uint32_t handle) { return THandleTable<TTableRow>::Get(handle); }
