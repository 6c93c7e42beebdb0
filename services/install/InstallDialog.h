// Tools > Install as portable / Install as non-portable (command 660): the
// dialog that asks where the new copy goes, copies the files on a worker
// and finishes the new copy (its desktop entries and uninstall entry, or
// its folder shown in the file manager).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"

class TButton;
class TEdit;
class TLabel;
class TPaintBox;
class TInstallWorker;

class TInstallToForm2 : public TStdDlgForm {
 public:
  explicit TInstallToForm2(TComponent* owner);
  ~TInstallToForm2() override;
  const char* ClassName() const override { return "TInstallToForm2"; }

  // The folders of an installed copy made from a portable one: its system
  // data folder ("Kestrane" in the user's data folder, or in the documents
  // folder), and its user data folder: the one the system data file there
  // records, when it exists, else "Kestrane" in the documents folder.
  // Both with a trailing "/".
  static std::string InstalledSystemDataFolder();
  static std::string InstalledDataFolder();

  // True when the running copy is portable (the new copy is installed).
  bool MakingInstalledCopy() const { return FRunningPortable; }
  // 0 the introduction, 1 the destination, 2 copying.
  int32_t Page() const { return FPage; }
  TLabel* Intro() const { return FIntro; }
  TLabel* DestinationLabel() const { return FDestLbl; }
  TEdit* Destination() const { return FDest; }
  TButton* BrowseButton() const { return FBrowse; }
  TLabel* Note() const { return FNote; }
  TInstallWorker* Worker() const { return FWorker.get(); }
  // The destination edit's text made a folder (no trailing "/"); the edit
  // shows the result.
  void NormalizeDestination();
  // The program file of the new copy (set when the copying finished).
  const std::string& NewProgram() const { return FNewProgram; }

  void DlgButtonClick(TControl* sender) override;
  bool CloseQuery() override;
  void WndProc(TMessage& msg) override;

 private:
  void ShowDestinationPage();
  bool StartInstall();
  void TimerStep();
  void Finished();
  void Browse();
  void PaintPictures();
  void PaintProgress();

  bool FRunningPortable;
  int32_t FPage = 0;
  TPaintBox* FPictures;
  TLabel* FIntro;
  TLabel* FDestLbl;
  TEdit* FDest;
  TButton* FBrowse;
  TLabel* FNote;
  TLabel* FProgressLbl;
  TPaintBox* FProgress;
  std::string FDestination;   // with a trailing "/" once copying
  std::string FSettingsCopy;  // the settings written for a portable copy
  std::string FNewProgram;
  std::unique_ptr<TInstallWorker> FWorker;
  int32_t FCopied = 0;
};

// Shows the dialog modally; true when a copy was made.
bool RunInstallToDialog();
