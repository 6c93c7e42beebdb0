// Floating shapes in the box layout.
#include "document/layout/boxes/ShapeLayout.h"

#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"

namespace {

bool IsDraft(const TDoc& doc) { return DocView(doc).ViewMode == vmDraft || DocView(doc).ViewMode == vmDraftWrapped; }

int32_t AnchorIndex(const TShape& shape) { return shape.AnchorPar ? shape.AnchorPar->GetIndex() : -1; }

// The shape's anchor lies in the paragraphs of the cell the line box is in;
// outside cells: not in a table.
bool BelongsTo(TBox& lineBox, const TShape& shape) {
  TDoc& doc = *lineBox.Doc;
  const int32_t anchor = AnchorIndex(shape);
  TBox* cell = lineBox.GetCellBox();
  if (cell && cell->Kind == bkCell) {
    const TTextRange& r = static_cast<TCellBox*>(cell)->CellRange;
    return anchor >= r.Start.Pos.Par && anchor <= r.End.Pos.Par;
  }
  return anchor < 0 || !DocTables(doc).IsTablePar(anchor);
}

// Gathers what ResolveShapePosition needs to place a shape anchored in paragraph par of this line
// box: page size, margins, body limits, view, area and the box's own inner frame. The box offsets
// are the box's origin, which callers add to positions inside tables.
TPlacementFrame MakeFrame(TBox& lineBox, int32_t par) {
  TDoc& doc = *lineBox.Doc;
  TPage& page = *lineBox.Page;
  TPlacementFrame f;
  f.PageWidth = page.Width();
  f.PageHeight = page.Height();
  if (const TSection* s = page.Section) {
    const TPageParams& g = s->PageParams;
    // With mirrored margins the sides change places on odd page indexes: margins of 1800 left and
    // 1200 right become 1200 and 1800 on page index 1.
    const bool swap = g.MirrorMargins && page.PageIndex % 2 == 1;
    f.MarginLeft = swap ? g.RightMargin : g.LeftMargin;
    f.MarginRight = swap ? g.LeftMargin : g.RightMargin;
    f.MarginTop = g.TopMargin;
    f.MarginBottom = g.BottomMargin;
  }
  f.BodyTop = page.GetBodyTop();
  f.BodyBottom = page.GetBodyBottomMargin();
  f.PageIndex = page.PageIndex;
  f.InTable = DocTables(doc).IsTablePar(par);
  f.DraftView = IsDraft(doc);
  f.HeaderFooterArea = lineBox.AreaKind == akHeaderFooter;
  f.FooterArea = lineBox.IsInFooterArea();
  f.BoxInnerWidth = lineBox.GetTextWidth(par);
  f.BoxInnerLeft = lineBox.Margins.Left;
  f.BoxInnerTop = lineBox.Margins.Top;
  const TPoint origin = lineBox.GetOriginTwips(TPoint{}, nullptr);
  f.BoxOffsetX = origin.X;
  f.BoxOffsetY = origin.Y;
  // The box's fill position stands in for the anchor line's top while that line is being placed.
  // Callers that ask about a line already placed overwrite it with the line's own Y.
  f.AnchorLineY = lineBox.FillPos;
  const TPar& p = *DocCore(doc).GetPar(par);
  const int32_t left = ParFormatGetProp(p.Format, ppLeftIndent);
  const int32_t right = ParFormatGetProp(p.Format, ppRightIndent);
  f.LeftIndent = left == UndefinedProp ? 0 : left;
  f.RightIndent = right == UndefinedProp ? 0 : right;
  f.ColumnLeft = 0;
  f.ColumnRight = f.BoxInnerWidth;
  return f;
}

// A rectangle of the source size at the origin when the shape has no
// stored position.
TRect SourceRect(const TShapeProps& props) {
  // INT32_MIN in any edge marks the position as unset. The size then comes from the picture and
  // its percent scale, at least 1: a width of 2000 at 50 percent gives 1000.
  TRect r = props.Position;
  if (r.Left == INT32_MIN || r.Top == INT32_MIN || r.Right == INT32_MIN || r.Bottom == INT32_MIN) {
    const int32_t w = props.PictureWidth * std::max(props.ScaleX, 1) / 100;
    const int32_t h = props.PictureHeight * std::max(props.ScaleY, 1) / 100;
    r = Rect(0, 0, w, h);
  }
  return r;
}

}  // namespace

bool PageHoldsShape(const TPage& page, const TShape* shape) {
  return page.Shapes && page.Shapes->IndexOf(const_cast<TShape*>(shape)) >= 0;
}

// The rectangles that text in this line box must flow around, relative to the top left corner of
// its text area inside the margins. Shape rectangles are kept in page coordinates, so the origin
// is subtracted: a left edge at 3000 with the origin at 1440 becomes 1560.
std::vector<TRect> CollectWrapRects(TBox& lineBox, int32_t par) {
  std::vector<TRect> out;
  TPage& page = *lineBox.Page;
  const int32_t width = lineBox.GetTextWidth(par);
  const TPoint origin = lineBox.GetOriginTwips(TPoint{lineBox.Margins.Left, lineBox.Margins.Top}, nullptr);
  for (int i = 0; page.Shapes && i < page.Shapes->Count(); ++i) {
    TShape& shape = *static_cast<TShape*>(page.Shapes->Items(i));
    const int32_t kind = shape.GetWrapKind();
    if (kind == wkNone || kind == wkInline || !BelongsTo(lineBox, shape)) continue;
    TRect r = shape.Rectangle;
    r = Rect(r.Left - origin.X, r.Top - origin.Y, r.Right - origin.X, r.Bottom - origin.Y);
    // Only a shape that stands over the box's width (with its distances)
    // is in the way.
    if (r.Right + shape.Props.GetProp(spWrapDistRight) / EmuPerTwip <= 0 ||
        r.Left - shape.Props.GetProp(spWrapDistLeft) / EmuPerTwip >= width)
      continue;
    const TRect wrap = GetShapeWrapRect(r, width, kind, shape.Props);
    if (wrap.Bottom <= 0 || wrap.Right <= 0 || wrap.Left >= width) continue;
    // An outline gives one rectangle per band instead of a single block. Bands are in units of 8
    // twips from the shape's top left corner, so a band edge at 10 lies 80 twips in.
    if ((kind == wkTight || kind == wkThrough) && shape.Props.HasWrapPolygon()) {
      for (const TRect& b : shape.GetWrapBands())
        out.push_back(Rect(r.Left + b.Left * 8, r.Top + b.Top * 8, r.Left + b.Right * 8, r.Top + b.Bottom * 8));
    } else {
      out.push_back(wrap);
    }
  }
  // The drop caps the line box holds.
  for (int i = 0; i < lineBox.ChildCount(); ++i) {
    const TBox& b = *lineBox.Child(i);
    if (!(b.Flags & bfDropCap)) continue;
    const TPoint o = b.GetOriginTwips(TPoint{}, nullptr);
    out.push_back(Rect(o.X - origin.X, o.Y - origin.Y, o.X - origin.X + b.Width(), o.Y - origin.Y + b.Height()));
  }
  return out;
}

// Puts the floating shapes anchored in this line on the page of the line box and answers whether
// any was added. Shapes already on the page are passed over, so a second call for the same line
// adds nothing and answers false. CollectWrapRects sees the new shapes from then on.
bool PlaceAnchoredShapes(TBox& lineBox, const TLine& line) {
  TPage& page = *lineBox.Page;
  TPar& par = *line.Par;
  if (!par.FloatingShapes || par.FloatingShapes->Count() == 0) return false;
  const int32_t p = par.GetIndex();
  bool placed = false;
  for (int i = 0; i < par.FloatingShapes->Count(); ++i) {
    TShape* shape = TShape::FromHandle(static_cast<uint32_t>(par.FloatingShapes->IntItem(i)));
    if (!shape || !shape->IsFloating() || shape->AnchorPar != &par) continue;
    // An empty line counts as one character long, so a shape anchored at its only offset is still
    // found.
    if (shape->AnchorOffset < line.FirstChar || shape->AnchorOffset >= line.FirstChar + std::max(line.Count, 1))
      continue;
    if (PageHoldsShape(page, shape)) continue;
    if (page.DeferredShapes && page.DeferredShapes->IndexOf(shape) >= 0) continue;
    const TPlacementFrame frame = MakeFrame(lineBox, p);
    TRect r = ResolveShapePosition(SourceRect(shape->Props), frame, shape->Props, &shape->ResolvedAlignment);
    // In a table the resolved position is relative to the box, while the page's list holds page
    // coordinates.
    if (frame.InTable)
      r = Rect(r.Left + frame.BoxOffsetX, r.Top + frame.BoxOffsetY, r.Right + frame.BoxOffsetX,
               r.Bottom + frame.BoxOffsetY);
    // The draft views stack shapes: one that meets a shape of the page
    // goes down below it.
    for (bool moved = frame.DraftView; moved;) {
      moved = false;
      for (int k = 0; k < page.Shapes->Count(); ++k) {
        const TRect& other = static_cast<const TShape*>(page.Shapes->Items(k))->Rectangle;
        if (RectsMeet(r, other)) {
          r = Rect(r.Left, other.Bottom, r.Right, other.Bottom + r.Height());
          moved = true;
        }
      }
    }
    // Inside the box's width, and (outside cells and footers) the page's
    // height.
    const int32_t left = frame.BoxOffsetX, right = frame.BoxOffsetX + lineBox.Width();
    // The right edge is corrected first and the left edge last, so a shape wider than the box
    // starts at the box's left edge and overhangs on the right. In a box from 1000 to 6000, a
    // shape at 5000 to 7000 moves to 4000 to 6000.
    if (r.Right > right) r = Rect(r.Left - (r.Right - right), r.Top, right, r.Bottom);
    if (r.Left < left) r = Rect(left, r.Top, r.Right + (left - r.Left), r.Bottom);
    if (!frame.InTable && !frame.FooterArea) {
      // The same order vertically: a shape taller than the page ends up with its top at 0 and
      // keeps its height.
      if (r.Bottom > page.Height()) r = Rect(r.Left, r.Top - (r.Bottom - page.Height()), r.Right, page.Height());
      if (r.Top < 0) r = Rect(r.Left, 0, r.Right, r.Bottom - r.Top);
    }
    shape->Rectangle = r;
    shape->WaitingInBox = false;
    // Bands worked out before the rectangle changed must no longer count as valid.
    shape->Flags &= static_cast<uint8_t>(~sfWrapBandsValid);
    page.Shapes->Add(shape);
    placed = true;
  }
  return placed;
}

// Judges by the line that holds the anchor offset, not by the page's shape list. The answer is
// false when that line is in no box or no line covers the offset.
bool IsShapeAnchorOnPage(const TPage& page, const TShape& shape) {
  if (!shape.AnchorPar || !shape.AnchorPar->Lines) return false;
  const TList& lines = *shape.AnchorPar->Lines;
  for (int i = 0; i < lines.Count(); ++i) {
    const TLine& l = *static_cast<const TLine*>(lines.Items(i));
    if (shape.AnchorOffset < l.FirstChar || shape.AnchorOffset >= l.FirstChar + std::max(l.Count, 1)) continue;
    const TBox* box = static_cast<const TBox*>(l.Box);
    return box && box->Page == &page;
  }
  return false;
}

// The frame for a shape whose anchor line is already placed. On false the frame is left untouched.
bool GetShapePlacementFrame(TShape& shape, TPlacementFrame& frame) {
  if (!shape.AnchorPar) return false;
  TLine* line = shape.GetAnchorLine();
  if (!line || !line->Box) return false;
  TBox& box = *static_cast<TBox*>(line->Box);
  if (!box.Page || !box.Doc) return false;
  frame = MakeFrame(box, shape.AnchorPar->GetIndex());
  frame.AnchorLineY = line->Y;
  return true;
}

bool GetPlacementFrameAt(TDoc& doc, const TTextPos& at, TPlacementFrame& frame) {
  if (at.Par < 0 || at.Par >= DocCore(doc).ParCount()) return false;
  TPar& par = *DocCore(doc).GetPar(at.Par);
  TLine* line = nullptr;
  // Takes the last line that starts at or before the offset. With lines starting at 0, 40 and 80,
  // offset 55 gives the second, and an offset past the end gives the last.
  for (int32_t i = 0; i < par.GetLineCount(); ++i) {
    TLine* l = static_cast<TLine*>(par.Lines->Items(i));
    if (line && l->FirstChar > at.Offset) break;
    line = l;
  }
  if (!line || !line->Box) return false;
  TBox& box = *static_cast<TBox*>(line->Box);
  if (!box.Page || !box.Doc) return false;
  frame = MakeFrame(box, at.Par);
  frame.AnchorLineY = line->Y;
  return true;
}

// The shape's rectangle in page coordinates, with the frame filled in as well. False when the
// anchor line has no place on a page.
bool GetShapePageRect(TShape& shape, const TShapeProps& props, TPlacementFrame& frame, TRect& rect) {
  if (!GetShapePlacementFrame(shape, frame)) return false;
  // The call above has already established that the anchor line, its box and the page exist.
  const TPage& page = *static_cast<TBox*>(shape.GetAnchorLine()->Box)->Page;
  // A shape placed with a positive width keeps the rectangle that layout gave it, and props is
  // ignored.
  if (shape.IsFloating() && PageHoldsShape(page, &shape) && shape.Rectangle.Right > shape.Rectangle.Left) {
    rect = shape.Rectangle;
    return true;
  }
  // Otherwise the position is worked out from props alone, without the draft stacking and the
  // shifts into box and page that PlaceAnchoredShapes applies, so the two results can differ.
  rect = ResolveShapePosition(SourceRect(props), frame, props);
  if (frame.InTable)
    rect = Rect(rect.Left + frame.BoxOffsetX, rect.Top + frame.BoxOffsetY, rect.Right + frame.BoxOffsetX,
                rect.Bottom + frame.BoxOffsetY);
  return true;
}
