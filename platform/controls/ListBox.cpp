/*
 * Keeps a list of strings with one selected item and a scroll position, and draws it in one column
 * or in several filled top to bottom. FItems, FItemIndex (-1 for no selection) and FTopIndex are
 * the shared state; edits to the items end in ItemsChanged, which brings the other two and the
 * scroll bar back in step. Mouse and keyboard choices go through UserSelect, which raises the
 * events, while SetItemIndex changes the selection silently. Geometry starts from ItemsRect, which
 * depends on whether the bar is shown, so the bar must be settled before rows are counted.
 */
#include "platform/controls/ListBox.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cctype>

#include "platform/controls/KeyRouting.h"
#include "platform/input/Keys.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "platform/qt/Host.h"

struct TListBoxBar {
  QScrollBar* Bar;
};

TListBox::TListBox(TComponent* owner) : TCustomControl(owner) {
  QWidget* w = Host()->Widget;
  FBar = new TListBoxBar{new QScrollBar(Qt::Vertical, w)};
  FBar->Bar->hide();
  FBar->Bar->setFocusPolicy(Qt::NoFocus);
  // With several columns the bar counts columns, not items: value 2 with 10 rows makes item 20 the
  // top. FSyncingBar stops UpdateScrollBar's own changes to the bar from scrolling the list again.
  QObject::connect(FBar->Bar, &QScrollBar::valueChanged, [this](int v) {
    CallProtected([&] {
      if (!FSyncingBar) SetTopIndex(MultiColumn() ? v * ColumnRows() : v);
    });
  });
  FItemHeight = std::max(16, Host()->MeasuringCanvas().TextMetrics().Height + 2);
}

// Frees only the holder; the QScrollBar is a child of the host widget, and Qt deletes it with its
// parent.
TListBox::~TListBox() { delete FBar; }

TColor TListBox::BackgroundColor() const { return Color() == clDefault ? GetSysColor(TSysColor::Window) : Color(); }

int TListBox::AddItem(const std::string& s, void* obj) {
  const int i = FItems.Add(s, obj);
  ItemsChanged();
  return i;
}

void TListBox::InsertItem(int index, const std::string& s, void* obj) {
  FItems.Insert(index, s, obj);
  // The selection stays on the same item, which has moved down by one.
  if (FItemIndex >= index) ++FItemIndex;
  ItemsChanged();
}

void TListBox::DeleteItem(int index) {
  if (index < 0 || index >= FItems.Count()) return;
  FItems.Delete(index);
  // With item 5 selected, deleting item 2 makes the selection 4, and deleting item 5 leaves none.
  // No selection event is raised.
  if (FItemIndex == index)
    FItemIndex = -1;
  else if (FItemIndex > index)
    --FItemIndex;
  ItemsChanged();
}

void TListBox::Clear() {
  FItems.Clear();
  FItemIndex = -1;
  FTopIndex = 0;
  ItemsChanged();
}

void TListBox::SetItems(const TStringList& items) {
  FItems.Assign(items);
  FItemIndex = -1;
  FTopIndex = 0;
  ItemsChanged();
}

void TListBox::ItemsChanged() {
  if (FItemIndex >= FItems.Count()) FItemIndex = -1;
  // The rows of a multi-column list depend on whether its bar shows.
  if (MultiColumn()) UpdateScrollBar();
  // SetTopIndex does nothing when the top stays the same, so the bar's range for the new count
  // needs the separate update after it.
  SetTopIndex(FTopIndex);
  UpdateScrollBar();
  Invalidate();
}

TRect TListBox::ItemsRect() const {
  TRect r = Rect(1, 1, Width() - 1, Height() - 1);
  // isHidden tells whether the bar itself was hidden, so the layout is right even before the
  // window is on the screen.
  if (!FBar->Bar->isHidden()) {
    if (MultiColumn())
      r.Bottom -= FBar->Bar->height();
    else
      r.Right -= FBar->Bar->width();
  }
  return r;
}

// Whole rows only, and possibly 0 in a very low list; ColumnRows raises that to 1 because it is
// used as a divisor.
int TListBox::VisibleRows() const { return std::max(0, ItemsRect().Height() / std::max(1, FItemHeight)); }

int TListBox::ColumnRows() const { return std::max(1, VisibleRows()); }

int32_t TListBox::ColumnWidth() const { return ItemsRect().Width() / std::max(1, Columns); }

int TListBox::VisibleItemCount() const { return MultiColumn() ? ColumnRows() * Columns : VisibleRows(); }

// The 2 is the frame's top and bottom pixel: 5 rows of 16 need 82. A multi-column list reserves
// the bar's height whether or not the bar is needed.
int32_t TListBox::HeightForRows(int rows) const {
  int32_t height = 2 + std::max(0, rows) * FItemHeight;
  if (MultiColumn()) height += Host()->Widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return height;
}

TRect TListBox::ItemRect(int index) const {
  const TRect a = ItemsRect();
  if (MultiColumn()) {
    const int rows = ColumnRows(), from = index - FTopIndex;
    // Rounds down for items before the top too, where plain division would round towards zero.
    // With 5 rows, from = -1 gives column -1 and row 4, the bottom of the column to the left.
    const int column = from >= 0 ? from / rows : -((rows - 1 - from) / rows);
    const int32_t width = ColumnWidth(), left = a.Left + column * width;
    const int32_t top = a.Top + (from - column * rows) * FItemHeight;
    return Rect(left, top, left + width, top + FItemHeight);
  }
  const int32_t top = a.Top + (index - FTopIndex) * FItemHeight;
  return Rect(a.Left, top, a.Right, top + FItemHeight);
}

int TListBox::ItemAtPos(int32_t x, int32_t y) const {
  const TRect a = ItemsRect();
  if (x < a.Left || x >= a.Right || y < a.Top || y >= a.Bottom) return -1;
  if (MultiColumn()) {
    const int rows = ColumnRows(), column = (x - a.Left) / std::max(1, ColumnWidth());
    const int row = (y - a.Top) / std::max(1, FItemHeight);
    // Division leaves spare pixels: 3 columns in 100 pixels are 33 wide, so offset 99 would give
    // column 3. The strip under the last whole row is refused as well, whereas a single column
    // accepts a partly visible last item.
    if (column >= Columns || row >= rows) return -1;
    const int i = FTopIndex + column * rows + row;
    return i < FItems.Count() ? i : -1;
  }
  const int i = FTopIndex + (y - a.Top) / std::max(1, FItemHeight);
  return i < FItems.Count() ? i : -1;
}

void TListBox::SetItemIndex(int i) {
  if (i < -1 || i >= FItems.Count()) i = -1;
  if (i == FItemIndex) return;
  FItemIndex = i;
  if (i >= 0) MakeVisible(i);
  Invalidate();
}

void TListBox::SetTopIndex(int i) {
  if (MultiColumn()) {
    // The first item of a column, the last columns filling the list.
    const int rows = ColumnRows(), columns = (FItems.Count() + rows - 1) / rows;
    // With 23 items, 5 rows and 3 columns there are 5 columns, so the first one shown is at most
    // 2: a request for item 17 (column 3) ends at item 10.
    i = std::clamp(i / rows, 0, std::max(0, columns - Columns)) * rows;
  } else {
    i = std::clamp(i, 0, std::max(0, FItems.Count() - std::max(1, VisibleRows())));
  }
  if (i == FTopIndex) return;
  FTopIndex = i;
  UpdateScrollBar();
  Invalidate();
}

void TListBox::SetItemHeight(int h) {
  FItemHeight = std::max(1, h);
  ItemsChanged();
}

void TListBox::SetScrollBarShown(bool v) {
  FShowScrollBar = v;
  UpdateScrollBar();
  Invalidate();
}

// Scrolls no further than needed. With 6 rows and top 0, item 12 makes the top 7, so it becomes
// the last whole row; with several columns the same is done by whole columns.
void TListBox::MakeVisible(int index) {
  if (index < 0) return;
  if (MultiColumn()) {
    const int rows = ColumnRows(), column = index / rows, first = FTopIndex / rows;
    if (column < first)
      SetTopIndex(column * rows);
    else if (column >= first + Columns)
      SetTopIndex((column - Columns + 1) * rows);
    return;
  }
  const int rows = std::max(1, VisibleRows());
  if (index < FTopIndex)
    SetTopIndex(index);
  else if (index >= FTopIndex + rows)
    SetTopIndex(index - rows + 1);
}

void TListBox::UpdateScrollBar() {
  QScrollBar* bar = FBar->Bar;
  const int extent = Host()->Widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Counted as if there were no bar, so the decision to show it does not depend on whether it
  // shows now.
  const int rowsWithout = std::max(0, (Height() - 2) / std::max(1, FItemHeight));
  FSyncingBar = true;
  if (MultiColumn()) {
    // Columns beyond those that fit: a horizontal bar under the items,
    // whose room the rows give up.
    const bool need = FShowScrollBar && FItems.Count() > std::max(1, rowsWithout) * Columns;
    if (need) {
      // The bar costs rows, so columns are counted again. At height 102, item height 16 and bar
      // extent 17, the rows drop from 6 to 5; 20 items in 3 columns exceed 18, fill 4 columns and
      // give the range 0 to 1.
      const int rows = std::max(1, (Height() - 2 - extent) / std::max(1, FItemHeight));
      const int columns = (FItems.Count() + rows - 1) / rows;
      bar->setOrientation(Qt::Horizontal);
      bar->setGeometry(1, Height() - 1 - extent, std::max(0, Width() - 2), extent);
      bar->setRange(0, std::max(0, columns - Columns));
      bar->setPageStep(Columns);
      bar->setValue(FTopIndex / rows);
      bar->show();
    } else {
      bar->hide();
    }
    FSyncingBar = false;
    return;
  }
  const bool need = FShowScrollBar && FItems.Count() > rowsWithout;
  if (need) {
    bar->setOrientation(Qt::Vertical);
    bar->setGeometry(Width() - 1 - extent, 1, extent, std::max(0, Height() - 2));
    // A vertical bar takes width only, so the row count is the same with it.
    const int rows = std::max(1, (Height() - 2) / std::max(1, FItemHeight));
    bar->setRange(0, std::max(0, FItems.Count() - rows));
    bar->setPageStep(rows);
    bar->setValue(FTopIndex);
    bar->show();
  } else {
    bar->hide();
  }
  FSyncingBar = false;
}

void TListBox::Resize() {
  // The bar comes first because SetTopIndex counts rows in the room it leaves. A taller list may
  // then move its top up: 20 items at top 14 go to 10 when 6 rows become 10.
  UpdateScrollBar();
  SetTopIndex(FTopIndex);
  TCustomControl::Resize();
}

void TListBox::EraseBackground(TCanvas& canvas) {
  canvas.Brush = TBrushSpec{BackgroundColor()};
  canvas.FillRect(ItemsRect());
}

void TListBox::DrawItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& c = Canvas();
  // The owner gets the brush and font already set by Paint, but must fill the rectangle itself.
  if (Style == TListBoxStyle::lbOwnerDrawFixed && OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  c.FillRect(rect);
  const std::u16string text = Utf8ToUtf16(FItems[index]);
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOutW(rect.Left + 2, (rect.Top + rect.Bottom - c.TextExtentW(text).cy) / 2, text);
  c.Brush.Style = TBrushStyle::bsSolid;
}

void TListBox::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::WindowFrame)};
  c.FrameRect(ClientRect());
  EraseBackground(c);
  const TRect area = ItemsRect();
  // Keeps a partly visible last row from painting over the frame or the bar.
  c.SetClipRect(area);
  const bool enabled = EnabledWithParents();
  const int shown = MultiColumn() ? FTopIndex + VisibleItemCount() : FItems.Count();
  for (int i = FTopIndex; i < std::min(shown, FItems.Count()); ++i) {
    const TRect r = ItemRect(i);
    if (r.Top >= area.Bottom) break;
    uint32_t state = 0;
    if (i == FItemIndex) state |= odSelected;
    if (i == FItemIndex && Focused()) state |= odFocused;
    if (!enabled) state |= odDisabled;
    // Disabled: grey text, the selection only a face-coloured bar.
    const TColor selected = enabled ? GetSysColor(TSysColor::Highlight) : GetSysColor(TSysColor::BtnFace);
    c.Brush = TBrushSpec{state & odSelected ? selected : BackgroundColor()};
    c.Pen = TPenSpec{};
    // Set again for each item, so a colour chosen for the previous one does not carry over.
    c.Font = Font();
    if (!enabled)
      c.Font.Color = GetSysColor(TSysColor::GrayText);
    else if (state & odSelected)
      c.Font.Color = GetSysColor(TSysColor::HighlightText);
    DrawItem(i, r, state);
  }
  c.ClearClip();
  AfterPaint();
}

void TListBox::UserSelect(int index) {
  // A click on empty space arrives as -1 and keeps the selection. Choosing the selected item again
  // raises no event.
  if (index < 0 || index >= FItems.Count() || index == FItemIndex) return;
  SetItemIndex(index);
  if (OnSelect) OnSelect(this);
  TControl::Click();
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  FTracking = true;
  UserSelect(ItemAtPos(x, y));
}

void TListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  // The button state comes with each move, so a drag ends here even if the release was not seen.
  if (!(shift & ssLeft)) FTracking = false;
  if (FTracking) UserSelect(ItemAtPos(x, y));
}

TKeyUse TListBox::KeyUse() const { return TKeyUse::kuList; }

void TListBox::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const int count = FItems.Count();
  // A key of 0 means the base class has already taken the stroke.
  if (!key || count == 0) return;
  const int rows = MultiColumn() ? VisibleItemCount() : std::max(1, VisibleRows());
  int i = FItemIndex;
  switch (key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(count - 1, i + 1); break;
    case VK_LEFT:
    case VK_RIGHT:
      // Across the columns of a multi-column list.
      if (!MultiColumn()) return;
      i = key == VK_LEFT ? std::max(0, i - ColumnRows()) : std::min(count - 1, std::max(i, 0) + ColumnRows());
      break;
    case VK_HOME: i = 0; break;
    case VK_END: i = count - 1; break;
    // A page is one row less than what shows, so a row of context remains: 6 rows move by 5. The
    // step is at least 1.
    case VK_PRIOR: i = std::max(0, i - (rows - 1 > 0 ? rows - 1 : 1)); break;
    case VK_NEXT: i = std::min(count - 1, i + (rows - 1 > 0 ? rows - 1 : 1)); break;
    default: return;
  }
  key = 0;
  UserSelect(i);
}

void TListBox::KeyPress(char16_t& ch) {
  TCustomControl::KeyPress(ch);
  if (ch < 0x20 || FItems.Count() == 0) return;
  // The next item that begins with the character.
  const std::string typed = Utf16ToUtf8(std::u16string(1, ch));
  const int count = FItems.Count();
  for (int k = 1; k <= count; ++k) {
    // Starts after the selected item and wraps, trying that item last: with 4 items and item 2
    // selected, the order is 3, 0, 1, 2. Repeating a letter thus steps through its matches.
    const int i = (std::max(FItemIndex, -1) + k) % count;
    const std::string& s = FItems[i];
    if (s.size() >= typed.size() && SameText(std::string_view(s).substr(0, typed.size()), typed)) {
      UserSelect(i);
      break;
    }
  }
  // The character is used up even when no item matches.
  ch = 0;
}

bool TListBox::MouseWheel(TShiftState shift, int32_t delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  // One wheel notch is 120: turning it down (-120) moves the top 3 rows on, or one column when
  // there are several.
  SetTopIndex(FTopIndex - delta / 120 * (MultiColumn() ? ColumnRows() : 3));
  return true;
}

bool TListBox::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "ItemHeight") && v.Kind == TPropValue::vkInteger)
    return SetItemHeight(static_cast<int>(v.Int)), true;
  if (SameText(name, "Columns") && v.Kind == TPropValue::vkInteger) return Columns = static_cast<int>(v.Int), true;
  if (SameText(name, "Style") && v.Kind == TPropValue::vkIdent) {
    Style = SameText(v.Str, "lbOwnerDrawFixed") ? TListBoxStyle::lbOwnerDrawFixed : TListBoxStyle::lbStandard;
    return true;
  }
  if (SameText(name, "Items.Strings") && v.Kind == TPropValue::vkList) {
    // Clears only the strings, so a selection that still fits the new count survives; ItemsChanged
    // drops one that does not.
    FItems.Clear();
    for (const TPropValue& item : v.Items)
      if (item.Kind == TPropValue::vkString) FItems.Add(item.Str);
    ItemsChanged();
    return true;
  }
  return TCustomControl::SetProperty(name, v);
}
