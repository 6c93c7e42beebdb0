// The dialogs that ask for the password of an encrypted document, and the
// prompt that shows them (InstallPasswordDialogs registers it at start-up).
#pragma once
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TEdit;
class TSecretText;

// "Specify Password" for opening: one hidden entry, the box that tries the
// password on every encrypted document.
class TEncPswdForOpeningForm : public TStdDlgForm {
 public:
  explicit TEncPswdForOpeningForm(TComponent* owner);
  ~TEncPswdForOpeningForm() override;
  const char* ClassName() const override { return "TEncPswdForOpeningForm"; }
  // True on OK with the password; keeps "ReuseEncPass" bit 0 and, with the
  // box ticked, the password as the common opening password.
  static bool Execute(TSecretText& password);
  void DlgButtonClick(TControl* sender) override;
  TEdit* Edt() const { return FEdit; }
  TCheckBox* MemChkBx() const { return FMemorize; }
  TButton* ShowBtn() const { return FShow; }

 private:
  TEdit* FEdit;
  TButton* FShow;
  TCheckBox* FMemorize;
};

// "Specify Password" for saving: the password typed twice, at least
// MinSavingPasswordLength characters, and the box that suggests it for
// other encrypted documents.
class TEncPswdForSavingForm : public TStdDlgForm {
 public:
  explicit TEncPswdForSavingForm(TComponent* owner);
  ~TEncPswdForSavingForm() override;
  const char* ClassName() const override { return "TEncPswdForSavingForm"; }
  // True on OK with the password; keeps "ReuseEncPass" bit 1 and, with the
  // box ticked, the password as the suggested saving password.
  static bool Execute(TSecretText& password);
  void DlgButtonClick(TControl* sender) override;
  TEdit* Edt() const { return FEdit; }
  TEdit* Edt2() const { return FEdit2; }
  TCheckBox* MemChkBx() const { return FMemorize; }
  TButton* ShowBtn() const { return FShow; }

 private:
  TEdit* FEdit;
  TEdit* FEdit2;
  TButton* FShow;
  TCheckBox* FMemorize;
};

// Registers the dialogs as the password prompt of encrypted documents.
void InstallPasswordDialogs();
