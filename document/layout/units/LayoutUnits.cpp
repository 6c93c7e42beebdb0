#include "document/layout/units/LayoutUnits.h"

#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"

namespace {

// |n| / d with the sign of n, one added when the remainder reaches limit.
int32_t DivideRounded(int64_t n, int64_t d, int64_t limit) {
  // Reached when FromUnits passes a zoom of 0 or less; the undivided value comes back instead of a
  // division by zero.
  if (d <= 0) return static_cast<int32_t>(n);
  const int64_t a = n < 0 ? -n : n;
  int64_t q = a / d;
  // Works on the magnitude, so halves go away from zero: 8 / 16 gives 1 and -8 / 16 gives -1.
  if (a % d >= limit) ++q;
  return static_cast<int32_t>(n < 0 ? -q : q);
}

int32_t ToUnits(int32_t x, const TDocZoom* doc, int32_t zoom) {
  if (!doc || !doc->ZoomedMeasuring) return static_cast<int32_t>(int64_t(x) * 16);
  // At zoom 150, 5 gives 750 / 100 = 7 with remainder 50, so 8. The product is formed in 64 bits
  // to avoid overflow.
  return DivideRounded(int64_t(x) * zoom, 100, 50);
}

int32_t FromUnits(int32_t x, const TDocZoom* doc, int32_t zoom) {
  if (!doc || !doc->ZoomedMeasuring) return DivideRounded(x, 16, 8);
  return DivideRounded(int64_t(x) * 100, zoom, 50);
}

}  // namespace

int32_t ToDocUnits(int32_t x, const TDocZoom* doc) { return ToUnits(x, doc, doc ? doc->Zoom : 100); }
int32_t FromDocUnits(int32_t x, const TDocZoom* doc) { return FromUnits(x, doc, doc ? doc->Zoom : 100); }
int32_t ToDocUnits2(int32_t x, const TDocZoom* doc) { return ToUnits(x, doc, doc ? doc->SecondZoom : 100); }
int32_t FromDocUnits2(int32_t x, const TDocZoom* doc) { return FromUnits(x, doc, doc ? doc->SecondZoom : 100); }
int32_t DocUnitsToPixels(int32_t x) { return DivideRounded(x, 16, 8); }
// 1600 is 16 units per pixel times 100 percent: x = 160 at zoom 150 gives 24000 / 1600 = 15.
int32_t LineXToPixels(int32_t x, int32_t zoom) { return DivideRounded(int64_t(x) * zoom, 1600, 800); }

int32_t TwipsToDocUnits(int32_t twips, const TDocZoom* doc) { return TwipsToPixels(ToDocUnits2(twips, doc)); }
// Undoes the two steps of TwipsToDocUnits in reverse order, each with its own rounding, so a round
// trip need not return the same number.
int32_t DocUnitsToTwips(int32_t x, const TDocZoom* doc) { return FromDocUnits2(PixelsToTwips(x), doc); }

bool LastDocUnitsWithin(int32_t twips, int32_t limit, int32_t& last) {
  // PixelsToTwips gives -1 once its result leaves 32 bits; below that both
  // steps round divisions by positive numbers and so never decrease.
  if (limit < 0 || UiMetrics.Dpi <= 0 || PixelsToTwips(limit) < 0) return false;
  // Testing the limit first lets the search below start with hi known to be outside.
  if (DocUnitsToTwips(limit) <= twips) {
    last = limit;
    return true;
  }
  int32_t lo = -1, hi = limit;  // lo is within (or -1), hi is not
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (DocUnitsToTwips(mid) <= twips)
      lo = mid;
    else
      hi = mid;
  }
  // A last of -1 means that not even 0 units fit; the result is still true.
  last = lo;
  return true;
}

int32_t LayoutFontHeight(int32_t halfPoints, const TDocZoom* doc) {
  // Scales the half points by Zoom, not SecondZoom, before turning them into a font height.
  return HalfPointsToFontHeight(ToDocUnits(halfPoints, doc));
}
