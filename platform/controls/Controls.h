// Components and controls.  Every control is a window of the windowing
// system; the toolkit stays behind the opaque host.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/App.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Types.h"

// A property value read from form data.
struct TPropValue {
  enum TKind { vkInteger, vkBoolean, vkIdent, vkString, vkList, vkSet };
  TKind Kind = vkInteger;
  int64_t Int = 0;
  bool Bool = false;
  std::string Str;                 // identifier or UTF-8 text
  std::vector<TPropValue> Items;   // list
  std::vector<std::string> Names;  // set elements
  bool HasName(std::string_view n) const;
};

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  virtual const char* ClassName() const { return "TComponent"; }
  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int i) const { return FComponents[static_cast<size_t>(i)]; }
  // Owned component by name (ASCII case-insensitive), or null.
  TComponent* FindComponent(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const { return dynamic_cast<T*>(FindComponent(name)); }

  std::string Name;
  intptr_t Tag = 0;

  // Sets a property read from form data; false when this class does not
  // know the property (it is then ignored).
  virtual bool SetProperty(const std::string& name, const TPropValue& value);
  // Called once every component of the form data was read.
  virtual void Loaded() {}

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
};

// Mouse pointer shapes.
enum class TCursor { crDefault, crArrow, crHandPoint, crDrag, crNoDrop, crIBeam, crSizeWE, crSizeNS };

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
constexpr uint32_t akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

struct TWidgetHost;
class TWinControl;
struct TKeyStroke;
enum class TKeyUse : uint8_t;

class TControl : public TComponent, public TMessageTarget {
 public:
  ~TControl() override;
  const char* ClassName() const override { return "TControl"; }

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int32_t Left() const;
  int32_t Top() const;
  int32_t Width() const;
  int32_t Height() const;
  void SetLeft(int32_t v);
  void SetTop(int32_t v);
  void SetWidth(int32_t v);
  void SetHeight(int32_t v);
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const;
  TRect ClientRect() const;
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void SetClientSize(int32_t width, int32_t height);
  // Screen <-> client coordinates.
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool v);
  // Enabled, and so is every parent: only then does the control take the
  // mouse and keys, and it looks disabled otherwise.
  bool EnabledWithParents() const;

  // The control's text: caption of buttons and labels, content of edits.
  virtual std::string Caption() const { return FCaption; }
  virtual void SetCaption(const std::string& s);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& s) { SetCaption(s); }

  std::string Hint;
  bool ShowHint = false;
  // The hint for a point of the control and the area it stays bound to
  // (empty: no hint).  By default Hint over the whole control.
  virtual std::string HintAt(int32_t x, int32_t y, TRect& bound);
  // Where the parent places the control when its size changes: Align
  // docks it to a side or fills the rest; without Align, Anchors keep the
  // distances to the parent's sides named (both sides of a direction:
  // the control stretches; neither: it keeps its place relative to the
  // middle).  Set them through SetProperty or call the parent's
  // AlignControls after changing them.
  TAlign Align = TAlign::alNone;
  uint32_t Anchors = akLeft | akTop;

  // The pointer shape over the control.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor c);

  const TFontSpec& Font() const { return FFont; }
  virtual void SetFont(const TFontSpec& f);
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor c);

  // Asks for a full repaint at the next paint.
  virtual void Invalidate();
  // Asks for a repaint of the area (client coordinates) at the next paint;
  // the areas asked for until then are painted together.
  void Invalidate(const TRect& r);
  // Repaints at once.
  void Repaint();
  // Paints what was invalidated, at once.
  void Update();
  void BringToFront();

  std::function<void(TControl*)> OnClick;
  std::function<void(TControl*)> OnDblClick;
  std::function<void(TControl*, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseDown;
  std::function<void(TControl*, TMouseButton, TShiftState, int32_t, int32_t)> OnMouseUp;
  std::function<void(TControl*, TShiftState, int32_t, int32_t)> OnMouseMove;
  // Wheel delta in 1/120 notches; set handled to stop further handling.
  std::function<void(TControl*, TShiftState, int32_t delta, TPoint pos, bool& handled)> OnMouseWheel;
  // The horizontal wheel (tilt): positive deltas to the right.
  std::function<void(TControl*, TShiftState, int32_t delta, TPoint pos, bool& handled)> OnMouseWheelHorz;
  std::function<void(TControl*, uint16_t& key, TShiftState)> OnKeyDown;
  std::function<void(TControl*, uint16_t& key, TShiftState)> OnKeyUp;
  std::function<void(TControl*, char16_t& ch)> OnKeyPress;
  std::function<void(TControl*)> OnResize;

  bool SetProperty(const std::string& name, const TPropValue& value) override;

  // Event entry points.  The toolkit calls them; tests and subclasses may too.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
  // The pointer left the control.
  virtual void MouseLeave() {}
  virtual bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos);
  virtual bool MouseWheelHorz(TShiftState shift, int32_t delta, TPoint pos);
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char16_t& ch);
  // What the control does with keys (platform/controls/KeyRouting.h): the
  // keys it takes before its window, the menus and the hot keys see them.
  virtual TKeyUse KeyUse() const;
  virtual bool WantsKey(const TKeyStroke& stroke) const;
  // Typed text, from a key or committed by the input method; it may hold
  // characters of two UTF-16 units.  By default each unit goes to KeyPress
  // in turn (a high surrogate first, then its low one).
  virtual void TextInput(std::u16string_view text);
  virtual void Resize();
  virtual void DoEnter() {}
  virtual void DoExit() {}

  // Mouse capture: while set, the control gets every mouse event, also
  // those outside it.
  void SetMouseCapture(bool on);
  bool MouseCapture() const;

  // The help context of the control (0: the one of its parent).
  uint32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(uint32_t id) { FHelpContext = id; }

  TWidgetHost* Host() const { return FHost.get(); }

 protected:
  // The host is made by the concrete control class inside the platform layer.
  TControl(TComponent* owner, std::unique_ptr<TWidgetHost> host);
  std::string FCaption;

 private:
  friend struct TWidgetHost;
  friend class TWinControl;
  std::unique_ptr<TWidgetHost> FHost;
  TWinControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  TFontSpec FFont;
  TColor FColor = clDefault;
  TCursor FCursor = TCursor::crDefault;
  uint32_t FHelpContext = 0;
  // The place the anchors keep: the bounds and the parent's client size
  // when the control was last placed by its owner.
  TRect FAnchorBounds;
  TSize FAnchorParentSize;
  bool FAnchored = false;
  void RememberAnchorPlace();
};

// The font controls start with: the interface font, 12 pixels high on a
// screen of 96 pixels per inch; start-up sets it for the screen and the
// interface scale.
const TFontSpec& DefaultControlFont();
void SetControlFontDpi(int32_t dpi);

// Drop effects of drag and drop.
constexpr uint32_t deNone = 0, deCopy = 1, deMove = 2, deLink = 4;
class TDataObject;

class TWinControl : public TControl {
 public:
  ~TWinControl() override;
  const char* ClassName() const override { return "TWinControl"; }
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int i) const { return FControls[static_cast<size_t>(i)]; }
  bool CanFocus() const;
  bool Focused() const;
  // Whether a click (and, with a tab stop, the Tab key) may give the
  // control the focus.
  void SetFocusable(bool v);
  virtual void SetFocus();
  // Whether the Tab key stops at the control; without a tab stop a control
  // that takes the focus takes it by a click or from code only.  The radio
  // buttons of a group share one stop: the checked one has it (the first
  // in the Tab order when none is checked).
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v);
  int32_t TabOrder = 0;
  std::function<void(TControl*)> OnEnter;
  std::function<void(TControl*)> OnExit;
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void DoEnter() override;
  void DoExit() override;

  // Places the children by their Align and Anchors; runs by itself when the
  // size changes, children come or go, and after loading.
  void AlignControls();
  void Loaded() override;

  // A drop target takes data dragged over it, from this program or from
  // another one.  DragOver is asked while the data moves over the control:
  // effect comes in as what the keys ask for (Ctrl copies, Shift moves,
  // else a move when the source allows it), already limited to what the
  // source allows; the control changes it, deNone refusing the drop there.
  // DragDrop takes the data; the effect it leaves goes back to the source.
  void SetDropTarget(bool on);
  bool DropTarget() const;
  virtual void DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect);
  virtual void DragLeave();
  virtual void DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect);
  std::function<void(TControl*, const TDataObject&, TShiftState, TPoint, uint32_t& effect)> OnDataDragOver;
  std::function<void(TControl*)> OnDataDragLeave;
  std::function<void(TControl*, const TDataObject&, TShiftState, TPoint, uint32_t& effect)> OnDataDrop;

 protected:
  using TControl::TControl;

 private:
  friend class TControl;
  friend struct TWidgetHost;
  std::vector<TControl*> FControls;
  bool FAligning = false;
  bool FTabStop = true;
};

// A control that paints itself: drawing goes into its back image through
// Canvas(), and the image is shown when the window repaints.  Paint() is
// called when the control was invalidated; drawing outside Paint() shows at
// once and lasts until the next invalidation.
// Half of the system's blink cycle of carets, milliseconds (0: no blink).
uint32_t GetCaretBlinkTime();

// How often self-painted controls have run their paint since the program
// started (a caret's blink does not paint): tests watch a window settle.
uint64_t ControlPaintCount();

// The control whose window lies under a screen point (the innermost, on top
// of the others), null when none of the program's; windows the pointer
// passes through are skipped.
TControl* ControlAtScreenPoint(TPoint screen);
// True while any control holds the mouse capture.
bool AnyMouseCapture();

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  const char* ClassName() const override { return "TCustomControl"; }
  TCanvas& Canvas();
  // The canvas's font and measures without sizing the picture to the
  // control (see TWidgetHost::MeasuringCanvas): for text measured outside
  // a paint.
  TCanvas& MeasuringCanvas();
  // The picture of the control and the part of the control it covers: the
  // whole control, or for a very large one the part that is visible (its
  // pixel (0, 0) is then the area's top-left corner).
  TBitmap& BackImage();
  TRect BackImageArea();
  virtual void Paint();
  std::function<void(TControl*)> OnPaint;
  // While Paint runs: the area being repainted (drawing outside it is
  // dropped); otherwise the whole client area.
  TRect PaintRect() const;

  // Moves the pixels of the area (client coordinates; the whole client area
  // when null) by dx, dy: what stays visible is copied, the strip that
  // scrolled into view is repainted at the next paint.
  void ScrollBy(int32_t dx, int32_t dy, const TRect* area = nullptr);

  // The caret: an inverted rectangle over the control's picture that blinks
  // with the system's blink time.  It is made hidden (ShowCaret shows it;
  // HideCaret and ShowCaret nest), hidden while the control paints and
  // restored after, and moved without repainting the control.
  void CreateCaret(int32_t width, int32_t height);
  void DestroyCaret();
  void SetCaretPos(int32_t x, int32_t y);
  TPoint CaretPos() const;
  void ShowCaret();
  void HideCaret();
  // The caret exists and is shown (it may be in the dark phase of a blink).
  bool CaretVisible() const;

  // Text the input method composes and has not committed yet; it is shown
  // at the caret.
  const std::u16string& PreeditText() const;

 protected:
  TCustomControl(TComponent* owner, std::unique_ptr<TWidgetHost> host);
};
