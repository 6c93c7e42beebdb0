#include "platform/controls/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>

#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "platform/qt/Host.h"
#include "platform/qt/QtGraphics.h"
#include "platform/qt/QtKeys.h"

namespace {

// Colour identifiers that form data may name.
bool ColorFromIdent(const std::string& id, TColor& c) {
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
  TShiftState s = ShiftFromQt(e->modifiers());
  if (e->buttons() & Qt::LeftButton) s |= ssLeft;
  if (e->buttons() & Qt::RightButton) s |= ssRight;
  if (e->buttons() & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

}  // namespace

bool TPropValue::HasName(std::string_view n) const {
  return std::any_of(Names.begin(), Names.end(), [&](const std::string& s) { return SameText(s, n); });
}

// ---------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (owner) owner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go first, the newest first.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    FComponents.pop_back();
    c->FOwner = nullptr;
    delete c;
  }
  if (FOwner) std::erase(FOwner->FComponents, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

bool TComponent::SetProperty(const std::string& name, const TPropValue& value) {
  if (SameText(name, "Tag") && value.Kind == TPropValue::vkInteger) {
    Tag = static_cast<intptr_t>(value.Int);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- host

TWidgetHost::TWidgetHost(QWidget* widget, THostLink* link, bool selfPainted)
    : Widget(widget), Link(link), SelfPainted(selfPainted) {
  Link->Host = this;
  if (SelfPainted) {
    Widget->setAttribute(Qt::WA_OpaquePaintEvent);
    Widget->setAttribute(Qt::WA_NoSystemBackground);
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
    Back.Canvas().OnChanged = [this](const TRect& r) {
      if (!InPaint) Widget->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
    };
  }
}

TCanvas& TWidgetHost::Canvas() {
  if (Back.Width() != Widget->width() || Back.Height() != Widget->height()) {
    Back.SetSize(Widget->width(), Widget->height(), true);
    NeedsPaint = true;
  }
  return Back.Canvas();
}

void TWidgetHost::HandlePaint(QPaintEvent* e) {
  PaintBack();
  QPainter p(Widget);
  const QImage img = WrapBitmap(Back);
  if (!img.isNull()) p.drawImage(e->rect(), img, e->rect());
}

void TWidgetHost::PaintBack() {
  Canvas();
  if (NeedsPaint && Control) {
    NeedsPaint = false;
    InPaint = true;
    try {
      if (auto* cc = dynamic_cast<TCustomControl*>(Control)) cc->Paint();
      InPaint = false;
      PaintErrorReported = false;
    } catch (...) {
      InPaint = false;
      // What the failed paint drew half is not shown: the control shows its
      // plain background, and the error is reported once, after painting.
      TCanvas& c = Back.Canvas();
      c.ClearClip();
      Back.Fill(Control->Color() == clDefault ? GetSysColor(TSysColor::BtnFace) : Control->Color());
      bool silent = false;
      try {
        throw;
      } catch (const EAbort&) {
        silent = true;
      } catch (...) {
      }
      if (!silent && !PaintErrorReported && Application) Application->QueueException(std::current_exception());
      if (!silent) PaintErrorReported = true;
    }
  }
}

bool TWidgetHost::HandleEventProtected(QEvent* e) {
  try {
    return HandleEvent(e);
  } catch (...) {
    if (Application) Application->HandleException();
    return true;
  }
}

bool TWidgetHost::HandleKey(QEvent* e) {
  auto* ke = static_cast<QKeyEvent*>(e);
  TKeyStroke k = StrokeFromQt(*ke);
  const TKeyStroke* outer = CurrentKeyStroke();
  SetCurrentKeyStroke(&k);
  struct TRestore {
    const TKeyStroke* Outer;
    ~TRestore() { SetCurrentKeyStroke(Outer); }
  } restore{outer};
  if (const TKeyHook& hook = GetKeyHook(); hook && hook(Control, k)) return true;
  // A form that previews keys sees them before its controls.
  TForm* form = GetParentForm(Control);
  if (form && form != Control && form->KeyPreview && !k.Up && k.Key) {
    uint16_t key = k.Key;
    form->KeyDown(key, k.Shift);
    if (key == 0) return true;
  }
  if (k.Up) {
    uint16_t key = k.Key;
    Control->KeyUp(key, k.Shift);
    return key == 0 && k.Key != 0;
  }
  bool consumed = false;
  if (k.Key) {
    uint16_t key = k.Key;
    Control->KeyDown(key, k.Shift);
    consumed = key == 0;
  }
  if (!consumed && k.Char && !(k.Shift & ssCtrl && k.Char >= 0x20)) {
    char16_t ch = k.Char;
    Control->KeyPress(ch);
    consumed = ch == 0;
  }
  // Enter and Esc that the control left alone go to the form's buttons.
  if (!consumed && form && (k.Key == VK_RETURN || k.Key == VK_ESCAPE) && !(k.Shift & (ssCtrl | ssAlt)))
    consumed = form->DialogKey(k.Key);
  return consumed;
}

bool TWidgetHost::HandleEvent(QEvent* e) {
  if (!Control) return false;
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return HandleKey(e);
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      if (me->button() == Qt::LeftButton) PressedLeft = true;
      if (SelfPainted && Widget->focusPolicy() != Qt::NoFocus) Widget->setFocus(Qt::MouseFocusReason);
      Control->MouseDown(ButtonFromQt(me->button()), ShiftFromMouse(me), p.x(), p.y());
      return SelfPainted;
    }
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
      Control->DblClick();
      Control->MouseDown(ButtonFromQt(me->button()), ShiftFromMouse(me) | ssDouble, p.x(), p.y());
      return SelfPainted;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      const QPoint p = me->position().toPoint();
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
      return Control->MouseWheel(ShiftFromQt(we->modifiers()), we->angleDelta().y(), TPoint{p.x(), p.y()});
    }
    case QEvent::Leave:
      Control->MouseLeave();
      return false;
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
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
      if (SelfPainted) NeedsPaint = true;
      Control->Resize();
      return false;
    case QEvent::FocusIn:
      Control->DoEnter();
      return false;
    case QEvent::FocusOut:
      Control->DoExit();
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner, std::unique_ptr<TWidgetHost> host) : TComponent(owner), FHost(std::move(host)) {
  FHost->Attach(this);
}

TControl::~TControl() {
  if (FParent) std::erase(FParent->FControls, this);
  FHost.reset();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) std::erase(FParent->FControls, this);
  FParent = parent;
  QWidget* w = FHost->Widget;
  const QRect g = w->geometry();
  w->setParent(parent ? WidgetOf(parent) : nullptr);
  w->setGeometry(g);
  if (parent) {
    parent->FControls.push_back(this);
    w->setVisible(FVisible);
  }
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
  FHost->Widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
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
  FVisible = v;
  if (FParent || !v) FHost->Widget->setVisible(v);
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
  FHost->NeedsPaint = true;
  FHost->Widget->update();
}

void TControl::Repaint() {
  Invalidate();
  if (FHost->SelfPainted) FHost->PaintBack();
}

void TControl::BringToFront() { FHost->Widget->raise(); }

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
  if (n("Color")) {
    TColor c;
    if (!ColorFromValue(v, c)) return false;
    SetColor(c);
    return true;
  }
  if (n("Font.Name") && v.Kind == TPropValue::vkString) {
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
      if (SameText(id, v.Str)) return Align = a, true;
    return false;
  }
  if (n("Anchors") && v.Kind == TPropValue::vkSet) {
    Anchors = (v.HasName("akLeft") ? akLeft : 0) | (v.HasName("akTop") ? akTop : 0) |
              (v.HasName("akRight") ? akRight : 0) | (v.HasName("akBottom") ? akBottom : 0);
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

void TControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TControl::KeyPress(char16_t& ch) {
  if (OnKeyPress) OnKeyPress(this, ch);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::~TWinControl() {
  // Children belong to their owners, not to this window: let them go.
  for (TControl* c : FControls) {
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
  Host()->Widget->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

bool TWinControl::Focused() const { return Host()->Widget->hasFocus(); }

void TWinControl::SetFocus() {
  Host()->Widget->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "TabStop") && v.Kind == TPropValue::vkBoolean) {
    TabStop = v.Bool;
    return true;
  }
  if (SameText(name, "TabOrder") && v.Kind == TPropValue::vkInteger) {
    TabOrder = static_cast<int32_t>(v.Int);
    return true;
  }
  return TControl::SetProperty(name, v);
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

TBitmap& TCustomControl::BackImage() {
  Host()->Canvas();
  return Host()->Back;
}

void TCustomControl::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = Color() == clDefault ? GetSysColor(TSysColor::BtnFace) : Color();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(ClientRect());
  if (OnPaint) OnPaint(this);
}
