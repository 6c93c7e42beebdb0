#include "document/model/objects/Field.h"

#include "document/model/objects/ObjectHandles.h"

TField::TField(uint8_t kind, uint8_t typeId)
    : Kind(kind), TypeId(kind == fkField ? typeId : 0), FHandle(THandleTable<TField>::Add(this)) {}

TField::~TField() { THandleTable<TField>::Remove(FHandle); }

TField* TField::FromHandle(uint32_t handle) { return THandleTable<TField>::Get(handle); }
