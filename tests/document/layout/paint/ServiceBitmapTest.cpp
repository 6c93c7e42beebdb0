#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include "document/layout/paint/DocumentPaint.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "platform/graphics/Graphics.h"

namespace {

// A 40 x 32 bitmap (the screen size 8 x 0 plus 32 each way) with its
// pixels made white.
class ServiceBitmapTest : public testing::Test {
 protected:
  void SetUp() override {
    Bitmap.AllocateDib();
    ASSERT_EQ(Bitmap.Width(), 40);
    ASSERT_EQ(Bitmap.Height(), 32);
  }
  void TearDown() override { SetBorderThickness(1); }
  // One row as text: '#' for the colour, '.' for anything else.
  std::string Row(int32_t y, TColor c, int32_t from = 0, int32_t to = 40) {
    std::string s;
    for (int32_t x = from; x < to; ++x) s += Bitmap.GetPixel(x, y) == c ? '#' : '.';
    return s;
  }
  int Count(TColor c) {
    int n = 0;
    for (int32_t y = 0; y < Bitmap.Height(); ++y)
      for (int32_t x = 0; x < Bitmap.Width(); ++x) n += Bitmap.GetPixel(x, y) == c;
    return n;
  }
  TServiceBitmap Bitmap{8, 0};
};

TEST_F(ServiceBitmapTest, FillsStayInsideTheClipRectangle) {
  Bitmap.Clip = Rect(10, 5, 20, 10);
  Bitmap.FillArea(0, 0, 5, 5, clRed);  // wholly outside
  EXPECT_EQ(Count(clRed), 0);
  Bitmap.FillArea(15, 0, 30, 7, clRed);  // cut to [15,20) x [5,7)
  EXPECT_EQ(Count(clRed), 10);
  EXPECT_EQ(Row(5, clRed, 10, 22), ".....#####..");
  Bitmap.FillArea(12, 8, 12, 9, clBlue);  // empty
  EXPECT_EQ(Count(clBlue), 0);
  // SetPixel only keeps to the bitmap.
  Bitmap.SetPixel(0, 0, clBlue);
  Bitmap.SetPixel(-1, 0, clBlue);
  Bitmap.SetPixel(40, 19, clBlue);
  EXPECT_EQ(Count(clBlue), 1);
}

// A wide fill reads a row first and leaves it alone when it already holds
// the colour: a single pixel of another colour anywhere inside must still
// be filled, and nothing beside the area.
TEST_F(ServiceBitmapTest, AWideFillOverwritesEveryOddPixelOfRowsThatMostlyHoldItsColour) {
  TServiceBitmap wide(100, 0);  // 132 x 32
  wide.AllocateDib();
  struct TStray {
    int32_t X, Y;
  };
  // The fill is [2, 130) x [1, 31): its first and last columns and rows,
  // the middle, and the pixels just outside.
  const TStray inside[] = {{2, 5}, {129, 6}, {66, 7}, {3, 1}, {100, 30}, {2, 29}, {129, 29}};
  const TStray outside[] = {{1, 5}, {130, 6}, {66, 0}, {66, 31}};
  for (const TColor base : {clWhite, clBlue}) {
    wide.FillArea(0, 0, 132, 32, base);
    for (const TStray& s : inside) wide.SetPixel(s.X, s.Y, clRed);
    for (const TStray& s : outside) wide.SetPixel(s.X, s.Y, clRed);
    wide.FillArea(2, 1, 130, 31, base);
    for (const TStray& s : inside) EXPECT_EQ(wide.GetPixel(s.X, s.Y), base) << s.X << "," << s.Y;
    for (const TStray& s : outside) EXPECT_EQ(wide.GetPixel(s.X, s.Y), clRed) << s.X << "," << s.Y;
    // A fill of another colour over rows of the old one changes them all.
    wide.FillArea(2, 1, 130, 31, clGreen);
    int green = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 132; ++x) green += wide.GetPixel(x, y) == clGreen;
    EXPECT_EQ(green, 128 * 30);
  }
}

// A wide fill leaves alone the rows that still hold its colour from the
// last wide fills of those columns.  Against a twin whose every row counts
// as drawn on before each step (every fill writes as it finds): paints of
// a print layout's background (the desk, a page and the desk again, the
// page moved now and then, a band of rows at times), each followed by a
// little drawing by every means: wide and narrow fills under a clip,
// single pixels, rows written through ScanLine, the canvas's painter with
// and without its clip, and text.
TEST_F(ServiceBitmapTest, WideFillsLeaveAloneOnlyTheRowsNothingDrewOnSince) {
  TServiceBitmap kept(200, 40), full(200, 40);  // 232 x 72
  kept.AllocateDib();
  full.AllocateDib();
  std::mt19937 random(11);
  const auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  const auto same = [&](const std::string& what) {
    for (int32_t row = 0; row < kept.Height(); ++row) {
      const uint32_t* a = std::as_const(kept.Bitmap()).ScanLine(row);
      const uint32_t* b = std::as_const(full.Bitmap()).ScanLine(row);
      if (!std::equal(a, a + kept.Width(), b)) {
        ADD_FAILURE() << what << ", row " << row;
        return false;
      }
    }
    return true;
  };
  const TColor colors[] = {clWhite, 0x808080, clRed};
  int32_t pageLeft = 50, pageRight = 180;
  for (int paint = 0; paint < 200; ++paint) {
    if (pick(5) == 0) {
      pageLeft = 40 + pick(20);
      pageRight = pageLeft + 100 + pick(60);
    }
    const TColor page = pick(8) ? clWhite : clRed;
    const bool band = pick(4) == 0;
    const int32_t bandTop = pick(60), bandBottom = bandTop + 1 + pick(20);
    for (TServiceBitmap* sb : {&kept, &full}) {
      if (sb == &full) sb->Bitmap().MarkRowsWritten(0, sb->Height());
      if (band) sb->Clip = Rect(0, bandTop, 232, bandBottom);
      sb->FillArea(0, 0, pageLeft, 72, 0x808080);
      sb->FillArea(pageLeft, 0, pageRight, 72, page);
      sb->FillArea(pageRight, 0, 232, 72, 0x808080);
      sb->ResetClip();
    }
    if (!same("paint " + std::to_string(paint))) return;
    for (int step = pick(4); step > 0; --step) {
      const int kind = pick(7);
      const int32_t x = pick(232), y = pick(72), w = 1 + pick(120), h = 1 + pick(30);
      const TColor color = colors[pick(3)];
      const bool clipped = pick(2) != 0, narrow = pick(2) != 0;
      const TRect clip = Rect(pick(100), pick(30), 132 + pick(100), 42 + pick(30));
      const int32_t thin = 1 + pick(8);
      for (TServiceBitmap* sb : {&kept, &full}) {
        if (sb == &full) sb->Bitmap().MarkRowsWritten(0, sb->Height());
        TCanvas& canvas = sb->Canvas();
        switch (kind) {
          case 0:  // narrow and wide fills anywhere, under a clip or not
            if (clipped) sb->Clip = clip;
            sb->FillArea(x, y, x + (narrow ? thin : w), y + h, color);
            sb->ResetClip();
            break;
          case 1: sb->SetPixel(x, y, color); break;
          case 2: sb->Bitmap().ScanLine(y)[x] = 0xFF000000u | color; break;
          case 3:  // the painter, within a clip rectangle or anywhere
            if (clipped) canvas.SetClipRect(Rect(x, y, x + w, y + 4));
            canvas.Brush.Color = color;
            canvas.Brush.Style = TBrushStyle::bsSolid;
            canvas.Pen.Color = clBlue;
            canvas.Ellipse(Rect(x - 20, y - 10, x + w, y + std::min(h, 8)));
            canvas.ClearClip();
            break;
          case 4:
            canvas.Pen.Color = color;
            canvas.MoveTo(x, y);
            canvas.LineTo(x + w, y + h);
            break;
          default:
            canvas.Font.Name = "Liberation Sans";
            canvas.Font.Height = -(6 + h / 4);
            canvas.Font.Color = kind == 5 ? clBlack : clBlue;
            canvas.Font.Antialiased = kind == 5;
            canvas.Brush.Style = TBrushStyle::bsClear;
            canvas.TextOutW(x - 10, y - 6, u"Wag jy, Quiz!");
            break;
        }
      }
      if (!same("paint " + std::to_string(paint) + ", drawing " + std::to_string(kind))) return;
    }
  }
}

TEST_F(ServiceBitmapTest, FramesAreOnePixelInsideTheRectangle) {
  Bitmap.FrameRect(Rect(2, 2, 7, 6), clBlue);
  EXPECT_EQ(Row(2, clBlue, 0, 9), "..#####..");
  EXPECT_EQ(Row(3, clBlue, 0, 9), "..#...#..");
  EXPECT_EQ(Row(5, clBlue, 0, 9), "..#####..");
  EXPECT_EQ(Row(6, clBlue, 0, 9), ".........");
  SetBorderThickness(2);
  Bitmap.DrawThickFrame(Rect(10, 2, 17, 9), clRed);
  EXPECT_EQ(Row(2, clRed, 10, 17), "#######");
  EXPECT_EQ(Row(3, clRed, 10, 17), "#######");
  EXPECT_EQ(Row(4, clRed, 10, 17), "##...##");
}

TEST_F(ServiceBitmapTest, DashLinesFollowTheirPatternAtTheBorderThickness) {
  // Style 2 at thickness 2: 2 pixels on, 8 off, 2 rows high.
  SetBorderThickness(2);
  Bitmap.DrawDashLineH(0, 25, 2, clBlack, 4);
  EXPECT_EQ(Row(4, clBlack, 0, 26), "##........##........##....");
  EXPECT_EQ(Row(5, clBlack, 0, 26), Row(4, clBlack, 0, 26));
  EXPECT_EQ(Row(6, clBlack, 0, 26), std::string(26, '.'));
  // The other styles at thickness 1; the end is inclusive and limited to
  // the clip.
  SetBorderThickness(1);
  struct TCase {
    int Style;
    const char* Row;
  } cases[] = {{0, "#.#.#.#.#."}, {1, "#..#..#..#"}, {3, "#..#....#."}, {4, "##.##...##"}};
  for (const TCase& c : cases) {
    Bitmap.FillArea(0, 10, 40, 11, clWhite);
    Bitmap.DrawDashLineH(0, 9, c.Style, clBlack, 10);
    EXPECT_EQ(Row(10, clBlack, 0, 12), std::string(c.Row) + "..") << "style " << c.Style;
  }
  Bitmap.Clip = Rect(0, 0, 6, 20);
  Bitmap.DrawDashLineV(3, 0, 0, clRed, 30);
  std::string column;
  for (int32_t y = 0; y < 8; ++y) column += Bitmap.GetPixel(3, y) == clRed ? '#' : '.';
  EXPECT_EQ(column, "#.#.#.#.");
  Bitmap.DrawDashLineH(0, 30, 0, clRed, 15);
  EXPECT_EQ(Row(15, clRed, 0, 8), "#.#.#...");
}

TEST_F(ServiceBitmapTest, SelectionBlendKeepsItsColourOnWhiteAndDarkensText) {
  const TColor selection = RGBColor(0x99, 0xC9, 0xEF);
  Bitmap.FillArea(5, 5, 10, 6, clBlack);  // "text"
  BlendHighlightRects(Bitmap, {Rect(0, 5, 20, 6)}, HighlightBaseColor(selection, 0), 0);
  EXPECT_EQ(Bitmap.GetPixel(0, 5), selection);
  EXPECT_EQ(Bitmap.GetPixel(19, 5), selection);
  // Black under a light base: base - 255 * 2 / 3 per channel, at least 0.
  EXPECT_EQ(Bitmap.GetPixel(5, 5), RGBColor(0, 0xC9 - 170, 0xEF - 170));
  EXPECT_EQ(Bitmap.GetPixel(0, 4), clWhite);  // outside the rectangle
  // A dark base lightens: white stays the base, black becomes white.
  Bitmap.FillArea(0, 8, 2, 9, clBlack);
  BlendHighlightRects(Bitmap, {Rect(0, 8, 4, 9)}, RGBColor(20, 30, 40), 0);
  EXPECT_EQ(Bitmap.GetPixel(0, 8), clWhite);
  EXPECT_EQ(Bitmap.GetPixel(3, 8), RGBColor(20, 30, 40));
}

TEST_F(ServiceBitmapTest, OtherHighlightKindsBlendTheirPatternAnchoredToTheView) {
  EXPECT_EQ(HighlightBaseColor(RGBColor(0, 90, 240), 2), RGBColor(208, 208, 245));
  EXPECT_EQ(HighlightBaseColor(RGBColor(0, 90, 240), 0), RGBColor(0, 90, 240));
  const TColor base = RGBColor(200, 0, 0);
  BlendHighlightRects(Bitmap, {Rect(0, 0, 12, 1)}, base, 1);
  EXPECT_EQ(Row(0, base, 0, 12), "##....##....");
  BlendHighlightRects(Bitmap, {Rect(0, 1, 6, 2)}, base, 2);
  EXPECT_EQ(Row(1, base, 0, 6), "#.#.#.");  // x + 1 odd
  // The pattern moves with the view origin.
  Bitmap.ViewOrigin = {1, 0};
  BlendHighlightRects(Bitmap, {Rect(0, 3, 6, 4)}, base, 3);
  EXPECT_EQ(Row(3, base, 0, 6), ".#.#.#");
}

TEST_F(ServiceBitmapTest, SpotlightGreysOutsideTheAreaAndBlursWithoutDarkeningAtLevelZero) {
  Bitmap.FillArea(0, 0, 40, 20, RGBColor(30, 60, 90));
  SpotlightDimBitmap(Bitmap, Rect(10, 5, 20, 10), 3, false);
  EXPECT_EQ(Bitmap.GetPixel(12, 6), RGBColor(30, 60, 90));  // inside stays
  const int g = (30 + 60 + 90) * 3 / 18;
  EXPECT_EQ(Bitmap.GetPixel(0, 0), RGBColor(g, g, g));
  EXPECT_EQ(Bitmap.GetPixel(25, 6), RGBColor(g, g, g));

  // Level 0 with blur: white stays white (the area beyond the clip counts
  // as white too), a black pixel spreads over its neighbours.
  Bitmap.FillArea(0, 0, 40, 20, clWhite);
  Bitmap.SetPixel(20, 15, clBlack);
  SpotlightDimBitmap(Bitmap, Rect(0, 0, 40, 10), 0, true);
  EXPECT_EQ(Bitmap.GetPixel(0, 15), clWhite);
  EXPECT_EQ(Bitmap.GetPixel(39, 12), clWhite);
  const int blurred = (10 * 765) * 6 / 198;
  EXPECT_EQ(Bitmap.GetPixel(20, 15), RGBColor(blurred, blurred, blurred));
  EXPECT_EQ(Bitmap.GetPixel(25, 15), RGBColor(blurred, blurred, blurred));
  EXPECT_EQ(Bitmap.GetPixel(26, 15), clWhite);
  EXPECT_EQ(Bitmap.GetPixel(20, 5), clWhite);  // in the area
}

}  // namespace
