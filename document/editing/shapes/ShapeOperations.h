// The picture formatting operation (code 85): new properties for shapes
// (with the change between inline and floating), moving and resizing
// floating shapes, moving their anchors and changing their drawing order.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/TextPositions.h"

class TShape;

// The kinds of TDoc::FormatShapes.
enum : uint8_t {
  fsmProperties = 0,  // new properties, one set per shape
  fsmMove = 1,        // moved by a drag, anchored at Anchor
  fsmResize = 2,      // resized by a drag
  fsmAnchor = 3,      // only the anchor moves to Anchor
  fsmZOrder = 4,      // the drawing order by ZOrderStep
};

// The steps of the drawing order (TDoc::ChangeZOrder and kind fsmZOrder).
enum : int32_t { zoForward = 0, zoBackward = 1, zoToFront = 2, zoToBack = 3 };

// What the kinds read.
struct TFormatShapesData {
  // fsmProperties: the new properties, one set per shape in the order of
  // the shapes (shapes without a set keep theirs).  fsmMove in print
  // layout: a set given replaces the shape's properties before the move.
  std::vector<TShapeProps> Props;
  // fsmMove and fsmAnchor: the new anchor (paragraph and character).
  TTextPos Anchor{};
  // fsmMove in the draft views: the horizontal alignment the drag chose.
  int32_t PosH = 0;
  // fsmZOrder: one of zoForward .. zoToBack.
  int32_t ZOrderStep = zoForward;
};
