/*
 * Turns a run of recorded undo steps into one chained group by flagging each step after the first.
 */
#include "ui/dialogs/common/JoinedSteps.h"

#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/core/List.h"

bool JoinStepsSince(TDoc& doc, int32_t before, uint8_t nameIndex) {
  TDocUndo& undo = DocUndo(doc);
  if (!undo.UndoList || undo.UndoIndex <= before || undo.UndoIndex >= undo.UndoList->Count()) return false;
  // With before 4 and UndoIndex 6, steps 5 and 6 are joined; step 5 stays unflagged.
  const int32_t first = before < 0 ? 0 : before + 1;  // the markers below -1 count as none
  for (int32_t i = first; i <= undo.UndoIndex; ++i) {
    auto* step = static_cast<TOperation*>(undo.UndoList->Items(i));
    if (nameIndex != 255) step->NameIndex = nameIndex;
    if (i > first) step->Flags |= ofChained;
  }
  return true;
}
