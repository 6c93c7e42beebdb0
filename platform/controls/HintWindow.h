// A hint window: a small borderless window above every other that never
// takes the activation, painted by its owner (or showing its caption).
#pragma once
#include "platform/controls/Controls.h"

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* owner);
  const char* ClassName() const override { return "THintWindow"; }
  // Shows the window at a rectangle in screen coordinates.
  void ActivateHint(const TRect& screenRect);
  void ReleaseHandle() { Hide(); }
  void SetVisible(bool v) override;
  // The pointer acts on the window beneath, as if the hint were not there
  // (a hint laid over what it explains does not take the pointer away).
  void SetPointerPassesThrough(bool v);
  // Pixels between the window's edge and its text.
  int32_t Border = 2;
  // The size that shows text whole in the window's font: every line, wrapped
  // at maxTextWidth pixels (0: only at the text's own line ends), inside the
  // border.
  TSize CalcHintSize(const std::string& text, int32_t maxTextWidth);
  // Without OnPaint: the caption on the window's colour, every line of it,
  // wrapped at the window's width.
  void Paint() override;
};
