#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/controls/ColorContrast.h"
#include "foundation/controls/DrawUtils.h"
#include "platform/base/Resources.h"
#include "platform/graphics/SvgDocument.h"
#include "foundation/core/Geometry.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"

namespace {

TEST(ColorContrast, RatiosAgainstWorkedValues) {
  const struct {
    TColor A, B;
    int32_t Ratio;
  } cases[] = {{clBlack, clWhite, 2100}, {clWhite, clBlack, 2100}, {0x767676, clWhite, 454},
               {clRed, clWhite, 399},    {clBlue, clBlack, 244},   {0x808080, clWhite, 394},
               {0x123456, 0x123456, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(ContrastRatio100(c.A, c.B), c.Ratio) << std::hex << c.A << " " << c.B;
    EXPECT_EQ(ContrastRatio100(c.B, c.A), c.Ratio);
  }
  // The cache answers the same value again; the top byte is not part of the colour.
  EXPECT_DOUBLE_EQ(RelativeLuminance(0x767676), RelativeLuminance(0xFF767676));
  EXPECT_DOUBLE_EQ(RelativeLuminance(clWhite), 1.0);
}

TEST(ColorContrast, EnsureContrastNudgesUntilTheColourReads) {
  const struct {
    TColor Colour, Background;
    int32_t Step;
    TColor Result;
  } cases[] = {
      {0x767676, clWhite, 32, 0x767676},   // 454 already reads
      {0xC0C0C0, clWhite, 32, 0x606060},   // darker until over 500
      {0x404040, clBlack, 32, 0x808080},   // lighter on black
      {0x808080, 0x808080, 16, 0x202020},  // both ways; the darker wins
      {0x00C0FF, clWhite, 40, 0x004887},   // channels stop at 0
      {0x404040, clWhite, 32, 0x404040},   // the same colour on white reads
      {0xC0C0C0, clWhite, 8, 0x909090},    // small steps stop after six
  };
  // Asked again in the other order, the answers stay those of their own
  // question (colour, background and step all count).
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[pass == 1 ? std::size(cases) - 1 - i : i];
      EXPECT_EQ(EnsureContrastColor(c.Colour, c.Background, c.Step), c.Result) << std::hex << c.Colour;
    }
  // More questions than the last answers kept: each answer stays the same.
  std::vector<TColor> first;
  for (TColor g = 0; g < 256; g += 8) first.push_back(EnsureContrastColor(g * 0x010101, clWhite, 32));
  for (TColor g = 256; g > 0; g -= 8)
    EXPECT_EQ(EnsureContrastColor((g - 8) * 0x010101, clWhite, 32), first[(g - 8) / 8]) << g - 8;
}

TEST(Geometry, RectanglesPointsAndSegments) {
  TRect r = Rect(0, 0, 10, 10);
  EXPECT_FALSE(IntersectRectInPlace(r, Rect(10, 0, 20, 10)));  // touching only
  EXPECT_EQ(r, Rect(10, 0, 10, 10));  // top and bottom untouched after the empty width
  r = Rect(0, 0, 10, 10);
  EXPECT_TRUE(IntersectRectInPlace(r, Rect(5, 5, 20, 20)));
  EXPECT_EQ(r, Rect(5, 5, 10, 10));
  r = Rect(0, 0, 10, 10);
  EXPECT_FALSE(IntersectRectInPlace(r, Rect(2, 10, 8, 20)));

  EXPECT_TRUE(PointsEqual({3, 4}, {3, 4}));
  EXPECT_FALSE(PointsEqual({3, 4}, {4, 3}));

  const struct {
    TPoint P, A, B;
    double Tol;
    bool Near;
  } cases[] = {{{3, 4}, {0, 0}, {0, 0}, 5.0, true},       // a = b: distance to a
               {{3, 4}, {0, 0}, {0, 0}, 4.9, false},
               {{5, 3}, {0, 0}, {10, 0}, 3.0, true},      // over the middle
               {{-3, 0}, {0, 0}, {10, 0}, 2.9, false},    // before a
               {{13, 4}, {0, 0}, {10, 0}, 5.0, true},     // past b: distance to b
               {{13, 4}, {0, 0}, {10, 0}, 4.99, false}};
  for (const auto& c : cases) EXPECT_EQ(PointNearSegment(c.P, c.A, c.B, c.Tol), c.Near) << c.P.X << "," << c.P.Y;

  EXPECT_EQ(ScalePercent(200, 150), 300);
  EXPECT_EQ(ScalePercent(5, 50), 3);  // rounded

  TRegion region;
  AddRectToRegion(Rect(0, 0, 10, 10), region);
  AddPixelToRegion(20, 20, region);
  ExcludeRectFromRegion(Rect(0, 0, 5, 10), region);
  EXPECT_TRUE(region.Contains(20, 20));
  EXPECT_TRUE(region.Contains(5, 0));
  EXPECT_FALSE(region.Contains(4, 0));
  EXPECT_EQ(region.BoundingRect(), Rect(5, 0, 21, 21));

  const TScreenMetrics saved = ScreenMetrics();
  ScreenMetrics().MonitorRect = Rect(0, 0, 1920, 1080);
  ScreenMetrics().WorkArea = Rect(48, 30, 1920, 1080);
  EXPECT_EQ(WorkspaceToScreenRect(Rect(10, 10, 110, 60)), Rect(58, 40, 158, 90));
  ScreenMetrics() = saved;
}

// The columns (or rows) of a bitmap line that have a colour.
std::vector<int32_t> Painted(const TBitmap& bmp, int32_t y, TColor colour) {
  std::vector<int32_t> xs;
  for (int32_t x = 0; x < bmp.Width(); ++x)
    if (bmp.Pixel(x, y) == colour) xs.push_back(x);
  return xs;
}

TEST(Drawing, DottedLinesFramesAndEtchedLines) {
  TBitmap bmp(30, 30);
  bmp.Fill(clWhite);
  DrawDottedHLine(bmp.Canvas(), 0, 10, clRed, 2);
  EXPECT_EQ(Painted(bmp, 2, clRed), (std::vector<int32_t>{0, 5, 10}));
  EXPECT_TRUE(Painted(bmp, 3, clRed).empty());  // one thin line high
  DrawDottedVLine(bmp.Canvas(), 20, 0, 9, clBlue);
  int dots = 0;
  for (int32_t y = 0; y < 30; ++y) dots += bmp.Pixel(20, y) == clBlue;
  EXPECT_EQ(dots, 2);

  bmp.Fill(clWhite);
  Draw3DFrame(bmp.Canvas(), Rect(2, 2, 12, 8), clRed, clBlue);
  EXPECT_EQ(bmp.Pixel(2, 7), clRed);    // bottom-left corner
  EXPECT_EQ(bmp.Pixel(10, 2), clRed);   // top edge
  EXPECT_EQ(bmp.Pixel(11, 2), clBlue);  // top-right corner
  EXPECT_EQ(bmp.Pixel(11, 7), clBlue);
  EXPECT_EQ(bmp.Pixel(3, 7), clBlue);
  EXPECT_EQ(bmp.Pixel(12, 8), clWhite);  // all inside
  EXPECT_EQ(bmp.Pixel(5, 5), clWhite);

  bmp.Fill(clBlack);
  DrawEtchedLine(bmp.Canvas(), 0, 10, 4);
  EXPECT_EQ(bmp.Pixel(3, 4), 0xA0A0A0u);
  EXPECT_EQ(bmp.Pixel(3, 5), clWhite);
}

TEST(Drawing, WavyLinesStayInTheirBandAndJoin) {
  TBitmap whole(60, 20), pieces(60, 20);
  whole.Fill(clWhite);
  pieces.Fill(clWhite);
  DrawWavyLine(whole.Canvas(), 5, 45, clRed, 1, 2, 8, 5, 10);
  DrawWavyLine(pieces.Canvas(), 5, 25, clRed, 1, 2, 8, 5, 10);
  DrawWavyLine(pieces.Canvas(), 25, 45, clRed, 1, 2, 8, 5, 10);
  int painted = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const bool red = whole.Pixel(x, y) == clRed;
      painted += red;
      EXPECT_EQ(red, pieces.Pixel(x, y) == clRed) << x << "," << y;
      if (red) {
        EXPECT_GE(x, 5);
        EXPECT_LT(x, 45);
        EXPECT_GE(y, 10 - 2 - 1);
        EXPECT_LE(y, 10 + 2 + 1);
      }
    }
  EXPECT_GE(painted, 40);
  // The clip of the canvas is back afterwards.
  EXPECT_FALSE(whole.Canvas().HasClip());
}

TEST(Drawing, UnderlineSamples) {
  auto draw = [](int32_t style) {
    TBitmap bmp(60, 20);
    bmp.Fill(clWhite);
    bmp.Canvas().Brush.Color = clBlack;
    DrawUnderlineSample(bmp.Canvas(), Rect(0, 0, 50, 20), style, false);
    return bmp;
  };
  // Double: two bars of the single height, the second 2h lower.
  const TBitmap dbl = draw(3);
  const int32_t h = ScreenMetrics().SingleUnderlineHeight;
  const int32_t y = (20 - 3 * h) / 2;
  EXPECT_EQ(Painted(dbl, y, clBlack).size(), 50u);
  EXPECT_TRUE(Painted(dbl, y + h, clBlack).empty());
  EXPECT_EQ(Painted(dbl, y + 2 * h, clBlack).size(), 50u);
  EXPECT_EQ(Painted(dbl, y + 2 * h, clBlack).back(), 49);

  // Dashes every 12t, 8t long, clipped at the right edge.
  const TBitmap dash = draw(7);
  std::vector<int32_t> expected;
  for (int32_t x = 0; x < 50; ++x)
    if (x % 12 < 8) expected.push_back(x);
  EXPECT_EQ(Painted(dash, 9, clBlack), expected);  // t high at (20 - t) / 2
  EXPECT_TRUE(Painted(dash, 10, clBlack).empty());
  // Heavy dashes are twice as high.
  const TBitmap heavy = draw(23);
  EXPECT_EQ(Painted(heavy, 9, clBlack), expected);
  EXPECT_EQ(Painted(heavy, 10, clBlack), expected);
  // Dot dash: a dot at 10t after each dash.
  const TBitmap dotDash = draw(9);
  EXPECT_EQ(Painted(dotDash, 9, clBlack).at(8), 10);

  // An unknown style draws nothing; the none style draws its text.
  const TBitmap none = draw(99);
  for (int32_t yy = 0; yy < 20; ++yy) EXPECT_TRUE(Painted(none, yy, clBlack).empty());
  const TBitmap text = draw(0);
  int dark = 0;
  for (int32_t yy = 0; yy < 20; ++yy)
    for (int32_t x = 0; x < 60; ++x) dark += text.Pixel(x, yy) != clWhite;
  EXPECT_GT(dark, 10);
}

TEST(Drawing, GlyphCellsComeFromTheirPlaceInTheStrip) {
  TBitmap strip(16 * 23 + 21 * 3, 16);
  strip.Fill(0x008080);  // transparent
  strip.SetPixel(368, 0, clRed);       // first pixel of cell 23
  strip.SetPixel(368 + 20, 15, clBlue);  // its last pixel
  strip.SetPixel(16 * 22 + 3, 4, clRed);  // inside cell 22
  SetSharedGlyphStrip(strip);
  const TBitmap cell23 = MakeGlyphBitmap(23, clWhite);
  EXPECT_EQ(cell23.Width(), 21);
  EXPECT_EQ(cell23.Height(), 16);
  EXPECT_EQ(cell23.Pixel(0, 0), clRed);
  EXPECT_EQ(cell23.Pixel(20, 15), clBlue);
  EXPECT_EQ(cell23.Pixel(5, 5), clWhite);  // transparent shows the background
  const TBitmap cell22 = MakeGlyphBitmap(22, clGreen);
  EXPECT_EQ(cell22.Width(), 16);
  EXPECT_EQ(cell22.Pixel(3, 4), clRed);
  EXPECT_EQ(cell22.Pixel(0, 0), clGreen);
  UiMetrics.Dpi = 144;
  EXPECT_EQ(MakeGlyphBitmap(23, clWhite).Width(), 31);
  EXPECT_EQ(MakeGlyphBitmap(23, clWhite).Height(), 24);
  UiMetrics.Dpi = 96;
  SetSharedGlyphStrip(TBitmap());
}

TEST(Drawing, TheGlyphStripIsDrawnWhenACellIsFirstWanted) {
  int drawings = 0;
  SetSharedGlyphStripSource([&drawings] {
    ++drawings;
    TBitmap strip(16 * 23, 16);
    strip.Fill(clRed);
    return strip;
  });
  EXPECT_EQ(drawings, 0);
  EXPECT_EQ(MakeGlyphBitmap(2, clWhite).Pixel(4, 4), clRed);
  EXPECT_EQ(MakeGlyphBitmap(3, clWhite).Pixel(4, 4), clRed);
  EXPECT_EQ(drawings, 1);
  // A strip set meanwhile wins over a source not drawn yet.
  SetSharedGlyphStripSource([&drawings] {
    ++drawings;
    return TBitmap();
  });
  SetSharedGlyphStrip(TBitmap());
  EXPECT_EQ(MakeGlyphBitmap(2, clGreen).Pixel(4, 4), clGreen);
  EXPECT_EQ(drawings, 1);
}

TEST(Drawing, TheGlyphStripIsDrawnFromItsPictureWithHardEdges) {
  if (!SvgRendererAvailable()) GTEST_SKIP() << "no SVG renderer";
  // A red square over the left half, a half-covered column at x = 8, and a
  // pure teal square that must not turn transparent.
  const TBitmap strip = RenderSharedGlyphStrip(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16">)"
                                               R"(<rect x="0" y="0" width="8.5" height="16" fill="#ff0000"/>)"
                                               R"(<rect x="16" y="0" width="8" height="8" fill="#808000"/></svg>)");
  ASSERT_EQ(strip.Width(), 32);
  ASSERT_EQ(strip.Height(), 16);
  EXPECT_EQ(strip.Pixel(3, 3), clRed);
  EXPECT_EQ(strip.Pixel(12, 3), TColor{0x008080});  // nothing drawn
  // The edge pixel is either clear or the picture's own red, never a blend.
  const TColor edge = strip.Pixel(8, 3);
  EXPECT_TRUE(edge == clRed || edge == TColor{0x008080}) << std::hex << edge;
  EXPECT_NE(strip.Pixel(18, 3), TColor{0x008080});
  EXPECT_TRUE(RenderSharedGlyphStrip("not a picture").Empty());
}

TEST(Drawing, TheProgramsGlyphStripHasEveryNamedCell) {
  if (!SvgRendererAvailable()) GTEST_SKIP() << "no SVG renderer";
  const TResourceData svg = FindResource("GLYPHS", "SHAREDGLYPHS");
  ASSERT_TRUE(svg);
  const TBitmap strip = RenderSharedGlyphStrip(svg.AsText());
  ASSERT_EQ(strip.Height(), 16);
  ASSERT_EQ(strip.Width(), 33 * 21 - 115 + 21);
  SetSharedGlyphStrip(strip);
  for (int32_t cell : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23, 27, 28, 33}) {
    const TBitmap b = MakeGlyphBitmap(cell, clWhite);
    int drawn = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) drawn += b.Pixel(x, y) != clWhite;
    EXPECT_GT(drawn, 6) << "cell " << cell;
  }
  SetSharedGlyphStrip(TBitmap());
}

TEST(Drawing, SamplePicturesAreMadeOnDemandAndFreed) {
  TBitmap cat(100, 80);
  cat.Fill(clWhite);
  cat.Canvas().Brush.Color = clBlack;
  cat.Canvas().FillRect(Rect(10, 10, 90, 70));
  SetSamplePicture(cat, clWhite);
  TSampleColors colors;
  colors.Window = clWhite;
  colors.TextBar = 0xC0C0C0;
  colors.Picture = clRed;
  colors.Frame = clBlue;
  SetSampleColors(colors);
  EXPECT_EQ(WrapSampleBitmap(0), nullptr);
  EnsureSampleBitmaps();
  for (int32_t i = 0; i < 7; ++i) {
    ASSERT_NE(WrapSampleBitmap(i), nullptr);
    EXPECT_EQ(WrapSampleBitmap(i)->Width(), ScreenMetrics().WrapSampleSize);
  }
  for (int32_t i = 0; i < 9; ++i) {
    const TBitmap* b = PositionSampleBitmap(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), ScreenMetrics().PositionSampleWidth);
    EXPECT_EQ(b->Pixel(0, 0), clBlue);  // framed
  }
  // Top-left placement puts the picture's red in the upper left quarter.
  const TBitmap* topLeft = PositionSampleBitmap(0);
  bool redTopLeft = false, redBottomRight = false;
  for (int32_t y = 1; y < topLeft->Height() - 1; ++y)
    for (int32_t x = 1; x < topLeft->Width() - 1; ++x) {
      const TColor p = topLeft->Pixel(x, y);
      const bool reddish = GetRValue(p) > 200 && GetGValue(p) < 100;
      if (reddish && x < topLeft->Width() / 2 && y < topLeft->Height() / 2) redTopLeft = true;
      if (reddish && x > topLeft->Width() / 2 && y > topLeft->Height() / 2) redBottomRight = true;
    }
  EXPECT_TRUE(redTopLeft);
  EXPECT_FALSE(redBottomRight);
  FreeSampleBitmaps();
  EXPECT_EQ(PositionSampleBitmap(0), nullptr);
  EXPECT_EQ(WrapSampleBitmap(9), nullptr);
}

}  // namespace
