/*
 * Adds check boxes to a list box by keeping one state byte per item and drawing the rows itself. A
 * left click on the box and the space key both lead to ToggleItem, which flips the tick through
 * SetChecked and then calls OnClickCheck; a direct call of SetChecked raises no event. The state
 * vector grows only when a state is set, so it can be shorter than the list, and State reads
 * whatever lies past its end as unticked and not grayed.
 */
#include "ui/dialogs/settings/CheckListBox.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/controls/FormReader.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {}

void TCheckListBox::Register() {
  if (!IsComponentClassRegistered("TCheckListBox"))
    RegisterComponentClass("TCheckListBox", [](TComponent* o) { return new TCheckListBox(o); });
}

uint8_t TCheckListBox::State(int index) const {
  return index >= 0 && index < static_cast<int>(FStates.size()) ? FStates[static_cast<size_t>(index)] : 0;
}

bool TCheckListBox::Checked(int index) const { return State(index) & 1; }
bool TCheckListBox::Grayed(int index) const { return State(index) & 2; }

void TCheckListBox::SetChecked(int index, bool on) {
  if (index < 0 || index >= Count()) return;
  if (FStates.size() < static_cast<size_t>(Count())) FStates.resize(static_cast<size_t>(Count()), 0);
  uint8_t& s = FStates[static_cast<size_t>(index)];
  // Only bit 0 changes: a ticked, grayed item goes from 3 to 2 and stays grayed.
  s = on ? s | 1 : s & ~1;
  Invalidate();
}

void TCheckListBox::SetGrayed(int index, bool on) {
  if (index < 0 || index >= Count()) return;
  if (FStates.size() < static_cast<size_t>(Count())) FStates.resize(static_cast<size_t>(Count()), 0);
  uint8_t& s = FStates[static_cast<size_t>(index)];
  s = on ? s | 2 : s & ~2;
  Invalidate();
}

void TCheckListBox::ToggleItem(int index) {
  // Graying is checked here and not in SetChecked, so code can still set the tick of an item the
  // user cannot change.
  if (index < 0 || index >= Count() || Grayed(index) || !Enabled()) return;
  SetChecked(index, !Checked(index));
  if (OnClickCheck) OnClickCheck(this, index);
}

// Follows the row height within 9 to 13 pixels: a height of 14 gives 11, a height of 30 gives 13.
int32_t TCheckListBox::BoxSize() const { return std::max(9, std::min(13, ItemHeight() - 3)); }

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TListBox::MouseDown(button, shift, x, y);
  const int index = ItemAtPos(x, y);
  // The box is drawn from 2 to 2 + size, so the clickable strip covers the margin before it and
  // ends 2 pixels after it.
  if (button == TMouseButton::mbLeft && index >= 0 && x < ItemRect(index).Left + BoxSize() + 4) ToggleItem(index);
}

void TCheckListBox::KeyPress(char16_t& ch) {
  if (ch == u' ') {
    ToggleItem(ItemIndex());
    // The key is used up even when the item cannot be toggled, so the base class does not see the
    // space.
    ch = 0;
    return;
  }
  TListBox::KeyPress(ch);
}

void TCheckListBox::DrawItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& c = Canvas();
  c.FillRect(rect);
  const int32_t size = BoxSize();
  const TRect box{rect.Left + 2, rect.Top + (rect.Height() - size) / 2, rect.Left + 2 + size,
                  rect.Top + (rect.Height() - size) / 2 + size};
  // The row's own brush is put aside while the box is drawn in window colours, and comes back
  // before the text.
  const TBrushSpec brush = c.Brush;
  const TColor mark = Grayed(index) ? GetSysColor(TSysColor::GrayText) : GetSysColor(TSysColor::WindowText);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::Window)};
  c.FillRect(box);
  c.Brush = TBrushSpec{mark};
  c.FrameRect(box);
  if (Checked(index)) {
    c.Pen = TPenSpec{mark, 2};
    // For a 13 pixel box the tick runs from 2, 6 down to 5, 10 and up to 10, 2, counted from the
    // box's corner.
    c.MoveTo(box.Left + 2, box.Top + size / 2);
    c.LineTo(box.Left + size / 2 - 1, box.Bottom - 3);
    c.LineTo(box.Right - 3, box.Top + 2);
  }
  c.Brush = brush;
  const std::u16string text = Utf8ToUtf16(Items()[index]);
  c.Brush.Style = TBrushStyle::bsClear;
  if (!Enabled() || (state & odDisabled)) c.Font.Color = GetSysColor(TSysColor::GrayText);
  c.TextOutW(box.Right + 4, (rect.Top + rect.Bottom - c.TextExtentW(text).cy) / 2, text);
  c.Brush.Style = TBrushStyle::bsSolid;
}
