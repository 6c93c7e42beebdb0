/*
 * Lets the user pick a source and a target keyboard layout from two lists and hands back their
 * handles. Fill has to run before the dialog is shown: it loads both lists in the order of
 * FLayouts, so a list index is also an index there. SelectionChanged then keeps the two choices
 * apart, and DlgButtonClick stores the handles before the base class handles the click.
 */
#include "document/editing/formatting/ChooseKeyLayoutForm.h"
#include "foundation/forms/FormParts.h"

#include <algorithm>

#include "document/editing/formatting/CaseConversion.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/LayoutManager.h"
#include "platform/base/StringList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

const std::vector<std::string>& Chain() {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> chain{"TChooseKeyLayoutForm"};
  return chain;
}

}  // namespace

TChooseKeyLayoutForm::TChooseKeyLayoutForm(TComponent* owner) : TStdDlgForm(owner, Chain()) {
  FSourceLabel = FormPart<TLabel>(this, "SrcLbl");
  FTargetLabel = FormPart<TLabel>(this, "DestLbl");
  FSource = FormPart<TListBox>(this, "SrcBx");
  FTarget = FormPart<TListBox>(this, "DestBx");
  FSourceLabel->FocusControl = FSource;
  FTargetLabel->FocusControl = FTarget;
  FSource->OnClick = [this](TControl*) { SelectionChanged(FSource); };
  FTarget->OnClick = [this](TControl*) { SelectionChanged(FTarget); };
  FSource->OnDblClick = [this](TControl* sender) { DlgButtonClick(sender); };
  FTarget->OnDblClick = [this](TControl* sender) { DlgButtonClick(sender); };
}

TChooseKeyLayoutForm::~TChooseKeyLayoutForm() = default;

void TChooseKeyLayoutForm::Fill(uint32_t source, uint32_t target) {
  TLayoutManager& layouts = *GetLayoutManager();
  FLayouts.clear();
  TStringList names;
  for (int i = 0; i < layouts.Count(); ++i) {
    FLayouts.push_back(layouts.Layout(i));
    // Named by the language in the low word, so two layouts of one language read alike.
    names.Add(LanguageName(layouts.Layout(i) & 0xFFFF));
  }
  FSource->SetItems(names);
  FTarget->SetItems(names);
  auto indexOf = [this](uint32_t layout) {
    const auto it = std::find(FLayouts.begin(), FLayouts.end(), layout);
    // -1 leaves the list without a choice.
    return it == FLayouts.end() ? -1 : static_cast<int>(it - FLayouts.begin());
  };
  FSource->SetItemIndex(indexOf(source));
  FTarget->SetItemIndex(indexOf(target));
  // Moves the target on if both were preselected alike.
  SelectionChanged(FSource);
}

// If both lists stand on index 0, the other moves to the first differing handle, say index 1. With
// a single layout both stay.
void TChooseKeyLayoutForm::SelectionChanged(TListBox* changed) {
  TListBox* other = changed == FSource ? FTarget : FSource;
  const int chosen = changed->ItemIndex();
  if (chosen < 0 || other->ItemIndex() != chosen) return;
  for (int i = 0; i < static_cast<int>(FLayouts.size()); ++i)
    if (FLayouts[i] != FLayouts[chosen]) {
      other->SetItemIndex(i);
      return;
    }
}

void TChooseKeyLayoutForm::DlgButtonClick(TControl* sender) {
  const int s = FSource->ItemIndex(), t = FTarget->ItemIndex();
  // Unless both lists have a choice, Source and Target keep their values.
  if (s >= 0 && t >= 0 && s < static_cast<int>(FLayouts.size()) && t < static_cast<int>(FLayouts.size())) {
    Source = FLayouts[s];
    Target = FLayouts[t];
  }
  TStdDlgForm::DlgButtonClick(sender);
}
