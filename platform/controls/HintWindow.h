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
  // Without OnPaint: the caption on the window's colour.
  void Paint() override;
};
