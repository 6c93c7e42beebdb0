/*
 * Arranges, minimizes and activates document windows and controls side-by-side viewing. The
 * executor translates each command id into a call on the document area, the open documents service
 * or the side-by-side functions. Window states and document numbers are computed from the distance
 * between ids, so the code depends on their numbering. Side-by-side options are written to the
 * general flags before the pair is told to follow them. Registering and unregistering the family
 * also does the same for the side-by-side window hooks.
 */
#include "ui/commands/mainwindow/WindowCommands.h"

#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/SideBySide.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/viewforms/DocListForm.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocumentArea.h"

namespace {

// "View Side by Side" and "Close Side by Side": ends it when it is on;
// otherwise pairs the target with the other of two documents, or with the
// one chosen from the list.
void SideBySideCommand() {
  if (SideBySideOn()) {
    ShowSideBySide(nullptr, nullptr);
    return;
  }
  TDoc* target = GetCommandTargetDoc();
  if (!target) return;
  const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
  TDoc* other = nullptr;
  if (docs.size() == 2) {
    // With exactly two documents there is nothing to ask, and the one that is not the target is
    // taken.
    other = docs[0] == target ? docs[1] : docs[0];
  } else if (docs.size() > 2) {
    other = ChooseOtherDocument("View Side by Side With ...", target, 0);
  }
  // With a single document, or when the list yields no other one, nothing is started.
  if (other && other != target) ShowSideBySide(target, other);
}

class TWindowCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdCascade:
      case cmdTileHorizontal:
      case cmdTileVertical:
      case cmdMinimizeAll:
      case cmdUndoMinimizeAll: return true;
      default:
        // The number 90404 lies within the side-by-side range but is not run by this executor.
        return (id >= cmdFirstWindow && id <= cmdLastWindow) || (id >= cmdRestoreWindow && id <= cmdMaximizeWindow) ||
               (id >= cmdSideBySide && id <= cmdCloseSideBySide && id != 90404);
    }
  }
  void Execute(TCommandId id, const void*) override {
    switch (id) {
      case cmdCascade: CascadeDocWindows(); return;
      case cmdTileHorizontal:
      case cmdTileVertical: TileDocWindows(id == cmdTileHorizontal); return;
      case cmdMinimizeAll:
        // The interface is refreshed only when the call reports success; the undo below works the
        // same way.
        if (MinimizeAllDocWindows()) UpdateUiNow();
        return;
      case cmdUndoMinimizeAll:
        if (UndoMinimizeAllDocWindows()) UpdateUiNow();
        return;
      case cmdSideBySide:
      case cmdCloseSideBySide: SideBySideCommand(); return;
      case cmdSyncScrolling:
        // The switch is flipped first, and then the present distance is recorded, so scrolling
        // together continues from where the two documents stand now instead of jumping to an older
        // distance.
        GeneralOptions.Flags ^= gfSyncScrolling;
        RecordSyncScrollOffsets();
        MarkUiDirty();
        return;
      case cmdSideBySideHorizontal:
      case cmdSideBySideVertical:
        if (id == cmdSideBySideHorizontal)
          GeneralOptions.Flags |= gfSideBySideHorizontal;
        else
          GeneralOptions.Flags &= ~gfSideBySideHorizontal;
        // The new direction is already in the flags when the pair is arranged again.
        RearrangeSideBySide();
        MarkUiDirty();
        return;
      case cmdRestoreSideBySide: RearrangeSideBySide(); return;
      case cmdSwapWindows: SwapSideBySide(); return;
      default: break;
    }
    if (id >= cmdRestoreWindow && id <= cmdMaximizeWindow) {
      // The target's window takes the state of the command.
      TDocForm* form = DocFormOf(GetCommandTargetDoc());
      if (!form) return;
      // The state is the distance from cmdRestoreWindow, which itself gives 0.
      SetDocWindowState(*form, static_cast<uint8_t>(id - cmdRestoreWindow));
      UpdateUiNow();
      return;
    }
    // The n-th document of the open list, counted from 0.
    const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
    // The id cmdFirstWindow + 2 activates docs[2], the third document. An id below cmdFirstWindow
    // would turn into a huge index and fail the size test, as does a number beyond the open
    // documents.
    const size_t index = static_cast<size_t>(id - cmdFirstWindow);
    if (index < docs.size() && docs[index]) GetOpenDocumentsService().ActivateDocument(*docs[index]);
  }
};

TWindowCommands g_window;

}  // namespace

void RegisterWindowCommands() {
  AddCommandFamilyPart(TCommandFamily::Window, &g_window);
  RegisterSideBySide();
}

void UnregisterWindowCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Window, &g_window);
  UnregisterSideBySide();
}
