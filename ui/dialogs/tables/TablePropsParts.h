// Local to the Table Properties dialog's units (TablePropsDialog.h): the
// names of controls several pages share and the small helpers of the pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/tables/TablePropsDialog.h"

namespace table_props {

// The longest length an edit takes, twips.
constexpr int32_t kMaxLength = 31680;
// The default cell margin edits of the Table page, left, top, right, bottom.
inline constexpr const char* kDefMargins[4] = {"DefLMarginEdt", "DefTMarginEdt", "DefRMarginEdt", "DefBMarginEdt"};
// The cell margin edits, left, top, right, bottom, and the cell record's
// order of margins (top, left, right, bottom).
inline constexpr const char* kCellMargins[4] = {"CellLMarginEdt", "CellTMarginEdt", "CellRMarginEdt", "CellBMarginEdt"};
constexpr int kCellMarginSlot[4] = {1, 0, 2, 3};

// "Row 2", "Rows 2-4" or "3 rows" for ascending indices.
std::string RunLabel(uint16_t id, const std::vector<int32_t>& items);
TCheckBoxState StateOf(bool checked);
// The sender is the form's control of that name.
inline bool IsNamed(const TTablePropsForm& form, const TControl* sender, const char* name) {
  return sender == form.Control<TControl>(name);
}
// An up-down edit holds a valid value (not blank).
bool HasValue(TControl* edit);

}  // namespace table_props
