// The Table page of the Table Properties dialog: the table's width and
// its unit, alignment, indent and default cell margins.
#include "ui/dialogs/tables/TablePropsDialog.h"

#include "foundation/controls/ValidCmp.h"
#include "platform/controls/ComboBox.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

namespace {

// None leaves the cells' widths.
void SetPreferredWidth(const std::vector<TRowDefinition*>& rows, int32_t preferred) {
  // A preferred width of 0 means no percentage, and LoadTablePage then shows the width as a
  // length.
  for (TRowDefinition* r : rows) SetRowPreferredWidth(*r, preferred);
}

}  // namespace

// The width is refilled on the first load, after FNavigated or on a change of unit, but the indent
// and margins only on the first load, so later loads leave those edits alone.
void TTablePropsForm::LoadTablePage(TControl* sender, bool first) {
  TUpDownEdit* width = Control<TUpDownEdit>("TableWidthEdt");
  TComboBox* units = Control<TComboBox>("TableWidthCmbBx");
  const bool percent = FAvailable > 0 && FWorking.front()->PreferredWidth != 0;
  if (sender != units) units->SetItemIndex(percent ? 0 : units->Count() - 1);
  // Read back from the box rather than taken from percent, because the user may just have picked
  // the other unit.
  const bool showPercent = units->ItemIndex() == 0 && FAvailable > 0;
  if (sender != width && (first || FNavigated || sender == units)) {
    SetWidthUnit(width, showPercent, true);
    const int32_t w = TableWidthOf(FWorking);
    // Percentages are held in tenths: a width of 4680 in 9360 gives 500, or 50.0%. The 64-bit
    // product keeps the multiplication from overflowing.
    if (showPercent)
      width->SetValue(static_cast<int32_t>(int64_t(w) * 1000 / FAvailable));
    else
      width->SetValueInTwips(w);
  }
  int32_t align = FWorking.front()->Alignment;
  // Rows that disagree give -1, which checks none of the buttons and disables the indent.
  for (const TRowDefinition* r : FWorking)
    if (r->Alignment != align) align = -1;
  const char* aligns[3] = {"AlignLeftRadBtn", "AlignCenterRadBtn", "AlignRightRadBtn"};
  for (int i = 0; i < 3; ++i) Control<TRadioButton>(aligns[i])->SetChecked(align == i);
  TUpDownEdit* indent = Control<TUpDownEdit>("LeftIndentEdt");
  indent->SetEnabled(align == 0);
  if (first) {
    indent->SetValueInTwips(TableLeftOf(FWorking));
    for (int i = 0; i < 4; ++i) {
      TUpDownEdit* e = Control<TUpDownEdit>(kDefMargins[i]);
      const int32_t v = FWorking.front()->Padding[i];
      // Undefined or differing margins show as blank, and ApplyTablePageChange skips a blank edit,
      // so they are kept.
      bool same = v != UndefinedProp;
      for (const TRowDefinition* r : FWorking) same = same && r->Padding[i] == v;
      if (same)
        e->SetValueInTwips(v);
      else
        e->SetBlank(true);
    }
  }
}

// Scales the whole table by the ratio of the wanted width to the present one. Both early returns
// come before the first change to the rows and guard the division.
void TTablePropsForm::ApplyTableWidth() {
  TUpDownEdit* edit = Control<TUpDownEdit>("TableWidthEdt");
  const bool percent = Control<TComboBox>("TableWidthCmbBx")->ItemIndex() == 0 && FAvailable > 0;
  const int32_t width = TableWidthOf(FWorking);
  if (width <= 0) return;
  float factor;
  int32_t preferred = 0;
  if (percent) {
    const int32_t tenths = edit->Value();
    // The stored preference counts fiftieths of a percent, so 50.0% is 500 tenths and becomes
    // 2500.
    preferred = tenths * 5;
    const int32_t hundredths = static_cast<int32_t>(int64_t(width) * 10000 / FAvailable);
    if (hundredths <= 0) return;
    // Both sides are in hundredths of a percent: 500 tenths give 5000, and a table filling the
    // available width gives 10000, so the factor is 0.5.
    factor = static_cast<float>(tenths * 10) / static_cast<float>(hundredths);
  } else {
    factor = static_cast<float>(edit->GetValueInTwips()) / static_cast<float>(width);
  }
  SetPreferredWidth(FWorking, preferred);
  ScaleTable(FWorking, factor);
}

// The Table page: the unit of the table's width (a percentage of the width
// the table may fill, or none), its alignment, its indent and the default
// cell margins.  True when nothing else can have changed.
bool TTablePropsForm::ApplyTablePageChange(TControl* sender) {
  auto is = [&](const char* name) { return IsNamed(*this, sender, name); };
  if (is("TableWidthCmbBx")) {
    const bool percent = Control<TComboBox>("TableWidthCmbBx")->ItemIndex() == 0 && FAvailable > 0;
    // Only the unit changes and the table keeps its size. The result is on the same scale as in
    // ApplyTableWidth: 4680 of 9360 gives 5000, halved to 2500.
    const int32_t preferred =
        percent ? static_cast<int32_t>(int64_t(TableWidthOf(FWorking)) * 10000 / FAvailable / 2) : 0;
    SetPreferredWidth(FWorking, preferred);
    FNavigated = true;
    return true;
  }
  const char* aligns[3] = {"AlignLeftRadBtn", "AlignCenterRadBtn", "AlignRightRadBtn"};
  for (int i = 0; i < 3; ++i)
    if (is(aligns[i]))
      for (TRowDefinition* r : FWorking) r->Alignment = i;
  // MoveTable takes a distance, not a position: an indent of 720 for a table now at 200 moves it
  // by 520.
  if (is("LeftIndentEdt") && HasValue(sender))
    MoveTable(FWorking, static_cast<TUpDownEdit*>(sender)->GetValueInTwips() - TableLeftOf(FWorking));
  for (int i = 0; i < 4; ++i)
    if (is(kDefMargins[i]) && HasValue(sender))
      for (TRowDefinition* r : FWorking) r->Padding[i] = static_cast<TUpDownEdit*>(sender)->GetValueInTwips();
  return false;
}
