/*
 * Builds tiny bitmaps pixel by pixel, runs a helper on them and compares pixels, format, palette
 * or the resulting rectangle with values worked out by hand. Lightening reads a level shared by
 * the whole module unless the caller passes one, and passing one must leave the shared level
 * alone. The resource loaders are checked with a single stored picture, looked up by name and type
 * together.
 */
#include <gtest/gtest.h>

#include "document/layout/pictures/BitmapHelpers.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"

namespace {

TEST(Lighten, ChannelsColoursAndBitmaps) {
  ASSERT_EQ(LightenLevel(), 7);
  // The step towards white is rounded down by integer division: 255 * 7 / 10 gives 178, and 100
  // rises by 155 * 7 / 10 = 108 to 208.
  EXPECT_EQ(LightenChannel(0), 178);
  EXPECT_EQ(LightenChannel(255), 255);
  EXPECT_EQ(LightenChannel(100), 100 + 155 * 7 / 10);
  EXPECT_EQ(LightenColor(RGBColor(0, 255, 100)), RGBColor(178, 255, 208));

  TBitmap b(2, 1);
  b.PixelFormat = TPixelFormat::pf8bit;
  b.Palette = {clBlack, clWhite};
  b.SetPixel(0, 0, clBlack);
  b.SetPixel(1, 0, RGBColor(50, 150, 250));
  // At level 5 the channels 50, 150 and 250 rise by 102, 52 and 2. The new colours are not in the
  // black and white palette, so the bitmap has to leave its palette format.
  LightenBitmap(b, 5);
  EXPECT_EQ(b.Pixel(0, 0), RGBColor(127, 127, 127));
  EXPECT_EQ(b.Pixel(1, 0), RGBColor(152, 202, 252));
  EXPECT_EQ(b.PixelFormat, TPixelFormat::pf24bit);
  EXPECT_TRUE(b.Palette.empty());
  EXPECT_EQ(LightenLevel(), 7);  // the module level is kept
}

TEST(SwapRedBlue, ExchangesTheOuterBytes) {
  EXPECT_EQ(SwapRedBlue(0x123456), 0x563412u);
  EXPECT_EQ(SwapRedBlue(RGBColor(1, 2, 3)), RGBColor(3, 2, 1));
}

TEST(RotateBitmap90, TurnsAQuarterAndKeepsTheFormat) {
  // 3 x 2:  a b c      turned:  c f
  //         d e f               b e
  //                             a d
  TBitmap b(3, 2);
  b.PixelFormat = TPixelFormat::pf8bit;
  b.Palette = {1, 2, 3, 4, 5, 6};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) b.SetPixel(x, y, TColor(1 + x + 3 * y));
  // A pixel at (x, y) moves to (y, 2 - x), a quarter turn anticlockwise: the 3 at (2, 0) lands at
  // (0, 0).
  RotateBitmap90(b);
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 3);
  const TColor want[3][2] = {{3, 6}, {2, 5}, {1, 4}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(b.Pixel(x, y), want[y][x]) << x << "," << y;
  EXPECT_EQ(b.PixelFormat, TPixelFormat::pf8bit);
  EXPECT_EQ(b.Palette.size(), 6u);
}

TEST(TrimUniformMargins, CutsPageColouredMarginsTestedFiveInside) {
  struct Case {
    const char* what;
    TColor page;
    TRect content;
    TRect result;
  };
  // Left and top move out from the content by 5, from 20 to 15. Right and bottom are exclusive and
  // move out by 4, so content ending at pixel 79 keeps pixels 80 to 83.
  const Case cases[] = {
      // A border of 20 pixels: trimmed to 5 pixels before the content.
      {"white page", clWhite, Rect(20, 20, 80, 60), Rect(15, 15, 84, 64)},
      {"coloured page", RGBColor(250, 240, 200), Rect(20, 20, 80, 60), Rect(15, 15, 84, 64)},
      {"content at the edges", clWhite, Rect(0, 0, 100, 80), Rect(0, 0, 100, 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap b(100, 80);
    b.Fill(c.page);
    for (int32_t y = c.content.Top; y < c.content.Bottom; ++y)
      for (int32_t x = c.content.Left; x < c.content.Right; ++x) b.SetPixel(x, y, clBlack);
    TRect r;
    TrimUniformMargins(b, r, c.page);
    EXPECT_EQ(r, c.result);
  }
  // A blank or tiny bitmap gives a rectangle inside it.
  for (const TSize size : {TSize{100, 80}, TSize{4, 3}, TSize{0, 0}}) {
    TBitmap blank(size.cx, size.cy);
    blank.Fill(clWhite);
    TRect r;
    // With no content to stop at, opposite sides must still not cross, even at 4 x 3, which has no
    // room for five pixels.
    TrimUniformMargins(blank, r, clWhite);
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, size.cx);
    EXPECT_LE(r.Left, r.Right);
    EXPECT_LE(r.Top, r.Bottom);
  }
}

TEST(PictureResources, LoadByNameAndType) {
  TPNGImage png;
  LoadPngResource("Dots", png);
  ASSERT_EQ(png.Width(), 2);
  EXPECT_EQ(png.Pixel(0, 0), clRed);
  EXPECT_EQ(png.Pixel(1, 0), clBlue);
  EXPECT_EQ(png.Pixel(0, 1), RGBColor(0, 255, 0));
  TJPEGImage jpeg;
  // The name exists, but only as a PNG, so a wrong type must fail like a missing name.
  EXPECT_THROW(LoadJpegResource("Dots", jpeg), EResNotFound);
  EXPECT_THROW(LoadGraphicResource("Dots", "GIF", png), EResNotFound);
}

}  // namespace
