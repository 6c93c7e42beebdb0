/*
 * Edits the settings for backup copies and deletes the copies themselves. The settings form works
 * on its own copy of the options: a changed control writes there, and ShowOptions then sets the
 * controls from it again. ShowBackupFilesDialog gives that copy to the caller only when the form
 * ends with mrOk. Effects on the disk do not wait for OK: switching subfolders, lowering the
 * number of copies or changing the folder acts at once. The deletion form lists the base names
 * that have backups and deletes those that are ticked.
 */
#include "ui/dialogs/settings/BackupFilesDialogs.h"

#include <algorithm>
#include <functional>

#include "document/files/backup/BackupCopies.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "foundation/controls/FormClasses.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/settings/SystemFolderDialog.h"

namespace {

constexpr uint32_t kHelpContext = 31000;
constexpr int32_t kIntervalCount = 17, kLimitCount = 10;
constexpr int32_t kMinDays = 1, kMaxDays = 3650;

// Empty until SetBackupViewer is called. That must happen before the settings form is created,
// because the form decides only then whether its view button is enabled.
std::function<void()> gViewer;

KST_SEAM("BackupViewer", [] { return !gViewer; });

std::string WithSlash(std::string folder) {
  // An empty folder stays empty, so an unset folder does not turn into the root "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The lines of a text, empty ones left out.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each separator ends a piece, and empty pieces are dropped, so "\r\n" between two lines adds
  // nothing: "a\r\nb" gives a and b. Start ends up past the text's size, which stops the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Every backup in the backup folder to the trash; files that are not
// backups stay, whatever folder the settings name.
void DeleteAllBackups() { DeleteBackupsOf(BackupBaseNames()); }

}  // namespace

void SetBackupViewer(std::function<void()> viewer) { gViewer = std::move(viewer); }

bool BackupFolderHoldsFiles(const std::string& folder) {
  // An unset folder counts as empty without any listing.
  if (folder.empty()) return false;
  TStringList files;
  ListFiles(WithSlash(folder), "", files);
  return files.Count() > 0;
}

// ---------------------------------------------------------------- TBackupFilesForm

TBackupFilesForm::TBackupFilesForm(TComponent* owner, const TLoadSaveOptions& options)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TBackupFilesForm"))), FOptions(options) {
  FBackup = FormPart<TCheckBox>(this, "BackupChkBx");
  FInterval = FormPart<TComboBox>(this, "IntervalCmbBx");
  FLocation = FormPart<TEdit>(this, "LocatEdt");
  FSeparate = FormPart<TCheckBox>(this, "SepFldrChkBx");
  FSize = FormPart<TLabel>(this, "SizeLbl");
  FLimit = FormPart<TComboBox>(this, "FileNumLimitCmbBx");
  FAutoRemove = FormPart<TCheckBox>(this, "AutoRmvBx");
  FAutoRemoveDays = FormPart<TUpDownEdit>(this, "AutoRmvEdt");
  FView = FormPart<TButton>(this, "BrowseBtn");
  FDelete = FormPart<TButton>(this, "DelBtn");
  SetHelpContext(kHelpContext);
  FLocation->SetReadOnly(true);
  for (const std::string& line : Lines(Txt(txtBackupIntervals))) FInterval->AddItem(line);
  // Nine numbers and a closing text make kLimitCount items. The item index itself is stored in
  // BackupMaxFiles, and BackupKeptCopies turns it into a number of copies.
  for (int32_t i = 0; i + 1 < kLimitCount; ++i) FLimit->AddItem(std::to_string(BackupKeptCopies(i)));
  FLimit->AddItem(Txt(txtBackupMaxCopies));
  FAutoRemoveDays->Min = kMinDays;
  FAutoRemoveDays->Max = kMaxDays;
  FAutoRemoveDays->SetMaxLength(4);
  // Both values are used as item indexes, so stored ones are forced into 0 to 16 and 0 to 9.
  FOptions.BackupMinDiff = std::clamp(FOptions.BackupMinDiff, 0, kIntervalCount - 1);
  FOptions.BackupMaxFiles = std::clamp(FOptions.BackupMaxFiles, 0, kLimitCount - 1);
  // Days out of range are replaced by 120 rather than moved to the nearest bound: both 0 and 5000
  // become 120.
  if (FOptions.BackupAutoRemoveAfter < kMinDays || FOptions.BackupAutoRemoveAfter > kMaxDays)
    FOptions.BackupAutoRemoveAfter = 120;

  auto change = [this](TControl* sender) { ControlChange(sender); };
  FBackup->OnClick = change;
  FSeparate->OnClick = change;
  FAutoRemove->OnClick = change;
  FInterval->OnChange = change;
  FLimit->OnChange = change;
  FAutoRemoveDays->OnChange = change;
  FormPart<TButton>(this, "ChooseFldrBtn")->OnClick = [this](TControl*) { ChooseFldrBtnClick(); };
  FView->OnClick = [](TControl*) {
    if (gViewer) gViewer();
  };
  FView->SetEnabled(static_cast<bool>(gViewer));
  FDelete->OnClick = [this](TControl*) { DelBtnClick(); };
  // Opened from the suggestion to switch backups on: they are ticked.
  if (BackupsSuggested) FOptions.Flags |= lsBackups;
  // Cleared at once, so that the next opening does not tick backups again.
  BackupsSuggested = false;
  ShowOptions();
}

TBackupFilesForm::~TBackupFilesForm() = default;

void TBackupFilesForm::ShowOptions(const TControl* typing) {
  // Keeps the changes made here from coming back through ControlChange as if the user had made
  // them.
  FShowing = true;
  const TLoadSaveOptions& o = FOptions;
  const bool on = (o.Flags & lsBackups) != 0;
  const bool several = o.BackupMaxFiles > 0;
  FBackup->SetChecked(on);
  FInterval->SetItemIndex(o.BackupMinDiff);
  FInterval->SetEnabled(on);
  FLocation->SetText(o.BackupFolder);
  FSeparate->SetEnabled(several);
  // At limit index 0 the box is cleared and disabled, but the flag in the options stays and shows
  // again with a higher limit.
  FSeparate->SetChecked(several && (o.Flags & lsBackupSubfolders));
  FLimit->SetItemIndex(o.BackupMaxFiles);
  FAutoRemove->SetChecked((o.Flags & lsRemoveOldBackups) != 0);
  FAutoRemoveDays->SetEnabled(FAutoRemove->Checked());
  // The days edit is left alone while it is the sender, or its text would be replaced during
  // typing.
  if (typing != FAutoRemoveDays) FAutoRemoveDays->SetValue(o.BackupAutoRemoveAfter);
  const std::string folder = WithSlash(o.BackupFolder);
  std::string size = Txt(txtBackupDiskSpace);
  // Only the first "%s" is filled in; a text without one is shown as it is.
  if (const size_t at = size.find("%s"); at != std::string::npos) size.replace(at, 2, FolderSizeText(folder));
  FSize->SetCaption(size);
  FDelete->SetEnabled(BackupFolderHoldsFiles(folder));
  FShowing = false;
}

void TBackupFilesForm::ControlChange(TControl* sender) {
  if (FShowing) return;
  TLoadSaveOptions& o = FOptions;
  const bool holdsFiles = BackupFolderHoldsFiles(o.BackupFolder);
  if (sender == FBackup) {
    o.Flags = FBackup->Checked() ? o.Flags | lsBackups : o.Flags & ~lsBackups;
  } else if (sender == FInterval) {
    if (FInterval->ItemIndex() >= 0) o.BackupMinDiff = FInterval->ItemIndex();
  } else if (sender == FSeparate) {
    const bool on = FSeparate->Checked();
    // Switching subfolders either way deletes the existing backups after a question. On refusal
    // the flag is still unchanged, so ShowOptions puts the old tick back.
    if (holdsFiles) {
      if (ShowMessageBox(Txt(txtBackupToggleRemovesAll), mkConfirm, mbYes | mbCancel) != idYes) {
        ShowOptions();
        return;
      }
      DeleteAllBackups();
    }
    o.Flags = on ? o.Flags | lsBackupSubfolders : o.Flags & ~lsBackupSubfolders;
  } else if (sender == FLimit) {
    const int32_t index = FLimit->ItemIndex();
    if (index < 0) return;
    const int32_t oldKept = BackupKeptCopies(o.BackupMaxFiles), newKept = BackupKeptCopies(index);
    // A kept number of 0 means no limit. Going from 0 to 5 or from 5 to 3 is lower; going from 5
    // to 0 is not, and needs no question.
    const bool lower = newKept != 0 && (oldKept == 0 || newKept < oldKept);
    if (lower && holdsFiles) {
      // Going down to one copy with subfolders on deletes all backups; any other reduction removes
      // only the excess ones.
      if (newKept == 1 && (o.Flags & lsBackupSubfolders)) {
        if (ShowMessageBox(Txt(txtBackupToggleRemovesAll), mkConfirm, mbYes | mbCancel) != idYes) {
          ShowOptions();
          return;
        }
        DeleteAllBackups();
      } else {
        if (ShowMessageBox(Txt(txtBackupRemoveExcess), mkConfirm, mbYes | mbCancel) != idYes) {
          ShowOptions();
          return;
        }
        // Takes the number of copies, not the item index stored below.
        ReduceBackups(newKept);
      }
    }
    o.BackupMaxFiles = index;
  } else if (sender == FAutoRemove) {
    o.Flags = FAutoRemove->Checked() ? o.Flags | lsRemoveOldBackups : o.Flags & ~lsRemoveOldBackups;
  } else if (sender == FAutoRemoveDays) {
    // A value being typed is taken once it is valid; the edit keeps the text.
    if (FAutoRemoveDays->IsValid()) o.BackupAutoRemoveAfter = FAutoRemoveDays->Value();
  }
  ShowOptions(sender);
}

void TBackupFilesForm::ChooseFldrBtnClick() {
  std::string folder = WithSlash(FOptions.BackupFolder);
  if (!BrowseForFolder(Txt(txtBackupChooseFolder), folder) || folder.empty()) return;
  folder = WithSlash(folder);
  // Both sides end in a slash, so the same folder written without one is not taken for a new one.
  if (folder == WithSlash(FOptions.BackupFolder) || !CheckFileLocation(ExcludeTrailingBackslash(folder))) return;
  if (BackupFolderHoldsFiles(folder) &&
      ShowMessageBox(Txt(txtBackupFolderNotEmpty), mkConfirm, mbYes | mbCancel) != idYes)
    return;
  // The copies made so far may stay, or go along copied or moved; when
  // that does not get through, the old folder stays in use.
  const std::string old = WithSlash(FOptions.BackupFolder);
  // With no old folder or no files in it, there is nothing to ask about.
  if (!FOptions.BackupFolder.empty() && !FolderHasNoFiles(old)) {
    int32_t action = 0;
    bool overwrite = false;
    if (!AskSystemFolderMove(action, overwrite, Txt(txtChangingBackupFolder))) return;
    // Action 0 leaves the old copies where they are, 2 moves them and any other value copies them.
    // A failure returns before either folder setting is changed.
    if (action != 0 && !CopyFolderTree(old, folder, overwrite, action == 2)) return;
  }
  // The new folder is used from now on, whatever the dialog ends with.
  FOptions.BackupFolder = folder;
  LoadSaveOptions.BackupFolder = folder;
  // The global setting has already changed, so cancelling could not undo it. The button becomes
  // Close and returns mrOk, which makes the caller take over FOptions with all its other changes.
  DlgButtons()->Button(dbkCancel)->SetCaption(Txt(txtFmtDlgClose));
  DlgButtons()->Button(dbkCancel)->ModalResult = mrOk;
  ShowOptions();
}

void TBackupFilesForm::DelBtnClick() {
  // The deletion dialog works on the folder in use.
  const std::string saved = LoadSaveOptions.BackupFolder;
  // The global folder is replaced just while the deletion dialog runs and put back whatever its
  // result.
  LoadSaveOptions.BackupFolder = FOptions.BackupFolder;
  (void)ShowDeleteBackupFilesDialog();
  LoadSaveOptions.BackupFolder = saved;
  // Shows the new folder size and disables the delete button if no files are left.
  ShowOptions();
}

void TBackupFilesForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // ControlChange skips invalid days without a word, so they are checked here; mrNone keeps the
  // dialog open. With automatic removal off, the days are not checked.
  if (FAutoRemove->Checked() && !FAutoRemoveDays->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  if (FAutoRemove->Checked()) FOptions.BackupAutoRemoveAfter = FAutoRemoveDays->Value();
}

bool ShowBackupFilesDialog(TLoadSaveOptions& options) {
  TBackupFilesForm form(nullptr, options);
  if (form.ShowModal() != mrOk) return false;
  options = form.Options();
  return true;
}

// ---------------------------------------------------------------- TDelBackupFilesForm

TDelBackupFilesForm::TDelBackupFilesForm(TComponent* owner)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TDelBackupFilesForm"))) {
  FList = FormPart<TCheckListBox>(this, "ChkLstBx");
  DlgButtons()->Button(dbkOK)->SetCaption(Txt(txtBackupDeleteButton));
  // FNames and the list rows share their order, so a ticked row leads straight to its base name.
  FNames = BackupBaseNames();
  for (const std::string& name : FNames) FList->AddItem(name);
  if (!FNames.empty()) FList->SetItemIndex(0);
}

TDelBackupFilesForm::~TDelBackupFilesForm() = default;

void TDelBackupFilesForm::DelBtnClick() {
  std::vector<std::string> chosen;
  for (int i = 0; i < FList->Count() && i < static_cast<int>(FNames.size()); ++i)
    if (FList->Checked(i)) chosen.push_back(FNames[static_cast<size_t>(i)]);
  // With nothing ticked the form shows a message and stays open, as the result is not set.
  if (chosen.empty()) {
    ShowMessageBox(Txt(txtBackupNoDocsChosen), mkInformation, mbOK);
    return;
  }
  DeleteBackupsOf(chosen);
  SetModalResult(mrOk);
}

void TDelBackupFilesForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // The OK result is taken back first. DelBtnClick sets it again only after deleting, so an empty
  // choice does not close the form.
  SetModalResult(mrNone);
  DelBtnClick();
}

bool ShowDeleteBackupFilesDialog() {
  TDelBackupFilesForm form(nullptr);
  // True means that the deletion was carried out for at least one ticked name.
  return form.ShowModal() == mrOk;
}
