// The editor of a folder history list (the "Edit History List..." entry of
// the extended file dialogs' folder row): add folders through the folder
// browser, remove entries, lock the list against changes.
#pragma once
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TFileList;
class TListBox;

class TEdtFldrHistoryLstForm : public TStdDlgForm {
 public:
  explicit TEdtFldrHistoryLstForm(TComponent* owner);
  ~TEdtFldrHistoryLstForm() override;
  const char* ClassName() const override { return "TEdtFldrHistoryLstForm"; }

  TListBox* LstBx() const { return FList; }
  TButton* AddBtn() const { return FAddBtn; }
  TButton* DelBtn() const { return FDelBtn; }
  TCheckBox* LockChkBx() const { return FLock; }
  void AddBtnClick();
  void DelBtnClick();

 private:
  TListBox* FList;
  TButton* FAddBtn;
  TButton* FDelBtn;
  TCheckBox* FLock;
};

// Edits the history in place; true when the user confirmed (Cancel leaves
// entries and lock as they were).
bool EditFolderHistory(TFileList& history);
