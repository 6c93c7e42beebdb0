// The shared toolbar metrics (glyph and button sizes, gaps, separator and
// border widths) and the toolbar colours derived from the colour mode.
// Command bars, menus with glyphs, the document bar and the Control Board
// draw with them.
#pragma once
#include <array>
#include <cstdint>

#include "platform/base/Types.h"

struct TToolbarMetrics {
  int32_t Dpi = 96;
  uint8_t ButtonSize = 1;  // 0 small, 1 normal, 2 large
  bool Compact = true;
  int32_t G = 24;  // glyph size
  int32_t S = 30;  // button side
  int32_t P = 2;   // gap
  int32_t N = 11;  // narrow width: separators and split arrows
  int32_t NG = 9;  // narrow glyph width
  int32_t F = 24;  // fixed glyph size
  int32_t B = 1;   // border thickness
  int32_t H = 4;   // small spacing
  int32_t A = 4;   // distance of a hint from its bar
  int32_t MarkerWidth = 6;
  std::array<int32_t, 33> Scaled{};  // the scaled values of 1 to 32 (index = value)
};

// Computes the metrics for a screen, spacing and button size.
TToolbarMetrics ComputeToolbarMetrics(int32_t dpi, bool compact, uint8_t buttonSize);
// The current metrics (SetToolbarMetrics sets them).
const TToolbarMetrics& ToolbarMetrics();
void SetCurrentToolbarMetrics(const TToolbarMetrics& metrics);
// A 96-dpi pixel length scaled to the metrics' screen (truncating).
int32_t ScaleToolbarPixels(int32_t value);

// The ten colours of the toolbar colour set.
enum TToolbarColorIndex {
  tcText,
  tcDimmed,
  tcWindow,
  tcSelection,
  tcLink,
  tcWarning,
  tcPressedFrame,
  tcMarker,
  tcMarkerDark,
  tcHotFrame,
  tcCount
};

struct TToolbarColors {
  TColor ModeColor = 0xFFFFFF;  // the interface colour of the colour mode
  bool Dark = false;
  double ModeFactor = 0;         // m = 1 - (r + g + b) / 765
  TColor Background = 0xFFFFFF;  // toolbar background T
  TColor BorderColor = 0x808080;
  std::array<TColor, tcCount> Set{};
  TColor Shade = 0xE5E5E5;
  TColor ShadeBlend1 = 0xF2F2F2;
  TColor ShadeBlend2 = 0xEBEBEB;
};

// True when none of the three components exceeds 80.
bool IsDarkColor(TColor c);
// The toolbar background a colour mode colour gives.
TColor ToolbarBackgroundOf(TColor modeColor);
// The toolbar background that colour would give as colour mode when it is
// dark; the colour itself otherwise.
TColor ToolbarBackgroundFor(TColor c);
// The colours for a colour mode colour.
TToolbarColors ComputeToolbarColors(TColor modeColor);
const TToolbarColors& ToolbarColors();
// Recomputes the colours from the current colour mode.
void UpdateToolbarColors();
void SetToolbarColorsFor(TColor modeColor);
// The display scheme's background and automatic text colours of the
// current colour mode.
TColor SchemeBackgroundColor();
TColor SchemeTextColor();
