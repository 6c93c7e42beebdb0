#include <gtest/gtest.h>

#include "document/layout/units/LayoutUnits.h"
#include "foundation/controls/UiMetrics.h"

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

namespace {

struct TDpi {
  explicit TDpi(int32_t dpi) : Old(UiMetrics.Dpi) { UiMetrics.Dpi = dpi; }
  ~TDpi() { UiMetrics.Dpi = Old; }
  int32_t Old;
};

TEST(Units, TwipsAndFontHeightsComposeWithoutAnIntermediatePixelRounding) {
  TDpi dpi(96);
  const struct {
    int32_t Zoom;  // 0: not measuring zoomed
    int32_t Twips, DocUnits;
    int32_t X, BackTwips;
    int32_t HalfPoints, FontHeight;
  } cases[] = {
      // An inch is 96 pixels, 1536 document units; 7 twips are 7 units, not 0.
      {0, 1440, 1536, 1536, 1440, 24, -256},
      {0, 7, 7, 7, 7, 2, -21},
      {0, -720, -768, -768, -720, 24, -256},
      // Measuring zoomed: whole pixels at the zoom.
      {100, 1440, 96, 96, 1440, 24, -16},
      {75, 1440, 72, 72, 1440, 24, -12},
      {500, 1440, 480, 480, 1440, 24, -80},
      {500, 7, 2, 1, 3, 3, -10},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Zoom << "% " << c.Twips);
    const TDocZoom z = Zoomed(c.Zoom ? c.Zoom : 100, c.Zoom ? c.Zoom : 100, c.Zoom != 0);
    EXPECT_EQ(TwipsToDocUnits(c.Twips, &z), c.DocUnits);
    EXPECT_EQ(DocUnitsToTwips(c.X, &z), c.BackTwips);
    EXPECT_EQ(LayoutFontHeight(c.HalfPoints, &z), c.FontHeight);
  }
  // No document: the factor 16.
  EXPECT_EQ(TwipsToDocUnits(1440), 1536);
  EXPECT_EQ(LayoutFontHeight(24), -256);
}

// The line breaker answers "does a line end at x overflow the width?" from
// the widest end found once: every x must get the answer the conversion
// gives, at several resolutions and widths (negative, none, one twip, the
// widths of pages, one beyond the limit).
TEST(Units, TheWidestEndWithinAWidthSplitsTheCoordinatesAsTheConversionDoes) {
  constexpr int32_t limit = 1 << 17;
  for (int32_t resolution : {96, 72, 120, 144, 101}) {
    TDpi dpi(resolution);
    for (int32_t twips : {-100, -1, 0, 1, 14, 15, 16, 8640, 9361, 12240, DocUnitsToTwips(limit), 1 << 30}) {
      SCOPED_TRACE(testing::Message() << resolution << " dpi, " << twips << " twips");
      int32_t last = -2;
      ASSERT_TRUE(LastDocUnitsWithin(twips, limit, last));
      ASSERT_GE(last, -1);
      ASSERT_LE(last, limit);
      int32_t wrong = 0;
      for (int32_t x = 0; x <= limit; ++x)
        if ((DocUnitsToTwips(x) <= twips) != (x <= last)) ++wrong;
      EXPECT_EQ(wrong, 0);
    }
  }
  // A limit whose conversion leaves 32 bits cannot be relied on.
  TDpi dpi(96);
  int32_t last = 0;
  EXPECT_FALSE(LastDocUnitsWithin(100, INT32_MAX, last));
  EXPECT_FALSE(LastDocUnitsWithin(100, -1, last));
}

}  // namespace
