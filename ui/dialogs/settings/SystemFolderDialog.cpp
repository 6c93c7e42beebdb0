/*
 * Asks with three radio buttons and a check box, and plugs that question into the program through
 * the TSystemFolderQuestion interface. The radio buttons' array index is the action code, so no
 * other mapping is needed. The caller's values are written only after OK.
 */
#include "ui/dialogs/settings/SystemFolderDialog.h"

#include <algorithm>

#include "foundation/forms/FormParts.h"
#include "foundation/seams/SystemFolderQuestion.h"
#include "platform/controls/StdCtrls.h"
#include "foundation/controls/FormClasses.h"

namespace {

class TSystemFolderDialog : public TSystemFolderQuestion {
 public:
  bool AskSystemFolderMove(int32_t& action, bool& overwrite, const std::string& caption) override {
    // The leading "::" picks the free function; without it the method would call itself without
    // end.
    return ::AskSystemFolderMove(action, overwrite, caption);
  }
};

}  // namespace

TChangeSysFolderForm::TChangeSysFolderForm(TComponent* owner, int32_t action, bool overwrite,
                                           const std::string& caption)
    : TStdDlgForm(owner, DialogFormChain("TChangeSysFolderForm")) {
  SetCaption(caption);
  // The order gives the action codes: 0 ignore, 1 copy, 2 move.
  const char* names[3] = {"IgnoreBtn", "CopyBtn", "MoveBtn"};
  for (int i = 0; i < 3; ++i) {
    FActions[i] = FormPart<TRadioButton>(this, names[i]);
    FActions[i]->OnClick = [this](TControl*) { UpdateOverwrite(); };
  }
  FOverwrite = FormPart<TCheckBox>(this, "OverwriteChkBx");
  // An action out of range is brought to the nearest button, so 5 selects move.
  FActions[std::clamp(action, 0, 2)]->SetChecked(true);
  FOverwrite->SetChecked(overwrite);
  UpdateOverwrite();
}

TChangeSysFolderForm::~TChangeSysFolderForm() = default;

int32_t TChangeSysFolderForm::Action() const {
  for (int i = 0; i < 3; ++i)
    if (FActions[i]->Checked()) return i;
  return 0;
}

// Nothing is overwritten when the files stay where they are.
void TChangeSysFolderForm::UpdateOverwrite() { FOverwrite->SetEnabled(Action() != 0); }

bool AskSystemFolderMove(int32_t& action, bool& overwrite, const std::string& caption) {
  TChangeSysFolderForm form(nullptr, action, overwrite, caption);
  if (form.ShowModal() != mrOk) return false;
  action = form.Action();
  // The tick is returned as it stands, even when action 0 has disabled the box, so callers should
  // look at the action first.
  overwrite = form.Overwrite()->Checked();
  return true;
}

void RegisterSystemFolderDialog() {
  // Static because its address is registered and must stay valid after this function returns.
  static TSystemFolderDialog dialog;
  RegisterSystemFolderQuestion(&dialog);
}
