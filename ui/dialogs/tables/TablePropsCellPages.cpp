// The Column and Cell pages of the Table Properties dialog: the widths of
// the selected columns and cells with their units, and the cells'
// vertical alignment and margins.
#include "ui/dialogs/tables/TablePropsDialog.h"

#include <map>

#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

namespace {

// Percent widths in tenths of a percent.
constexpr int32_t kTableMinTenths = 50, kTableMaxTenths = 2000, kCellMinTenths = 10, kCellMaxTenths = 1000;

}  // namespace

// The Previous and Next buttons need more than one column interval to move between, so they are
// disabled for a single one.
void TTablePropsForm::LoadColumnPage(TControl* sender, bool reload) {
  const std::vector<int32_t> columns = GetSelectedColumns();
  const bool several = GetColumnIntervals().size() > 1;
  Control<TButton>("ColPrevBtn")->SetEnabled(several);
  Control<TButton>("ColNextBtn")->SetEnabled(several);
  Control<TLabel>("ColLbl")->SetCaption(RunLabel(txtTableColumnLabels, columns));
  LoadWidth(Control<TUpDownEdit>("ColWidthEdt"), Control<TComboBox>("ColWidthCmbBx"), ColumnCells(columns), sender,
            reload);
}

// The limits change together with the tail, because the edit's number means something else in each
// unit. In percent one digit follows the separator, so a cell takes 10 to 1000, shown as 1.0 to
// 100.0, and a table may go up to 200.0.
void TTablePropsForm::SetWidthUnit(TUpDownEdit* edit, bool percent, bool table) {
  if (percent) {
    edit->SetTailString("%");
    edit->SetSepDigits(1);
    edit->Min = table ? kTableMinTenths : kCellMinTenths;
    edit->Max = table ? kTableMaxTenths : kCellMaxTenths;
  } else {
    edit->UseMeasurementUnitTail();
    edit->Min = ToCurrentUnit(MinCellWidth);
    edit->Max = ToCurrentUnit(kMaxLength);
  }
}

// Shows the common width of the cells, or a blank edit when they differ. Without cells both
// controls stay as they were.
void TTablePropsForm::LoadWidth(TUpDownEdit* edit, TComboBox* units, const std::vector<TCellRef>& cells,
                                TControl* sender, bool reload) {
  if (cells.empty()) return;
  const TRowDefinition& r0 = *FWorking[static_cast<size_t>(cells.front().Row)];
  const uint8_t relative = r0.Cells[cells.front().Cell].RelativeWidth;
  const int32_t width = CellWidth(r0, cells.front().Cell);
  bool sameFlag = true, sameWidth = true;
  for (const TCellRef& c : cells) {
    const TRowDefinition& r = *FWorking[static_cast<size_t>(c.Row)];
    // The flags are compared as true or false, so two different nonzero values still count as the
    // same unit.
    sameFlag = sameFlag && (r.Cells[c.Cell].RelativeWidth != 0) == (relative != 0);
    sameWidth = sameWidth && CellWidth(r, c.Cell) == width;
  }
  // Item 0 is percent, item 1 the measurement unit, and -1 means the cells mix both. If the list
  // itself was changed, the user's choice stays.
  if (sender != units) units->SetItemIndex(sameFlag ? (relative ? 0 : 1) : -1);
  edit->SetEnabled(units->ItemIndex() >= 0);
  // Past this point the edit is rewritten, so a typed text is kept, and other changes leave the
  // edit alone unless a reload was asked for.
  if (sender == edit || !(reload || sender == units)) return;
  const bool percent = units->ItemIndex() == 0;
  SetWidthUnit(edit, percent, false);
  const int32_t tableWidth = TableWidthOf(FWorking);
  // A table width of zero must not reach the division below. Otherwise a cell of 2500 in a table
  // of 10000 gives 250, shown as 25.0; the product is taken in 64 bits because it can exceed 32.
  if (!sameWidth || units->ItemIndex() < 0 || (percent && tableWidth <= 0))
    edit->SetBlank(true);
  else if (percent)
    edit->SetValue(static_cast<int32_t>(int64_t(width) * 1000 / tableWidth));
  else
    edit->SetValueInTwips(width);
}

void TTablePropsForm::LoadCellPage(TControl* sender) {
  const std::vector<TCellRef> cells = GetTargetCells(false, false);
  if (cells.empty()) return;
  auto cellAt = [&](const TCellRef& c) -> const TTableCell& {
    return FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell];
  };
  // A difference turns this into -1, which matches none of the three buttons, so all of them end
  // up unchecked.
  int32_t valign = cellAt(cells.front()).VertAlign;
  for (const TCellRef& c : cells)
    if (cellAt(c).VertAlign != valign) valign = -1;
  const char* names[3] = {"VAlignTopRadBtn", "VAlignCenterRadBtn", "VAlignBottomRadBtn"};
  for (int i = 0; i < 3; ++i) Control<TRadioButton>(names[i])->SetChecked(valign == i);
  // All four margins of every target cell are compared with those of the first cell, so one
  // differing side is enough to gray the check box.
  bool allUndefined = true, differ = false;
  for (const TCellRef& c : cells)
    for (int m = 0; m < 4; ++m) {
      allUndefined = allUndefined && cellAt(c).Padding[m] == UndefinedProp;
      differ = differ || cellAt(c).Padding[m] != cellAt(cells.front()).Padding[m];
    }
  TCheckBox* same = Control<TCheckBox>("SameMarginsChkBx");
  if (sender != same) same->SetState(differ ? TCheckBoxState::cbGrayed : StateOf(allUndefined));
  // The edits are open only when the box is plainly unchecked; grayed counts as closed, and the
  // edits are then blank.
  const bool own = same->State() == TCheckBoxState::cbUnchecked;
  for (int i = 0; i < 4; ++i) {
    TUpDownEdit* e = Control<TUpDownEdit>(kCellMargins[i]);
    e->SetEnabled(own);
    if (e == sender) continue;
    const int32_t v = cellAt(cells.front()).Padding[kCellMarginSlot[i]];
    // An undefined margin is left blank instead of being shown as a number, and so is one on which
    // the cells disagree.
    bool common = own && v != UndefinedProp;
    for (const TCellRef& c : cells) common = common && cellAt(c).Padding[kCellMarginSlot[i]] == v;
    if (common)
      e->SetValueInTwips(v);
    else
      e->SetBlank(true);
  }
}

// Applies a typed width row by row. With mixed units, where no item is chosen, nothing is changed.
void TTablePropsForm::ApplyCellWidth(TUpDownEdit* edit, TComboBox* units, const std::vector<TCellRef>& cells) {
  const int unit = units->ItemIndex();
  if (unit < 0) return;
  // Measured once before any row changes, so that the percentages in all rows refer to the same
  // table width.
  const int32_t tableWidth = TableWidthOf(FWorking);
  // The width functions take one row with all its target cells, hence the grouping.
  std::map<int32_t, std::vector<int32_t>> byRow;
  for (const TCellRef& c : cells) byRow[c.Row].push_back(c.Cell);
  for (auto& [row, targets] : byRow) {
    TRowDefinition& def = *FWorking[static_cast<size_t>(row)];
    if (unit == 0)
      SetCellPercentWidths(def, targets, edit->Value(), tableWidth);
    else
      SetCellWidths(def, targets, edit->GetValueInTwips());
  }
}

// The Column and Cell pages: the unit of the widths (relative or not),
// then the vertical alignment and the margins of the target cells.
void TTablePropsForm::ApplyCellPagesChange(TControl* sender) {
  auto is = [&](const char* name) { return IsNamed(*this, sender, name); };
  for (const char* n : {"ColWidthCmbBx", "CellWidthCmbBx"})
    if (is(n)) {
      // Only the flag changes here; the stored widths stay and are shown in the new unit by the
      // refresh.
      const uint8_t relative = static_cast<TComboBox*>(sender)->ItemIndex() == 0 ? 1 : 0;
      const std::vector<TCellRef> cells =
          is("ColWidthCmbBx") ? ColumnCells(GetSelectedColumns()) : GetTargetCells(true, false);
      for (const TCellRef& c : cells) FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].RelativeWidth = relative;
      // Makes the next refresh reload the widths of both pages, since the Column and the Cell page
      // can show the same cells.
      FNavigated = true;
    }

  // Changes also go to the continuation cells of vertical merges, which LoadCellPage leaves out
  // when it reads.
  const std::vector<TCellRef> cells = GetTargetCells(true, false);
  auto cellAt = [&](const TCellRef& c) -> TTableCell& { return FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell]; };
  const char* valigns[3] = {"VAlignTopRadBtn", "VAlignCenterRadBtn", "VAlignBottomRadBtn"};
  for (int i = 0; i < 3; ++i)
    if (is(valigns[i]))
      for (const TCellRef& c : cells) cellAt(c).VertAlign = static_cast<uint8_t>(i);
  if (is("SameMarginsChkBx")) {
    // Unchecking gives each cell its own copy of the first row's default margins as a start for
    // editing. Checking clears them to undefined.
    const bool same = Control<TCheckBox>("SameMarginsChkBx")->State() != TCheckBoxState::cbUnchecked;
    const TRowDefinition& first = *FWorking.front();
    for (const TCellRef& c : cells)
      for (int i = 0; i < 4; ++i) cellAt(c).Padding[kCellMarginSlot[i]] = same ? UndefinedProp : first.Padding[i];
  }
  // Blank or invalid text is not stored, so the cells keep their last margins while the user is
  // still typing.
  for (int i = 0; i < 4; ++i)
    if (is(kCellMargins[i]) && HasValue(sender))
      for (const TCellRef& c : cells)
        cellAt(c).Padding[kCellMarginSlot[i]] = static_cast<TUpDownEdit*>(sender)->GetValueInTwips();
}
