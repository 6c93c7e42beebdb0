/*
 * Implements a self-painted pair of arrow buttons and a scroll bar built on Qt's QScrollBar. In
 * the scroll bar, the F fields hold the range, page and position, and Sync copies them to the
 * widget. User input travels the other way: the widget reports an action, CodeFor translates it,
 * DoScroll works out and stores the new position, and OnChange follows if it moved. Positions set
 * by code skip both events.
 */
#include "platform/controls/ComCtrls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/system/SystemInfo.h"
#include "platform/base/SysUtils.h"
#include "platform/qt/Host.h"

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  // Clicking the arrows must not take the keyboard away from the control that has it.
  Host()->Widget->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 17, 21);
}

void TUpDown::ArrowClick(TUDBtnType button) {
  if (OnArrowClick) OnArrowClick(this, button);
}

void TUpDown::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // The split is the same as in Paint: at a height of 21 the upper button covers y 0 to 9 and the
  // lower one starts at 10.
  if (button == TMouseButton::mbLeft) ArrowClick(y < Height() / 2 ? TUDBtnType::btNext : TUDBtnType::btPrev);
}

void TUpDown::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = GetSysColor(TSysColor::BtnFace);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(ClientRect());
  const int32_t w = Width(), h = Height(), half = h / 2;
  c.Pen.Color = GetSysColor(TSysColor::BtnShadow);
  c.FrameRect(Rect(0, 0, w, half));
  c.FrameRect(Rect(0, half, w, h));
  c.Brush.Color = EnabledWithParents() ? GetSysColor(TSysColor::BtnText) : GetSysColor(TSysColor::GrayText);
  c.Pen.Color = c.Brush.Color;
  // The arrow size follows the smaller side of a button but is at least 2. At 17 by 21, half is
  // 10, cx is 8 and a is 2, so the upper arrow has its base from 6 to 10 at y 6 and its tip at y
  // 4.
  const int32_t cx = w / 2, a = std::max(2, std::min(w, half) / 4);
  c.Polygon({{cx - a, half / 2 + a / 2}, {cx + a, half / 2 + a / 2}, {cx, half / 2 - a / 2}});
  c.Polygon({{cx - a, half + half / 2 - a / 2}, {cx + a, half + half / 2 - a / 2}, {cx, half + half / 2 + a / 2}});
}

// ---------------------------------------------------------------- TScrollBar

namespace {
// The cast is unchecked. It holds for a TScrollBar, whose constructor creates its host with a
// TScrollBarWidget, and must not be used on other controls.
QScrollBar* Bar(const TControl* c) { return static_cast<QScrollBar*>(c->Host()->Widget); }

// The keys of a scroll bar that has the keyboard, whichever way it lies:
// Right and Down a line on, Left and Up a line back, Page Down and Page Up
// a page, Home and End to the ends.  (The toolkit's scroll bar turns the
// arrows round, as its wheel needs.)
class TScrollBarWidget : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    SliderAction action = SliderNoAction;
    // The keypad flag is masked out so that the arrows of the numeric pad work too. With Shift,
    // Ctrl or Alt held, the key goes to the toolkit's own handling.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) switch (e->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: action = SliderSingleStepAdd; break;
        case Qt::Key_Left:
        case Qt::Key_Up: action = SliderSingleStepSub; break;
        case Qt::Key_PageDown: action = SliderPageStepAdd; break;
        case Qt::Key_PageUp: action = SliderPageStepSub; break;
        case Qt::Key_Home: action = SliderToMinimum; break;
        case Qt::Key_End: action = SliderToMaximum; break;
        default: break;
      }
    if (action == SliderNoAction) return QScrollBar::keyPressEvent(e);
    // Triggering the action emits actionTriggered, so keys take the same path through DoScroll as
    // the mouse.
    triggerAction(action);
    e->accept();
  }
  // With the keyboard, a focus frame shows where it is.
  void paintEvent(QPaintEvent* e) override {
    QScrollBar::paintEvent(e);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so taking
    // off 2 at the right and bottom leaves the same one-pixel margin as on the left and top.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
};

// Both orientations share the codes: Up means towards the minimum and Down towards the maximum,
// also for a horizontal bar. Unlisted actions become scEndScroll, which leaves the position as it
// is.
TScrollCode CodeFor(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return TScrollCode::scLineDown;
    case QAbstractSlider::SliderSingleStepSub: return TScrollCode::scLineUp;
    case QAbstractSlider::SliderPageStepAdd: return TScrollCode::scPageDown;
    case QAbstractSlider::SliderPageStepSub: return TScrollCode::scPageUp;
    case QAbstractSlider::SliderToMinimum: return TScrollCode::scTop;
    case QAbstractSlider::SliderToMaximum: return TScrollCode::scBottom;
    case QAbstractSlider::SliderMove: return TScrollCode::scTrack;
    default: return TScrollCode::scEndScroll;
  }
}
}  // namespace

TScrollBar::TScrollBar(TComponent* owner, TScrollBarKind kind)
    : TWinControl(owner, MakeHost<TScrollBarWidget>(
                             false, kind == TScrollBarKind::sbHorizontal ? Qt::Horizontal : Qt::Vertical)),
      FKind(kind) {
  QScrollBar* b = Bar(this);
  b->setRange(0, 100);
  // Qt emits this signal after moving the slider position but before taking it over as the value,
  // so the handler can still decide where the slider goes.
  QObject::connect(b, &QAbstractSlider::actionTriggered, [this](int action) {
    if (action == QAbstractSlider::SliderNoAction) return;
    CallProtected([&] {
      const int32_t track = Bar(this)->sliderPosition();
      // Remembered before DoScroll so that OnChange runs only for a real move, not for a line down
      // at the end of the range.
      const int32_t before = Position();
      DoScroll(CodeFor(action), track);
      // Keep the slider where DoScroll put the position.
      Bar(this)->setSliderPosition(Position());
      if (Position() != before && OnChange) OnChange(this);
    });
  });
}

void TScrollBar::SetKind(TScrollBarKind kind) {
  FKind = kind;
  Bar(this)->setOrientation(kind == TScrollBarKind::sbHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TScrollBar::Sync() {
  QScrollBar* b = Bar(this);
  // Without the blocker, setting the range and value would send the widget's signals as if the
  // user had scrolled.
  const QSignalBlocker block(b);
  // The toolkit's range excludes the page; ours includes it.
  b->setRange(FMin, FPage ? std::max(FMin, FMax - FPage + 1) : FMax);
  b->setPageStep(std::max(1, FPage));
  b->setValue(FPosition);
}

void TScrollBar::SetPosition(int32_t v) { SetParams(v, FMin, FMax); }

void TScrollBar::SetParams(int32_t position, int32_t min, int32_t max) {
  // std::clamp needs limits in order, so a maximum below the minimum is raised to it: position 5
  // with limits 10 and 3 ends as 10, 10 and 10.
  if (max < min) max = min;
  FMin = min;
  FMax = max;
  FPosition = std::clamp(position, min, max);
  Sync();
}

void TScrollBar::SetPageSizeRaw(int32_t n) {
  FPage = std::max(0, n);
  Sync();
  Invalidate();
}

int64_t TScrollBar::ScrollTarget(TScrollCode code, int32_t trackPos) const {
  // The 64-bit sum cannot overflow when a step is added near the ends of the 32-bit range;
  // DoScroll narrows it afterwards.
  int64_t pos = Position();
  switch (code) {
    case TScrollCode::scLineUp: pos -= SmallChange; break;
    case TScrollCode::scLineDown: pos += SmallChange; break;
    case TScrollCode::scPageUp: pos -= LargeChange; break;
    case TScrollCode::scPageDown: pos += LargeChange; break;
    case TScrollCode::scPosition:
    case TScrollCode::scTrack: pos = trackPos; break;
    case TScrollCode::scTop: pos = Min(); break;
    case TScrollCode::scBottom: pos = Max(); break;
    case TScrollCode::scEndScroll: break;
  }
  return pos;
}

void TScrollBar::DoScroll(TScrollCode code, int32_t trackPos) {
  int32_t pos = static_cast<int32_t>(std::clamp<int64_t>(ScrollTarget(code, trackPos), INT32_MIN, INT32_MAX));
  // The handler runs before the position is stored and may be given a value outside the range: a
  // page of 10 down from 95 passes 105 even when Max is 100.
  if (OnScroll) OnScroll(this, code, pos);
  // The limits are read again here, so a range changed by the OnScroll handler already counts.
  SetParams(std::clamp(pos, Min(), Max()), Min(), Max());
}

// A scroll bar a form places is one of its fields (a slider): Tab and its
// label's letter reach it and the arrow keys move it.  A click on it leaves
// the keyboard where it was, as on a window's own scroll bars.
void TScrollBar::Loaded() {
  TWinControl::Loaded();
  if (TabStop()) Bar(this)->setFocusPolicy(Qt::TabFocus);
}

bool TScrollBar::SetProperty(const std::string& name, const TPropValue& v) {
  const bool isInt = v.Kind == TPropValue::vkInteger;
  // Each comma expression performs the setting and then returns true for "handled". Values are
  // applied against the current others, so the order matters: a Position of 150 is cut to 100
  // while Max is still 100.
  if (isInt && SameText(name, "Min")) return SetParams(Position(), static_cast<int32_t>(v.Int), Max()), true;
  if (isInt && SameText(name, "Max")) return SetParams(Position(), Min(), static_cast<int32_t>(v.Int)), true;
  if (isInt && SameText(name, "Position")) return SetPosition(static_cast<int32_t>(v.Int)), true;
  if (isInt && SameText(name, "SmallChange")) return SmallChange = static_cast<int16_t>(v.Int), true;
  if (isInt && SameText(name, "LargeChange")) return LargeChange = static_cast<int16_t>(v.Int), true;
  if (isInt && SameText(name, "PageSize")) return SetPageSizeRaw(static_cast<int32_t>(v.Int)), true;
  if (v.Kind == TPropValue::vkIdent && SameText(name, "Kind"))
    return SetKind(SameText(v.Str, "sbVertical") ? TScrollBarKind::sbVertical : TScrollBarKind::sbHorizontal), true;
  // Names not known here, and known ones with a value of the wrong kind, are left to the base
  // class.
  return TWinControl::SetProperty(name, v);
}
