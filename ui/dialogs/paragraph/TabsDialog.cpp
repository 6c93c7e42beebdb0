/*
 * Edits a paragraph's tab stops in a private copy of a shared tab table. The constructor copies
 * the stops out, the buttons and radios change the copy, and each handler ends in UpdateButtons,
 * so the controls follow the selected stop. List row i stands for stop i, which is why the stops
 * are sorted before the list is refilled. OK checks the default interval and interns the copy; on
 * Cancel the caller's settings stay as they were. A second small form asks for one position and
 * serves both adding and modifying.
 */
#include "ui/dialogs/paragraph/TabsDialog.h"

#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

constexpr uint32_t kHelpContext = 11000;
constexpr int32_t kMaxTabPos = 31680;

// The limits come in twips, but the edit compares in the unit it shows, so both are converted.
void SetMeasureRange(TUpDownEdit* edit, int32_t minTwips, int32_t maxTwips) {
  edit->UseMeasurementUnitTail();
  edit->Min = ToCurrentUnit(minTwips);
  edit->Max = ToCurrentUnit(maxTwips);
}

}  // namespace

TEditTabsForm::TEditTabsForm(TComponent* owner, const TFormatTabsRequest& settings, int32_t preselected,
                             bool hideDefault)
    : TStdDlgForm(owner, DialogFormChain("TEditTabsForm")), Settings(settings), FHideDefault(hideDefault) {
  SetHelpContext(kHelpContext);
  FList = FormPart<TListBox>(this, "TabStopLstBx");
  FDefault = FormPart<TUpDownEdit>(this, "DefTabStopUpDnEdt");
  for (int i = 0; i < 9; ++i) {
    FRadio[i] = FormPart<TRadioButton>(this, ("Radio" + std::to_string(i)).c_str());
    FRadio[i]->OnClick = [this, i](TControl*) { RadioClick(i); };
  }
  FAdd = FormPart<TButton>(this, "AddBtn");
  FModify = FormPart<TButton>(this, "ModifyBtn");
  FDelete = FormPart<TButton>(this, "DeleteBtn");
  FAdd->OnClick = [this](TControl*) { AddClick(); };
  FModify->OnClick = [this](TControl*) { ModifyClick(); };
  FDelete->OnClick = [this](TControl*) { DeleteClick(); };
  FList->OnDblClick = [this](TControl*) { ModifyClick(); };
  FList->OnSelect = [this](TListBox*) { UpdateButtons(); };

  // A table index of zero or less reads entry 0.
  const TTabTable& shared = GetTabManager().Get(settings.TabTable > 0 ? settings.TabTable : 0);
  for (int i = 0; i < shared.Count(); ++i) Stops.AddInt(shared.IntItem(i));
  if (TControl* label = Find<TControl>("DefTabStopLbl")) label->SetVisible(!hideDefault);
  FDefault->SetVisible(!hideDefault);
  SetMeasureRange(FDefault, MinTabPos, kMaxTabPos);
  FDefault->SetValueInTwips(settings.DefaultTab);
  RefillList();
  // The index counts list rows. NoPreselectedTab is negative and fails the test, so the row chosen
  // by RefillList stays selected.
  if (preselected >= 0 && preselected < FList->Count()) FList->SetItemIndex(preselected);
  UpdateButtons();
}

TEditTabsForm::~TEditTabsForm() = default;

int TEditTabsForm::Selected() const {
  const int i = FList->ItemIndex();
  return i >= 0 && i < Stops.Count() ? i : -1;
}

void TEditTabsForm::RefillList(int32_t selectPosition) {
  FList->Clear();
  // The rows follow the order of Stops, because Selected uses the row number as the stop index.
  for (int i = 0; i < Stops.Count(); ++i) FList->AddItem(FormatMeasurement(TabStopPos(Stops.Stop(i))));
  int select = Stops.Count() > 0 ? 0 : -1;
  if (selectPosition >= 0) {
    const int at = IndexOfTabPos(Stops, selectPosition);
    if (at >= 0) select = at;
  }
  FList->SetItemIndex(select);
}

void TEditTabsForm::UpdateButtons() {
  const int sel = Selected();
  const bool any = Stops.Count() > 0;
  // The 0 is a filler: with no selection both tests below stop at sel >= 0 before they look at it.
  const TTabStop stop = sel >= 0 ? Stops.Stop(sel) : 0;
  const bool bar = sel >= 0 && TabStopAlign(stop) == taBar;
  for (int i = 0; i < 9; ++i) {
    // Radios 0 to 4 are the alignments and 5 to 8 the leaders. A bar stop has its leader radios
    // disabled and unchecked.
    FRadio[i]->SetEnabled(any && (i < 5 || !bar));
    const bool checked = sel >= 0 && (i < 5 ? TabStopAlign(stop) == i : !bar && TabStopLeader(stop) == i - 5);
    FRadio[i]->SetChecked(checked);
  }
  FModify->SetEnabled(any);
  FDelete->SetEnabled(any);
}

void TEditTabsForm::RadioClick(int number) {
  const int sel = Selected();
  if (sel < 0) return;
  int32_t pos;
  uint8_t align, leader;
  UnpackTabStop(Stops.Stop(sel), pos, align, leader);
  // One number carries both choices: 3 sets alignment 3 and keeps the leader, 7 sets leader 2 and
  // keeps the alignment. The position does not change, so no sorting is needed.
  if (number < 5)
    align = static_cast<uint8_t>(number);
  else
    leader = static_cast<uint8_t>(number - 5);
  Stops.SetIntItem(sel, static_cast<int32_t>(PackTabStop(pos, align, leader)));
  UpdateButtons();
}

void TEditTabsForm::AddClick() {
  if (Stops.Count() >= MaxTabStops) {
    WarningMsg(Txt(txtFmtDlgTooManyTabs));
    return;
  }
  TTabStop stop = EmptyTabStop;
  if (!ExecuteTabPositionDialog(stop)) return;
  const int32_t pos = TabStopPos(stop);
  // A position that is already taken adds nothing; the existing stop keeps its alignment and
  // leader and is just selected.
  if (!TabListHasPos(Stops, pos)) AddTabStop(Stops, pos, taLeft, tlNone);
  SortTabStops(Stops);
  RefillList(pos);
  UpdateButtons();
}

void TEditTabsForm::ModifyClick() {
  const int sel = Selected();
  if (sel < 0) return;
  int32_t oldPos;
  uint8_t align, leader;
  // The position dialog hands back a left stop without leader, so the old alignment and leader are
  // saved here and put on the moved stop.
  UnpackTabStop(Stops.Stop(sel), oldPos, align, leader);
  TTabStop stop = Stops.Stop(sel);
  if (!ExecuteTabPositionDialog(stop)) return;
  const int32_t pos = TabStopPos(stop);
  // The old stop goes first. Otherwise an unchanged position would count as taken, and the stop
  // would be deleted without a replacement. Moving onto another stop leaves that other one, and
  // the list gets one shorter.
  Stops.Delete(sel);
  if (!TabListHasPos(Stops, pos)) AddTabStop(Stops, pos, align, leader);
  SortTabStops(Stops);
  RefillList(pos);
  UpdateButtons();
}

void TEditTabsForm::DeleteClick() {
  const int sel = Selected();
  if (sel < 0) return;
  Stops.Delete(sel);
  RefillList();
  // RefillList has selected the first row. Deleting row 1 of 3 selects row 1 again, now the former
  // third stop; deleting row 2 of 3 leaves the first row selected.
  if (sel < FList->Count()) FList->SetItemIndex(sel);
  UpdateButtons();
}

void TEditTabsForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!FHideDefault) {
    if (!FDefault->Validate()) {
      // Clearing the result keeps the dialog open, with Settings not yet touched.
      SetModalResult(mrNone);
      return;
    }
    Settings.DefaultTab = FDefault->GetValueInTwips();
  }
  Settings.TabTable = GetTabManager().Intern(Stops);
}

TEditTabStopForm::TEditTabStopForm(TComponent* owner, TTabStop stop)
    : TStdDlgForm(owner, DialogFormChain("TEditTabStopForm")) {
  FEdit = FormPart<TUpDownEdit>(this, "PosEdt");
  SetMeasureRange(FEdit, MinTabPos, kMaxTabPos);
  if (stop == EmptyTabStop)
    FEdit->SetBlank(true);
  else
    FEdit->SetValueInTwips(TabStopPos(stop));
}

TEditTabStopForm::~TEditTabStopForm() = default;

void TEditTabStopForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk && !FEdit->Validate()) SetModalResult(mrNone);
}

bool ExecuteTabsDialog(TFormatTabsRequest& settings, int32_t preselected, bool hideDefault) {
  TEditTabsForm dialog(nullptr, settings, preselected, hideDefault);
  if (dialog.ShowModal() != mrOk) return false;
  settings = dialog.Settings;
  return true;
}

bool ExecuteTabPositionDialog(TTabStop& stop) {
  TEditTabStopForm dialog(nullptr, stop);
  if (dialog.ShowModal() != mrOk) return false;
  stop = PackTabStop(dialog.PosEdt()->GetValueInTwips(), taLeft, tlNone);
  return true;
}
