// The writing target dialog: an amount of text (characters without or with
// spaces, or words) that the user wants to add to the active document; the
// status bar shows the progress and the idle counting marks it reached.
#pragma once
#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TUpDownEdit;

class TTargetForm : public TStdDlgForm {
 public:
  // Edits the target of the document.
  TTargetForm(TComponent* owner, TDoc& doc);
  const char* ClassName() const override { return "TTargetForm"; }
  void DlgButtonClick(TControl* sender) override;
  // The amount edit and the unit box are enabled while the box is checked.
  void ChkBxClick();

  TCheckBox* ChkBx() const { return FCheck; }
  TUpDownEdit* Edt() const { return FEdit; }
  TComboBox* CmbBx() const { return FUnit; }

 private:
  TDoc& FDoc;
  TCheckBox* FCheck;
  TUpDownEdit* FEdit;
  TComboBox* FUnit;
};

// Runs the dialog for a document; true when it ended with OK.
bool ExecuteWritingTargetDialog(TDoc& doc);
