// What lies under a point of the document window.  The test reads only: it
// never changes the text, the selection or the view.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "document/editing/selection/SelectionObjects.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableState.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/docwindow/objects/ObjectDrags.h"

namespace {

// General "FlagsDOn": a click on a list label selects list items.
constexpr uint32_t fdClickableListLabels = 0x400;

bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

TRect Offset(const TRect& r, TPoint by) { return TRect{r.Left + by.X, r.Top + by.Y, r.Right + by.X, r.Bottom + by.Y}; }

TRect Inflate(const TRect& r, int32_t dx, int32_t dy) {
  return TRect{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
}

// The document-pixel rectangle of a box.
TRect DocRect(const TBox& box) {
  const TPoint o = box.GetDocPixelOrigin();
  return TRect{o.X, o.Y, o.X + box.Pixels.Right - box.Pixels.Left, o.Y + box.Pixels.Bottom - box.Pixels.Top};
}

// Characters that do not count as text: the marks that end paragraphs,
// cells, rows and sections.
bool IsNonTextChar(char16_t c) { return c == chParMark || c == chSectionBreak || c == chCellEnd || c == chRowEnd; }

bool IsSelectedShape(TDoc& doc, const TShape* shape) {
  const auto& selected = DocObjects(doc).SelectedShapes;
  return std::find(selected.begin(), selected.end(), shape) != selected.end();
}

// The anchor mark of the selected shapes and the handles of the selected
// shapes of the page, topmost first (document pixels; the page at origin).
void HitShapeHandles(TDoc& doc, TPage& page, TPoint origin, TPoint d, TDocHitInfo& info) {
  if (DocObjects(doc).SelectedShapes.empty() || !page.Shapes) return;
  const TRect& mark = DocView(doc).GetGeometry().AnchorMarker;
  if (mark.Right > mark.Left && Inside(mark, d.X, d.Y)) info.OnAnchorMark = true;
  for (int i = page.Shapes->Count() - 1; i >= 0 && !info.ShapeHandle; --i) {
    TShape* shape = static_cast<TShape*>(page.Shapes->Items(i));
    if (!shape || !IsSelectedShape(doc, shape)) continue;
    const TShapeHandles handles = GetShapeHandles(Offset(shape->GetPixelRect(), origin));
    for (int n = 1; n <= 8; ++n) {
      if (!(handles.Mask & (1u << n)) || !Inside(handles.Squares[n], d.X, d.Y)) continue;
      info.ShapeHandle = static_cast<uint8_t>(n);
      info.HandleShape = shape;
      break;
    }
  }
}

// The cell-border walk: the bottom strip of a cell gives its row's border
// (7), else the strips along its right (5) and left (4) edges; children from
// the last to the first, the first hit ends the walk.
bool HitCellBorder(TBox& box, TPoint d, TDocHitInfo& info) {
  for (int i = box.ChildCount() - 1; i >= 0; --i) {
    TBox* child = box.Child(i);
    if (!child) continue;
    if (HitCellBorder(*child, d, info)) return true;
    if (child->Kind != bkCell || child->Is(bfMergedCont) || static_cast<TCellBox*>(child)->CellIndex < 0) continue;
    const TRect c = DocRect(*child);
    const int32_t inset = ScaleByDpi(HitBorderOffset), strip = ScaleByDpi(HitSelectionStrip);
    uint8_t kind = 0;
    TPoint offset{};
    if (d.X >= c.Left && d.X < c.Right && d.Y >= c.Bottom - inset && d.Y < c.Bottom - inset + strip) {
      kind = 7;
      offset = TPoint{0, c.Bottom - d.Y};
    } else if (d.Y >= c.Top + inset && d.Y < c.Bottom) {
      if (d.X >= c.Right - inset && d.X < c.Right - inset + strip) {
        kind = 5;
        offset = TPoint{c.Right - d.X, 0};
      } else if (d.X >= c.Left - inset && d.X < c.Left - inset + strip) {
        kind = 4;
        offset = TPoint{c.Left - d.X, 0};
      }
    }
    if (!kind) continue;
    info.BorderKind = kind;
    info.BorderCell = child;
    info.DragOffset = offset;
    return true;
  }
  return false;
}

// The distance (squared, pixels) from a point to a segment.
int64_t SegmentDistance2(TPoint p, TPoint a, TPoint b) {
  const int64_t dx = b.X - a.X, dy = b.Y - a.Y;
  const int64_t len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? double((p.X - a.X) * dx + (p.Y - a.Y) * dy) / double(len2) : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double x = a.X + t * dx - p.X, y = a.Y + t * dy - p.Y;
  return static_cast<int64_t>(x * x + y * y);
}

// The portion of a table on a page: the table box whose first paragraph is
// first; nil when the page holds none.
TTableBox* FindTableBox(TBox& box, int32_t first) {
  for (int i = 0; i < box.ChildCount(); ++i) {
    TBox* child = box.Child(i);
    if (!child) continue;
    if (child->Kind == bkTable && static_cast<TTableBox*>(child)->FirstPar == first)
      return static_cast<TTableBox*>(child);
    if (child->Kind == bkCell && child->ChildCount() == 0) continue;
    if (TTableBox* found = FindTableBox(*child, first)) return found;
  }
  return nullptr;
}

// The union of a table portion's cells, document pixels.
TRect TableOutline(const TTableBox& table) {
  const TPoint o = table.GetDocPixelOrigin();
  return Offset(table.OutlinePx, o);
}

// The rows of a table portion from the top down, with the pixel bottom of
// each (document pixels; the cells of a vertical merge do not count when
// the row has others).
struct TRowBottom {
  TTableRow* Row;
  int32_t Top, Bottom;
};
std::vector<TRowBottom> PortionRows(TTableBox& table) {
  std::vector<TRowBottom> rows;
  for (int i = 0; i < table.ChildCount(); ++i) {
    TBox* child = table.Child(i);
    if (!child || child->Kind != bkCell || child->Is(bfRowEnd) || child->Is(bfMergedCont)) continue;
    TCellBox& cell = *static_cast<TCellBox*>(child);
    if (!cell.Row) continue;
    const TRect c = DocRect(cell);
    const TTableCell* entry = cell.Entry();
    const bool merged = entry && entry->Merged;
    auto it = std::find_if(rows.begin(), rows.end(), [&](const TRowBottom& r) { return r.Row == cell.Row; });
    if (it == rows.end()) {
      rows.push_back(TRowBottom{cell.Row, c.Top, merged ? INT32_MAX : c.Bottom});
      continue;
    }
    it->Top = std::min(it->Top, c.Top);
    if (!merged) it->Bottom = it->Bottom == INT32_MAX ? c.Bottom : std::min(it->Bottom, c.Bottom);
  }
  // A row of merged cells only ends where the next row starts.
  std::sort(rows.begin(), rows.end(), [](const TRowBottom& a, const TRowBottom& b) { return a.Top < b.Top; });
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].Bottom == INT32_MAX)
      rows[k].Bottom = k + 1 < rows.size() ? rows[k + 1].Top : TableOutline(table).Bottom;
  return rows;
}

// The insertion marks of a table portion: left of the table at the top of
// its first row and below every row, a row; above the table at every
// column edge, a column (the table's first portion only).
void HitInsertMark(TDoc& doc, TTableBox& table, TPoint d, TDocHitInfo& info) {
  const TRect t = TableOutline(table);
  const int32_t size = ScaleByDpi(HitInsertMarkSize), half = size / 2;
  const int32_t inset = ScaleByDpi(HitBorderOffset);
  TTableInsertMark& mark = info.InsertMark;
  if (d.X >= t.Left - 2 * size && d.X < t.Left - inset && d.Y >= t.Top - half && d.Y <= t.Bottom + half) {
    const std::vector<TRowBottom> rows = PortionRows(table);
    int32_t best = half + 1;
    auto consider = [&](int32_t y, TTableRow* row, bool above) {
      const int32_t distance = std::abs(d.Y - y);
      if (distance >= best) return;
      best = distance;
      mark.Kind = 1;
      mark.Above = above;
      mark.Row = row;
      mark.Marker = TRect{t.Left - size - inset, y - half, t.Left - inset, y - half + size};
    };
    if (!rows.empty() && table.Is(bfTableBegins)) consider(rows.front().Top, rows.front().Row, true);
    for (const TRowBottom& r : rows) consider(r.Bottom, r.Row, false);
    return;
  }
  if (!table.Is(bfTableBegins) || d.Y < t.Top - ScaleByDpi(HitTableMarginY) || d.Y >= t.Top - inset) return;
  if (d.X < t.Left - half || d.X > t.Right + half) return;
  // The column edges (twips, the rows' coordinates) placed by a cell of
  // the portion whose left edge is known.
  int32_t shift = INT32_MIN;
  for (int i = 0; i < table.ChildCount() && shift == INT32_MIN; ++i) {
    TBox* child = table.Child(i);
    if (!child || child->Kind != bkCell || child->Is(bfRowEnd) || child->Is(bfMergedCont)) continue;
    const TCellBox& cell = *static_cast<TCellBox*>(child);
    if (!cell.Row || cell.EntryIndex < 0 || cell.EntryIndex >= cell.Row->Def.CellCount()) continue;
    const TRowDefinition& def = cell.Row->Def;
    const int32_t left = cell.EntryIndex == 0 ? def.Left : def.Cells[cell.EntryIndex - 1].RightEdge;
    if (left == UndefinedProp) continue;
    shift = DocRect(cell).Left - DocView(doc).TwipsToPixelsX(left);
  }
  if (shift == INT32_MIN) return;
  int32_t best = half + 1;
  for (const TColumnEdge& edge : DocTables(doc).GetColumnEdges(table.FirstPar, nullptr, true)) {
    const int32_t x = shift + DocView(doc).TwipsToPixelsX(edge.X);
    const int32_t distance = std::abs(d.X - x);
    if (distance >= best) continue;
    best = distance;
    mark.Kind = 2;
    mark.EdgeTwips = edge.X;
    mark.Marker = TRect{x - half, t.Top - size - inset, x - half + size, t.Top - inset};
  }
}

// The row strip: left of a table row, more than 5 pixels left of its first
// cell and no farther than the table's margin.  The strip's cell is the row's last one whose height holds the
// point (any cell of the row selects the row).
void HitRowStrip(TTableBox& table, TPoint d, TDocHitInfo& info) {
  if (info.Cell && Inside(DocRect(*info.Cell), d.X, d.Y)) return;
  constexpr int32_t RowStripGap = 5;
  TBox* found = nullptr;
  int32_t rowLeft = INT32_MAX;
  for (int i = table.ChildCount() - 1; i >= 0; --i) {
    TBox* child = table.Child(i);
    if (!child || child->Kind != bkCell || child->Is(bfRowEnd)) continue;
    const TRect c = DocRect(*child);
    if (d.Y < c.Top || d.Y >= c.Bottom) continue;
    if (!found && !child->Is(bfMergedCont)) found = child;
    rowLeft = std::min(rowLeft, c.Left);
  }
  if (!found || rowLeft - d.X <= ScaleByDpi(RowStripGap) || rowLeft - d.X > ScaleByDpi(HitTableMarginX)) return;
  info.OnRowStrip = true;
  info.Cell = found;
}

// Step 7: the table under the point (the window's current table when the
// point lies near it, else the one that holds the box), its move and
// resize handles and its insertion marks.
void HitTable(TDoc& doc, TPage& page, TPoint d, bool handles, TDocHitInfo& info) {
  TTableBox* table = nullptr;
  const int32_t current = DocView(doc).GetGeometry().TableUnderMouse;
  if (current >= 0)
    if (TTableBox* t = FindTableBox(page, current))
      if (Inside(Inflate(DocRect(*t), ScaleByDpi(HitTableMarginX), ScaleByDpi(HitTableMarginY)), d.X, d.Y)) table = t;
  if (!table && info.Box)
    if (TBox* t = info.Box->GetTableBox()) {
      const TRect r = DocRect(*t);
      if (d.X >= r.Left - ScaleByDpi(HitTableMarginX) && d.X < r.Right + ScaleByDpi(HitTableMarginX))
        table = static_cast<TTableBox*>(t);
    }
  if (!table) return;
  info.Table = table;
  HitRowStrip(*table, d, info);
  if (!handles) return;
  const TPoint o = table->GetDocPixelOrigin();
  const TRect t = TableOutline(*table);
  if (DocView(doc).ViewMode == vmPrintLayout && table->Is(bfTableBegins) &&
      Inside(Offset(table->MoveHandle, o), d.X, d.Y)) {
    info.OnTableMoveHandle = true;
    info.DragOffset = TPoint{t.Left - d.X, t.Top - d.Y};
    return;
  }
  if (table->Is(bfTableEnds) && Inside(Offset(table->SizeHandle, o), d.X, d.Y)) {
    info.OnTableResizeHandle = true;
    info.DragOffset = TPoint{t.Right - d.X, t.Bottom - d.Y};
    return;
  }
  HitInsertMark(doc, *table, d, info);
}

// The field a click acts on at a position: a link, a page or note
// reference, a symbol.
TField* ClickableFieldAt(TDoc& doc, const TTextPos& pos) {
  TField* found = nullptr;
  for (uint8_t type : {ftHyperlink, ftPageRef, ftNoteRef, ftSymbol}) {
    TField* f = DocFields(doc).FindFieldOfTypeAt(pos, type);
    if (!f) continue;
    // The innermost of them.
    if (!found || ComparePos(found->Range.Start.Pos, f->Range.Start.Pos) < 0) found = f;
  }
  return found;
}

}  // namespace

void TDocForm::HitWrapPolygon(TPage& page, TPoint pageOrigin, TPoint point, TDocHitInfo& info) {
  TDoc& doc = *FDoc;
  const TViewGeometry& g = DocView(doc).GetGeometry();
  TShape* shape = g.WrapEditShape;
  if (!shape || DocObjects(doc).SelectedShapes.size() != 1 || DocObjects(doc).SelectedShapes.front() != shape ||
      !page.Shapes || page.Shapes->IndexOf(shape) < 0)
    return;
  // The polygon in client pixels, a vertex being dragged in its place.
  const std::vector<TWrapPoint> polygon =
      g.WrapDragVertex != INT32_MIN ? PolygonWithDrag(EditablePolygon(*shape), g.WrapDragVertex, g.WrapDragPoint)
                                    : EditablePolygon(*shape);
  const TRect& r = shape->Rectangle;
  std::vector<TPoint> points;
  for (const TWrapPoint& w : polygon) {
    const int32_t tx = r.Left + static_cast<int32_t>(int64_t(w.X) * r.Width() / WrapPolygonUnit);
    const int32_t ty = r.Top + static_cast<int32_t>(int64_t(w.Y) * r.Height() / WrapPolygonUnit);
    points.push_back(DocToClient(
        TPoint{pageOrigin.X + DocView(doc).TwipsToPixelsX(tx), pageOrigin.Y + DocView(doc).TwipsToPixelsY(ty)}));
  }
  const int32_t half = ScaleByDpi(HitPolygonVertexSize) / 2, tolerance = ScaleByDpi(HitEdgeTolerance);
  const int32_t n = static_cast<int32_t>(points.size());
  for (int32_t i = n - 1; i >= 0; --i) {
    const TPoint v = points[i];
    if (info.PolygonVertex < 0 && std::abs(point.X - v.X) <= half && std::abs(point.Y - v.Y) <= half) {
      info.PolygonVertex = i;
      info.PolygonPoint = TPoint{polygon[i].X, polygon[i].Y};
    }
    if (!info.PolygonEdge && SegmentDistance2(point, v, points[(i + 1) % n]) <= int64_t(tolerance) * tolerance) {
      info.PolygonEdge = i + 1;
      if (info.PolygonVertex < 0) info.PolygonPoint = PointToPolygonUnits(point);
    }
  }
  // A vertex wins over the edges that meet there.
  if (info.PolygonVertex >= 0) {
    info.PolygonEdge = 0;
    info.PolygonPoint = TPoint{polygon[info.PolygonVertex].X, polygon[info.PolygonVertex].Y};
  }
}

int32_t ListLabelWidth(TDoc& doc, const TLine& line) {
  TPar* label = line.Par ? line.Par->ListLabel : nullptr;
  if (!label || !label->Lines || label->Lines->Count() == 0) return 0;
  TLine& ll = *static_cast<TLine*>(label->Lines->Items(0));
  return DocView(doc).ApplyZoom(ll.GetCharX(ll.Count) - ll.GetCharX(0));
}

bool TDocForm::HitTest(int32_t x, int32_t y, TDocHitInfo& info) {
  info = TDocHitInfo{};
  info.Caret.Pos.Par = HitNone;
  info.Caret.Page = -1;
  if (!FDoc) return false;
  TDoc& doc = *FDoc;
  // A shape no longer selected alone (or no longer wrapped tight or
  // through) stops showing its wrap points.
  ForgetWrapEditShape(doc);
  const bool keyboardMenu = (Flags & dfKeyboardMenu) != 0;
  const bool print = DocView(doc).ViewMode == vmPrintLayout;
  const bool preview = DocView(doc).PrintPreview != 0;
  const TPoint d = ClientToDoc(TPoint{x, y});

  // 1. The page under the point.
  TPage* page = nullptr;
  int32_t pageIndex = -1;
  if (keyboardMenu) {
    pageIndex = DocSelection(doc).Caret.Page;
    page = GetPage(doc, pageIndex);
  } else {
    const int32_t count = GetPageCount(doc);
    const int32_t first = std::max(DocView(doc).GetFirstVisiblePage() - 1, 0);
    const int32_t last = std::min(DocView(doc).GetLastVisiblePage() + 1, count - 1);
    for (int32_t i = first; i <= last; ++i) {
      TPage* p = GetPage(doc, i);
      if (!p) break;
      const TRect& r = p->Pixels;
      if (print && !preview) {
        const int32_t strip = r.Top <= 10 ? 10 : 5;
        if (d.X >= r.Left && d.X < r.Right && d.Y >= r.Top - strip && d.Y < r.Top + 1) {
          info.OnPageTop = true;
          break;
        }
      }
      const bool inside = print ? Inside(r, d.X, d.Y) : (d.Y >= r.Top && d.Y < r.Bottom);
      if (inside) {
        page = p;
        pageIndex = i;
        break;
      }
    }
    if (!page && !print && count > 0 && !info.OnPageTop) {
      const TPage* firstPage = GetPage(doc, 0);
      pageIndex = firstPage && d.Y >= firstPage->Pixels.Top ? count - 1 : 0;
      page = GetPage(doc, pageIndex);
    }
  }
  info.Caret.Page = page ? pageIndex : -1;
  if (!page) return info.OutsideSpotlight = DocView(doc).IsSpotlightOn();

  // 2. Floating shapes, topmost first; the frame of a selected shape.
  const TPoint pageOrigin{page->Pixels.Left, page->Pixels.Top};
  if (!keyboardMenu && !preview) HitWrapPolygon(*page, pageOrigin, TPoint{x, y}, info);
  bool frameHit = false;
  if (page->Shapes && !keyboardMenu) {
    for (int i = page->Shapes->Count() - 1; i >= 0; --i) {
      TShape* shape = static_cast<TShape*>(page->Shapes->Items(i));
      if (!shape) continue;
      const TRect r = Offset(shape->GetPixelRect(), pageOrigin);
      if (!Inside(r, d.X, d.Y)) continue;
      info.Shape = shape;
      if (IsSelectedShape(doc, shape)) frameHit = !Inside(Inflate(r, -HitEdgeTolerance, -HitEdgeTolerance), d.X, d.Y);
      break;
    }
  }

  if (!keyboardMenu && !preview) HitShapeHandles(doc, *page, pageOrigin, d, info);

  // 3. The boxes: the innermost under the point and the one whose lines
  // hold the text position (headers and footers only while edited).
  const TPoint local{d.X - pageOrigin.X, d.Y - pageOrigin.Y};
  TBox* lineBox = nullptr;
  if (!keyboardMenu) {
    const TAreaSet areas = DocSections(doc).EditedHeaderFooter ? AreaBit(akHeaderFooter) : asMainAndNotes;
    info.Box = FindNearestBox(*page, local.X, local.Y, 0, true);
    lineBox = FindNearestBox(*page, local.X, local.Y, areas, false);
    if (info.Box && lineBox && info.Box != lineBox && !info.Box->HasAncestor(lineBox)) info.Box = lineBox;
    info.LineBox = lineBox;
  }

  // 4. Cells and tables.
  if (info.Box) {
    TBox* cell = info.Box->GetCellBox();
    info.Cell = cell;
    if (cell) {
      const TRect c = DocRect(*cell);
      if (cell->IsCellSelected() && Inside(c, d.X, d.Y)) info.InSelection = true;
      const int32_t strip = ScaleByDpi(HitSelectionStrip);
      const int32_t inset = ScaleByDpi(HitBorderOffset);
      info.OnCellStrip = d.X >= c.Left + inset && d.X < c.Left + inset + strip && d.Y >= c.Top && d.Y < c.Bottom;
      info.OnColumnStrip = (cell->Flags & bfFirstRow) && d.Y >= c.Top + inset && d.Y < c.Top + inset + strip &&
                           d.X >= c.Left && d.X < c.Right;
    }
    if (!keyboardMenu && !preview) HitCellBorder(*page, d, info);
  }
  if (!keyboardMenu) HitTable(doc, *page, d, print && !preview, info);

  // 5. The line under the point.
  TLine* line = nullptr;
  TPoint origin{};
  if (keyboardMenu) {
    if (DocSelection(doc).Caret.Pos.Par >= 0 && DocSelection(doc).Caret.Pos.Par < DocCore(doc).ParCount()) {
      TPar& par = *DocCore(doc).GetPar(DocSelection(doc).Caret.Pos.Par);
      if (par.Lines && DocSelection(doc).Caret.Line >= 0 && DocSelection(doc).Caret.Line < par.Lines->Count())
        line = static_cast<TLine*>(par.Lines->Items(DocSelection(doc).Caret.Line));
    }
  } else if (lineBox && lineBox->LineCount() > 0) {
    origin = GetDocViewService().LineBoxOrigin(doc, *lineBox->Line(0));
    line = lineBox->Line(0);
    for (int i = lineBox->LineCount() - 1; i >= 0; --i) {
      TLine* l = lineBox->Line(i);
      if (origin.Y + DocView(doc).TwipsToPixelsY(l->Y) <= d.Y) {
        line = l;
        break;
      }
    }
  }
  if (line && line->Box) origin = GetDocViewService().LineBoxOrigin(doc, *line);
  if (!line || !line->Par) return info.OutsideSpotlight = DocView(doc).IsSpotlightOn();

  TPar& par = *line->Par;
  line->KeepInsidePar();
  const int32_t parIndex = par.GetIndex();
  info.Caret.Pos.Par = parIndex;
  info.Caret.Line = line->Index;
  if (!page) info.Caret.Page = -1;

  // 6. The place along the line.
  auto xAt = [&](int32_t k) { return origin.X + LineXToPixels(line->XBefore(k), DocZoom(doc).Zoom); };
  const int32_t count = line->Count;
  const bool endsPar = count > 0 && IsNonTextChar(par.GetChar(line->FirstChar + count - 1));
  const int32_t lastBoundary = endsPar ? count - 1 : count;
  const int32_t start = xAt(0), end = xAt(lastBoundary);
  info.XInLine = d.X - origin.X;
  int32_t target = d.X;
  info.InLineWidth = true;
  if (keyboardMenu) {
    target = xAt(std::clamp(DocSelection(doc).Caret.Pos.Offset - line->FirstChar, 0, lastBoundary));
  } else if (d.X > end) {
    target = end;
    info.InLineWidth = false;
  } else if (d.X < start) {
    const int32_t threshold = ScaleByDpi(line->HasListLabel() ? HitMarginThresholdLabel : HitMarginThreshold);
    if (d.X < start - threshold) info.BesideLine = true;
    const int32_t labelWidth = line->HasListLabel() ? ListLabelWidth(doc, *line) : 0;
    if (labelWidth > 0 && (GeneralOptions.FlagsDOn & fdClickableListLabels) && d.X >= start - labelWidth)
      info.OnListLabel = true;
    // The collapse button stands left of the label of a heading's first
    // line.
    if (!info.OnListLabel && line->IsParStartLine() && ShowsCollapseButton(doc, parIndex) && d.X < start - labelWidth &&
        d.X >= start - labelWidth - 2 * ScaleByDpi(CollapseButtonSize))
      info.OnCollapseButton = true;
    target = start;
    info.InLineWidth = false;
  }
  const int32_t lineTop = origin.Y + DocView(doc).TwipsToPixelsY(line->Y);
  info.InLineHeight = d.Y >= lineTop && d.Y < lineTop + std::max(DocView(doc).TwipsToPixelsY(line->Height), 1);

  // 7. The characters: the walk ends at the first boundary at or right of
  // the target.
  int32_t k = 0;
  while (k < lastBoundary && xAt(k) < target) ++k;
  int32_t caretK = k;
  if (k > 0 && xAt(k) > target && target - xAt(k - 1) < xAt(k) - target) caretK = k - 1;
  int32_t objectK = (k > 0 && xAt(k) > target) ? k - 1 : k;
  objectK = std::clamp(objectK, 0, std::max(count - 1, 0));
  info.Caret.Pos.Offset = line->FirstChar + caretK;
  info.ObjectPos = info.Caret;
  info.ObjectPos.Pos.Offset = line->FirstChar + objectK;
  info.CharPos = info.Caret;
  const int32_t charK = k > 0 ? k - 1 : 0;
  info.CharPos.Pos.Offset = line->FirstChar + charK;
  if (line->FirstChar + charK < par.CharCount && IsNonTextChar(par.GetChar(line->FirstChar + charK)))
    info.CharPos.Pos.Offset = HitNone;
  if (keyboardMenu) {
    info.ObjectPos = DocSelection(doc).Caret;
    info.InSelection = DocSelection(doc).HasSelection();
  } else if (info.InLineHeight && info.InLineWidth && DocSelection(doc).HasSelection() &&
             DocSelection(doc).IsPosInSelection(info.ObjectPos.Pos)) {
    info.InSelection = true;
  }

  // Web addresses.
  DocText(doc).GetUrlAt(info.Caret.Pos, info.WebAddress);
  const int32_t urlStart = info.WebAddress.Start.Pos.Offset;
  info.OnWebAddress = info.InLineHeight && info.InLineWidth && info.WebAddress.Length > 0 &&
                      info.Caret.Pos.Offset > urlStart && info.Caret.Pos.Offset < urlStart + info.WebAddress.Length;

  // Inline objects and their handles.
  if (info.InLineHeight && info.InLineWidth && (keyboardMenu || xAt(objectK) <= target)) {
    if (TShape* shape = GetShapeAt(doc, parIndex, info.ObjectPos.Pos.Offset)) {
      info.OnInlineObject = true;
      info.InlineObject = shape;
      TInlineShapeMetrics m;
      shape->GetLineMetrics(m);
      const int32_t height = DocView(doc).TwipsToPixelsY(m.Height * std::max(m.ScaleY, 1) / 100);
      const int32_t baseline = lineTop + DocView(doc).TwipsToPixelsY(line->Ascent);
      TRect r{xAt(objectK), baseline - height, xAt(objectK + 1), baseline};
      const TRect client = TRect{DocToClient({r.Left, r.Top}).X, DocToClient({r.Left, r.Top}).Y,
                                 DocToClient({r.Right, r.Bottom}).X, DocToClient({r.Right, r.Bottom}).Y};
      info.InlineObjectRect = client;
      const TTextRange span = DocSelection(doc).Selection->GetSpan();
      const bool onlyIt = DocSelection(doc).Selection->Count() == 1 && span.Start.Pos.Par == parIndex &&
                          span.Start.Pos.Offset == info.ObjectPos.Pos.Offset && span.End.Pos.Par == parIndex &&
                          span.End.Pos.Offset == info.ObjectPos.Pos.Offset + 1;
      if (info.InSelection && onlyIt && !shape->IsHorizontalRule() && !keyboardMenu) {
        const int32_t half = ScaleByDpi(HitInlineHandleSize);
        const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        const TPoint handles[8] = {{r.Left, r.Top}, {cx, r.Top},        {r.Right, r.Top}, {r.Left, cy},
                                   {r.Right, cy},   {r.Left, r.Bottom}, {cx, r.Bottom},   {r.Right, r.Bottom}};
        int32_t best = INT32_MAX;
        for (int i = 0; i < 8; ++i) {
          const TPoint h = handles[i];
          if (std::abs(d.X - h.X) > half || std::abs(d.Y - h.Y) > half) continue;
          const int32_t distance = std::abs(d.X - h.X) + std::abs(d.Y - h.Y);
          if (distance <= best) {
            best = distance;
            info.InlineHandle = static_cast<uint8_t>(i + 1);
          }
        }
      }
    }
  }

  // Headings of the main story outside tables.
  if (DocCore(doc).GetStoryOfPar(parIndex) == stMain && !DocTables(doc).IsTablePar(parIndex) &&
      ParFormatGetProp(par.Format, ppOutlineLevel) != 9 &&
      ParFormatGetProp(par.Format, ppOutlineLevel) != UndefinedProp)
    info.Heading = &par;

  // Fields and notes under the point.
  if (info.InLineHeight && info.InLineWidth) {
    const TTextPos at = info.ObjectPos.Pos;
    info.Field = ClickableFieldAt(doc, at);
    info.Hyperlink = DocFields(doc).FindFieldOfTypeAt(at, ftHyperlink);
    info.NoteBody = DocFields(doc).FindFieldOfKindAt(at, fkNoteBody);
    // A note's mark: the character before the caret position, else the
    // one under the point.
    const bool noteStory =
        DocCore(doc).GetStoryOfPar(parIndex) == stFootnotes || DocCore(doc).GetStoryOfPar(parIndex) == stEndnotes;
    for (const TTextPos& p : {info.CharPos.Pos, at}) {
      if (p.Offset == HitNone) continue;
      if (!info.NoteReference) info.NoteReference = DocFields(doc).FindFieldOfKindAt(p, fkNoteReference);
      if (noteStory && !info.NoteNumber) info.NoteNumber = DocFields(doc).FindFieldOfKindAt(p, fkNoteNumber);
    }
  }

  // A floating shape behind the text (or a wrap polygon) counts only when
  // its frame was hit or Alt is held.
  if (info.Shape && info.Shape->IsBehindTextOrPolygon() && !frameHit && !(PointerKeys & ssAlt)) info.Shape = nullptr;

  // Spotlight: the point lies outside the lit text.
  if (DocView(doc).IsSpotlightOn()) {
    TTextRange lit{};
    DocFormats(doc).GetSpotlightRange(lit);
    info.OutsideSpotlight = !(info.Caret.Page >= 0 && info.InLineHeight && PosInRangeInclusive(info.Caret.Pos, lit));
  }
  return info.OutsideSpotlight;
}
