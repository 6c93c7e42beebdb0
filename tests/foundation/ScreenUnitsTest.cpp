/*
 * Pins down the rounding of twip, pixel and font height conversions and of MulDiv; the resolution
 * is shared state that the tests set and TearDown puts back to 96.
 */
#include <gtest/gtest.h>

#include "foundation/ScreenUnits.h"
#include "platform/MulDiv.h"

namespace {

struct ScreenUnitsTest : ::testing::Test {
  void TearDown() override { SetScreenPpi(96); }
};

TEST_F(ScreenUnitsTest, ConversionsRoundAsTheLayoutExpects) {
  struct Case {
    int32_t ppi, twips, pixels;
  } toPixels[] = {
      {96, 720, 48}, {96, 7, 0}, {96, 8, 1}, {96, -8, 0}, {96, -720, -48}, {96, -22, -1}, {120, 6, 1}, {120, 5, 0},
  };
  // The expected value is twips * ppi / 1440: at 120 ppi, 6 twips give exactly 0.5 and round up to
  // 1. Negative values drop the fraction, so at 96 ppi -8 (-0.53) gives 0 and -22 (-1.47) gives
  // -1.
  for (const Case& c : toPixels) {
    SetScreenPpi(c.ppi);
    EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips << " twips at " << c.ppi;
  }
  SetScreenPpi(96);
  EXPECT_EQ(PixelsToTwips(48), 720);
  EXPECT_EQ(PixelsToTwips(-1), -15);
  SetScreenPpi(144);
  EXPECT_EQ(PixelsToTwips(1), 10);
  SetScreenPpi(97);
  EXPECT_EQ(PixelsToTwips(1), 15);  // 14.85 rounds up
}

TEST_F(ScreenUnitsTest, ZoomedPixelsAndFontHeights) {
  SetScreenPpi(96);
  EXPECT_EQ(TwipsToPixelsZoomed(1440, 100), 96);
  EXPECT_EQ(TwipsToPixelsZoomed(1440, 150), 144);
  EXPECT_EQ(TwipsToPixelsZoomed(8, 100), 1);   // remainder 768 * 100 of 144000: 76800 > 71999
  EXPECT_EQ(TwipsToPixelsZoomed(7, 100), 0);   // 67200 stays below
  EXPECT_EQ(HalfPointsToFontHeight(24), -16);
  EXPECT_EQ(HalfPointsToFontHeight(21), -14);  // 2016 / 144 = 14 exactly
  EXPECT_EQ(HalfPointsToFontHeight(19), -13);  // 1824: 12 remainder 96 > 71
  SetScreenPpi(0);
  EXPECT_EQ(GetScreenPpi(), 96);  // a resolution is never 0
}

TEST_F(ScreenUnitsTest, MultiplyDivideRoundsHalvesAwayFromZero) {
  // The halves 1.5 and -1.5 become 2 and -2; further down, a zero divisor gives -1 instead of
  // failing.
  EXPECT_EQ(MulDiv(3, 1, 2), 2);
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(MulDiv(5, 1, 3), 2);
  EXPECT_EQ(MulDiv(4, 1, 3), 1);
  EXPECT_EQ(MulDiv(1 << 30, 4, 8), 1 << 29);  // 64-bit intermediate
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
