// A list box whose items carry a check box: a click on the box or the space
// key ticks or unticks the selected item; an item may be shown grayed and
// kept from changing.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/controls/ListBox.h"

class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(TComponent* owner);
  const char* ClassName() const override { return "TCheckListBox"; }
  // Makes the class known to the form reader.
  static void Register();

  bool Checked(int index) const;
  void SetChecked(int index, bool on);
  // A grayed item shows its tick grayed and cannot be changed by the user.
  bool Grayed(int index) const;
  void SetGrayed(int index, bool on);
  // What a click on the check box of an item does.
  void ToggleItem(int index);
  // The user changed an item's tick.
  std::function<void(TCheckListBox*, int index)> OnClickCheck;

  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyPress(char16_t& ch) override;

 protected:
  void DrawItem(int index, const TRect& rect, uint32_t state) override;

 private:
  int32_t BoxSize() const;
  std::vector<uint8_t> FStates;  // bit 0 ticked, bit 1 grayed
  uint8_t State(int index) const;
};
