#include "platform/graphics/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/graphics/Graphics.h"

namespace {

// Pictures on either side of the size from which pixels are mapped in huge
// pages keep their pixels through copies, moves and resizing, and a mapped
// block can be written to its last byte.
TEST(PixelMemory, PicturesSmallAndLargeKeepTheirPixels) {
  for (const int32_t side : {16, 511, 512, 1000, 1500}) {
    SCOPED_TRACE(side);
    TBitmap a(side, side);
    a.Fill(clWhite);
    a.SetPixel(0, 0, clRed);
    a.SetPixel(side - 1, side - 1, clBlue);
    const TBitmap copy = a;
    EXPECT_EQ(copy.Pixel(0, 0), clRed);
    EXPECT_EQ(copy.Pixel(side - 1, side - 1), clBlue);
    TBitmap moved = std::move(a);
    EXPECT_EQ(moved.Pixel(side - 1, side - 1), clBlue);
    // Grown with the pixels kept: the old corner stays, the new part is white.
    moved.SetSize(side + 300, side + 7, true);
    EXPECT_EQ(moved.Pixel(0, 0), clRed);
    EXPECT_EQ(moved.Pixel(side - 1, side - 1), clBlue);
    EXPECT_EQ(moved.Pixel(side + 299, side + 6), clWhite);
    moved.SetSize(3, 3, true);
    EXPECT_EQ(moved.Pixel(0, 0), clRed);
  }
  const size_t bytes = (size_t(5) << 20) + 123;
  auto* block = static_cast<uint8_t*>(AllocatePixels(bytes));
  ASSERT_TRUE(block);
  block[0] = 1;
  block[bytes - 1] = 2;
  EXPECT_EQ(block[0] + block[bytes - 1], 3);
  FreePixels(block, bytes);
}

}  // namespace
