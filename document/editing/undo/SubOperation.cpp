#include "document/editing/undo/SubOperation.h"

#include "document/model/doc/Document.h"

void TSubOperation::ExecuteAndRecord() {
  Redo();
  Doc->AddSubOperation(this);
}
