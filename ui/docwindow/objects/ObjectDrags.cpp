// The object drags of the document window: the steps and releases of the
// shape, picture and table drags, the scaling of an inline picture by its
// handles, and the keys of selected shapes (arrows nudge and resize, Tab
// goes from shape to shape).
#include "ui/docwindow/objects/ObjectDrags.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/shapes/ShapeOperations.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/boxes/ShapeLayout.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// A single side of INT_MIN makes the whole rectangle count as unknown. ShapeKey sets all four
// sides so on purpose, to turn StoredAt away from the stored offsets.
bool Defined(const TRect& r) {
  return r.Left != INT_MIN && r.Top != INT_MIN && r.Right != INT_MIN && r.Bottom != INT_MIN;
}

// For a positive c the quotient is rounded to the nearest whole number, halves away from zero: 7 /
// 2 gives 4 and -7 / 2 gives -4. The product is formed in 64 bits, and a zero divisor gives 0
// instead of a trap.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  const int64_t n = a * b;
  return static_cast<int32_t>((n >= 0) == (c > 0) ? (n + std::abs(c) / 2) / c : (n - std::abs(c) / 2) / c);
}

// The shape's stored position moved to stand at a rectangle of its page
// (twips): the stored offsets moved when they are known, else the offsets
// of its placement (the references of props mapped as stored).
bool StoredAt(TShape& shape, TShapeProps& props, const TRect& placed, TRect& stored) {
  // Must still be the rectangle of the old position, since each side is shifted by the distance
  // between it and the wanted one. A stored left of 100 with the shape at 1440 and wanted at 1460
  // becomes 120. The sides shift separately, so the same sum serves a move and a resize.
  const TRect& from = shape.Rectangle;
  if (Defined(props.Position)) {
    stored =
        TRect{props.Position.Left + placed.Left - from.Left, props.Position.Top + placed.Top - from.Top,
              props.Position.Right + placed.Right - from.Right, props.Position.Bottom + placed.Bottom - from.Bottom};
    return true;
  }
  TPlacementFrame frame;
  // Without a placement frame there is nothing to measure offsets from; stored is left as it was,
  // and the caller has to skip the shape.
  if (!GetShapePlacementFrame(shape, frame)) return false;
  stored = StoreShapePosition(placed, frame, props);
  return true;
}

}  // namespace

// Every pixel of the frame is inverted exactly once, because a second inversion would wipe it out.
// The top and bottom lines take the corners and the sides run between them; the tests keep a frame
// one pixel high to its top line and one a pixel wide to its left side.
void InvertFrameRect(TCanvas& c, const TRect& r) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  c.InvertRect(TRect{r.Left, r.Top, r.Right, r.Top + 1});
  if (r.Bottom - 1 > r.Top) c.InvertRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
  if (r.Bottom - 1 > r.Top + 1) {
    c.InvertRect(TRect{r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
    if (r.Right - 1 > r.Left) c.InvertRect(TRect{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
  }
}

int32_t PictureScaleOf(int32_t shownTwips, int32_t storedTwips) {
  if (storedTwips <= 0) return 100;
  // 3000 twips shown of 2000 stored give 150; 50 of 2000 round to 3 and are raised to the lower
  // limit of 5.
  return std::clamp(MulDivRound(shownTwips, 100, storedTwips), MinPictureScale, MaxPictureScale);
}

int32_t ShapeNudgeStepAt(uint32_t& start, uint32_t now) {
  if (start == 0) {
    // A tick count of 0 would read as no key held at the next call, so it is kept as 1.
    start = now ? now : 1;
    return ShapeNudgeStep;
  }
  // Tick counts wrap: their difference is taken modulo 2^31.
  const uint32_t held = (now - start) & 0x7FFFFFFFu;
  // Up to and including 2000 ms the step is 20 twips, beyond that 160.
  return held > ShapeNudgeBoostAfterMs ? ShapeNudgeStep * ShapeNudgeBoost : ShapeNudgeStep;
}

// ---------------------------------------------------------------------------
// Steps and releases

void TDocForm::ObjectDragStep(TShiftState shift, int32_t x, int32_t y) {
  const TPoint point{x, y};
  if (Flags & dfShapeMove) ShapeMoveStep(shift, point);
  if (Flags & dfShapeResize) ShapeResizeStep(shift, point);
  if (Flags & dfAnchorDrag) AnchorDragStep(shift, point);
  if (Flags & dfVertexDrag) VertexDragStep(point);
  // The picture's frame and a table's guide line scroll the view along
  // when the pointer leaves the document area.
  if (Flags & (dfPictureResize | dfBorderDrag)) StartAutoScroll(point, shift);
  if (Flags & dfPictureResize) PictureResizeStep(shift, point);
  if (Flags & dfBorderDrag) BorderDragStep(shift, point);
}

// Tests the flags handed in, not the member Flags, so the drag is applied whether or not the
// member still holds its bits. The redraw and the caret request follow even when nothing was
// changed; PictureHandlePress hid the caret.
void TDocForm::ObjectDragRelease(uint32_t flags, TShiftState shift) {
  if (flags & dfShapeMove) ApplyShapeMove();
  if (flags & dfShapeResize) ApplyShapeResize();
  if (flags & dfAnchorDrag) ApplyAnchorDrag();
  if (flags & dfVertexDrag) ApplyVertexDrag();
  if (flags & dfPictureResize) ApplyPictureResize();
  if (flags & dfBorderDrag) ApplyBorderDrag(shift);
  GetMainWindowService().MarkUiDirty();
  Invalidate();
  RequestShowCaret();
}

// ---------------------------------------------------------------------------
// Inline pictures

bool SelectInlineObject(TDocForm& form, const TDocHitInfo& hit, bool scroll) {
  if (!hit.OnInlineObject || !hit.InlineObject || !form.Doc()) return false;
  TDoc& doc = *form.Doc();
  const TTextPos at = hit.ObjectPos.Pos;
  DocSelection(doc).SelectInPar(at.Par, at.Offset, 1, 0);
  form.SelAnchor() = TCaretPos{at, 0, LineNotLocated};
  form.PlaceCaretAt(form.SelAnchor());
  if (scroll) {
    const TRect& c = hit.InlineObjectRect;
    // The hit rectangle is in client pixels, while the scrolling is given document pixels.
    const TPoint tl = form.ClientToDoc(TPoint{c.Left, c.Top}), br = form.ClientToDoc(TPoint{c.Right, c.Bottom});
    // Only as far as it takes: the picture is where the user looks.
    TPushedMode least(DocCore(doc), mfNoCaretScroll);
    DocSelection(doc).ScrollRectIntoView(TRect{tl.X, tl.Y, br.X, br.Y}, 0, false);
  }
  return true;
}

// Refuses before touching any state, so a false leaves the window as it was. Otherwise it records
// the picture, its frame and its limits and sets dfPictureResize, by which ObjectDragStep and
// ObjectDragRelease find the drag.
bool TDocForm::PictureHandlePress(const TDocHitInfo& hit, TPoint point) {
  if (!hit.InlineHandle || !hit.InlineObject || hit.InlineObject->IsHorizontalRule()) return false;
  TDoc& doc = *FDoc;
  HideDocCaret();
  TPictureResizeState& p = Drags().Picture;
  p = TPictureResizeState{};
  p.Picture = hit.InlineObject;
  p.Pos = hit.ObjectPos.Pos;
  p.Handle = hit.InlineHandle;
  const TRect& c = hit.InlineObjectRect;
  const TPoint tl = ClientToDoc(TPoint{c.Left, c.Top}), br = ClientToDoc(TPoint{c.Right, c.Bottom});
  const TShapeProps& props = p.Picture->Props;
  // The frame is the picture as shown, standing on the line's baseline.
  const TSize scale = p.Picture->GetScale();
  const int32_t shownW =
      DocView(doc).TwipsToPixelsX(static_cast<int32_t>(int64_t(props.PictureWidth) * scale.cx / 100));
  const int32_t shownH =
      DocView(doc).TwipsToPixelsY(static_cast<int32_t>(int64_t(props.PictureHeight) * scale.cy / 100));
  // The frame hangs on the left and bottom edges of the hit rectangle; if either shown side comes
  // to no pixels, that rectangle serves as it is. Fixed and Frame start equal, which
  // ApplyPictureResize reads as a picture not resized.
  p.Fixed = p.Frame =
      (shownW > 0 && shownH > 0) ? TRect{tl.X, br.Y - shownH, tl.X + shownW, br.Y} : TRect{tl.X, tl.Y, br.X, br.Y};
  const TPoint ftl = DocToClient(TPoint{p.Fixed.Left, p.Fixed.Top});
  const TPoint fbr = DocToClient(TPoint{p.Fixed.Right, p.Fixed.Bottom});
  const int64_t w = props.PictureWidth, h = props.PictureHeight;
  // Each minimum is at least one pixel and each maximum at least its minimum: std::clamp in
  // PictureResizeStep is undefined for limits the wrong way round.
  p.MinWidth = std::max(DocView(doc).TwipsToPixelsX(static_cast<int32_t>(w * MinPictureScale / 100)), 1);
  p.MaxWidth = std::max(DocView(doc).TwipsToPixelsX(static_cast<int32_t>(w * MaxPictureScale / 100)), p.MinWidth);
  p.MinHeight = std::max(DocView(doc).TwipsToPixelsY(static_cast<int32_t>(h * MinPictureScale / 100)), 1);
  p.MaxHeight = std::max(DocView(doc).TwipsToPixelsY(static_cast<int32_t>(h * MaxPictureScale / 100)), p.MinHeight);
  const uint8_t k = p.Handle;
  // Handles 1 to 3 lie along the top, 4 and 5 at the left and right, 6 to 8 along the bottom. The
  // offset keeps the edge from jumping to the pointer: an edge at 100 pressed at 103 gives -3, so
  // a pointer at 120 puts it at 117. An axis the handle does not move gets 0.
  p.Offset.X = (k == 1 || k == 4 || k == 6) ? ftl.X - point.X : (k == 3 || k == 5 || k == 8) ? fbr.X - point.X : 0;
  p.Offset.Y = k <= 3 ? ftl.Y - point.Y : k >= 6 ? fbr.Y - point.Y : 0;
  Flags |= dfPictureResize;
  SetMouseCapture(true);
  return true;
}

void TDocForm::PictureResizeStep(TShiftState /*shift*/, TPoint point) {
  TDoc& doc = *FDoc;
  TPictureResizeState& p = Drags().Picture;
  if (!p.Picture) return;
  RemoveObjectOverlays();
  const TPoint h = ClientToDoc(TPoint{point.X + p.Offset.X, point.Y + p.Offset.Y});
  const TShapeProps& props = p.Picture->Props;
  const uint8_t k = p.Handle;
  int32_t x = h.X, y = h.Y;
  // The opposite edge stays and the distance to it is limited, so the frame cannot turn over. With
  // Fixed from 100 to 300 and a minimum of 10, a left edge dragged to 350 has the distance -50,
  // which becomes 10 and puts it at 290.
  if (k == 1 || k == 4 || k == 6) x = p.Fixed.Right - std::clamp(p.Fixed.Right - x, p.MinWidth, p.MaxWidth);
  if (k == 3 || k == 5 || k == 8) x = p.Fixed.Left + std::clamp(x - p.Fixed.Left, p.MinWidth, p.MaxWidth);
  if (k <= 3) y = p.Fixed.Bottom - std::clamp(p.Fixed.Bottom - y, p.MinHeight, p.MaxHeight);
  if (k >= 6) y = p.Fixed.Top + std::clamp(y - p.Fixed.Top, p.MinHeight, p.MaxHeight);
  TRect f = p.Fixed;
  if (k == 1 || k == 4 || k == 6) f.Left = x;
  if (k == 3 || k == 5 || k == 8) f.Right = x;
  if (k <= 3) f.Top = y;
  if (k >= 6) f.Bottom = y;
  const bool corner = k == 1 || k == 3 || k == 6 || k == 8;
  const double shownHeight = double(props.PictureHeight) * props.ScaleY;
  // Only corners keep the proportions; a handle in the middle of a side changes that side's
  // direction alone, even with the ratio locked.
  if (corner && props.GetProp(spLockAspectRatio) == 1 && shownHeight > 0 && props.PictureWidth > 0 &&
      props.ScaleX > 0) {
    // The ratio the picture shows now is kept.
    const double aspect = double(props.PictureWidth) * props.ScaleX / shownHeight;
    const int32_t w = f.Right - f.Left, hh = f.Bottom - f.Top;
    // The side that is too short for the ratio grows, never the other shrinks. At a ratio of 2, a
    // frame of 300 by 200 becomes 400 by 200, and one of 400 by 100 becomes 400 by 200. The edge
    // that gives way is the one at the handle, so the opposite corner stands still.
    if (hh > 0 && double(w) / hh < aspect) {
      const int32_t width = static_cast<int32_t>(std::lround(hh * aspect));
      if (k == 1 || k == 6)
        f.Left = f.Right - width;
      else
        f.Right = f.Left + width;
    } else if (w > 0 && double(w) / std::max(hh, 1) > aspect) {
      const int32_t height = static_cast<int32_t>(std::lround(w / aspect));
      if (k <= 3)
        f.Top = f.Bottom - height;
      else
        f.Bottom = f.Top + height;
    }
  }
  p.Frame = f;
  const TPoint tl = DocToClient(TPoint{f.Left, f.Top}), br = DocToClient(TPoint{f.Right, f.Bottom});
  // Frame stays in document pixels for the release; the outline is noted in client pixels, as
  // drawn, so that the same pixels can be inverted back.
  Drags().Outlines.push_back(TRect{tl.X, tl.Y, br.X, br.Y});
  InvertFrameRect(Canvas(), Drags().Outlines.back());
  p.Drawn = true;
  const int32_t wPct = PictureScaleOf(DocView(doc).PixelsToTwips(f.Right - f.Left), props.PictureWidth);
  const int32_t hPct = PictureScaleOf(DocView(doc).PixelsToTwips(f.Bottom - f.Top), props.PictureHeight);
  Flags |= dfDragAnnounced;
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::Text, Format(Txt(txtPictureSizeStatus), {wPct, hPct}));
}

void TDocForm::ApplyPictureResize() {
  TDoc& doc = *FDoc;
  // The state is copied and cleared first, so that no early return below leaves a picture pointer
  // behind.
  TPictureResizeState p = Drags().Picture;
  Drags().Picture = TPictureResizeState{};
  if (!p.Picture || p.Frame == p.Fixed) return;
  const TShapeProps& props = p.Picture->Props;
  TShapeProps copy = props;
  const TSize scale = p.Picture->GetScale();
  // A side that kept its length keeps its old percentage as well; going through pixels and back
  // could change it by rounding.
  const bool widthMoved = p.Frame.Right - p.Frame.Left != p.Fixed.Right - p.Fixed.Left;
  const bool heightMoved = p.Frame.Bottom - p.Frame.Top != p.Fixed.Bottom - p.Fixed.Top;
  copy.ScaleX = widthMoved
                    ? PictureScaleOf(DocView(doc).PixelsToTwips(p.Frame.Right - p.Frame.Left), props.PictureWidth)
                    : scale.cx;
  copy.ScaleY = heightMoved
                    ? PictureScaleOf(DocView(doc).PixelsToTwips(p.Frame.Bottom - p.Frame.Top), props.PictureHeight)
                    : scale.cy;
  copy.UniformScaleFlag = 0;
  copy.UniformScale = 100;
  // The read-only check comes second, so it runs only when there is a change to make.
  if (copy.Equals(props) || DocState(doc).CheckReadOnly()) return;
  std::vector<TShape*> shapes{p.Picture};
  TFormatShapesData data;
  data.Props.push_back(copy);
  uint8_t kind = fsmProperties;
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
}

// ---------------------------------------------------------------------------
// Keys of the selected shapes

bool TDocForm::ShapeKey(uint16_t key, TShiftState shift) {
  TDoc& doc = *FDoc;
  // While text is selected the keys are left to others, even with shapes selected.
  if (DocObjects(doc).SelectedShapes.empty() || DocSelection(doc).HasSelection()) return false;
  const TShiftState keys = shift & (ssShift | ssCtrl | ssAlt);
  // Comes before the read-only test: Tab changes only which shape is selected, so it works in a
  // read-only document too.
  if (key == VK_TAB && (keys == 0 || keys == ssShift)) return CycleShapes(keys == ssShift);
  // The codes of Left, Up, Right and Down follow one another, so a range covers the four. Arrows
  // with Ctrl or Alt are not taken.
  if (key < VK_LEFT || key > VK_DOWN || (keys != 0 && keys != ssShift)) return false;
  if (DocState(doc).IsReadOnly()) return true;
  const int32_t step = ShapeNudgeStepAt(Drags().NudgeStart, GetTickCount());
  const bool draft = DocView(doc).ViewMode != vmPrintLayout;
  std::vector<TShape*> shapes;
  TFormatShapesData data;
  for (auto it = DocObjects(doc).SelectedShapes.rbegin(); it != DocObjects(doc).SelectedShapes.rend(); ++it) {
    TShape& s = **it;
    if (!s.IsFloating()) continue;
    TShapeProps copy = s.Props;
    const TRect& r = s.Rectangle;
    if (keys == ssShift) {
      // Up and Right grow, Down and Left shrink, keeping the proportions.
      const int32_t sign = (key == VK_RIGHT || key == VK_UP) ? 1 : -1;
      const int32_t w = r.Width(), h = r.Height();
      const int32_t dy = sign * step;
      // Each edge moves by its share, so the centre stays. A shape of 2000 by 1000 with a step of
      // 20 gets dy 20 and dx 40 and grows to 2080 by 1040. The sign stays outside the rounding, so
      // shrinking mirrors growing.
      const int32_t dx = h > 0 ? sign * MulDivRound(step, w, h) : dy;
      const int32_t width = w + 2 * dx, height = h + 2 * dy;
      // The new size is tested, not the present one: a height of 380 would shrink to 340 and is
      // refused. Such a shape stays as it is while the others still change.
      if (width < MinKeyShapeSide || width > MaxKeyShapeSide || height < MinKeyShapeSide || height > MaxKeyShapeSide)
        continue;
      const TRect placed{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
      TRect stored{};
      if (!StoredAt(s, copy, placed, stored)) continue;
      copy.Position = stored;
    } else if (draft) {
      // Draft views only step the alignment, 1 left, 2 centred, 3 right. Up, Down and a step past
      // either end leave the value alone, and the comparison below then drops the shape.
      const int32_t posh = copy.GetProp(spPosH);
      int32_t to = posh;
      if (key == VK_LEFT) to = posh == 2 ? 1 : posh == 3 ? 2 : posh;
      if (key == VK_RIGHT) to = posh == 2 ? 3 : posh == 1 ? 2 : posh;
      copy.SetProp(spPosH, to);
    } else {
      const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
      const int32_t d = (key == VK_LEFT || key == VK_UP) ? -step : step;
      TRect placed = r;
      if (horizontal) {
        placed.Left += d;
        placed.Right += d;
      } else {
        placed.Top += d;
        placed.Bottom += d;
      }
      // An aligned shape becomes absolute where it stands.
      if (copy.GetProp(horizontal ? spPosH : spPosV) != 0) copy.Position = TRect{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
      // With the position blanked, StoredAt measures from the placement frame instead of shifting
      // the old offsets, which do not tell where an aligned shape stands.
      TRect stored{};
      if (!StoredAt(s, copy, placed, stored)) continue;
      copy.Position = stored;
      // Only the axis moved along loses its alignment; the other keeps its own.
      copy.SetProp(horizontal ? spPosH : spPosV, 0);
    }
    if (copy.Equals(s.Props)) continue;
    // The two lists run in parallel: entry i of Props belongs to shape i, so both are filled
    // together or not at all.
    shapes.push_back(&s);
    data.Props.push_back(copy);
  }
  if (shapes.empty()) return true;
  uint8_t kind = fsmProperties;
  TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &shapes, &kind, &data);
  GetMainWindowService().MarkUiDirty();
  Invalidate();
  return true;
}

bool TDocForm::CycleShapes(bool backwards) {
  TDoc& doc = *FDoc;
  if (DocObjects(doc).SelectedShapes.empty()) return false;
  // The search reads the shape lists of all pages, so the pages are laid out before any is asked
  // for.
  PaginateAll(doc);
  TShape* current = DocObjects(doc).SelectedShapes.front();
  // The shapes of a page in reading order (backwards: the reverse),
  // anchored in the edited header or footer, else in the main text or the
  // notes.
  const auto pageShapes = [&](int32_t index) {
    std::vector<TShape*> list;
    TPage* page = GetPage(doc, index);
    if (!page || !page->Shapes) return list;
    for (int32_t i = 0; i < page->Shapes->Count(); ++i) {
      TShape* s = static_cast<TShape*>(page->Shapes->Items(i));
      if (!s || !s->AnchorPar) continue;
      const int story = DocCore(doc).GetStoryOfPar(s->AnchorPar->GetIndex());
      if (DocSections(doc).EditedHeaderFooter ? story != stHeadersFooters : story == stHeadersFooters) continue;
      list.push_back(s);
    }
    std::stable_sort(list.begin(), list.end(), [](const TShape* a, const TShape* b) {
      if (a->Rectangle.Top != b->Rectangle.Top) return a->Rectangle.Top < b->Rectangle.Top;
      if (a->Rectangle.Left != b->Rectangle.Left) return a->Rectangle.Left < b->Rectangle.Left;
      return a->Props.ZOrder < b->Props.ZOrder;
    });
    // Reversing the sorted list lets the rest of the search go forwards either way: the next entry
    // is the shape before, and the front of another page's list is its last shape.
    if (backwards) std::reverse(list.begin(), list.end());
    return list;
  };
  const int32_t count = GetPageCount(doc);
  // Stays at the first page when no page lists the current shape; the search then goes on from
  // there.
  int32_t pageIndex = 0;
  for (int32_t i = 0; i < count; ++i) {
    TPage* page = GetPage(doc, i);
    if (page && page->Shapes && page->Shapes->IndexOf(current) >= 0) {
      pageIndex = i;
      break;
    }
  }
  TShape* found = nullptr;
  const std::vector<TShape*> here = pageShapes(pageIndex);
  const auto at = std::find(here.begin(), here.end(), current);
  if (at != here.end() && at + 1 != here.end()) found = *(at + 1);
  // A header or footer being edited keeps the search on its own page, where it wraps round below.
  if (!found && !DocSections(doc).EditedHeaderFooter) {
    for (int32_t n = 1; n < count && !found; ++n) {
      // Adding count keeps the remainder from going negative: one page back from page 0 of 3 is
      // page 2. Since n stops short of count, the starting page is not visited again.
      const int32_t index = backwards ? (pageIndex - n + count) % count : (pageIndex + n) % count;
      const std::vector<TShape*> list = pageShapes(index);
      if (!list.empty()) found = list.front();
    }
  }
  // Nothing elsewhere: wrap to the first shape of this page, unless that is the current one.
  if (!found && !here.empty() && here.front() != current) found = here.front();
  // With no other shape to go to, the key still counts as handled and the selection stays.
  if (!found) return true;
  DocObjects(doc).SelectedShapes = {found};
  {
    TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
    TPushedMode keepView(DocCore(doc), mfKeepView);
    const int32_t par = found->AnchorPar->GetIndex();
    // The caret follows to the start of the anchor paragraph, but keeps its place when it is
    // already somewhere in that paragraph.
    if (par != DocSelection(doc).Caret.Pos.Par) {
      TCaretPos to{};
      to.Pos = MakePos(par, 0);
      to.Line = LineNotLocated;
      PlaceCaretAt(to);
    }
  }
  GetMainWindowService().MarkUiDirty();
  Invalidate();
  return true;
}
