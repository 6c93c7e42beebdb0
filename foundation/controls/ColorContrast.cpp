/*
 * Computes contrast from cached luminances and searches for a readable variant of a colour.
 * EnsureContrastColor first looks in a small per-thread store of recent answers; on a miss it
 * steps the colour darker and lighter in parallel and keeps the best ratio seen. The luminance
 * cache is shared and grows by one entry for each new colour.
 */
#include "foundation/controls/ColorContrast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// The luminance cache: colours in a list, searched from the end, and their
// luminances in a buffer at the same indexes.
struct TLuminanceCache {
  TList Colors;
  TMemory Values;
};

TLuminanceCache& Cache() {
  static TLuminanceCache c;
  return c;
}

// Turns an sRGB channel into linear light, from 0 for 0 to 1 for 255.
double Linear(uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

TColor Shift(TColor c, int32_t delta) {
  // The sum is clamped as an int before narrowing: 250 + 32 gives 255 instead of wrapping to 26.
  auto ch = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v + delta, 0, 255)); };
  return RGBColor(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

}  // namespace

double RelativeLuminance(TColor colour) {
  // Drops the high byte, so values that differ only there share one cache entry.
  colour &= 0xFFFFFF;
  TLuminanceCache& cache = Cache();
  for (int i = cache.Colors.Count() - 1; i >= 0; --i)
    if (static_cast<TColor>(cache.Colors.IntItem(i)) == colour) {
      double l;
      std::memcpy(&l, cache.Values.Data() + static_cast<size_t>(i) * sizeof l, sizeof l);
      return l;
    }
  const double l = 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
                   0.0722 * Linear(GetBValue(colour));
  // Colour and luminance must be appended together, since the lookup pairs them by index.
  cache.Colors.AddInt(static_cast<int32_t>(colour));
  cache.Values.AppendBytes(&l, sizeof l);
  return l;
}

int32_t ContrastRatio100(TColor colour1, TColor colour2) {
  const double a = RelativeLuminance(colour1), b = RelativeLuminance(colour2);
  const double lighter = std::max(a, b), darker = std::min(a, b);
  return static_cast<int32_t>((lighter + 0.05) / (darker + 0.05) * 100);
}

namespace {

// The last answers of EnsureContrastColor: painting asks the same few
// questions for every run of text.
struct TContrastAnswer {
  TColor Colour, Background, Result;
  int32_t Step;
};
constexpr int kContrastAnswers = 8;
thread_local TContrastAnswer ContrastAnswers[kContrastAnswers];
thread_local int ContrastAnswerCount = 0, ContrastAnswerNext = 0;

TColor ComputeContrastColor(TColor colour, TColor background, int32_t step) {
  int32_t best = ContrastRatio100(colour, background);
  // 350 means a ratio of 3.5, enough to leave the colour alone.
  if (best >= 350) return colour;
  TColor result = colour, darker = colour, lighter = colour;
  for (int i = 0; i < 6; ++i) {
    // Each pass shifts the previous variant, so after six passes a channel has moved by up to six
    // steps.
    darker = Shift(darker, -step);
    lighter = Shift(lighter, step);
    const int32_t rd = ContrastRatio100(darker, background), rl = ContrastRatio100(lighter, background);
    // Lighter must beat both the best so far and the darker variant; on a tie the darker one is
    // taken.
    if (rl > best && rl > rd) {
      result = lighter;
      best = rl;
    } else if (rd > best) {
      result = darker;
      best = rd;
    }
    // Stops above a ratio of 5, or once the variants have reached black and white and cannot move
    // further.
    if (best > 500 || ((darker & 0xFFFFFF) == 0 && (lighter & 0xFFFFFF) == 0xFFFFFF)) break;
  }
  return result;
}

}  // namespace

TColor EnsureContrastColor(TColor colour, TColor background, int32_t step) {
  for (int i = 0; i < ContrastAnswerCount; ++i) {
    const TContrastAnswer& a = ContrastAnswers[i];
    if (a.Colour == colour && a.Background == background && a.Step == step) return a.Result;
  }
  const TColor result = ComputeContrastColor(colour, background, step);
  ContrastAnswers[ContrastAnswerNext] = {colour, background, result, step};
  // The index wraps after eight answers, so the oldest one is overwritten next.
  ContrastAnswerNext = (ContrastAnswerNext + 1) % kContrastAnswers;
  ContrastAnswerCount = std::min(ContrastAnswerCount + 1, kContrastAnswers);
  return result;
}
