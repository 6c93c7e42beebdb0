/*
 * Joins controls to toolkit widgets. Each TControl has a TWidgetHost, which receives the widget's
 * events, turns them into virtual calls such as MouseDown or KeyDown, and keeps the back image
 * that self-painted controls draw into. Invalidate adds to the host's dirty area, PaintBack later
 * runs Paint on it, and HandlePaint copies the result to the screen. Caret and scrolling work
 * directly on that image, so the caret has to be lifted before pixels change and put back after.
 * Keys are routed once, at the control they reach first, before its parents see them. TWinControl
 * places children by anchors and docking.
 */
#include "platform/controls/Controls.h"

#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyleHints>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/Assert.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/Forms.h"
#include "platform/controls/KeyRouting.h"
#include "platform/input/KeyState.h"
#include "platform/input/Keys.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "platform/qt/Host.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtGraphics.h"
#include "platform/qt/QtKeys.h"

namespace {

// Colour identifiers that form data may name.
bool ColorFromIdent(const std::string& id, TColor& c) {
  // Colours have blue in the high byte and red in the low one: clRed is 0x0000FF and clBlue
  // 0xFF0000. The names for system colours give fixed values here, not what GetSysColor returns.
  static const std::pair<const char*, TColor> kColors[] = {
      {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
      {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
      {"clBtnFace", 0xF0F0F0}, {"clWindow", 0xFFFFFF}, {"clWindowText", 0x000000},
      {"clBtnText", 0x000000}, {"clHighlight", 0xD77800}, {"clHighlightText", 0xFFFFFF},
      {"clGrayText", 0x6D6D6D}, {"clBtnShadow", 0xA0A0A0}, {"clBtnHighlight", 0xFFFFFF},
      {"clInfoBk", 0xE1FFFF}, {"clInfoText", 0x000000}, {"clMenu", 0xF0F0F0}, {"clMenuText", 0x000000},
      {"clNone", clNone}, {"clDefault", clDefault}};
  for (auto& [name, value] : kColors)
    if (SameText(name, id)) {
      c = value;
      return true;
    }
  return false;
}

bool ColorFromValue(const TPropValue& v, TColor& c) {
  if (v.Kind == TPropValue::vkInteger) {
    c = static_cast<TColor>(v.Int);
    return true;
  }
  return v.Kind == TPropValue::vkIdent && ColorFromIdent(v.Str, c);
}

TMouseButton ButtonFromQt(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::mbRight;
  if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

TShiftState ShiftFromMouse(const QMouseEvent* e) {
  // The toolkit's button set already includes a button being pressed and no longer includes one
  // being released, so a left release comes without ssLeft.
  TShiftState s = ShiftFromQt(e->modifiers());
  if (e->buttons() & Qt::LeftButton) s |= ssLeft;
  if (e->buttons() & Qt::RightButton) s |= ssRight;
  if (e->buttons() & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

uint32_t EffectsOf(Qt::DropActions a) {
  uint32_t e = deNone;
  if (a & Qt::CopyAction) e |= deCopy;
  if (a & Qt::MoveAction) e |= deMove;
  if (a & Qt::LinkAction) e |= deLink;
  return e;
}

Qt::DropAction ActionOf(uint32_t effect) {
  // An effect may hold several bits but an action is one: move goes before copy, and copy before
  // link.
  if (effect & deMove) return Qt::MoveAction;
  if (effect & deCopy) return Qt::CopyAction;
  if (effect & deLink) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// The effect the keys ask for, within what the source allows: Ctrl copies,
// Shift moves, both link; without keys a move when allowed.
uint32_t ProposedEffect(TShiftState shift, uint32_t allowed) {
  uint32_t want = deNone;
  if ((shift & ssCtrl) && (shift & ssShift))
    want = deLink;
  else if (shift & ssCtrl)
    want = deCopy;
  else if (shift & ssShift)
    want = deMove;
  // A wish the source does not allow falls back to the general order. Shift with a source that
  // allows copy and link wants a move, which is not allowed, and ends as a copy.
  if (want & allowed) return want;
  if (allowed & deMove) return deMove;
  if (allowed & deCopy) return deCopy;
  return allowed & deLink;
}

}  // namespace

bool TPropValue::HasName(std::string_view n) const {
  return std::any_of(Names.begin(), Names.end(), [&](const std::string& s) { return SameText(s, n); });
}

// ---------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  // The owner keeps its components in the order of creation; the destructor goes through them
  // backwards.
  if (owner) owner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go first, the newest first.
  while (!FComponents.empty()) {
    // Taken off the list and cut from its owner before the delete, so that its own destructor does
    // not search the list being emptied here. The list is read anew in each round, so a component
    // that deletes others on its way is no problem.
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    c->FOwner = nullptr;
    delete c;
  }
  if (FOwner) std::erase(FOwner->FComponents, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // An empty name finds nothing; otherwise it would match the first component without a name. The
  // search covers the direct components, not those they own in turn.
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

// The end of the SetProperty chain: overrides handle their own names and pass the rest down to
// here. False means that no class knew the name or that the value had the wrong kind.
bool TComponent::SetProperty(const std::string& name, const TPropValue& value) {
  if (SameText(name, "Tag") && value.Kind == TPropValue::vkInteger) {
    Tag = static_cast<intptr_t>(value.Int);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- host

namespace {

// Areas that do not meet give a rectangle with negative width or height, which IsEmpty catches;
// test with it before using the result.
TRect Intersection(const TRect& a, const TRect& b) {
  return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
              std::min(a.Bottom, b.Bottom));
}

bool IsEmpty(const TRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

// An empty rectangle adds nothing. Without these tests an empty one at 0, 0 would stretch the
// union to the corner.
TRect UnionOf(const TRect& a, const TRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Receives the blink timer of a caret.
class TCaretBlinker : public TMessageTarget {
 public:
  explicit TCaretBlinker(std::function<void()> tick) : FTick(std::move(tick)) {}
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_TIMER) FTick();
  }

 private:
  std::function<void()> FTick;
};

// Half of the system's blink cycle; 0 when the caret does not blink.
uint32_t CaretBlinkTime() {
  // The toolkit gives the time of a full cycle, on and off: 1000 becomes a timer of 500.
  const int t = QGuiApplication::styleHints()->cursorFlashTime();
  return t > 0 ? static_cast<uint32_t>(t / 2) : 0;
}

}  // namespace

TWidgetHost::TWidgetHost(QWidget* widget, THostLink* link, bool selfPainted)
    : Widget(widget), Link(link), SelfPainted(selfPainted) {
  // The link leads from the widget back to its host; the destructor clears it before deleting the
  // widget, so events sent during the deletion find no host.
  Link->Host = this;
  if (SelfPainted) {
    // The back image covers what is shown, so the toolkit need not clear the background first,
    // which would flicker.
    Widget->setAttribute(Qt::WA_OpaquePaintEvent);
    Widget->setAttribute(Qt::WA_NoSystemBackground);
    Widget->setAttribute(Qt::WA_InputMethodEnabled);
    // Self-painted controls follow the pointer (hot parts, links).
    Widget->setMouseTracking(true);
  }
}

TWidgetHost::~TWidgetHost() {
  Link->Host = nullptr;
  delete Widget;
}

void TWidgetHost::Attach(TControl* control) {
  Control = control;
  if (SelfPainted) {
    // Drawing on the canvas outside a paint updates the screen by itself. During PaintBack the
    // signal is ignored, since asking for an update from within a paint would start the next one.
    Back.Canvas().OnChanged = [this](const TRect& r) {
      if (!InPaint) Widget->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
    };
  }
}

// Controls up to this many pixels keep a back image of their whole area.
constexpr int64_t kMaxWholeBackPixels = int64_t(4096) * 4096;

TRect TWidgetHost::WantedBackArea() const {
  const int32_t w = Widget->width(), h = Widget->height();
  // The limit is 16,777,216 pixels. A control of 2000 by 8000 has 16,000,000 and is kept whole;
  // one of 2000 by 10000 keeps just its visible part, which moves as the control is scrolled
  // inside its parent.
  if (int64_t(w) * h <= kMaxWholeBackPixels) return Rect(0, 0, w, h);
  QRect v = Widget->visibleRegion().boundingRect();
  if (v.isEmpty()) v = QRect(0, 0, 1024, 1024);  // not shown: a part to draw into
  return Intersection(Rect(v.left(), v.top(), v.left() + v.width(), v.top() + v.height()), Rect(0, 0, w, h));
}

TCanvas& TWidgetHost::Canvas() {
  const TRect want = WantedBackArea();
  // Brings the back image in line with the wanted area on each call. The origin lets controls draw
  // in client coordinates even when the image holds a part: with the area starting at y = 5000,
  // client row 5010 is row 10 of the image. A changed area is painted anew as a whole.
  if (want != BackArea || Back.Width() != want.Width() || Back.Height() != want.Height()) {
    const bool sameOrigin = want.Left == BackArea.Left && want.Top == BackArea.Top;
    Back.SetSize(want.Width(), want.Height(), sameOrigin);
    Back.Canvas().SetOrigin({want.Left, want.Top});
    // The caret's pixels went with a picture that moved.
    if (!sameOrigin) Caret.Drawn = false;
    BackArea = want;
    AddDirty(nullptr);
  }
  return Back.Canvas();
}

void TWidgetHost::AddDirty(const TRect* r) {
  if (!r) {
    NeedsPaint = true;
    Dirty = TRect();
    return;
  }
  if (IsEmpty(*r)) return;
  if (!NeedsPaint) {
    NeedsPaint = true;
    Dirty = *r;
  } else if (!IsEmpty(Dirty)) {
    Dirty = UnionOf(Dirty, *r);
  }
}

void TWidgetHost::HandlePaint(QPaintEvent* e) {
  // Brings the back image up to date first; the widget then copies from it the part the toolkit
  // asks for, shifted by the origin of the image.
  PaintBack();
  QPainter p(Widget);
  const QImage img = WrapBitmap(Back);
  if (!img.isNull()) p.drawImage(e->rect(), img, e->rect().translated(-BackArea.Left, -BackArea.Top));
  if (!Preedit.empty() && Control) {
    // The text the input method composes, at the caret, underlined.
    const QString text = QString::fromStdU16String(Preedit);
    p.setFont(MakeQFont(Control->Font()));
    const QFontMetrics m(p.font());
    const QPoint at = Caret.Made ? QPoint(Caret.Pos.X, Caret.Pos.Y) : QPoint(0, 0);
    const QRect box(at, QSize(m.horizontalAdvance(text) + 2, m.height()));
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawText(box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    p.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    const int cx = box.left() + 1 + m.horizontalAdvance(text.left(std::clamp<int>(PreeditCursor, 0, int(text.size()))));
    p.drawLine(cx, box.top(), cx, box.bottom());
  }
}

// Turns over the colour bits and leaves the alpha byte, so a second call restores the picture
// exactly. That holds only if the pixels, position and size are the same at both calls, which is
// why other code calls LiftCaret before it changes them.
void TWidgetHost::InvertCaret() {
  const TRect r = Intersection(Bounds(Caret.Pos.X, Caret.Pos.Y, Caret.Width, Caret.Height), BackArea);
  // Drawn changes even when the caret lies outside the back image, so that calls still come in
  // pairs.
  Caret.Drawn = !Caret.Drawn;
  if (IsEmpty(r)) return;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    // Shifted back by the left edge of the area, so that x below is a client coordinate.
    uint32_t* line = Back.ScanLine(y - BackArea.Top) - BackArea.Left;
    for (int32_t x = r.Left; x < r.Right; ++x) line[x] ^= 0x00FFFFFFu;
  }
  Widget->update(ToQRect(r));
}

void TWidgetHost::LiftCaret() {
  if (Caret.Drawn) InvertCaret();
}

void TWidgetHost::DropCaret() {
  // Makes the picture agree with the state: draws a caret that should show, and removes one that
  // is drawn but should not, as the blink timer needs.
  const bool want = Caret.Made && Caret.HideCount == 0 && !Caret.BlinkOff && !InPaint;
  if (want != Caret.Drawn) InvertCaret();
}

// Begins a new cycle with the caret showing. The timer runs only for a caret that is made and not
// hidden, and on a system where carets blink.
void TWidgetHost::RestartBlink() {
  Caret.BlinkOff = false;
  if (!Caret.Blinker) return;
  const uint32_t t = CaretBlinkTime();
  if (t && Caret.Made && Caret.HideCount == 0)
    SetTimer(Caret.Blinker->Handle(), 1, t);
  else
    KillTimer(Caret.Blinker->Handle(), 1);
}

namespace {
uint64_t gPaintCount = 0;
}  // namespace

uint64_t ControlPaintCount() { return gPaintCount; }

TControl* ControlAtScreenPoint(TPoint screen) {
  // The widget under the point may be an inner part of a control or no control at all, so the
  // search climbs to the nearest widget that has a host with a control.
  for (QWidget* w = QApplication::widgetAt(QPoint(screen.X, screen.Y)); w; w = w->parentWidget())
    if (auto* link = dynamic_cast<THostLink*>(w); link && link->Host && link->Host->Control) return link->Host->Control;
  return nullptr;
}

bool AnyMouseCapture() { return QWidget::mouseGrabber() != nullptr; }

void TWidgetHost::PaintBack() {
  // Called first for its effect: it may resize or move the back image and mark it for painting,
  // and the dirty area below has to be read after that.
  Canvas();
  if (NeedsPaint && Control) {
    const TRect full = BackArea;
    const TRect clip = IsEmpty(Dirty) ? full : Intersection(Dirty, full);
    // Cleared before Paint runs, so that what is left dirty afterwards is a new request and not
    // the one being served.
    NeedsPaint = false;
    Dirty = TRect();
    if (IsEmpty(clip)) return;
    // The caret is out of the picture while it is painted.
    LiftCaret();
    Painting = clip;
    InPaint = true;
    TCanvas& canvas = Back.Canvas();
    canvas.BeginPaintPass(&clip);
    try {
      if (auto* cc = dynamic_cast<TCustomControl*>(Control)) {
        // Counted before the call, so a paint that fails counts too.
        ++gPaintCount;
        cc->Paint();
      }
      canvas.EndPaintPass();
      // DropCaret refuses to draw while InPaint is set, so the flag goes down first.
      InPaint = false;
      PaintErrorReported = false;
      DropCaret();
    } catch (...) {
      canvas.EndPaintPass();
      InPaint = false;
      // What the failed paint drew half is not shown: the control shows its
      // plain background, and the error is reported once, after painting.
      const uint32_t px =
          ColorToPixel(Control->Color() == clDefault ? GetSysColor(TSysColor::BtnFace) : Control->Color()) |
          0xFF000000u;
      for (int32_t y = clip.Top; y < clip.Bottom; ++y)
        std::fill_n(Back.ScanLine(y - BackArea.Top) + (clip.Left - BackArea.Left), clip.Width(), px);
      DropCaret();
      bool silent = false;
      try {
        // Thrown again just to sort it by type: an EAbort stays silent. After this inner block the
        // outer exception is the current one again, so QueueException gets the original error.
        throw;
      } catch (const EAbort&) {
        silent = true;
      } catch (...) {
      }
      if (!silent && !PaintErrorReported && Application) Application->QueueException(std::current_exception());
      // One report for a run of failures: a control that fails at each repaint would otherwise
      // bring up an error each time. The next paint that succeeds clears the flag.
      if (!silent) PaintErrorReported = true;
    }
  }
}

void TCustomControl::ScrollBy(int32_t dx, int32_t dy, const TRect* area) {
  TWidgetHost& h = *Host();
  // Makes sure the image has its present size and origin before pointers into it are taken.
  h.Canvas();
  TBitmap& back = h.Back;
  const TRect full = h.BackArea;
  const int32_t ox = full.Left, oy = full.Top;
  const TRect a = area ? Intersection(*area, full) : full;
  if (IsEmpty(a) || (dx == 0 && dy == 0)) return;
  h.LiftCaret();
  // What stays visible moves; rows are copied in the order that reads each
  // row before it is overwritten.
  const TRect dest = Intersection(Rect(a.Left + dx, a.Top + dy, a.Right + dx, a.Bottom + dy), a);
  if (!IsEmpty(dest)) {
    const int32_t w = dest.Width();
    auto copyRow = [&](int32_t y) {
      uint32_t* to = back.ScanLine(y - oy) + (dest.Left - ox);
      const uint32_t* from = back.ScanLine(y - dy - oy) + (dest.Left - dx - ox);
      // For a sideways scroll, source and target overlap within one row, which memmove allows.
      std::memmove(to, from, static_cast<size_t>(w) * sizeof(uint32_t));
    };
    if (dy > 0)
      for (int32_t y = dest.Bottom - 1; y >= dest.Top; --y) copyRow(y);
    else
      for (int32_t y = dest.Top; y < dest.Bottom; ++y) copyRow(y);
  }
  // An area waiting to be repainted moves with the picture.
  if (h.NeedsPaint && !IsEmpty(h.Dirty)) {
    const TRect moved =
        Intersection(Rect(h.Dirty.Left + dx, h.Dirty.Top + dy, h.Dirty.Right + dx, h.Dirty.Bottom + dy), a);
    // Both places stay dirty: the old one, where the stale pixels were, and the one they were
    // copied to. An empty Dirty already means the whole area and needs no moving.
    h.Dirty = UnionOf(h.Dirty, moved);
  }
  // The strips that came into view.
  if (IsEmpty(dest)) {
    h.AddDirty(&a);
  } else {
    const TRect strips[] = {Rect(a.Left, a.Top, a.Right, dest.Top), Rect(a.Left, dest.Bottom, a.Right, a.Bottom),
                            Rect(a.Left, dest.Top, dest.Left, dest.Bottom),
                            Rect(dest.Right, dest.Top, a.Right, dest.Bottom)};
    // Usually most of the four are empty, and AddDirty skips those.
    for (const TRect& r : strips) h.AddDirty(&r);
  }
  h.DropCaret();
  h.Widget->update(ToQRect(a));
}

// Stops exceptions here, since they must not pass through the toolkit's event loop. The error goes
// to the application's handler and the event counts as handled, so it is not offered further.
bool TWidgetHost::HandleEventProtected(QEvent* e) {
  try {
    return HandleEvent(e);
  } catch (...) {
    if (Application) Application->HandleException();
    return true;
  }
}

namespace {

// A key a control leaves unhandled goes on to its parents, and each gets
// it again.  It is routed once, where it arrived first: a stroke equal to
// the previous one, now at an ancestor of the control that had it, is that
// key on its way up.
struct TLastStroke {
  // The control that had the stroke last and its ancestors, as they were
  // then (only compared, never followed: a control may be gone since).
  std::vector<const TControl*> Chain;
  TKeyStroke Stroke;
  // The steps the key was routed through.
  uint16_t Steps = 0;
};
TLastStroke gLastStroke;

bool SameStroke(const TKeyStroke& a, const TKeyStroke& b) {
  return a.Key == b.Key && a.Shift == b.Shift && a.Up == b.Up && a.Repeat == b.Repeat && a.Char == b.Char &&
         a.Keypad == b.Keypad;
}

bool PassingUp(const TControl* control, const TKeyStroke& stroke) {
  TLastStroke& last = gLastStroke;
  const bool same = !last.Chain.empty() && SameStroke(stroke, last.Stroke);
  // The search starts after the first entry, the control that had the stroke: an equal stroke at
  // the same control is a new key press, such as a letter typed twice, and is routed anew.
  const bool up = same && std::find(last.Chain.begin() + 1, last.Chain.end(), control) != last.Chain.end();
  if (up) return true;
  last.Chain.clear();
  // Records the control and its ancestors for the next call, so the function has a side effect and
  // HandleKey calls it once for a stroke.
  for (const TControl* c = control; c; c = c->Parent()) last.Chain.push_back(c);
  last.Stroke = stroke;
  return false;
}

}  // namespace

// The way of a key: system hook, then for a press access keys, page change, menu bar and hot keys,
// as far as KeyDownSteps allows them, then the control, and last the late hot keys. The first one
// that takes the key ends it. True tells the toolkit not to pass the key to the parent widget.
bool TWidgetHost::HandleKey(QEvent* e) {
  // A combo's edit field has already offered this event to the combo; it now comes up from the
  // field and is let through to the parents.
  if (e == PassingKey) {
    PassingKey = nullptr;
    return false;
  }
  auto* ke = static_cast<QKeyEvent*>(e);
  TKeyStroke k = StrokeFromQt(*ke);
  if (!k.Up) NoteKeyForCapsLock(ke->key() == Qt::Key_CapsLock, k.Char, (ke->modifiers() & Qt::ShiftModifier) != 0);
  const TKeyStroke* outer = CurrentKeyStroke();
  SetCurrentKeyStroke(&k);
  // A handler may open a dialog that runs its own loop and receives further keys. Restoring the
  // outer stroke on every way out, exceptions included, keeps CurrentKeyStroke right for the key
  // still being handled.
  struct TRestore {
    const TKeyStroke* Outer;
    ~TRestore() { SetCurrentKeyStroke(Outer); }
  } restore{outer};
  // Keys from the windowing system reach the window that has them even when
  // the application has no active window (no window manager gave one back
  // after a dialog closed): that window is the active one, so its menu bar,
  // shortcuts and focus behave as in an active window.
  if (e->spontaneous() && !QApplication::activeWindow() && Widget->window()->isVisible())
    QApplication::setActiveWindow(Widget->window());
  // A dead key only tells the control that a character is on its way.
  if (const char16_t dead = DeadKeyChar(ke->key())) {
    if (!k.Up) SendMessage(Control->Handle(), WM_DEADCHAR, dead);
    return true;
  }
  const std::u16string text = ke->text().toStdU16String();
  TForm* form = GetParentForm(Control);
  // Modal forms and pop-ups keep their keys, so that a hot key of the main window does not act
  // behind an open dialog.
  const bool keepsKeys = form && (form->IsModal() || form->Popup());
  const bool passingUp = PassingUp(Control, k);
  if (const TKeyHook& system = GetSystemHotKeyHook(); system && !passingUp && system(Control, k)) return true;
  const TKeyHook& hook = GetKeyHook();
  if (k.Up) {
    if (!passingUp && !keepsKeys && hook && hook(Control, k)) return true;
    uint16_t key = k.Key;
    Control->KeyUp(key, k.Shift);
    // A handler takes a key by setting it to 0. A stroke that had no key code starts at 0, which
    // must not count as taken.
    return key == 0 && k.Key != 0;
  }
  // Typed text of several units is routed as its first character.
  TKeyStroke routed = k;
  if (!routed.Char && text.size() > 1) routed.Char = text[0];
  uint16_t steps;
  if (passingUp) {
    // The control under this one decided the key's way: the parent sees
    // what the control would have seen last.
    steps = static_cast<uint16_t>((gLastStroke.Steps & (ksTypes | ksDialog)) | ksControl);
  } else {
    TForm* mainForm = Application ? Application->MainForm : nullptr;
    bool onMainForm = false;
    for (TControl* c = Control; c && mainForm && !onMainForm; c = c->Parent()) onMainForm = c == mainForm;
    steps = KeyDownSteps(Control->KeyUse(), Control->WantsKey(routed), keepsKeys, onMainForm, routed);
    // Saved before any step is carried out, for the parents that may get this key next.
    gLastStroke.Steps = steps;
    // The control claims this key for itself: none of the form-wide steps below are tried.
    if (steps & ksOwn) return DeliverKeyDown(k, text, steps, form);
    const char16_t access = AccessKeyOfStroke(k);
    if ((steps & ksAccessKey) && PressAccessKey(form, access)) return true;
    if ((steps & ksPage) && form && TurnPage(*form, !(k.Shift & ssShift) && k.Key != VK_PRIOR)) return true;
    if ((steps & ksMenu) && EnterMenuBar(mainForm, access)) return true;
    if ((steps & ksHotKeys) && hook && hook(Control, k)) return true;
  }
  bool consumed = DeliverKeyDown(k, text, steps, form);
  if (!consumed && (steps & ksHotKeysLast) && hook && hook(Control, k)) consumed = true;
  // An Alt letter that nothing took is dropped: it never types, here or in
  // a parent.
  return consumed || AccessKeyOfStroke(k) != 0;
}

// Hands a key press over in a fixed order: the previewing form, the control's KeyDown, the typed
// character, the form's default handling, then help. Each stage runs only if those before it left
// the key alone, so setting the key to 0 in KeyDown also keeps its character from being typed.
bool TWidgetHost::DeliverKeyDown(const TKeyStroke& k, const std::u16string& text, uint16_t steps, TForm* form) {
  // A form that previews keys sees them before its controls.
  if (form && form != Control && form->KeyPreview && k.Key) {
    uint16_t key = k.Key;
    form->KeyDown(key, k.Shift);
    if (key == 0) return true;
  }
  bool consumed = false;
  if (k.Key) {
    uint16_t key = k.Key;
    Control->KeyDown(key, k.Shift);
    consumed = key == 0;
  }
  // Control characters (Enter, Tab, Backspace, Escape, Ctrl with a letter)
  // come as the system sends them; a printable character only where the
  // route lets it type.
  const bool alt = (k.Shift & ssAlt) && !(k.Shift & ssCtrl);
  if (!consumed && k.Char && ((k.Char < 0x20 && !alt) || (steps & ksTypes))) {
    char16_t ch = k.Char;
    Control->KeyPress(ch);
    consumed = ch == 0;
  } else if (!consumed && !k.Char && text.size() > 1 && (steps & ksTypes)) {
    // Text of more than one unit: a character beyond the first plane, or
    // what a compose sequence made.
    Control->TextInput(text);
    consumed = true;
  }
  // Enter and Esc that the control left alone go to the form's buttons.
  if (!consumed && form && (steps & ksDialog)) consumed = form->DialogKey(k.Key);
  // F1 asks the form for the help of the control's context.
  if (!consumed && form && !(steps & ksOwn) && k.Key == VK_F1 && !(k.Shift & (ssCtrl | ssAlt | ssShift))) {
    uint32_t context = 0;
    // The nearest control with a context number other than 0 decides, going up from the focused
    // one; 0 is sent when none has one.
    for (TControl* c = Control; c && !context; c = c->Parent()) context = c->HelpContext();
    SendMessage(form->Handle(), WM_HELP, 0, static_cast<intptr_t>(context));
    consumed = true;
  }
  return consumed;
}

bool TWidgetHost::HandleShortcutOverride(QEvent* e) {
  // The focused control's own keys are no shortcuts: they come to it as
  // keys (a box that records key combinations gets Alt with a letter too).
  const TKeyStroke k = StrokeFromQt(*static_cast<QKeyEvent*>(e));
  if (!Control->WantsKey(k)) return false;
  // Accepting this event makes the toolkit send the stroke as an ordinary key press instead of
  // triggering a shortcut.
  e->accept();
  return true;
}

// Serves all four drag events. The data is read once on entering and kept in DragData for the
// moves that follow; leaving or dropping gives it up. Handlers change the proposed effect, which
// is then cut to what the source allows.
bool TWidgetHost::HandleDrag(QEvent* e) {
  auto* target = dynamic_cast<TWinControl*>(Control);
  if (!target) return false;
  if (e->type() == QEvent::DragLeave) {
    DragData.reset();
    target->DragLeave();
    return true;
  }
  auto* de = static_cast<QDropEvent*>(e);
  if (!DragData || e->type() == QEvent::DragEnter)
    DragData = std::make_unique<TDataObject>(DataObjectFromMime(de->mimeData()));
  const uint32_t allowed = EffectsOf(de->possibleActions());
  const TShiftState shift = ShiftFromQt(de->modifiers());
  const QPoint q = de->position().toPoint();
  const TPoint pos{q.x(), q.y()};
  uint32_t effect = ProposedEffect(shift, allowed);
  if (e->type() == QEvent::Drop) {
    // Moved into a local, so the data ends with this drop even if a handler throws, and the next
    // drag starts without it.
    std::unique_ptr<TDataObject> data = std::move(DragData);
    // Asked once more with the keys and position of the drop itself, since they may differ from
    // the last move. DragDrop is called only if an allowed effect remains.
    target->DragOver(*data, shift, pos, effect);
    effect &= allowed;
    if (effect != deNone) {
      target->DragDrop(*data, shift, pos, effect);
      effect &= allowed;
    }
  } else {
    target->DragOver(*DragData, shift, pos, effect);
    effect &= allowed;
  }
  // A drag must be taken on entering to be followed; whether it may drop
  // here is the action.
  de->setDropAction(ActionOf(effect));
  if (effect != deNone || e->type() == QEvent::DragEnter)
    de->accept();
  else
    de->ignore();
  return true;
}

namespace {
// Events of the user's input: a disabled control (or one inside a disabled
// window) takes none of them.
bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod: return true;
    default: return false;
  }
}
}  // namespace

// True means the event is used up. For controls the toolkit paints itself, mouse presses, releases
// and moves return false after the handler, so that the widget does its own work as well.
bool TWidgetHost::HandleEvent(QEvent* e) {
  if (!Control) return false;
  if (!Widget->isEnabled() && IsInputEvent(e->type())) return false;
  switch (e->type()) {
    case QEvent::EnabledChange:
      // The disabled look, also when a parent changed.
      if (SelfPainted) {
        AddDirty(nullptr);
        Widget->update();
      }
      return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: return HandleDrag(e);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return HandleKey(e);
    case QEvent::ShortcutOverride: return HandleShortcutOverride(e);
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      if (me->button() == Qt::LeftButton) PressedLeft = true;
      // The focus moves before MouseDown, so the control that lost it has run DoExit by the time
      // the handler of the new one starts.
      if (SelfPainted && Widget->focusPolicy() != Qt::NoFocus) Widget->setFocus(Qt::MouseFocusReason);
      Control->MouseDown(ButtonFromQt(me->button()), ShiftFromMouse(me), p.x(), p.y());
      return SelfPainted;
    }
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      // The toolkit sends this in place of the second press, so the handler gets DblClick and then
      // a press marked ssDouble. PressedLeft is not set, and a double click therefore yields one
      // Click, from its first release.
      Control->DblClick();
      Control->MouseDown(ButtonFromQt(me->button()), ShiftFromMouse(me) | ssDouble, p.x(), p.y());
      return SelfPainted;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      // A click needs the left button pressed and released on this control, with the pointer
      // inside at the end; dragging out before the release calls it off. It is worked out before
      // MouseUp, whose handler may change the widget's size.
      const bool click = me->button() == Qt::LeftButton && PressedLeft && Widget->rect().contains(p);
      if (me->button() == Qt::LeftButton) PressedLeft = false;
      Control->MouseUp(ButtonFromQt(me->button()), ShiftFromMouse(me), p.x(), p.y());
      if (click && SelfPainted) Control->Click();
      return SelfPainted;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      Control->MouseMove(ShiftFromMouse(me), p.x(), p.y());
      return SelfPainted;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      const QPoint p = we->position().toPoint();
      const TShiftState shift = ShiftFromQt(we->modifiers());
      bool handled = false;
      if (we->angleDelta().y() != 0) handled = Control->MouseWheel(shift, we->angleDelta().y(), TPoint{p.x(), p.y()});
      // The toolkit counts a turn to the left as positive.
      if (we->angleDelta().x() != 0)
        handled = Control->MouseWheelHorz(shift, -we->angleDelta().x(), TPoint{p.x(), p.y()}) || handled;
      return handled;
    }
    case QEvent::Leave:
      Control->MouseLeave();
      return false;
    case QEvent::InputMethod: {
      if (!SelfPainted) return false;
      auto* ie = static_cast<QInputMethodEvent*>(e);
      // The text being composed is kept for HandlePaint to show and is not part of the control's
      // content. An event that commits brings the finished text, which goes in through TextInput.
      Preedit = ie->preeditString().toStdU16String();
      PreeditCursor = static_cast<int32_t>(Preedit.size());
      for (const QInputMethodEvent::Attribute& a : ie->attributes())
        if (a.type == QInputMethodEvent::Cursor) PreeditCursor = a.start;
      Widget->update();
      const std::u16string commit = ie->commitString().toStdU16String();
      ie->accept();
      if (!commit.empty()) Control->TextInput(commit);
      return true;
    }
    case QEvent::InputMethodQuery: {
      if (!SelfPainted) return false;
      auto* q = static_cast<QInputMethodQueryEvent*>(e);
      if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, true);
      if (q->queries() & Qt::ImCursorRectangle) {
        // Tells the input method where the caret is, so that it can put its window of candidates
        // beside the text. Without a caret, a line at the top left stands in.
        const QRect r = Caret.Made ? QRect(Caret.Pos.X, Caret.Pos.Y, std::max(1, Caret.Width), Caret.Height)
                                   : QRect(0, 0, 1, QFontMetrics(MakeQFont(Control->Font())).height());
        q->setValue(Qt::ImCursorRectangle, r);
      }
      if (q->queries() & Qt::ImFont) q->setValue(Qt::ImFont, MakeQFont(Control->Font()));
      q->accept();
      return true;
    }
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
      // HintAt sets the area the hint belongs to; the toolkit hides the tip when the pointer
      // leaves it.
      TRect bound = Control->ClientRect();
      const std::string text = Control->HintAt(he->pos().x(), he->pos().y(), bound);
      if (text.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(he->globalPos(), QString::fromStdString(text), Widget,
                           QRect(bound.Left, bound.Top, bound.Width(), bound.Height()));
      return true;
    }
    case QEvent::Resize:
      if (SelfPainted) AddDirty(nullptr);
      // Children are placed before Resize runs, so an OnResize handler sees them at their new
      // places.
      if (auto* w = dynamic_cast<TWinControl*>(Control)) w->AlignControls();
      Control->Resize();
      return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // A pop-up menu or list opening over the window and closing again
      // leaves the focus where it was: the control neither loses it nor
      // gets it anew (its caret stays).
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
      if (e->type() == QEvent::FocusIn)
        Control->DoEnter();
      else
        Control->DoExit();
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- TControl

namespace {
TFontSpec FontForDpi(int32_t dpi) {
  TFontSpec f;
  f.Name = "DejaVu Sans";
  // The size is 12 at 96 dpi and grows with it, rounded to the nearest: 144 gives (1728 + 48) / 96
  // = 18. The negative sign belongs to the font's height value, and the size does not fall below
  // 1.
  f.Height = -std::max(1, (12 * dpi + 48) / 96);
  return f;
}

TFontSpec& ControlFontDefault() {
  static TFontSpec font = FontForDpi(96);
  return font;
}
}  // namespace

const TFontSpec& DefaultControlFont() { return ControlFontDefault(); }

void SetControlFontDpi(int32_t dpi) {
  // Controls copy the default font when they are created, so this affects later ones; set it
  // before building forms. Zero or a negative value means 96.
  ControlFontDefault() = FontForDpi(dpi > 0 ? dpi : 96);
  // What the toolkit draws by itself (menus, tool tips) follows it too.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setFont(MakeQFont(ControlFontDefault()));
}

// The host comes ready made from the derived class. Attach is the last step, because from then on
// the widget's events reach this control.
TControl::TControl(TComponent* owner, std::unique_ptr<TWidgetHost> host)
    : TComponent(owner), FHost(std::move(host)), FFont(DefaultControlFont()) {
  FHost->Widget->setFont(MakeQFont(FFont));
  FHost->Attach(this);
}

// The toolkit's answer includes the parents: a control whose own flag is true is still disabled
// inside a disabled window.
bool TControl::EnabledWithParents() const { return FHost->Widget->isEnabled(); }

TControl::~TControl() {
  // Leaves the parent's list first, so the parent cannot place a control that is going; then the
  // host deletes the widget.
  if (FParent) std::erase(FParent->FControls, this);
  FHost.reset();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) std::erase(FParent->FControls, this);
  FParent = parent;
  QWidget* w = FHost->Widget;
  // The toolkit moves a widget to the corner and hides it when its parent changes, so the place is
  // saved and set again, and visibility is restored below from FVisible.
  const QRect g = w->geometry();
  w->setParent(parent ? WidgetOf(parent) : nullptr);
  w->setGeometry(g);
  if (parent) {
    parent->FControls.push_back(this);
    w->setVisible(FVisible);
    RememberAnchorPlace();
    if (Align != TAlign::alNone) parent->AlignControls();
  }
}

void TControl::RememberAnchorPlace() {
  // Not while the parent is placing its children: the places it computes would replace the
  // reference they are computed from, and rounding would add up with each resize.
  if (!FParent || FParent->FAligning) return;
  FAnchorBounds = BoundsRect();
  FAnchorParentSize = {FParent->ClientWidth(), FParent->ClientHeight()};
  FAnchored = true;
}

int32_t TControl::Left() const { return FHost->Widget->x(); }
int32_t TControl::Top() const { return FHost->Widget->y(); }
int32_t TControl::Width() const { return FHost->Widget->width(); }
int32_t TControl::Height() const { return FHost->Widget->height(); }
void TControl::SetLeft(int32_t v) { SetBounds(v, Top(), Width(), Height()); }
void TControl::SetTop(int32_t v) { SetBounds(Left(), v, Width(), Height()); }
void TControl::SetWidth(int32_t v) { SetBounds(Left(), Top(), v, Height()); }
void TControl::SetHeight(int32_t v) { SetBounds(Left(), Top(), Width(), v); }

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const QSize before = FHost->Widget->size();
  FHost->Widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
  // A place set by the program becomes the new anchor reference, and a docked control has its
  // siblings placed again. During AlignControls both are skipped, as the parent is the one
  // calling.
  if (FParent && !FParent->FAligning) {
    RememberAnchorPlace();
    if (Align != TAlign::alNone) FParent->AlignControls();
  }
  // A hidden window learns its new size only when shown: its children are
  // placed now.
  if (FHost->Widget->size() != before)
    if (auto* w = dynamic_cast<TWinControl*>(this)) w->AlignControls();
}

TRect TControl::BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
TRect TControl::ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
int32_t TControl::ClientWidth() const { return FHost->Widget->width(); }
int32_t TControl::ClientHeight() const { return FHost->Widget->height(); }
void TControl::SetClientSize(int32_t width, int32_t height) { FHost->Widget->resize(width, height); }

TPoint TControl::ClientToScreen(TPoint p) const {
  const QPoint q = FHost->Widget->mapToGlobal(QPoint(p.X, p.Y));
  return {q.x(), q.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  const QPoint q = FHost->Widget->mapFromGlobal(QPoint(p.X, p.Y));
  return {q.x(), q.y()};
}

void TControl::SetVisible(bool v) {
  const bool changed = FVisible != v;
  FVisible = v;
  // A control without a parent records true but is not shown, since its widget would appear as a
  // window of its own. SetParent applies the flag later.
  if (FParent || !v) FHost->Widget->setVisible(v);
  if (changed && FParent && Align != TAlign::alNone) FParent->AlignControls();
}

bool TControl::Showing() const { return FHost->Widget->isVisible(); }

void TControl::SetEnabled(bool v) {
  FEnabled = v;
  FHost->Widget->setEnabled(v);
}

void TControl::SetCaption(const std::string& s) {
  FCaption = s;
  Invalidate();
}

void TControl::SetFont(const TFontSpec& f) {
  FFont = f;
  FHost->Widget->setFont(MakeQFont(f));
  Invalidate();
}

void TControl::SetCursor(TCursor c) {
  FCursor = c;
  QWidget* w = FHost->Widget;
  switch (c) {
    case TCursor::crDefault: w->unsetCursor(); break;
    case TCursor::crArrow: w->setCursor(Qt::ArrowCursor); break;
    case TCursor::crHandPoint: w->setCursor(Qt::PointingHandCursor); break;
    case TCursor::crDrag: w->setCursor(Qt::DragMoveCursor); break;
    case TCursor::crNoDrop: w->setCursor(Qt::ForbiddenCursor); break;
    case TCursor::crIBeam: w->setCursor(Qt::IBeamCursor); break;
    case TCursor::crSizeWE: w->setCursor(Qt::SizeHorCursor); break;
    case TCursor::crSizeNS: w->setCursor(Qt::SizeVerCursor); break;
  }
}

void TControl::SetColor(TColor c) {
  FColor = c;
  Invalidate();
}

void TControl::Invalidate() {
  // A control that asks to be painted again from its own paint is painted
  // for ever: draw pictures when their data changes and only show them in
  // the paint.
  KST_ASSERT(!FHost->InPaint);
  FHost->AddDirty(nullptr);
  FHost->Widget->update();
}

void TControl::Invalidate(const TRect& r) {
  KST_ASSERT(!FHost->InPaint);
  const TRect c = Intersection(r, ClientRect());
  if (IsEmpty(c)) return;
  FHost->AddDirty(&c);
  FHost->Widget->update(ToQRect(c));
}

// Brings the back image up to date at once, so it can be read right after; the screen follows when
// the toolkit handles the update.
void TControl::Repaint() {
  Invalidate();
  if (FHost->SelfPainted) FHost->PaintBack();
}

void TControl::Update() {
  if (FHost->SelfPainted && FHost->NeedsPaint) FHost->PaintBack();
}

uint32_t GetCaretBlinkTime() { return CaretBlinkTime(); }

void TControl::BringToFront() { FHost->Widget->raise(); }

// Applies a value from form data by name. It goes through the setters, so widget and layout follow
// as they do when a program sets the property. A known name with a value of another kind falls
// through to the base class and ends as false.
bool TControl::SetProperty(const std::string& name, const TPropValue& v) {
  const bool isInt = v.Kind == TPropValue::vkInteger;
  const auto n = [&](const char* s) { return SameText(name, s); };
  if (isInt && n("Left")) return SetLeft(static_cast<int32_t>(v.Int)), true;
  if (isInt && n("Top")) return SetTop(static_cast<int32_t>(v.Int)), true;
  if (isInt && n("Width")) return SetWidth(static_cast<int32_t>(v.Int)), true;
  if (isInt && n("Height")) return SetHeight(static_cast<int32_t>(v.Int)), true;
  if (isInt && n("ClientWidth")) return SetClientSize(static_cast<int32_t>(v.Int), ClientHeight()), true;
  if (isInt && n("ClientHeight")) return SetClientSize(ClientWidth(), static_cast<int32_t>(v.Int)), true;
  if (v.Kind == TPropValue::vkString && (n("Caption") || n("Text"))) return SetCaption(v.Str), true;
  if (v.Kind == TPropValue::vkString && n("Hint")) return Hint = v.Str, true;
  if (v.Kind == TPropValue::vkBoolean && n("Visible")) return SetVisible(v.Bool), true;
  if (v.Kind == TPropValue::vkBoolean && n("Enabled")) return SetEnabled(v.Bool), true;
  if (v.Kind == TPropValue::vkBoolean && n("ShowHint")) return ShowHint = v.Bool, true;
  if (isInt && n("HelpContext") && v.Int >= 0) return FHelpContext = static_cast<uint32_t>(v.Int), true;
  if (n("Color")) {
    TColor c;
    if (!ColorFromValue(v, c)) return false;
    SetColor(c);
    return true;
  }
  if (n("Font.Name") && v.Kind == TPropValue::vkString) {
    // A font is changed as a whole: copied, altered and passed to SetFont, which also updates the
    // widget and repaints. Writing to FFont alone would do neither.
    TFontSpec f = FFont;
    f.Name = v.Str;
    SetFont(f);
    return true;
  }
  if (n("Font.Height") && isInt) {
    TFontSpec f = FFont;
    f.Height = static_cast<int32_t>(v.Int);
    SetFont(f);
    return true;
  }
  if (n("Font.Color")) {
    TFontSpec f = FFont;
    if (!ColorFromValue(v, f.Color)) return false;
    SetFont(f);
    return true;
  }
  if (n("Font.Style") && v.Kind == TPropValue::vkSet) {
    TFontSpec f = FFont;
    // The set replaces the style completely; a name that is not listed switches that style off.
    f.Style = (v.HasName("fsBold") ? fsBold : 0) | (v.HasName("fsItalic") ? fsItalic : 0) |
              (v.HasName("fsUnderline") ? fsUnderline : 0) | (v.HasName("fsStrikeOut") ? fsStrikeOut : 0);
    SetFont(f);
    return true;
  }
  if (n("Align") && v.Kind == TPropValue::vkIdent) {
    static const std::pair<const char*, TAlign> kAligns[] = {
        {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}, {"alBottom", TAlign::alBottom},
        {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}};
    for (auto& [id, a] : kAligns)
      if (SameText(id, v.Str)) {
        Align = a;
        if (FParent) FParent->AlignControls();
        return true;
      }
    return false;
  }
  if (n("Anchors") && v.Kind == TPropValue::vkSet) {
    Anchors = (v.HasName("akLeft") ? akLeft : 0) | (v.HasName("akTop") ? akTop : 0) |
              (v.HasName("akRight") ? akRight : 0) | (v.HasName("akBottom") ? akBottom : 0);
    // The distances to the parent's sides are measured from now, with the size the parent has at
    // this point of loading.
    RememberAnchorPlace();
    return true;
  }
  return TComponent::SetProperty(name, v);
}

std::string TControl::HintAt(int32_t, int32_t, TRect& bound) {
  bound = ClientRect();
  return ShowHint ? Hint : std::string();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

bool TControl::MouseWheel(TShiftState shift, int32_t delta, TPoint pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, pos, handled);
  return handled;
}

bool TControl::MouseWheelHorz(TShiftState shift, int32_t delta, TPoint pos) {
  bool handled = false;
  if (OnMouseWheelHorz) OnMouseWheelHorz(this, shift, delta, pos, handled);
  return handled;
}

void TControl::TextInput(std::u16string_view text) {
  for (char16_t unit : text) {
    // Handlers get a copy of each unit, so what they write back is dropped. A character beyond the
    // first plane arrives as two calls, one for each half of its pair.
    char16_t ch = unit;
    KeyPress(ch);
  }
}

void TControl::SetMouseCapture(bool on) {
  QWidget* w = FHost->Widget;
  if (on)
    w->grabMouse();
  else if (QWidget::mouseGrabber() == w)
    w->releaseMouse();
}

bool TControl::MouseCapture() const { return QWidget::mouseGrabber() == FHost->Widget; }

// The key is passed by reference: a handler that sets it to 0 has taken it, and the stages after
// it in DeliverKeyDown are skipped.
void TControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TControl::KeyPress(char16_t& ch) {
  if (OnKeyPress) OnKeyPress(this, ch);
}

TKeyUse TControl::KeyUse() const { return TKeyUse::kuNone; }

bool TControl::WantsKey(const TKeyStroke& stroke) const { return KeyUseWants(KeyUse(), stroke); }

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::~TWinControl() {
  // Children belong to their owners, not to this window: let them go.
  for (TControl* c : FControls) {
    // The widgets are detached too. The toolkit deletes child widgets along with their parent, and
    // the children's hosts would then delete theirs a second time.
    c->FParent = nullptr;
    if (QWidget* w = WidgetOf(c)) w->setParent(nullptr);
  }
  FControls.clear();
}

bool TWinControl::CanFocus() const {
  const QWidget* w = Host()->Widget;
  return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void TWinControl::SetFocusable(bool v) {
  // With TabStop the control takes the focus by click and by Tab, without it by click alone.
  Host()->Widget->setFocusPolicy(!v ? Qt::NoFocus : FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetTabStop(bool v) {
  FTabStop = v;
  SetTabFocus(Host()->Widget, v);
}

bool TWinControl::Focused() const { return Host()->Widget->hasFocus(); }

void TWinControl::SetFocus() {
  Host()->Widget->setFocus(Qt::OtherFocusReason);
}

namespace {

// The Tab order form text gives a control ("TabOrder"), kept on its widget.
constexpr char kGivenTabOrder[] = "kstTabOrder";

// The controls of the parent that form text gives a Tab order take, in
// that order, the places they have among its controls that take the
// keyboard; the others keep theirs.
void ApplyGivenTabOrder(const TWinControl& parent) {
  std::vector<QWidget*> order, given;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    QWidget* w = WidgetOf(parent.Controls(i));
    if (!w || !dynamic_cast<TWinControl*>(parent.Controls(i)) || w->focusPolicy() == Qt::NoFocus) continue;
    order.push_back(w);
    if (w->property(kGivenTabOrder).isValid()) given.push_back(w);
  }
  std::vector<QWidget*> sorted = given;
  std::stable_sort(sorted.begin(), sorted.end(), [](const QWidget* a, const QWidget* b) {
    return a->property(kGivenTabOrder).toInt() < b->property(kGivenTabOrder).toInt();
  });
  // Also covers the case of no numbers at all, so that order has at least one entry when front()
  // is called below.
  if (sorted == given) return;
  QWidget* anchor = order.front()->previousInFocusChain();
  for (size_t i = 0, k = 0; i < order.size(); ++i)
    if (order[i]->property(kGivenTabOrder).isValid()) order[i] = sorted[k++];
  // Each right after the one before it, from the widget that came before
  // the first of them, so that the run keeps its place in the window's chain.  That
  // widget (the window itself, often) takes the keyboard meanwhile: the
  // toolkit passes over one that does not and would leave a control that
  // has to come first at the end.
  const Qt::FocusPolicy policy = anchor->focusPolicy();
  if (policy == Qt::NoFocus) anchor->setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(anchor, order.front());
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  anchor->setFocusPolicy(policy);
}

}  // namespace

bool TWinControl::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "TabStop") && v.Kind == TPropValue::vkBoolean) return SetTabStop(v.Bool), true;
  if (SameText(name, "TabOrder") && v.Kind == TPropValue::vkInteger) {
    TabOrder = static_cast<int32_t>(v.Int);
    Host()->Widget->setProperty(kGivenTabOrder, TabOrder);
    return true;
  }
  return TControl::SetProperty(name, v);
}

void TWinControl::Loaded() {
  // Runs after the properties are read, when sizes, docking and tab numbers of the children are
  // known.
  TControl::Loaded();
  AlignControls();
  ApplyGivenTabOrder(*this);
}

// Places anchored children first and docked ones after. The flag stops a second run from inside,
// and SetBounds and RememberAnchorPlace check it to tell these moves from the program's own; the
// guard clears it on every way out.
void TWinControl::AlignControls() {
  if (FAligning) return;
  FAligning = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{FAligning};
  const int32_t pw = ClientWidth(), ph = ClientHeight();
  // Anchors: the sides named keep their distance to the parent's.
  auto anchored = [](int32_t start, int32_t size, int32_t delta, bool near, bool far, int32_t& outStart,
                     int32_t& outSize) {
    outStart = start;
    outSize = size;
    if (near && far)
      outSize = std::max(0, size + delta);
    else if (far)
      outStart = start + delta;
    else if (!near)
      outStart = start + delta / 2;
  };
  for (TControl* c : FControls) {
    if (c->Align != TAlign::alNone || !c->FAnchored || c->Anchors == (akLeft | akTop)) continue;
    // Computed from the remembered place and parent size, not from the present ones, so shrinking
    // the parent and growing it again returns the child to where it was.
    const TRect& o = c->FAnchorBounds;
    int32_t l, w, t, h;
    anchored(o.Left, o.Width(), pw - c->FAnchorParentSize.cx, c->Anchors & akLeft, c->Anchors & akRight, l, w);
    anchored(o.Top, o.Height(), ph - c->FAnchorParentSize.cy, c->Anchors & akTop, c->Anchors & akBottom, t, h);
    c->SetBounds(l, t, w, h);
  }
  // Docked children: the top ones, the bottom ones, the left ones, the
  // right ones (each side in the order of their places), then the rest
  // goes to the client ones.
  TRect r = ClientRect();
  // A form's menu bar lies over the top of its client area.
  if (const auto* form = dynamic_cast<const TForm*>(this)) r.Top += form->MenuBarHeight();
  // The order decides the corners: top and bottom take the full width, left and right the height
  // between them. In a client area of 300 by 200, a top of 20, a bottom of 30 and a left of 50
  // leave 50, 20, 300, 170 for the client children.
  const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
  for (TAlign a : order) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->Align == a && c->Visible()) list.push_back(c);
    // Children on the same side are stacked from the edge inwards by their present places, so
    // moving one past another changes their order. Equal places keep the order of the list.
    std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case TAlign::alTop: return x->Top() < y->Top();
        case TAlign::alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
        case TAlign::alLeft: return x->Left() < y->Left();
        case TAlign::alRight: return x->Left() + x->Width() > y->Left() + y->Width();
        default: return false;
      }
    });
    for (TControl* c : list) {
      const int32_t w = std::max(0, r.Width()), h = std::max(0, r.Height());
      switch (a) {
        case TAlign::alTop:
          c->SetBounds(r.Left, r.Top, w, c->Height());
          // Takes the height the child has after SetBounds, which may differ from the one asked
          // for if the widget has limits of its own.
          r.Top += c->Height();
          break;
        case TAlign::alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height());
          r.Bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), h);
          r.Left += c->Width();
          break;
        case TAlign::alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h);
          r.Right -= c->Width();
          break;
        // The rest is not divided: several client children get the same rectangle and lie over
        // each other.
        default: c->SetBounds(r.Left, r.Top, w, h); break;
      }
    }
  }
}

void TWinControl::SetDropTarget(bool on) { Host()->Widget->setAcceptDrops(on); }

bool TWinControl::DropTarget() const { return Host()->Widget->acceptDrops(); }

// With a handler for the drag, that handler decides. With a drop handler alone the proposed effect
// stands, and with neither the drop is refused.
void TWinControl::DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) {
  if (OnDataDragOver)
    OnDataDragOver(this, data, shift, pos, effect);
  else if (!OnDataDrop)
    effect = deNone;
}

void TWinControl::DragLeave() {
  if (OnDataDragLeave) OnDataDragLeave(this);
}

void TWinControl::DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) {
  if (OnDataDrop)
    OnDataDrop(this, data, shift, pos, effect);
  else
    effect = deNone;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TCustomControl(owner, MakeHost<QWidget>(true)) {
  Host()->Widget->setFocusPolicy(Qt::StrongFocus);
}

TCustomControl::TCustomControl(TComponent* owner, std::unique_ptr<TWidgetHost> host)
    : TWinControl(owner, std::move(host)) {}

TCanvas& TCustomControl::Canvas() { return Host()->Canvas(); }
TCanvas& TCustomControl::MeasuringCanvas() { return Host()->MeasuringCanvas(); }

// Inside Paint this is the part being painted, which lets a control skip what lies outside; at
// other times it is the whole client area.
TRect TCustomControl::PaintRect() const { return Host()->InPaint ? Host()->Painting : ClientRect(); }

void TCustomControl::CreateCaret(int32_t width, int32_t height) {
  TWidgetHost& h = *Host();
  DestroyCaret();
  h.Caret.Made = true;
  h.Caret.Width = std::max(1, width);
  h.Caret.Height = std::max(1, height);
  // A new caret starts hidden with a count of 1, so it needs one ShowCaret to appear.
  h.Caret.HideCount = 1;
  h.Caret.BlinkOff = false;
  TWidgetHost* host = &h;
  h.Caret.Blinker = std::make_unique<TCaretBlinker>([host] {
    // A tick during a paint is passed over, since the caret is out of the picture then and
    // PaintBack puts it back afterwards.
    if (host->InPaint) return;
    host->Caret.BlinkOff = !host->Caret.BlinkOff;
    host->DropCaret();
  });
}

void TCustomControl::DestroyCaret() {
  TWidgetHost& h = *Host();
  // Lifted while position and size are still those it was drawn with; CreateCaret relies on this
  // before it sets new ones.
  h.LiftCaret();
  h.Caret.Blinker.reset();
  h.Caret.Made = false;
}

void TCustomControl::SetCaretPos(int32_t x, int32_t y) {
  TWidgetHost& h = *Host();
  if (!h.Caret.Made) return;
  h.LiftCaret();
  h.Caret.Pos = {x, y};
  // The blink starts again at each move, so the caret stays visible while the user types or holds
  // an arrow key.
  h.RestartBlink();
  h.DropCaret();
}

TPoint TCustomControl::CaretPos() const { return Host()->Caret.Pos; }

void TCustomControl::ShowCaret() {
  TWidgetHost& h = *Host();
  if (!h.Caret.Made || h.Caret.HideCount == 0) return;
  // Hiding is counted: after two HideCaret calls it takes two ShowCaret calls to bring the caret
  // back. Extra calls to ShowCaret are ignored, so the count stays at 0 or above.
  if (--h.Caret.HideCount == 0) {
    h.RestartBlink();
    h.DropCaret();
  }
}

void TCustomControl::HideCaret() {
  TWidgetHost& h = *Host();
  if (!h.Caret.Made) return;
  ++h.Caret.HideCount;
  h.LiftCaret();
  h.RestartBlink();
}

bool TCustomControl::CaretVisible() const { return Host()->Caret.Made && Host()->Caret.HideCount == 0; }

const std::u16string& TCustomControl::PreeditText() const { return Host()->Preedit; }

TBitmap& TCustomControl::BackImage() {
  // Called for its effect, so that the image has its present size and origin before the caller
  // gets it. BackImageArea does the same, and pixel positions must be taken relative to that area.
  Host()->Canvas();
  return Host()->Back;
}

TRect TCustomControl::BackImageArea() {
  Host()->Canvas();
  return Host()->BackArea;
}

// The default paint fills the background and then lets OnPaint draw over it. An override that does
// not call it has to cover its area itself, because the toolkit does not clear it.
void TCustomControl::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = Color() == clDefault ? GetSysColor(TSysColor::BtnFace) : Color();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(ClientRect());
  if (OnPaint) OnPaint(this);
}
