/*
 * Sizes, shows and paints a small top-level text window that appears without taking the
 * activation. CalcHintSize measures a text, ActivateHint places and shows the window, and Paint
 * draws the caption. Measuring and painting share WrapTextLines, the font and Border, so they must
 * change together or text may be cut off.
 */
#include "platform/controls/HintWindow.h"

#include <QWidget>

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/graphics/TextFit.h"
#include "platform/system/SystemInfo.h"
#include "platform/qt/Host.h"

namespace {
std::unique_ptr<TWidgetHost> MakeHintHost() {
  auto* w = new THostWidget<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  return std::make_unique<TWidgetHost>(w, w, true);
}
}  // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner, MakeHintHost()) {
  SetTabStop(false);
  SetFocusable(false);
  Host()->Widget->hide();
}

void THintWindow::ActivateHint(const TRect& r) {
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  Show();
  Invalidate();
}

void THintWindow::SetVisible(bool v) {
  // A top-level window: shown without a parent.
  TControl::SetVisible(v);
  Host()->Widget->setVisible(v);
}

// Qt hides a shown window when its flags change, so set this before ActivateHint.
void THintWindow::SetPointerPassesThrough(bool v) { Host()->Widget->setWindowFlag(Qt::WindowTransparentForInput, v); }

TSize THintWindow::CalcHintSize(const std::string& text, int32_t maxTextWidth) {
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.Canvas();
  c.Font = Font();
  const int32_t lineHeight = c.TextMetrics().Height;
  int32_t widest = 0;
  const std::vector<std::string> lines = WrapTextLines(c, text, maxTextWidth);
  for (const std::string& line : lines) widest = std::max(widest, c.TextWidth(line));
  return TSize{widest + 2 * Border, static_cast<int32_t>(lines.size()) * lineHeight + 2 * Border};
}

void THintWindow::Paint() {
  TCanvas& c = Canvas();
  // The fill comes before OnPaint, so a handler draws on a ready background and replaces only the
  // caption.
  c.Brush = TBrushSpec{Color() == clDefault ? GetSysColor(TSysColor::InfoBk) : Color()};
  c.FillRect(ClientRect());
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  c.Font = Font();
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t lineHeight = c.TextMetrics().Height;
  int32_t y = Border;
  for (const std::string& line : WrapTextLines(c, Caption(), ClientWidth() - 2 * Border)) {
    c.TextOut(Border, y, line);
    y += lineHeight;
  }
  c.Brush.Style = TBrushStyle::bsSolid;
}
