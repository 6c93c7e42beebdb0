// The Row page of the Table Properties dialog: the selected rows' height
// and flags.
#include "ui/dialogs/tables/TablePropsDialog.h"

#include <cstdlib>

#include "foundation/controls/ValidCmp.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

// Fills the page from FWorking. The control that sent the change is not written back, so the
// user's entry stays as typed. A box may turn gray only if the rows differed in FOpened, since
// ApplyRowPageChange answers gray by putting those values back.
void TTablePropsForm::LoadRowPage(TControl* sender, bool reload) {
  const std::vector<int32_t> rows = GetSelectedRows();
  Control<TLabel>("RowLbl")->SetCaption(RunLabel(txtTableRowLabels, rows));
  Control<TButton>("RowPrevBtn")->SetEnabled(FWorking.size() > 1);
  Control<TButton>("RowNextBtn")->SetEnabled(FWorking.size() > 1);
  // Compares each selected row with the first one, so one odd row is enough for true; a single
  // selected row gives false.
  auto differ = [&](auto field, const std::vector<TRowDefinition*>& defs) {
    for (int32_t r : rows)
      if (field(*defs[static_cast<size_t>(r)]) != field(*defs[static_cast<size_t>(rows.front())])) return true;
    return false;
  };
  std::vector<TRowDefinition*> opened;
  for (TRowDefinition& r : FOpened) opened.push_back(&r);
  const auto height = [](const TRowDefinition& d) { return d.Height; };
  const auto keep = [](const TRowDefinition& d) { return d.Keep; };
  const auto header = [](const TRowDefinition& d) { return d.Header; };
  const TRowDefinition& lead = *FWorking[static_cast<size_t>(rows.front())];

  TCheckBox* check = Control<TCheckBox>("RowHeightChkBx");
  TComboBox* rule = Control<TComboBox>("RowHeightCmbBx");
  TUpDownEdit* edit = Control<TUpDownEdit>("RowHeightEdt");
  if (reload && sender != check) {
    check->SetAllowGrayed(differ(height, opened));
    check->SetState(differ(height, FWorking) ? TCheckBoxState::cbGrayed : StateOf(lead.Height != 0));
  }
  // A grayed box counts as off here, so rows of mixed height leave both the rule and the edit
  // disabled.
  const bool on = check->State() == TCheckBoxState::cbChecked;
  rule->SetEnabled(on);
  edit->SetEnabled(on);
  if (reload || sender == check || sender == rule) {
    // The sign of Height carries the rule: -400 selects item 1 and the edit shows 400, while 400
    // selects item 0 and shows the same number.
    if (sender != rule) rule->SetItemIndex(on && lead.Height < 0 ? 1 : 0);
    if (sender != edit) {
      if (!on)
        edit->SetValueInTwips(0);
      else if (differ(height, FWorking))
        edit->SetBlank(true);
      else
        edit->SetValueInTwips(std::abs(lead.Height));
    }
  }
  if (rule->ItemIndex() < 0) rule->SetItemIndex(0);

  TCheckBox* split = Control<TCheckBox>("CantSplitChkBx");
  if (sender != split) {
    split->SetAllowGrayed(differ(keep, opened));
    // Keep is stored the other way round from Header: 0 checks this box and 1 clears it.
    // ApplyRowPageChange writes it back with the same reversal.
    split->SetState(differ(keep, FWorking) ? TCheckBoxState::cbGrayed : StateOf(lead.Keep == 0));
  }
  TCheckBox* head = Control<TCheckBox>("HeaderRowChkBx");
  if (sender != head) {
    head->SetAllowGrayed(differ(header, opened));
    head->SetState(differ(header, FWorking) ? TCheckBoxState::cbGrayed : StateOf(lead.Header != 0));
  }
  // Header rows must form an unbroken run from the top. With row 0 a header, rows 1 and 2 enable
  // the box; rows 0 and 2 do not, because of the gap.
  bool contiguous = true;
  for (size_t i = 1; i < rows.size(); ++i) contiguous = contiguous && rows[i] == rows[i - 1] + 1;
  const bool atTop = rows.front() == 0 || FWorking[static_cast<size_t>(rows.front() - 1)]->Header;
  head->SetEnabled(contiguous && atTop);
}

// The Row page: the selected rows' height rule and height, and their
// flags; a grayed box puts back what the rows had when the dialog opened.
void TTablePropsForm::ApplyRowPageChange(TControl* sender) {
  auto is = [&](const char* name) { return IsNamed(*this, sender, name); };
  const std::vector<int32_t> rows = GetSelectedRows();
  if (is("RowHeightChkBx")) {
    const TCheckBoxState s = Control<TCheckBox>("RowHeightChkBx")->State();
    // Checked and unchecked both store 0, and a height comes only with a later change of the edit.
    // FOpened and FWorking share their row numbers, so gray restores each row's own height.
    for (int32_t r : rows)
      FWorking[static_cast<size_t>(r)]->Height =
          s == TCheckBoxState::cbGrayed ? FOpened[static_cast<size_t>(r)].Height : 0;
    FNavigated = true;
  }
  const bool exactly = Control<TComboBox>("RowHeightCmbBx")->ItemIndex() == 1;
  // A blank edit stands for rows of different heights, so it is skipped and those heights survive.
  if (is("RowHeightEdt") && HasValue(sender)) {
    const int32_t h = static_cast<TUpDownEdit*>(sender)->GetValueInTwips();
    for (int32_t r : rows) FWorking[static_cast<size_t>(r)]->Height = exactly ? -h : h;
  }
  if (is("RowHeightCmbBx"))
    for (int32_t r : rows) {
      int32_t& h = FWorking[static_cast<size_t>(r)]->Height;
      // Only the sign changes, so each row keeps its own size: with item 1, -300 and 500 become
      // -300 and -500. A height of 0 has no sign and stays 0.
      h = exactly ? -std::abs(h) : std::abs(h);
    }
  if (is("CantSplitChkBx") || is("HeaderRowChkBx")) {
    const bool keep = is("CantSplitChkBx");
    const TCheckBoxState s = static_cast<TCheckBox*>(sender)->State();
    for (int32_t r : rows) {
      TRowDefinition& d = *FWorking[static_cast<size_t>(r)];
      const TRowDefinition& o = FOpened[static_cast<size_t>(r)];
      // The reference lets one loop write either flag, with the sender deciding which.
      uint8_t& flag = keep ? d.Keep : d.Header;
      if (s == TCheckBoxState::cbGrayed)
        flag = keep ? o.Keep : o.Header;
      else if (keep)
        flag = s == TCheckBoxState::cbChecked ? 0 : 1;
      else
        flag = s == TCheckBoxState::cbChecked ? 1 : 0;
    }
  }
}
