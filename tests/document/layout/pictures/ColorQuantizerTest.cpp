/*
 * Checks the reduction of true colour bitmaps to a palette, from the whole operation down to its
 * parts. ReduceColors is judged by the colours left in its result, while the lookup, the ditherer
 * and the quantizer are also driven directly with inputs small enough to follow by hand. The later
 * tests cover the lossless route, in which the distinct colours are collected first and their
 * number decides the pixel format. Pictures come from a fixed seed, so each run sees the same
 * pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "document/layout/pictures/ColorQuantizer.h"

namespace {

// Smooth colour gradients with some noise: thousands of colours.
TBitmap Photo(int32_t w, int32_t h) {
  TBitmap b(w, h);
  uint32_t seed = 3;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // A linear congruential step whose unsigned overflow is intended. The top four bits give
      // noise of 0 to 15, which goes into blue alone and keeps neighbouring pixels from sharing a
      // colour.
      seed = seed * 1103515245u + 12345u;
      const int n = int(seed >> 28);
      b.SetPixel(x, y, RGBColor(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(std::min(255, (x + y) + n))));
    }
  return b;
}

std::set<TColor> ColoursOf(const TBitmap& b) {
  std::set<TColor> out;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) out.insert(b.Pixel(x, y));
  return out;
}

TEST(ReduceColors, NeverUsesMoreColoursThanAskedFor) {
  const TBitmap photo = Photo(120, 90);
  ASSERT_GT(ColoursOf(photo).size(), 1000u);
  for (int32_t bitsMinus1 = 0; bitsMinus1 < 8; ++bitsMinus1) {
    SCOPED_TRACE(bitsMinus1);
    const TBitmap out = ReduceColors(photo, bitsMinus1);
    // The argument is one less than the number of bits: 0 asks for 2 colours, 3 for 16 and 7 for
    // 256. The palette has exactly this size even when fewer colours are used, and the format
    // stays 8-bit throughout.
    const size_t asked = size_t(2) << bitsMinus1;
    EXPECT_EQ(out.PixelFormat, TPixelFormat::pf8bit);
    EXPECT_EQ(out.Palette.size(), asked);
    const std::set<TColor> used = ColoursOf(out);
    EXPECT_LE(used.size(), asked);
    const std::set<TColor> palette(out.Palette.begin(), out.Palette.end());
    for (TColor c : used) EXPECT_TRUE(palette.count(c)) << std::hex << c;
  }
  // One bit is black and white.
  const TBitmap bw = ReduceColors(photo, 0);
  EXPECT_EQ(bw.Palette, (std::vector<TColor>{clBlack, clWhite}));
}

TEST(ReduceColors, PicturesWithFewColoursKeepThemExactly) {
  // Up to 256 colours without dithering, up to 16 with it: the palette holds
  // every colour, so nothing is spread.
  struct Case {
    int colours, bitsMinus1;
  };
  for (const Case c : {Case{200, 7}, Case{16, 3}, Case{5, 2}}) {
    SCOPED_TRACE(c.colours);
    TBitmap b(40, 30);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const int i = (x * 7 + y * 3) % c.colours;
        // Green is 255 - i, which differs for each i below 256, so two indexes never fall together
        // into one colour.
        b.SetPixel(x, y, RGBColor(uint8_t(i * 255 / c.colours), uint8_t(255 - i), uint8_t(i * 97)));
      }
    const TBitmap out = ReduceColors(b, c.bitsMinus1);
    int wrong = 0;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) wrong += out.Pixel(x, y) != b.Pixel(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ReduceColors, TwoHundredFiftySixColoursTakeTheNearestOthersAreDithered) {
  const TBitmap photo = Photo(64, 48);
  // 256 colours: every pixel is the nearest palette colour of its colour
  // cell (cells are searched in serpentine order), no pattern.
  const TBitmap plain = ReduceColors(photo, 7);
  // The lookup's answer for a cell depends on which of the cell's colours asked first. This second
  // lookup therefore starts fresh and must see the pixels in the order ReduceColors did, odd rows
  // from right to left. A plain left to right scan could report differences that are not errors.
  TColorLookup lookup(plain.Palette);
  int notNearest = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t i = 0; i < 64; ++i) {
      const int32_t x = y % 2 ? 63 - i : i;
      const TColor c = photo.Pixel(x, y);
      TColor nearest;
      lookup.Find(GetRValue(c), GetGValue(c), GetBValue(c), &nearest);
      notNearest += plain.Pixel(x, y) != nearest;
    }
  EXPECT_EQ(notNearest, 0);
  // A flat grey in black and white: the error is spread so the average
  // stays grey.
  TBitmap grey(64, 64);
  grey.Fill(RGBColor(100, 100, 100));
  const TBitmap bw = ReduceColors(grey, 0);
  int white = 0;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) white += bw.Pixel(x, y) == clWhite;
  // The white share must match the brightness: 100 / 255 of 4096 pixels is about 1606, give or
  // take 123. Without spreading the error the whole picture would be black.
  EXPECT_NEAR(white / 4096.0, 100 / 255.0, 0.03);
}

TEST(ReduceColors, ShowsItsProgressRowByRow) {
  std::vector<int32_t> positions;
  ReduceColors(Photo(8, 5), 3, [&](int32_t row) { positions.push_back(row); });
  // The callback is optional. This call has none, so it must run through and add nothing to the
  // five rows recorded.
  ReduceColors(Photo(8, 5), 3);
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(Ditherer, SpreadsTheErrorAheadAndRunsSerpentine) {
  // The ditherers get the address of this lookup and use it in later Map calls, so it has to
  // outlive them.
  TColorLookup lookup({clBlack, clWhite});
  TDitherer d(4, false, &lookup);
  // Grey 100: black, the error pushes the third pixel to white, which pulls
  // the fourth back to black.
  std::vector<int32_t> row;
  for (int i = 0; i < 4; ++i) row.push_back(d.Map(100, 100, 100));
  EXPECT_EQ(row, (std::vector<int32_t>{0, 0, 1, 0}));
  EXPECT_EQ(d.Direction(), 1);
  d.NextRow();
  EXPECT_EQ(d.Direction(), -1);
  // Each NextRow flips the direction, so two of them lead back to left to right.
  d.NextRow();
  EXPECT_EQ(d.Direction(), 1);
  // Without dithering every pixel is its nearest colour.
  TDitherer plain(4, true, &lookup);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.Map(100, 100, 100), 0);
}

TEST(ColorLookup, FindsTheNearestEntryFirstOfEqualOnesWins) {
  TColorLookup lookup({RGBColor(0, 0, 0), RGBColor(200, 0, 0), RGBColor(200, 0, 0), RGBColor(0, 0, 200)});
  TColor got = 0;
  EXPECT_EQ(lookup.Find(200, 0, 0, &got), 1);
  EXPECT_EQ(got, RGBColor(200, 0, 0));
  // The distance to (200, 0, 0) is 50, 10 and 10 by channel, against 150, 10 and 10 to black.
  // Entry 2 is the same colour as entry 1 and must never be returned.
  EXPECT_EQ(lookup.Find(150, 10, 10), 1);
  EXPECT_EQ(lookup.Find(10, 10, 150), 3);
  EXPECT_EQ(lookup.Find(40, 0, 40), 0);
  // Equal distances: the first entry.
  EXPECT_EQ(lookup.Find(100, 0, 0), 0);
}

TEST(ColorQuantizer, KeepsAtMostTheAskedLeavesAndExactColoursWhenTheyFit) {
  TBitmap b(8, 1);
  const TColor colours[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x102030, 0xF0E0D0};
  for (int x = 0; x < 8; ++x) b.SetPixel(x, 0, colours[x]);
  TColorQuantizer small(4);
  small.ProcessImage(b);
  EXPECT_LE(small.LeafCount(), 4);
  // Larger than either quantizer needs: GetPalette returns how many entries it filled, and only
  // those count. The vector is used again below, where its first eight entries are overwritten.
  std::vector<TColor> palette(16, clBlack);
  EXPECT_LE(small.GetPalette(palette), 4);

  TColorQuantizer large(16);
  large.ProcessImage(b);
  EXPECT_EQ(large.LeafCount(), 8);
  EXPECT_EQ(large.GetPalette(palette), 8);
  // Eight entries that form a set of eight leave no room for duplicates.
  std::set<TColor> got(palette.begin(), palette.begin() + 8), want(colours, colours + 8);
  EXPECT_EQ(got, want);
  // The palette comes out depth first: black's path (all zero bits) first.
  EXPECT_EQ(palette[0], clBlack);
  EXPECT_EQ(palette[7], clWhite);
}

TEST(CollectColors, SortedSetWithEarlyStopAndTransparentWhite) {
  TBitmap b(3, 2);
  b.SetPixel(0, 0, RGBColor(1, 2, 3));
  b.SetPixel(1, 0, RGBColor(0, 0, 9));
  b.SetPixel(2, 0, RGBColor(1, 2, 3));
  b.SetPixel(0, 1, clBlack);
  b.SetPixel(1, 1, clBlack);
  b.SetPixel(2, 1, clBlack);
  std::vector<uint32_t> set;
  CollectColors(b, set);
  // Entries hold red in the highest byte, so RGBColor(1, 2, 3) becomes 0x010203. Repeated pixels
  // give one entry.
  EXPECT_EQ(set, (std::vector<uint32_t>{0x000000, 0x000009, 0x010203}));
  b.Transparent = true;
  CollectColors(b, set);
  // Transparency adds white although no pixel has it. As the largest value it sorts to the end.
  EXPECT_EQ(set.back(), 0xFFFFFFu);
  // Rows are taken from the bottom; the scan ends after the row that passes
  // 256 colours.
  TBitmap many(200, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 200; ++x) many.SetPixel(x, y, RGBColor(uint8_t(x), uint8_t(y), 0));
  set.clear();
  CollectColors(many, set);
  // Row 2 gives 200 colours, still within 256, so row 1 is read too and brings 400. The limit is
  // tested after a whole row, which is why the result may exceed it.
  EXPECT_EQ(set.size(), 400u);
  // Row 0 (green 0) was never read.
  EXPECT_EQ(std::count_if(set.begin(), set.end(), [](uint32_t c) { return (c >> 8 & 0xFF) == 0; }), 0);
}

TEST(ReduceToPaletteBitmap, PaletteSizeFollowsTheColourCount) {
  struct Case {
    int colours;
    bool promote;
    TPixelFormat format;
    size_t palette;
  };
  const Case cases[] = {
      {1, false, TPixelFormat::pf1bit, 1},     {2, false, TPixelFormat::pf1bit, 2},
      {3, false, TPixelFormat::pf4bit, 3},     {16, false, TPixelFormat::pf4bit, 16},
      {17, false, TPixelFormat::pf8bit, 17},   {256, false, TPixelFormat::pf8bit, 256},
      {257, false, TPixelFormat::pf24bit, 0},  {5, true, TPixelFormat::pf8bit, 17},
      {2, true, TPixelFormat::pf1bit, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colours << (c.promote ? " promoted" : ""));
    TBitmap b(c.colours, 2);
    for (int32_t x = 0; x < c.colours; ++x) {
      // Red alone would wrap at 256. Carrying the ninth bit into blue keeps colour 256, (0, 100,
      // 1), apart from colour 0, (0, 100, 0).
      b.SetPixel(x, 0, RGBColor(uint8_t(x), 100, uint8_t(x >> 8)));
      b.SetPixel(x, 1, RGBColor(uint8_t(x), 100, uint8_t(x >> 8)));
    }
    const TBitmap before = b;
    // The switch is global, so it is put back right after the call and the next case starts from
    // the default. With it on, 5 colours are given 17 entries and 8 bits, while 2 colours stay at
    // 1 bit.
    SetSixteenColorPromotion(c.promote);
    ReduceToPaletteBitmap(b);
    SetSixteenColorPromotion(false);
    EXPECT_EQ(b.PixelFormat, c.format);
    EXPECT_EQ(b.Palette.size(), c.palette);
    // The order is that of the pixel value with red highest, not of TColor itself. An empty
    // palette, as with 257 colours, passes too.
    EXPECT_TRUE(std::is_sorted(b.Palette.begin(), b.Palette.end(),
                               [](TColor a, TColor z) { return ColorToPixel(a) < ColorToPixel(z); }));
    int changed = 0;
    for (int32_t x = 0; x < c.colours; ++x) changed += b.Pixel(x, 1) != before.Pixel(x, 1);
    EXPECT_EQ(changed, 0);
  }
}

TEST(ReduceToPaletteBitmap, TheTransparentColourBecomesWhite) {
  TBitmap b(3, 1);
  b.SetPixel(0, 0, clRed);
  b.SetPixel(1, 0, clGreen);
  b.SetPixel(2, 0, clBlue);
  b.Transparent = true;
  b.TransparentColor = clGreen;
  ReduceToPaletteBitmap(b);
  // The flag goes because the white is now an ordinary pixel colour.
  EXPECT_FALSE(b.Transparent);
  EXPECT_EQ(b.Pixel(1, 0), clWhite);
  EXPECT_EQ(b.Pixel(0, 0), clRed);
  EXPECT_EQ(b.PixelFormat, TPixelFormat::pf4bit);  // red, green, blue and white
  EXPECT_EQ(b.Palette.size(), 4u);
}

}  // namespace
