/*
 * Leads the user to the library's "Tables" folder: brings up the board and its pane, makes the
 * folder if needed, chooses it in the tree and ends with a message. The pane is looked up only
 * after the pending interface work has run, as the commands before it may just have caused it to
 * be created.
 */
#include "ui/commands/cliplibrary/QuickTables.h"

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/TreeView.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/menus/CommandCalls.h"

namespace {

constexpr int32_t kClipLibraryPane = 10;

}  // namespace

std::string QuickTablesFolder() { return GetClipLibrary().RootPath() + "Tables/"; }

void ShowQuickTables() {
  if (!ViewOptions.ControlBoard[0]) CommandCalls().Execute(cmdControlBoard);
  // A pane switched off is switched on by its board command, which also
  // makes it the board's pane.
  if (BoardOfPane(ViewOptions, kClipLibraryPane) < 0)
    CommandCalls().Execute(cmdFirstBoardPane + kClipLibraryPane);
  else
    ShowControlBoardPane(kClipLibraryPane);
  MarkUiDirty();
  UpdateUiNow();
  const std::string folder = QuickTablesFolder();
  // A rescan is asked for only when the folder was really created; if that fails, the command goes
  // on without it.
  if (!DirectoryExists(folder) && CreateDirectoryPath(folder)) RequestClipLibraryRescan(true);
  if (TClipLibPanel* panel = GetClipLibPanel()) {
    panel->Refresh();
    if (!panel->ChooseFolder(folder)) {
      // The tree was built before the folder was there.
      RequestClipLibraryRescan(true);
      panel->Refresh();
      (void)panel->ChooseFolder(folder);
    }
    // The tree gets the focus only while the pane is showing.
    if (panel->Showing()) panel->Tree()->SetFocus();
  }
  ShowMessageBox(Txt(txtQuickTablesInfo), mkInformation, mbOK);
}
