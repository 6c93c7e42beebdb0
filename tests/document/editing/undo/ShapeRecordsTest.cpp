// The undo records of shapes: every execution, undo and redo leaves the
// shapes exactly as the step before left them.
#include "document/editing/undo/ShapeRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace {

TShape* AddFloating(TDoc& doc, int32_t z, bool behindText = false) {
  auto* shape = new TShape(&doc);
  shape->Props.WrapKind = wkSquare;
  shape->Props.ZOrder = z;
  if (behindText) shape->Props.SetProp(spBehindDocument, 1);
  shape->AnchorPar = DocCore(doc).GetPar(0);
  DocObjects(doc).AddShape(shape);
  return shape;
}

// The drawing order as "z" per shape in the order added, "x" for a shape
// out of the order, "i" for an inline one.
std::string Order(TDoc& doc) {
  std::string out;
  for (const auto& s : DocObjects(doc).Shapes) {
    if (!out.empty()) out += " ";
    if (!s->IsFloating())
      out += "i";
    else if (s->Flags & sfRemovedFromZOrder)
      out += "x" + std::to_string(s->Props.ZOrder);
    else
      out += std::to_string(s->Props.ZOrder);
  }
  return out;
}

// Runs a record as one operation, checks the order it leaves, then undo,
// redo and undo again.
void ExpectOrder(TDoc& doc, TSubOperation* record, const std::string& after) {
  TDocUndo& undo = DocUndo(doc);
  const std::string before = Order(doc);
  ASSERT_TRUE(RunOperation(doc, [&] { Record(record); }));
  EXPECT_EQ(Order(doc), after);
  undo.Undo();
  EXPECT_EQ(Order(doc), before);
  undo.Redo();
  EXPECT_EQ(Order(doc), after);
  undo.Undo();
}

}  // namespace

TEST(ShapeRecords, ADrawingOrderChangeClosesUpItsLayerAndComesBackExactly) {
  const struct {
    const char* Name;
    std::vector<int32_t> Start;  // z per shape; shape 4 is behind the text
    int Shape;
    int32_t Target;
    const char* After;
  } cases[] = {
      {"to the front", {0, 1, 2, 3, 1}, 1, 3, "0 3 1 2 1"},
      {"to the back", {0, 1, 2, 3, 1}, 2, 0, "1 2 0 3 1"},
      {"one forward", {0, 1, 2, 3, 1}, 0, 1, "1 0 2 3 1"},
      {"one backward", {0, 1, 2, 3, 1}, 3, 2, "0 1 3 2 1"},
      {"nowhere", {0, 1, 2, 3, 1}, 2, 2, "0 1 2 3 1"},
      // Numbers with gaps close up, and come back with their gaps.
      {"over gaps", {0, 5, 7, 9, 6}, 1, 9, "0 9 5 6 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d("text");
    TDoc& doc = d.Doc();
    std::vector<TShape*> shapes;
    for (size_t i = 0; i < c.Start.size(); ++i) shapes.push_back(AddFloating(doc, c.Start[i], i == 4));
    ExpectOrder(doc, new TChangeShapeZOrderOperation(doc, shapes[c.Shape], c.Target), c.After);
  }
}

TEST(ShapeRecords, AShapeLeavesTheDrawingOrderAndComesBack) {
  TUndoTestDoc d("text");
  TDoc& doc = d.Doc();
  TShape* a = AddFloating(doc, 0);
  TShape* b = AddFloating(doc, 1);
  AddFloating(doc, 2);
  TShape* out = AddFloating(doc, 3);
  out->Flags |= sfRemovedFromZOrder;
  auto* inlineShape = new TShape(&doc);
  DocObjects(doc).AddShape(inlineShape);
  const std::string before = Order(doc);
  ASSERT_TRUE(RunOperation(doc, [&] { DocObjects(doc).RemoveShapeFromZOrder(b); }));
  EXPECT_EQ(Order(doc), "0 x1 1 x3 i");
  ASSERT_TRUE(RunOperation(doc, [&] { DocObjects(doc).RemoveShapeFromZOrder(a); }));
  EXPECT_EQ(Order(doc), "x0 x1 0 x3 i");
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  EXPECT_EQ(Order(doc), before);
  DocUndo(doc).RedoAll();
  EXPECT_EQ(Order(doc), "x0 x1 0 x3 i");
  // A shape already out and an inline one record nothing.
  EXPECT_FALSE(RunOperation(doc, [&] { DocObjects(doc).RemoveShapeFromZOrder(out); }));
  EXPECT_FALSE(RunOperation(doc, [&] { DocObjects(doc).RemoveShapeFromZOrder(inlineShape); }));
  EXPECT_FALSE(RunOperation(doc, [&] { DocObjects(doc).RemoveShapeFromZOrder(a); }));
}

TEST(ShapeRecords, PropertiesPictureAndSelectionSwap) {
  TUndoTestDoc d("text");
  TDoc& doc = d.Doc();
  TShape* shape = AddFloating(doc, 0);
  shape->Props.SetProp(spFillColor, 0x00FF00);
  const TShapeProps before = shape->Props;
  TShapeProps changed = before;
  changed.WrapKind = wkTopBottom;
  changed.SetProp(spFillColor, 0x0000FF);
  changed.Position = TRect{10, 20, 300, 400};
  shape->Flags |= sfWrapBandsValid;
  ASSERT_TRUE(RunOperation(doc, [&] { Record(new TFormatShapeOperation(doc, shape, changed)); }));
  EXPECT_TRUE(shape->Props.Equals(changed));
  EXPECT_FALSE(shape->Flags & sfWrapBandsValid);
  DocUndo(doc).Undo();
  EXPECT_TRUE(shape->Props.Equals(before));
  DocUndo(doc).Redo();
  EXPECT_TRUE(shape->Props.Equals(changed));

  // The picture: the shape gets its own object back, and the one the record
  // keeps is unloaded.
  TDocGraphic* original = shape->Picture.get();
  auto replacement = std::make_unique<TDocGraphic>(shape);
  TDocGraphic* other = replacement.get();
  ASSERT_TRUE(RunOperation(doc, [&] { Record(new TChangeShapeGraphicOperation(doc, shape, std::move(replacement))); }));
  EXPECT_EQ(shape->Picture.get(), other);
  EXPECT_TRUE(original->Unloaded);
  DocUndo(doc).Undo();
  EXPECT_EQ(shape->Picture.get(), original);
  EXPECT_TRUE(other->Unloaded);
  DocUndo(doc).Redo();
  EXPECT_EQ(shape->Picture.get(), other);

  // The selected shapes come back with the step that recorded them, in
  // both directions, and are kept at the next caret change.
  TShape* second = AddFloating(doc, 1);
  DocObjects(doc).SelectedShapes = {shape, second};
  ASSERT_TRUE(RunOperation(doc, [&] {
    DocObjects(doc).RecordShapeSelection();
    DocObjects(doc).SelectedShapes.clear();
  }));
  DocCore(doc).SetMode(mfKeepSelectedShapes, false);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{shape, second}));
  EXPECT_TRUE(DocCore(doc).Mode(mfKeepSelectedShapes));
  DocObjects(doc).SelectedShapes.clear();
  DocUndo(doc).Redo();
  EXPECT_EQ(DocObjects(doc).SelectedShapes.size(), 2u);
}
