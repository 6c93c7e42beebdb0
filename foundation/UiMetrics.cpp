/*
 * Scales pixel sizes from the 96 DPI and 13-pixel font baselines to the current metrics.
 */
#include "foundation/UiMetrics.h"

TUiMetrics UiMetrics;

int32_t MulDivRound(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return -1;
  int64_t p = static_cast<int64_t>(value) * numerator;
  const bool negative = (p < 0) != (denominator < 0);
  if (p < 0) p = -p;
  int64_t d = denominator < 0 ? -static_cast<int64_t>(denominator) : denominator;
  // Adding half the divisor rounds the magnitude to nearest: 21 at font height 16 gives (336 + 6)
  // / 13 = 26.
  const int64_t q = (p + d / 2) / d;
  return static_cast<int32_t>(negative ? -q : q);
}

int32_t ScaleByDpi(int32_t value) { return UiMetrics.Dpi == 96 ? value : value * UiMetrics.Dpi / 96; }

int32_t ScaleByUiFont(int32_t value) {
  return UiMetrics.UiFontHeight == 13 ? value : MulDivRound(value, UiMetrics.UiFontHeight, 13);
}
