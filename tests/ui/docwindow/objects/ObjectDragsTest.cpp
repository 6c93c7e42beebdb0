// Shapes and pictures under the mouse and the keys: presses, steps and
// releases over a fixture page, and what they leave in the document and
// its undo list.
#include "ui/docwindow/objects/ObjectDrags.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/ModelObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/base/Clock.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ScopedSeam.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace objectdragstest {

namespace {

TEST(ObjectDragRules, PictureScalesStayWithinTheirLimits) {
  struct TCase {
    int32_t Shown, Stored, Scale;
  };
  for (const TCase& c : std::vector<TCase>{{1500, 1500, 100},
                                           {750, 1500, 50},
                                           {10, 1500, 5},        // below 5 %
                                           {30000, 1500, 1000},  // above 1000 %
                                           {1500, 0, 100},       // no stored size: no division
                                           {1124, 1500, 75}})    // rounded
    EXPECT_EQ(PictureScaleOf(c.Shown, c.Stored), c.Scale) << c.Shown << " of " << c.Stored;
}

TEST(ObjectDragRules, AHeldShapeKeySpeedsUpAfterTwoSecondsAcrossTheTickWrap) {
  uint32_t start = 0;
  EXPECT_EQ(ShapeNudgeStepAt(start, 1000), 20);
  EXPECT_EQ(start, 1000u);
  EXPECT_EQ(ShapeNudgeStepAt(start, 2999), 20);
  EXPECT_EQ(ShapeNudgeStepAt(start, 3001), 160);
  // The tick count wraps while the key is held.
  start = 0xFFFFFF00u;
  EXPECT_EQ(ShapeNudgeStepAt(start, 0x100), 20);
  EXPECT_EQ(ShapeNudgeStepAt(start, 0x1000), 160);
  // A first key-down at tick 0 still counts as started.
  start = 0;
  EXPECT_EQ(ShapeNudgeStepAt(start, 0), 20);
  EXPECT_NE(start, 0u);
}

TEST(ObjectDragRules, TableRowsMoveAndScaleAsOneTable) {
  auto row = [](int32_t left, std::vector<int32_t> edges, int32_t height) {
    TRowDefinition d{};
    d.Alignment = 1;
    d.Left = left;
    d.Height = height;
    EXPECT_TRUE(d.SetCellCount(static_cast<int32_t>(edges.size())));
    for (size_t i = 0; i < edges.size(); ++i) d.Cells[i].RightEdge = edges[i];
    return d;
  };
  // A move: the smallest left edge goes to the new left, the other row
  // keeps its offset; both become left-aligned.
  std::vector<TRowDefinition> rows{row(-100, {900, 1800}, 0), row(0, {900}, 0)};
  MoveTableRows(rows, 500);
  EXPECT_EQ(rows[0].Left, 500);
  EXPECT_EQ(rows[0].Cells[1].RightEdge, 2400);
  EXPECT_EQ(rows[1].Left, 600);
  EXPECT_EQ(rows[1].Cells[0].RightEdge, 1500);
  EXPECT_EQ(rows[0].Alignment, 0);
  EXPECT_EQ(rows[1].Alignment, 0);
  // A resize: the cells keep their proportions; the heights share the
  // change, automatic ones as laid out (all automatic: no division by
  // zero), an exact height stays exact, none above the page.
  struct TCase {
    int32_t H0, H1;  // stored heights
    int32_t Dy, MaxHeight;
    int32_t R0, R1;  // heights after
  };
  for (const TCase& c : std::vector<TCase>{{0, 0, 300, 0, 450, 450},      // laid out 300 each
                                           {-600, 0, 300, 0, -800, 400},  // exact stays exact
                                           {0, 0, 0, 0, 0, 0},            // no vertical change
                                           {300, 300, 3000, 1000, 1000, 1000}}) {
    rows = {row(0, {900, 2400}, c.H0), row(0, {1200, 2400}, c.H1)};
    ResizeTableRows(rows, {300, 300}, 2400, 3600, c.Dy, c.MaxHeight);
    EXPECT_EQ(rows[0].Cells[0].RightEdge, 1350) << c.Dy;
    EXPECT_EQ(rows[0].Cells[1].RightEdge, 3600) << c.Dy;
    EXPECT_EQ(rows[1].Cells[0].RightEdge, 1800) << c.Dy;
    EXPECT_EQ(rows[0].Height, c.R0) << c.H0 << " " << c.Dy;
    EXPECT_EQ(rows[1].Height, c.R1) << c.H1 << " " << c.Dy;
  }
  // Rows never laid out and automatic: the heights stay.
  rows = {row(0, {900}, 0)};
  ResizeTableRows(rows, {0}, 900, 900, 300, 0);
  EXPECT_EQ(rows[0].Height, 0);
}

TEST(ObjectDragRules, VerticalMergesLimitTheBorderVariantsAndSelectedSpansNarrowTheShare) {
  // Three rows of three cells (edges 900, 1800, 2400); the cell right of
  // the dragged edge 900 merged over rows 0 and 1.
  auto row = [](bool mergeFirst, bool merged, int32_t last = 2400) {
    TRowDefinition d{};
    d.Left = 0;
    EXPECT_TRUE(d.SetCellCount(3));
    d.Cells[0].RightEdge = 900;
    d.Cells[1].RightEdge = 1800;
    d.Cells[2].RightEdge = last;
    d.Cells[1].MergeFirst = mergeFirst;
    d.Cells[1].Merged = merged;
    return d;
  };
  const std::vector<TRowDefinition> rows{row(true, true), row(false, true), row(false, false)};
  struct TCase {
    std::vector<bool> Listed;
    uint8_t Variant;
    int32_t Delta;
    uint8_t Allowed;
  };
  for (const TCase& c :
       std::vector<TCase>{{{true, true, true}, 1, 300, 1},     // the whole merge moves with the table
                          {{true, false, true}, 1, 300, 0},    // it would tear from row 1
                          {{true, false, true}, 2, -300, 2},   // moving left: the left side has no merge
                          {{true, false, true}, 2, 300, 0},    // moving right into the merge
                          {{true, false, false}, 0, 300, 0},   // the plain drag is always allowed
                          {{false, false, true}, 1, 300, 1}})  // no merged cell in the listed rows
    EXPECT_EQ(AllowedBorderVariant(rows, c.Listed, 900, c.Variant, c.Delta), c.Allowed)
        << int(c.Variant) << " " << c.Delta;
  // Shared between the sides, merged cells need the same outer edges.
  const std::vector<TRowDefinition> ragged{row(true, true), row(false, true, 2700)};
  EXPECT_EQ(AllowedBorderVariant(ragged, {true, true}, 900, 2, 300), 0);
  EXPECT_EQ(AllowedBorderVariant(ragged, {true, true}, 900, 1, 300), 1);

  // Variant 3: four cells of 600; the edge 1200 moved by 300 with cells 1
  // and 2 selected: on each side only the selected cell changes.
  TRowDefinition d{};
  ASSERT_TRUE(d.SetCellCount(4));
  for (int i = 0; i < 4; ++i) d.Cells[i].RightEdge = 600 * (i + 1);
  const TXSpans spans{{600, 1800}};
  TRowDefinition three = d;
  ColumnEdgeAfterDrag(three, 1, 300, 3, &spans);
  EXPECT_EQ(three.Cells[0].RightEdge, 600);
  EXPECT_EQ(three.Cells[1].RightEdge, 1500);
  EXPECT_EQ(three.Cells[2].RightEdge, 1800);
  EXPECT_EQ(three.Cells[3].RightEdge, 2400);
  // Without a selected cell on a side, the whole side shares it.
  const TXSpans leftOnly{{0, 1200}};
  three = d;
  ColumnEdgeAfterDrag(three, 1, 300, 3, &leftOnly);
  EXPECT_EQ(three.Cells[0].RightEdge, 750);
  EXPECT_EQ(three.Cells[1].RightEdge, 1500);
  EXPECT_EQ(three.Cells[2].RightEdge, 1950);
  EXPECT_EQ(three.Cells[3].RightEdge, 2400);
}

// Status messages shown by the window.
class TStatusRecorder : public NullMainWindowService {
 public:
  void ShowStatusMessage(TStatusMessageKind kind, std::string_view text) override {
    if (kind == TStatusMessageKind::Progress) return;
    if (kind == TStatusMessageKind::Text) Last = std::string(text);
    Shown = kind == TStatusMessageKind::Text ? std::string(text) : std::string();
  }
  // The last message shown, and what is shown now.
  std::string Last, Shown;
};

// A page (200 x 200 pixels, text from 20, 20; lines 20 pixels high):
//   par 0 "abcdef", pars 1 to 3 "second", "third", "fourth", and par 4 a
//   40 x 40 inline picture between "pq" and "r".
// Shape A: 80 x 40 pixels at 20, 20, in front of the text, anchored in par
// 0, placed from the margins.  Shape B (when asked for): 40 x 40 at 120,
// 120, anchored in par 2.
class ObjectDragsTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    GeneralOptions.FlagsDOff |= 0x02u;
    RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
    InstallModelObjectServices();
  }
  void TearDown() override {
    RegisterMeasurementUnitReader(nullptr);
    SetClock(nullptr);
    TDocWindowTest::TearDown();
  }
  static void Float(TDoc& doc, TShape* s, const TRect& position, int32_t par) {
    DocObjects(doc).AddShape(s);
    DocObjects(doc).FloatingShapes.push_back(s);
    s->Props.WrapKind = wkNone;
    s->Props.Position = position;
    for (int32_t id : {spPosH, spPosRelH, spPosV, spPosRelV}) s->Props.SetProp(id, 0);
    s->AnchorPar = DocCore(doc).GetPar(par);
    s->AnchorOffset = 0;
  }
  TDoc& OpenPage(bool second = false) {
    A = new TShape(nullptr);
    B = second ? new TShape(nullptr) : nullptr;
    Picture = new TShape(nullptr);
    Picture->Props.PictureWidth = Picture->Props.PictureHeight = 600;
    const std::string b = second ? "{<b:7}third{>b}" : "third";
    return Open("{<a:7}abcdef{>a}\nsecond\n" + b + "\nfourth\npq{shape=" + std::to_string(Picture->Handle()) + "}r",
                500, 400, [&](TDoc& doc) {
                  DocObjects(doc).AddShape(Picture);
                  Float(doc, A, TRect{0, 0, 1200, 600}, 0);
                  Doc->Field("a").Object = A->Handle();
                  DocCore(doc).GetPar(0)->Normalize();
                  if (B) {
                    Float(doc, B, TRect{1500, 1500, 2100, 2100}, 2);
                    Doc->Field("b").Object = B->Handle();
                    DocCore(doc).GetPar(2)->Normalize();
                  }
                });
  }
  // Client pixels of a point of the first page.
  TPoint At(int32_t x, int32_t y) {
    const TRect& r = GetPage(Doc->Doc(), 0)->Pixels;
    return Form->DocToClient(TPoint{r.Left + x, r.Top + y});
  }
  // A press, moves and a release along page points; keys held at the
  // release.
  void Drag(const std::vector<TPoint>& path, TShiftState releaseKeys = 0) {
    const TPoint first = At(path.front().X, path.front().Y);
    SimulateMouseDown(Form, TMouseButton::mbLeft, first.X, first.Y);
    for (size_t i = 1; i < path.size(); ++i) {
      const TPoint p = At(path[i].X, path[i].Y);
      SimulateMouseMove(Form, p.X, p.Y, ssLeft);
    }
    const TPoint last = At(path.back().X, path.back().Y);
    SimulateMouseUp(Form, TMouseButton::mbLeft, last.X, last.Y, releaseKeys);
  }
  void Click(int32_t x, int32_t y, TShiftState shift = 0) { Drag({{x, y}}, shift); }
  int32_t Undos() { return DocUndo(Doc->Doc()).UndoIndex + 1; }

  TShape* A = nullptr;
  TShape* B = nullptr;
  TShape* Picture = nullptr;
};

TEST_F(ObjectDragsTest, AClickSelectsAShapeAndShiftOrCtrlTogglesIt) {
  TDoc& doc = OpenPage(true);
  ASSERT_EQ(A->GetPixelRect(), (TRect{20, 20, 100, 60}));
  ASSERT_EQ(B->GetPixelRect(), (TRect{120, 120, 160, 160}));
  Click(50, 40);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A}));
  EXPECT_EQ(Form->Flags & dfObjectDrags, 0u);
  // Shift adds the other; a plain click on one of them keeps both.
  SimulateMouseDown(Form, TMouseButton::mbLeft, At(140, 140).X, At(140, 140).Y, ssShift);
  SimulateMouseUp(Form, TMouseButton::mbLeft, At(140, 140).X, At(140, 140).Y);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A, B}));
  Click(50, 40);
  EXPECT_EQ(DocObjects(doc).SelectedShapes.size(), 2u);
  // Ctrl takes one out again; a click on the text lets go of the rest.
  SimulateMouseDown(Form, TMouseButton::mbLeft, At(50, 40).X, At(50, 40).Y, ssCtrl);
  SimulateMouseUp(Form, TMouseButton::mbLeft, At(50, 40).X, At(50, 40).Y);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{B}));
  Click(150, 70);
  EXPECT_TRUE(DocObjects(doc).SelectedShapes.empty());
  // Nothing of this is an edit.
  EXPECT_EQ(Undos(), 0);
}

TEST_F(ObjectDragsTest, WrapPointsDragAddAndGoWithCtrlClickWhileThreeStay) {
  TDoc& doc = OpenPage();
  GeneralOptions.FlagsDOff |= 0x8u;
  A->Props.WrapKind = wkTight;
  PaginateAll(doc);
  DocView(doc).ArrangePages();
  // Clicked alone, a shape wrapped tight shows its wrap points: the
  // default square on its corners (20, 20) to (100, 60).
  Click(50, 40);
  ASSERT_EQ(DocView(doc).GetGeometry().WrapEditShape, A);
  const auto polygon = [&] { return A->Props.WrapPolygon; };
  using TPoly = std::vector<TWrapPoint>;
  const auto hover = [&](int32_t x, int32_t y, TShiftState keys = 0) {
    SimulateMouseMove(Form, At(x, y).X, At(x, y).Y, keys);
    return Form->CursorShown();
  };
  EXPECT_EQ(hover(100, 60), 63);
  EXPECT_EQ(hover(100, 60, ssCtrl), 62);
  EXPECT_EQ(hover(60, 60), 61);
  struct TCase {
    const char* What;
    std::vector<TPoint> Path;
    TShiftState Keys;
    TPoly Polygon;  // after the release; empty: unchanged
  };
  const TPoly square = DefaultWrapPolygon();
  for (const TCase& c : std::vector<TCase>{
           {"a vertex dragged", {{100, 20}, {95, 25}, {90, 30}}, 0, {{18900, 5400}, square[1], square[2], square[3]}},
           {"a vertex added on an edge",
            {{60, 60}, {60, 55}, {60, 50}},
            0,
            {square[0], square[1], {10800, 16200}, square[2], square[3]}},
           {"dragged past the shape: kept on its edge",
            {{100, 20}, {80, 10}, {60, 0}},
            0,
            {{10800, 0}, square[1], square[2], square[3]}},
           {"Ctrl+click removes a vertex", {{100, 60}}, ssCtrl, {square[0], square[2], square[3]}}}) {
    SimulateMouseMove(Form, At(c.Path.front().X, c.Path.front().Y).X, At(c.Path.front().X, c.Path.front().Y).Y);
    SimulateMouseDown(Form, TMouseButton::mbLeft, At(c.Path.front().X, c.Path.front().Y).X,
                      At(c.Path.front().X, c.Path.front().Y).Y, c.Keys);
    for (size_t i = 1; i < c.Path.size(); ++i)
      SimulateMouseMove(Form, At(c.Path[i].X, c.Path[i].Y).X, At(c.Path[i].X, c.Path[i].Y).Y, ssLeft | c.Keys);
    SimulateMouseUp(Form, TMouseButton::mbLeft, At(c.Path.back().X, c.Path.back().Y).X,
                    At(c.Path.back().X, c.Path.back().Y).Y, c.Keys);
    ASSERT_EQ(Undos(), 1) << c.What;
    // The one point in polygon units is where the pointer stopped, within
    // a pixel.
    ASSERT_EQ(polygon().size(), c.Polygon.size()) << c.What;
    for (size_t i = 0; i < c.Polygon.size(); ++i) {
      EXPECT_NEAR(polygon()[i].X, c.Polygon[i].X, 300) << c.What << " " << i;
      EXPECT_NEAR(polygon()[i].Y, c.Polygon[i].Y, 600) << c.What << " " << i;
    }
    EXPECT_EQ(DocView(doc).GetGeometry().WrapDragVertex, INT32_MIN) << c.What;
    DocUndo(doc).Undo();
    EXPECT_TRUE(polygon().empty()) << c.What;
    PaginateAll(doc);
    DocView(doc).ArrangePages();
  }
  // A triangle keeps its three points.
  A->Props.WrapPolygon = {{21600, 0}, {21600, 21600}, {0, 21600}};
  EXPECT_EQ(hover(100, 60, ssCtrl), 63);
  Click(100, 60, ssCtrl);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(polygon().size(), 3u);
  // A right click cancels a vertex drag with nothing changed.
  SimulateMouseDown(Form, TMouseButton::mbLeft, At(100, 20).X, At(100, 20).Y);
  SimulateMouseMove(Form, At(90, 30).X, At(90, 30).Y, ssLeft);
  SimulateMouseDown(Form, TMouseButton::mbRight, At(90, 30).X, At(90, 30).Y);
  SimulateMouseUp(Form, TMouseButton::mbLeft, At(90, 30).X, At(90, 30).Y);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(DocView(doc).GetGeometry().WrapDragVertex, INT32_MIN);
  // A click on the text lets go of the shape and of its wrap points.
  A->Props.WrapPolygon.clear();
  Click(150, 90);
  TDocHitInfo hit;
  Form->HitTest(At(100, 20).X, At(100, 20).Y, hit);
  EXPECT_EQ(DocView(doc).GetGeometry().WrapEditShape, nullptr);
  EXPECT_EQ(hit.PolygonVertex, -1);
}

TEST_F(ObjectDragsTest, TheAnchorMarkDraggedToAnotherLineReanchorsTheShape) {
  TDoc& doc = OpenPage();
  Click(50, 40);
  ASSERT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A}));
  // The mark where the painter put it: left of the anchor paragraph.
  const TRect& page = GetPage(doc, 0)->Pixels;
  DocView(doc).GetGeometry().AnchorMarker = TRect{page.Left + 2, page.Top + 20, page.Left + 16, page.Top + 36};
  TDocHitInfo hit;
  Form->HitTest(At(9, 28).X, At(9, 28).Y, hit);
  ASSERT_TRUE(hit.OnAnchorMark);
  // A release where the press was changes nothing.
  Click(9, 28);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(A->AnchorPar, DocCore(doc).GetPar(0));
  // On the way the symbol stands where the anchor would go.
  SimulateMouseDown(Form, TMouseButton::mbLeft, At(9, 28).X, At(9, 28).Y);
  SimulateMouseMove(Form, At(9, 60).X, At(9, 60).Y, ssLeft);
  SimulateMouseMove(Form, At(9, 90).X, At(9, 90).Y, ssLeft);
  EXPECT_EQ(DocView(doc).GetGeometry().AnchorTargetPar, 3);
  // A right click ends the drag unapplied; the symbol goes back.
  SimulateMouseDown(Form, TMouseButton::mbRight, At(9, 90).X, At(9, 90).Y);
  SimulateMouseUp(Form, TMouseButton::mbLeft, At(9, 90).X, At(9, 90).Y);
  EXPECT_EQ(DocView(doc).GetGeometry().AnchorTargetPar, -1);
  EXPECT_EQ(Undos(), 0);
  // Down to the fourth paragraph's line; the shape stays selected.
  DocView(doc).GetGeometry().AnchorMarker = TRect{page.Left + 2, page.Top + 20, page.Left + 16, page.Top + 36};
  Drag({{9, 28}, {9, 60}, {9, 90}});
  EXPECT_EQ(DocView(doc).GetGeometry().AnchorTargetPar, -1);
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(A->AnchorPar, DocCore(doc).GetPar(3));
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A}));
  EXPECT_EQ(Form->Flags & dfObjectDrags, 0u);
  DocUndo(doc).Undo();
  EXPECT_EQ(A->AnchorPar, DocCore(doc).GetPar(0));
}

// A new anchor leaves the shape where it stands: offsets measured from
// the anchor paragraph are measured again from the new one's line, those
// from the margins stay.
TEST_F(ObjectDragsTest, AShapeReanchoredByItsMarkStaysWhereItStands) {
  struct TCase {
    const char* Name;
    int32_t RelV;  // 0 the margin, 2 the paragraph
  };
  for (const TCase& c : {TCase{"from the margin", 0}, TCase{"from the paragraph", 2}}) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = OpenPage();
    A->Props.SetProp(spPosRelV, c.RelV);
    A->Props.SetProp(spPosRelH, c.RelV);
    DocView(doc).RefreshLayout();
    PaginateAll(doc);
    const TRect before = A->Rectangle;
    const int32_t storedTop = A->Props.Position.Top;
    Click(50, 40);
    ASSERT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A}));
    const TRect& page = GetPage(doc, 0)->Pixels;
    DocView(doc).GetGeometry().AnchorMarker = TRect{page.Left + 2, page.Top + 20, page.Left + 16, page.Top + 36};
    Drag({{9, 28}, {9, 60}, {9, 90}});
    ASSERT_EQ(Undos(), 1);
    ASSERT_EQ(A->AnchorPar, DocCore(doc).GetPar(3));
    PaginateAll(doc);
    EXPECT_EQ(A->Rectangle, before);
    if (c.RelV == 2) {
      EXPECT_LT(A->Props.Position.Top, storedTop);  // the new line lies lower
    } else {
      EXPECT_EQ(A->Props.Position.Top, storedTop);
    }
    DocUndo(doc).Undo();
    PaginateAll(doc);
    EXPECT_EQ(A->Props.Position.Top, storedTop);
    EXPECT_EQ(A->Rectangle, before);
    Close(Form, Doc);
  }
}

TEST_F(ObjectDragsTest, AMoveSnapsToThePageEdgeReanchorsAndIsOneUndoStep) {
  TDoc& doc = OpenPage();
  // Dragged 25 pixels left and 30 down: the left edge comes within the
  // snap distance of the page's edge (-75 twips from it) and snaps there;
  // the top goes to the grid (half an inch); the nearest line is par 1's.
  Drag({{50, 40}, {40, 50}, {25, 70}});
  EXPECT_EQ(Form->CursorShown(), 59);  // the moving shape
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(A->Props.Position, (TRect{-300, 420, 900, 1020}));  // from the margins
  EXPECT_EQ(A->AnchorPar, DocCore(doc).GetPar(1));
  EXPECT_EQ(A->GetPixelRect(), (TRect{0, 48, 80, 88}));
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A}));
  DocUndo(doc).Undo();
  EXPECT_EQ(A->Props.Position, (TRect{0, 0, 1200, 600}));
  EXPECT_EQ(A->AnchorPar, DocCore(doc).GetPar(0));
}

TEST_F(ObjectDragsTest, ADragThatEndsWhereItBeganOrIsCancelledChangesNothing) {
  TDoc& doc = OpenPage();
  const TShapeProps before = A->Props;
  // Back to the start point: no step.
  Drag({{50, 40}, {80, 80}, {50, 40}});
  EXPECT_EQ(Undos(), 0);
  // Escape in the middle of a drag, and a right click.
  for (int way = 0; way < 2; ++way) {
    SimulateMouseDown(Form, TMouseButton::mbLeft, At(50, 40).X, At(50, 40).Y);
    SimulateMouseMove(Form, At(90, 90).X, At(90, 90).Y, ssLeft);
    ASSERT_TRUE(Form->Flags & dfShapeMove);
    if (way == 0) {
      uint16_t key = VK_ESCAPE;
      Form->KeyDown(key, 0);
    } else {
      SimulateMouseDown(Form, TMouseButton::mbRight, At(90, 90).X, At(90, 90).Y, ssLeft);
    }
    EXPECT_EQ(Form->Flags & dfObjectDrags, 0u) << way;
    EXPECT_TRUE(Form->Drags().Outlines.empty());
    SimulateMouseUp(Form, TMouseButton::mbLeft, At(90, 90).X, At(90, 90).Y);
    EXPECT_EQ(Undos(), 0) << way;
    EXPECT_TRUE(A->Props.Equals(before));
  }
  EXPECT_FALSE(DocState(doc).Modified);
}

TEST_F(ObjectDragsTest, HandlesResizeTheShapeButNeverBelow72Twips) {
  TDoc& doc = OpenPage();
  Click(50, 40);
  // The bottom-right handle (its square inside the corner) dragged 20
  // pixels right and 10 down; then the top-left handle far past the
  // opposite corner.
  Drag({{97, 57}, {110, 60}, {117, 67}});
  ASSERT_EQ(Undos(), 1);
  EXPECT_EQ(A->Props.Position.Left, 0);
  EXPECT_EQ(A->Props.Position.Top, 0);
  EXPECT_NEAR(A->Props.Position.Right, 1500, 96);
  EXPECT_NEAR(A->Props.Position.Bottom, 750, 96);
  const TRect grown = A->Props.Position;
  Drag({{22, 22}, {60, 60}, {190, 190}});
  ASSERT_EQ(Undos(), 2);
  EXPECT_EQ(A->Props.Position.Right - A->Props.Position.Left, 72);
  EXPECT_EQ(A->Props.Position.Bottom - A->Props.Position.Top, 72);
  EXPECT_EQ(A->Props.Position.Right, grown.Right);  // the opposite corner stays
  DocUndo(doc).Undo();
  EXPECT_EQ(A->Props.Position, grown);
}

TEST_F(ObjectDragsTest, ArrowKeysNudgeShiftArrowsResizeWithinTheirLimits) {
  TDoc& doc = OpenPage();
  TManualClock clock(5000);
  SetClock(&clock);
  Click(50, 40);
  auto key = [&](uint16_t vk, TShiftState shift = 0) {
    uint16_t k = vk;
    EXPECT_EQ(Form->KeyBeforeHotKeys(k, shift), krConsumed);
  };
  struct TCase {
    uint16_t Key;
    TShiftState Shift;
    uint32_t Later;  // ms since the key went down
    TRect Position;
  };
  // Held Right: 20 twips, then 160 after two seconds; the key-up resets.
  for (const TCase& c : std::vector<TCase>{{VK_RIGHT, 0, 0, {20, 0, 1220, 600}},
                                           {VK_RIGHT, 0, 1000, {40, 0, 1240, 600}},
                                           {VK_RIGHT, 0, 2500, {200, 0, 1400, 600}}}) {
    clock.Now = 5000 + c.Later;
    key(c.Key, c.Shift);
    EXPECT_EQ(A->Props.Position, c.Position);
  }
  uint16_t up = VK_RIGHT;
  Form->KeyUp(up, 0);
  clock.Now = 9000;
  key(VK_UP);
  EXPECT_EQ(A->Props.Position, (TRect{200, -20, 1400, 580}));
  // Shift+Up grows: 20 twips up and down, 40 (20 x 1200 / 600) each side.
  key(VK_UP, ssShift);
  EXPECT_EQ(A->Props.Position, (TRect{160, -40, 1440, 600}));
  EXPECT_EQ(Undos(), 5);
  // Shrinking below 360 twips high is refused: no step, nothing modified.
  A->Props.Position = TRect{0, 0, 1200, 370};
  A->Rectangle = TRect{300, 300, 1500, 670};
  DocState(doc).SetModified(false);
  const int32_t undos = Undos();
  key(VK_DOWN, ssShift);
  EXPECT_EQ(Undos(), undos);
  EXPECT_FALSE(DocState(doc).Modified);
  EXPECT_EQ(A->Props.Position, (TRect{0, 0, 1200, 370}));
}

TEST_F(ObjectDragsTest, ShapeKeysOfAZeroHighShapeAndOfAReadOnlyDocument) {
  TDoc& doc = OpenPage();
  Click(50, 40);
  // A shape of no height: Shift+arrows divide by nothing.
  A->Rectangle = TRect{300, 300, 1500, 300};
  A->Props.Position = TRect{0, 0, 1200, 0};
  uint16_t k = VK_UP;
  EXPECT_EQ(Form->KeyBeforeHotKeys(k, ssShift), krConsumed);
  EXPECT_EQ(Undos(), 0);  // 0 + 40 is still below 360
  // Read-only: the keys are taken, nothing moves.
  DocCore(doc).SetMode(mfReadOnly, true);
  k = VK_LEFT;
  EXPECT_EQ(Form->KeyBeforeHotKeys(k, 0), krConsumed);
  EXPECT_EQ(Undos(), 0);
  DocCore(doc).SetMode(mfReadOnly, false);
}

TEST_F(ObjectDragsTest, TabGoesThroughTheShapesInReadingOrderAndWraps) {
  TDoc& doc = OpenPage(true);
  Click(50, 40);
  uint16_t tab = VK_TAB;
  EXPECT_EQ(Form->KeyBeforeHotKeys(tab, 0), krConsumed);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{B}));
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);  // the caret follows to its paragraph
  tab = VK_TAB;
  Form->KeyBeforeHotKeys(tab, 0);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{A}));  // wrapped
  tab = VK_TAB;
  Form->KeyBeforeHotKeys(tab, ssShift);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{B}));
  EXPECT_EQ(Undos(), 0);
  // Without selected shapes Tab is not theirs.
  DocObjects(doc).SelectedShapes.clear();
  tab = VK_TAB;
  EXPECT_EQ(Form->KeyBeforeHotKeys(tab, 0), krHotKeys);
}

TEST_F(ObjectDragsTest, APictureHandleScalesBetween5And1000PercentShowingTheSize) {
  TDoc& doc = OpenPage();
  TStatusRecorder status;
  TScopedSeam<TMainWindowService> seam{SetMainWindowService, GetMainWindowService, &status};
  // The picture (40 x 40 pixels) selected alone; its bottom-right handle.
  TDocHitInfo hit;
  DocSelection(doc).SetSelection(4, 2, 4, 3, 1);
  int32_t px = 0, py = 0;
  for (int32_t y = 80; y < 200 && !px; ++y)
    for (int32_t x = 20; x < 200 && !px; ++x) {
      const TPoint c = At(x, y);
      Form->HitTest(c.X, c.Y, hit);
      if (hit.InlineHandle == 8) px = x, py = y;
    }
  ASSERT_NE(px, 0);
  struct TCase {
    int32_t Dx, Dy;
    int32_t ScaleX, ScaleY;
    const char* Status;
  };
  for (const TCase& c : std::vector<TCase>{{20, -10, 150, 75, "Picture size: 150% on width, 75% on height"},
                                           {-400, -400, 5, 5, "Picture size: 5% on width, 5% on height"},
                                           {3000, 3000, 1000, 1000, "Picture size: 1000% on width, 1000% on height"}}) {
    DocSelection(doc).SetSelection(4, 2, 4, 3, 1);
    const int32_t undos = Undos();
    Drag({{px, py}, {px + c.Dx / 2, py + c.Dy / 2}, {px + c.Dx, py + c.Dy}});
    EXPECT_EQ(status.Last, c.Status);
    EXPECT_EQ(status.Shown, "");  // gone with the release
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_EQ(Picture->Props.ScaleX, c.ScaleX) << c.Status;
    EXPECT_EQ(Picture->Props.ScaleY, c.ScaleY) << c.Status;
    DocUndo(doc).Undo();
    EXPECT_EQ(Picture->Props.ScaleX, 100);
  }
  // With its ratio locked a corner keeps the picture square.
  Picture->Props.SetProp(spLockAspectRatio, 1);
  DocSelection(doc).SetSelection(4, 2, 4, 3, 1);
  Drag({{px, py}, {px + 10, py + 5}, {px + 20, py + 2}});
  EXPECT_EQ(Picture->Props.ScaleX, Picture->Props.ScaleY);
  EXPECT_EQ(Picture->Props.ScaleX, 150);
  // A release without movement changes nothing.
  DocSelection(doc).SetSelection(4, 2, 4, 3, 1);
  const int32_t undos = Undos();
  Click(px, py);
  EXPECT_EQ(Undos(), undos);
}

TEST(ObjectDragRules, AColumnEdgeMovesAloneGrowsTheRowOrRescalesBothSides) {
  // A row from 0 with cells ending at 900, 1800 and 2400; its edge 0 (the
  // right edge of the first cell) moved by 300.
  auto row = [] {
    TRowDefinition d{};
    d.Left = 0;
    EXPECT_TRUE(d.SetCellCount(3));
    d.Cells[0].RightEdge = 900;
    d.Cells[1].RightEdge = 1800;
    d.Cells[2].RightEdge = 2400;
    return d;
  };
  struct TCase {
    uint8_t Variant;
    int32_t Edge, Delta;
    int32_t Left, E0, E1, E2;
  };
  for (const TCase& c : std::vector<TCase>{{0, 0, 300, 0, 1200, 1800, 2400},
                                           {1, 0, 300, 0, 1200, 2100, 2700},
                                           {2, 1, 300, 0, 1050, 2100, 2400},  // left side x (1 + 300 / 1800)
                                           {0, -1, -200, -200, 900, 1800, 2400},
                                           {1, 2, -300, 0, 900, 1800, 2100},
                                           {0, INT_MIN, 300, 0, 900, 1800, 2400}}) {  // no such edge
    TRowDefinition d = row();
    ColumnEdgeAfterDrag(d, c.Edge, c.Delta, c.Variant);
    EXPECT_EQ(d.Left, c.Left) << int(c.Variant) << " " << c.Edge;
    EXPECT_EQ(d.Cells[0].RightEdge, c.E0) << int(c.Variant) << " " << c.Edge;
    EXPECT_EQ(d.Cells[1].RightEdge, c.E1) << int(c.Variant) << " " << c.Edge;
    EXPECT_EQ(d.Cells[2].RightEdge, c.E2) << int(c.Variant) << " " << c.Edge;
  }
}

// Two rows of three cells (edges 900, 1800, 2400 twips from the margin:
// 60, 120 and 160 pixels) and a paragraph after them.
class TableBorderTest : public ObjectDragsTest {
 protected:
  TDoc& OpenTable() {
    return Open(
        "a{cell}\nb{cell}\nc{cell}\n{row 0 900 1800 2400}\nd{cell}\ne{cell}\nf{cell}\n{row 0 900 1800 2400}\nend");
  }
  // A page point on a border of that kind of a cell of the first row;
  // false when none is found.
  bool FindBorder(uint8_t kind, int32_t cellRightOf, TPoint& at) {
    for (int32_t y = 22; y < 80; ++y)
      for (int32_t x = 10; x < 200; ++x) {
        const TPoint c = At(x, y);
        TDocHitInfo hit;
        Form->HitTest(c.X, c.Y, hit);
        if (!hit.BorderCell) continue;
        const int32_t cell = static_cast<TCellBox*>(hit.BorderCell)->EntryIndex;
        // The edge between two cells is the right border of the one and
        // the left border of the other.
        const bool right = hit.BorderKind == kind && cell == cellRightOf;
        const bool left = kind == 5 && hit.BorderKind == 4 && cell == cellRightOf + 1;
        if (!right && !left) continue;
        at = TPoint{x, y};
        return true;
      }
    return false;
  }
  std::vector<int32_t> Edges(int32_t rowPar) {
    const TRowDefinition& d = DocTables(Doc->Doc()).GetTableRow(rowPar)->Def;
    std::vector<int32_t> e{d.Left};
    for (int32_t i = 0; i < d.CellCount(); ++i) e.push_back(d.Cells[i].RightEdge);
    return e;
  }
  // The pointer over the table, so that the window takes it as its
  // current one, then at a page point.
  TDocHitInfo HoverAt(TPoint at) {
    SimulateMouseMove(Form, At(100, 30).X, At(100, 30).Y);
    SimulateMouseMove(Form, At(at.X, at.Y).X, At(at.X, at.Y).Y);
    TDocHitInfo hit;
    Form->HitTest(At(at.X, at.Y).X, At(at.X, at.Y).Y, hit);
    return hit;
  }
  // The first page point of a region whose hit passes the test.
  bool FindHit(TRect region, const std::function<bool(const TDocHitInfo&)>& test, TPoint& at) {
    for (int32_t y = region.Top; y < region.Bottom; ++y)
      for (int32_t x = region.Left; x < region.Right; ++x)
        if (test(HoverAt({x, y}))) {
          at = TPoint{x, y};
          return true;
        }
    return false;
  }
};

TEST_F(TableBorderTest, AColumnBorderDragsWithinItsLimitsUnlessShiftOrCtrlLiftThem) {
  TDoc& doc = OpenTable();
  TPoint border;
  ASSERT_TRUE(FindBorder(5, 0, border));
  struct TCase {
    int32_t Dx;
    TShiftState Keys;
    std::vector<int32_t> Edges;  // of both rows after the release
  };
  for (const TCase& c : std::vector<TCase>{{30, 0, {0, 1350, 1800, 2400}},   // the neighbour absorbs it
                                           {100, 0, {0, 1620, 1800, 2400}},  // stops 180 twips before the next edge
                                           {-100, 0, {0, 180, 1800, 2400}},  // and after the row's left edge
                                           {30, ssShift, {0, 1350, 2250, 2850}},    // the table grows
                                           {30, ssCtrl, {0, 1350, 1980, 2400}}}) {  // both sides share it
    const int32_t undos = Undos();
    ASSERT_TRUE(FindBorder(5, 0, border)) << c.Dx;
    SimulateMouseDown(Form, TMouseButton::mbLeft, At(border.X, border.Y).X, At(border.X, border.Y).Y, c.Keys);
    ASSERT_TRUE(Form->Flags & dfBorderDrag);
    SimulateMouseMove(Form, At(border.X + c.Dx / 2, border.Y).X, At(border.X, border.Y).Y, ssLeft | c.Keys);
    SimulateMouseMove(Form, At(border.X + c.Dx, border.Y).X, At(border.X, border.Y).Y, ssLeft | c.Keys);
    SimulateMouseUp(Form, TMouseButton::mbLeft, At(border.X + c.Dx, border.Y).X, At(border.X, border.Y).Y, c.Keys);
    ASSERT_EQ(Undos(), undos + 1) << c.Dx;
    for (int32_t row : {3, 7}) {
      const std::vector<int32_t> e = Edges(row);
      ASSERT_EQ(e.size(), c.Edges.size());
      for (size_t i = 0; i < e.size(); ++i) EXPECT_NEAR(e[i], c.Edges[i], 10) << c.Dx << " edge " << i;
    }
    DocUndo(doc).Undo();
    EXPECT_EQ(Edges(3), (std::vector<int32_t>{0, 900, 1800, 2400}));
    PaginateAll(doc);  // as the idle time does
  }
  // A release where the press was changes nothing.
  Click(border.X, border.Y);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(Form->Flags & dfObjectDrags, 0u);
}

TEST_F(TableBorderTest, ARowBorderSetsTheRowsHeight) {
  TDoc& doc = OpenTable();
  TPoint border;
  ASSERT_TRUE(FindBorder(7, 0, border));
  ASSERT_EQ(DocTables(doc).GetTableRow(3)->Def.Height, 0);
  // Pulled up, an automatic row keeps its height; pulled down it becomes
  // at least the new height.
  Drag({border, {border.X, border.Y - 5}, {border.X, border.Y - 10}});
  EXPECT_EQ(Undos(), 0);
  Drag({border, {border.X, border.Y + 10}, {border.X, border.Y + 25}});
  ASSERT_EQ(Undos(), 1);
  const int32_t height = DocTables(doc).GetTableRow(3)->Def.Height;
  EXPECT_GT(height, 600);
  EXPECT_EQ(DocTables(doc).GetTableRow(7)->Def.Height, 0);  // the other row stays
  // An exact height stays exact.
  DocUndo(doc).Undo();
  DocTables(doc).GetTableRow(3)->Def.Height = -600;
  PaginateAll(doc);
  ASSERT_TRUE(FindBorder(7, 0, border));
  Drag({border, {border.X, border.Y + 10}, {border.X, border.Y + 20}});
  EXPECT_LT(DocTables(doc).GetTableRow(3)->Def.Height, -600);
}

TEST_F(TableBorderTest, TheMoveHandleMovesTheTableAcrossThePageAsOneStep) {
  TDoc& doc = OpenTable();
  // The handle shows for the table under the pointer, at its top-left
  // corner outside the cells.
  TPoint handle;
  ASSERT_TRUE(FindHit(
      {0, 0, 30, 30}, [](const TDocHitInfo& h) { return h.OnTableMoveHandle; }, handle));
  EXPECT_EQ(DocView(doc).GetGeometry().TableUnderMouse, 0);
  EXPECT_EQ(Form->CursorShown(), 56);
  EXPECT_LT(handle.X, 20);
  EXPECT_LT(handle.Y, 20);
  // The pointer leaving the window takes the handles away, and coming back
  // over the table brings them again.
  SimulateMouseLeave(Form);
  EXPECT_EQ(DocView(doc).GetGeometry().TableUnderMouse, -1);
  HoverAt(handle);
  EXPECT_EQ(DocView(doc).GetGeometry().TableUnderMouse, 0);
  struct TCase {
    int32_t Dx;
    int32_t Left;  // twips from the margin, within half a grid step
  };
  // The table reaches the page's edges and no further (margins 300
  // twips, the table 2400 twips wide on a page of 3000).
  for (const TCase& c : std::vector<TCase>{{10, 150}, {-100, -300}, {100, 300}}) {
    HoverAt(handle);
    Drag({handle, {handle.X + c.Dx / 2, handle.Y + 7}, {handle.X + c.Dx, handle.Y + 15}});
    ASSERT_EQ(Undos(), 1) << c.Dx;
    for (int32_t row : {3, 7}) {
      const std::vector<int32_t> e = Edges(row);
      EXPECT_NEAR(e[0], c.Left, 45) << c.Dx;
      // The widths stay; the rows stay where they are vertically.
      EXPECT_EQ(e[3] - e[0], 2400) << c.Dx;
      EXPECT_EQ(e[1] - e[0], 900) << c.Dx;
    }
    EXPECT_EQ(DocTables(doc).GetTableRow(3)->Def.Height, 0);
    DocUndo(doc).Undo();
    EXPECT_EQ(Edges(3), (std::vector<int32_t>{0, 900, 1800, 2400}));
    PaginateAll(doc);  // as the idle time does
    DocView(doc).ArrangePages();
  }
  // A release where the press was changes nothing.
  HoverAt(handle);
  Click(handle.X, handle.Y);
  EXPECT_EQ(Undos(), 0);
  // Escape is the window's cancel: a right click ends the drag unapplied.
  HoverAt(handle);
  SimulateMouseDown(Form, TMouseButton::mbLeft, At(handle.X, handle.Y).X, At(handle.X, handle.Y).Y);
  SimulateMouseMove(Form, At(handle.X + 10, handle.Y).X, At(handle.X + 10, handle.Y).Y, ssLeft);
  SimulateMouseDown(Form, TMouseButton::mbRight, At(handle.X + 10, handle.Y).X, At(handle.X + 10, handle.Y).Y);
  SimulateMouseUp(Form, TMouseButton::mbLeft, At(handle.X + 10, handle.Y).X, At(handle.X + 10, handle.Y).Y);
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(Edges(3), (std::vector<int32_t>{0, 900, 1800, 2400}));
}

// A centred or right-aligned table moves from where it is seen: after the
// drop it stands the pointer's way from there, left-aligned, and does not
// jump back to its stored left edge.
TEST_F(TableBorderTest, ACentredOrRightAlignedTableMovesFromWhereItIsSeen) {
  struct TCase {
    const char* Name;
    uint8_t Alignment;
    int32_t Seen;  // the left edge as laid out, twips from the margin
  };
  // 900 twips of table in 2400 of text width.
  for (const TCase& c : {TCase{"centred", 1, 750}, TCase{"right-aligned", 2, 1500}, TCase{"left-aligned", 0, 0}}) {
    SCOPED_TRACE(c.Name);
    const uint8_t alignment = c.Alignment;
    TDoc& doc = Open("a{cell}\nb{cell}\n{row 0 450 900}\nc{cell}\nd{cell}\n{row 0 450 900}\nend", 500, 400,
                     [alignment](TDoc& d) {
                       for (int32_t row : {2, 5}) DocTables(d).GetTableRow(row)->Def.Alignment = alignment;
                     });
    TPoint handle;
    ASSERT_TRUE(FindHit(
        {0, 0, 200, 30}, [](const TDocHitInfo& h) { return h.OnTableMoveHandle; }, handle));
    HoverAt(handle);
    // Ten pixels right: 150 twips.
    Drag({handle, {handle.X + 5, handle.Y + 7}, {handle.X + 10, handle.Y + 15}});
    ASSERT_EQ(Undos(), 1);
    for (int32_t row : {2, 5}) {
      const TRowDefinition& d = DocTables(doc).GetTableRow(row)->Def;
      EXPECT_EQ(d.Alignment, 0);
      EXPECT_NEAR(d.Left, c.Seen + 150, 45);
      EXPECT_EQ(d.Cells[1].RightEdge - d.Left, 900);
    }
    Close(Form, Doc);
  }
}

TEST_F(TableBorderTest, TheResizeHandleScalesWidthsAndHeightsWithinTheirLimits) {
  TDoc& doc = OpenTable();
  TPoint handle;
  ASSERT_TRUE(FindHit(
      {150, 40, 200, 100}, [](const TDocHitInfo& h) { return h.OnTableResizeHandle; }, handle));
  EXPECT_EQ(Form->CursorShown(), 4);
  struct TCase {
    int32_t Dx, Dy;
    int32_t Width;      // twips, within half a grid step
    int32_t MinHeight;  // of each row, twips (0: automatic as before)
    int32_t MaxHeight;
  };
  for (const TCase& c : std::vector<TCase>{{20, 0, 2700, 0, 0},      // wider only: the heights stay automatic
                                           {0, 20, 2400, 350, 600},  // taller: the automatic rows get at-least heights
                                           {-200, 0, 540, 0, 0},     // no cell narrower than 180 twips
                                           {20, -200, 2700, 1, 150}}) {  // no table lower than 180 twips
    HoverAt(handle);
    Drag({handle, {handle.X + c.Dx / 2, handle.Y + c.Dy / 2}, {handle.X + c.Dx, handle.Y + c.Dy}});
    ASSERT_EQ(Undos(), 1) << c.Dx << "," << c.Dy;
    for (int32_t row : {3, 7}) {
      const std::vector<int32_t> e = Edges(row);
      EXPECT_NEAR(e[3] - e[0], c.Width, 46) << c.Dx << "," << c.Dy;
      // The cells keep their proportions.
      EXPECT_NEAR((e[1] - e[0]) * 2400.0 / (e[3] - e[0]), 900, 25) << c.Dx << "," << c.Dy;
      const int32_t h = DocTables(doc).GetTableRow(row)->Def.Height;
      if (c.MinHeight == 0) {
        EXPECT_EQ(h, 0) << c.Dx << "," << c.Dy;
      } else {
        EXPECT_GE(h, c.MinHeight) << c.Dx << "," << c.Dy;
        EXPECT_LE(h, c.MaxHeight) << c.Dx << "," << c.Dy;
      }
    }
    DocUndo(doc).Undo();
    EXPECT_EQ(Edges(3), (std::vector<int32_t>{0, 900, 1800, 2400}));
    EXPECT_EQ(DocTables(doc).GetTableRow(3)->Def.Height, 0);
    PaginateAll(doc);  // as the idle time does
    DocView(doc).ArrangePages();
  }
}

TEST_F(TableBorderTest, InsertionMarksAddARowOrAColumnWhereTheyStand) {
  TDoc& doc = OpenTable();
  // Left of the table: a mark above the first row and below each row.
  std::vector<TPoint> marks;
  std::vector<TDocHitInfo> hits;
  for (int32_t y = 10; y < 80; ++y) {
    const TDocHitInfo hit = HoverAt({8, y});
    if (hit.InsertMark.Kind != 1) continue;
    if (!hits.empty() && hits.back().InsertMark.Row == hit.InsertMark.Row &&
        hits.back().InsertMark.Above == hit.InsertMark.Above)
      continue;
    marks.push_back({8, y});
    hits.push_back(hit);
  }
  ASSERT_EQ(marks.size(), 3u);
  // The hovered mark is the one the window paints, and the pointer is the
  // arrow over it.
  HoverAt(marks[1]);
  EXPECT_EQ(DocView(doc).GetGeometry().InsertHoverKind, 1);
  EXPECT_EQ(DocView(doc).GetGeometry().InsertMarker, hits[1].InsertMark.Marker);
  EXPECT_EQ(Form->CursorShown(), 1);
  struct TCase {
    int32_t Mark;
    int32_t A, D, End;  // paragraphs of "a", "d" and "end" after the click
  };
  for (const TCase& c : std::vector<TCase>{{0, 4, 8, 12}, {1, 0, 8, 12}, {2, 0, 4, 12}}) {
    HoverAt(marks[c.Mark]);
    Click(marks[c.Mark].X, marks[c.Mark].Y);
    ASSERT_EQ(Undos(), 1) << c.Mark;
    EXPECT_EQ(DocCore(doc).GetParChar(c.A, 0), u'a') << c.Mark;
    EXPECT_EQ(DocCore(doc).GetParChar(c.D, 0), u'd') << c.Mark;
    EXPECT_EQ(DocCore(doc).GetParChar(c.End, 0), u'e') << c.Mark;
    EXPECT_TRUE(DocTables(doc).IsRowEndPar(11)) << c.Mark;
    DocUndo(doc).Undo();
    EXPECT_EQ(DocCore(doc).ParCount(), 9);
    PaginateAll(doc);  // as the idle time does
    DocView(doc).ArrangePages();
  }
  // Above the table at the edge between the first two columns: a column
  // there in every row.
  TPoint column;
  ASSERT_TRUE(FindHit(
      {60, 5, 100, 20}, [](const TDocHitInfo& h) { return h.InsertMark.Kind == 2 && h.InsertMark.EdgeTwips == 900; },
      column));
  Click(column.X, column.Y);
  ASSERT_EQ(Undos(), 1);
  for (int32_t row : {4, 9}) ASSERT_EQ(DocTables(doc).GetTableRow(row)->Def.CellCount(), 4) << row;
  EXPECT_EQ(DocCore(doc).GetParChar(0, 0), u'a');
  EXPECT_EQ(DocCore(doc).GetParChar(2, 0), u'b');
  DocUndo(doc).Undo();
  EXPECT_EQ(DocTables(doc).GetTableRow(3)->Def.CellCount(), 3);
  // Read-only: nothing is inserted.
  PaginateAll(doc);
  DocView(doc).ArrangePages();
  DocCore(doc).SetMode(mfReadOnly, true);
  TMessageBoxScript::Instance().Begin({1});
  HoverAt(marks[1]);
  Click(marks[1].X, marks[1].Y);
  TMessageBoxScript::Instance().End();
  DocCore(doc).SetMode(mfReadOnly, false);
  EXPECT_EQ(DocCore(doc).ParCount(), 9);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(ObjectDragsTest, AColumnMarkOfATableWithAFullRowIsRefusedWithAMessage) {
  // One row of 63 cells, 40 twips each.
  std::string row;
  std::string edges = "{row 0";
  for (int i = 1; i <= MaxRowCells; ++i) {
    row += "{cell}\n";
    edges += " " + std::to_string(40 * i);
  }
  TDoc& doc = Open(row + edges + "}\nend");
  const int32_t pars = DocCore(doc).ParCount();
  SimulateMouseMove(Form, At(60, 30).X, At(60, 30).Y);
  TPoint mark{-1, -1};
  for (int32_t x = 20; x < 120 && mark.X < 0; ++x) {
    SimulateMouseMove(Form, At(60, 30).X, At(60, 30).Y);
    SimulateMouseMove(Form, At(x, 12).X, At(x, 12).Y);
    TDocHitInfo hit;
    Form->HitTest(At(x, 12).X, At(x, 12).Y, hit);
    if (hit.InsertMark.Kind == 2) mark = TPoint{x, 12};
  }
  ASSERT_GE(mark.X, 0);
  TMessageBoxScript::Instance().Begin({1});
  Click(mark.X, mark.Y);
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "This operation would exceed the maximum number of columns in a table row.");
  EXPECT_EQ(DocCore(doc).ParCount(), pars);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(TableBorderTest, ThePointerShowsWhatADragWouldMove) {
  OpenTable();
  struct TCase {
    const char* What;
    std::function<bool(const TDocHitInfo&)> Test;
    int32_t Shape;
  };
  for (const TCase& c : std::vector<TCase>{
           {"column border", [](const TDocHitInfo& h) { return h.BorderKind == 5 && !h.InsertMark.Kind; }, 55},
           {"row border", [](const TDocHitInfo& h) { return h.BorderKind == 7 && !h.InsertMark.Kind; }, 54},
           {"cell strip", [](const TDocHitInfo& h) { return h.OnCellStrip && !h.BorderKind; }, 46}}) {
    TPoint at;
    ASSERT_TRUE(FindHit({20, 20, 180, 60}, c.Test, at)) << c.What;
    EXPECT_EQ(Form->CursorShown(), c.Shape) << c.What;
  }
  // Over plain text the text cursor comes back.
  HoverAt({50, 100});
  EXPECT_EQ(Form->CursorShown(), 9);
  EXPECT_EQ(DocView(Doc->Doc()).GetGeometry().TableUnderMouse, -1);
}

TEST_F(TableBorderTest, AutomaticScrollingKeepsADraggedColumnBorderInReach) {
  // A window narrower than the page.
  TDoc& doc = Open("a{cell}\nb{cell}\nc{cell}\n{row 0 900 1800 2400}\nend", 130, 130);
  TPoint border;
  ASSERT_TRUE(FindBorder(5, 0, border));
  SimulateMouseDown(Form, TMouseButton::mbLeft, At(border.X, border.Y).X, At(border.X, border.Y).Y);
  ASSERT_TRUE(Form->Flags & dfBorderDrag);
  const TPoint start = DocView(doc).ViewOrigin;
  // The pointer right of and below the document area: the view follows
  // only as far as the border may go, and only sideways.
  SimulateMouseMove(Form, Form->Areas.Doc.Right + 40, Form->Areas.Doc.Bottom + 40, ssLeft);
  ASSERT_TRUE(Form->AutoScroll().Running);
  for (int i = 0; i < 40; ++i) Form->AutoScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, start.Y);
  EXPECT_GT(DocView(doc).ViewOrigin.X, start.X);
  EXPECT_LE(DocView(doc).ViewOrigin.X, std::max(start.X, Form->Drags().Border.PlainMaxX - Form->Areas.DocWidth + 20));
  TPoint farthest{1 << 20, 1 << 20};
  DocView(doc).ClampScrollOrigin(farthest);
  EXPECT_GT(farthest.X, DocView(doc).ViewOrigin.X);
  SimulateMouseDown(Form, TMouseButton::mbRight, 10, 10);
  EXPECT_FALSE(Form->AutoScroll().Running);
}

TEST_F(TableBorderTest, ACellSelectionLimitsTheRowsAndAMergeOutsideThemRefusesGrowing) {
  // The last cell of the first row merged with the one below it.
  TDoc& doc = Open(
      "a{cell}\nb{cell}\nc{cell}\n{row 0 900 1800 2400+}\nd{cell}\ne{cell}\nf{cell}\n{row 0 900 1800 2400^}\n"
      "g{cell}\nh{cell}\ni{cell}\n{row 0 900 1800 2400}\nend");
  const std::vector<int32_t> plain{0, 900, 1800, 2400};
  struct TCase {
    bool Merge;  // the merge stays in the document
    TShiftState Keys;
    std::vector<int32_t> First;  // the first row's edges after the release
  };
  for (const TCase& c : std::vector<TCase>{{true, ssShift, {0, 1350, 1800, 2400}},   // growing would tear the merge
                                           {false, ssShift, {0, 1350, 2250, 2850}},  // the selected row grows
                                           {false, 0, {0, 1350, 1800, 2400}}}) {
    for (int32_t row : {3, 7}) {
      TRowDefinition& d = DocTables(doc).GetTableRow(row)->Def;
      d.Cells[2].Merged = c.Merge;
      d.Cells[2].MergeFirst = c.Merge && row == 3;
    }
    // The first row selected: only it has the edge for the drag.
    TTextRange range;
    DocTables(doc).GetRowRange(0, range);
    DocSelection(doc).SetSelectionRange(range, 1);
    ASSERT_TRUE(DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection));
    TPoint border;
    ASSERT_TRUE(FindBorder(5, 0, border));
    const TPoint at = At(border.X, border.Y), to = At(border.X + 30, border.Y);
    SimulateMouseDown(Form, TMouseButton::mbLeft, at.X, at.Y, c.Keys);
    ASSERT_TRUE(Form->Flags & dfBorderDrag);
    SimulateMouseMove(Form, to.X, to.Y, ssLeft | c.Keys);
    SimulateMouseUp(Form, TMouseButton::mbLeft, to.X, to.Y, c.Keys);
    ASSERT_EQ(Undos(), 1);
    const std::vector<int32_t> e = Edges(3);
    for (size_t i = 0; i < e.size(); ++i) EXPECT_NEAR(e[i], c.First[i], 10) << c.Merge << " " << i;
    EXPECT_EQ(Edges(7), plain);
    EXPECT_EQ(Edges(11), plain);
    DocUndo(doc).Undo();
    PaginateAll(doc);
    DocView(doc).ArrangePages();
  }
}

}  // namespace

}  // namespace objectdragstest
