#include "document/model/formats/TableRow.h"

#include "document/model/objects/ObjectHandles.h"

TTableRow::TTableRow() : FHandle(THandleTable<TTableRow>::Add(this)) {}

TTableRow::~TTableRow() { THandleTable<TTableRow>::Remove(FHandle); }

TTableRow* TTableRow::FromHandle(uint32_t handle) { return THandleTable<TTableRow>::Get(handle); }
