// The Backup Files dialog (the backup settings: on or off, minimum
// interval, folder, copies per document, subfolders, automatic removal)
// and the Delete Backup Files dialog (every copy of the chosen documents
// to the trash).  Removing copies and changing the folder act at once;
// the settings themselves change only on OK.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "foundation/settings/Options.h"

class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TEdit;
class TLabel;
class TUpDownEdit;

class TBackupFilesForm : public TStdDlgForm {
 public:
  TBackupFilesForm(TComponent* owner, const TLoadSaveOptions& options);
  ~TBackupFilesForm() override;
  const char* ClassName() const override { return "TBackupFilesForm"; }

  const TLoadSaveOptions& Options() const { return FOptions; }
  TCheckBox* BackupChkBx() const { return FBackup; }
  TComboBox* IntervalCmbBx() const { return FInterval; }
  TEdit* LocatEdt() const { return FLocation; }
  TCheckBox* SepFldrChkBx() const { return FSeparate; }
  TLabel* SizeLbl() const { return FSize; }
  TComboBox* FileNumLimitCmbBx() const { return FLimit; }
  TCheckBox* AutoRmvBx() const { return FAutoRemove; }
  TUpDownEdit* AutoRmvEdt() const { return FAutoRemoveDays; }
  TButton* ViewBtn() const { return FView; }
  TButton* DelBtn() const { return FDelete; }

  // A control changed: asks where files would go, applies the change to
  // the dialog's options and shows them again.
  void ControlChange(TControl* sender);
  void ChooseFldrBtnClick();
  void DelBtnClick();
  void DlgButtonClick(TControl* sender) override;
  // Shows the options and the size of the folder again; the edit being
  // typed in keeps its text.
  void ShowOptions(const TControl* typing = nullptr);

 private:
  TLoadSaveOptions FOptions;
  TCheckBox* FBackup;
  TComboBox* FInterval;
  TEdit* FLocation;
  TCheckBox* FSeparate;
  TLabel* FSize;
  TComboBox* FLimit;
  TCheckBox* FAutoRemove;
  TUpDownEdit* FAutoRemoveDays;
  TButton* FView;
  TButton* FDelete;
  bool FShowing = false;
};

class TDelBackupFilesForm : public TStdDlgForm {
 public:
  explicit TDelBackupFilesForm(TComponent* owner);
  ~TDelBackupFilesForm() override;
  const char* ClassName() const override { return "TDelBackupFilesForm"; }
  TCheckListBox* ChkLstBx() const { return FList; }
  // Sends the copies of the ticked documents to the trash and closes; with
  // none ticked it says so and stays.
  void DelBtnClick();
  void DlgButtonClick(TControl* sender) override;

 private:
  TCheckListBox* FList;
  std::vector<std::string> FNames;
};

// Runs the Backup Files dialog on a copy of the options and copies it back
// on OK (true then).
bool ShowBackupFilesDialog(TLoadSaveOptions& options);
// Runs the Delete Backup Files dialog; true when copies were deleted.
bool ShowDeleteBackupFilesDialog();
// True when the backup folder holds any file.
bool BackupFolderHoldsFiles(const std::string& folder);
// What the View Backups button runs (the program's "View Backups"
// command); without it the button is disabled.
void SetBackupViewer(std::function<void()> viewer);
