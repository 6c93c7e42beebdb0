// The wrap points of a floating shape wrapped tight or through, edited with
// the mouse: a vertex drags to a new place, a press on an edge adds a vertex
// there, Ctrl+click removes one (three always stay).  The polygon is in
// units of 1/21600 of the shape's width and height; the release applies it
// as one undo step.
#include <algorithm>
#include <climits>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/selection/SelectionObjects.h"
#include "document/editing/shapes/ShapeOperations.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "foundation/seams/MainWindowService.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/docwindow/objects/ObjectDrags.h"

namespace {

// Scales a distance from the shape's edge to polygon units: 500 of an extent of 2000 gives 500 *
// 21600 / 2000 = 5400. The 64-bit value keeps the product from overflowing, a distance outside the
// shape is clamped to its border, and an empty extent gives 0 instead of a division by zero.
int32_t ToUnits(int64_t value, int64_t extent) {
  if (extent <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(value * WrapPolygonUnit / extent, 0, WrapPolygonUnit));
}

// The index of the page whose shape list holds the shape; -1 none.
int32_t PageIndexOf(TDoc& doc, const TShape* shape) {
  const int32_t count = GetPageCount(doc);
  for (int32_t i = 0; i < count; ++i) {
    TPage* page = GetPage(doc, i);
    if (page && page->Shapes && page->Shapes->IndexOf(const_cast<TShape*>(shape)) >= 0) return i;
  }
  return -1;
}

void ApplyPolygon(TDoc& doc, TShape& shape, std::vector<TWrapPoint> polygon) {
  if (DocState(doc).CheckReadOnly()) return;
  TShapeProps copy = shape.Props;
  copy.WrapPolygon = std::move(polygon);
  // An unchanged polygon ends here, so it runs no operation.
  if (copy.Equals(shape.Props)) return;
  std::vector<TShape*> shapes{&shape};
  TFormatShapesData data;
  data.Props.push_back(copy);
  uint8_t kind = fsmProperties;
  // Both mode objects live until the function returns and so span the operation below.
  TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
}

}  // namespace

// With fewer than three stored points the default polygon stands in, so vertex numbers must be
// applied to this result and not to the stored list.
std::vector<TWrapPoint> EditablePolygon(const TShape& shape) {
  return shape.Props.WrapPolygon.size() >= 3 ? shape.Props.WrapPolygon : DefaultWrapPolygon();
}

// The sign of the vertex chooses the edit: 0 and up replaces that point, -k inserts before index
// k. With four points, -2 inserts between points 1 and 2, and -4 appends after the last, on the
// closing edge. Other values leave the polygon as it is; INT32_MIN is ruled out first because
// negating it would overflow.
std::vector<TWrapPoint> PolygonWithDrag(std::vector<TWrapPoint> polygon, int32_t vertex, TPoint point) {
  const TWrapPoint p{std::clamp(point.X, 0, WrapPolygonUnit), std::clamp(point.Y, 0, WrapPolygonUnit)};
  const int32_t n = static_cast<int32_t>(polygon.size());
  if (vertex >= 0 && vertex < n)
    polygon[vertex] = p;
  else if (vertex < 0 && vertex != INT32_MIN && -vertex <= n)
    polygon.insert(polygon.begin() + (-vertex), p);
  return polygon;
}

// Fewer than three stored points means the default polygon is being edited, so only a count of
// exactly three refuses.
bool CanRemoveWrapVertex(const TShape& shape) {
  const size_t n = shape.Props.WrapPolygon.size();
  return n < 3 || n > 3;
}

void ForgetWrapEditShape(TDoc& doc) { DropStaleEditedShape(doc); }

TPoint TDocForm::PointToPolygonUnits(TPoint point) {
  TDoc& doc = *FDoc;
  const TShape* shape = DocView(doc).GetGeometry().WrapEditShape;
  TPage* page = shape ? GetPage(doc, PageIndexOf(doc, shape)) : nullptr;
  if (!page) return TPoint{};
  const TPoint d = ClientToDoc(point);
  // The page's pixel origin comes off before the conversion and the shape's corner after it,
  // because the rectangle is in twips.
  const int32_t x = DocView(doc).PixelsToTwips(d.X - page->Pixels.Left) - shape->Rectangle.Left;
  const int32_t y = DocView(doc).PixelsToTwips(d.Y - page->Pixels.Top) - shape->Rectangle.Top;
  return TPoint{ToUnits(x, shape->Rectangle.Width()), ToUnits(y, shape->Rectangle.Height())};
}

bool TDocForm::WrapPointPress(const TDocHitInfo& hit, TShiftState shift) {
  TDoc& doc = *FDoc;
  TShape* shape = DocView(doc).GetGeometry().WrapEditShape;
  if (!shape || (hit.PolygonVertex < 0 && !hit.PolygonEdge)) return false;
  if (hit.PolygonVertex >= 0 && (shift & ssCtrl)) {
    // Ctrl+click removes the vertex; a triangle keeps its three.
    std::vector<TWrapPoint> polygon = EditablePolygon(*shape);
    // A refused removal still counts as handled; otherwise the Ctrl press would go on to start a
    // drag.
    if (!CanRemoveWrapVertex(*shape) || hit.PolygonVertex >= static_cast<int32_t>(polygon.size())) return true;
    polygon.erase(polygon.begin() + hit.PolygonVertex);
    ApplyPolygon(doc, *shape, std::move(polygon));
    GetMainWindowService().MarkUiDirty();
    Invalidate();
    return true;
  }
  TVertexDragState& v = Drags().Vertex;
  v.Shape = shape;
  // Edges count from 1, since 0 means no edge and -0 would read as vertex 0. Edge 2 becomes -2,
  // which PolygonWithDrag inserts at index 2.
  v.Vertex = hit.PolygonVertex >= 0 ? hit.PolygonVertex : -hit.PolygonEdge;
  v.Point = hit.PolygonPoint;
  TViewGeometry& g = DocView(doc).GetGeometry();
  g.WrapDragVertex = v.Vertex;
  g.WrapDragPoint = v.Point;
  Flags |= dfVertexDrag;
  SetMouseCapture(true);
  Invalidate();
  return true;
}

void TDocForm::VertexDragStep(TPoint point) {
  TVertexDragState& v = Drags().Vertex;
  if (!v.Shape) return;
  if (FCursorShown != 63) ShowCursor(63);
  const TPoint units = PointToPolygonUnits(point);
  // Moves that land on the same unit, such as those clamped beyond a corner, need no repaint.
  if (units == v.Point) return;
  v.Point = units;
  TViewGeometry& g = DocView(*FDoc).GetGeometry();
  g.WrapDragVertex = v.Vertex;
  g.WrapDragPoint = units;
  DocView(*FDoc).ScheduleRepaint(0);
}

void TDocForm::ApplyVertexDrag() {
  TDoc& doc = *FDoc;
  const TVertexDragState v = Drags().Vertex;
  // The drag state is cleared before the checks, so the early return leaves no drag behind.
  Drags().Vertex = TVertexDragState{};
  DocView(doc).GetGeometry().WrapDragVertex = INT32_MIN;
  // The drag is dropped if another shape, or none, is being edited by now; the pointer is compared
  // before it is used.
  if (!v.Shape || v.Shape != DocView(doc).GetGeometry().WrapEditShape) return;
  const std::vector<TWrapPoint> before = EditablePolygon(*v.Shape);
  std::vector<TWrapPoint> after = PolygonWithDrag(before, v.Vertex, v.Point);
  // Releasing a vertex where it already stood changes nothing, while a press on an edge adds its
  // point even without a move.
  if (after != before) ApplyPolygon(doc, *v.Shape, std::move(after));
}
