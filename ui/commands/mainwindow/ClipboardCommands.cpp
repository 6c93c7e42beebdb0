#include "ui/commands/mainwindow/ClipboardCommands.h"

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/editing/EditCommandSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t sndCopy = 2320;
// How long Copy waits for the clipboard.
constexpr uint32_t kCopyWaitMs = 10000;

void Copy(TDoc& doc) {
  TClipboardManager& clipboard = GetClipboardManager();
  struct TClose {
    TClipboardManager& C;
    ~TClose() { C.Close(); }
  } close{clipboard};
  if (!clipboard.Open(kCopyWaitMs)) return;
  clipboard.Copy(doc);
  // The Vedovo Ruda plays its own sound when it collects the copy.
  if (!clipboard.CollectsClipboard) FireSoundEvent(sndCopy);
}

void Paste(TDoc& doc, int32_t mode) {
  TPasteData paste;
  paste.Source = psClipboard;
  paste.Mode = mode;
  // Content that cannot be read is reported, never half pasted.
  PasteWithReport(doc, paste);
}

class TClipboardCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdCopy || id == cmdPaste || (id >= cmdPasteFirstMode && id <= cmdPasteLastMode);
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    if (id == cmdCopy)
      Copy(*doc);
    else
      Paste(*doc, id);  // the paste mode is the command's id
    UpdateUiNow();
  }
};

TClipboardCommands g_clipboard;

}  // namespace

void RegisterClipboardCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_clipboard); }
void UnregisterClipboardCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_clipboard); }
