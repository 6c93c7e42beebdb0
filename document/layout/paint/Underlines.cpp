/*
 * Computes underlines and strikethrough as plain rectangles and draws nothing itself. The
 * underline kind selects the proportions, taken in tenths of a percent of the ascent with a floor
 * in pixels so that small text keeps a visible line. Solid bars are added directly, while dotted
 * and dashed kinds build a list of on and off segments that is repeated along the run, and waves
 * become one small rectangle per pixel column.
 */
#include "document/layout/paint/Underlines.h"

#include <algorithm>

namespace {

// tenths percent of a, rounded; negative results count as 0.
int32_t Pct(int32_t a, int32_t tenths) { return std::max(MulDiv(a, tenths, 1000), 0); }

struct TSegment {
  int32_t Length;
  bool On;
};

// Lays a repeating pattern of segments over [x0, x1), starting at a whole
// period counted from the origin.
void LayPattern(std::vector<TRect>& out, const std::vector<TSegment>& pattern, const TUnderlineSpec& s, int32_t top,
                int32_t thick) {
  int32_t period = 0;
  for (const TSegment& seg : pattern) period += seg.Length;
  // A period of 0 would divide by zero in the alignment below and would never move the loop
  // forward.
  if (period <= 0 || s.X1 <= s.X0) return;
  int32_t x = s.X0;
  if (s.AlignPattern) {
    // The remainder is negative when the run starts left of the origin, hence the correction. With
    // X0 3, origin 8 and period 10 the offset is -5, then 5, so laying starts at -2; a dash of 7
    // there is clipped to 3..5, and the next one starts at 8, on the origin.
    int32_t offset = (s.X0 - s.PatternOrigin) % period;
    if (offset < 0) offset += period;
    x = s.X0 - offset;
  }
  while (x < s.X1) {
    for (const TSegment& seg : pattern) {
      if (seg.On) {
        const int32_t l = std::max(x, s.X0), r = std::min(x + seg.Length, s.X1);
        if (l < r) out.push_back(Rect(l, top, r, top + thick));
      }
      x += seg.Length;
      if (x >= s.X1) break;
    }
  }
}

// The phase is counted from PatternOrigin whatever AlignPattern says, so waves with the same
// period and origin join up across runs.
void LayWave(std::vector<TRect>& out, const TUnderlineSpec& s, int32_t centre, int32_t period, int32_t amplitude,
             int32_t pen) {
  period = std::max(period, MinWavePeriod);
  // An even period gives rising and falling halves of equal length.
  if (period % 2) ++period;
  const int32_t half = period / 2;
  for (int32_t x = s.X0; x < s.X1; ++x) {
    int32_t phase = (x - s.PatternOrigin) % period;
    if (phase < 0) phase += period;
    // A triangle wave from -amplitude to +amplitude.
    const int32_t rise = phase < half ? phase : period - phase;
    // With period 4 and amplitude 1 the rise runs 0, 1, 2, 1, which gives offsets of -1, 0, 1, 0
    // around the centre.
    const int32_t dy = MulDiv(rise, 2 * amplitude, half) - amplitude;
    const int32_t top = centre + dy - pen / 2;
    out.push_back(Rect(x, top, x + 1, top + pen));
  }
}

bool IsHeavy(int32_t kind) {
  return kind == ulHeavyDotted || kind == ulHeavyDash || kind == ulHeavyDotDash || kind == ulHeavyDotDotDash ||
         kind == ulHeavyLongDash;
}

}  // namespace

std::vector<TRect> UnderlineRects(const TUnderlineSpec& s) {
  std::vector<TRect> out;
  if (s.X1 <= s.X0) return out;
  const int32_t a = s.Ascent;
  // Bold adds to the percentages below: at ascent 20 a single underline is 7 % or 1 pixel high,
  // and 11 % or 2 pixels when bold.
  const int32_t b = s.Bold ? 1 : 0;
  switch (s.Kind) {
    case ulSingle:
    case ulWords: {
      out.push_back(Rect(s.X0, s.Y0 + Pct(a, 120), s.X1, s.Y0 + Pct(a, 120) + std::max(Pct(a, 70 + 40 * b), 1)));
      break;
    }
    case ulDouble: {
      const int32_t top = s.Y0 + Pct(a, 68);
      const int32_t thick = std::max(Pct(a, 33 + 20 * b), 1);
      // The distance is measured from top to top; its floor of 2 leaves an empty row between two
      // bars of one pixel.
      const int32_t second = top + std::max(2, Pct(a, 155 + 8 * b));
      out.push_back(Rect(s.X0, top, s.X1, top + thick));
      out.push_back(Rect(s.X0, second, s.X1, second + thick));
      break;
    }
    case ulThick: {
      const int32_t top = s.Y0 + Pct(a, 70);
      out.push_back(Rect(s.X0, top, s.X1, top + std::max(2, Pct(a, 120))));
      break;
    }
    case ulDotted:
    case ulHeavyDotted:
    case ulDash:
    case ulHeavyDash:
    case ulLongDash:
    case ulHeavyLongDash:
    case ulDotDash:
    case ulHeavyDotDash:
    case ulDotDotDash:
    case ulHeavyDotDotDash: {
      const bool heavy = IsHeavy(s.Kind);
      const int32_t top = s.Y0 + (heavy ? Pct(a, 80) : Pct(a, 120));
      const int32_t thick = heavy ? std::max(2, Pct(a, 110 + 20 * b)) : std::max(1, Pct(a, 70 + 20 * b));
      std::vector<TSegment> pattern;
      if (s.Kind == ulDotted || s.Kind == ulHeavyDotted) {
        const int32_t d = std::max(2, Pct(a, 40));
        pattern = {{d, true}, {d, false}};
      } else if (s.Kind == ulLongDash || s.Kind == ulHeavyLongDash) {
        pattern = {{std::max(18, Pct(a, 1300)), true}, {std::max(5, Pct(a, 350)), false}};
      } else {
        const int32_t dash = std::max(7, Pct(a, 600));
        if (s.Kind == ulDash || s.Kind == ulHeavyDash) {
          pattern = {{dash, true}, {std::max(2, Pct(a, 150)), false}};
        } else {
          const int32_t d = std::max(2, Pct(a, 120));
          // At ascent 20 the dash is 12 and d is 2, so the period is 18 pixels, or 22 with the
          // second dot.
          pattern = {{dash, true}, {d, false}, {d, true}, {d, false}};
          if (s.Kind == ulDotDotDash || s.Kind == ulHeavyDotDotDash) {
            pattern.push_back({d, true});
            pattern.push_back({d, false});
          }
        }
      }
      LayPattern(out, pattern, s, top, thick);
      break;
    }
    case ulWave:
    case ulHeavyWave: {
      const int32_t amplitude =
          s.Kind == ulHeavyWave ? std::max(2, Pct(a, 50 + 10 * b)) : std::max(1, Pct(a, 30 + 10 * b));
      LayWave(out, s, s.Y0 + Pct(a, 120), Pct(a, 180), amplitude, std::max(1, Pct(a, 60)));
      break;
    }
    case ulDoubleWave: {
      const int32_t pen = std::max(1, Pct(a, 40));
      const int32_t amplitude = std::max(1, Pct(a, 30));
      // Both waves share period, origin and amplitude, so they run parallel, 10 % of the ascent
      // apart.
      LayWave(out, s, s.Y0 + Pct(a, 100), Pct(a, 200), amplitude, pen);
      LayWave(out, s, s.Y0 + Pct(a, 200), Pct(a, 200), amplitude, pen);
      break;
    }
    default: break;
  }
  return out;
}

std::vector<TRect> StrikeRects(int32_t x0, int32_t x1, int32_t textTop, int32_t ascent, bool doubleStrike) {
  std::vector<TRect> out;
  if (x1 <= x0) return out;
  const int32_t h = std::max(1, Pct(ascent, 70));
  const int32_t top = textTop + Pct(ascent, doubleStrike ? 600 : 700);
  out.push_back(Rect(x0, top, x1, top + h));
  // At ascent 20 the bars are 1 pixel high and start 12 and 14 pixels below the text top.
  if (doubleStrike) out.push_back(Rect(x0, top + 2 * h, x1, top + 3 * h));
  return out;
}
