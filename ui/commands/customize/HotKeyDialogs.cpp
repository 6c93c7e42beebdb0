/*
 * Shows and edits the keys of commands, fonts, font sizes and colours, and provides the lists of
 * assigned and of free keys. Choosing a category fills the item list, choosing an item refreshes
 * its present and original keys, and Assign moves a key to that item after settling who holds it.
 * Category codes, command ids, sizes and colours travel as integers in the object slots of the
 * list lines, while a font is known by its text. Edits go to the shared hot key manager as the
 * buttons are pressed, not on OK.
 */
#include "ui/commands/customize/HotKeyDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Clipboard.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandTable.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

namespace {

// Category codes: 0 to 30 command groups, 32 every group, -1 to -4 the
// values of the complex kinds 0 to 3.
constexpr int kAllCommands = 32;
// The commands registered with the system take no chords.
constexpr int32_t kSystemHotKeyCommands[] = {cmdNextMisspelling};

// The object pointer of a list line is used as plain integer storage here; it points to nothing
// and must not be dereferenced or freed.
void* AsObject(intptr_t v) { return reinterpret_cast<void*>(v); }
intptr_t ObjectOf(const TStringList& list, int i) { return reinterpret_cast<intptr_t>(list.Objects(i)); }

// A bar name may hold line breaks, which would not fit a single line of the category list.
std::string OneLine(std::string name) {
  std::replace(name.begin(), name.end(), '\r', ' ');
  std::replace(name.begin(), name.end(), '\n', ' ');
  return name;
}

// Dereferences without a check, so a manager must exist before these dialogs open;
// RunHotKeysDialogCommand tests for it first.
THotKeyManager& Keys() { return *GetHotKeyManager(); }

std::string KeyText(uint32_t key) { return Keys().HotKeyToText(key); }

std::string CommandCaption(int32_t id) { return GetCommandManager().GetCommandCaption(id, ccEmptyIfUnknown); }

std::string DescribeValue(int kind, const TVarCommandParam& value) {
  return GetCommandManager().DescribeComplexCommand(static_cast<uint8_t>(kind), value.Text,
                                                    static_cast<uint32_t>(value.Number));
}

// Sizes are counted in half points, so 21 becomes "10.5" and 24 becomes "12".
std::string SizeText(int32_t halfPoints) {
  char buffer[32];
  if (halfPoints % 2)
    std::snprintf(buffer, sizeof buffer, "%d.5", halfPoints / 2);
  else
    std::snprintf(buffer, sizeof buffer, "%d", halfPoints / 2);
  return Format(Txt(txtFontSizePoints), {std::string(buffer)});
}

// Without keys the list gets a disabled placeholder line, so its line count is 1 and not 0. Code
// that needs the number of keys must ask the key vector, not the list.
void FillList(TListBox& list, const std::vector<uint32_t>& keys) {
  list.Clear();
  for (uint32_t key : keys) list.AddItem(KeyText(key), AsObject(static_cast<intptr_t>(key)));
  if (keys.empty()) list.AddItem(Txt(txtNone));
  list.SetEnabled(!keys.empty());
}

}  // namespace

// ---------------------------------------------------------------- Hot Keys

namespace {}  // namespace

THotKeysForm::~THotKeysForm() = default;

THotKeysForm::THotKeysForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("THotKeysForm")) {
  FCategories = FormPart<TListBox>(this, "CatLstBx");
  FItems = FormPart<TListBox>(this, "CmdLstBx");
  FAssigned = FormPart<TListBox>(this, "AssignedLstBx");
  FOriginal = FormPart<TListBox>(this, "OriginalLstBx");
  FRemoveBtn = FormPart<TButton>(this, "RmvBtn");
  FChooseBtn = FormPart<TButton>(this, "ChooseBtn");
  FAssignBtn = FormPart<TButton>(this, "AssignBtn");
  FRestoreBtn = FormPart<TButton>(this, "RestoreBtn");
  FHotKey = FormPart<THotKey>(this, "HotKey");
  SetHelpContext(21900);
  FHotKey->SetNoneText("");
  FOriginal->SetEnabled(false);

  // The custom bars between tbCustom1 and tbFirstContext are left out, so from there on a line's
  // position no longer equals its bar number. The number is kept in the object and serves as the
  // command group code.
  for (int bar = 0; bar <= tbHelp; ++bar)
    if (bar < tbCustom1 || bar >= tbFirstContext) FCategories->AddItem(OneLine(ToolbarName(bar)), AsObject(bar));
  // Part 0 of the text names the line for all commands and parts 1 to 4 name the value kinds. Kind
  // 2, for example, takes part 3 and gets the code -3.
  const std::string more = Txt(txtHotKeyCategories);
  FCategories->AddItem(TextPart(more, 0), AsObject(kAllCommands));
  for (int kind = 0; kind < 4; ++kind)
    FCategories->AddItem(TextPart(more, static_cast<size_t>(kind) + 1), AsObject(-kind - 1));

  FCategories->OnSelect = [this](TListBox* list) { SelectCategory(list->ItemIndex()); };
  FItems->OnSelect = [this](TListBox*) { ItemChanged(); };
  FHotKey->OnChange = [this](TControl*) { UpdateAssignButton(); };
  FAssignBtn->OnClick = [this](TControl*) { Assign(); };
  FRemoveBtn->OnClick = [this](TControl*) { RemoveSelectedKey(); };
  FRestoreBtn->OnClick = [this](TControl*) { RestoreSelected(); };
  FormPart<TButton>(this, "RestoreAllBtn")->OnClick = [this](TControl*) { RestoreAll(); };
  FormPart<TButton>(this, "ShowAllBtn")->OnClick = [](TControl*) { ShowAssignedHotKeys(); };
  FChooseBtn->OnClick = [this](TControl*) {
    uint32_t key = 0;
    if (ChooseFreeHotKey(key, true)) SetNewKey(key);
  };
  // Comes last because filling the first category touches nearly all the controls fetched above.
  SelectCategory(0);
}

// With no line selected this falls back to group 0. For a negative code, -Category() - 1 gives the
// kind back: -3 becomes 2.
int THotKeysForm::Category() const {
  const int i = FCategories->ItemIndex();
  return i < 0 ? 0 : static_cast<int>(ObjectOf(FCategories->Items(), i));
}

// Rebuilds the item list for the category and selects its first item. A line out of range is
// ignored and leaves the dialog as it was.
void THotKeysForm::SelectCategory(int line) {
  if (line < 0 || line >= FCategories->Count()) return;
  FCategories->SetItemIndex(line);
  FItems->Clear();
  const int category = Category();
  TStringList items;
  if (category >= 0) {
    // The groups are passed as a bit mask: category 5 gives 1 << 5, which is 32, and the code for
    // all commands sets bits 0 to 30.
    GetCommandManager().ListCommandGroups(items, category == kAllCommands ? 0x7FFFFFFFu : 1u << category);
    // Runs from the end because Delete moves the later lines up, which would make a forward loop
    // skip entries.
    for (int i = items.Count() - 1; i >= 0; --i)
      if (ObjectOf(items, i) > 199999) items.Delete(i);
    for (int i = 0; i < items.Count(); ++i)
      items.SetString(i, CommandCaption(static_cast<int32_t>(ObjectOf(items, i))));
    // The sort has to follow the caption step, or it would order the lines by the texts
    // ListCommandGroups supplied. A single group keeps the order it was listed in.
    if (category == kAllCommands) items.Sort();
  } else if (category == -1) {
    if (TFontManager* fonts = FontManager()) fonts->FillFontList(items);
  } else if (category == -2) {
    // The object holds the size in half points, which is the number that CurrentKeys and
    // RemoveValueKey later search for.
    for (int32_t size : GeneralOptions.FontSizes) items.Add(SizeText(size), AsObject(size));
  } else {
    // Both colour kinds start with the automatic colour value; just its label differs, Auto for
    // kind 2 and None for kind 3. The loop below begins at 1, so palette entry 0 is not listed.
    items.Add(Txt(category == -3 ? txtAuto : txtNone), AsObject(static_cast<intptr_t>(AutomaticColor)));
    const std::vector<uint32_t>& palette = UserColorPalette();
    for (size_t i = 1; i < palette.size(); ++i) {
      const std::string name = ColorManager() ? ColorManager()->GetColorName(palette[i]) : std::to_string(palette[i]);
      items.Add(name, AsObject(static_cast<intptr_t>(palette[i])));
    }
  }
  for (int i = 0; i < items.Count(); ++i) FItems->AddItem(items[i], items.Objects(i));
  FItems->SetEnabled(FItems->Count() > 0);
  FItems->SetItemIndex(FItems->Count() > 0 ? 0 : -1);
  // Called directly, so the key lists and buttons are refreshed whether or not setting the index
  // from code fires OnSelect, and also when the list is empty.
  ItemChanged();
}

// A line of -1 is accepted and clears the selection; ItemChanged then disables the key box and the
// buttons.
void THotKeysForm::SelectItem(int line) {
  if (line < -1 || line >= FItems->Count()) return;
  FItems->SetItemIndex(line);
  ItemChanged();
}

bool THotKeysForm::SelectCommand(int32_t id) {
  // The first category whose group holds the command.
  for (int line = 0; line < FCategories->Count(); ++line) {
    // Value categories hold no commands, and the line for all commands is passed over so that the
    // command is shown within its own group.
    const auto category = static_cast<int>(ObjectOf(FCategories->Items(), line));
    if (category < 0 || category == kAllCommands) continue;
    const std::vector<int32_t> ids = CommandGroupIds(category);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
    SelectCategory(line);
    // A command of the group can still be absent from the list, since SelectCategory drops ids
    // above 199999. The search then goes on with the next category, so a false result may leave
    // another category selected.
    for (int i = 0; i < FItems->Count(); ++i)
      if (ObjectOf(FItems->Items(), i) == id) {
        SelectItem(i);
        return true;
      }
  }
  return false;
}

// Gives -1 both when nothing is selected and when the category lists values instead of commands.
int32_t THotKeysForm::SelectedCommand() const {
  const int i = FItems->ItemIndex();
  return i < 0 || !CommandCategory() ? -1 : static_cast<int32_t>(ObjectOf(FItems->Items(), i));
}

// A command can have several keys, while a value yields one at most. A font is looked up by its
// name, the other kinds by the number in the line's object.
std::vector<uint32_t> THotKeysForm::CurrentKeys() const {
  const int i = FItems->ItemIndex();
  if (i < 0) return {};
  if (CommandCategory()) return Keys().GetHotKeys(SelectedCommand());
  TVarCommandParam value;
  const int kind = -Category() - 1;
  if (kind == hkcFont)
    value.Text = Utf8ToUtf16(FItems->Items()[i]);
  else
    value.Number = static_cast<int32_t>(ObjectOf(FItems->Items(), i));
  int line = -1;
  const uint32_t key = Keys().FindComplexKeyOfValue(kind, value, line);
  return key ? std::vector<uint32_t>{key} : std::vector<uint32_t>{};
}

// Names the selected item for the questions and warnings of Assign; empty without a selection.
std::string THotKeysForm::TargetText() const {
  const int i = FItems->ItemIndex();
  if (i < 0) return {};
  if (CommandCategory()) return CommandCaption(SelectedCommand());
  TVarCommandParam value;
  const int kind = -Category() - 1;
  if (kind == hkcFont)
    value.Text = Utf8ToUtf16(FItems->Items()[i]);
  else
    value.Number = static_cast<int32_t>(ObjectOf(FItems->Items(), i));
  return DescribeValue(kind, value);
}

// Brings everything that depends on the selected item up to date. It also empties the new key box,
// so a key typed but not assigned is dropped when the selection changes.
void THotKeysForm::ItemChanged() {
  const bool selected = FItems->ItemIndex() >= 0;
  const std::vector<uint32_t> current = CurrentKeys();
  FillList(*FAssigned, current);
  if (!current.empty()) FAssigned->SetItemIndex(0);
  FRemoveBtn->SetEnabled(!current.empty());
  FHotKey->SetEnabled(selected);
  FChooseBtn->SetEnabled(selected);
  // Values have no default keys, so for them the Restore button comes on as soon as a key is
  // assigned.
  const std::vector<uint32_t> defaults =
      selected && CommandCategory() ? Keys().GetDefaultHotKeys(SelectedCommand()) : std::vector<uint32_t>{};
  FillList(*FOriginal, defaults);
  // FillList enables a list that has keys, so the original keys, which are for display, have to be
  // disabled again.
  FOriginal->SetEnabled(false);
  // The vectors are compared in order, so the same keys in another order also count as changed.
  FRestoreBtn->SetEnabled(selected && current != defaults);
  FHotKey->SetHotKey(0);
  UpdateAssignButton();
}

// Assign is offered for a key that is set and that the item does not hold yet. DlgButtonClick
// relies on this state to notice a key left unassigned.
void THotKeysForm::UpdateAssignButton() {
  const uint32_t key = FHotKey->HotKey();
  const std::vector<uint32_t> current = CurrentKeys();
  FAssignBtn->SetEnabled(key != 0 && FItems->ItemIndex() >= 0 &&
                         std::find(current.begin(), current.end(), key) == current.end());
}

// Updates the button itself instead of relying on the key box to report a change made from code.
void THotKeysForm::SetNewKey(uint32_t key) {
  FHotKey->SetHotKey(key);
  UpdateAssignButton();
}

// Expects the key to be free already; Assign takes it from its holder first. A command gains the
// key beside its others, while a value has its old key replaced.
void THotKeysForm::DoAssign(uint32_t key) {
  if (CommandCategory()) {
    Keys().AddHotKey(SelectedCommand(), key);
    return;
  }
  const int kind = -Category() - 1;
  const TVarCommandParam value = RemoveValueKey(kind, FItems->ItemIndex());
  Keys().AddComplexHotKey(kind, value, key);
}

// Deletes the value's entry if there is one and returns the value either way, so DoAssign can add
// it again with the new key. RestoreSelected needs just the deletion.
TVarCommandParam THotKeysForm::RemoveValueKey(int kind, int item) {
  TVarCommandParam value;
  if (kind == hkcFont)
    value.Text = Utf8ToUtf16(FItems->Items()[item]);
  else
    value.Number = static_cast<int32_t>(ObjectOf(FItems->Items(), item));
  int line = -1;
  if (Keys().FindComplexKeyOfValue(kind, value, line) && line >= 0) Keys().ComplexList(kind).Delete(line);
  return value;
}

// Gives the key in the box to the selected item. Each possible holder is looked up in turn, and a
// key in use is moved after a Yes.
void THotKeysForm::Assign() {
  const uint32_t key = FHotKey->HotKey();
  if (key == 0 || FItems->ItemIndex() < 0) return;
  const std::string keyText = KeyText(key);
  const std::string target = TargetText();
  // A command the system runs by its key takes no chord.
  if (CommandCategory() && (key >> 16) != 0 &&
      std::find(std::begin(kSystemHotKeyCommands), std::end(kSystemHotKeyCommands), SelectedCommand()) !=
          std::end(kSystemHotKeyCommands)) {
    // The refusal lists three prefix keys, one to a line. Returning from here skips ItemChanged,
    // so the typed chord stays in the box to be corrected.
    std::string prefixes;
    for (uint32_t prefix : {0x004B04u, 0x004B05u, 0x004B03u})
      prefixes += (prefixes.empty() ? "" : "\r") + KeyText(prefix);
    WarningMsg(Format(Txt(txtHotKeyChordRefused), {target, prefixes}));
    if (FHotKey->CanFocus()) FHotKey->SetFocus();
    return;
  }
  if (IsReservedHotKey(key)) {
    WarningMsg(Format(Txt(txtHotKeyReserved), {keyText}));
  } else {
    auto ask = [&](const std::string& holder) {
      return ShowMessageBox(Format(Txt(txtHotKeyReassign), {keyText, holder, target}), mkConfirm, mbYesNo) == idYes;
    };
    // A positive result is a command, zero a chord prefix, and a negative one means that no
    // command has the key, so the value and symbol lists are searched next.
    const int32_t holder = Keys().FindCommand(key);
    int kind = 0, line = -1;
    TVarCommandParam value;
    uint32_t code = 0;
    std::string font;
    if (holder > 0) {
      if (ask(CommandCaption(holder))) {
        // The old holder loses the key before DoAssign adds it, so the key does not belong to two
        // commands at once.
        Keys().RemoveHotKey(holder, key);
        DoAssign(key);
      }
    } else if (holder == 0) {
      // A chord prefix starts other keys: it is never assigned.
      WarningMsg(Format(Txt(txtHotKeyReserved), {keyText}));
    } else if ((line = Keys().FindComplexHotKey(key, kind, value)) >= 0) {
      if (ask(DescribeValue(kind, value))) {
        // The found line is deleted while its index still holds. If 12 points has the key and 14
        // points is to get it, the line of 12 goes first, and DoAssign then looks up the line of
        // 14 afresh in the shortened list.
        Keys().ComplexList(kind).Delete(line);
        DoAssign(key);
      }
    } else if ((line = Keys().FindSymbolHotKey(key, code, font)) >= 0) {
      if (ask(Format(Txt(txtHotKeySymbol), {font, static_cast<int32_t>(code)}))) {
        Keys().SymbolList().Delete(line);
        DoAssign(key);
      }
    } else {
      DoAssign(key);
    }
  }
  // Runs after a refusal or a No as well, so the key box is emptied in those cases too.
  ItemChanged();
  if (FHotKey->CanFocus()) FHotKey->SetFocus();
}

// A value has one key at most, so removing it is the same as restoring the value to having none.
void THotKeysForm::RemoveSelectedKey() {
  if (!CommandCategory()) {
    RestoreSelected();
    return;
  }
  const int line = FAssigned->ItemIndex();
  // FillList added the assigned lines in the order of CurrentKeys, so the selected line indexes
  // this vector. The size check also turns away the placeholder line of an empty list.
  const std::vector<uint32_t> current = CurrentKeys();
  if (line < 0 || line >= static_cast<int>(current.size())) return;
  Keys().RemoveHotKey(SelectedCommand(), current[static_cast<size_t>(line)]);
  ItemChanged();
}

void THotKeysForm::RestoreSelected() {
  const int i = FItems->ItemIndex();
  if (i < 0) return;
  if (CommandCategory()) {
    const int32_t id = SelectedCommand();
    const std::vector<uint32_t> defaults = Keys().GetDefaultHotKeys(id);
    // Other commands that took one of the defaults since then give it up first, without a
    // question, so that it has one command again when the override goes.
    for (auto it = defaults.rbegin(); it != defaults.rend(); ++it) {
      const int32_t holder = Keys().FindCommand(*it);
      if (holder > 0 && holder != id) Keys().RemoveHotKey(holder, *it);
    }
    Keys().DeleteOverride(id);
  } else {
    (void)RemoveValueKey(-Category() - 1, i);
  }
  ItemChanged();
}

// Replaces the whole override buffer and clears the four value lists after one question. The
// symbol keys are not touched.
void THotKeysForm::RestoreAll() {
  if (ShowMessageBox(Txt(txtRestoreHotKeysQuestion), mkConfirm, mbYesNo) != idYes) return;
  (void)Keys().SetOverrideBuffer(std::string(4, '\0'));
  for (int kind = 0; kind < 4; ++kind) Keys().ComplexList(kind).Clear();
  ItemChanged();
}

void THotKeysForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // An enabled Assign button on OK means that a key was typed but not assigned. Any answer but Yes
  // keeps the dialog open.
  if (ModalResult() != mrOk || !FAssignBtn->Enabled()) return;
  const std::string item = FItems->ItemIndex() >= 0 ? FItems->Items()[FItems->ItemIndex()] : std::string();
  if (ShowMessageBox(Format(Txt(txtHotKeyCloseUnassigned), {KeyText(FHotKey->HotKey()), item}), mkConfirm, mbYesNo) !=
      idYes)
    SetModalResult(mrNone);
}

// ---------------------------------------------------------------- the lists

std::vector<TAssignedHotKey> ListAssignedHotKeys() {
  std::vector<TAssignedHotKey> lines;
  // A command may belong to several groups, so a line already present is skipped. The first one
  // added keeps its bold flag, which marks a key that is not a default of its command.
  auto add = [&lines](uint32_t key, const std::string& what, bool bold) {
    const std::string line = KeyText(key) + "\t" + what;
    for (const TAssignedHotKey& l : lines)
      if (l.Line == line) return;
    lines.push_back({line, bold});
  };
  THotKeyManager& m = Keys();
  for (int group = 0; group < 32; ++group)
    for (int32_t id : CommandGroupIds(group)) {
      const std::vector<uint32_t> keys = m.GetHotKeys(id), defaults = m.GetDefaultHotKeys(id);
      for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        add(*it, CommandCaption(id), std::find(defaults.begin(), defaults.end(), *it) == defaults.end());
    }
  for (int kind = 0; kind < 4; ++kind) {
    const TStringList& list = m.ComplexList(kind);
    for (int i = list.Count() - 1; i >= 0; --i) {
      const std::string entry = list[i];
      // An entry is the value, a tab and the key in decimal. "24" and "77" around a tab give the
      // number 24, as strtol stops at the tab, and the key 77. Entries without a tab are skipped.
      const size_t tab = entry.find('\t');
      if (tab == std::string::npos) continue;
      TVarCommandParam value;
      if (kind == hkcFont)
        value.Text = Utf8ToUtf16(entry.substr(0, tab));
      else
        value.Number = static_cast<int32_t>(std::strtol(entry.c_str(), nullptr, 10));
      add(static_cast<uint32_t>(std::strtoul(entry.c_str() + tab + 1, nullptr, 10)), DescribeValue(kind, value), true);
    }
  }
  const TStringList& symbols = m.SymbolList();
  for (int i = symbols.Count() - 1; i >= 0; --i) {
    const std::string entry = symbols[i];
    // A symbol entry has three fields: font, code and key. In "Symbol", tab, "945", tab, key the
    // tabs are at 6 and 10, so the code is read from 7 and the key from 11. With either tab absent
    // b is npos and the entry is skipped.
    const size_t a = entry.find('\t'), b = a == std::string::npos ? a : entry.find('\t', a + 1);
    if (b == std::string::npos) continue;
    const auto code = static_cast<int32_t>(std::strtol(entry.c_str() + a + 1, nullptr, 10));
    add(static_cast<uint32_t>(std::strtoul(entry.c_str() + b + 1, nullptr, 10)),
        Format(Txt(txtHotKeySymbol), {entry.substr(0, a), code}), true);
  }
  // The key text leads each line, so the list is ordered by key first, without regard to case.
  std::sort(lines.begin(), lines.end(),
            [](const TAssignedHotKey& x, const TAssignedHotKey& y) { return AnsiCompareText(x.Line, y.Line) < 0; });
  return lines;
}

namespace {

// Shows the assigned keys as they were when the window opened. The lines are kept so that Copy
// puts the same text on the clipboard, with a line break after each.
class TAssignedHotKeysForm : public TFormEx {
 public:
  explicit TAssignedHotKeysForm(TComponent* owner) : TFormEx(owner, DialogFormChain("TAssignedHotKeysForm")) {
    auto* list = FormPart<TListBox>(this, "LstBx");
    FLines = ListAssignedHotKeys();
    for (const TAssignedHotKey& line : FLines) list->AddItem(line.Line, AsObject(line.Bold));
    FormPart<TButton>(this, "CopyBtn")->OnClick = [this](TControl*) {
      std::string text;
      for (const TAssignedHotKey& line : FLines) text += line.Line + "\r\n";
      Clipboard().SetAsText(Utf8ToUtf16(text));
    };
    auto* close = FormPart<TButton>(this, "CloseBtn");
    // The one button is both default and cancel, so Enter and Esc close the window alike.
    close->ModalResult = mrCancel;
    close->SetDefault(true);
    close->Cancel = true;
  }
  const char* ClassName() const override { return "TAssignedHotKeysForm"; }

 private:
  std::vector<TAssignedHotKey> FLines;
};

// Offers the unused keys with the first one selected, or no selection when none is free. The key
// itself is in the line's object, so the text need not be parsed back.
class TChooseHotKeyForm : public TStdDlgForm {
 public:
  TChooseHotKeyForm(TComponent* owner, bool withChords) : TStdDlgForm(owner, DialogFormChain("TChooseHotKeyForm")) {
    List = FormPart<TListBox>(this, "LstBx");
    std::vector<uint32_t> keys;
    Keys().ListFreeHotKeys(keys, withChords);
    for (uint32_t key : keys) List->AddItem(KeyText(key), AsObject(static_cast<intptr_t>(key)));
    List->SetItemIndex(List->Count() > 0 ? 0 : -1);
    List->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };
  }
  const char* ClassName() const override { return "TChooseHotKeyForm"; }
  TListBox* List;
};

}  // namespace

void ShowAssignedHotKeys() { (void)ExecuteDialogClass<TAssignedHotKeysForm>(); }

bool ChooseFreeHotKey(uint32_t& key, bool withChords) {
  uint32_t chosen = 0;
  const bool ok = ExecuteDialogClass([&chosen, withChords](TComponent* owner) -> TForm* {
    auto* form = new TChooseHotKeyForm(owner, withChords);
    // The selection is read while the form is closing, so nothing has to reach into the form after
    // the modal call. This also runs on Cancel, which is why ok is tested before chosen is used.
    form->OnClose = [form, &chosen](TForm*, TCloseAction&) {
      const int i = form->List->ItemIndex();
      if (i >= 0) chosen = static_cast<uint32_t>(ObjectOf(form->List->Items(), i));
    };
    return form;
  });
  // False leaves the caller's key as it was, be it after Cancel or with nothing selected.
  if (!ok || chosen == 0) return false;
  key = chosen;
  return true;
}

void RunHotKeysDialogCommand() {
  if (!GetHotKeyManager()) return;
  RunHotKeysDialog([] { return ExecuteDialogClass<THotKeysForm>(); });
}
