/*
 * Lets the user set, change or remove a document's writing target. The constructor fills the
 * controls from the document's target, or from the last one used when it has none. DlgButtonClick
 * writes them back only when the dialog ends with OK and the amount is valid. An amount of zero in
 * the document stands for no target, which is why the dialog's minimum lies above zero.
 */
#include "ui/commands/forms/WritingTarget.h"
#include "foundation/forms/FormParts.h"

#include <algorithm>

#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/statusbar/WordCounts.h"

namespace {

constexpr uint32_t kHelpContext = 20030;
constexpr int32_t kMinimum = 10, kMaximum = 1000000;

}  // namespace

TTargetForm::TTargetForm(TComponent* owner, TDoc& doc) : TStdDlgForm(owner, DialogFormChain("TTargetForm")), FDoc(doc) {
  FCheck = FormPart<TCheckBox>(this, "ChkBx");
  FEdit = FormPart<TUpDownEdit>(this, "Edt");
  FUnit = FormPart<TComboBox>(this, "CmbBx");
  SetHelpContext(kHelpContext);
  FEdit->Min = kMinimum;
  FEdit->Max = kMaximum;
  // The item's position is stored as the unit, so the order of these three texts must stay as it
  // is.
  if (FUnit->Count() < 3) {
    FUnit->Items().Clear();
    for (const char* item : {"characters (without spaces)", "characters (with spaces)", "words"}) FUnit->AddItem(item);
  }
  // The remembered amount and type come from the settings and may be out of range, so they are
  // clamped; a stored 5 shows as 10.
  const bool hasTarget = DocInfo(doc).WritingTargetAmount > 0;
  FCheck->SetChecked(hasTarget);
  FEdit->SetValue(hasTarget ? DocInfo(doc).WritingTargetAmount
                            : std::clamp(GeneralOptions.WritingTarget, kMinimum, kMaximum));
  FUnit->SetItemIndex(hasTarget ? DocInfo(doc).WritingTargetUnit : std::clamp(GeneralOptions.WritingTargetType, 0, 2));
  FCheck->OnClick = [this](TControl*) { ChkBxClick(); };
  // The box was set before its handler was attached, so the enabled state of the other two
  // controls is brought in line here.
  ChkBxClick();
}

void TTargetForm::ChkBxClick() {
  FEdit->SetEnabled(FCheck->Checked());
  FUnit->SetEnabled(FCheck->Checked());
}

void TTargetForm::DlgButtonClick(TControl* sender) {
  // The base class sets the modal result that is tested next. Resetting it to mrNone below keeps
  // the dialog open after an invalid amount.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (FCheck->Checked() && !FEdit->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  if (FCheck->Checked()) {
    // With no item selected the index is -1, which becomes unit 0.
    const uint8_t unit = static_cast<uint8_t>(std::clamp(FUnit->ItemIndex(), 0, 2));
    // A new target, or a new unit, starts from the document as it is now;
    // a new amount in the same unit keeps the progress made.
    if (DocInfo(FDoc).WritingTargetAmount < 1 || unit != DocInfo(FDoc).WritingTargetUnit) {
      // Going from 500 to 800 words skips this block and keeps base and progress. Going from words
      // to characters counts the document again in the new unit. The test needs the old amount and
      // unit, so they are overwritten only afterwards.
      DocInfo(FDoc).WritingTargetProgress = 0;
      DocInfo(FDoc).WritingTargetBase = CountWholeDocument(FDoc).InUnit(unit);
    }
    DocInfo(FDoc).WritingTargetAmount = FEdit->Value();
    DocInfo(FDoc).WritingTargetUnit = unit;
    GeneralOptions.WritingTarget = FEdit->Value();
    GeneralOptions.WritingTargetType = unit;
    // The background count starts over.
    DocInfo(FDoc).CountedStamp = -1;
  } else {
    // Clearing the amount is enough: the next target then finds it below 1 and takes a fresh base.
    DocInfo(FDoc).WritingTargetAmount = 0;
  }
  MarkUiDirty();
}

bool ExecuteWritingTargetDialog(TDoc& doc) {
  TTargetForm dialog(nullptr, doc);
  return dialog.ShowModal() == mrOk;
}
