/*
 * Drives the program's controls with made-up input at two levels. The control-level functions
 * build a Qt event and send it straight to the control's widget, while the system-level ones hand
 * keys or clicks to a window, so that Qt's own routing, shortcuts and menus take part. Events sent
 * directly are handled before the call returns, so a test can check the effect at once. Drags
 * replay a path of points as enter, move and drop or leave events; TScriptedDrag does this in
 * place of a real drag for as long as it lives.
 */
#include "platform/testing/TestInput.h"

#include "platform/testing/ClickFocus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "platform/controls/DragDrop.h"
#include "platform/qt/Host.h"
#include "platform/qt/QtClipboard.h"
#include "platform/testing/ClickFocus.h"
#include "platform/qt/QtKeys.h"

// The toolkit's own entry for simulated shortcut overrides (its test library
// uses it too).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);
// Its entry for key events that take the windowing system's own path.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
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

// Translates the buttons held according to the shift state; the keyboard modifiers in it go
// through QtFromShift instead.
Qt::MouseButtons HeldButtons(TShiftState s) {
  Qt::MouseButtons b;
  if (s & ssLeft) b |= Qt::LeftButton;
  if (s & ssRight) b |= Qt::RightButton;
  if (s & ssMiddle) b |= Qt::MiddleButton;
  return b;
}

// Shared by the mouse functions. x and y are relative to the control's widget, which must exist;
// the screen position is derived from them, so the real cursor plays no part. The event goes
// directly to this widget, even if another one covers the point.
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
  // Qt counts the pressed button among the held ones during a press: left pressed with ssRight in
  // shift gives left and right.
  SendMouse(c, QEvent::MouseButtonPress, QtButton(button), HeldButtons(shift) | QtButton(button), x, y, shift);
}

void SimulateMouseUp(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift) {
  // On release the button no longer counts as held, even if shift still names it.
  SendMouse(c, QEvent::MouseButtonRelease, QtButton(button), HeldButtons(shift) & ~QtButton(button), x, y, shift);
}

void SimulateMouseMove(TControl* c, int32_t x, int32_t y, TShiftState shift) {
  // A move has no button of its own; a drag with the button down is told by ssLeft in shift.
  SendMouse(c, QEvent::MouseMove, Qt::NoButton, HeldButtons(shift), x, y, shift);
}

void SimulateMouseLeave(TControl* c) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(WidgetOf(c), &e);
}

// Sends only the event, with the reason Qt uses when a pop-up opens or closes; the application's
// focus widget stays the same.
void SimulatePopupFocusChange(TControl* c, bool in) {
  QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::PopupFocusReason);
  QCoreApplication::sendEvent(WidgetOf(c), &e);
}

void SimulateClickFocus(TControl* c) {
  QWidget* w = WidgetOf(c);
  // StrongFocus and WheelFocus contain the ClickFocus bit and pass this test; a control that takes
  // focus by Tab alone does not.
  if (w && (w->focusPolicy() & Qt::ClickFocus)) w->setFocus(Qt::MouseFocusReason);
}

void SimulateClick(TControl* c, int32_t x, int32_t y, TShiftState shift) {
  SimulateMouseDown(c, TMouseButton::mbLeft, x, y, shift);
  SimulateMouseUp(c, TMouseButton::mbLeft, x, y, shift);
}

// Follows Qt's order for a double click: press, release, double click, release. The second press
// arrives as the double click itself, so the control sees one plain press, not two.
void SimulateDblClick(TControl* c, int32_t x, int32_t y, TShiftState shift) {
  SimulateClick(c, x, y, shift);
  SendMouse(c, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y, shift);
  SimulateMouseUp(c, TMouseButton::mbLeft, x, y, shift);
}

// The delta is an angle in eighths of a degree, so 120 is 15 degrees, one notch of a usual wheel;
// positive turns away from the user. The pixel delta stays empty.
void SimulateWheel(TControl* c, int32_t delta, int32_t x, int32_t y, TShiftState shift) {
  QWidget* w = WidgetOf(c);
  const QPointF local(x, y);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), HeldButtons(shift), QtFromShift(shift),
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

namespace {
// Shared by the control-level key functions. A ch of 0 gives an event without text, as for keys
// that type nothing.
void SendKey(TControl* c, QEvent::Type type, uint16_t vk, TShiftState shift, char16_t ch, bool keypad = false) {
  QWidget* w = WidgetOf(c);
  const QString text = ch ? QString(QChar(ch)) : QString();
  Qt::KeyboardModifiers mods = QtFromShift(shift);
  // Numeric pad codes from VK_NUMPAD0 to VK_DIVIDE and VK_CLEAR carry the keypad modifier by
  // themselves. Other keys need the keypad argument, since their code alone does not tell which
  // block they were pressed on.
  if ((vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || vk == VK_CLEAR || keypad) mods |= Qt::KeypadModifier;
  QKeyEvent e(type, QtKeyFromVirtualKey(vk), mods, text);
  QCoreApplication::sendEvent(w, &e);
}
}  // namespace

void SimulateKeyDown(TControl* c, uint16_t vk, TShiftState shift, char16_t ch) {
  SendKey(c, QEvent::KeyPress, vk, shift, ch);
}

// A dead key types nothing yet, so both events have empty text; a control must not insert anything
// for them.
void SimulateDeadKey(TControl* c) {
  QWidget* w = WidgetOf(c);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Dead_Acute, Qt::NoModifier, QString());
  QCoreApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Dead_Acute, Qt::NoModifier, QString());
  QCoreApplication::sendEvent(w, &up);
}

void SimulateKeyUp(TControl* c, uint16_t vk, TShiftState shift) { SendKey(c, QEvent::KeyRelease, vk, shift, 0); }

void SimulateKeypadKeyDown(TControl* c, uint16_t vk, TShiftState shift) {
  SendKey(c, QEvent::KeyPress, vk, shift, 0, true);
}

void SimulateKeypadKeyUp(TControl* c, uint16_t vk, TShiftState shift) {
  SendKey(c, QEvent::KeyRelease, vk, shift, 0, true);
}

// The release goes to the same control, so c must outlive the handling of the press. For a key
// that may close its window use SimulateSystemKey, which looks for the window again.
void SimulateKey(TControl* c, uint16_t vk, TShiftState shift, char16_t ch) {
  SendKey(c, QEvent::KeyPress, vk, shift, ch);
  SendKey(c, QEvent::KeyRelease, vk, shift, ch);
}

void SimulateWheelHorz(TControl* c, int32_t delta, int32_t x, int32_t y, TShiftState shift) {
  QWidget* w = WidgetOf(c);
  const QPointF local(x, y);
  // The toolkit counts a turn to the left as positive.
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(-delta, 0), HeldButtons(shift), QtFromShift(shift),
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

// The whole text travels in one key press with key code 0 and no release, so handlers that look at
// the key code find none.
void SimulateText(TControl* c, std::u16string_view text) {
  QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier,
              QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  QCoreApplication::sendEvent(WidgetOf(c), &e);
}

// An input method's step: preedit is the text still being composed and cursor the position in it.
// An empty commit adds no commit string; an empty preedit with a commit finishes the composition.
void SimulateInputMethod(TControl* c, std::u16string_view preedit, int32_t cursor, std::u16string_view commit) {
  QList<QInputMethodEvent::Attribute> attrs;
  // The length of 1 makes the cursor visible; 0 would hide it.
  attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1, QVariant());
  QInputMethodEvent e(QString::fromUtf16(preedit.data(), static_cast<qsizetype>(preedit.size())), attrs);
  if (!commit.empty()) e.setCommitString(QString::fromUtf16(commit.data(), static_cast<qsizetype>(commit.size())));
  QCoreApplication::sendEvent(WidgetOf(c), &e);
}

namespace {

Qt::DropActions ActionsOf(uint32_t effects) {
  Qt::DropActions a;
  if (effects & deCopy) a |= Qt::CopyAction;
  if (effects & deMove) a |= Qt::MoveAction;
  if (effects & deLink) a |= Qt::LinkAction;
  return a;
}

// Plays a whole drag over one widget and returns the effect the target chose, or deNone. The first
// point enters, the others move and the last is where the drop happens. md must stay alive during
// the call, because the events only point to it.
uint32_t DragMime(const QMimeData* md, uint32_t allowed, TControl* target, const std::vector<TPoint>& path,
                  TShiftState shift, bool drop) {
  QWidget* w = WidgetOf(target);
  // A widget that does not accept drops would not be offered a real drag, so no event is sent to
  // it.
  if (!w || path.empty() || !w->acceptDrops()) return deNone;
  const Qt::DropActions actions = ActionsOf(allowed);
  const Qt::KeyboardModifiers mods = QtFromShift(shift);
  QDragEnterEvent enter(QPoint(path[0].X, path[0].Y), actions, md, Qt::LeftButton, mods);
  QCoreApplication::sendEvent(w, &enter);
  // After a refused enter the target gets no moves, no leave and no drop.
  if (!enter.isAccepted()) return deNone;
  bool canDrop = enter.dropAction() != Qt::IgnoreAction;
  for (size_t i = 1; i < path.size(); ++i) {
    QDragMoveEvent move(QPoint(path[i].X, path[i].Y), actions, md, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w, &move);
    // Only the answer to the latest point counts: a path refused at its second point and accepted
    // at its third can still drop. With a single point the answer to the enter decides.
    canDrop = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
  }
  // Without a drop the target still gets a leave, so it can remove the marks it drew while the
  // drag was over it.
  if (!drop || !canDrop) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(w, &leave);
    return deNone;
  }
  QDropEvent dropEvent(QPointF(path.back().X, path.back().Y), actions, md, Qt::LeftButton, mods);
  QCoreApplication::sendEvent(w, &dropEvent);
  if (!dropEvent.isAccepted()) return deNone;
  // The mask keeps an action the source did not allow out of the result: a move chosen when only
  // deCopy is allowed does not give deMove.
  switch (dropEvent.dropAction()) {
    case Qt::CopyAction: return deCopy & allowed;
    case Qt::MoveAction: return deMove & allowed;
    case Qt::LinkAction: return deLink & allowed;
    default: return deNone;
  }
}

}  // namespace

uint32_t SimulateDataDrag(const TDataObject& data, uint32_t allowed, TControl* target, const std::vector<TPoint>& path,
                          TShiftState shift, bool drop) {
  // Owned here and released after the drag has ended, since DragMime does not take it over.
  std::unique_ptr<QMimeData> md(MakeMimeData(data));
  return DragMime(md.get(), allowed, target, path, shift, drop);
}

uint32_t SimulateForeignDrop(TControl* target, TPoint pos, const TMimeItems& items, uint32_t allowed,
                             TShiftState shift) {
  // Built from raw MIME items, not through MakeMimeData, so the target has to read it as data from
  // another program.
  QMimeData md;
  for (const auto& [mime, bytes] : items)
    md.setData(QString::fromStdString(mime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return DragMime(&md, allowed, target, {pos}, shift, true);
}

// Replaces the drag runner, so a drag started by a control follows the scripted path to target.
// The path is copied, but this object and target are held by pointer; both must live until the
// runner is cleared.
TScriptedDrag::TScriptedDrag(TControl* target, std::vector<TPoint> path, TShiftState shift, bool drop) {
  SetDragRunner([this, target, path, shift, drop](TControl*, const TDataObject& data, uint32_t allowed) {
    // Counted before the drag is played, so a refused drag counts too.
    ++Drags;
    return SimulateDataDrag(data, allowed, target, path, shift, drop);
  });
}

// Clears the runner instead of putting an earlier one back, so scripted drags should not overlap.
// It must go here, because the runner uses this object.
TScriptedDrag::~TScriptedDrag() { SetDragRunner(nullptr); }
// The helper widget is created on the first call, which therefore needs the application object.
void ResetSimulatedKeyboardState() {
  // The toolkit's shortcut override (which sees every simulated key press
  // first) is where it takes the modifier state from: one without modifiers,
  // to a widget of its own, puts the state back.
  static QWidget* sink = new QWidget;  // lives as long as the application
  qt_sendShortcutOverrideEvent(sink, 0, Qt::Key_unknown, Qt::NoModifier);
}

namespace {
// Finds the window that a key from the system would reach: the focus window, or the active one
// when the focus window is hidden or missing. Null when there is neither.
QWindow* FocusWindow() {
  QWindow* focus = QGuiApplication::focusWindow();
  // The offscreen platform leaves the focus on a pop-up menu that the
  // keyboard opened after it hid; a desktop gives it back to the active
  // window.
  if (focus && !focus->isVisible())
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active->windowHandle();
  if (focus) return focus;
  if (QWidget* active = QApplication::activeWindow()) return active->windowHandle();
  return nullptr;
}
}  // namespace

// Returns false when no window can take the key, true once it was sent, whatever the program did
// with it. With vk 0 only the text counts.
bool SimulateSystemKey(uint16_t vk, TShiftState shift, std::u16string_view text) {
  QWindow* window = FocusWindow();
  if (!window) return false;
  const QString typed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  Qt::KeyboardModifiers mods = QtFromShift(shift);
  if ((vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || vk == VK_CLEAR) mods |= Qt::KeypadModifier;
  const int key = vk ? QtKeyFromVirtualKey(vk) : 0;
  qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, typed);
  // The window may have gone with the press (a key that closes it).
  if (QWindow* still = FocusWindow()) qt_handleKeyEvent(still, QEvent::KeyRelease, key, mods, typed);
  return true;
}

// Sends to the form's own window, wherever the focus is. The window must already exist natively
// and survive the press, since it is not looked up again; the keypad modifier is not added here.
void SimulateSystemKeyTo(TControl* form, uint16_t vk, TShiftState shift, std::u16string_view text) {
  QWindow* window = WidgetOf(form)->window()->windowHandle();
  const QString typed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  const int key = vk ? QtKeyFromVirtualKey(vk) : 0;
  qt_handleKeyEvent(window, QEvent::KeyPress, key, QtFromShift(shift), typed);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key, QtFromShift(shift), typed);
}

void DeactivateWindows() { QApplication::setActiveWindow(nullptr); }

bool SimulateSystemAltGrKey(std::u16string_view text) {
  QWindow* window = FocusWindow();
  if (!window || text.empty()) return false;
  const QString typed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  // The key is the character's own code, as the toolkit names keys of
  // characters.
  const int key = typed.at(0).toUpper().unicode();
  // "q" gives key 0x51 with the text "q"; "@" has no upper case and keeps 0x40. Only the first
  // UTF-16 unit picks the key. The modifier is the group switch alone, so the press does not look
  // like Ctrl+Alt.
  qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::GroupSwitchModifier, typed);
  if (QWindow* still = FocusWindow()) qt_handleKeyEvent(still, QEvent::KeyRelease, key, Qt::GroupSwitchModifier, typed);
  return true;
}

bool MenuBarActive(TControl* form) {
  QMenuBar* bar = WidgetOf(form)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar) return false;
  // The last test accepts a pop-up of any kind, not only a menu opened from this bar.
  return bar->hasFocus() || bar->activeAction() != nullptr || QApplication::activePopupWidget() != nullptr;
}

// The title's rectangle in the form widget's coordinates, with right and bottom just past it: a 40
// x 20 title at (10, 0) gives 10, 0, 50, 20. Without a menu bar, or with an index out of range, it
// is empty.
TRect MenuBarTitleRect(TControl* form, int index) {
  QMenuBar* bar = WidgetOf(form)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar || index < 0 || index >= bar->actions().size()) return TRect{};
  const QRect r = bar->actionGeometry(bar->actions().at(index));
  const QPoint at = bar->mapTo(WidgetOf(form), r.topLeft());
  return TRect{at.x(), at.y(), at.x() + r.width(), at.y() + r.height()};
}

// Clicks the middle of a title through the native window, so Qt finds the menu bar itself. True
// means the click was sent, not that a menu opened.
bool SimulateMenuBarClick(TControl* form, int index) {
  QMenuBar* bar = WidgetOf(form)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar || index < 0 || index >= bar->actions().size()) return false;
  const QPoint at = bar->actionGeometry(bar->actions().at(index)).center();
  QWindow* window = bar->window()->windowHandle();
  if (!window) return false;
  const QPointF local = bar->mapTo(bar->window(), at);
  const QPointF global = bar->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  // The release lands on the open menu's title and leaves it open.
  QWidget* popup = QApplication::activePopupWidget();
  QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  if (popup) {
    // An open pop-up receives the mouse in a real session, so the release goes to it, with the
    // same screen point expressed in its own coordinates.
    const QPointF inPopup = popup->mapFromGlobal(global);
    QMouseEvent onPopup(QEvent::MouseButtonRelease, inPopup, inPopup, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &onPopup);
  } else {
    QCoreApplication::sendEvent(window, &release);
  }
  return true;
}

bool PopupMenuOpen() { return QApplication::activePopupWidget() != nullptr; }

// The focus may sit on a widget inside a control, so the search climbs the parents to the first
// one linked to a control. Null when nothing has the focus or no parent is linked.
TControl* FocusedControl() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* link = dynamic_cast<THostLink*>(w); link && link->Host && link->Host->Control) return link->Host->Control;
  return nullptr;
}

void SetSimulatedCursorPos(TPoint screen) { QCursor::setPos(screen.X, screen.Y); }
