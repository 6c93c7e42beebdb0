#include <gtest/gtest.h>

#include "document/layout/Units.h"

namespace {

TDocZoom Zoomed(int32_t zoom, int32_t second, bool measuring = true) {
  TDocZoom z;
  z.Zoom = zoom;
  z.SecondZoom = second;
  z.ZoomedMeasuring = measuring;
  return z;
}

TEST(Units, WithoutZoomedMeasuringTheFactorIs16RoundedAtOneHalf) {
  const TDocZoom plain = Zoomed(75, 500, false);
  const struct {
    int32_t X, To, From;
  } cases[] = {
      {-1, -16, 0}, {1, 16, 0}, {7, 112, 0}, {8, 128, 1}, {-24, -384, -2}, {23, 368, 1}, {24, 384, 2}, {0, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.X);
    // No document and a document that is not measuring zoomed agree.
    EXPECT_EQ(ToDocUnits(c.X), c.To);
    EXPECT_EQ(ToDocUnits(c.X, &plain), c.To);
    EXPECT_EQ(ToDocUnits2(c.X, &plain), c.To);
    EXPECT_EQ(FromDocUnits(c.X), c.From);
    EXPECT_EQ(FromDocUnits(c.X, &plain), c.From);
    EXPECT_EQ(FromDocUnits2(c.X, &plain), c.From);
    EXPECT_EQ(DocUnitsToPixels(c.X), c.From);
  }
}

TEST(Units, ZoomedMeasuringUsesTheZoomWithItsOwnRounding) {
  const struct {
    int32_t Zoom, X, To, From;
  } cases[] = {
      // 100 %: one to one.
      {100, 7, 7, 7},
      {100, -7, -7, -7},
      // 75 %: 2 x 0.75 = 1.5 rounds up; 3 x 0.75 = 2.25 down.  Back: 2 x 100 / 75
      // = 2 remainder 50: up; 1 x 100 / 75 = 1 remainder 25: down.
      {75, 2, 2, 3},
      {75, -2, -2, -3},
      {75, 3, 2, 4},
      {75, 1, 1, 1},
      // 500 %: exact one way; the other way every remainder (100 to 400)
      // reaches the fixed 50, so 1 / 5 becomes 1 and 6 / 5 becomes 2.
      {500, 1, 5, 1},
      {500, 5, 25, 1},
      {500, 6, 30, 2},
      {500, -6, -30, -2},
      {500, 10, 50, 2},
      // 150 %: 3 x 1.5 = 4.5 rounds up, and down the same on the negative side.
      {150, 3, 5, 2},
      {150, -3, -5, -2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Zoom << "% " << c.X);
    const TDocZoom first = Zoomed(c.Zoom, 100);
    EXPECT_EQ(ToDocUnits(c.X, &first), c.To);
    EXPECT_EQ(FromDocUnits(c.X, &first), c.From);
    // The second zoom is used by the "2" functions only.
    EXPECT_EQ(ToDocUnits2(c.X, &first), c.X);
    const TDocZoom second = Zoomed(100, c.Zoom);
    EXPECT_EQ(ToDocUnits2(c.X, &second), c.To);
    EXPECT_EQ(FromDocUnits2(c.X, &second), c.From);
    EXPECT_EQ(FromDocUnits(c.X, &second), c.X);
    // The pixel conversion never zooms.
    EXPECT_EQ(DocUnitsToPixels(c.X * 16), c.X);
  }
}

TEST(Units, LargeValuesDoNotOverflowTheIntermediateProduct) {
  const TDocZoom z = Zoomed(500, 500);
  EXPECT_EQ(ToDocUnits(400000000, &z), 2000000000);
  EXPECT_EQ(FromDocUnits(2000000000, &z), 400000000);
  EXPECT_EQ(ToDocUnits(100000000), 1600000000);
}

}  // namespace
