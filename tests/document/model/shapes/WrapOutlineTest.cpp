#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/model/shapes/WrapOutline.h"
#include "platform/graphics/Graphics.h"

namespace {

bool Covers(const std::vector<TRect>& rects, int32_t x, int32_t y) {
  return std::any_of(rects.begin(), rects.end(),
                     [&](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; });
}

}  // namespace

TEST(WrapBands, SquareTriangleAndGaps) {
  // The default square over a shape of 800 x 400 twips: one band.
  EXPECT_EQ(MakeWrapBands({}, 800, 400, false), (std::vector<TRect>{{0, 0, 100, 50}}));
  EXPECT_EQ(MakeWrapBands(DefaultWrapPolygon(), 800, 400, true), (std::vector<TRect>{{0, 0, 100, 50}}));

  // A triangle pointing up: bands grow downwards, each row's band stays
  // inside the outline and near rows merge.
  const std::vector<TWrapPoint> triangle = {{10800, 0}, {21600, 21600}, {0, 21600}};
  const std::vector<TRect> bands = MakeWrapBands(triangle, 800, 800, false);
  ASSERT_FALSE(bands.empty());
  EXPECT_LT(bands.size(), 100u);
  for (size_t i = 1; i < bands.size(); ++i) EXPECT_GE(bands[i].Top, bands[i - 1].Top);
  EXPECT_TRUE(Covers(bands, 50, 95));
  EXPECT_FALSE(Covers(bands, 5, 5));
  EXPECT_FALSE(Covers(bands, 95, 5));

  // A U shape: two arms over a base.  Square-like wrapping leaves the gap
  // between the arms open; tight wrapping fills it.
  const std::vector<TWrapPoint> u = {{0, 0},     {7200, 0},  {7200, 10800},  {14400, 10800},
                                     {14400, 0}, {21600, 0}, {21600, 21600}, {0, 21600}};
  const std::vector<TRect> open = MakeWrapBands(u, 1728, 1728, false);
  EXPECT_FALSE(Covers(open, 108, 20));
  EXPECT_TRUE(Covers(open, 20, 20));
  EXPECT_TRUE(Covers(open, 200, 20));
  const std::vector<TRect> tight = MakeWrapBands(u, 1728, 1728, true);
  EXPECT_TRUE(Covers(tight, 108, 20));
  EXPECT_GT(tight.size(), open.size());
}

TEST(WrapBands, AFarPointIsBroughtWithinOneShapeSize) {
  // A point of a file's polygon far below the shape: the bands reach one
  // shape height below it, no further.
  const std::vector<TWrapPoint> spike = {{0, 0}, {21600, 0}, {21600, 21600}, {10800, 2000000000}, {0, 21600}};
  const std::vector<TRect> bands = MakeWrapBands(spike, 800, 800, false);
  ASSERT_FALSE(bands.empty());
  EXPECT_LE(bands.back().Bottom, 200);
  EXPECT_GT(bands.back().Bottom, 190);
  EXPECT_TRUE(Covers(bands, 50, 150));
  EXPECT_EQ(bands.front().Top, 0);
}

TEST(WrapOutline, TracedPolygonsFollowTheInkAndStayInRange) {
  // A black disk in the middle of a white picture.
  TBitmap disk(200, 100);
  disk.Fill(clWhite);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x)
      if ((x - 100) * (x - 100) + (y - 50) * (y - 50) < 30 * 30) disk.SetPixel(x, y, clBlack);
  const std::vector<TWrapPoint> outline = TraceBitmapOutline(disk);
  ASSERT_GT(outline.size(), 2u);
  EXPECT_NE(outline, DefaultWrapPolygon());
  for (const TWrapPoint& p : outline) {
    EXPECT_GE(p.X, 0);
    EXPECT_LE(p.X, 21600);
    EXPECT_GE(p.Y, 0);
    EXPECT_LE(p.Y, 21600);
    // Near the disk, never out at the picture's corners.
    EXPECT_GT(p.X, 21600 * 60 / 200) << p.X;
    EXPECT_LT(p.X, 21600 * 140 / 200) << p.X;
  }
  // Nothing to trace: the outline collapses, the square stands in.
  TBitmap white(40, 40);
  white.Fill(clWhite);
  EXPECT_EQ(TraceBitmapOutline(white), DefaultWrapPolygon());
  // All ink: the outline is the picture's border.
  TBitmap black(30, 20);
  black.Fill(clBlack);
  const std::vector<TWrapPoint> border = TraceBitmapOutline(black);
  ASSERT_GT(border.size(), 2u);
  for (const TWrapPoint& p : border) EXPECT_TRUE(p.X == 0 || p.X == 21600 || p.Y == 0 || p.Y == 21600);
  EXPECT_EQ(TraceBitmapOutline(TBitmap()), DefaultWrapPolygon());
}

TEST(WrapOutline, EditPolygonMovesOrInsertsTheDraggedPoint) {
  const TRect r{100, 200, 316, 416};  // 216 pixels: 100 units a pixel
  struct TCase {
    int32_t Kind, Index;
    std::vector<TPoint> Expected;
  };
  const TCase cases[] = {
      {wkSquare, -1, {}},
      {wkTight, 99, {{316, 200}, {316, 416}, {100, 416}, {100, 200}, {316, 200}}},
      {wkThrough, 1, {{316, 200}, {208, 308}, {100, 416}, {100, 200}, {316, 200}}},
      {wkTight, -2, {{316, 200}, {316, 416}, {208, 308}, {100, 416}, {100, 200}, {316, 200}}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GetShapeEditPolygon({}, c.Kind, r, c.Index, TWrapPoint{10800, 10800}), c.Expected) << c.Index;
}
