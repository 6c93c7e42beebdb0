// Floating shapes under the mouse: a press selects a shape (Shift or Ctrl
// toggles it among the selected ones) and drags the selected shapes to a
// new place, where they are anchored at the nearest line; a press on a
// handle of a selected shape resizes the selected shapes.  The outlines
// follow the pointer, drawn by inversion; the release applies the drag as
// one undo step.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/shapes/ShapeOperations.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/boxes/ShapeLayout.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "document/model/text/Line.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/controls/DragDrop.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/docwindow/objects/ObjectDrags.h"

namespace {

// A double click on an inline picture selects it and opens its format (the
// line format for a horizontal line).
bool InlineObjectDoubleClick(TDocForm& form, const TDocHitInfo& hit) {
  // Returning false tells ObjectDoubleClick that nothing was done; a true result means the double
  // click is used up, even when no format command is run.
  if (hit.BesideLine || !hit.OnInlineObject || !hit.InlineObject || !form.Doc()) return false;
  TDoc& doc = *form.Doc();
  // The selection is rebuilt only when it is not already this one object, compared by the start
  // position of its first item.
  if (!DocSelection(doc).IsSingleObjectSelected() ||
      !(DocSelection(doc).Selection->GetItem(0)->Start.Pos == hit.ObjectPos.Pos)) {
    DocSelection(doc).ClearSelection(0);
    SelectInlineObject(form, hit, false);
  }
  // In a read-only document the picture is still selected, but no format command runs.
  if (!DocState(doc).IsReadOnly())
    RunDocWindowCommand(hit.InlineObject->IsHorizontalRule() ? cmdHorizontalLineFormat : cmdPictureFormat);
  return true;
}

TRect OffsetRect(const TRect& r, int32_t dx, int32_t dy) {
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// Compares by address, so the pointer may belong to a shape that has left the list; nothing is
// read through it here.
bool IsSelected(const TDoc& doc, const TShape* shape) {
  return std::find(DocObjects(doc).SelectedShapes.begin(), DocObjects(doc).SelectedShapes.end(), shape) !=
         DocObjects(doc).SelectedShapes.end();
}

// The index of the page whose shape list holds the shape; -1 none.
int32_t PageOfShape(TDoc& doc, const TShape* shape) {
  // Walks the shape lists from page 0 up and stops at the first hit. Callers turn -1 into page 0
  // where they need a page to start from, or compare it as it is.
  const int32_t count = GetPageCount(doc);
  for (int32_t i = 0; i < count; ++i) {
    TPage* page = GetPage(doc, i);
    if (page && page->Shapes && page->Shapes->IndexOf(const_cast<TShape*>(shape)) >= 0) return i;
  }
  return -1;
}

// The paragraph and character of the line nearest to a point of the page
// (document pixels), vertical distance first: main-text lines outside
// tables, or the edited header's or footer's.  False when the page has none.
bool NearestAnchorLine(TDoc& doc, TPage& page, TPoint d, const TShape& shape, int32_t& par, int32_t& offset) {
  // The two areas are exclusive: while a header or footer is being edited, main-text lines are not
  // candidates, and the other way round.
  const TAreaSet areas = DocSections(doc).EditedHeaderFooter ? AreaBit(akHeaderFooter) : AreaBit(akMain);
  TPooledList lines(page.GetLines(areas));
  if (!lines.Get()) return false;
  const TLine* best = nullptr;
  // Starting at INT_MAX lets the first line that passes the filters below become the best so far.
  int32_t bestV = INT_MAX, bestH = INT_MAX;
  for (int32_t i = 0; i < lines->Count(); ++i) {
    const TLine* line = static_cast<const TLine*>(lines->Items(i));
    if (!line || !line->Par || !line->Box) continue;
    // Lines inside a table cell are never candidates, nor are those of hidden paragraphs, so a
    // drop over a table anchors at the nearest line outside it.
    if (static_cast<TBox*>(line->Box)->GetCellBox()) continue;
    if (DocText(doc).IsParHidden(line->Par->GetIndex())) continue;
    const TPoint o = GetDocViewService().LineBoxOrigin(doc, *line);
    const int32_t top = o.Y + DocView(doc).TwipsToPixelsY(line->Y);
    // At least one pixel high, so that a line whose height rounds to 0 at a small zoom still has a
    // span the point can fall in.
    const int32_t bottom = top + std::max(DocView(doc).TwipsToPixelsY(line->Height), 1);
    const int32_t left = o.X + LineXToPixels(line->XBefore(0), DocZoom(doc).Zoom);
    const int32_t right = o.X + LineXToPixels(line->XBefore(line->Count), DocZoom(doc).Zoom);
    // The bottom is exclusive: with top 100 and bottom 120, Y = 90 gives 10, Y = 119 gives 0 and Y
    // = 120 gives 1. A point inside the line's height has distance 0.
    const int32_t v = d.Y < top ? top - d.Y : d.Y >= bottom ? d.Y - bottom + 1 : 0;
    const int32_t h = d.X < left ? left - d.X : d.X > right ? d.X - right : 0;
    // Horizontal distance only breaks ties, for example between lines side by side in two columns.
    // Both tests are strict, so of two equally near lines the earlier one in the list stays.
    if (v < bestV || (v == bestV && h < bestH)) {
      best = line;
      bestV = v;
      bestH = h;
    }
  }
  if (!best) return false;
  TPar& p = *best->Par;
  par = p.GetIndex();
  // Returning the present offset makes the target equal to the current anchor, so a drag near the
  // shape's own paragraph does not count as an anchor change in ApplyShapeMove.
  if (shape.AnchorPar == &p) {
    // Its own paragraph: the anchor stays where it is.
    offset = shape.AnchorOffset;
  } else if (DocView(doc).ViewMode == vmPrintLayout && p.GetLineCount() > 0) {
    // A paragraph that starts on another page is anchored at this page's
    // first line of it.
    const TLine* first = static_cast<const TLine*>(p.Lines->Items(0));
    // A first line that has no box counts as elsewhere too. The offset is then the first character
    // of the nearest line found above, otherwise 0, the start of the paragraph.
    const bool elsewhere = !first->Box || static_cast<const TBox*>(first->Box)->Page != &page;
    offset = elsewhere ? best->FirstChar : 0;
  } else {
    // Outside print layout, or for a paragraph without lines, the anchor goes to the start of the
    // paragraph.
    offset = 0;
  }
  return true;
}

// The visible page under a point (document pixels); -1 none.
int32_t VisiblePageAt(TDoc& doc, TPoint d) {
  const int32_t count = GetPageCount(doc);
  // Both ends are clamped to real page indexes, so a document without pages skips the loop.
  for (int32_t i = std::max(DocView(doc).GetFirstVisiblePage(), 0);
       i <= std::min(DocView(doc).GetLastVisiblePage(), count - 1); ++i) {
    TPage* p = GetPage(doc, i);
    if (!p) break;
    const TRect& r = p->Pixels;
    // Right and bottom are exclusive, so a point on the border of two touching pages belongs to
    // one of them. A point in the gap between pages matches none and gives -1.
    if (d.X >= r.Left && d.X < r.Right && d.Y >= r.Top && d.Y < r.Bottom) return i;
  }
  return -1;
}

// The alignment a draft-view drop gives a shape of a width at a left edge
// in a column (twips): right when the right edge is nearest, centred when
// the middle is nearer than the left, else left.
uint8_t DraftAlignment(int32_t left, int32_t width, int32_t columnLeft, int32_t columnRight) {
  // In a column from 0 to 9000, a shape 2000 wide at left 6500 has distances 6500 (left), 500
  // (right) and 3000 (middle), giving 3; at left 3000 they are 3000, 4000 and 500, giving 2. A tie
  // goes to the left: at 1750 both left and middle are 1750 away, giving 1.
  const int32_t toLeft = std::abs(left - columnLeft);
  const int32_t toRight = std::abs(columnRight - (left + width));
  const int32_t toMiddle = std::abs((columnLeft + columnRight) / 2 - (left + width / 2));
  if (toRight < toLeft && toRight < toMiddle) return 3;
  return toMiddle < toLeft ? 2 : 1;
}

}  // namespace

// Gives positions for the shape's leading edge, not the page's own lines: page start, first
// margin, centred, ending at the second margin, ending at the page end. A page of 12240 with
// margins of 1440 and a shape of 2880 gives 0, 1440, 4680, 7920 and 9360. ShapeMoveStep uses it
// for both axes, with the body's top and bottom as margins for the vertical one.
std::vector<int32_t> ShapeSnapEdges(int32_t pageSize, int32_t marginBefore, int32_t marginAfter, int32_t extent) {
  return {0, marginBefore, (pageSize - extent) / 2, pageSize - marginAfter - extent, pageSize - extent};
}

// The state is created at first use and owned by the form. RemoveObjectOverlays and
// KeepObjectOverlays test FDrags themselves, so that painting a form that has seen no drag does
// not create it.
TObjectDrags& TDocForm::Drags() {
  if (!FDrags) FDrags = std::make_unique<TObjectDrags>();
  return *FDrags;
}

// Inverting the same rectangles a second time restores the pixels. Outlines must therefore hold
// exactly what is on the screen, in client coordinates, and this must run before a step puts new
// rectangles in the list.
void TDocForm::RemoveObjectOverlays() {
  if (!FDrags) return;
  TObjectDrags& d = *FDrags;
  for (const TRect& r : d.Outlines) InvertFrameRect(Canvas(), r);
  d.Outlines.clear();
  // With Drawn cleared, the next step draws its outline even if the pointer has not moved. Border
  // is left out because InvertBorderLine keeps its own flag.
  d.Move.Drawn = d.Resize.Drawn = d.Picture.Drawn = false;
  if (d.Border.Drawn) InvertBorderLine();
}

// Works as a pair around a paint: the call with true sets the overlays aside without touching the
// screen, the call with false inverts them again on the newly painted pixels. Inverting before the
// paint as well would be wasted, and leaving the lists in place would let RemoveObjectOverlays
// invert pixels that no longer show an outline.
void TDocForm::KeepObjectOverlays(bool beforePaint) {
  if (!FDrags) return;
  TObjectDrags& d = *FDrags;
  if (beforePaint) {
    d.KeptOutlines.swap(d.Outlines);
    d.Outlines.clear();
    d.KeptBorder = d.Border.Drawn;
    d.Border.Drawn = false;
    return;
  }
  // The Drawn flags of Move and Resize are not changed by either call, so after the pair they
  // still agree with the outlines on the screen.
  d.Outlines.swap(d.KeptOutlines);
  d.KeptOutlines.clear();
  for (const TRect& r : d.Outlines) InvertFrameRect(Canvas(), r);
  if (d.KeptBorder && !d.Border.Drawn) InvertBorderLine();
  d.KeptBorder = false;
}

// Tries the targets in a fixed order and stops at the first that takes the press: wrap points, the
// anchor mark, a resize handle, a floating shape, then the table handles and borders. True means
// the press is used up. A drag begins by setting its flag and capturing the mouse; nothing in the
// document moves until the release.
bool TDocForm::ObjectPress(const TDocHitInfo& hit, TShiftState shift, TPoint point) {
  if (WrapPointPress(hit, shift)) return true;
  if (hit.OnAnchorMark && !DocObjects(*FDoc).SelectedShapes.empty()) {
    // The anchor mark: the selected shapes are anchored where it is
    // dropped.
    Drags().Anchor = TAnchorDragState{};
    Press.DragStart = point;
    Flags |= dfAnchorDrag;
    SetMouseCapture(true);
    return true;
  }
  if (hit.ShapeHandle && hit.HandleShape) {
    TShapeResizeState& r = Drags().Resize;
    r = TShapeResizeState{};
    r.Shape = hit.HandleShape;
    r.Handle = hit.ShapeHandle;
    // A shape found in no page list is treated as lying on page 0.
    r.Page = std::max(PageOfShape(*FDoc, r.Shape), 0);
    // The pointer's distance from the edges the handle moves.
    TPage* page = GetPage(*FDoc, r.Page);
    const TPoint origin = page ? TPoint{page->Pixels.Left, page->Pixels.Top} : TPoint{};
    const TRect pr = r.Shape->GetPixelRect();
    const TPoint tl = DocToClient(TPoint{origin.X + pr.Left, origin.Y + pr.Top});
    const TPoint br = DocToClient(TPoint{origin.X + pr.Right, origin.Y + pr.Bottom});
    const uint8_t h = r.Handle;
    // Handles 1, 4 and 6 move the left edge, 3, 5 and 8 the right one; 1 to 3 move the top and 6
    // to 8 the bottom. With the left edge at 100 and the press at 103 the offset is -3, so a
    // pointer at 123 puts the edge at 120 and the edge does not jump to the pointer. An axis the
    // handle does not move gets 0.
    r.Offset.X = (h == 1 || h == 4 || h == 6) ? tl.X - point.X : (h == 3 || h == 5 || h == 8) ? br.X - point.X : 0;
    r.Offset.Y = h <= 3 ? tl.Y - point.Y : h >= 6 ? br.Y - point.Y : 0;
    Press.DragStart = point;
    Flags |= dfShapeResize;
    SetMouseCapture(true);
    return true;
  }
  // A press inside the text selection is not taken as a shape press, even over a floating shape;
  // it is passed on with the inline shapes.
  if (!hit.Shape || !hit.Shape->IsFloating() || hit.InSelection) return TablePress(hit, point);
  TDoc& doc = *FDoc;
  TShape* shape = hit.Shape;
  const bool toggle = (shift & (ssShift | ssCtrl)) != 0;
  const bool lastSelected = !DocObjects(doc).SelectedShapes.empty() && DocObjects(doc).SelectedShapes.back() == shape;
  // A plain press on a shape that is already selected leaves the whole list alone, so several
  // shapes can be dragged together. A plain press on another shape replaces the list, and Shift or
  // Ctrl adds or removes just this one.
  if (!(lastSelected && !toggle)) {
    auto& selected = DocObjects(doc).SelectedShapes;
    const auto it = std::find(selected.begin(), selected.end(), shape);
    if (toggle) {
      if (it != selected.end())
        selected.erase(it);
      else
        selected.push_back(shape);
    } else if (it == selected.end()) {
      selected = {shape};
    }
  }
  {
    // The caret goes to the shape's paragraph; the shapes stay selected.
    TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
    TPushedMode keepView(DocCore(doc), mfKeepView);
    TPushedMode quiet(DocCore(doc), mfQuietSelection);
    // With Ctrl the text selection is kept along with the shapes.
    if (!(shift & ssCtrl)) DocSelection(doc).ClearSelection(0);
    // The caret stays where it is when it is already in the anchor paragraph, or when that
    // paragraph has no valid index.
    if (shape->AnchorPar && shape->AnchorPar->GetIndex() != DocSelection(doc).Caret.Pos.Par &&
        shape->AnchorPar->GetIndex() >= 0) {
      TCaretPos at{};
      at.Pos = MakePos(shape->AnchorPar->GetIndex(), 0);
      at.Line = LineNotLocated;
      PlaceCaretAt(at);
    }
  }
  // A shape wrapped tight or through, clicked alone, shows its wrap points
  // for editing when the option asks for it; a shape no longer selected so
  // stops.
  TViewGeometry& g = DocView(doc).GetGeometry();
  if (DocObjects(doc).SelectedShapes.size() == 1 && (GeneralOptions.FlagsDOff & 0x8) &&
      (DocObjects(doc).SelectedShapes.front()->Props.WrapKind == wkTight ||
       DocObjects(doc).SelectedShapes.front()->Props.WrapKind == wkThrough))
    g.WrapEditShape = DocObjects(doc).SelectedShapes.front();
  ForgetWrapEditShape(doc);
  HideDocCaret();
  GetMainWindowService().MarkUiDirty();
  Invalidate();
  // Toggling off the last selected shape leaves nothing to drag; the press is still used up, but
  // no drag starts.
  if (DocObjects(doc).SelectedShapes.empty()) return true;
  TShapeMoveState& m = Drags().Move;
  m = TShapeMoveState{};
  m.Shape = shape;
  m.Page = hit.Caret.Page >= 0 ? hit.Caret.Page : std::max(PageOfShape(doc, shape), 0);
  // -1 means that no new anchor has been found yet; ApplyShapeMove then keeps the anchor.
  m.TargetPar = -1;
  if (TPage* page = GetPage(doc, m.Page)) {
    const TPoint d = ClientToDoc(point);
    const TRect pr = shape->GetPixelRect();
    // The pointer's distance from the shape's top-left corner. Pressed at 230 from the page's left
    // on a shape at 200, Grab.X is 30, and a pointer at 330 later gives a left edge of 300.
    m.Grab = TPoint{d.X - page->Pixels.Left - pr.Left, d.Y - page->Pixels.Top - pr.Top};
  }
  Press.DragStart = point;
  Flags = (Flags | dfShapeMove) & ~dfDragAnnounced;
  SetMouseCapture(true);
  return true;
}

bool TDocForm::ObjectDoubleClick(const TDocHitInfo& hit) {
  if (!hit.ShapeHandle && !(hit.Shape && hit.Shape->IsFloating()) && !hit.OnAnchorMark) {
    // On a cell border nothing more happens; an insertion mark inserts
    // once more.
    if (hit.BorderKind && !hit.InsertMark.Kind) return true;
    if (InsertMarkPress(hit)) return true;
    return InlineObjectDoubleClick(*this, hit);
  }
  // A shape outside the selection becomes the only selected one; a selected shape keeps the
  // others, so the command finds the whole group.
  if (hit.Shape && !IsSelected(*FDoc, hit.Shape)) DocObjects(*FDoc).SelectedShapes = {hit.Shape};
  RunDocWindowCommand(cmdPictureFormat);
  return true;
}

// ---------------------------------------------------------------------------
// Steps

void TDocForm::ShapeMoveStep(TShiftState shift, TPoint point) {
  TDoc& doc = *FDoc;
  TShapeMoveState& m = Drags().Move;
  if (!m.Shape) return;
  // INT_MIN in Left marks a press that has not yet become a drag. It stays until the pointer
  // passes the threshold, and ApplyShapeMove ignores a state that still has it, so a click with a
  // slight tremble moves nothing.
  if (m.Left == INT_MIN) {
    if (!BeyondDragThreshold(Press.DragStart, point)) return;
    m.Left = m.Shape->Rectangle.Left;
    m.Top = m.Shape->Rectangle.Top;
  } else {
    StartAutoScroll(point, shift);
  }
  if (FCursorShown != 59) ShowCursor(59);
  const TPoint d = ClientToDoc(point);
  // The page under the pointer, else the one of the drag.
  int32_t pageIndex = m.Page;
  const int32_t count = GetPageCount(doc);
  for (int32_t i = std::max(DocView(doc).GetFirstVisiblePage(), 0);
       i <= std::min(DocView(doc).GetLastVisiblePage(), count - 1); ++i) {
    TPage* p = GetPage(doc, i);
    if (!p) break;
    const TRect& r = p->Pixels;
    if (d.X >= r.Left && d.X < r.Right && d.Y >= r.Top && d.Y < r.Bottom) {
      pageIndex = i;
      break;
    }
  }
  TPage* page = GetPage(doc, pageIndex);
  if (!page) return;
  TPlacementFrame frame;
  const bool framed = GetShapePlacementFrame(*m.Shape, frame);
  const int32_t width = m.Shape->Rectangle.Width(), height = m.Shape->Rectangle.Height();
  // Both are relative to the page under the pointer, so the shape keeps its place under the mouse
  // when the drag crosses to another page.
  int32_t left = DocView(doc).PixelsToTwips(d.X - page->Pixels.Left - m.Grab.X);
  int32_t top = DocView(doc).PixelsToTwips(d.Y - page->Pixels.Top - m.Grab.Y);
  if (framed) {
    // With a frame, the page edges, margins and centred place attract the shape besides the grid;
    // without one, just the grid does.
    left = SnapToUnitGrid(left, INT_MIN, ShapeSnapEdges(frame.PageWidth, frame.MarginLeft, frame.MarginRight, width),
                          true);
    top = SnapToUnitGrid(top, INT_MIN, ShapeSnapEdges(frame.PageHeight, frame.BodyTop, frame.BodyBottom, height), true);
  } else {
    left = SnapToUnitGrid(left, INT_MIN, {}, true);
    top = SnapToUnitGrid(top, INT_MIN, {}, true);
  }
  // The anchor follows the line nearest to the new top-left corner; a
  // shape in a table cell or a header keeps its anchor.
  int32_t targetPar = -1, targetOffset = 0;
  if (!framed || (!frame.InTable && !frame.HeaderFooterArea)) {
    const TPoint corner{page->Pixels.Left + DocView(doc).TwipsToPixelsX(left),
                        page->Pixels.Top + DocView(doc).TwipsToPixelsY(top)};
    NearestAnchorLine(doc, *page, corner, *m.Shape, targetPar, targetOffset);
  }
  uint8_t align = m.Align;
  if (DocView(doc).ViewMode != vmPrintLayout && framed) {
    // The draft view shows one of three alignments instead of a free position. In a column from 0
    // to 9000, a shape 2000 wide jumps to 7000 for right and 3500 for centred; for left the
    // snapped position is kept.
    align = DraftAlignment(left, width, frame.ColumnLeft, frame.ColumnRight);
    if (align == 3) left = frame.ColumnRight - width;
    if (align == 2) left = (frame.ColumnLeft + frame.ColumnRight - width) / 2;
  }
  const bool pageChanged = pageIndex != m.Page;
  // Leaving early when nothing visible has changed spares the outlines a needless removal and
  // redraw at each small pointer move.
  if (m.Drawn && !pageChanged && left == m.Left && top == m.Top && targetPar == m.TargetPar &&
      targetOffset == m.TargetOffset && align == m.Align)
    return;
  RemoveObjectOverlays();
  const bool targetChanged = targetPar != m.TargetPar || targetOffset != m.TargetOffset;
  // Read from the page lists, which do not change during the drag, whereas m.Page is the page the
  // pointer has reached. Selected shapes on other pages get no outline here, though ApplyShapeMove
  // moves them by the same distance.
  const int32_t fromPage = PageOfShape(doc, m.Shape);
  m.Page = pageIndex;
  m.Left = left;
  m.Top = top;
  m.TargetPar = targetPar;
  m.TargetOffset = targetOffset;
  m.Align = align;
  if (targetChanged) {
    // The anchor symbol moves to the line the anchor would go to.
    DocView(doc).GetGeometry().AnchorTargetPar = targetPar;
    DocView(doc).GetGeometry().AnchorTargetOffset = targetOffset;
    Invalidate();
  }
  // The outlines of the selected shapes of the dragged shape's page, moved
  // with it.
  const int32_t dx = left - m.Shape->Rectangle.Left, dy = top - m.Shape->Rectangle.Top;
  for (TShape* s : DocObjects(doc).SelectedShapes) {
    if (PageOfShape(doc, s) != fromPage) continue;
    const TRect r = DocView(doc).TwipsRectToPixels(OffsetRect(s->Rectangle, dx, dy));
    const TPoint tl = DocToClient(TPoint{page->Pixels.Left + r.Left, page->Pixels.Top + r.Top});
    const TPoint br = DocToClient(TPoint{page->Pixels.Left + r.Right, page->Pixels.Top + r.Bottom});
    Drags().Outlines.push_back(TRect{tl.X, tl.Y, br.X, br.Y});
  }
  for (const TRect& r : Drags().Outlines) InvertFrameRect(Canvas(), r);
  m.Drawn = true;
}

// The size a resize handle gives a shape of the dragged size (w, h): the
// same factors.
static void ScaledSize(const TShape& s, const TShapeResizeState& r, int32_t& w, int32_t& h) {
  // With a dragged shape going from 2000 x 1000 to 3000 x 1000, a shape of 1000 x 400 becomes 1500
  // x 400. The sides count as at least 1, which keeps the division valid for a flat shape, and the
  // product is taken in 64 bits because two large sides multiplied can exceed 32.
  const int32_t sw = std::max(s.Rectangle.Width(), 1), sh = std::max(s.Rectangle.Height(), 1);
  const int32_t dw = std::max(r.StartWidth, 1), dh = std::max(r.StartHeight, 1);
  w = static_cast<int32_t>(int64_t(sw) * r.Width / dw);
  h = static_cast<int32_t>(int64_t(sh) * r.Height / dh);
}

void TDocForm::ShapeResizeStep(TShiftState shift, TPoint point) {
  TDoc& doc = *FDoc;
  TShapeResizeState& r = Drags().Resize;
  if (!r.Shape) return;
  // INT_MIN in Width marks a resize that has not passed the threshold. The starting size is
  // recorded here, before any change, because ScaledSize divides by it.
  if (r.Width == INT_MIN) {
    if (!BeyondDragThreshold(Press.DragStart, point)) return;
    r.StartWidth = r.Width = r.Shape->Rectangle.Width();
    r.StartHeight = r.Height = r.Shape->Rectangle.Height();
  } else {
    StartAutoScroll(point, shift);
  }
  TPage* page = GetPage(doc, r.Page);
  if (!page) return;
  // Adding the offset taken at the press turns the pointer into the place of the edge being
  // dragged.
  const TPoint d = ClientToDoc(TPoint{point.X + r.Offset.X, point.Y + r.Offset.Y});
  const int32_t x = DocView(doc).PixelsToTwips(d.X - page->Pixels.Left),
                y = DocView(doc).PixelsToTwips(d.Y - page->Pixels.Top);
  const TRect& rect = r.Shape->Rectangle;
  const uint8_t h = r.Handle;
  int32_t width = rect.Width(), height = rect.Height();
  // The opposite edge stays fixed: with a left edge at 1000, a right edge at 3000 and handle 4
  // dragged to 600, the width becomes 2400. The size is worked out from the unchanged rectangle at
  // each step, not from the last outline.
  if (h == 1 || h == 4 || h == 6) width = rect.Right - x;
  if (h == 3 || h == 5 || h == 8) width = x - rect.Left;
  if (h <= 3) height = rect.Bottom - y;
  if (h >= 6) height = y - rect.Top;
  // An axis that the handle does not change is not snapped, so a side handle leaves an off-grid
  // height alone.
  if (width != rect.Width()) width = SnapToUnitGrid(width, INT_MIN, {}, true);
  if (height != rect.Height()) height = SnapToUnitGrid(height, INT_MIN, {}, true);
  // Dragging past the opposite edge gives a negative size; it stops at the minimum instead of
  // flipping the shape.
  width = std::max(width, MinShapeSide);
  height = std::max(height, MinShapeSide);
  if (r.Drawn && width == r.Width && height == r.Height) return;
  RemoveObjectOverlays();
  r.Width = width;
  r.Height = height;
  // The dragged shape's lock decides for all selected shapes, here and in ApplyShapeResize, so
  // that the outlines match the result.
  const bool lock = r.Shape->Props.GetProp(spLockAspectRatio) == 1;
  for (TShape* s : DocObjects(doc).SelectedShapes) {
    // Each shape is outlined on its own page, unlike in a move, where the outlines go to the page
    // under the pointer.
    const int32_t index = PageOfShape(doc, s);
    TPage* p = GetPage(doc, index);
    if (!p) continue;
    int32_t w = 0, hh = 0;
    ScaledSize(*s, r, w, hh);
    const TRect pr = DocView(doc).TwipsRectToPixels(GetResizedShapeRect(s->Rectangle, h, w, hh, lock));
    const TPoint tl = DocToClient(TPoint{p->Pixels.Left + pr.Left, p->Pixels.Top + pr.Top});
    const TPoint br = DocToClient(TPoint{p->Pixels.Left + pr.Right, p->Pixels.Top + pr.Bottom});
    Drags().Outlines.push_back(TRect{tl.X, tl.Y, br.X, br.Y});
  }
  for (const TRect& o : Drags().Outlines) InvertFrameRect(Canvas(), o);
  r.Drawn = true;
}

// ---------------------------------------------------------------------------
// Releases

void TDocForm::ApplyShapeMove() {
  TDoc& doc = *FDoc;
  // The state is copied and reset before the first return, so an abandoned or refused drag leaves
  // nothing behind for the next one.
  TShapeMoveState m = Drags().Move;
  Drags().Move = TShapeMoveState{};
  TShape* dragged = m.Shape;
  // The dragged shape may have been toggled off by the very press that began the drag; then
  // nothing is applied.
  if (!dragged || m.Left == INT_MIN || !IsSelected(doc, dragged)) return;
  const int32_t dx = m.Left - dragged->Rectangle.Left, dy = m.Top - dragged->Rectangle.Top;
  const int32_t anchorPar = dragged->AnchorPar ? dragged->AnchorPar->GetIndex() : -1;
  const bool anchorMoves = m.TargetPar >= 0 && (m.TargetPar != anchorPar || m.TargetOffset != dragged->AnchorOffset);
  const bool draft = DocView(doc).ViewMode != vmPrintLayout;
  const bool alignChanges = draft && m.Align != dragged->Props.GetProp(spPosH);
  const bool pageChanges = m.Page != PageOfShape(doc, dragged);
  // A shape brought back to where it was adds no operation, and the read-only check is not
  // reached.
  if (dx == 0 && dy == 0 && !anchorMoves && !alignChanges && !pageChanges) return;
  if (DocState(doc).CheckReadOnly()) return;
  std::vector<TShape*> shapes;
  TFormatShapesData data;
  for (TShape* s : DocObjects(doc).SelectedShapes) {
    if (!s->IsFloating()) continue;
    TPlacementFrame frame;
    if (!GetShapePlacementFrame(*s, frame)) continue;
    if (!draft) {
      // The operation gets changed copies; the shape's own properties are not altered here.
      // Setting both positions to 0 drops an alignment such as centred, which would otherwise take
      // precedence over the dragged offsets.
      TShapeProps copy = s->Props;
      copy.SetProp(spPosH, 0);
      copy.SetProp(spPosV, 0);
      // Offsets from the margins stay true wherever the anchor goes.
      if (anchorMoves && !frame.InTable && !frame.HeaderFooterArea) {
        copy.SetProp(spPosRelH, 0);
        copy.SetProp(spPosRelV, 0);
      }
      s->DraggedRectangle = StoreShapePosition(OffsetRect(s->Rectangle, dx, dy), frame, copy);
      // In print layout Props runs parallel to shapes: both grow once for each shape that gets
      // this far. In the other views Props stays empty and PosH carries the alignment.
      data.Props.push_back(copy);
    }
    shapes.push_back(s);
  }
  if (shapes.empty()) return;
  // One anchor serves all the shapes; when it does not move, it is the dragged shape's present
  // one.
  data.Anchor = anchorMoves ? MakePos(m.TargetPar, m.TargetOffset) : MakePos(anchorPar, dragged->AnchorOffset);
  data.PosH = m.Align;
  uint8_t kind = fsmMove;
  TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
  // DraggedRectangle carries the new place just for the duration of the operation, so it is
  // emptied again.
  for (TShape* s : shapes) s->DraggedRectangle = TRect{};
}

void TDocForm::ApplyShapeResize() {
  TDoc& doc = *FDoc;
  TShapeResizeState r = Drags().Resize;
  Drags().Resize = TShapeResizeState{};
  if (!r.Shape || r.Width == INT_MIN) return;
  // Compared with the size at the start of the drag, so pulling a handle back to where it began
  // changes nothing.
  if (r.Width == r.StartWidth && r.Height == r.StartHeight) return;
  if (DocState(doc).CheckReadOnly()) return;
  const bool lock = r.Shape->Props.GetProp(spLockAspectRatio) == 1;
  std::vector<TShape*> shapes;
  for (TShape* s : DocObjects(doc).SelectedShapes) {
    if (!s->IsFloating()) continue;
    int32_t w = 0, h = 0;
    ScaledSize(*s, r, w, h);
    const TRect to = GetResizedShapeRect(s->Rectangle, r.Handle, w, h, lock);
    const TRect& from = s->Rectangle;
    const TRect& stored = s->Props.Position;
    // When all four stored edges are set, each moves by as much as its laid-out edge, which keeps
    // whatever base they are measured from. Stored 500 to 2500 with a laid-out right edge going
    // from 3940 to 4440 and the left one still gives 500 to 3000. If one edge is INT_MIN there is
    // nothing to shift, and the position is worked out from the frame.
    if (stored.Left != INT_MIN && stored.Top != INT_MIN && stored.Right != INT_MIN && stored.Bottom != INT_MIN) {
      s->DraggedRectangle = TRect{stored.Left + to.Left - from.Left, stored.Top + to.Top - from.Top,
                                  stored.Right + to.Right - from.Right, stored.Bottom + to.Bottom - from.Bottom};
    } else {
      TPlacementFrame frame;
      if (!GetShapePlacementFrame(*s, frame)) continue;
      // StoreShapePosition needs properties to work with, but this copy is dropped: a resize
      // passes no Props to the operation.
      TShapeProps copy = s->Props;
      s->DraggedRectangle = StoreShapePosition(to, frame, copy);
    }
    shapes.push_back(s);
  }
  if (shapes.empty()) return;
  uint8_t kind = fsmResize;
  TFormatShapesData data;
  TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
  for (TShape* s : shapes) s->DraggedRectangle = TRect{};
}

void TDocForm::AnchorDragStep(TShiftState shift, TPoint point) {
  TDoc& doc = *FDoc;
  TAnchorDragState& a = Drags().Anchor;
  // The first selected shape stands for all of them: its anchor is the starting point and the one
  // compared at the release.
  TShape* shape = DocObjects(doc).SelectedShapes.empty() ? nullptr : DocObjects(doc).SelectedShapes.front();
  if (!shape || !shape->AnchorPar) return;
  if (!a.Started) {
    if (!BeyondDragThreshold(Press.DragStart, point)) return;
    a.Started = true;
    // Starting from the present anchor means that moving about near the same line changes nothing
    // and causes no repaint.
    a.TargetPar = shape->AnchorPar->GetIndex();
    a.TargetOffset = shape->AnchorOffset;
  } else {
    StartAutoScroll(point, shift);
  }
  if (FCursorShown != 60) ShowCursor(60);
  const TPoint d = ClientToDoc(point);
  // While a header or footer is edited the page is fixed, wherever the pointer goes; otherwise it
  // is the visible page under it.
  const int32_t pageIndex = DocSections(doc).EditedHeaderFooter ? DocSections(doc).EditedPage : VisiblePageAt(doc, d);
  TPage* page = GetPage(doc, pageIndex);
  if (!page) return;
  int32_t par = -1, offset = 0;
  // With no suitable line on the page the last target stays, so a release there still uses it.
  if (!NearestAnchorLine(doc, *page, d, *shape, par, offset)) return;
  if (par == a.TargetPar && offset == a.TargetOffset) return;
  a.TargetPar = par;
  a.TargetOffset = offset;
  // The symbol follows the pointer from line to line.
  DocView(doc).GetGeometry().AnchorTargetPar = par;
  DocView(doc).GetGeometry().AnchorTargetOffset = offset;
  Invalidate();
  GetMainWindowService().MarkUiDirty();
}

void TDocForm::ApplyAnchorDrag() {
  TDoc& doc = *FDoc;
  const TAnchorDragState a = Drags().Anchor;
  Drags().Anchor = TAnchorDragState{};
  TShape* first = DocObjects(doc).SelectedShapes.empty() ? nullptr : DocObjects(doc).SelectedShapes.front();
  if (!a.Started || !first || !first->AnchorPar || a.TargetPar < 0) return;
  // Dropping the mark back at the original anchor adds no operation.
  if (a.TargetPar == first->AnchorPar->GetIndex() && a.TargetOffset == first->AnchorOffset) return;
  if (DocState(doc).CheckReadOnly()) return;
  std::vector<TShape*> shapes;
  for (TShape* s : DocObjects(doc).SelectedShapes)
    if (s->IsFloating()) shapes.push_back(s);
  if (shapes.empty()) return;
  TFormatShapesData data;
  // Set before the frame is asked for, since the frame is looked up at this position.
  data.Anchor = MakePos(a.TargetPar, a.TargetOffset);
  // The shapes stay where they stand: offsets from the anchor's line or
  // box (or its cell) are measured again from the new anchor's.
  TPlacementFrame target;
  if (DocView(doc).ViewMode == vmPrintLayout && GetPlacementFrameAt(doc, data.Anchor, target)) {
    for (TShape* s : shapes) {
      TShapeProps copy = s->Props;
      // The rectangle goes in unchanged while the frame is the new anchor's, so the offsets change
      // and the place on the page does not. In other views, or when no frame is found, the
      // operation receives the anchor alone.
      s->DraggedRectangle = StoreShapePosition(s->Rectangle, target, copy);
      data.Props.push_back(copy);
    }
  }
  uint8_t kind = fsmAnchor;
  TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
  for (TShape* s : shapes) s->DraggedRectangle = TRect{};
}
