#include "document/layout/units/LayoutUnits.h"
#include "ui/docwindow/hittest/HitInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "document/layout/boxes/Box.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/objects/ModelObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace {

// A page holds, in page pixels (the text area starts at 20, 20; a line of
// text is 20 pixels high, a character 8 wide):
//   par 0 "abcdef"
//   par 1 "xy" + a 40 x 40 inline picture + "z"
//   pars 2 to 4 a table row of two cells, par 5 "end"
// and a floating shape of 80 x 40 pixels at 20, 20 in front of the text,
// anchored in par 0.
class HitTestTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    GeneralOptions.FlagsDOff |= 0x02u;
    InstallModelObjectServices();
    Inline = new TShape(nullptr);
    Inline->Props.PictureWidth = Inline->Props.PictureHeight = 600;
    Floating = new TShape(nullptr);
    Open("{<a:7}abcdef{>a}\nxy{shape=" + std::to_string(Inline->Handle()) +
             "}z\nleft{cell}\nright{cell}\n{row 0 1200 2400}\nend",
         500, 400, [this](TDoc& doc) {
           DocObjects(doc).AddShape(Inline);
           DocObjects(doc).AddShape(Floating);
           DocObjects(doc).FloatingShapes.push_back(Floating);
           Floating->Props.WrapKind = wkNone;
           Floating->Props.Position = TRect{0, 0, 1200, 600};
           Floating->Props.SetProp(spPosH, 0);
           Floating->Props.SetProp(spPosRelH, 0);
           Floating->Props.SetProp(spPosV, 0);
           Floating->Props.SetProp(spPosRelV, 0);
           Floating->AnchorPar = DocCore(doc).GetPar(0);
           Floating->AnchorOffset = 0;
           Doc->Field("a").Object = Floating->Handle();
           DocCore(doc).GetPar(0)->Normalize();
         });
  }
  TDocHitInfo At(int32_t x, int32_t y) {
    const TRect& r = GetPage(Doc->Doc(), 0)->Pixels;
    const TPoint p = Form->DocToClient(TPoint{r.Left + x, r.Top + y});
    TDocHitInfo hit;
    Form->HitTest(p.X, p.Y, hit);
    return hit;
  }

  TShape* Inline = nullptr;
  TShape* Floating = nullptr;
};

TEST_F(HitTestTest, PointsGiveTheNearestCaretPositionOfTheirLine) {
  TDoc& doc = Doc->Doc();
  const TLine& line = *DocCore(doc).GetLine(0, 0);
  const TRect& page = GetPage(doc, 0)->Pixels;
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
  // Page pixels of the boundary before character k of "abcdef".
  auto boundary = [&](int32_t k) { return origin.X - page.Left + LineXToPixels(line.XBefore(k), DocZoom(doc).Zoom); };
  const int32_t y = origin.Y - page.Top + DocView(doc).TwipsToPixelsY(line.Y) + 5;
  // A character whose width is even has a pixel exactly between its
  // boundaries.
  int32_t even = 0;
  while (even < 5 && (boundary(even + 1) - boundary(even)) % 2) ++even;
  ASSERT_EQ((boundary(even + 1) - boundary(even)) % 2, 0);
  struct TCase {
    const char* Name;
    int32_t X;
    int32_t Offset;
    bool InLineWidth, BesideLine;
  };
  const TCase cases[] = {
      {"left part of a character", boundary(4) + 2, 4, true, false},
      {"right part of a character", boundary(5) - 2, 5, true, false},
      {"exactly between two boundaries goes right", (boundary(even) + boundary(even + 1)) / 2, even + 1, true, false},
      {"right of the line's end", boundary(6) + 40, 6, false, false},
      {"just left of the text", boundary(0) - 5, 0, false, false},
      {"far into the left margin", boundary(0) - 12, 0, false, true},
  };
  for (const TCase& c : cases) {
    const TDocHitInfo hit = At(c.X, y);
    EXPECT_EQ(hit.Caret.Pos, MakePos(0, c.Offset)) << c.Name;
    EXPECT_EQ(hit.Caret.Page, 0) << c.Name;
    EXPECT_TRUE(hit.InLineHeight) << c.Name;
    EXPECT_EQ(hit.InLineWidth, c.InLineWidth) << c.Name;
    EXPECT_EQ(hit.BesideLine, c.BesideLine) << c.Name;
  }
  // The character before the position, and the one under the point.
  const TDocHitInfo hit = At(boundary(5) - 2, y);
  EXPECT_EQ(hit.CharPos.Pos, MakePos(0, 4));
  EXPECT_EQ(hit.ObjectPos.Pos, MakePos(0, 4));
  // Below the line's height the line is still found, outside its height.
  EXPECT_FALSE(At(boundary(2), origin.Y - page.Top + DocView(doc).TwipsToPixelsY(line.Y + line.Height) + 1).Caret.Pos ==
               MakePos(0, 2));
}

TEST_F(HitTestTest, InlinePicturesTablesAndFloatingShapes) {
  TDoc& doc = Doc->Doc();
  // The inline picture stands on the second line's baseline after "xy".
  const TLine& second = *DocCore(doc).GetLine(1, 0);
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, second);
  const TRect& page = GetPage(doc, 0)->Pixels;
  const int32_t pictureX = origin.X - page.Left + LineXToPixels(second.XBefore(2), DocZoom(doc).Zoom) + 20;
  const int32_t lineY = origin.Y - page.Top + DocView(doc).TwipsToPixelsY(second.Y);
  TDocHitInfo hit = At(pictureX, lineY + 20);
  EXPECT_TRUE(hit.OnInlineObject);
  EXPECT_EQ(hit.InlineObject, Inline);
  EXPECT_EQ(hit.ObjectPos.Pos, MakePos(1, 2));
  EXPECT_EQ(hit.InlineObjectRect.Bottom - hit.InlineObjectRect.Top, 40);
  // Selected alone, its corner handle is found.
  DocSelection(doc).SetSelection(1, 2, 1, 3, 1);
  const TPoint corner{hit.InlineObjectRect.Right - 1, hit.InlineObjectRect.Bottom - 1};
  TDocHitInfo handle;
  Form->HitTest(corner.X, corner.Y, handle);
  EXPECT_TRUE(handle.InSelection);
  EXPECT_EQ(handle.InlineHandle, 8);
  DocSelection(doc).SetSelection(0, 0, 0, 0, 1);

  // A table cell: its paragraph, the table and the cell.
  const TLine& cell = *DocCore(doc).GetLine(3, 0);
  const TPoint cellOrigin = GetDocViewService().LineBoxOrigin(doc, cell);
  hit = At(cellOrigin.X - page.Left + 15, cellOrigin.Y - page.Top + 5);
  EXPECT_EQ(hit.Caret.Pos, MakePos(3, 2));
  EXPECT_NE(hit.Table, nullptr);
  EXPECT_NE(hit.Cell, nullptr);
  EXPECT_FALSE(At(25, 25).Table);

  // The floating shape in front of the text is reported; behind the text
  // it is not, unless its frame is hit while it is selected.
  hit = At(50, 40);
  ASSERT_EQ(Floating->GetPixelRect(), (TRect{20, 20, 100, 60}));
  EXPECT_EQ(hit.Shape, Floating);
  Floating->Props.SetProp(spBehindDocument, 1);
  EXPECT_EQ(At(50, 40).Shape, nullptr);
  // Alt held at the pointer's last event reaches it.
  Form->PointerKeys = ssAlt;
  EXPECT_EQ(At(50, 40).Shape, Floating);
  Form->PointerKeys = 0;
  DocObjects(doc).SelectedShapes.push_back(Floating);
  EXPECT_EQ(At(21, 40).Shape, Floating);
  EXPECT_EQ(At(50, 40).Shape, nullptr);
  DocObjects(doc).SelectedShapes.clear();
}

TEST_F(HitTestTest, OutsideThePagesTheTopStripAndTheKeyboardMenu) {
  TDoc& doc = Doc->Doc();
  // Between the pages nothing is found.
  TDocHitInfo hit = At(-5, 100);
  EXPECT_EQ(hit.Caret.Page, -1);
  EXPECT_EQ(hit.Caret.Pos.Par, HitNone);
  // The strip just above a page's top edge, in print layout only.
  EXPECT_TRUE(At(50, -3).OnPageTop);
  EXPECT_FALSE(At(50, 3).OnPageTop);
  // While a keyboard context menu opens, the caret answers, not the point.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
  Form->Flags |= dfKeyboardMenu;
  hit = At(150, 150);
  Form->Flags &= ~dfKeyboardMenu;
  EXPECT_EQ(hit.Caret.Pos, MakePos(0, 2));
  EXPECT_EQ(hit.ObjectPos.Pos, MakePos(0, 2));
  EXPECT_FALSE(hit.InSelection);
}

TEST_F(HitTestTest, DraftViewsReportNoPageTop) {
  TDoc& doc = Doc->Doc();
  DocView(doc).SetViewMode(vmDraft);
  PaginateAll(doc);
  DocView(doc).ArrangePages();
  const TRect& r = GetPage(doc, 0)->Pixels;
  const TPoint p = Form->DocToClient(TPoint{r.Left + 50, r.Top - 3});
  TDocHitInfo hit;
  Form->HitTest(p.X, p.Y, hit);
  EXPECT_FALSE(hit.OnPageTop);
}

}  // namespace
