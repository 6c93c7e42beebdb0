// The list of a Control Board pane that may hold several highlighted rows:
// a click highlights one row, Ctrl+click adds or removes one, Shift+click
// and Shift with the moving keys take the rows from the anchor.  With
// Multiple off it is a plain one-row list.  The rows have no stored texts:
// SetRowCount sets how many there are and the owner draws them.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/controls/ListBoxEx.h"

class TPaneMultiList : public TNonFlickListBox {
 public:
  explicit TPaneMultiList(TComponent* owner);
  const char* ClassName() const override { return "TPaneMultiList"; }

  bool Multiple = false;
  // The number of rows; the highlight is kept for rows that remain.
  void SetRowCount(int count);
  bool Selected(int index) const;
  int SelCount() const;
  std::vector<int> SelectedRows() const;
  // Highlights one row alone (-1: none) and makes it the current one.
  void SelectOnly(int index);
  void SetSelected(int index, bool on);

  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 protected:
  // The state passed on has odSelected for every highlighted row.
  void DrawItem(int index, const TRect& rect, uint32_t state) override;

 private:
  std::vector<bool> FSelected;
  int FAnchor = -1;
};
