// Floating shapes in the box layout: where a shape stands once the layout
// reaches its anchor, and the rectangles that text flows around.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class TBox;
class TDoc;
class TLine;
class TPage;
class TShape;
struct TPlacementFrame;
struct TTextPos;
class TShapeProps;

// The page holds the shape in its shape list.
bool PageHoldsShape(const TPage& page, const TShape* shape);
// The rectangles the text of the paragraph must avoid in the line box:
// those of the page's shapes that belong with it (anchored in its cell, or
// outside tables; not in front of or behind the text), widened by their wrap
// distances or cut into the bands of their wrap outline, and those of the
// box's drop caps.  Twips, relative to the line box's inner left and top.
std::vector<TRect> CollectWrapRects(TBox& lineBox, int32_t par);
// Places the floating shapes anchored in the line's characters that the
// page does not hold yet (nor defers): each gets its rectangle on the page
// (twips) and joins the page's shapes.  True when one was placed: the
// layout must then be done again with it in the way of the text.
bool PlaceAnchoredShapes(TBox& lineBox, const TLine& line);
// The line that holds the shape's anchor lies on the page.
bool IsShapeAnchorOnPage(const TPage& page, const TShape& shape);
// The placement measures of the box that holds the shape's anchor line,
// the document laid out until the anchor is placed; false when it is
// placed nowhere.
bool GetShapePlacementFrame(TShape& shape, TPlacementFrame& frame);
// The placement measures a shape would have anchored at a position of a
// laid-out paragraph (the line that holds the offset); false when that
// line is placed nowhere yet.
bool GetPlacementFrameAt(TDoc& doc, const TTextPos& at, TPlacementFrame& frame);
// The shape's rectangle on its page: where the layout placed it, else
// where its stored position puts it in the anchor's box (a picture without
// a stored rectangle at its scaled natural size); false without a frame.
bool GetShapePageRect(TShape& shape, const TShapeProps& props, TPlacementFrame& frame, TRect& rect);
