/*
 * Ties the symbol window to the command layer in both directions. The host object answers what the
 * window asks for, such as hot keys, favourites, the target document and running a command, while
 * the window service and the command executor open or refresh the window. The hot-key manager and
 * the main window are looked up at each call and may be absent, so those methods test for null
 * first.
 */
#include "app/kdr/SymbolParts.h"

#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/startup/Startup.h"
#include "platform/base/StringList.h"
#include "ui/commands/customize/HotKeyDialog.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/symbols/SymbolWindowHost.h"

namespace {

class TProgramSymbolHost : public TSymbolWindowHost {
 public:
  TStringList* FavouriteSymbols() override {
    THotKeyManager* keys = GetHotKeyManager();
    return keys ? &keys->FavouriteSymbols() : nullptr;
  }
  // Line is set to -1 before the manager is looked up, so without a manager the caller gets key 0
  // and a line that ReplaceSymbolHotKey will not delete.
  uint32_t FindSymbolHotKey(uint32_t code, const std::string& font, int& line) override {
    line = -1;
    THotKeyManager* keys = GetHotKeyManager();
    return keys ? keys->FindSymbolKeyOfChar(code, font, line) : 0;
  }
  // Removes the old entry, then adds the new one; key 0 only removes, and line -1 only adds. An
  // entry is font, code and key parted by tabs, so font Arial, code 183 and key 500 are stored as
  // "Arial", "183" and "500". A deletion shifts the entries after it, so a line number found
  // earlier should be looked up again.
  void ReplaceSymbolHotKey(int line, uint32_t code, const std::string& font, uint32_t key) override {
    THotKeyManager* keys = GetHotKeyManager();
    if (!keys) return;
    TStringList& list = keys->SymbolList();
    if (line >= 0 && line < list.Count()) list.Delete(line);
    if (key) list.Add(font + "\t" + std::to_string(code) + "\t" + std::to_string(key));
  }
  bool HasHotKeyDialog() override { return GetHotKeyManager() != nullptr; }
  bool ExecuteHotKeyDialog(uint32_t& key, const std::string& title) override {
    return ::ExecuteHotKeyDialog(key, title);
  }
  bool CanRunCommands() override { return true; }
  void ExecuteCommand(int32_t id, TDoc* target) override {
    if (!target) {
      ::ExecuteCommand(id);
      return;
    }
    // The target is pushed for this one command, and the local object's destructor pops it even
    // when the command throws, which keeps the target stack balanced.
    PushCommandTargetDoc(target);
    struct TPop {
      ~TPop() { PopCommandTargetDoc(); }
    } pop;
    ::ExecuteCommand(id);
  }
  TDoc* ActiveDocument() override { return GetCommandTargetDoc(); }
  void PlaceAtBottom(TForm* form) override { GetMainWindowService().PlaceFormAtBottom(form, 0); }
  void SetTickHook(std::function<void()> hook) override {
    if (TMainForm* main = GetMainForm()) main->TickerHook = std::move(hook);
  }
  // Both kinds of pending work are set before the refresh, so that UpdateUiNow finds them
  // together.
  void ClipAdded(const std::string&) override {
    GetMainWindowService().SetPendingWork(pwClipLibraryRescan);
    GetMainWindowService().SetPendingWork(pwClipLibraryPane);
    UpdateUiNow();
  }
};

class TProgramSymbolWindow : public TSymbolWindowService {
 public:
  void Show() override { ShowSymbolDialog(); }
  void ShowCharacter(const std::u16string& font, uint32_t code) override {
    ShowSymbolDialogAt(font, static_cast<int32_t>(code));
  }
  // Does nothing when Window() gives no window; otherwise both the font list and the character map
  // are renewed.
  void FontsChanged() override {
    if (TInsertSymbolForm* w = TInsertSymbolForm::Window()) {
      w->RefreshFontList();
      w->CharMap()->RebuildFonts();
    }
  }
};

// Insert > Symbol...: the symbol window.
class TSymbolCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdInsertSymbol; }
  void Execute(TCommandId, const void*) override { ShowSymbolDialog(); }
};

TProgramSymbolHost g_host;
TProgramSymbolWindow g_window;
TSymbolCommand g_command;

}  // namespace

void RegisterSymbolParts() {
  SetSymbolWindowHost(&g_host);
  SetSymbolWindowService(&g_window);
  AddCommandFamilyPart(TCommandFamily::Edit, &g_command);
  // The note dialog's custom mark: a symbol in any font.
  SetSymbolPicker([](char16_t& code, std::u16string& font) {
    // The mark is a single char16_t, so the pick must lie in 1 to 0xFFFF. Without the upper test
    // 0x1F600 would be cut to 0xF600, another character; on refusal code keeps its old value.
    const int32_t picked = PickSymbol(font, code, nullptr, smPickAny);
    if (picked <= 0 || picked > 0xFFFF) return false;
    code = static_cast<char16_t>(picked);
    return true;
  });
  // The start-up code reaches the window's release through this hook.
  ProgramHooks().FreeInsertSymbolWindow = [] { FreeSymbolDialog(); };
}
