// Screen and interface metrics that the program's own controls size
// themselves by.  The process set-up measures them at start; until then they
// hold the values of a 96 dpi screen with the standard interface font.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

struct TUiMetrics {
  int32_t Dpi = 96;               // logical pixels per inch of the screen
  int32_t VScrollWidth = 17;      // width of a vertical scroll bar
  int32_t HScrollHeight = 17;     // height of a horizontal scroll bar
  int32_t DragWidth = 4;          // the pointer moves this far before a drag starts
  int32_t DragHeight = 4;
  int32_t UiFontHeight = 13;      // height of the interface font
  int32_t ThinLine = 1;           // the thin-line width t
  int32_t ListItemMargin = 4;     // small horizontal gap inside list items
};

extern TUiMetrics UiMetrics;

// The interface's pixels per inch (the screen's times the interface scale):
// Dpi, the interface font height that follows it (13 at 96) and the font
// controls start with.
void SetInterfaceDpi(int32_t dpi);

// A length in pixels at 96 dpi scaled to the screen (truncated).
int32_t ScaleByDpi(int32_t value);
// A length in pixels for the standard interface font scaled to the
// interface font (rounded).
int32_t ScaleByUiFont(int32_t value);
