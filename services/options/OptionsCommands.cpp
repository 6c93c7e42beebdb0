#include "services/options/OptionsCommands.h"

#include "document/model/doc/Document.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "services/addressbooks/AddressBookDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"

namespace {

constexpr TCommandId cmdOptions = 640, cmdDocFormats = 643, cmdStatusBar = 644, cmdDefaultLanguage = 12445,
                     cmdFullScreen = 7000;
// "Edit" "Flags": editing by drag and drop, which also takes dropped files.
constexpr uint32_t efDragAndDrop = 1;

class TOptionsHost : public TOptionsDialogHost {
 public:
  void SetDialogOpen(bool open) override { PendingWork(pwInteractiveSpelling) = open ? 1 : 0; }
  bool IsFullScreen() override { return GetCommandHost().IsFullScreen(); }
  bool HasAddressBookManager() override { return true; }
  void ShowAddressBookManager() override { ::ShowAddressBookManager(); }
  void OptionsApplied(const TOptionsChanges& changes) override {
    // The full-screen layout is built again with the new hide flags.
    if (changes.FullScreenChanged && GetCommandHost().IsFullScreen()) {
      ExecuteCommand(cmdFullScreen);
      ExecuteCommand(cmdFullScreen);
    }
    if (changes.FontsChanged) PendingWork(pwCommandBars) = 1;
    if (TForm* main = GetMainWindowService().GetMainForm())
      main->SetDropTarget((EditOptions.Flags & efDragAndDrop) != 0);
    MarkUiDirty();
  }
};

class TFileFamilyPart : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdOptions || id == cmdDocFormats || id == cmdStatusBar; }
  void Execute(TCommandId id, const void*) override {
    switch (id) {
      case cmdOptions: ShowOptionsDialog(LastOptionsPage()); return;
      case cmdDocFormats: ShowDocFormatsDialog(LiveOptions().DefDocTemplates); return;
      case cmdStatusBar: ShowStatusBarDialog(); return;
      default: return;
    }
  }
};

class TFontFamilyPart : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdDefaultLanguage; }
  void Execute(TCommandId, const void*) override {
    if (TDoc* doc = GetCommandTargetDoc()) ShowDefaultLanguageDialog(*doc);
  }
};

TOptionsHost g_host;
TFileFamilyPart g_file;
TFontFamilyPart g_font;

}  // namespace

void RegisterOptionsCommands() {
  SetOptionsDialogHost(&g_host);
  AddCommandFamilyPart(TCommandFamily::File, &g_file);
  AddCommandFamilyPart(TCommandFamily::Font, &g_font);
}
