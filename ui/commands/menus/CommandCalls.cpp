/*
 * Holds the pointer through which menu and hot key calls reach the command layer, never null, and
 * finds the names of undo steps.
 */
#include "ui/commands/menus/CommandCalls.h"

#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"

namespace {
TCommandCalls g_default;
TCommandCalls* g_calls = &g_default;
}  // namespace

TCommandCalls& CommandCalls() { return *g_calls; }
void SetCommandCalls(TCommandCalls* calls) { g_calls = calls ? calls : &g_default; }

std::string TCommandCalls::UndoStepName(bool redo) {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc || !DocUndo(*doc).UndoList) return {};
  // With UndoIndex 2 in a list of 4 steps, Undo names step 2 and Redo step 3; at 3, Redo has none.
  const int index = redo ? DocUndo(*doc).UndoIndex + 1 : DocUndo(*doc).UndoIndex;
  if (index < 0 || index >= DocUndo(*doc).UndoList->Count()) return {};
  const auto* operation = static_cast<const TOperation*>(DocUndo(*doc).UndoList->Items(index));
  return operation ? operation->Name() : std::string();
}
