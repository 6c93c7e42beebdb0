#include "platform/controls/HintWindow.h"

#include <QWidget>

#include "platform/base/SysUtils.h"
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
  TabStop = false;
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

void THintWindow::SetPointerPassesThrough(bool v) { Host()->Widget->setWindowFlag(Qt::WindowTransparentForInput, v); }

void THintWindow::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{Color() == clDefault ? GetSysColor(TSysColor::InfoBk) : Color()};
  c.FillRect(ClientRect());
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  c.Font = Font();
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOutW(2, 2, Utf8ToUtf16(Caption()));
  c.Brush.Style = TBrushStyle::bsSolid;
}
