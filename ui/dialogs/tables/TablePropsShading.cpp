// The Shading page of the Table Properties dialog: the colour of the
// target cells (the selected ones or the whole table).
#include "ui/dialogs/tables/TablePropsDialog.h"

#include <set>

#include "foundation/controls/ColorPal.h"
#include "platform/controls/ComboBox.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

int32_t TTablePropsForm::ShadingTarget() const {
  const TComboBox* box = Control<TComboBox>("ShadingCmbBx");
  const int i = box->ItemIndex();
  return i >= 0 && box->Items().Objects(i) ? 1 : 0;
}

void TTablePropsForm::LoadShadingPage(TControl* sender) {
  TColorPalComboBox* color = Control<TColorPalComboBox>("ShadingColorCmbBx");
  if (sender == color) return;
  const std::vector<TCellRef> cells = GetTargetCells(false, ShadingTarget() == 1);
  if (cells.empty()) return;
  const int32_t shade = FWorking[static_cast<size_t>(cells.front().Row)]->Cells[cells.front().Cell].BgColor;
  bool same = true;
  for (const TCellRef& c : cells) same = same && FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].BgColor == shade;
  color->SetSelectedColor(same ? static_cast<TColor>(shade) : clNoColor);
}

// A row's own shading first goes down to its unshaded cells, then the
// chosen colour goes on the target cells.
void TTablePropsForm::ApplyShadingChange(TControl* sender) {
  if (!IsNamed(*this, sender, "ShadingColorCmbBx")) return;
  const TColor color = Control<TColorPalComboBox>("ShadingColorCmbBx")->SelectedColor();
  if (color == clNoColor) return;
  const std::vector<TCellRef> targets = GetTargetCells(true, ShadingTarget() == 1);
  std::set<int32_t> shadedRows;
  for (const TCellRef& c : targets) shadedRows.insert(c.Row);
  for (int32_t r : shadedRows) {
    TRowDefinition& d = *FWorking[static_cast<size_t>(r)];
    if (d.BgColor == AutoColor) continue;
    for (int32_t k = 0; k < d.CellCount(); ++k)
      if (d.Cells[k].BgColor == AutoColor) d.Cells[k].BgColor = d.BgColor;
    d.BgColor = AutoColor;
  }
  for (const TCellRef& c : targets)
    FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].BgColor = static_cast<int32_t>(color);
}
