/*
 * Converts between twips, pixels and font heights at UiMetrics.Dpi, multiplying before dividing so
 * that the remainder decides the rounding.
 */
#include "foundation/controls/ScreenUnits.h"

#include "foundation/controls/UiMetrics.h"

int32_t PixelsToTwips(int32_t pixels) { return MulDiv(pixels, 1440, UiMetrics.Dpi); }

int32_t TwipsToPixels(int32_t twips) {
  const int64_t p = static_cast<int64_t>(twips) * UiMetrics.Dpi;
  // At 96 dpi, 100 twips give 9600: 6, remainder 960, so 7.
  return static_cast<int32_t>(p / 1440 + (p % 1440 >= 720 ? 1 : 0));
}

int32_t TwipsToPixelsZoomed(int32_t twips, int32_t zoomPercent) {
  const int64_t p = static_cast<int64_t>(twips) * zoomPercent * UiMetrics.Dpi;
  return static_cast<int32_t>(p / 144000 + (p % 144000 > 71999 ? 1 : 0));
}

int32_t HalfPointsToFontHeight(int32_t halfPoints) {
  const int64_t p = static_cast<int64_t>(halfPoints) * UiMetrics.Dpi;
  // 24 half-points at 96 dpi give 2304 / 144, returned as -16.
  return -static_cast<int32_t>(p / 144 + (p % 144 > 71 ? 1 : 0));
}

int32_t ScaledItemHeight17() { return ScaleByUiFont(17); }
int32_t ScaledItemHeight18() { return ScaleByUiFont(18); }
