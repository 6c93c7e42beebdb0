// The shapes of underlines: bars, dots, dashes and waves of every underline
// kind as filled rectangles, sized by the run's ascent.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

// Underline kinds the painter draws.
constexpr int32_t ulNone = 0, ulSingle = 1, ulWords = 2, ulDouble = 3, ulDotted = 4, ulThick = 6, ulDash = 7,
                  ulDotDash = 9, ulDotDotDash = 10, ulWave = 11, ulHeavyDotted = 20, ulHeavyDash = 23,
                  ulHeavyDotDash = 25, ulHeavyDotDotDash = 26, ulHeavyWave = 27, ulLongDash = 39, ulDoubleWave = 43,
                  ulHeavyLongDash = 55;

// The least period of a wave, pixels (even).
constexpr int32_t MinWavePeriod = 4;

struct TUnderlineSpec {
  int32_t Kind = ulSingle;
  int32_t X0 = 0;      // from (inclusive), pixels
  int32_t X1 = 0;      // to (exclusive)
  int32_t Y0 = 0;      // text top + ascent (+ the effect offset)
  int32_t Ascent = 0;  // of the run, pixels
  bool Bold = false;
  // Dotted and dashed patterns start at a multiple of their period counted
  // from here, so patterns line up across runs.
  int32_t PatternOrigin = 0;
  bool AlignPattern = true;
};

// The rectangles that make the underline (empty for kind 0 and unknown
// kinds; the words-only kind draws as single).
std::vector<TRect> UnderlineRects(const TUnderlineSpec& spec);

// Strikethrough bars from x0 to x1 for a run whose text top and ascent are
// given: at 70 % (single) or 60 % (double) of the ascent below the top, 7 %
// of the ascent high; double strike adds a second bar one bar height below.
std::vector<TRect> StrikeRects(int32_t x0, int32_t x1, int32_t textTop, int32_t ascent, bool doubleStrike);
