// The "Clip Library Options" dialog (command 5215): where the library lies
// (the folder opened in the file manager by "View..."), and whether clip
// names are replaced as you type.  Closing it has the library scanned again
// when next looked at.
#pragma once
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TEdit;

class TOrganizeClipLibForm : public TStdDlgForm {
 public:
  explicit TOrganizeClipLibForm(TComponent* owner);
  ~TOrganizeClipLibForm() override;
  const char* ClassName() const override { return "TOrganizeClipLibForm"; }

  TEdit* Location() const { return FLocation; }
  TButton* ViewButton() const { return FView; }
  TCheckBox* ReplaceBox() const { return FReplace; }

 private:
  TEdit* FLocation;
  TButton* FView;
  TCheckBox* FReplace;
};

void ShowClipLibraryOptions();
