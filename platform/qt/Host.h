// The toolkit side of a control: its widget and the forwarding of the
// widget's events to the control.  For the platform layer's own use.
#pragma once
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>

#include "platform/controls/Controls.h"
#include "platform/system/Clipboard.h"

class QLineEdit;
struct TWidgetHost;
class TForm;

// Runs a handler of the program from a toolkit callback (a signal): an
// error goes to the application's exception handler, never into the
// toolkit.
template <class F>
void CallProtected(F&& f) {
  try {
    f();
  } catch (...) {
    if (Application) Application->HandleException();
  }
}

// Mixed into every widget class that carries a control.
struct THostLink {
  TWidgetHost* Host = nullptr;
};

struct TWidgetHost {
  // Takes ownership of the widget.
  TWidgetHost(QWidget* widget, THostLink* link, bool selfPainted);
  virtual ~TWidgetHost();

  QWidget* Widget;
  THostLink* Link;
  TControl* Control = nullptr;
  // A self-painted control draws into Back; the widget shows Back.
  bool SelfPainted;
  // The back image and the part of the control it covers: all of it, or
  // for a control too large for one image, the part that is visible.
  TBitmap Back;
  TRect BackArea;
  TRect WantedBackArea() const;
  bool NeedsPaint = true;
  // The area to repaint (client coordinates) when NeedsPaint is set; empty
  // stands for everything.
  TRect Dirty;
  // The area the running paint repaints.
  TRect Painting;
  bool InPaint = false;
  bool PressedLeft = false;
  // A failed paint was reported; later failures stay silent until a paint
  // succeeds again.
  bool PaintErrorReported = false;
  // The data of the drag over the control, while one is.
  std::unique_ptr<TDataObject> DragData;
  // The caret: made, its size and place, how often it was hidden (it is
  // shown at 0), whether it is inverted into the back image now, and the
  // receiver of its blink timer.
  struct TCaret {
    bool Made = false;
    int32_t Width = 0, Height = 0;
    TPoint Pos;
    int32_t HideCount = 1;
    bool Drawn = false;
    bool BlinkOff = false;
    std::unique_ptr<TMessageTarget> Blinker;
  } Caret;
  void InvertCaret();
  // Takes the caret out of the back image (before painting into it) and
  // puts it back.
  void LiftCaret();
  void DropCaret();
  void RestartBlink();
  // The input method's text being composed and its cursor.
  std::u16string Preedit;
  int32_t PreeditCursor = 0;
  // Adds an area to repaint (null: everything).
  void AddDirty(const TRect* r);
  // A key event the control routed already at a field of its own (a combo
  // box's edit field) and that the field left: on its way up it passes the
  // control untouched, to the control's parents.
  const QEvent* PassingKey = nullptr;

  // Returns true when the event was consumed.
  virtual bool HandleEvent(QEvent* e);
  // HandleEvent in a protected block: an error goes to the application's
  // exception handler (never into the toolkit) and counts as consumed.
  bool HandleEventProtected(QEvent* e);
  void HandlePaint(QPaintEvent* e);
  // Runs the control's Paint into the back image when it was invalidated.
  void PaintBack();
  TCanvas& Canvas();
  // The canvas to measure text with before the control is painted: the
  // back image's, not sized to the control (a new control is as large as
  // a window until it is placed, and a picture of that size would be
  // made, filled and dropped for nothing).
  TCanvas& MeasuringCanvas() { return Back.Canvas(); }
  // Called by the control when it is attached.
  void Attach(TControl* control);

 protected:
  bool HandleKey(QEvent* e);
  bool HandleShortcutOverride(QEvent* e);
  // The control's own handling of a key-down along the route's steps: the
  // form's preview, the control's key-down, the character it may type,
  // Enter or Escape for the form's buttons, F1.  True when consumed.
  bool DeliverKeyDown(const TKeyStroke& k, const std::u16string& text, uint16_t steps, TForm* form);
  bool HandleDrag(QEvent* e);
};

template <class W>
class THostWidget : public W, public THostLink {
 public:
  template <class... A>
  explicit THostWidget(A&&... args) : W(std::forward<A>(args)...) {}

 protected:
  bool event(QEvent* e) override {
    if (Host && Host->HandleEventProtected(e)) return true;
    return W::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (Host && Host->SelfPainted) {
      try {
        Host->HandlePaint(e);
      } catch (...) {
        if (Application) Application->QueueException(std::current_exception());
      }
    } else {
      W::paintEvent(e);
    }
  }
};

// Makes a host for a new widget of class W.
template <class W, class... A>
std::unique_ptr<TWidgetHost> MakeHost(bool selfPainted, A&&... args) {
  auto* w = new THostWidget<W>(std::forward<A>(args)...);
  return std::make_unique<TWidgetHost>(w, w, selfPainted);
}

// A one-line text box selects its whole text when the focus comes to it
// from the keyboard (Tab, a label's letter, a control's own shortcut) or as
// its window opens, so that typing replaces the value shown; a click keeps
// the caret where it falls, and coming back to the window keeps what was
// selected when it was left.
void SelectTextOnEntry(QLineEdit* edit);

inline QWidget* WidgetOf(const TControl* c) { return c && c->Host() ? c->Host()->Widget : nullptr; }

// Gives a widget that takes the focus the Tab key's stop, or takes it away
// (a click still focuses it); a widget that never takes the focus stays so.
inline void SetTabFocus(QWidget* w, bool on) {
  const Qt::FocusPolicy policy = w->focusPolicy();
  if (policy == Qt::NoFocus) return;
  w->setFocusPolicy(on ? Qt::FocusPolicy(policy | Qt::TabFocus) : Qt::FocusPolicy(policy & ~Qt::TabFocus));
}
