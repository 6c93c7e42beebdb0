/*
 * Runs the style commands through a replaceable set of dialogs and answers which command, palette
 * item or symbol holds a hot key. The dialogs are reached through one pointer that is never null:
 * until real ones are set it points to a stand-by object whose Has is false, which makes the
 * commands unhandled. After a dialog, the resulting style is highlighted in the Styles pane and
 * refresh work is queued. The hot-key part searches the tables in a fixed order and can take a key
 * away from its holder again.
 */
#include "ui/commands/formatpanes/StyleDialogs.h"

#include <algorithm>

#include "document/model/formats/Styles.h"
#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/HotKeyHolders.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

TStyleDialogs g_none;
TStyleDialogs* g_dialogs = &g_none;

// 9300 the Style dialog; 9600 new, 9601 modify, 9610 delete and 9625
// import from the Styles pane, on its highlighted style.
class TStyleDialogCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    // Has is asked on every call, so the commands become available as soon as dialogs are set,
    // without registering the executor again.
    return g_dialogs->Has() && (id == cmdStyleDialog || id == cmdNewStyle || id == cmdModifyStyle ||
                                id == cmdDeleteStyle || id == cmdImportStyles);
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    TStylePanel* panel = GetStylePanel();
    const int32_t highlighted = panel ? panel->HighlightedStyle() : -1;
    // Stays -1 when a dialog changed nothing or the command yields no style, and the highlight is
    // then left alone.
    int32_t chosen = -1;
    switch (id) {
      case cmdStyleDialog: (void)g_dialogs->StyleList(*doc); break;
      // NoStyle asks the dialog for a new style instead of editing an existing one.
      case cmdNewStyle: chosen = g_dialogs->EditStyle(*doc, NoStyle); break;
      case cmdModifyStyle:
        if (highlighted >= 0) chosen = g_dialogs->EditStyle(*doc, highlighted);
        break;
      case cmdDeleteStyle:
        // The highlight is cleared only after a deletion that took place, because the old index no
        // longer stands for the deleted style. The pane then follows the selection's paragraphs at
        // its next refresh.
        if (highlighted >= 0 && g_dialogs->DeleteStyle(*doc, highlighted, false) && panel) panel->HighlightStyle(-1);
        break;
      case cmdImportStyles: chosen = g_dialogs->ImportStyles(*doc); break;
      default: break;
    }
    if (chosen >= 0 && panel) panel->HighlightStyle(chosen);
    // The refresh is queued even after a cancelled dialog; the pane compares its rows and refills
    // the list only if they differ.
    PendingWork(pwStylesPane) = 1;
    PendingWork(pwCommandBars) = 1;
    MarkUiDirty();
  }
};

// Who else holds a key: the hot-key manager's tables and the Format
// Palette.
class TProgramHotKeyHolders : public THotKeyHolders {
 public:
  // The first match wins, in the order reserved, command, complex, palette item, symbol. A key
  // found nowhere comes back with only Key filled in.
  THotKeyHolder Find(uint32_t key) override {
    THotKeyHolder holder;
    holder.Key = key;
    THotKeyManager* keys = GetHotKeyManager();
    // FindCommand has three kinds of answer here: above 0 is a command, 0 marks the key as
    // reserved, and below 0 lets the search go on.
    if (IsReservedHotKey(key) || (keys && keys->FindCommand(key) == 0)) {
      holder.Kind = THotKeyHolderKind::Reserved;
      return holder;
    }
    if (!keys) return holder;
    int kind = 0;
    TVarCommandParam value;
    uint32_t code = 0;
    std::string font;
    if (const int32_t command = keys->FindCommand(key); command > 0) {
      holder.Kind = THotKeyHolderKind::Command;
      holder.Id = command;
      holder.Caption = GetCommandManager().GetCommandCaption(command, ccEmptyIfUnknown);
    } else if (keys->FindComplexHotKey(key, kind, value) >= 0) {
      holder.Kind = THotKeyHolderKind::Complex;
      holder.Id = kind;
      holder.Value = value.Number;
      holder.Text = value.Text;
      holder.Caption = GetCommandManager().DescribeComplexCommand(static_cast<uint8_t>(kind), value.Text,
                                                                  static_cast<uint32_t>(value.Number));
    } else if (const int32_t item = FormatPaletteExists() ? GetFormatPalette().FindByShortcut(int32_t(key)) : -1;
               item >= 0) {
      holder.Kind = THotKeyHolderKind::PaletteItem;
      holder.Id = item;
      holder.Text = GetFormatPalette().Item(item)->DisplayName;
      holder.Caption = Format(Txt(txtHotKeyPaletteItem), {Utf16ToUtf8(holder.Text)});
    } else if (keys->FindSymbolHotKey(key, code, font) >= 0) {
      holder.Kind = THotKeyHolderKind::Symbol;
      holder.Value = static_cast<int32_t>(code);
      holder.Font = font;
      holder.Caption = Format(Txt(txtHotKeySymbol), {font, static_cast<int32_t>(code)});
    }
    return holder;
  }

  // Looks the key up again before removing anything, because the holder may describe a state from
  // before a dialog was open. A holder that no longer matches removes nothing.
  void Release(const THotKeyHolder& holder) override {
    THotKeyManager* keys = GetHotKeyManager();
    int kind = 0, line = -1;
    TVarCommandParam value;
    uint32_t code = 0;
    std::string font;
    switch (holder.Kind) {
      case THotKeyHolderKind::Command:
        if (keys && keys->FindCommand(holder.Key) == holder.Id) keys->RemoveHotKey(holder.Id, holder.Key);
        break;
      case THotKeyHolderKind::Complex:
        // The kind must still agree, since line is an index into the list of that kind and would
        // delete a wrong entry in another.
        if (keys && (line = keys->FindComplexHotKey(holder.Key, kind, value)) >= 0 && kind == holder.Id)
          keys->ComplexList(kind).Delete(line);
        break;
      case THotKeyHolderKind::PaletteItem:
        if (FormatPaletteExists()) {
          // The item is found by its key and not by holder.Id, as its index may have moved since
          // Find.
          const int32_t item = GetFormatPalette().FindByShortcut(static_cast<int32_t>(holder.Key));
          if (item >= 0) {
            GetFormatPalette().Item(item)->Shortcut = 0;
            GetFormatPalette().MarkModified();
            PendingWork(pwPaletteRefresh) = 1;
          }
        }
        break;
      case THotKeyHolderKind::Symbol:
        if (keys && (line = keys->FindSymbolHotKey(holder.Key, code, font)) >= 0) keys->SymbolList().Delete(line);
        break;
      // Reserved keys and keys without a holder end here, so nothing is removed and no refresh is
      // queued.
      default: return;
    }
    // Menus and tool tips show the keys.
    PendingWork(pwCommandBars) = 1;
    MarkUiDirty();
  }
};

TStyleDialogCommands g_commands;
TProgramHotKeyHolders g_holders;

}  // namespace

TStyleDialogs& GetStyleDialogs() { return *g_dialogs; }
// A null pointer selects the stand-by object, which lets GetStyleDialogs return a reference
// without a check. The dialogs passed in are not owned and must outlive their use here.
void SetStyleDialogs(TStyleDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }
KST_SEAM("StyleDialogs", [] { return g_dialogs == &g_none; });

void RegisterStyleCommandParts() {
  AddCommandFamilyPart(TCommandFamily::Paragraph, &g_commands);
  SetHotKeyHolders(&g_holders);
}

// Clears the holders as well, so that no pointer to g_holders stays registered.
void UnregisterStyleCommandParts() {
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &g_commands);
  SetHotKeyHolders(nullptr);
}
