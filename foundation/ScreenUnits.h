// Conversions between twips, screen pixels and font heights at the screen's
// resolution.
#pragma once
#include <cstdint>

// The screen's logical pixels per inch (96 until start-up measures it).
int32_t GetScreenPpi();
void SetScreenPpi(int32_t ppi);

// pixels * 1440 / ppi, rounded to the nearest.
int32_t PixelsToTwips(int32_t pixels);
// twips * ppi / 1440; halves round up for positive values, negative values
// are truncated towards zero.
int32_t TwipsToPixels(int32_t twips);
// twips * zoom * ppi / 144000, plus 1 when the remainder exceeds 71999.
int32_t TwipsToPixelsZoomed(int32_t twips, int32_t zoomPercent);
// The negative pixel height of a font request of that many half-points.
int32_t HalfPointsToFontHeight(int32_t halfPoints);
