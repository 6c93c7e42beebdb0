// Picture formatting (code 85): the change between inline and floating,
// moves, resizes, anchors and the drawing order, each one undo step that
// brings the text and the shapes back exactly.
#include "document/editing/shapes/ShapeOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace {

// A shape made before the document that names its handle; the document
// takes it over with Adopt.
TShape* NewShape() {
  auto* shape = new TShape(nullptr);
  shape->Props.PictureWidth = 1440;
  shape->Props.PictureHeight = 720;
  return shape;
}

std::string H(const TShape* shape) { return std::to_string(shape->Handle()); }

class ShapeOperations : public ::testing::Test {
 protected:
  // A windowed document from a description in which "@N" stands for the
  // handle of Shapes[N].
  TDoc& Make(std::string description, int shapes) {
    for (int i = 0; i < shapes; ++i) Shapes.push_back(NewShape());
    for (size_t at; (at = description.find('@')) != std::string::npos;)
      description.replace(at, 2, H(Shapes[description[at + 1] - '0']));
    Test = std::make_unique<TTestDoc>(description);
    TDoc& doc = Test->Doc();
    for (TShape* s : Shapes) DocObjects(doc).AddShape(s);
    AttachWindow(doc);
    return doc;
  }
  // A floating shape anchored by a field of the description.
  void Float(int shape, const std::string& field, int32_t z) {
    TShape& s = *Shapes[shape];
    s.Props.WrapKind = wkSquare;
    s.Props.ZOrder = z;
    s.Props.Position = TRect{100, 200, 1540, 920};
    Test->Field(field).Object = s.Handle();
    s.AnchorField = &Test->Field(field);
    DocObjects(Test->Doc()).FloatingShapes.push_back(&s);
  }
  bool IsListedFloating(const TShape* shape) {
    const auto& list = DocObjects(Test->Doc()).FloatingShapes;
    return std::find(list.begin(), list.end(), shape) != list.end();
  }
  void Run(std::vector<TShape*> shapes, uint8_t kind, const TFormatShapesData& data) {
    DocState(Test->Doc()).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
  }
  std::string Order() {
    std::string out;
    for (TShape* s : Shapes) out += (out.empty() ? "" : " ") + std::to_string(s->Props.ZOrder);
    return out;
  }

  TFakeDocHost Host;
  TLineLayoutService View;
  std::vector<TShape*> Shapes;
  std::unique_ptr<TTestDoc> Test;
};

}  // namespace

TEST_F(ShapeOperations, AnInlinePictureFloatsAtItsPlaceAndComesBack) {
  TDoc& doc = Make("ab{shape=@0}c\nnext", 1);
  TShape& shape = *Shapes[0];
  const std::string before = Test->DescribeAll();
  const std::string bytes = Snapshot(doc);
  const int32_t undoBefore = DocUndo(doc).UndoIndex;
  TFormatShapesData data;
  data.Props.push_back(shape.Props);
  data.Props[0].WrapKind = wkSquare;
  data.Props[0].WrapPolygon = {{0, 0}, {100, 0}, {0, 100}};  // dropped: not tight
  Run({&shape}, fsmProperties, data);

  EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1);
  EXPECT_TRUE(shape.IsFloating());
  EXPECT_TRUE(shape.Props.WrapPolygon.empty());
  EXPECT_TRUE(IsListedFloating(&shape));
  // The code went; an anchor field for the shape stands where it was, as
  // a point.
  ASSERT_NE(shape.AnchorField, nullptr);
  EXPECT_EQ(shape.AnchorField->Kind, fkShapeAnchor);
  EXPECT_EQ(shape.AnchorField->Object, shape.Handle());
  const TTextRange* range = DocFields(doc).GetFieldRangePtr(shape.AnchorField);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->Start.Pos, MakePos(0, 2));
  EXPECT_EQ(range->End.Pos, MakePos(0, 2));
  EXPECT_EQ(DocCore(doc).GetParLength(0), 4);  // "abc" and the mark
  EXPECT_EQ(Test->Describe(0).find("{shape"), std::string::npos);

  DocUndo(doc).Undo();
  EXPECT_FALSE(shape.IsFloating());
  EXPECT_FALSE(IsListedFloating(&shape));
  EXPECT_EQ(Test->DescribeAll(), before);
  EXPECT_TRUE(Snapshot(doc) == bytes);
  DocUndo(doc).Redo();
  EXPECT_TRUE(shape.IsFloating());
  EXPECT_TRUE(IsListedFloating(&shape));
  EXPECT_EQ(DocCore(doc).GetParLength(0), 4);
}

TEST_F(ShapeOperations, AFloatingPictureGoesInlineAndLeavesTheDrawingOrder) {
  TDoc& doc = Make("ab{<a:7}{>a}c{<b:7}{>b}", 2);
  Float(0, "a", 0);
  Float(1, "b", 1);
  const std::string before = Test->DescribeAll();
  TFormatShapesData data;
  data.Props.push_back(Shapes[0]->Props);
  data.Props[0].WrapKind = wkInline;
  Run({Shapes[0]}, fsmProperties, data);

  EXPECT_FALSE(Shapes[0]->IsFloating());
  EXPECT_FALSE(IsListedFloating(Shapes[0]));
  EXPECT_EQ(Shapes[1]->Props.ZOrder, 0);  // closed up behind it
  EXPECT_EQ(Test->Describe(0), "ab{shape=" + H(Shapes[0]) + "}c{<b}{>b}");
  // The picture is selected.
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 2));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(0, 3));

  DocUndo(doc).Undo();
  EXPECT_TRUE(Shapes[0]->IsFloating());
  EXPECT_TRUE(IsListedFloating(Shapes[0]));
  EXPECT_FALSE(Shapes[0]->Flags & sfRemovedFromZOrder);
  EXPECT_EQ(Order(), "0 1");
  EXPECT_EQ(Test->DescribeAll(), before);
}

TEST_F(ShapeOperations, APictureInANoteStaysInline) {
  TDoc& doc = Make("a{<r:3}{>r}\n#footnotes\n{<n:2}x{shape=@0}{>n}", 1);
  const int32_t undoBefore = DocUndo(doc).UndoIndex;
  const std::string before = Test->DescribeAll();
  TFormatShapesData data;
  data.Props.push_back(Shapes[0]->Props);
  data.Props[0].WrapKind = wkSquare;
  Run({Shapes[0]}, fsmProperties, data);
  EXPECT_FALSE(Shapes[0]->IsFloating());
  EXPECT_EQ(Test->DescribeAll(), before);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore);  // no step
}

TEST_F(ShapeOperations, TheDrawingOrderStepsKeepTheOrderOfTheShapesMoved) {
  const struct {
    const char* Name;
    std::vector<int> Moved;
    int32_t Step;
    const char* After;  // z of shapes 0 to 3, which start at 0 1 2 3
  } cases[] = {
      {"two to the front", {0, 1}, zoToFront, "2 3 0 1"},   {"two to the back", {2, 3}, zoToBack, "2 3 0 1"},
      {"two forward", {0, 1}, zoForward, "1 2 0 3"},        {"two backward", {2, 3}, zoBackward, "0 3 1 2"},
      {"the front one forward", {3}, zoForward, "0 1 2 3"}, {"the back one backward", {0}, zoBackward, "0 1 2 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Shapes.clear();
    TDoc& doc = Make("{<a:7}{>a}{<b:7}{>b}{<c:7}{>c}{<d:7}{>d}x", 4);
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) Float(i, names[i], i);
    std::vector<TShape*> moved;
    for (int i : c.Moved) moved.push_back(Shapes[i]);
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    TFormatShapesData data;
    data.ZOrderStep = c.Step;
    Run(moved, fsmZOrder, data);
    EXPECT_EQ(Order(), c.After);
    const bool moves = std::string(c.After) != "0 1 2 3";
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + (moves ? 1 : 0));
    if (moves) {
      DocUndo(doc).Undo();
      EXPECT_EQ(Order(), "0 1 2 3");
    }
  }
}

TEST_F(ShapeOperations, MovesResizesAndAnchors) {
  TDoc& doc = Make("ab{<a:7}{>a}c\nsecond", 1);
  Float(0, "a", 0);
  TShape& shape = *Shapes[0];
  shape.Props.SetProp(spPosH, 2);
  shape.Props.SetProp(spPosV, 1);
  const TShapeProps original = shape.Props;

  // Print layout: a move takes the dragged offsets as absolute ones and
  // the new anchor.
  DocView(doc).ViewMode = vmPrintLayout;
  shape.DraggedRectangle = TRect{300, 400, 1740, 1120};
  TFormatShapesData data;
  data.Anchor = MakePos(1, 3);
  Run({&shape}, fsmMove, data);
  EXPECT_EQ(shape.Props.GetProp(spPosH), 0);
  EXPECT_EQ(shape.Props.GetProp(spPosV), 0);
  EXPECT_EQ(shape.Props.Position, (TRect{300, 400, 1740, 1120}));
  EXPECT_EQ(shape.DraggedRectangle, TRect{});
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(shape.AnchorField)->Start.Pos, MakePos(1, 3));
  DocUndo(doc).Undo();
  EXPECT_TRUE(shape.Props.Equals(original));
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(shape.AnchorField)->Start.Pos, MakePos(0, 2));

  // Print layout: a resize of a centred shape keeps its offsets and takes
  // the dragged size.
  shape.DraggedRectangle = TRect{0, 0, 2000, 1000};
  Run({&shape}, fsmResize, data);
  EXPECT_EQ(shape.Props.Position, (TRect{100, 200, 2100, 1200}));
  DocUndo(doc).Undo();

  // Draft views: a resize takes the dragged rectangle at the top, aligned
  // left unless centred or right.
  DocView(doc).ViewMode = vmDraft;
  shape.Props.SetProp(spPosH, 0);
  shape.DraggedRectangle = TRect{500, 700, 1500, 1200};
  Run({&shape}, fsmResize, data);
  EXPECT_EQ(shape.Props.Position, (TRect{500, 0, 1500, 500}));
  EXPECT_EQ(shape.Props.GetProp(spPosH), 1);

  // An anchor that cannot hold a floating shape (past the paragraph) is
  // refused; the anchor stays.
  data.Anchor = MakePos(1, 99);
  Run({&shape}, fsmAnchor, data);
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(shape.AnchorField)->Start.Pos, MakePos(0, 2));
}
