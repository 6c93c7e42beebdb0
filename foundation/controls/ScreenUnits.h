// Conversions between twips, screen pixels and font heights at the screen's
// resolution (UiMetrics.Dpi), and list item heights scaled by the
// interface font.
#pragma once
#include <cstdint>

// pixels * 1440 / dpi, rounded to the nearest.
int32_t PixelsToTwips(int32_t pixels);
// twips * dpi / 1440; halves round up for positive values, negative values
// are truncated towards zero.
int32_t TwipsToPixels(int32_t twips);
// twips * zoom * dpi / 144000, plus 1 when the remainder exceeds 71999.
int32_t TwipsToPixelsZoomed(int32_t twips, int32_t zoomPercent);
// The negative pixel height of a font request of that many half-points.
int32_t HalfPointsToFontHeight(int32_t halfPoints);
// The list item heights 17 and 18 scaled by the interface font.
int32_t ScaledItemHeight17();
int32_t ScaledItemHeight18();
