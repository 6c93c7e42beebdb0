// The three length units of the layout and the conversions between them.
// Twips are 1/1440 inch; document units are 1/16 pixel at the screen
// resolution and 100 % zoom (layout fonts are made at 16 times their size,
// so their advances are document units).  While a document measures zoomed,
// the factor 16 becomes its zoom percentage / 100, and advances come out in
// whole pixels at that zoom.
//
// Every function is sign-symmetric, f(-x) = -f(x); "rounding at one half"
// takes the quotient towards zero and adds one when the remainder is at
// least half the divisor.  A nil document means no zoom: the factor 16.
#pragma once
#include <cstdint>

#include "document/model/doc/DocZoom.h"

// Screen length to document units: x * 16, or x * zoom / 100 rounded at one
// half while measuring zoomed.
int32_t ToDocUnits(int32_t x, const TDocZoom* doc = nullptr);
// Document units to screen length: x / 16 rounded at one half, or
// x * 100 / zoom while measuring zoomed, rounded up when the remainder is at
// least 50 (the fixed number 50, not half the zoom).
int32_t FromDocUnits(int32_t x, const TDocZoom* doc = nullptr);
// The same with the second zoom.
int32_t ToDocUnits2(int32_t x, const TDocZoom* doc = nullptr);
int32_t FromDocUnits2(int32_t x, const TDocZoom* doc = nullptr);
// Document units to pixels: x / 16 rounded at one half.
int32_t DocUnitsToPixels(int32_t x);
// A line coordinate as pixels at a zoom in percent, x * zoom / 1600 rounded
// at one half: where the painter draws it (within its pixel fitting).
int32_t LineXToPixels(int32_t x, int32_t zoom);

// The orders in which the layout composes these with the screen conversions
// (twips and pixels at the screen resolution):
// a width in twips as a line coordinate, TwipsToPixels(ToDocUnits2(t)): the
// factor 16 (or the zoom) first, the division by 1440 / resolution last, so
// nothing is lost to an intermediate pixel rounding;
int32_t TwipsToDocUnits(int32_t twips, const TDocZoom* doc = nullptr);
// a line coordinate as twips, FromDocUnits2(PixelsToTwips(x));
int32_t DocUnitsToTwips(int32_t x, const TDocZoom* doc = nullptr);
// The widest line coordinate within a width: the largest x of [0, limit]
// whose DocUnitsToTwips(x) (not measuring zoomed) is at most twips, -1 when
// not even 0 is.  The conversion never decreases as x grows, so an x of
// [0, limit] is within the width exactly when it is at most the result.
// False when that cannot be relied on at the screen resolution (the
// conversion would leave 32 bits below limit): then convert x by x.
bool LastDocUnitsWithin(int32_t twips, int32_t limit, int32_t& last);
// the height of a layout font of h half-points,
// HalfPointsToFontHeight(ToDocUnits(h)): 16 times the nominal height, or the
// zoomed height while measuring zoomed.
int32_t LayoutFontHeight(int32_t halfPoints, const TDocZoom* doc = nullptr);
