/*
 * Shows a heading's text in a small framed window placed over its row in the map. ShowOver
 * shortens the text to the monitor, works out the rectangle and stores text, font and row height,
 * which Paint later draws from. While the hint is already up with the same text, position and
 * width, it is only repainted.
 */
#include "ui/commands/board/DocMapHint.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"

namespace {
// The border drawn inside the hint.
constexpr int32_t kBorder = 1;
// Room kept free at the monitor's edges by a shortened text.
constexpr int32_t kScreenMargin = 16;
}  // namespace

TDocMapHintWindow::TDocMapHintWindow(TComponent* owner) : THintWindow(owner) { SetPointerPassesThrough(true); }

TRect TDocMapHintWindow::CalcHintRect(TPoint cell, int32_t textWidth, int32_t rowHeight, const TRect& monitor) {
  TRect r{cell.X - 1, cell.Y - 1, 0, 0};
  // The 6 leaves 3 pixels each side of the text, matching the kBorder + 2 at which Paint starts
  // it.
  r.Right = r.Left + textWidth + 6;
  r.Bottom = r.Top + rowHeight + 2;
  // With the cell at 900, a text 200 wide and the monitor ending at 1000, the right edge 1105
  // moves back by 105 and the left becomes 794. The left edge is not checked; ShowOver keeps the
  // text narrow enough.
  if (r.Right > monitor.Right) {
    const int32_t shift = r.Right - monitor.Right;
    r.Left -= shift;
    r.Right -= shift;
  }
  return r;
}

std::u16string TDocMapHintWindow::FitText(TCanvas& canvas, const std::u16string& text, int32_t width) {
  if (canvas.TextExtentW(text).cx <= width) return text;
  const std::u16string dots = u"...";
  // The longest beginning that fits with the dots (binary search on the
  // length; widths grow with the length).
  size_t lo = 0, hi = text.size();
  while (lo < hi) {
    // Rounds up so that lo = 3, hi = 4 tries 4; rounding down would retry 3 forever.
    const size_t mid = (lo + hi + 1) / 2;
    if (canvas.TextExtentW(text.substr(0, mid) + dots).cx <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // When not even one character fits, lo stays 0 and the dots alone are returned, even if wider
  // than width.
  return text.substr(0, lo) + dots;
}

void TDocMapHintWindow::ShowOver(const std::u16string& text, const TFontSpec& font, TPoint cell, int32_t rowHeight) {
  TCanvas& c = Canvas();
  // Set before measuring, as FitText and the extent below use the canvas font.
  c.Font = font;
  const TRect monitor = GetMonitorRect(this);
  const std::u16string shown = FitText(c, text, std::max<int32_t>(1, monitor.Width() - kScreenMargin));
  const TRect r = CalcHintRect(cell, c.TextExtentW(shown).cx, rowHeight, monitor);
  const bool same =
      Visible() && shown == FText && r.Left == FBounds.Left && r.Top == FBounds.Top && r.Width() == FBounds.Width();
  FText = shown;
  FTextFont = font;
  FRowHeight = rowHeight;
  FBounds = r;
  if (same) {
    Invalidate();
    return;
  }
  ActivateHint(r);
}

void TDocMapHintWindow::HideHint() {
  FText.clear();
  if (Visible()) Hide();
}

void TDocMapHintWindow::Paint() {
  TCanvas& c = Canvas();
  const TRect r = ClientRect();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::InfoBk)};
  c.FillRect(r);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::InfoText)};
  c.FrameRect(r);
  c.Font = FTextFont;
  c.Font.Color = GetSysColor(TSysColor::InfoText);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::InfoBk)};
  // Opaque, where the map draws the row's text.
  c.TextOutW(kBorder + 2, kBorder + (FRowHeight - c.TextExtentW(FText).cy) / 2, FText);
}
