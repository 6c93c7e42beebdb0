// The first start-up routine: the command line, where the program runs
// from (and whether portable), the system data file with the interface
// scale, and the desktop's metrics scaled by the interface scale (the text
// metrics when first asked for).
#pragma once
#include <cstdint>

struct TDesktopMetrics;
struct TDesktopTextMetrics;

// Font names used wherever a font name is missing.
extern const char* const SymbolFontName;   // "Symbol"
extern const char* const DefaultFontFace;  // "Arial"

// The desktop's metrics with the interface scale applied.
struct TProcessMetrics {
  // Scaled without a cap.
  int32_t VScrollWidth = 17;
  int32_t HScrollHeight = 17;
  int32_t CheckMarkWidth = 15;
  int32_t CheckMarkHeight = 15;
  int32_t DragWidth = 4;
  int32_t DragHeight = 4;
  // The desktop's caret width (2 when it tells nothing useful), scaled.
  int32_t CaretWidth = 2;
};
const TProcessMetrics& ProcessMetrics();
TProcessMetrics ScaleProcessMetrics(const TDesktopMetrics& desktop, int32_t scalePercent);

// The menu bar and interface font heights with the interface scale that
// InitProcess found: measured the first time they are asked for (they read
// the toolkit's whole font database, which the start does not need).
struct TProcessTextMetrics {
  // The menu bar scales at most by 125 %, the menu font at most by 120 %.
  int32_t MenuBarHeight = 20;
  int32_t MenuFontHeight = 15;
  int32_t CaptionFontHeight = 15;
  int32_t StatusFontHeight = 15;
  int32_t MessageFontHeight = 15;
  int32_t UnscaledMessageFontHeight = 15;
};
const TProcessTextMetrics& ProcessTextMetrics();
TProcessTextMetrics ScaleProcessTextMetrics(const TDesktopTextMetrics& desktop, int32_t scalePercent);

// value * scale / 100 rounded, with the cap (when not 0 and not above the
// scale) in place of the scale; the value unchanged at 100 %.
int32_t ScaleByPercent(int32_t value, int32_t scalePercent, int32_t capPercent);
// The same with the interface scale of the system data file.
void ScaleByUiScalePercent(int32_t& value, int32_t capPercent);

// Start-up routine 1.  Needs the application object (the desktop's metrics).
void InitProcess();
