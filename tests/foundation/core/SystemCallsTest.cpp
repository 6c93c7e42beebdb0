/*
 * Checks the idle time of the user, the ordinal comparison of UTF-16 texts and small helpers for
 * points, rectangles, library lookup and window animation. The idle tests run on a clock moved by
 * hand: NoteUserActivity records the current tick as shared state and IsUserIdleFor measures from
 * it, so each test notes an activity before it asks.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/core/SystemCalls.h"
#include "foundation/startup/UserActivity.h"
#include "tests/support/TestSupport.h"

namespace {

// The limit is inclusive: 4999 ticks are not yet 5000, one more is. A limit of 0 is met at once,
// even right after an activity.
TEST(UserActivity, IdleTimeCountsFromTheLastActivity) {
  TScopedManualClock clock(5000);
  NoteUserActivity();
  EXPECT_EQ(LastUserActivity(), 5000u);
  clock.Clock.Advance(4999);
  EXPECT_FALSE(IsUserIdleFor(5000));
  clock.Clock.Advance(1);
  EXPECT_TRUE(IsUserIdleFor(5000));
  NoteUserActivity();
  EXPECT_FALSE(IsUserIdleFor(1));
  EXPECT_TRUE(IsUserIdleFor(0));
}

// The 31-bit tick count wraps after about 24.8 days; the idle time keeps
// counting across the wrap.
TEST(UserActivity, IdleTimeSurvivesTheTickCountWrapping) {
  // The start lies 0x1000 ticks before the 31-bit wrap. After 0x2000 ticks the count is smaller
  // than the recorded one, and only a difference taken modulo 2^31 still gives 0x2000.
  TScopedManualClock clock(0x7FFFF000u);
  NoteUserActivity();
  clock.Clock.Advance(0x2000);  // the 31-bit count is now 0x1000
  EXPECT_EQ(GetTickCount31(), 0x1000u);
  EXPECT_TRUE(IsUserIdleFor(0x2000));
  EXPECT_FALSE(IsUserIdleFor(0x2001));
  // The same across the wrap of the full 32-bit count.
  clock.Clock.Now = 0xFFFFFF00u;
  NoteUserActivity();
  clock.Clock.Advance(0x300);
  EXPECT_TRUE(IsUserIdleFor(0x300));
  EXPECT_FALSE(IsUserIdleFor(0x301));
}

// A length of -1 means the text runs to its terminating zero. Case changes the order as well as
// equality: "Z" (0x5A) sorts before "a" (0x61), but after it once case is ignored.
TEST(CompareTextOrdinal, ComparesCodeUnitsWithOrWithoutCase) {
  struct TCase {
    const char16_t* A;
    int32_t LengthA;
    const char16_t* B;
    int32_t LengthB;
    bool IgnoreCase;
    int32_t Result;
  };
  const TCase cases[] = {
      {u"abc", -1, u"abc", -1, false, 0},
      {u"abc", -1, u"ABC", -1, false, 1},
      {u"abc", -1, u"ABC", -1, true, 0},
      {u"ab", -1, u"abc", -1, true, -1},
      {u"abd", 2, u"abc", 2, false, 0},   // counted lengths
      {u"", -1, nullptr, -1, false, 0},   // a missing text is empty
      {nullptr, 0, u"a", -1, false, -1},
      {u"\u00e9t\u00e9", -1, u"\u00c9T\u00c9", -1, true, 0},  // beyond ASCII
      {u"\u0436", -1, u"\u0416", -1, true, 0},                // Cyrillic
      {u"a", -1, u"\u00e0", -1, true, -1},                     // no folding of accents
      {u"Z", -1, u"a", -1, false, -1},
      {u"Z", -1, u"a", -1, true, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    // The call takes the flag before the length of B, unlike the order of the fields. The message
    // gives the row number because the texts may be null.
    EXPECT_EQ(CompareTextOrdinal(c.A, c.LengthA, c.B, c.IgnoreCase, c.LengthB), c.Result) << "case " << i;
  }
}

// The first argument of MakeLong is the low word, and red is the lowest byte of a colour.
// Unpacking must extend the sign of each half: in 0x0001FFFF the low word 0xFFFF is x = -1 and the
// high word is y = 1.
TEST(SystemCalls, PackedPointsKeepTheirSigns) {
  EXPECT_EQ(MakeLong(0x1234, 0xABCD), 0xABCD1234u);
  EXPECT_EQ(MakeRGB(1, 2, 3), 0x030201u);
  const TPoint p = PointFromLong(LongFromPoint(TPoint{-5, -7}));
  EXPECT_EQ(p, (TPoint{-5, -7}));
  EXPECT_EQ(PointFromLong(static_cast<int32_t>(0x0001FFFF)), (TPoint{-1, 1}));
}

TEST(SystemCalls, RectangleHelpers) {
  TRect r{10, 20, 30, 40};
  InflateRectXY(r, 2, 3);
  EXPECT_EQ(r, (TRect{8, 17, 32, 43}));
  // A negative amount shrinks all four sides, giving {10, 19, 30, 41} before the offset moves it.
  InflateRectBy(r, -2);
  OffsetRectBy(r, 5, -5);
  EXPECT_EQ(r, (TRect{15, 14, 35, 36}));
  // Empty means that width or height is zero or negative; the second rectangle has its bottom
  // above its top.
  EXPECT_TRUE(IsRectEmpty(TRect{0, 0, 0, 10}));
  EXPECT_TRUE(IsRectEmpty(TRect{5, 5, 6, 4}));
  EXPECT_FALSE(IsRectEmpty(TRect{0, 0, 1, 1}));
  // Right and bottom edges are exclusive.
  EXPECT_TRUE(PtInRectXY(TRect{0, 0, 10, 10}, 9, 0));
  EXPECT_FALSE(PtInRectXY(TRect{0, 0, 10, 10}, 10, 5));
  // Only the corner of the second rectangle counts, not its size. At y = 10 the corner lies on the
  // excluded bottom edge.
  EXPECT_TRUE(RectContainsTopLeft(TRect{0, 0, 10, 10}, TRect{9, 9, 50, 50}));
  EXPECT_FALSE(RectContainsTopLeft(TRect{0, 0, 10, 10}, TRect{9, 10, 50, 50}));
  EXPECT_TRUE(PointInBounds(TRect{3, 4, 0, 0}, 0, 0, 5, 4));
  EXPECT_FALSE(PointInBounds(TRect{4, 4, 0, 0}, 0, 0, 5, 4));
}

// A missing function and a missing library both answer null, so callers can test for optional
// features without handling an error.
TEST(SystemCalls, LooksUpOptionalFunctions) {
  EXPECT_NE(GetProcAddressOf("libc.so.6", "strlen"), nullptr);
  EXPECT_EQ(GetProcAddressOf("libc.so.6", "NoSuchFunction_kst"), nullptr);
  EXPECT_EQ(GetProcAddressOf("libkst-missing.so", "strlen"), nullptr);
}

TEST(SystemCalls, WindowAnimationIsRestored) {
  // Switched on first, so that the restored state differs from the disabled one.
  SetWindowAnimation(true);
  DisableWindowAnimation();
  EXPECT_FALSE(WindowAnimation());
  RestoreWindowAnimation();
  EXPECT_TRUE(WindowAnimation());
}

}  // namespace
