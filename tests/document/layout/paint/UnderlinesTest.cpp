#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "document/layout/paint/Underlines.h"

namespace {

TUnderlineSpec Spec(int32_t kind, int32_t x0 = 0, int32_t x1 = 200, bool bold = false) {
  TUnderlineSpec s;
  s.Kind = kind;
  s.X0 = x0;
  s.X1 = x1;
  s.Y0 = 1000;
  s.Ascent = 100;
  s.Bold = bold;
  return s;
}

// The pixels covered, as x positions of one row.
std::set<int32_t> Columns(const std::vector<TRect>& rects, int32_t y) {
  std::set<int32_t> xs;
  for (const TRect& r : rects)
    if (y >= r.Top && y < r.Bottom)
      for (int32_t x = r.Left; x < r.Right; ++x) xs.insert(x);
  return xs;
}

TEST(UnderlinesTest, BarsLieAndWeighAsTheirKindSays) {
  // At an ascent of 100 pixels the percentages are pixels.
  struct TCase {
    int32_t Kind;
    bool Bold;
    std::vector<TRect> Bars;
  } cases[] = {
      {ulSingle, false, {Rect(0, 1012, 200, 1019)}},
      {ulSingle, true, {Rect(0, 1012, 200, 1023)}},
      {ulWords, false, {Rect(0, 1012, 200, 1019)}},
      {ulDouble, false, {Rect(0, 1007, 200, 1010), Rect(0, 1023, 200, 1026)}},
      {ulDouble, true, {Rect(0, 1007, 200, 1012), Rect(0, 1023, 200, 1028)}},
      {ulThick, false, {Rect(0, 1007, 200, 1019)}},
  };
  for (const TCase& c : cases) EXPECT_EQ(UnderlineRects(Spec(c.Kind, 0, 200, c.Bold)), c.Bars) << c.Kind;
  // Small fonts still get visible bars, and nothing is drawn for no
  // underline, an unknown kind or an empty run.
  TUnderlineSpec tiny = Spec(ulSingle);
  tiny.Ascent = 4;
  ASSERT_EQ(UnderlineRects(tiny).size(), 1u);
  EXPECT_EQ(UnderlineRects(tiny)[0].Height(), 1);
  EXPECT_TRUE(UnderlineRects(Spec(ulNone)).empty());
  EXPECT_TRUE(UnderlineRects(Spec(99)).empty());
  EXPECT_TRUE(UnderlineRects(Spec(ulSingle, 50, 50)).empty());
}

TEST(UnderlinesTest, PatternsHaveTheirPeriodsAndLineUpAcrossRuns) {
  struct TCase {
    int32_t Kind;
    int32_t Top;
    int32_t FirstOn;  // length of the first dash or dot
    int32_t Period;
  } cases[] = {
      {ulDotted, 1012, 4, 8},      {ulHeavyDotted, 1008, 4, 8},   {ulDash, 1012, 60, 75},
      {ulHeavyDash, 1008, 60, 75}, {ulLongDash, 1012, 130, 165},  {ulHeavyLongDash, 1008, 130, 165},
      {ulDotDash, 1012, 60, 96},   {ulDotDotDash, 1012, 60, 120},
  };
  for (const TCase& c : cases) {
    const std::vector<TRect> rects = UnderlineRects(Spec(c.Kind, 0, 400));
    ASSERT_FALSE(rects.empty()) << c.Kind;
    EXPECT_EQ(rects[0].Top, c.Top) << c.Kind;
    EXPECT_EQ(rects[0].Left, 0) << c.Kind;
    EXPECT_EQ(rects[0].Width(), c.FirstOn) << c.Kind;
    // The pattern repeats after its period.
    const std::set<int32_t> xs = Columns(rects, c.Top);
    for (int32_t x = 0; x + c.Period < 400; ++x) ASSERT_EQ(xs.count(x), xs.count(x + c.Period)) << c.Kind << " " << x;
  }
  // Two runs that meet draw the same pattern as one run over both.
  TUnderlineSpec a = Spec(ulDash, 0, 130), b = Spec(ulDash, 130, 300), whole = Spec(ulDash, 0, 300);
  std::vector<TRect> parts = UnderlineRects(a);
  for (const TRect& r : UnderlineRects(b)) parts.push_back(r);
  EXPECT_EQ(Columns(parts, 1012), Columns(UnderlineRects(whole), 1012));
  // Without alignment (previews) the pattern starts at the run.
  b.AlignPattern = false;
  EXPECT_EQ(UnderlineRects(b)[0].Left, 130);
  EXPECT_EQ(UnderlineRects(b)[0].Width(), 60);
}

TEST(UnderlinesTest, WavesStayWithinTheirAmplitude) {
  for (int32_t kind : {ulWave, ulHeavyWave, ulDoubleWave}) {
    const std::vector<TRect> rects = UnderlineRects(Spec(kind, 10, 110));
    ASSERT_FALSE(rects.empty());
    int32_t top = INT32_MAX, bottom = INT32_MIN, left = INT32_MAX, right = INT32_MIN;
    for (const TRect& r : rects) {
      top = std::min(top, r.Top);
      bottom = std::max(bottom, r.Bottom);
      left = std::min(left, r.Left);
      right = std::max(right, r.Right);
    }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 110);
    if (kind == ulWave) {
      // Centre 12 %, amplitude 3 %, pen 6 %.
      EXPECT_GE(top, 1012 - 3 - 3);
      EXPECT_LE(bottom, 1012 + 3 + 3 + 1);
      EXPECT_LT(top, 1012 - 3);  // it does move
    }
    if (kind == ulDoubleWave) {
      EXPECT_GE(bottom - top, 10);  // two waves 10 % apart
    }
  }
}

TEST(UnderlinesTest, StrikethroughBarsSitInTheTextBody) {
  EXPECT_EQ(StrikeRects(0, 50, 0, 100, false), (std::vector<TRect>{Rect(0, 70, 50, 77)}));
  EXPECT_EQ(StrikeRects(0, 50, 0, 100, true), (std::vector<TRect>{Rect(0, 60, 50, 67), Rect(0, 74, 50, 81)}));
  EXPECT_TRUE(StrikeRects(5, 5, 0, 100, false).empty());
}

}  // namespace
