/*
 * Adds a multiple highlight to a one-row list by keeping a flag per row beside the base list's
 * current row. The mouse and key handlers keep the flags, the anchor and the current row in step,
 * and drawing takes the highlight from the flags instead of the base state. With Multiple off the
 * base list alone decides. The flags can lag behind the row count, so they are sized before a
 * write and bounds-checked on a read.
 */
#include "ui/commands/board/PaneMultiList.h"

#include <algorithm>

#include "platform/input/Keys.h"

TPaneMultiList::TPaneMultiList(TComponent* owner) : TNonFlickListBox(owner) {
  Style = TListBoxStyle::lbOwnerDrawFixed;
}

void TPaneMultiList::SetRowCount(int count) {
  count = std::max(0, count);
  if (count == Count()) return;
  const int current = ItemIndex(), top = TopIndex();
  // SetItems replaces the rows, so the current and top rows are read before it and put back after.
  // Going from 10 rows to 6 with row 7 current leaves row 7 unrestored, and an anchor at 6 or more
  // is dropped.
  TStringList rows;
  for (int i = 0; i < count; ++i) rows.Add(std::string());
  SetItems(rows);
  FSelected.resize(static_cast<size_t>(count), false);
  if (FAnchor >= count) FAnchor = -1;
  SetTopIndex(top);
  if (current < count) SetItemIndex(current);
}

bool TPaneMultiList::Selected(int index) const {
  if (!Multiple) return index >= 0 && index == ItemIndex();
  return index >= 0 && index < static_cast<int>(FSelected.size()) && FSelected[static_cast<size_t>(index)];
}

int TPaneMultiList::SelCount() const {
  if (!Multiple) return ItemIndex() >= 0 ? 1 : 0;
  return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

std::vector<int> TPaneMultiList::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < Count(); ++i)
    if (Selected(i)) rows.push_back(i);
  return rows;
}

void TPaneMultiList::SelectOnly(int index) {
  if (index >= Count()) index = -1;
  FSelected.assign(static_cast<size_t>(Count()), false);
  if (index >= 0) FSelected[static_cast<size_t>(index)] = true;
  FAnchor = index;
  SetItemIndex(index);
  Invalidate();
}

void TPaneMultiList::SetSelected(int index, bool on) {
  FSelected.resize(static_cast<size_t>(Count()), false);
  if (index >= 0 && index < Count()) FSelected[static_cast<size_t>(index)] = on;
  Invalidate();
}

void TPaneMultiList::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const int index = ItemAtPos(x, y);
  if (!Multiple || button != TMouseButton::mbLeft || index < 0 || !(shift & (ssCtrl | ssShift))) {
    const int before = ItemIndex();
    TNonFlickListBox::MouseDown(button, shift, x, y);
    // A plain click highlights the clicked row alone, even the current one.
    if (Multiple && button == TMouseButton::mbLeft && index >= 0) {
      SelectOnly(index);
      // A click on the row that was already current still reports, since other highlighted rows
      // may just have been dropped.
      if (before == index && OnSelect) OnSelect(this);
    }
    return;
  }
  TControl::MouseDown(button, shift, x, y);
  if (CanFocus()) SetFocus();
  FSelected.resize(static_cast<size_t>(Count()), false);
  // Ctrl moves the anchor and Shift keeps it: Ctrl+click on 3, then Shift+click on 6 gives 3 to 6,
  // and Shift+click on 1 after that gives 1 to 3.
  if ((shift & ssShift) && FAnchor >= 0) {
    FSelected.assign(static_cast<size_t>(Count()), false);
    for (int i = std::min(FAnchor, index); i <= std::max(FAnchor, index); ++i) FSelected[static_cast<size_t>(i)] = true;
  } else {
    FSelected[static_cast<size_t>(index)] = !FSelected[static_cast<size_t>(index)];
    FAnchor = index;
  }
  SetItemIndex(index);
  Invalidate();
  if (OnSelect) OnSelect(this);
  TControl::Click();
}

void TPaneMultiList::KeyDown(uint16_t& key, TShiftState shift) {
  const int before = ItemIndex();
  // Read before the base moves the current row; without an anchor, Shift extends from the row
  // being left.
  const int anchor = FAnchor >= 0 ? FAnchor : before;
  TNonFlickListBox::KeyDown(key, shift);
  if (!Multiple || ItemIndex() == before) return;
  const int now = ItemIndex();
  if ((shift & ssShift) && anchor >= 0) {
    FSelected.assign(static_cast<size_t>(Count()), false);
    for (int i = std::min(anchor, now); i <= std::max(anchor, now); ++i) FSelected[static_cast<size_t>(i)] = true;
    FAnchor = anchor;
    Invalidate();
  } else {
    SelectOnly(now);
  }
}

void TPaneMultiList::DrawItem(int index, const TRect& rect, uint32_t state) {
  if (Multiple) state = Selected(index) ? (state | odSelected) : (state & ~odSelected);
  TNonFlickListBox::DrawItem(index, rect, state);
}
