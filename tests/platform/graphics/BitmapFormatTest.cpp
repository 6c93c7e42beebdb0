#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"

namespace {

TEST(BitmapFormat, CopiesAndMovesCarryFormatPaletteAndTransparency) {
  TBitmap a(3, 2);
  a.PixelFormat = TPixelFormat::pf4bit;
  a.Palette = {clRed, clBlue};
  a.Transparent = true;
  a.TransparentColor = clBlue;
  a.SetPixel(2, 1, clBlue);
  TBitmap copy(a);
  EXPECT_EQ(copy.PixelFormat, TPixelFormat::pf4bit);
  EXPECT_EQ(copy.Palette, a.Palette);
  EXPECT_TRUE(copy.Transparent);
  EXPECT_EQ(copy.TransparentColor, clBlue);
  EXPECT_TRUE(copy.IsPaletteFormat());
  TBitmap moved(std::move(copy));
  EXPECT_EQ(moved.Pixel(2, 1), clBlue);
  EXPECT_EQ(moved.Palette.size(), 2u);
  EXPECT_TRUE(copy.Empty());  // NOLINT: the moved-from bitmap is empty
  TBitmap target(1, 1);
  target.Canvas();
  target = std::move(moved);
  EXPECT_EQ(target.Width(), 3);
  // The target keeps its own canvas, which now draws into the new picture.
  target.Canvas().Brush.Color = clGreen;
  target.Canvas().FillRect(Rect(0, 0, 1, 1));
  EXPECT_EQ(target.Pixel(0, 0), clGreen);
  EXPECT_FALSE(TBitmap().IsPaletteFormat());
}

}  // namespace
