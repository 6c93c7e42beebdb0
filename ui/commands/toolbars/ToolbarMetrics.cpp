/*
 * Computes toolbar sizes from resolution, density and button size, and toolbar colours from a
 * single mode colour. The results are kept in two file-level records that the accessors return by
 * reference. A setter overwrites its whole record, so references already handed out show the new
 * values. Nothing here recomputes by itself: after a change of colour mode, UpdateToolbarColors
 * has to be called.
 */
#include "ui/commands/toolbars/ToolbarMetrics.h"

#include <algorithm>
#include <cmath>

#include "document/model/managers/ColorManager.h"
#include "foundation/settings/ColorModes.h"

namespace {

TToolbarMetrics gMetrics = ComputeToolbarMetrics(96, true, 1);
TToolbarColors gColors = ComputeToolbarColors(0xFFFFFF);

// Multiplies before dividing and drops the fraction: 6 at 120 dpi gives 7.
int32_t Scale(int32_t dpi, int32_t v) { return v * dpi / 96; }

}  // namespace

TToolbarMetrics ComputeToolbarMetrics(int32_t dpi, bool compact, uint8_t buttonSize) {
  if (dpi <= 0) dpi = 96;
  // Keeps the index within the three entries of kGlyph.
  if (buttonSize > 2) buttonSize = 2;
  TToolbarMetrics m;
  m.Dpi = dpi;
  m.ButtonSize = buttonSize;
  m.Compact = compact;
  static const int32_t kGlyph[3] = {20, 24, 28};
  m.G = Scale(dpi, kGlyph[buttonSize]);
  m.S = m.G + Scale(dpi, compact ? 6 : 8);
  m.P = Scale(dpi, compact ? 2 : 4);
  // N and NG follow the already scaled G, so they grow with the button size too: at 144 dpi, size
  // 1 and compact, G is 36, N 16 and NG 13.
  m.N = (compact ? 11 : 13) * m.G / 24;
  m.NG = 9 * m.G / 24;
  m.F = Scale(dpi, 24);
  // Below 96 dpi the scaling would give 0, hence the minimum of 1.
  m.B = std::max(1, Scale(dpi, 1));
  m.H = Scale(dpi, 4);
  // Doubled after scaling to stay even: 4 at 120 dpi, where scaling 4 directly would give 5.
  m.A = 2 * Scale(dpi, 2);
  m.MarkerWidth = Scale(dpi, 6);
  for (int32_t v = 0; v <= 32; ++v) m.Scaled[static_cast<size_t>(v)] = Scale(dpi, v);
  return m;
}

const TToolbarMetrics& ToolbarMetrics() { return gMetrics; }
void SetCurrentToolbarMetrics(const TToolbarMetrics& metrics) { gMetrics = metrics; }
int32_t ScaleToolbarPixels(int32_t value) { return Scale(gMetrics.Dpi, value); }

bool IsDarkColor(TColor c) { return GetRValue(c) <= 80 && GetGValue(c) <= 80 && GetBValue(c) <= 80; }

TColor ToolbarBackgroundOf(TColor c) {
  // The factor is 0 for white and 1 for black; the lighter the colour, the more white is mixed in.
  // Grey 51 has 0.8 and becomes 91.
  const double m = 1.0 - (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 765.0;
  auto mix = [m](uint8_t v) { return static_cast<uint8_t>(std::trunc(v * m + (1 - m) * 255)); };
  return RGBColor(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

TColor ToolbarBackgroundFor(TColor c) { return IsDarkColor(c) ? ToolbarBackgroundOf(c) : c; }

TToolbarColors ComputeToolbarColors(TColor modeColor) {
  TToolbarColors t;
  t.ModeColor = modeColor;
  t.Dark = IsDarkColor(modeColor);
  t.ModeFactor = 1.0 - (GetRValue(modeColor) + GetGValue(modeColor) + GetBValue(modeColor)) / 765.0;
  t.Background = ToolbarBackgroundOf(modeColor);
  t.BorderColor = t.Dark ? RGBColor(192, 192, 192) : RGBColor(128, 128, 128);
  // Both tables are indexed by the same constants, so a new colour needs an entry at the same
  // place in each.
  static const TColor kLight[tcCount] = {RGBColor(0, 0, 0),       RGBColor(128, 128, 128), RGBColor(255, 255, 255),
                                         RGBColor(42, 144, 255),  RGBColor(0, 0, 255),     RGBColor(255, 0, 0),
                                         RGBColor(128, 128, 128), RGBColor(255, 0, 0),     RGBColor(224, 0, 0),
                                         RGBColor(128, 128, 255)};
  static const TColor kDark[tcCount] = {RGBColor(240, 240, 240), RGBColor(192, 192, 192), RGBColor(0, 0, 0),
                                        RGBColor(200, 223, 247), RGBColor(160, 192, 255), RGBColor(255, 208, 208),
                                        RGBColor(192, 192, 192), RGBColor(255, 128, 128), RGBColor(255, 176, 176),
                                        RGBColor(208, 208, 255)};
  for (int i = 0; i < tcCount; ++i) t.Set[static_cast<size_t>(i)] = t.Dark ? kDark[i] : kLight[i];
  // Light backgrounds are darkened to nine tenths (255 gives 229); dark ones are raised by 1.2
  // times the value, at most 48 (20 gives 44, 91 gives 139).
  auto shade = [&t](uint8_t c) -> uint8_t {
    if (!t.Dark) return static_cast<uint8_t>(c * 9 / 10);
    return static_cast<uint8_t>(std::min(255, c + std::min(48, 12 * c / 10)));
  };
  const TColor bg = t.Background;
  t.Shade = RGBColor(shade(GetRValue(bg)), shade(GetGValue(bg)), shade(GetBValue(bg)));
  // The weight counts quarters of the first colour: 229 over 255 gives 248 with weight 1 and 242
  // with 2.
  auto blend = [](TColor a, TColor b, int wa) {
    auto ch = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * wa + y * (4 - wa)) / 4); };
    return RGBColor(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
  };
  t.ShadeBlend1 = blend(t.Shade, bg, 1);
  t.ShadeBlend2 = blend(t.Shade, bg, 2);
  return t;
}

const TToolbarColors& ToolbarColors() { return gColors; }
void SetToolbarColorsFor(TColor modeColor) { gColors = ComputeToolbarColors(modeColor); }
void UpdateToolbarColors() { SetToolbarColorsFor(CurrentColorMode().InterfaceColor); }

// Unlike the stored colours, these two look up the current scheme on each call.
TColor SchemeBackgroundColor() { return GetSchemeColor(CurrentColorMode().Scheme, csPageBackground); }
TColor SchemeTextColor() { return GetSchemeColor(CurrentColorMode().Scheme, csAutoText); }
