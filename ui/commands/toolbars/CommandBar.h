// The one toolbar control: a bar of command buttons and drop-down boxes
// built from a list of command ids, showing each command's glyph, enabled
// and checked state, with brief and extended hints and, for the bars of the
// tool band, an overflow window for what does not fit.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/AdvComboBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/HintWindow.h"

class TCommandBar;
class TExtCommandBarForm;

// Special ids of a command list.
constexpr int32_t cbEndOfList = 0, cbEmptySlot = -1, cbNewRow = -2;

// Flags of TCommandBar::BuildControls.
constexpr uint32_t bcKeepSize = 1, bcListMode = 2, bcEmbedded = 4;
// Border flags of a bar.
constexpr uint8_t bfLeft = 1, bfRight = 2, bfTop = 4, bfBottom = 8;
// Button states.
constexpr uint8_t btNormal = 0, btDown = 1, btMixed = 2;

// How a button looks in one paint: the inputs of the pixel pass.
struct TButtonLook {
  bool Lit = true;
  bool Hot = false;
  bool Captured = false;
  bool Framed = true;
  uint8_t State = btNormal;
  uint8_t IconBrightness = 4;
};
// The pixel pass over a painted button: marking of checked and mixed
// states, lightening by the icon brightness, greying when not lit, the
// tint toward the toolbar background and the dark-mode lift.
void ApplyButtonPixelPass(TBitmap& bmp, const TButtonLook& look);

class TCommandBarButton : public TCustomControl {
 public:
  explicit TCommandBarButton(TComponent* owner);
  const char* ClassName() const override { return "TCommandBarButton"; }

  int32_t DesignLeft = 0;
  bool Hover = false;
  int32_t ListIndex = 0;
  // The id whose glyph is drawn (a command id, resolved to its cell when
  // painted first).
  int32_t GlyphId = 0;
  uint8_t State = btNormal;
  bool Pressed = false;
  bool Framed = true;
  bool GreyFrame = false;
  // Whether the button was last painted lit (as enabled).
  bool PaintedLit = true;
  int32_t GlyphWidth = 0;
  int32_t GlyphHeight = 0;
  std::function<void(TCommandBarButton*, TCanvas&, const TRect&)> CustomGlyphPainter;
  TCommandBarButton* Twin = nullptr;
  bool HasArrow = false;
  bool IsArrow = false;
  // The button (or its twin) is being dragged while the bars are customised.
  bool Dragged = false;
  // Opens when the button is pressed (a drop-down menu); set by the owner.
  std::function<void(TCommandBarButton*)> OnDropDown;

  int32_t Command() const { return static_cast<int32_t>(Tag); }
  // The look the button paints with now.
  TButtonLook Look() const;
  // The button's picture as Paint draws it.
  void PaintTo(TBitmap& bmp);

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;

  // No brief hint while the bar's extended hint shows.
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;

  // Hover forced on or off (pointer enter and leave).
  void SetHover(bool on);

 private:
  TCommandBar* ParentBar() const;
};

class TCommandBarComboBox : public TAdvComboBox {
 public:
  explicit TCommandBarComboBox(TComponent* owner);
  const char* ClassName() const override { return "TCommandBarComboBox"; }
  int32_t ListIndex = 0;
  int32_t Command() const { return static_cast<int32_t>(Tag); }
  // While the bars are customised a press drags the box's command, or at
  // its right edge its width.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;

 private:
  bool FResizing = false;
  int32_t FResizeStartX = 0, FResizeStartWidth = 0;
};

// The position in its bar's id list of a button or box (-1 for anything
// else).
int32_t CommandListIndex(const TControl& control);

class TCommandBar : public TCustomControl {
 public:
  explicit TCommandBar(TComponent* owner);
  ~TCommandBar() override;
  const char* ClassName() const override { return "TCommandBar"; }

  // Rebuilds the bar from the ids beginning at index i0 (flags bc...; the
  // bar's index in the band; the row limit, INT32_MAX for none; the width
  // to fill).  The list ends at its end or at id 0.
  void BuildControls(const std::vector<int32_t>& ids, size_t i0, uint32_t flags, int barIndex, int32_t rowLimit,
                     int32_t width);
  // Enabled, checked and text state of every control, then of the
  // overflow bar.
  void UpdateState();
  void CancelHover();
  void StartHover(TControl* control);

  int32_t RowsUsed() const { return FRowsUsed; }
  // The length of the id list the bar was last built from.
  int32_t ListSize() const { return FListSize; }
  // The bar's controls are dragged and resized (the customised band bar
  // and its overflow bar, or a list-mode bar).
  bool Design() const { return FDesign; }
  // Where a dragged command would be dropped (empty: nowhere); painted
  // inverted over the bar.
  TRect DropCaret{};
  // Buttons and boxes in building order.
  std::vector<TControl*> CommandControls() const;
  // The first control with the command (on this bar only), or null.
  TControl* FindCommandControl(int32_t id) const;

  bool CanOverflow = false;
  bool IsOverflowBar = false;
  uint8_t BorderFlags = 0;
  uint8_t HintMode = 0;
  bool HintAtBarTop = false;
  bool ContextMarker = false;
  bool BandBar = false;
  bool StartEdge = false;
  TCommandBar* OwnerBar = nullptr;
  // The control a click runs (the shared click handler); set by the owner.
  std::function<void(TControl*)> OnCommandClick;

  // ---- overflow window (bars of the band)
  TExtCommandBarForm* OverflowWindow() const { return FOverflow; }
  TCommandBar* OverflowBar() const;
  bool OverflowShown() const { return FOverflowShown; }
  bool OverflowEmpty() const;
  void CheckOverflow();
  void ShowOverflow();
  void HideOverflow();
  // Sizes the overflow bar for what another control placed in it (the
  // document bar's second bar); an open window takes the new size.
  void ResizeOverflow(int32_t width, int32_t height);
  // The pointer over the bar or its overflow window (kept from the mouse
  // events of the bar, its controls and its overflow window).
  void SetPointerOver(bool over);
  bool PointerOver() const { return FPointerOver; }

  // One tick of timer 1 (50 ms): overflow, then the extended hint. The
  // timer runs only while the pointer is over the bar, an extended hint
  // waits or the overflow window is open.
  void Tick();
  bool Ticking() const { return FTicking; }

  void Paint() override;
  void WndProc(TMessage& msg) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

  // Ends a drag of the bar's edge or row grip without a change.
  void CancelCustomisingGrip();

  // A control of the bar has the keyboard focus.
  bool HasFocusedControl() const;

  // The hint text of a control as its hint mode gives it.
  std::string BriefHint(int32_t command) const;

 private:
  friend class TCommandBarBand;
  void ClearControls();
  void ShowExtendedHint();
  void PaintCustomisingFrame(TCanvas& c);
  TCommandBar* HoverTarget();
  void StartTicking();

  TControl* FHoverControl = nullptr;
  int32_t FHoverCommand = 0;
  uint32_t FHoverStart = 0;
  int32_t FRowsUsed = 0;
  int32_t FListSize = 0;
  bool FDesign = false;
  // Customising: the edge or the row grip being dragged.
  enum class TBarGrip : uint8_t { None, Edge, Rows } FGrip = TBarGrip::None;
  int32_t FGripStart = 0, FGripStartSize = 0, FGrabOffset = 0, FRowLine = -1;
  uint32_t FOverflowHover = 0;
  uint32_t FOverflowLeave = 0;
  bool FOverflowShown = false;
  bool FPointerOver = false;
  bool FTicking = false;
  int FBarIndex = 0;
  int32_t FBuiltWidth = 0;
  TExtCommandBarForm* FOverflow = nullptr;
  std::vector<TControl*> FControls;
  // The overflow bar whose control the owner bar's hint is for.
  TCommandBar* FHintSource = nullptr;
  // An overflow bar's window follows the bar's size.
  std::function<void()> FOwnerWindowSync;
  friend class TExtCommandBarForm;
};

// The overflow window of a bar: a borderless window that never takes the
// activation, with one command bar that takes what its bar has no room for.
class TExtCommandBarForm : public THintWindow {
 public:
  explicit TExtCommandBarForm(TCommandBar* owner);
  const char* ClassName() const override { return "TExtCommandBarForm"; }
  TCommandBar* Bar() const { return FBar; }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;

 private:
  TCommandBar* FOwnerBar;
  TCommandBar* FBar;
};

// The extended hint window (one per program): its current bar, or null.
TCommandBar* ExtendedHintBar();
// The delay of the extended hint for a hint mode (0: none).
uint32_t ExtendedHintDelay(uint8_t hintMode);
