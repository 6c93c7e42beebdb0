/*
 * Converts lengths through one shared resolution, using 64-bit products in the functions that
 * round by hand.
 */
#include "foundation/ScreenUnits.h"

#include "platform/MulDiv.h"

namespace {
int32_t g_ppi = 96;
}  // namespace

int32_t GetScreenPpi() { return g_ppi; }
// Replacing values of zero or less keeps the divisor in PixelsToTwips positive.
void SetScreenPpi(int32_t ppi) { g_ppi = ppi > 0 ? ppi : 96; }

int32_t PixelsToTwips(int32_t pixels) { return MulDiv(pixels, 1440, g_ppi); }

int32_t TwipsToPixels(int32_t twips) {
  const int64_t p = static_cast<int64_t>(twips) * g_ppi;
  // At 96 ppi, 23 twips give 2208: one pixel, and the remainder 768 rounds it up to 2.
  return static_cast<int32_t>(p / 1440 + (p % 1440 >= 720 ? 1 : 0));
}

int32_t TwipsToPixelsZoomed(int32_t twips, int32_t zoomPercent) {
  const int64_t p = static_cast<int64_t>(twips) * zoomPercent * g_ppi;
  return static_cast<int32_t>(p / 144000 + (p % 144000 > 71999 ? 1 : 0));
}

int32_t HalfPointsToFontHeight(int32_t halfPoints) {
  const int64_t p = static_cast<int64_t>(halfPoints) * g_ppi;
  // At 96 ppi, 24 half-points give 2304 / 144 = 16, returned as -16.
  return -static_cast<int32_t>(p / 144 + (p % 144 > 71 ? 1 : 0));
}
