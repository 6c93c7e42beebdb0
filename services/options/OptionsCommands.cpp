/*
 * Connects settings commands to their dialogs and carries applied options into the running
 * program. Three executors, one for each of the File, Font and View command families, claim ids in
 * Handles and open the matching dialog in Execute. The host object answers the Options dialog's
 * calls: it opens further dialogs, brackets spell file edits with a backup, and passes changed
 * options on to full screen, command bars, spelling and document windows. RegisterOptionsCommands
 * hands out pointers to file-level objects, so it has to run before any of these commands can
 * reach this code.
 */
#include "services/options/OptionsCommands.h"

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "proofing/spelling/SpellFilesBackup.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/addressbooks/AddressBookDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/dialogs/settings/SystemFolderDialog.h"
#include "ui/proofing/SpellcheckersDialog.h"

namespace {

// The pages these commands open.
constexpr int kColorsPage = 4, kSpellcheckPage = 5;
// "Edit" "Flags": editing by drag and drop, which also takes dropped files.
constexpr uint32_t efDragAndDrop = 1;

class TOptionsHost : public TOptionsDialogHost {
 public:
  // Held at 1 while the dialog is open and put back to 0 when it closes, so each opening call
  // needs its closing one.
  void SetDialogOpen(bool open) override { PendingWork(pwInteractiveSpelling) = open ? 1 : 0; }
  bool IsFullScreen() override { return GetCommandHost().IsFullScreen(); }
  bool HasAddressBookManager() override { return true; }
  void ShowAddressBookManager() override { ::ShowAddressBookManager(); }
  bool HasSpellcheckersDialog() override { return true; }
  void EditSpellcheckers() override { (void)::EditSpellcheckers(); }
  void BeginSpellFilesBackup() override { FBackup = ::BeginSpellFilesBackup(); }
  // FBackup makes a second call, or one without a begun backup, do nothing. When the edits are
  // dropped, the files are restored before the backup is ended, because the restore still needs
  // it.
  void EndSpellFilesBackup(bool keep) override {
    if (!FBackup) return;
    FBackup = false;
    if (!keep) RestoreSpellFilesBackup();
    ::EndSpellFilesBackup();
  }
  void OptionsApplied(const TOptionsChanges& changes) override {
    // The full-screen layout is built again with the new hide flags.
    if (changes.FullScreenChanged && GetCommandHost().IsFullScreen()) {
      // The command toggles, so two runs leave full screen and enter it again, ending in the state
      // they began in.
      ExecuteCommand(cmdFullScreen);
      ExecuteCommand(cmdFullScreen);
    }
    if (changes.FontsChanged) PendingWork(pwCommandBars) = 1;
    if (changes.SpellingChanged) {
      // Old results go first, so that the relayout after it does not draw on them.
      GetSpellcheckManager().InvalidateResults();
      RelayoutDocumentWindows();
    }
    if (TForm* main = GetMainWindowService().GetMainForm())
      main->SetDropTarget((EditOptions.Flags & efDragAndDrop) != 0);
    MarkUiDirty();
  }
  void RelayoutWindows() override { RelayoutDocumentWindows(); }
  void RepaintDocuments() override {
    for (TDoc* doc : GetDocDispatcher().OpenDocuments()) DocView(*doc).Repaint();
  }

 private:
  bool FBackup = false;
};

class TFileFamilyPart : public TCommandExecutor {
 public:
  // An id added here also needs its case in Execute; otherwise the command is claimed and nothing
  // happens.
  bool Handles(TCommandId id) const override {
    return id == cmdOptions || id == cmdDocFormats || id == cmdCustomizeStatusBar || id == cmdMoreSpellingOptions;
  }
  void Execute(TCommandId id, const void*) override {
    switch (id) {
      case cmdOptions: ShowOptionsDialog(LastOptionsPage()); return;
      case cmdMoreSpellingOptions: ShowOptionsDialog(kSpellcheckPage); return;
      case cmdDocFormats: ShowDocFormatsDialog(LiveOptions().DefDocTemplates); return;
      case cmdCustomizeStatusBar: ShowStatusBarDialog(); return;
      default: return;
    }
  }
};

class TFontFamilyPart : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdDefaultLanguage; }
  void Execute(TCommandId, const void*) override {
    // The dialog works on one document, so without a target document the command does nothing.
    if (TDoc* doc = GetCommandTargetDoc()) ShowDefaultLanguageDialog(*doc);
  }
};

// View > Color Mode > Customize...
class TViewFamilyPart : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdCustomizeColors; }
  void Execute(TCommandId, const void*) override { ShowOptionsDialog(kColorsPage); }
};

TOptionsHost g_host;
TViewFamilyPart g_view;
TFileFamilyPart g_file;
TFontFamilyPart g_font;

}  // namespace

void RegisterOptionsCommands() {
  SetOptionsDialogHost(&g_host);
  RegisterSystemFolderDialog();
  AddCommandFamilyPart(TCommandFamily::File, &g_file);
  AddCommandFamilyPart(TCommandFamily::Font, &g_font);
  AddCommandFamilyPart(TCommandFamily::View, &g_view);
}
