#include "ui/commands/mainwindow/VedovoRudaWindow.h"

#include <string>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// "View" flag: the Vedovo Ruda's window is shown (read at start-up).
constexpr uint32_t vfVedovoRudaShown = 0x10;

// The document is in the document area (the dispatcher's open list).
bool InDocumentArea(TDoc* bank) { return bank && DocDispatcherExists() && GetDocDispatcher().IsOpen(bank); }

class TVedovoRudaCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdVedovoRuda; }
  void Execute(TCommandId, const void*) override {
    ToggleVedovoRudaWindow();
    UpdateUiNow();
  }
};

// Whether the window is shown goes into the settings each time they are
// written; the window's state is the truth, so a run that ends with the
// window shown starts with it shown.
class TShownSetting : public TSettingsClient {
 public:
  void BeforeSettingsSaved(const std::string&, bool) override {
    if (InDocumentArea(LoadedVedovoRudaDocument()))
      ViewOptions.Flags |= vfVedovoRudaShown;
    else
      ViewOptions.Flags &= ~vfVedovoRudaShown;
  }
};

TVedovoRudaCommand g_command;
TShownSetting g_setting;

}  // namespace

TDoc* LoadedVedovoRudaDocument() {
  if (!ClipboardManagerExists()) return nullptr;
  TClipboardManager& clipboard = GetClipboardManager();
  return clipboard.VedovoRudaLoaded() ? &clipboard.GetVedovoRuda().ClipDoc() : nullptr;
}

bool VedovoRudaWindowShown() {
  TDoc* bank = LoadedVedovoRudaDocument();
  if (!InDocumentArea(bank)) return false;
  TDocForm* form = DocFormOf(bank);
  return form && form->Visible();
}

void ToggleVedovoRudaWindow() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  if (VedovoRudaWindowShown()) {
    dispatcher.CloseDocument(LoadedVedovoRudaDocument(), true);
    return;
  }
  // Opened, or, when it is in the document area without being seen (a
  // minimised window), brought back and activated.
  (void)dispatcher.OpenDocument(std::string(), dfDetect, odVedovoRuda);
}

void ShowVedovoRudaWhenIdle() {
  if (!PendingWork(pwShowVedovoRuda)) return;
  PendingWork(pwShowVedovoRuda) = 0;
  if (!VedovoRudaWindowShown()) ExecuteCommand(cmdVedovoRuda);
  TDoc* bank = LoadedVedovoRudaDocument();
  if (!bank || !DocDispatcherExists()) return;
  TDocDispatcher& dispatcher = GetDocDispatcher();
  dispatcher.RestoreWindowPlacement(*bank);
  // The Vedovo Ruda does not take the place of the document the user
  // worked on last.
  if (dispatcher.PathToActivate.empty()) return;
  if (TDoc* active = dispatcher.FindOpenDocument(dispatcher.PathToActivate, true); active && active != bank) {
    SuspendSounds();
    dispatcher.ActivateDocument(*active);
    ResumeSounds();
  }
}

void RegisterVedovoRudaWindow() {
  AddCommandFamilyPart(TCommandFamily::View, &g_command);
  RegisterSettingsClient(TSettingsSlot::View, &g_setting);
}

void UnregisterVedovoRudaWindow() {
  RemoveCommandFamilyPart(TCommandFamily::View, &g_command);
  UnregisterSettingsClient(&g_setting);
}
