#include "platform/testing/TestInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/qt/Host.h"
#include "platform/qt/QtKeys.h"

// The toolkit's own entry for simulated shortcut overrides (its test library
// uses it too).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);
QT_END_NAMESPACE

namespace {

Qt::MouseButton QtButton(TMouseButton b) {
  switch (b) {
    case TMouseButton::mbRight: return Qt::RightButton;
    case TMouseButton::mbMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

Qt::MouseButtons HeldButtons(TShiftState s) {
  Qt::MouseButtons b;
  if (s & ssLeft) b |= Qt::LeftButton;
  if (s & ssRight) b |= Qt::RightButton;
  if (s & ssMiddle) b |= Qt::MiddleButton;
  return b;
}

void SendMouse(TControl* c, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int32_t x, int32_t y,
               TShiftState shift) {
  QWidget* w = WidgetOf(c);
  const QPointF local(x, y);
  const QPointF global = w->mapToGlobal(local);
  QMouseEvent e(type, local, local, global, button, held, QtFromShift(shift));
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

void SimulateMouseDown(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift) {
  SendMouse(c, QEvent::MouseButtonPress, QtButton(button), HeldButtons(shift) | QtButton(button), x, y, shift);
}

void SimulateMouseUp(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift) {
  SendMouse(c, QEvent::MouseButtonRelease, QtButton(button), HeldButtons(shift) & ~QtButton(button), x, y, shift);
}

void SimulateMouseMove(TControl* c, int32_t x, int32_t y, TShiftState shift) {
  SendMouse(c, QEvent::MouseMove, Qt::NoButton, HeldButtons(shift), x, y, shift);
}

void SimulateMouseLeave(TControl* c) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(WidgetOf(c), &e);
}

void SimulateClick(TControl* c, int32_t x, int32_t y, TShiftState shift) {
  SimulateMouseDown(c, TMouseButton::mbLeft, x, y, shift);
  SimulateMouseUp(c, TMouseButton::mbLeft, x, y, shift);
}

void SimulateDblClick(TControl* c, int32_t x, int32_t y, TShiftState shift) {
  SimulateClick(c, x, y, shift);
  SendMouse(c, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y, shift);
  SimulateMouseUp(c, TMouseButton::mbLeft, x, y, shift);
}

void SimulateWheel(TControl* c, int32_t delta, int32_t x, int32_t y, TShiftState shift) {
  QWidget* w = WidgetOf(c);
  const QPointF local(x, y);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), HeldButtons(shift), QtFromShift(shift),
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

namespace {
void SendKey(TControl* c, QEvent::Type type, uint16_t vk, TShiftState shift, char16_t ch) {
  QWidget* w = WidgetOf(c);
  const QString text = ch ? QString(QChar(ch)) : QString();
  Qt::KeyboardModifiers mods = QtFromShift(shift);
  if ((vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || vk == VK_CLEAR) mods |= Qt::KeypadModifier;
  QKeyEvent e(type, QtKeyFromVirtualKey(vk), mods, text);
  QCoreApplication::sendEvent(w, &e);
}
}  // namespace

void SimulateKeyDown(TControl* c, uint16_t vk, TShiftState shift, char16_t ch) {
  SendKey(c, QEvent::KeyPress, vk, shift, ch);
}

void SimulateKeyUp(TControl* c, uint16_t vk, TShiftState shift) { SendKey(c, QEvent::KeyRelease, vk, shift, 0); }

void SimulateKey(TControl* c, uint16_t vk, TShiftState shift, char16_t ch) {
  SendKey(c, QEvent::KeyPress, vk, shift, ch);
  SendKey(c, QEvent::KeyRelease, vk, shift, ch);
}

void ResetSimulatedKeyboardState() {
  // The toolkit's shortcut override (which sees every simulated key press
  // first) is where it takes the modifier state from: one without modifiers,
  // to a widget of its own, puts the state back.
  static QWidget* sink = new QWidget;  // lives as long as the application
  qt_sendShortcutOverrideEvent(sink, 0, Qt::Key_unknown, Qt::NoModifier);
}
