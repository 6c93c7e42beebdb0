// The chevrons of the More/Less buttons, read back from the pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "ui/proofing/find/MoreLessGlyph.h"

namespace {

struct TRow {
  int32_t Y, Left, Right;  // the drawn pixels of one row, Right exclusive
};

std::vector<TRow> DrawnRows(const TBitmap& bmp, TColor color) {
  std::vector<TRow> rows;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    int32_t left = -1, right = -1;
    for (int32_t x = 0; x < bmp.Width(); ++x)
      if (bmp.Pixel(x, y) == color) {
        if (left < 0) left = x;
        right = x + 1;
      }
    if (left >= 0) rows.push_back(TRow{y, left, right});
  }
  return rows;
}

}  // namespace

TEST(MoreLessGlyph, ThePanesChevronsHaveAQuarterOfTheWidthInRowsCentredAndPointingTheWay) {
  // Width and height of the button, and the rows per chevron (a quarter of
  // the width rounded up to even).
  struct TCase {
    int32_t W, H, A;
  };
  for (const TCase& c : {TCase{24, 24, 6}, TCase{16, 24, 4}, TCase{18, 20, 6}, TCase{13, 30, 4}})
    for (bool up : {false, true}) {
      SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + (up ? " up" : " down"));
      TBitmap bmp(c.W, c.H);
      bmp.Fill(clWhite);
      DrawStackedChevrons(bmp.Canvas(), TRect{0, 0, c.W, c.H}, up, kChevronGrey);
      const std::vector<TRow> rows = DrawnRows(bmp, kChevronGrey);
      ASSERT_EQ(rows.size(), static_cast<size_t>(2 * c.A));
      // Stacked without a gap and centred vertically.
      EXPECT_EQ(rows.back().Y - rows.front().Y + 1, 2 * c.A);
      EXPECT_EQ(rows.front().Y, (c.H - 2 * c.A) / 2);
      for (size_t i = 0; i < rows.size(); ++i) {
        // Row n of a chevron, counted from its tip, spans n + 1 pixels each
        // side of the centre.
        const int32_t inChevron = static_cast<int32_t>(i) % c.A;
        const int32_t n = up ? inChevron : c.A - 1 - inChevron;
        EXPECT_EQ(rows[i].Left, c.W / 2 - (n + 1)) << "row " << i;
        EXPECT_EQ(rows[i].Right, c.W / 2 + (n + 1)) << "row " << i;
      }
    }
}

TEST(MoreLessGlyph, TheWindowsDoubleChevronPointsTheWayOnItsBackground) {
  const TColor ink = 0x101010, face = 0xF0F0F0;
  for (bool up : {false, true}) {
    SCOPED_TRACE(up ? "up" : "down");
    TBitmap glyph;
    DrawDoubleChevron(glyph, 10, up, ink, face);
    ASSERT_EQ(glyph.Width(), 10);
    ASSERT_EQ(glyph.Height(), 10);
    const std::vector<TRow> rows = DrawnRows(glyph, ink);
    ASSERT_EQ(rows.size(), 10u);
    // Two chevrons: in each, the arms close in toward the tip, the tip at
    // the top when pointing up.
    for (int chevron = 0; chevron < 2; ++chevron) {
      const TRow& first = rows[static_cast<size_t>(chevron * 5)];
      const TRow& last = rows[static_cast<size_t>(chevron * 5 + 4)];
      const int32_t firstSpan = first.Right - first.Left, lastSpan = last.Right - last.Left;
      if (up) {
        EXPECT_LT(firstSpan, lastSpan);
      } else {
        EXPECT_GT(firstSpan, lastSpan);
      }
    }
    // Everything else is the background.
    int32_t other = 0;
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 10; ++x) other += glyph.Pixel(x, y) != ink && glyph.Pixel(x, y) != face;
    EXPECT_EQ(other, 0);
  }
}
