#include "ui/docwindow/rulers/RulerModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/model/formats/Tabs.h"
#include "foundation/core/MeasurementUnits.h"

namespace {

// Pixels of twips at a zoom on a 96 dpi screen.
std::function<int32_t(int32_t)> AtZoom(int32_t zoom) {
  return [zoom](int32_t twips) { return static_cast<int32_t>(std::lround(twips * 96.0 * zoom / 100 / 1440)); };
}

class RulerModelTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
  }
  void TearDown() override { RegisterMeasurementUnitReader(nullptr); }
};

TEST_F(RulerModelTest, TheScaleDoublesItsIntervalAndThinsItsSubdivisionsAsTheZoomShrinks) {
  struct TCase {
    uint8_t Unit;
    int32_t Zoom;
    int32_t Major, Subdivisions;
  };
  const TCase cases[] = {
      {muInches, 100, 100, 8},      {muInches, 25, 100, 4},      {muInches, 10, 200, 2},
      {muCentimeters, 100, 100, 4}, {muCentimeters, 10, 800, 4}, {muPoints, 100, 3600, 6},
      {muPoints, 25, 7200, 2},      {muPicas, 100, 600, 6},      {muMillimeters, 100, 2000, 10},
      {muMillimeters, 50, 2000, 5}, {muInches, 500, 100, 8},
  };
  for (const TCase& c : cases) {
    const TRulerScale s = ComputeRulerScale(c.Unit, AtZoom(c.Zoom));
    EXPECT_EQ(s.Major, c.Major) << int(c.Unit) << " at " << c.Zoom;
    EXPECT_EQ(s.Subdivisions, c.Subdivisions) << int(c.Unit) << " at " << c.Zoom;
    EXPECT_EQ(s.MajorPx, AtZoom(c.Zoom)(UnitHundredthsToTwips(c.Unit, s.Major)));
  }
  // A conversion that gives nothing (a page of no size) stops doubling.
  const TRulerScale none = ComputeRulerScale(muInches, [](int32_t) { return 0; });
  EXPECT_EQ(none.MajorPx, 0);
  EXPECT_EQ(none.Subdivisions, 1);
  EXPECT_DOUBLE_EQ(HalfSubdivisionTwips(muInches), 90.0);
}

TEST_F(RulerModelTest, AMarginFollowsTheMouseFromItsStartAndSnapsUnlessAltIsHeld) {
  auto fifteen = [](int32_t px) { return px * 15; };
  // No pixel offset: the distance itself.
  EXPECT_EQ(MarginDragValue(192, 0, 1080, fifteen), 2880);
  // With an offset the start value moves by the mouse's movement.
  EXPECT_EQ(MarginDragValue(96 + 192, 96, 1080, fifteen), 1080 + 2880);
  // Off the 1/16-inch grid it snaps to it...
  EXPECT_EQ(MarginDragValue(96 + 190, 96, 1080, fifteen), 3960);
  // ...but within 96 twips of the start value the start value wins.
  EXPECT_EQ(MarginDragValue(96 + 4, 96, 1080, fifteen), 1080);
  // Left of the page edge counts as the edge.
  EXPECT_EQ(MarginDragValue(-20, 0, 1440, fifteen), 0);
}

TEST_F(RulerModelTest, MarginsKeepTextBetweenThemAndHeaderDistancesStayWithinTheLimit) {
  TPageParams p{};
  p.PageWidth = 12240;
  p.PageHeight = 15840;
  p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 1440;
  EXPECT_EQ(ClampMargin(rmLeft, 20000, p, false), 12240 - 1440 - 180);
  EXPECT_EQ(ClampMargin(rmRight, 20000, p, false), 12240 - 1440 - 180);
  EXPECT_EQ(ClampMargin(rmTop, 20000, p, false), 15840 - 1440 - 180);
  EXPECT_EQ(ClampMargin(rmBottom, 2000, p, false), 2000);
  EXPECT_EQ(ClampMargin(rmTop, 20000, p, true), 15840 * 40 / 100);
  EXPECT_EQ(ClampMargin(rmLeft, -5, p, false), 0);
  // Absurd pages: no width, margins wider than the page.
  TPageParams absurd = p;
  absurd.PageWidth = 0;
  EXPECT_EQ(ClampMargin(rmLeft, 500, absurd, false), 0);
  absurd.PageWidth = 2000;
  absurd.RightMargin = 5000;
  EXPECT_EQ(ClampMargin(rmLeft, 500, absurd, false), 0);
}

TEST_F(RulerModelTest, EachIndentMarkerMovesItsOwnIndentsWithinTheColumn) {
  const TIndents start{360, 720, 0};
  struct TCase {
    const char* Name;
    uint8_t Marker;
    int32_t X;
    TIndents Expected;
  };
  const int32_t width = 9000, margin = 1440;
  const TCase cases[] = {
      {"first line to 1 inch", imFirstLine, 1440, {720, 720, 0}},
      {"first line cannot pass the left page edge", imFirstLine, -5000, {-2160, 720, 0}},
      {"hanging keeps the first line in place", imHanging, 1440, {-360, 1440, 0}},
      {"hanging stops at the column's width", imHanging, 20000, {360 - (9000 - 720), 9000, 0}},
      {"left box moves the first line with it", imLeftBox, 1440, {360, 1440, 0}},
      {"left box stops at minus the margin", imLeftBox, -5000, {360, -1440, 0}},
      {"right indent from the column's right edge", imRight, 9000 - 720, {360, 720, 720}},
      {"right indent stops at minus the margin", imRight, 20000, {360, 720, -1440}},
      {"within 96 twips the start value stays", imLeftBox, 760, {360, 720, 0}},
  };
  for (const TCase& c : cases) {
    const TIndents v = DragIndent(c.Marker, start, c.X, c.X, width, margin, margin);
    EXPECT_EQ(v, c.Expected) << c.Name << ": " << v.First << " " << v.Left << " " << v.Right;
  }
  // A column of no width keeps every indent between minus the margin and 0.
  const TIndents squeezed = DragIndent(imLeftBox, start, 4000, 4000, 0, margin, margin);
  EXPECT_EQ(squeezed.Left, 0);
}

TEST_F(RulerModelTest, ADraggedTabStopMovesToFreePlacesAndIsRemovedOffTheRuler) {
  TTabTable tabs;
  AddTabStop(tabs, 1440, taLeft, tlNone);
  AddTabStop(tabs, 2880, taRight, tlNone);
  int32_t pos = 1440;
  EXPECT_TRUE(DragTabStop(tabs, 0, 2200, true, 1440, pos));
  EXPECT_EQ(pos, 2160);
  // Onto the other stop: it stays where it was last.
  EXPECT_TRUE(DragTabStop(tabs, 0, 2870, true, 1440, pos));
  EXPECT_EQ(pos, 2160);
  // At or before the column's start, or off the region: removed.
  EXPECT_FALSE(DragTabStop(tabs, 0, 20, true, 1440, pos));
  EXPECT_FALSE(DragTabStop(tabs, 0, 3000, false, 1440, pos));
}

TEST_F(RulerModelTest, ColumnGapsTradeWidthWithinTheirLimits) {
  // Two unequal columns of 2 and 3 inches with half an inch between.
  TColumnDrag d;
  d.Index = 0;
  d.Left = 0;
  d.Width = 2880;
  d.Spacing = 720;
  d.NextWidth = 4320;
  // The centre far left and far right: neither column below 720, the sum
  // stays 5 inches.
  for (int32_t x : {-3000, 100, 9000, 20000}) {
    TColumnDrag g = d;
    DragColumnGap(g, x);
    EXPECT_GE(g.NewWidth, MinColumnWidth) << x;
    EXPECT_GE(g.NewNextWidth, MinColumnWidth) << x;
    EXPECT_EQ(g.NewWidth + g.NewNextWidth, 7200) << x;
    EXPECT_EQ(g.NewSpacing, 720);
  }
  TColumnDrag g = d;
  DragColumnGap(g, 3600 + 360);
  EXPECT_EQ(g.NewWidth, 3600);
  // The left edge: the column's left and the gap's right stay; the spacing
  // takes at most 4/5 of the column and the gap.
  TColumnDrag e = d;
  DragColumnEdge(e, 2520);
  EXPECT_EQ(e.NewSpacing, 1080);
  EXPECT_EQ(e.NewWidth + e.NewSpacing, 2880 + 720);
  DragColumnEdge(e, -9000);
  EXPECT_EQ(e.NewSpacing, (2880 + 720) * 4 / 5);
  // The right edge: the next column's right edge stays.
  TColumnDrag r = d;
  r.RightEdge = true;
  DragColumnEdge(r, 2880 + 1080);
  EXPECT_EQ(r.NewSpacing, 1080);
  EXPECT_EQ(r.NewSpacing + r.NewNextWidth, 720 + 4320);
  DragColumnEdge(r, 100);
  EXPECT_EQ(r.NewSpacing, 0);
  // Equal columns: the spacing whose dragged edge lies nearest, in steps
  // of half a subdivision.
  TSectionProps props{};
  props.ColumnCount = 2;
  props.EqualWidth = 1;
  props.Spacing = 720;
  TColumnDrag eq;
  eq.Spacing = 720;
  // Text 9000 wide: the right border of column 0 at (9000 - s) / 2.
  EXPECT_EQ(EqualColumnSpacing(props, 9000, eq, 4140, 90), 720);
  EXPECT_EQ(EqualColumnSpacing(props, 9000, eq, 4050, 90), 900);
  eq.RightEdge = true;
  EXPECT_EQ(EqualColumnSpacing(props, 9000, eq, 4950, 90), 900);
}

TEST_F(RulerModelTest, SnapshotsCompareOnlyWhatTheirRulerShows) {
  TRulerSnapshot a{};
  a.Page.LeftMargin = 1440;
  a.Page.TopMargin = 1440;
  TRulerSnapshot b = a;
  EXPECT_TRUE(RulerSnapshotsEqual(a, b, false));
  b.Page.TopMargin = 720;
  EXPECT_TRUE(RulerSnapshotsEqual(a, b, false));
  EXPECT_FALSE(RulerSnapshotsEqual(a, b, true));
  b = a;
  b.Page.LeftMargin = 720;
  EXPECT_FALSE(RulerSnapshotsEqual(a, b, false));
  EXPECT_TRUE(RulerSnapshotsEqual(a, b, true));
  b = a;
  b.Scroll.Y = 30;
  EXPECT_TRUE(RulerSnapshotsEqual(a, b, false));
  EXPECT_FALSE(RulerSnapshotsEqual(a, b, true));
  b = a;
  b.Zoom = 150;
  EXPECT_FALSE(RulerSnapshotsEqual(a, b, false));
  EXPECT_FALSE(RulerSnapshotsEqual(a, b, true));
}

}  // namespace
