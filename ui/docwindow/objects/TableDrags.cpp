// Table borders and handles under the mouse: a column border drags the edge
// of the rows that share it (the neighbouring cell absorbs the change; with
// Shift at the release the table grows, with Ctrl the cells on each side
// share it), a row's bottom border sets the row's height; the move handle
// moves the table sideways, the resize handle scales its widths and
// heights.  A dotted guide line (a frame for the handles) follows the
// pointer; the release is one "format table" step.  A click on an
// insertion mark beside the table inserts a row or a column.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/tables/TableEditing.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableState.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/TextPositions.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/docwindow/objects/ObjectDrags.h"

namespace {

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

int32_t Scaled(int32_t value, int64_t numerator, int64_t denominator) {
  if (denominator == 0) return value;
  const int64_t n = value * numerator;
  return static_cast<int32_t>(n >= 0 ? (n + denominator / 2) / denominator : (n - denominator / 2) / denominator);
}

// The page settings of the section of a box's page; nil when unknown.
const TPageParams* PageParamsOf(TBox* box) {
  if (!box || !box->Page) return nullptr;
  TSection* section = box->Page->GetSection();
  if (!section) section = box->Page->Section;
  return section ? &section->PageParams : nullptr;
}

// The laid-out height of each row (twips, the tallest cell that is not
// vertically merged, over every page); 0 for a row not laid out.
std::vector<int32_t> LaidOutHeights(TDoc& doc, const std::vector<TTableRow*>& rows) {
  std::vector<int32_t> heights(rows.size(), 0);
  std::vector<TBox*> stack;
  const int32_t count = GetPageCount(doc);
  for (int32_t i = 0; i < count; ++i)
    if (TPage* page = GetPage(doc, i)) stack.push_back(page);
  while (!stack.empty()) {
    TBox* box = stack.back();
    stack.pop_back();
    for (int i = 0; i < box->ChildCount(); ++i) {
      TBox* child = box->Child(i);
      if (!child) continue;
      if (child->Kind == bkCell && !child->Is(bfRowEnd) && !child->Is(bfMergedCont)) {
        const TCellBox& cell = *static_cast<TCellBox*>(child);
        const TTableCell* entry = cell.Entry();
        const auto it = std::find(rows.begin(), rows.end(), cell.Row);
        if (it != rows.end() && !(entry && entry->Merged)) {
          int32_t& h = heights[it - rows.begin()];
          h = std::max(h, child->Twips.Bottom - child->Twips.Top);
        }
      }
      stack.push_back(child);
    }
  }
  return heights;
}

}  // namespace

void MoveTableRows(std::vector<TRowDefinition>& rows, int32_t newLeft) {
  int32_t left = INT_MAX;
  for (const TRowDefinition& d : rows)
    if (d.Left != UndefinedProp) left = std::min(left, d.Left);
  if (left == INT_MAX) return;
  const int32_t shift = newLeft - left;
  for (TRowDefinition& d : rows) {
    d.Alignment = 0;
    if (d.Left != UndefinedProp) d.Left += shift;
    for (int32_t i = 0; i < d.CellCount(); ++i)
      if (d.Cells[i].RightEdge != UndefinedProp) d.Cells[i].RightEdge += shift;
  }
}

void ResizeTableRows(std::vector<TRowDefinition>& rows, const std::vector<int32_t>& laidOut, int32_t width,
                     int32_t newWidth, int32_t dy, int32_t maxHeight) {
  if (width > 0 && newWidth > 0 && newWidth != width)
    for (TRowDefinition& d : rows) {
      if (d.Left == UndefinedProp) continue;
      for (int32_t i = 0; i < d.CellCount(); ++i)
        if (d.Cells[i].RightEdge != UndefinedProp)
          d.Cells[i].RightEdge = d.Left + Scaled(d.Cells[i].RightEdge - d.Left, newWidth, width);
    }
  if (dy == 0) return;
  // Automatic heights count as laid out (they may all be automatic).
  std::vector<int32_t> heights(rows.size(), 0);
  int64_t sum = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    heights[k] = rows[k].Height != 0 ? std::abs(rows[k].Height) : (k < laidOut.size() ? laidOut[k] : 0);
    sum += heights[k];
  }
  if (sum <= 0) return;
  const int64_t to = std::max<int64_t>(sum + dy, 1);
  for (size_t k = 0; k < rows.size(); ++k) {
    if (heights[k] <= 0) continue;
    int32_t h = std::max(Scaled(heights[k], to, sum), 1);
    if (maxHeight > 0) h = std::min(h, maxHeight);
    rows[k].Height = rows[k].Height < 0 ? -h : h;
  }
}

void ColumnEdgeAfterDrag(TRowDefinition& d, int32_t edge, int32_t delta, uint8_t variant, const TXSpans* spans) {
  const int32_t last = d.CellCount() - 1;
  if (edge == INT_MIN || last < 0) return;
  const int32_t at = EdgeAt(d, edge);
  if (variant == 1) {
    // The edge and every edge right of it.
    for (int32_t i = edge; i <= last; ++i) SetEdge(d, i, EdgeAt(d, i) + delta);
    return;
  }
  if ((variant != 2 && variant != 3) || edge < 0 || edge >= last) {
    SetEdge(d, edge, at + delta);
    return;
  }
  // Both sides rescaled so that the row's outer edges stay: the cells of a
  // side (variant 3: those whose right edge lies in a selected span, all of
  // the side when none does) share the change in proportion to their
  // widths; the others keep theirs.
  std::vector<int32_t> widths(last + 1);
  for (int32_t i = 0; i <= last; ++i) widths[i] = d.Cells[i].RightEdge - CellLeft(d, i);
  const auto selected = [&](int32_t i) {
    if (variant != 3 || !spans) return false;
    for (const auto& [l, r] : *spans)
      if (d.Cells[i].RightEdge > l + 3 && d.Cells[i].RightEdge <= r + 3) return true;
    return false;
  };
  const auto share = [&](int32_t from, int32_t to, int32_t change) {
    std::vector<int32_t> chosen;
    for (int32_t i = from; i <= to; ++i)
      if (selected(i)) chosen.push_back(i);
    if (chosen.empty())
      for (int32_t i = from; i <= to; ++i) chosen.push_back(i);
    int64_t total = 0;
    for (int32_t i : chosen) total += std::max(widths[i], 0);
    if (total <= 0) {
      widths[chosen.back()] += change;
      return;
    }
    int32_t given = 0;
    for (size_t k = 0; k < chosen.size(); ++k) {
      const int32_t i = chosen[k];
      const int32_t part = k + 1 == chosen.size()
                               ? change - given
                               : static_cast<int32_t>(std::lround(double(std::max(widths[i], 0)) * change / total));
      widths[i] += part;
      given += part;
    }
  };
  share(0, edge, delta);
  share(edge + 1, last, -delta);
  const int32_t right = d.Cells[last].RightEdge;
  int32_t x = d.Left;
  for (int32_t i = 0; i <= edge; ++i) d.Cells[i].RightEdge = x += widths[i];
  x = right;
  for (int32_t i = last; i > edge; --i) {
    d.Cells[i].RightEdge = x;
    x -= widths[i];
  }
}

namespace {

// The cell of a row whose right edge is x (within 3 twips); -1 none.
int32_t CellWithRight(const TRowDefinition& d, int32_t x) {
  for (int32_t i = 0; i < d.CellCount(); ++i)
    if (std::abs(d.Cells[i].RightEdge - x) <= 3) return i;
  return -1;
}

// The rows (indexes) of the vertical merge that cell i of row k belongs to.
std::pair<int32_t, int32_t> MergeRows(const std::vector<TRowDefinition>& rows, int32_t k, int32_t i) {
  const int32_t right = rows[k].Cells[i].RightEdge;
  int32_t first = k, last = k;
  for (int32_t r = k, c = i; r > 0 && !rows[r].Cells[c].MergeFirst;) {
    const int32_t above = CellWithRight(rows[r - 1], right);
    if (above < 0 || !rows[r - 1].Cells[above].Merged) break;
    first = --r;
    c = above;
  }
  for (int32_t r = k + 1; r < static_cast<int32_t>(rows.size()); ++r) {
    const int32_t below = CellWithRight(rows[r], right);
    if (below < 0 || !rows[r].Cells[below].Merged || rows[r].Cells[below].MergeFirst) break;
    last = r;
  }
  return {first, last};
}

}  // namespace

uint8_t AllowedBorderVariant(const std::vector<TRowDefinition>& rows, const std::vector<bool>& listed,
                             int32_t reference, uint8_t variant, int32_t delta) {
  if (variant != 1 && variant != 2 && variant != 3) return variant;
  // The side that changes: right of the edge when the table grows, else
  // the side the border moves towards.
  const bool rightSide = variant == 1 || delta > 0;
  bool merged = false;
  for (int32_t k = 0; k < static_cast<int32_t>(rows.size()); ++k) {
    if (k >= static_cast<int32_t>(listed.size()) || !listed[k]) continue;
    const TRowDefinition& d = rows[k];
    for (int32_t i = 0; i < d.CellCount(); ++i) {
      const bool onSide = rightSide ? CellLeft(d, i) >= reference - 3 : d.Cells[i].RightEdge <= reference + 3;
      if (!onSide || !d.Cells[i].Merged) continue;
      merged = true;
      const auto [first, last] = MergeRows(rows, k, i);
      for (int32_t r = first; r <= last; ++r)
        if (r >= static_cast<int32_t>(listed.size()) || !listed[r]) return 0;
    }
  }
  if (variant == 1 || !merged) return variant;
  // Shared between the sides, merged cells need rows with the same outer
  // edges.
  int32_t left = INT_MIN, right = INT_MIN;
  for (int32_t k = 0; k < static_cast<int32_t>(rows.size()); ++k) {
    if (k >= static_cast<int32_t>(listed.size()) || !listed[k] || rows[k].CellCount() == 0) continue;
    const TRowDefinition& d = rows[k];
    const int32_t r = d.Cells[d.CellCount() - 1].RightEdge;
    if (left == INT_MIN) {
      left = d.Left;
      right = r;
    } else if (std::abs(d.Left - left) > 3 || std::abs(r - right) > 3) {
      return 0;
    }
  }
  return variant;
}

bool TDocForm::SelectedSpansOfRows(const std::vector<int32_t>& rows, TXSpans& spans) {
  TDoc& doc = *FDoc;
  spans.clear();
  if (!DocSelection(doc).HasSelection() || !DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection) ||
      !DocSelection(doc).SelectionWithinOneTable())
    return false;
  const std::vector<int32_t> cells = DocTables(doc).GetSelectedCellStarts();
  bool first = true;
  for (int32_t rowEnd : rows) {
    TXSpans here;
    for (int32_t p : cells) {
      if (DocTables(doc).GetRowEndPar(p) != rowEnd) continue;
      int32_t l = 0, r = 0;
      DocTables(doc).GetCellXBounds(p, l, r);
      here.emplace_back(l, r);
    }
    std::sort(here.begin(), here.end());
    if (first) {
      spans = here;
      first = false;
    } else if (here != spans) {
      spans.clear();
      return false;
    }
  }
  return !spans.empty();
}

bool TDocForm::TablePress(const TDocHitInfo& hit, TPoint point) {
  if (hit.OnTableMoveHandle || hit.OnTableResizeHandle) return TableHandlePress(hit, point);
  if (hit.InsertMark.Kind) return InsertMarkPress(hit);
  return TableBorderPress(hit, point);
}

bool TDocForm::TableHandlePress(const TDocHitInfo& hit, TPoint point) {
  if (!hit.Table || hit.Table->Kind != bkTable || !hit.Table->Page) return false;
  TDoc& doc = *FDoc;
  TTableBox& table = *static_cast<TTableBox*>(hit.Table);
  std::vector<TTableRow*> rows;
  TTextRange range;
  DocTables(doc).GetTableRows(table.FirstPar, rows, range);
  int32_t left = INT_MAX, right = INT_MIN, cells = 0;
  for (const TTableRow* row : rows) {
    const TRowDefinition& d = row->Def;
    if (d.Left != UndefinedProp) left = std::min(left, d.Left);
    cells = std::max(cells, d.CellCount());
    for (int32_t i = 0; i < d.CellCount(); ++i)
      if (d.Cells[i].RightEdge != UndefinedProp) right = std::max(right, d.Cells[i].RightEdge);
  }
  if (rows.empty() || left == INT_MAX || right == INT_MIN) return false;
  TBorderDragState& b = Drags().Border;
  b = TBorderDragState{};
  b.Handle = hit.OnTableMoveHandle ? 1 : 2;
  b.Cell = &table;
  b.Offset = hit.DragOffset;
  b.Start = b.Line = ClientToDoc(TPoint{point.X + b.Offset.X, point.Y + b.Offset.Y});
  b.PlainMinX = b.PlainMaxX = b.Line.X;
  b.MinY = b.MaxY = b.Line.Y;
  const TPoint o = table.GetDocPixelOrigin();
  b.Table = TRect{o.X + table.OutlinePx.Left, o.Y + table.OutlinePx.Top, o.X + table.OutlinePx.Right,
                  o.Y + table.OutlinePx.Bottom};
  b.NewLeft = b.Left = left;
  if (b.Handle == 1) {
    // A centred or right-aligned table (or one the draft view keeps in
    // the column) stands away from its stored left edge: the move starts
    // from where it is seen, so that it does not jump when it becomes
    // left-aligned.
    for (int i = 0; i < table.ChildCount(); ++i) {
      const TBox* child = table.Child(i);
      if (!child || child->Kind != bkCell || (child->Flags & (bfRowEnd | bfMergedCont))) continue;
      const TCellBox& cell = *static_cast<const TCellBox*>(child);
      if (!cell.Row || cell.EntryIndex != 0 || cell.Row->Def.Left == UndefinedProp) continue;
      const int32_t seen = cell.Twips.Left - table.Margins.Left;
      b.NewLeft = b.Left = left + (seen - cell.Row->Def.Left);
      break;
    }
  }
  b.NewWidth = b.Width = right - left;
  b.NewHeight = b.Height = DocView(doc).PixelsToTwips(b.Table.Bottom - b.Table.Top);
  b.Rows = {range.Start.Pos.Par};
  const TRect& page = table.Page->Pixels;
  // The right edge may reach the page's right edge.
  b.PlainMaxX = b.Line.X + std::max(0, page.Right - b.Table.Right);
  if (b.Handle == 1) {
    // The left edge may reach the page's left edge; the table stays where
    // it is vertically.
    b.PlainMinX = b.Line.X - std::max(0, b.Table.Left - page.Left);
  } else {
    // No cell narrower than 180 twips, no table lower than 180 twips, and
    // a page's height more at most.
    b.PlainMinX = b.Line.X - DocView(doc).TwipsToPixelsX(std::max(0, b.Width - cells * MinTableCell));
    b.MinY = b.Line.Y - DocView(doc).TwipsToPixelsY(std::max(0, b.Height - MinTableCell));
    const TPageParams* params = PageParamsOf(&table);
    b.PageHeight = params ? params->PageHeight : 0;
    const int32_t room = params && params->PageHeightZoomed > 0 ? params->PageHeightZoomed : page.Bottom - page.Top;
    b.MaxY = std::max(b.MinY + room, b.Line.Y);
  }
  HideDocCaret();
  Flags |= dfBorderDrag;
  SetMouseCapture(true);
  InvertBorderLine();
  return true;
}

bool TDocForm::InsertMarkPress(const TDocHitInfo& hit) {
  const TTableInsertMark& mark = hit.InsertMark;
  if (!mark.Kind || !hit.Table || hit.Table->Kind != bkTable) return false;
  TDoc& doc = *FDoc;
  std::vector<TTableRow*> rows;
  TTextRange range;
  DocTables(doc).GetTableRows(static_cast<TTableBox*>(hit.Table)->FirstPar, rows, range);
  if (rows.empty()) return true;
  TTableHotSpot spot;
  spot.Kind = mark.Kind;
  spot.TablePar = range.Start.Pos.Par;
  if (mark.Kind == 1) {
    // A copy of the row above the mark (of the first row above the table,
    // of the last row when the mark names none).
    auto it = std::find(rows.begin(), rows.end(), mark.Row);
    if (it == rows.end()) it = rows.end() - 1;
    spot.RefRow = *it;
    spot.BeforeRow = mark.Above ? *it : (it + 1 != rows.end() ? *(it + 1) : nullptr);
  } else {
    for (const TTableRow* row : rows)
      if (row->Def.CellCount() >= MaxRowCells) {
        ShowColumnLimitMessage();
        return true;
      }
    spot.X = mark.EdgeTwips;
  }
  if (DocState(doc).CheckReadOnly()) return true;
  DocTables(doc).Tables.HotSpot = spot;
  DocState(doc).DoSimpleOperation(ocInsertRowAtRowEnd);
  GetMainWindowService().MarkUiDirty();
  Invalidate();
  return true;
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
  const int32_t par = cell.RowEndPar;
  const TSize canvas = DocView(doc).GetGeometry().Canvas;
  if (b.BorderKind == 7) {
    // The row may shrink to nothing and grow by a page.
    b.Rows = {par};
    b.CellTop = cellOrigin.Y;
    b.MinY = cellOrigin.Y;
    const TPageParams* params = PageParamsOf(&cell);
    const int32_t room = params && params->TextHeightPx > 0 ? DocView(doc).ApplyZoom(params->TextHeightPx) : canvas.cy;
    b.MaxY = std::max(b.MinY + room, b.Line.Y);
  } else {
    const TRowDefinition& d = cell.Row->Def;
    b.Reference = b.BorderKind == 4 ? CellLeft(d, cell.EntryIndex) : d.Cells[cell.EntryIndex].RightEdge;
    // Every row of the table that has the edge (of a cell selection, the
    // rows it touches), with the rows tied to it by a vertical merge beside
    // the edge.
    std::vector<int32_t> pars;
    std::vector<TRowDefinition> defs;
    {
      std::vector<TTableRow*> rows;
      TTextRange range;
      DocTables(doc).GetTableRows(par, rows, range);
      for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < DocCore(doc).ParCount(); ++p)
        if (DocTables(doc).IsRowEndPar(p) && DocTables(doc).GetTableRow(p)) {
          pars.push_back(p);
          defs.push_back(DocTables(doc).GetTableRow(p)->Def);
        }
    }
    std::vector<int32_t> touched;
    if (DocSelection(doc).HasSelection() && DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection))
      for (int32_t p : DocTables(doc).GetSelectedCellStarts()) touched.push_back(DocTables(doc).GetRowEndPar(p));
    std::vector<bool> listed(pars.size(), false);
    int32_t leftLimit = INT_MIN, rightLimit = INT_MAX;
    for (int32_t k = 0; k < static_cast<int32_t>(pars.size()); ++k) {
      if (!touched.empty() && std::find(touched.begin(), touched.end(), pars[k]) == touched.end()) continue;
      const TRowDefinition& rd = defs[k];
      const int32_t edge = EdgeIndex(rd, b.Reference);
      if (edge == INT_MIN) continue;
      listed[k] = true;
      for (int32_t i : {edge, edge + 1})
        if (i >= 0 && i < rd.CellCount() && rd.Cells[i].Merged) {
          const auto [first, last] = MergeRows(defs, k, i);
          for (int32_t r = first; r <= last; ++r) listed[r] = true;
        }
    }
    for (int32_t k = 0; k < static_cast<int32_t>(pars.size()); ++k) {
      if (!listed[k]) continue;
      b.Rows.push_back(pars[k]);
      const TRowDefinition& rd = defs[k];
      const int32_t edge = EdgeIndex(rd, b.Reference);
      if (edge == INT_MIN) continue;
      if (edge >= 0) leftLimit = std::max(leftLimit, CellLeft(rd, edge));
      if (edge + 1 < rd.CellCount()) rightLimit = std::min(rightLimit, rd.Cells[edge + 1].RightEdge);
    }
    if (b.Rows.empty()) return false;
    // No cell narrower than 180 twips on either side; the canvas's edges
    // where no cell lies.
    b.PlainMinX = leftLimit == INT_MIN
                      ? 0
                      : b.Line.X - DocView(doc).TwipsToPixelsX(std::max(0, b.Reference - (leftLimit + MinTableCell)));
    b.PlainMaxX = rightLimit == INT_MAX
                      ? canvas.cx
                      : b.Line.X + DocView(doc).TwipsToPixelsX(std::max(0, rightLimit - MinTableCell - b.Reference));
  }
  HideDocCaret();
  Flags |= dfBorderDrag;
  SetMouseCapture(true);
  InvertBorderLine();
  return true;
}

void TDocForm::LimitBorderDragScroll(TPoint& origin) {
  const TBorderDragState& b = Drags().Border;
  const TPoint now = DocView(*FDoc).ViewOrigin;
  origin.X =
      std::clamp(origin.X, std::min(now.X, b.PlainMinX - 20), std::max(now.X, b.PlainMaxX - Areas.DocWidth + 20));
  // A column border moves sideways only.
  if (!b.Handle && b.BorderKind != 7)
    origin.Y = now.Y;
  else
    origin.Y = std::clamp(origin.Y, std::min(now.Y, b.MinY - 50), std::max(now.Y, b.MaxY - Areas.DocHeight + 50));
}

void TDocForm::InvertBorderLine() {
  TBorderDragState& b = Drags().Border;
  TCanvas& c = Canvas();
  const TRect area = Areas.Doc;
  const TPoint at = DocToClient(b.Line);
  const int32_t thick = std::max(ScaleByDpi(1), 1);
  if (b.Handle) {
    // The table's frame moved or resized to the line.
    const int32_t dx = b.Line.X - b.Start.X, dy = b.Line.Y - b.Start.Y;
    TRect r = b.Table;
    if (b.Handle == 1) {
      r.Left += dx;
      r.Right += dx;
    } else {
      r.Right += dx;
      r.Bottom += dy;
    }
    const TPoint tl = DocToClient(TPoint{r.Left, r.Top}), br = DocToClient(TPoint{r.Right, r.Bottom});
    InvertFrameRect(c, TRect{tl.X - 2, tl.Y - 2, br.X + 2, br.Y + 2});
    b.Drawn = !b.Drawn;
    return;
  }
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
  const TSize canvas = DocView(doc).GetGeometry().Canvas;
  if (b.BorderKind != 7 && (shift & ssCtrl)) {
    minX = 0;
    maxX = canvas.cx;
  } else if (b.BorderKind != 7 && (shift & ssShift)) {
    maxX = canvas.cx;
  }
  TPoint line = ClientToDoc(TPoint{point.X + b.Offset.X, point.Y + b.Offset.Y});
  if (b.Handle == 1) {
    // The left edge snaps to the grid and the margin.
    line.Y = b.Line.Y;
    line.X = std::clamp(line.X, b.PlainMinX, b.PlainMaxX);
    b.NewLeft = line.X == b.Start.X
                    ? b.Left
                    : SnapToUnitGrid(b.Left + DocView(doc).PixelsToTwips(line.X - b.Start.X), INT_MIN, {0}, true);
    const int32_t x = b.Start.X + DocView(doc).TwipsToPixelsX(b.NewLeft - b.Left);
    line.X = std::clamp(x, b.PlainMinX, b.PlainMaxX);
    if (line.X != x) b.NewLeft = b.Left + DocView(doc).PixelsToTwips(line.X - b.Start.X);
  } else if (b.Handle == 2) {
    line.X = std::clamp(line.X, b.PlainMinX, b.PlainMaxX);
    line.Y = std::clamp(line.Y, b.MinY, b.MaxY);
    // An axis the pointer left where it was keeps its size.
    b.NewWidth = line.X == b.Start.X
                     ? b.Width
                     : SnapToUnitGrid(b.Width + DocView(doc).PixelsToTwips(line.X - b.Start.X), INT_MIN, {}, true);
    b.NewHeight = line.Y == b.Start.Y
                      ? b.Height
                      : SnapToUnitGrid(b.Height + DocView(doc).PixelsToTwips(line.Y - b.Start.Y), INT_MIN, {}, true);
    const int32_t x = b.Start.X + DocView(doc).TwipsToPixelsX(b.NewWidth - b.Width);
    const int32_t y = b.Start.Y + DocView(doc).TwipsToPixelsY(b.NewHeight - b.Height);
    line.X = std::clamp(x, b.PlainMinX, b.PlainMaxX);
    line.Y = std::clamp(y, b.MinY, b.MaxY);
    if (line.X != x) b.NewWidth = b.Width + DocView(doc).PixelsToTwips(line.X - b.Start.X);
    if (line.Y != y) b.NewHeight = b.Height + DocView(doc).PixelsToTwips(line.Y - b.Start.Y);
  } else if (b.BorderKind == 7) {
    line.X = b.Line.X;
    line.Y = std::clamp(line.Y, b.MinY, b.MaxY);
    const int32_t height = SnapToUnitGrid(DocView(doc).PixelsToTwips(line.Y - b.CellTop), INT_MIN, {}, true);
    line.Y = b.CellTop + DocView(doc).TwipsToPixelsY(std::max(height, 0));
  } else {
    line.Y = b.Line.Y;
    line.X = std::clamp(line.X, minX, maxX);
    const int32_t edge = b.Reference + DocView(doc).PixelsToTwips(line.X - b.Start.X);
    std::vector<int32_t> edges;
    if (b.Cell && static_cast<TCellBox*>(b.Cell)->Row) {
      const TRowDefinition& d = static_cast<TCellBox*>(b.Cell)->Row->Def;
      for (int32_t i = -1; i < d.CellCount(); ++i)
        if (EdgeAt(d, i) != b.Reference) edges.push_back(EdgeAt(d, i));
    }
    const int32_t snapped = SnapToUnitGrid(edge, INT_MIN, edges, true);
    line.X = std::clamp(b.Start.X + DocView(doc).TwipsToPixelsX(snapped - b.Reference), minX, maxX);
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
  if (b.Line == b.Start || b.Rows.empty() || DocState(doc).CheckReadOnly()) return;
  TRowsFormatRequest request;
  if (b.Handle) {
    if (b.Handle == 1 ? b.NewLeft == b.Left : (b.NewWidth == b.Width && b.NewHeight == b.Height)) return;
    TTextRange range;
    DocTables(doc).GetTableRows(b.Rows.front(), request.Rows, range);
    for (const TTableRow* row : request.Rows) request.Defs.push_back(row->Def);
    if (b.Handle == 1) {
      MoveTableRows(request.Defs, b.NewLeft);
    } else {
      ResizeTableRows(request.Defs, LaidOutHeights(doc, request.Rows), b.Width, b.NewWidth, b.NewHeight - b.Height,
                      b.PageHeight);
    }
  } else if (b.BorderKind == 7) {
    TTableRow* row = DocTables(doc).GetTableRow(b.Rows.front());
    if (!row) return;
    TRowDefinition d = row->Def;
    const int32_t height = std::max(DocView(doc).PixelsToTwips(b.Line.Y - b.CellTop), 0);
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
    // shares the change between the cells on both sides (only the
    // selected ones when the selection spans the same columns in every
    // row).  A variant that would tear a vertical merge from rows outside
    // the drag moves the one edge within its plain limits.
    const uint8_t asked = (shift & ssShift) ? 1 : (shift & ssCtrl) ? 2 : 0;
    std::vector<TTableRow*> all;
    TTextRange table;
    DocTables(doc).GetTableRows(b.Rows.front(), all, table);
    std::vector<TRowDefinition> defs;
    std::vector<bool> listed;
    for (TTableRow* row : all) {
      defs.push_back(row->Def);
      bool in = false;
      for (int32_t p : b.Rows) in = in || DocTables(doc).GetTableRow(p) == row;
      listed.push_back(in);
    }
    int32_t lineX = b.Line.X;
    int32_t delta = DocView(doc).PixelsToTwips(lineX - b.Start.X);
    uint8_t variant = AllowedBorderVariant(defs, listed, b.Reference, asked, delta);
    TXSpans spans;
    if (variant == 2 && SelectedSpansOfRows(b.Rows, spans)) variant = 3;
    if (variant == 0) {
      lineX = std::clamp(lineX, b.PlainMinX, b.PlainMaxX);
      delta = DocView(doc).PixelsToTwips(lineX - b.Start.X);
    }
    if (delta == 0) return;
    for (int32_t p : b.Rows) {
      TTableRow* row = DocTables(doc).GetTableRow(p);
      if (!row) continue;
      TRowDefinition d = row->Def;
      ColumnEdgeAfterDrag(d, EdgeIndex(d, b.Reference), delta, variant, &spans);
      request.Rows.push_back(row);
      request.Defs.push_back(d);
    }
  }
  if (request.Rows.empty()) return;
  TTextRange range;
  DocTables(doc).GetTableRange(b.Rows.front(), range);
  request.Par = range.Start.Pos.Par;
  DocState(doc).DoDataOperation(ocFormatTableRows, &request);
}
