/*
 * Checks the conversions between twips, pixels, half points and font heights, and the item heights
 * scaled by the interface font. They read the global UiMetrics, so each test sets the resolution
 * first and the fixture puts the old metrics back.
 */
#include <gtest/gtest.h>

#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"

namespace {

struct ScreenUnitsTest : ::testing::Test {
  TUiMetrics Saved = UiMetrics;
  void TearDown() override { UiMetrics = Saved; }
};

TEST_F(ScreenUnitsTest, ConversionsRoundAsTheLayoutExpects) {
  // Rounding is not symmetric about zero: at 96 dpi 8 twips are 0.53 pixels and give 1, while -8
  // gives 0. At 120 dpi 6 twips are exactly 0.5 and round up.
  struct Case {
    int32_t dpi, twips, pixels;
  } toPixels[] = {
      {96, 720, 48}, {96, 7, 0}, {96, 8, 1}, {96, -8, 0}, {96, -720, -48}, {96, -22, -1}, {120, 6, 1}, {120, 5, 0},
  };
  for (const Case& c : toPixels) {
    UiMetrics.Dpi = c.dpi;
    EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips << " twips at " << c.dpi;
  }
  UiMetrics.Dpi = 96;
  EXPECT_EQ(PixelsToTwips(48), 720);
  EXPECT_EQ(PixelsToTwips(-1), -15);
  UiMetrics.Dpi = 144;
  EXPECT_EQ(PixelsToTwips(1), 10);
  UiMetrics.Dpi = 97;
  EXPECT_EQ(PixelsToTwips(1), 15);  // 14.85 rounds up
}

TEST_F(ScreenUnitsTest, ZoomedPixelsFontHeightsAndItemHeights) {
  UiMetrics.Dpi = 96;
  EXPECT_EQ(TwipsToPixelsZoomed(1440, 100), 96);
  EXPECT_EQ(TwipsToPixelsZoomed(1440, 150), 144);
  EXPECT_EQ(TwipsToPixelsZoomed(8, 100), 1);   // remainder 76800 of 144000 exceeds 71999
  EXPECT_EQ(TwipsToPixelsZoomed(7, 100), 0);   // 67200 stays below
  EXPECT_EQ(HalfPointsToFontHeight(24), -16);
  EXPECT_EQ(HalfPointsToFontHeight(21), -14);  // 2016 / 144 = 14 exactly
  EXPECT_EQ(HalfPointsToFontHeight(19), -13);  // 1824: 12 remainder 96 > 71
  EXPECT_EQ(ScaledItemHeight17(), 17);
  UiMetrics.UiFontHeight = 16;
  // 17 * 16 / 13 = 20.92, and below 18 * 16 / 13 = 22.15.
  EXPECT_EQ(ScaledItemHeight17(), 21);  // 20.92
  EXPECT_EQ(ScaledItemHeight18(), 22);  // 22.15
}

}  // namespace
