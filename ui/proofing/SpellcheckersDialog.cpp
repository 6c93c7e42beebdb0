/*
 * Shows the installed spellcheckers with their dictionaries and applies each change to them at
 * once, under a backup that can take it back. A selected spellchecker and a selected user
 * dictionary are kept as indexes, which FillLists corrects against the manager's current data.
 * Adding, removing and uninstalling first check the backup, then change the manager's data,
 * invalidate the spelling results and refill the lists. EditSpellcheckers surrounds the dialog
 * with the backup and restores it unless the user confirms.
 */
#include "ui/proofing/SpellcheckersDialog.h"

#include <algorithm>
#include <filesystem>

#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/spelling/SpellFilesBackup.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kHelpContext = 30000;

std::string FileNameOnly(const std::string& path) { return fs::path(path).filename().string(); }

// The line of a spellchecker: its language's name, else its file's name.
std::string SpellcheckerLine(TSpellchecker& checker) {
  // The descriptor is loaded before the language is read. If loading fails, or the language is
  // unset or has no name, the stem of the descriptor file is shown instead.
  if (checker.LoadDescriptor() && checker.Language > 0) {
    const std::string name = GetLangManager()->NameOf(uint32_t(checker.Language));
    if (!name.empty()) return name;
  }
  return fs::path(checker.DescriptorPath).stem().string();
}

// Leaves the list untouched when its lines are already the same, so a refill does not needlessly
// rebuild it. ASCII case is ignored: a change from "Names.dic" to "names.dic" alone keeps the old
// line.
void SetLines(TListBox* list, const std::vector<std::string>& lines) {
  // Comparing the counts first keeps the index within both lists in the loop.
  bool same = list->Count() == int(lines.size());
  for (int i = 0; same && i < list->Count(); ++i)
    same = LowerCaseAscii(list->Items()[i]) == LowerCaseAscii(lines[size_t(i)]);
  if (same) return;
  list->Clear();
  for (const std::string& line : lines) list->AddItem(line);
}

}  // namespace

std::function<std::string(bool, const std::string&)>& TSpellcheckEditForm::FileChooser() {
  // One chooser shared by all forms, handed out by reference so that it can be assigned. While it
  // is empty, ChooseFile opens the real file dialogs.
  static std::function<std::string(bool, const std::string&)> chooser;
  return chooser;
}

TSpellcheckEditForm::TSpellcheckEditForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TSpellcheckEditForm")) {
  SetHelpContext(kHelpContext);
  FSystem = FormPart<TListBox>(this, "SystemLstBx");
  FUser = FormPart<TListBox>(this, "UsrLexLstBx");
  FMain = FormPart<TListBox>(this, "MainLexLstBx");
  FUninstall = FormPart<TButton>(this, "UninstallBtn");
  FAdd = FormPart<TButton>(this, "AddUsrLexBtn");
  FRemove = FormPart<TButton>(this, "RmvUsrLexBtn");
  FNew = FormPart<TButton>(this, "NewUsrLexBtn");
  FEdit = FormPart<TButton>(this, "EdtLexBtn");
  FSystem->OnSelect = [this](TListBox*) { SelectSpellchecker(FSystem->ItemIndex()); };
  FUser->OnSelect = [this](TListBox*) { SelectUserDictionary(FUser->ItemIndex()); };
  FUninstall->OnClick = [this](TControl*) { UninstallClick(); };
  FAdd->OnClick = [this](TControl*) { ChooseFile(false); };
  FNew->OnClick = [this](TControl*) { ChooseFile(true); };
  FRemove->OnClick = [this](TControl*) { RemoveClick(); };
  FEdit->OnClick = [this](TControl*) { EditClick(); };
  // Comes last, because it uses the controls found above.
  FillLists();
}

TSpellcheckEditForm::~TSpellcheckEditForm() = default;

void TSpellcheckEditForm::FillLists() {
  // While this is false the selection handlers return at once, so an event raised by the refill
  // cannot start another refill or overwrite the selection.
  FReady = false;
  TSpellcheckManager& manager = GetSpellcheckManager();
  const int32_t count = int32_t(manager.Spellcheckers.size());
  std::vector<std::string> lines;
  for (const auto& checker : manager.Spellcheckers) lines.push_back(SpellcheckerLine(*checker));
  SetLines(FSystem, lines);
  // After a removal the index may lie past the end: 4 with three spellcheckers becomes 2. An empty
  // list is handled apart, as clamp needs a lower bound no greater than the upper.
  FSelected = count == 0 ? 0 : std::clamp(FSelected, 0, count - 1);
  TSpellchecker* checker = count ? manager.Spellcheckers[size_t(FSelected)].get() : nullptr;
  // A spellchecker is initialized when it is first selected. If that fails, the buttons for its
  // user dictionaries stay disabled below.
  if (checker && !checker->Initialized) (void)checker->Initialize();
  FSystem->SetItemIndex(checker ? FSelected : -1);
  // A spellchecker of the system's dictionaries goes with them.
  const bool system = checker && checker->UsesSystemFiles();
  FUninstall->SetEnabled(checker && !system);
  FUninstall->Hint = system ? Txt(txtSpellSystemUninstallHint) : std::string();
  FUninstall->ShowHint = system;
  std::vector<std::string> main, user;
  if (checker) {
    for (const std::string& path : checker->FixedLexicons) main.push_back(FileNameOnly(path));
    for (const std::string& path : checker->EditableLexicons) user.push_back(FileNameOnly(path));
  }
  SetLines(FMain, main);
  SetLines(FUser, user);
  // An index past the end means no selection: 2 with two dictionaries becomes -1.
  if (FUserSelected >= int32_t(user.size())) FUserSelected = -1;
  FUser->SetItemIndex(FUserSelected);
  FUser->SetEnabled(checker != nullptr);
  const bool ready = checker && checker->Initialized;
  FAdd->SetEnabled(ready);
  FNew->SetEnabled(ready);
  FRemove->SetEnabled(ready && !user.empty());
  // Edit follows Remove: both need an initialized spellchecker with at least one user dictionary.
  FEdit->SetEnabled(FRemove->Enabled());
  FReady = true;
}

void TSpellcheckEditForm::SelectSpellchecker(int32_t index) {
  if (!FReady || index < 0 || GetSpellcheckManager().Spellcheckers.empty()) return;
  FSelected = index;
  // The old index belonged to the user dictionaries of the previous spellchecker.
  FUserSelected = -1;
  FillLists();
}

void TSpellcheckEditForm::SelectUserDictionary(int32_t index) {
  if (!FReady) return;
  // No selection is stored as 0, the same entry that RemoveClick and EditClick fall back on.
  FUserSelected = std::max(index, 0);
}

bool TSpellcheckEditForm::MayChange() {
  // Only looks at the outcome of the backup; EditSpellcheckers has taken it before the dialog
  // opened.
  if (!ActiveSpellFilesBackup().Failed) return true;
  ErrorMsg(Txt(txtSpellBackupFailed));
  return false;
}

void TSpellcheckEditForm::UninstallClick() {
  TSpellcheckManager& manager = GetSpellcheckManager();
  if (FSelected < 0 || FSelected >= int32_t(manager.Spellcheckers.size())) return;
  TSpellchecker& checker = *manager.Spellcheckers[size_t(FSelected)];
  // Repeats the condition that disables the button, since this method can also be called directly.
  if (checker.UsesSystemFiles()) return;
  if (ShowMessageBoxFmt(Txt(txtSpellUninstallConfirm), SpellcheckerLine(checker), mkConfirm, mbYesNo) != idYes) return;
  if (!MayChange()) return;
  // The checker reference above must not be used after this, as its entry leaves the manager's
  // list.
  manager.RemoveSpellchecker(size_t(FSelected));
  manager.InvalidateResults();
  FSelected = 0;
  FUserSelected = -1;
  FillLists();
}

// Asks again until the user cancels or picks a file in the spelling folder, then hands the path to
// AddDictionary.
void TSpellcheckEditForm::ChooseFile(bool create) {
  const std::string folder = GetProgramFolder(5);
  std::string proposed = create ? FileNameOnly(NewUserDictionaryPath()) : std::string();
  for (;;) {
    std::string path;
    if (FileChooser()) {
      path = FileChooser()(create, proposed);
    } else if (create) {
      auto* dialog = FormPart<TSaveDialog>(this, "SaveLexDlg");
      dialog->Filter = Txt(txtSpellDictionaryFilter);
      dialog->InitialDir = Utf8ToUtf16(folder);
      dialog->FileName = Utf8ToUtf16(proposed);
      if (dialog->Execute()) path = Utf16ToUtf8(dialog->FileName);
    } else {
      auto* dialog = FormPart<TOpenDialog>(this, "OpenLexDlg");
      dialog->Filter = Txt(txtSpellDictionaryFilter);
      dialog->InitialDir = Utf8ToUtf16(folder);
      // The list of chosen files comes first, and only its first entry is used; FileName serves
      // when the list is empty.
      if (dialog->Execute()) path = dialog->Files.empty() ? Utf16ToUtf8(dialog->FileName) : dialog->Files.front();
    }
    if (path.empty()) return;
    // Only files of the spelling folder itself.
    const std::string parent = IncludeTrailingBackslash(fs::path(path).lexically_normal().parent_path().string());
    // The path was normalized as text, so "sub\..\my.dic" in the folder passes while "sub\my.dic"
    // does not. The parent was given a trailing backslash, so the folder must end with one to
    // match.
    if (LowerCaseAscii(parent) != LowerCaseAscii(folder)) {
      WarningMsgFmt(Txt(txtSpellFilesOutsideFolder), ExcludeTrailingBackslash(folder));
      // The rejected file's name is kept, so the next save dialog offers it again in the right
      // folder.
      proposed = FileNameOnly(path);
      continue;
    }
    AddDictionary(path, create);
    return;
  }
}

void TSpellcheckEditForm::AddDictionary(const std::string& path, bool create) {
  TSpellcheckManager& manager = GetSpellcheckManager();
  if (FSelected < 0 || FSelected >= int32_t(manager.Spellcheckers.size()) || !MayChange()) return;
  TSpellchecker& checker = *manager.Spellcheckers[size_t(FSelected)];
  // The count before the addition is the index of the new last entry: 2 when there were two. If
  // nothing is added, FillLists finds the index past the end and clears it.
  FUserSelected = int32_t(checker.EditableLexicons.size());
  checker.AddLexicon(path, create ? lxEditableCreate : lxEditable);
  (void)checker.SaveDescriptor();
  manager.InvalidateResults();
  FillLists();
}

void TSpellcheckEditForm::RemoveClick() {
  TSpellcheckManager& manager = GetSpellcheckManager();
  if (FSelected < 0 || FSelected >= int32_t(manager.Spellcheckers.size()) || !MayChange()) return;
  TSpellchecker& checker = *manager.Spellcheckers[size_t(FSelected)];
  // With nothing selected the first dictionary is meant. The check below covers a spellchecker
  // that has none.
  const int32_t index = std::max(FUserSelected, 0);
  if (index >= int32_t(checker.EditableLexicons.size())) return;
  checker.RemoveLexicon(index, true);
  (void)checker.SaveDescriptor();
  manager.InvalidateResults();
  FUserSelected = -1;
  FillLists();
}

void TSpellcheckEditForm::EditClick() {
  TSpellcheckManager& manager = GetSpellcheckManager();
  if (FSelected < 0 || FSelected >= int32_t(manager.Spellcheckers.size()) || !MayChange()) return;
  (void)manager.Spellcheckers[size_t(FSelected)]->EditUserDictionary(std::max(FUserSelected, 0));
}

// Runs the dialog under its own backup, even when a surrounding dialog already has one active.
bool EditSpellcheckers() {
  TSpellFilesBackup outer;
  const bool nested = ActiveSpellFilesBackup().Active;
  if (nested) {
    // The outer backup is copied and the shared one emptied before a new backup begins, so that
    // the new one does not overwrite the outer record.
    outer = ActiveSpellFilesBackup();
    ActiveSpellFilesBackup() = TSpellFilesBackup{};
  }
  (void)BeginSpellFilesBackup();
  bool ok = false;
  {
    // The form is destroyed at the end of this block, before any files are restored.
    TSpellcheckEditForm dialog(nullptr);
    ok = dialog.ShowModal() == mrOk;
  }
  if (!ok) RestoreSpellFilesBackup();
  // With an outer backup, the inner one is ended and the outer put back in its place. Cancelling
  // the outer dialog can then still undo what was confirmed here.
  if (nested) {
    EndSpellFilesBackup();
    ActiveSpellFilesBackup() = outer;
  }
  return ok;
}
