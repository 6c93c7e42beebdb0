// The installer's wizard: seven pages (welcome, licence, destination,
// ready, installing, finished, end), driven by Back and Next, or passed
// through silently by the command line.
#pragma once
#include <cstdint>
#include <string>

#include "installer/setup/SetupFolders.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace installer {

class TAttachedFiles;

enum : int32_t { pgWelcome, pgLicence, pgDestination, pgReady, pgInstalling, pgFinished, pgEnd };

class TMainForm : public TForm {
 public:
  TMainForm(TAttachedFiles& files, const TSetupCommandLine& commandLine);
  ~TMainForm() override;
  // The wizard while it exists (there is one at a time).
  static TMainForm* Instance();
  const char* ClassName() const override { return "TMainForm"; }

  TPanel* TopPan;
  TLabel* TopLbl;
  TPanel* LeftPan;
  TImage* LogoImg;
  TPanel *WPan, *LPan, *DPan, *SPan, *IPan, *FPan;
  TLabel *WelLbl, *LngLbl, *StartLbl, *FinLbl;
  TComboBox* LngBx;
  TMemo* LicMemo;
  TCheckBox *LicBx, *PortBx, *Inst2AllBx, *DskBx, *FinBx;
  TEdit* DstEdt;
  TButton *BwsBtn, *PortIBtn, *BBtn, *NBtn, *CBtn;

  bool CloseAllowed = false;
  bool SkipLicencePage = false;

  int32_t CurrentPage() const { return FPage; }
  // The result the wizard ended with (mrNone while it runs).
  TModalResult WizardResult() const { return FResult; }

  void LanguageChange();
  void CheckDestination();
  void BackNextClick(bool next);
  void ShowPage(int32_t page);
  void BrowseClick();
  void PortableHelpClick();
  // The files of this installation (and the install stamp).
  void SelectFiles();
  // The registry values of this installation.
  void WriteRegistry();
  bool CloseQuery() override;

 private:
  TPanel* PagePanel(int32_t page) const;
  // The install step of page 4; false when it ended the wizard.
  bool Install();
  void EndWizard(TModalResult result);
  TAttachedFiles& FFiles;
  int32_t FPage = -1;
  bool FLicenceLoaded = false;
  TModalResult FResult = mrNone;
};

}  // namespace installer
