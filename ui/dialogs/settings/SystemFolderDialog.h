// The question what to do with the files of a system folder that moves:
// ignore them, copy them or move them to the new folder, and whether files
// of the same name there are overwritten.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TRadioButton;

class TChangeSysFolderForm : public TStdDlgForm {
 public:
  TChangeSysFolderForm(TComponent* owner, int32_t action, bool overwrite, const std::string& caption);
  ~TChangeSysFolderForm() override;
  const char* ClassName() const override { return "TChangeSysFolderForm"; }
  TRadioButton* ActionButton(int action) const { return FActions[action]; }
  TCheckBox* Overwrite() const { return FOverwrite; }
  int32_t Action() const;

 private:
  void UpdateOverwrite();
  TRadioButton* FActions[3];
  TCheckBox* FOverwrite;
};

// action in and out (0 ignore, 1 copy, 2 move) and overwrite out; both
// change only on OK (true).
bool AskSystemFolderMove(int32_t& action, bool& overwrite, const std::string& caption);
// Makes the dialog the program's answer to the system-folder question.
void RegisterSystemFolderDialog();
