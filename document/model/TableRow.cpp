/*
 * Each row is registered under a handle from construction to destruction, so FromHandle can find
 * it.
 */
#include "document/model/TableRow.h"

#include "document/model/ObjectHandles.h"

TTableRow::TTableRow() : FHandle(THandleTable<TTableRow>::Add(this)) {}

TTableRow::~TTableRow() { THandleTable<TTableRow>::Remove(FHandle); }

TTableRow* TTableRow::FromHandle(uint32_t handle) { return THandleTable<TTableRow>::Get(handle); }
