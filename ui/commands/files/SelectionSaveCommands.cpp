// The commands that save part of a document: Save Selection As (3680), the
// picture menu's Save As (3700) and Add to Clip Library (5250), all of the
// Edit family.
#include "document/files/saving/SelectionSaving.h"
#include "foundation/CommandIds.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/files/internal/FileCommandParts.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/objects/PictureTargets.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

class TSelectionSaveCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdSaveSelectionAs || id == cmdSavePictureAs || id == cmdAddToClipLibrary;
  }

  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    switch (id) {
      case cmdSaveSelectionAs: SaveSelectionAs(*doc); break;
      case cmdSavePictureAs: SaveSelectedPictures(TargetPictures(*doc, false)); break;
      case cmdAddToClipLibrary:
        if (AddToClipLibrary(*doc)) RequestClipLibraryRescan(true);
        break;
      default: break;
    }
    MarkUiDirty();
  }
};

TSelectionSaveCommands g_selectionSaveCommands;

}  // namespace

void RegisterSelectionSaveCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_selectionSaveCommands); }

void UnregisterSelectionSaveCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_selectionSaveCommands); }
