// The undo record of a change of a document's style list.
#pragma once
#include <cstdint>
#include <memory>

#include "document/editing/undo/SubOperation.h"

class TFormatStyleListInfo;
class TOperation;

// The document's style list swapped with the one the info holds.  The
// first execution re-styles the paragraphs of the changed styles in a
// nested operation (and, with sfRedefineCurrent, redefines the current
// style from the selection); later executions undo or redo that nested
// operation around the swap.  Owns the info and the style list it holds.
class TFormatStyleListOperation : public TSubOperation {
 public:
  TFormatStyleListOperation(TDoc& doc, TFormatStyleListInfo* info);
  ~TFormatStyleListOperation() override;
  void Undo() override;
  void Redo() override;
  std::unique_ptr<TFormatStyleListInfo> Info;
  TOperation* Nested = nullptr;
  int32_t Executions = 0;

 private:
  void Restyle();
};
