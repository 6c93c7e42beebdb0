/*
 * Makes a record's change first, then hands the record over.
 */
#include "document/editing/undo/SubOperation.h"

#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"

void TSubOperation::ExecuteAndRecord() {
  Redo();
  DocUndo(*Doc).AddSubOperation(this);
}
