// The program's own scroll bar: arrows, track and thumb painted in the
// interface colours, up to three extra buttons, auto-repeat and thumb
// dragging.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/Controls.h"

// Parts of a scroll bar by index; sbpNone for no part.
enum : uint8_t {
  sbpFirstArrow = 0,   // left or up
  sbpTrack = 1,
  sbpThumb = 2,
  sbpSecondArrow = 3,  // right or down
  sbpExtra1 = 4,
  sbpExtra2 = 5,
  sbpExtra3 = 6,
  sbpFiller = 7,
  sbpNone = 255,
};
// The four basic parts as a set.
constexpr uint8_t sbBasicParts = 0x0F;
// The three extra buttons as a set.
constexpr uint8_t sbExtraButtons = 0x70;

class THintWindow;

class TScrollBarEx : public TCustomControl {
 public:
  explicit TScrollBarEx(TComponent* owner);
  ~TScrollBarEx() override;
  const char* ClassName() const override { return "TScrollBarEx"; }

  bool Vertical = false;
  // Sets of parts (bit i for part i); the visible ones are computed.
  uint8_t WantedParts = sbBasicParts;
  uint8_t VisibleParts() const { return FVisible; }
  bool PartVisible(uint8_t part) const { return part < 8 && (FVisible >> part) & 1; }
  TRect PartRect(uint8_t part) const { return FParts[part & 7]; }

  int32_t Min = 0;
  int32_t Max = 100;
  int32_t Position = 0;
  int32_t SmallChange = 1;
  int32_t LargeChange = 1;
  int32_t Page = 0;
  // Track length minus thumb length.
  int32_t Travel() const { return FTravel; }
  uint8_t HotPart() const { return FHot; }
  uint8_t PressedPart() const { return FPressed; }
  // A part shown pressed while what it opened is open (sbpNone: none).
  uint8_t HeldPart = sbpNone;
  // The bar's thickness: the system's scroll-bar width or height.
  int32_t Thickness() const;

  // Clamps v to Min .. Max - Page + 1; a change lays out, repaints and
  // fires OnChange.
  void SetPosition(int32_t v);
  // Lays the parts out for a length along the bar (0: the control's own).
  void UpdateLayout(int32_t length = 0);
  // Lays out and repaints when Min, Max or Page changed since last time.
  void ApplyRange();
  uint8_t PartAt(int32_t x, int32_t y) const;
  // Stops a press: timer, capture and pressed part; fires OnRelease.
  void CancelMode();

  std::function<void(TScrollBarEx*)> OnChange;
  // The thumb was pressed or dragged.
  std::function<void(TScrollBarEx*)> OnThumb;
  // An extra button (part 4, 5 or 6) was clicked.
  std::function<void(TScrollBarEx*, uint8_t part)> OnPartClick;
  // A press ended.
  std::function<void(TScrollBarEx*)> OnRelease;
  // The hint of an extra button (sbpExtra1 to 3; "" for none), asked each
  // time the pointer comes onto one.  The hint shows at once beside the
  // bar, stays while the pointer is on the button and goes 200 ms after it
  // left; a press takes it away.  The other parts have no hint.
  std::function<std::string(uint8_t part)> OnPartHint;
  // The extra button whose hint is shown and the text (sbpNone and "": none).
  uint8_t HintPart() const { return FHintPart; }
  std::string HintShown() const;
  // Hides the hint at once.
  void HideHint();

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  void Resize() override;
  void WndProc(TMessage& msg) override;

 private:
  int32_t Along(int32_t x, int32_t y) const { return Vertical ? y : x; }
  int32_t PartStart(uint8_t part) const { return Vertical ? FParts[part].Top : FParts[part].Left; }
  int32_t PartEnd(uint8_t part) const { return Vertical ? FParts[part].Bottom : FParts[part].Right; }
  void Step();
  void PaintPart(TCanvas& c, uint8_t part);
  void UpdateHint(uint8_t part);

  std::unique_ptr<THintWindow> FHint;
  uint8_t FHintPart = sbpNone;

  uint8_t FVisible = 0;
  TRect FParts[8]{};
  int32_t FTravel = 0;
  uint8_t FHot = sbpNone;
  uint8_t FPressed = sbpNone;
  int32_t FDragOrigin = 0;
  int32_t FGrabOffset = 0;
  int32_t FRepeat = 0;
  TPoint FPointer{};
  bool FRangeApplied = false;
  int32_t FAppliedMin = 0, FAppliedMax = 0, FAppliedPage = 0;
};
