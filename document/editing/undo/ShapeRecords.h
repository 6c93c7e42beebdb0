// Undo records of shapes: their properties, their picture, their place in
// the drawing order and which of them are selected; and the record that
// only asks for a repagination.  Like the other records, each execution
// swaps the stored state with the document's.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "document/editing/undo/SubOperation.h"
#include "document/model/shapes/ShapeProps.h"

class TDocGraphic;
class TShape;

// Asks for a repagination from a page and an empty repaint range; changes
// nothing (a step of a repeated edit that recorded nothing else).
class TNullOperation : public TSubOperation {
 public:
  TNullOperation(TDoc& doc, int32_t page) : TSubOperation(doc), Page(page) {}
  void Undo() override;
  int32_t Page;
};

// The properties of a shape.  A horizontal rule's picture is made again
// from its fill colour; the paragraph of the anchor is laid out again.
class TFormatShapeOperation : public TSubOperation {
 public:
  TFormatShapeOperation(TDoc& doc, TShape* shape, const TShapeProps& props)
      : TSubOperation(doc), Shape(shape), Props(props) {}
  void Undo() override;
  TShape* Shape;
  TShapeProps Props;
};

// The picture of a shape.  The picture stored here is owned by the record
// and kept unloaded; the one the shape gets back is loaded within the
// picture memory budget.
class TChangeShapeGraphicOperation : public TSubOperation {
 public:
  TChangeShapeGraphicOperation(TDoc& doc, TShape* shape, std::unique_ptr<TDocGraphic> picture);
  ~TChangeShapeGraphicOperation() override;
  void Undo() override;
  TShape* Shape;
  std::unique_ptr<TDocGraphic> Picture;
};

// A floating shape leaves the drawing order (its number is freed: every
// other floating shape above it moves one down) or, while undoing, comes
// back (every other one at or above its number moves one up).
class TRemoveShapeFromZOrderOperation : public TSubOperation {
 public:
  TRemoveShapeFromZOrderOperation(TDoc& doc, TShape* shape) : TSubOperation(doc), Shape(shape) {}
  void Undo() override;
  TShape* Shape;
};

// A floating shape takes another place in the drawing order of its layer
// (behind the text or not): the shapes between its old and its new number
// close up.  The first execution works the new numbers out and keeps the
// numbers it replaced; every execution swaps them, so an order with gaps
// comes back exactly too.
class TChangeShapeZOrderOperation : public TSubOperation {
 public:
  TChangeShapeZOrderOperation(TDoc& doc, TShape* shape, int32_t zOrder)
      : TSubOperation(doc), Shape(shape), ZOrder(zOrder) {}
  void Undo() override;
  TShape* Shape;
  int32_t ZOrder;

 private:
  std::vector<std::pair<TShape*, int32_t>> FNumbers;
};

// A shape joins the document's floating shapes with the story of its
// anchor, or leaves them; each execution does the other.
class TFloatingShapeListOperation : public TSubOperation {
 public:
  TFloatingShapeListOperation(TDoc& doc, TShape* shape, bool join, uint8_t story)
      : TSubOperation(doc), Shape(shape), Join(join), Story(story) {}
  void Undo() override;
  TShape* Shape;
  bool Join;
  uint8_t Story;
};

// The selected shapes of the document, set to the stored list in both
// directions; the next caret or selection change keeps them.  Added without
// being executed, before a change that may drop shapes.
class TSelShapesOperation : public TSubOperation {
 public:
  TSelShapesOperation(TDoc& doc, std::vector<TShape*> shapes) : TSubOperation(doc), Shapes(std::move(shapes)) {}
  void Undo() override;
  std::vector<TShape*> Shapes;
};
