/*
 * Decides on each pointer move whether the row under it is cut off, and shows or hides a window
 * with the row's full text. MouseMove gets the text from RowText, measures it in the list's font
 * and places the window, which is created on first need; Paint then draws FText into it. FRow and
 * FText remember what is shown, so moves within one row change nothing.
 */
#include "foundation/controls/ListRowHint.h"

#include <algorithm>

#include "platform/controls/HintWindow.h"
#include "platform/controls/ListBox.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"

namespace {
// The hint window's border, drawn inside it.
constexpr int32_t kBorder = 1;
// Room kept free at the list's right edge before a row counts as cut off.
constexpr int32_t kMargin = 2;
}  // namespace

TListRowHint::TListRowHint(TListBox& list) : FList(list) {}

TListRowHint::~TListRowHint() = default;

bool TListRowHint::Showing() const { return FWindow && FWindow->Visible(); }

void TListRowHint::Hide() {
  FRow = -1;
  FText.clear();
  if (FWindow) FWindow->Hide();
}

void TListRowHint::MouseMove(int32_t x, int32_t y) {
  const TRect items = FList.ItemsRect();
  const int row = x > items.Left && x < items.Right && y >= items.Top && y < items.Bottom ? FList.ItemAtPos(x, y) : -1;
  std::u16string text = row >= 0 && RowText ? RowText(row) : std::u16string();
  if (text.empty()) {
    Hide();
    return;
  }
  if (row == FRow && text == FText && Showing()) return;
  TCanvas& canvas = FList.Canvas();
  canvas.Font = FList.Font();
  const TSize size = canvas.TextExtentW(text);
  const TRect rect = FList.ItemRect(row);
  // With the row at 0, TextLeft 4 and the items ending at 200, a text of 194 pixels just fits and
  // one of 195 gets the hint.
  if (rect.Left + TextLeft + size.cx <= items.Right - kMargin) {
    Hide();
    return;
  }
  // The hint's text lies exactly over the row's text; a hint that would
  // pass the monitor's right edge moves left.
  const TPoint origin = FList.ClientToScreen(TPoint{rect.Left, rect.Top});
  const int32_t width = size.cx + 8 + 2 * kBorder;
  // Paint draws the text at kBorder + 4 inside the window, so the same amount is taken off here to
  // put it over the row's text.
  TRect bounds{origin.X + TextLeft - 4 - kBorder, origin.Y - kBorder, 0, 0};
  bounds.Right = bounds.Left + width;
  bounds.Bottom = bounds.Top + rect.Height() + 2 * kBorder;
  const TRect monitor = GetMonitorRect(&FList);
  if (bounds.Right > monitor.Right) {
    // The move stops at the monitor's left edge: 80 pixels too far right with 50 free on the left
    // shifts by 50.
    const int32_t shift = std::min(bounds.Right - monitor.Right, bounds.Left - monitor.Left);
    if (shift > 0) {
      bounds.Left -= shift;
      bounds.Right -= shift;
    }
  }
  FRow = row;
  FText = std::move(text);
  FBounds = bounds;
  if (!FWindow) {
    FWindow = std::make_unique<THintWindow>(nullptr);
    FWindow->SetPointerPassesThrough(true);
    FWindow->OnPaint = [this](TControl*) { Paint(); };
  }
  FWindow->ActivateHint(bounds);
}

void TListRowHint::Paint() {
  TCanvas& c = FWindow->Canvas();
  const TRect r = FWindow->ClientRect();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::InfoBk)};
  c.FillRect(r);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::InfoText)};
  c.FrameRect(r);
  c.Font = FList.Font();
  c.Font.Color = GetSysColor(TSysColor::InfoText);
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOutW(kBorder + 4, (r.Top + r.Bottom - c.TextExtentW(FText).cy) / 2, FText);
  c.Brush.Style = TBrushStyle::bsSolid;
}
