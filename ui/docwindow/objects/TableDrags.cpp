// Table borders under the mouse: a column border drags the edge of the
// rows that share it (the neighbouring cell absorbs the change; with Shift
// at the release the table grows, with Ctrl the cells on each side share
// it), a row's bottom border sets the row's height.  A dotted guide line
// follows the pointer; the release is one "format table" step.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/TextPositions.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/docwindow/objects/ObjectDrags.h"

namespace {

int32_t CellLeft(const TRowDefinition& d, int32_t cell) { return cell == 0 ? d.Left : d.Cells[cell - 1].RightEdge; }

// The index of the row's edge (its left edge is -1, cell i's right edge i)
// within 3 twips of x; INT_MIN when none.
int32_t EdgeIndex(const TRowDefinition& d, int32_t x) {
  if (std::abs(d.Left - x) <= 3) return -1;
  for (int32_t i = 0; i < d.CellCount(); ++i)
    if (std::abs(d.Cells[i].RightEdge - x) <= 3) return i;
  return INT_MIN;
}

int32_t EdgeAt(const TRowDefinition& d, int32_t index) { return index < 0 ? d.Left : d.Cells[index].RightEdge; }

void SetEdge(TRowDefinition& d, int32_t index, int32_t x) {
  if (index < 0)
    d.Left = x;
  else
    d.Cells[index].RightEdge = x;
}

}  // namespace

void ColumnEdgeAfterDrag(TRowDefinition& d, int32_t edge, int32_t delta, uint8_t variant) {
  const int32_t last = d.CellCount() - 1;
  if (edge == INT_MIN || last < 0) return;
  const int32_t left = d.Left, right = d.Cells[last].RightEdge, at = EdgeAt(d, edge);
  switch (variant) {
    case 1:  // the edge and every edge right of it
      for (int32_t i = edge; i <= last; ++i) SetEdge(d, i, EdgeAt(d, i) + delta);
      break;
    case 2: {  // both sides rescaled, the outer edges stay
      if (edge < 0 || edge >= last) {
        SetEdge(d, edge, at + delta);
        break;
      }
      const double leftWidth = std::max(at - left, 1), rightWidth = std::max(right - at, 1);
      const double grow = 1 + delta / leftWidth, shrink = 1 - delta / rightWidth;
      for (int32_t i = 0; i < edge; ++i)
        d.Cells[i].RightEdge = left + int32_t(std::lround((d.Cells[i].RightEdge - left) * grow));
      d.Cells[edge].RightEdge = at + delta;
      for (int32_t i = last - 1; i > edge; --i)
        d.Cells[i].RightEdge = right - int32_t(std::lround((right - d.Cells[i].RightEdge) * shrink));
      break;
    }
    default: SetEdge(d, edge, at + delta); break;
  }
}

bool TDocForm::TableBorderPress(const TDocHitInfo& hit, TPoint point) {
  if (!hit.BorderKind || !hit.BorderCell || hit.BorderCell->Kind != bkCell) return false;
  TDoc& doc = *FDoc;
  TCellBox& cell = *static_cast<TCellBox*>(hit.BorderCell);
  if (!cell.Row || cell.EntryIndex < 0 || cell.EntryIndex >= cell.Row->Def.CellCount()) return false;
  TBorderDragState& b = Drags().Border;
  b = TBorderDragState{};
  b.BorderKind = hit.BorderKind;
  b.Cell = &cell;
  b.Offset = hit.DragOffset;
  b.Start = b.Line = ClientToDoc(TPoint{point.X + b.Offset.X, point.Y + b.Offset.Y});
  b.PlainMinX = b.PlainMaxX = b.Line.X;
  b.MinY = b.MaxY = b.Line.Y;
  const TPoint cellOrigin = cell.GetDocPixelOrigin();
  const int32_t par = cell.RowRange.End.Pos.Par;
  const TSize canvas = doc.GetGeometry().Canvas;
  if (b.BorderKind == 7) {
    // The row may shrink to nothing and grow by a page.
    b.Rows = {par};
    b.CellTop = cellOrigin.Y;
    b.MinY = cellOrigin.Y;
    b.MaxY = std::max(b.MinY + canvas.cy, b.Line.Y);
  } else {
    const TRowDefinition& d = cell.Row->Def;
    b.Reference = b.BorderKind == 4 ? CellLeft(d, cell.EntryIndex) : d.Cells[cell.EntryIndex].RightEdge;
    // Every row of the table that has the edge.
    TTextRange range;
    doc.GetTableRange(par, range);
    int32_t leftLimit = INT_MIN, rightLimit = INT_MAX;
    for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < doc.ParCount(); ++p) {
      if (!doc.IsRowEndPar(p)) continue;
      TTableRow* row = doc.GetTableRow(p);
      if (!row) continue;
      const TRowDefinition& rd = row->Def;
      const int32_t edge = EdgeIndex(rd, b.Reference);
      if (edge == INT_MIN) continue;
      b.Rows.push_back(p);
      if (edge >= 0) leftLimit = std::max(leftLimit, CellLeft(rd, edge));
      if (edge + 1 < rd.CellCount()) rightLimit = std::min(rightLimit, rd.Cells[edge + 1].RightEdge);
    }
    if (b.Rows.empty()) return false;
    // No cell narrower than 180 twips on either side; the canvas's edges
    // where no cell lies.
    b.PlainMinX =
        leftLimit == INT_MIN ? 0 : b.Line.X - doc.TwipsToPixelsX(std::max(0, b.Reference - (leftLimit + MinTableCell)));
    b.PlainMaxX = rightLimit == INT_MAX
                      ? canvas.cx
                      : b.Line.X + doc.TwipsToPixelsX(std::max(0, rightLimit - MinTableCell - b.Reference));
  }
  HideDocCaret();
  Flags |= dfBorderDrag;
  SetMouseCapture(true);
  InvertBorderLine();
  return true;
}

void TDocForm::InvertBorderLine() {
  TBorderDragState& b = Drags().Border;
  TCanvas& c = Canvas();
  const TRect area = DocArea;
  const TPoint at = DocToClient(b.Line);
  const int32_t thick = std::max(ScaleByDpi(1), 1);
  if (b.BorderKind == 7) {
    if (at.Y < area.Top || at.Y >= area.Bottom) return;
    for (int32_t x = area.Left; x < area.Right; x += 8)
      for (int32_t k : {0, 2, 4})
        if (x + k < area.Right) c.InvertRect(TRect{x + k, at.Y, x + k + 1, at.Y + thick});
  } else {
    if (at.X < area.Left || at.X >= area.Right) return;
    for (int32_t y = area.Top; y < area.Bottom; y += 8)
      for (int32_t k : {0, 2, 4})
        if (y + k < area.Bottom) c.InvertRect(TRect{at.X, y + k, at.X + thick, y + k + 1});
  }
  b.Drawn = !b.Drawn;
}

void TDocForm::BorderDragStep(TShiftState shift, TPoint point) {
  TDoc& doc = *FDoc;
  TBorderDragState& b = Drags().Border;
  // Shift lifts the limit on the right, Ctrl both; they count as held now.
  int32_t minX = b.PlainMinX, maxX = b.PlainMaxX;
  const TSize canvas = doc.GetGeometry().Canvas;
  if (b.BorderKind != 7 && (shift & ssCtrl)) {
    minX = 0;
    maxX = canvas.cx;
  } else if (b.BorderKind != 7 && (shift & ssShift)) {
    maxX = canvas.cx;
  }
  TPoint line = ClientToDoc(TPoint{point.X + b.Offset.X, point.Y + b.Offset.Y});
  if (b.BorderKind == 7) {
    line.X = b.Line.X;
    line.Y = std::clamp(line.Y, b.MinY, b.MaxY);
    const int32_t height = SnapToUnitGrid(doc.PixelsToTwips(line.Y - b.CellTop), INT_MIN, {}, true);
    line.Y = b.CellTop + doc.TwipsToPixelsY(std::max(height, 0));
  } else {
    line.Y = b.Line.Y;
    line.X = std::clamp(line.X, minX, maxX);
    const int32_t edge = b.Reference + doc.PixelsToTwips(line.X - b.Start.X);
    std::vector<int32_t> edges;
    if (b.Cell && static_cast<TCellBox*>(b.Cell)->Row) {
      const TRowDefinition& d = static_cast<TCellBox*>(b.Cell)->Row->Def;
      for (int32_t i = -1; i < d.CellCount(); ++i)
        if (EdgeAt(d, i) != b.Reference) edges.push_back(EdgeAt(d, i));
    }
    const int32_t snapped = SnapToUnitGrid(edge, INT_MIN, edges, true);
    line.X = std::clamp(b.Start.X + doc.TwipsToPixelsX(snapped - b.Reference), minX, maxX);
  }
  if (line == b.Line && b.Drawn) return;
  if (b.Drawn) InvertBorderLine();
  b.Line = line;
  InvertBorderLine();
}

void TDocForm::ApplyBorderDrag(TShiftState shift) {
  TDoc& doc = *FDoc;
  TBorderDragState b = Drags().Border;
  Drags().Border = TBorderDragState{};
  if (b.Line == b.Start || b.Rows.empty() || doc.CheckReadOnly()) return;
  TRowsFormatRequest request;
  if (b.BorderKind == 7) {
    TTableRow* row = doc.GetTableRow(b.Rows.front());
    if (!row) return;
    TRowDefinition d = row->Def;
    const int32_t height = std::max(doc.PixelsToTwips(b.Line.Y - b.CellTop), 0);
    const bool down = b.Line.Y > b.Start.Y;
    if (d.Height < 0)
      d.Height = -std::max(height, 1);
    else if (d.Height > 0 || down)
      d.Height = std::max(height, 1);
    else
      return;  // an automatic row keeps its height when pulled up
    request.Rows.push_back(row);
    request.Defs.push_back(d);
  } else {
    // The variant by the keys at the release: Shift grows the table, Ctrl
    // shares the change between the cells on both sides.
    uint8_t variant = (shift & ssShift) ? 1 : (shift & ssCtrl) ? 2 : 0;
    // Rows with vertically merged cells move only the one edge: growing or
    // rescaling them would tear the merge from rows outside the drag.
    for (int32_t p : b.Rows)
      if (TTableRow* row = doc.GetTableRow(p))
        for (int32_t i = 0; i < row->Def.CellCount(); ++i)
          if (row->Def.Cells[i].Merged) variant = 0;
    int32_t lineX = b.Line.X;
    if (variant == 0) lineX = std::clamp(lineX, b.PlainMinX, b.PlainMaxX);
    const int32_t delta = doc.PixelsToTwips(lineX - b.Start.X);
    if (delta == 0) return;
    for (int32_t p : b.Rows) {
      TTableRow* row = doc.GetTableRow(p);
      if (!row) continue;
      TRowDefinition d = row->Def;
      ColumnEdgeAfterDrag(d, EdgeIndex(d, b.Reference), delta, variant);
      request.Rows.push_back(row);
      request.Defs.push_back(d);
    }
  }
  if (request.Rows.empty()) return;
  TTextRange range;
  doc.GetTableRange(b.Rows.front(), range);
  request.Par = range.Start.Pos.Par;
  doc.DoDataOperation(ocFormatTableRows, &request);
}
