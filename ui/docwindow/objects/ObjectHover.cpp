// The pointer over the document window while no operation runs: the
// pointer shapes of the objects under it (shape handles, table handles and
// borders, the cell, column and row strips), and the table and insertion
// mark the window shows as hovered, so that the table's handles and the
// marker follow the pointer.
#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/shapes/Shape.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

int32_t TDocForm::ObjectPointerShape(const TDocHitInfo& hit, TShiftState shift) {
  if (hit.PolygonVertex >= 0) {
    // Ctrl+click removes a vertex of a polygon that keeps three.
    const TShape* shape =
        DocObjects(*FDoc).SelectedShapes.size() == 1 ? DocObjects(*FDoc).SelectedShapes.front() : nullptr;
    const bool removable = shape && (!shape->Props.HasWrapPolygon() || shape->Props.WrapPolygon.size() > 3);
    return (shift & ssCtrl) && removable ? 62 : 63;
  }
  if (hit.PolygonEdge) return 61;
  if (hit.OnAnchorMark) return 58;
  switch (hit.ShapeHandle) {
    case 1:
    case 8: return 4;
    case 2:
    case 7: return 3;
    case 3:
    case 6: return 2;
    case 4:
    case 5: return 5;
    default: break;
  }
  if (hit.Shape && hit.Shape->IsFloating()) return hit.InSelection ? 1 : 58;
  if (hit.OnTableMoveHandle) return 56;
  if (hit.OnTableResizeHandle) return 4;
  if (hit.InsertMark.Kind) return 1;
  if (hit.BorderKind == 7) return 54;
  if (hit.BorderKind == 4 || hit.BorderKind == 5) return 55;
  // The strips: the plain shape, or that of the brush, the highlighter or
  // the font colour tool.
  const uint8_t tool = PointerTool();
  const int32_t variant = tool == 2 ? 1 : tool == 4 ? 2 : tool == 5 ? 3 : 0;
  if (hit.OnColumnStrip) return 50 + variant;
  if (hit.OnCellStrip) return 46 + variant;
  if (hit.OnRowStrip) {
    static constexpr int32_t rowShapes[4] = {12, 17, 24, 28};
    return rowShapes[variant];
  }
  return 0;
}

void TDocForm::MouseLeave() {
  TCommandForm::MouseLeave();
  // The pointer left the window: the handles and insertion marks of the
  // table and the collapse button of the heading it was over go with it
  // (not while a drag holds the pointer).
  if (!CanEdit() || MouseCapture() || (Flags & (dfPointerOperations | dfSelecting))) return;
  PointerHover(TDocHitInfo{});
  if (!DocState(*FDoc).IsWindowBusy()) SetHoverHeading(-1);
}

void TDocForm::PointerHover(const TDocHitInfo& hit) {
  TDoc& doc = *FDoc;
  if (DocState(doc).IsWindowBusy()) return;
  TViewGeometry& g = DocView(doc).GetGeometry();
  const int32_t table = hit.Table && hit.Table->Kind == bkTable ? static_cast<TTableBox*>(hit.Table)->FirstPar : -1;
  const int32_t kind = table >= 0 ? hit.InsertMark.Kind : 0;
  const TRect marker = kind ? hit.InsertMark.Marker : TRect{};
  if (table == g.TableUnderMouse && kind == g.InsertHoverKind && marker == g.InsertMarker) return;
  g.TableUnderMouse = table;
  g.InsertHoverKind = kind;
  g.InsertMarker = marker;
  Invalidate();
}
