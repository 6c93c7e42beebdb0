/*
 * Runs Undo, Redo and their "all" forms on the command's target document. Execute checks that
 * there is a step to take, lets the document's undo facet do the work and then fires the matching
 * sound, so a call that finds nothing stays silent.
 */
#include "ui/commands/editing/UndoCommands.h"

#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t sndUndo = 2540, sndRedo = 2560;

class TUndoCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdUndo || id == cmdRedo || id == cmdUndoAll || id == cmdRedoAll;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    // Editing time is counted before the checks below, so a call with nothing to undo or redo
    // still adds to it.
    DocInfo(*doc).AccumulateEditingTime();
    // The availability rules keep these to a document with something to
    // undo or redo; a stale call finds nothing and does nothing.
    const bool canRedo = DocUndo(*doc).GetNextRedoId() != 0;
    switch (id) {
      case cmdUndo:
        // A negative index means nothing to undo; 0 still passes. Redo is tested differently, by
        // an id where 0 means none.
        if (DocUndo(*doc).UndoIndex < 0) return;
        DocUndo(*doc).Undo();
        FireSoundEvent(sndUndo);
        break;
      case cmdUndoAll:
        if (DocUndo(*doc).UndoIndex < 0) return;
        DocUndo(*doc).UndoAll();
        FireSoundEvent(sndUndo);
        break;
      case cmdRedo:
        if (!canRedo) return;
        DocUndo(*doc).Redo();
        FireSoundEvent(sndRedo);
        break;
      case cmdRedoAll:
        if (!canRedo) return;
        DocUndo(*doc).RedoAll();
        FireSoundEvent(sndRedo);
        break;
      default: break;
    }
  }
};

TUndoCommands g_undo;

}  // namespace

void RegisterUndoCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_undo); }

void UnregisterUndoCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_undo); }
