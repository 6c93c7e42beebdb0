/*
 * Works on a copy of the history: the modal form's list box is filled from it, and entries and
 * lock are written back only on OK. Adding and deleting change the list box alone, so Cancel has
 * nothing to undo. The delete button is enabled only while there is an entry to delete.
 */
#include "ui/dialogs/files/FolderHistoryForm.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "foundation/controls/FormClasses.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/FileList.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

constexpr uint32_t kHelpContext = 37400;

}  // namespace

TEdtFldrHistoryLstForm::TEdtFldrHistoryLstForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TEdtFldrHistoryLstForm")) {
  FList = FormPart<TListBox>(this, "LstBx");
  FAddBtn = FormPart<TButton>(this, "AddBtn");
  FDelBtn = FormPart<TButton>(this, "DelBtn");
  FLock = FormPart<TCheckBox>(this, "LockChkBx");
  SetHelpContext(kHelpContext);
  FAddBtn->OnClick = [this](TControl*) { AddBtnClick(); };
  FDelBtn->OnClick = [this](TControl*) { DelBtnClick(); };
}

TEdtFldrHistoryLstForm::~TEdtFldrHistoryLstForm() = default;

void TEdtFldrHistoryLstForm::AddBtnClick() {
  char cwd[PATH_MAX];
  // If getcwd fails, the browser is given an empty start folder.
  std::string folder = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!BrowseForFolder(Txt(txtChooseHistoryFolder), folder) || folder.empty()) return;
  // The comparison below is exact, so "/tmp" and "/tmp/" would otherwise become two entries.
  if (folder.back() != '/') folder += '/';
  int index = -1;
  for (int i = 0; i < FList->Count(); ++i)
    if (FList->Items()[i] == folder) index = i;
  // A folder already listed is selected instead of being added twice.
  if (index < 0) index = FList->AddItem(folder);
  FList->SetItemIndex(index);
  FDelBtn->SetEnabled(true);
}

void TEdtFldrHistoryLstForm::DelBtnClick() {
  const int index = FList->ItemIndex();
  if (index < 0 || index >= FList->Count()) return;
  FList->Items().Delete(index);
  FList->ItemsChanged();
  // Selects the entry that moved into the gap: deleting index 2 of three gives min(2, 1) = 1, and
  // deleting the only entry gives -1, no selection.
  FList->SetItemIndex(std::min(index, FList->Count() - 1));
  FDelBtn->SetEnabled(FList->Count() > 0);
}

bool EditFolderHistory(TFileList& history) {
  TEdtFldrHistoryLstForm form(nullptr);
  for (int i = 0; i < history.Count(); ++i) form.LstBx()->AddItem(history.Strings(i));
  form.LstBx()->SetItemIndex(history.Count() > 0 ? 0 : -1);
  form.LockChkBx()->SetChecked(history.Locked);
  form.DelBtn()->SetEnabled(history.Count() > 0);
  const bool ok = form.ShowModal() == mrOk;
  if (!ok) return false;
  history.Clear();
  for (int i = 0; i < form.LstBx()->Count(); ++i) history.Add(form.LstBx()->Items()[i]);
  history.Locked = form.LockChkBx()->Checked();
  return true;
}
