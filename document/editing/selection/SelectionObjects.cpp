// What the selection holds and shows: the inline pictures and lines in it,
// the floating shapes anchored in it, the shape whose wrap points are being
// edited, whether its items are in view, and the repaint of what a
// selection change touched.
#include "document/editing/selection/SelectionObjects.h"

#include <algorithm>
#include <vector>

#include "document/editing/text/TextEditing.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

TTextRange RangeOf(TTextPos a, TTextPos b) {
  TTextRange r{};
  MakeRangeFromPositions(r, a, b);
  return r;
}

// The selected ranges with their ends in order.
std::vector<TTextRange> OrderedRanges(const TCompoundFragment& fragment) {
  std::vector<TTextRange> ranges;
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    // Works on a copy, so the fragment keeps its own order of ends. Empty ranges are left out, and
    // the result can be empty.
    TTextRange r = *fragment.GetItem(i);
    if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
    if (!IsEmptyRange(r)) ranges.push_back(r);
  }
  return ranges;
}

// The shape's rectangle in document pixels, on the visible page that holds
// it; false when no visible page does.
bool VisibleShapeRect(TDoc& doc, TShape* shape, TRect& rect) {
  const int32_t first = std::max(DocView(doc).GetFirstVisiblePage(), 0), last = DocView(doc).GetLastVisiblePage();
  for (int32_t i = first; i <= last; ++i) {
    TPage* page = GetPage(doc, i);
    if (!page) break;
    // A shape is looked for in the page's own list; pages without shapes are passed over.
    if (!page->Shapes || page->Shapes->IndexOf(shape) < 0) continue;
    const TRect* screen = DocView(doc).GetPageScreenRect(i);
    if (!screen) return false;
    const TRect r = shape->GetPixelRect();
    // The shape's rectangle is relative to its page, so the page's corner is added: a page at 40
    // and a shape at 100 give 140.
    rect = TRect{screen->Left + r.Left, screen->Top + r.Top, screen->Left + r.Right, screen->Top + r.Bottom};
    return true;
  }
  return false;
}

// How many selected items (ranges and shapes) show in the window.
int32_t CountVisibleItems(TDoc& doc, int32_t& items) {
  items = 0;
  int32_t visible = 0;
  // Without a window both numbers are 0, which IsSelectionFullyVisible and IsSelectionOutOfView
  // each turn into true.
  if (!DocState(doc).Window) return 0;
  const TRect view{DocView(doc).ViewOrigin.X, DocView(doc).ViewOrigin.Y,
                   DocView(doc).ViewOrigin.X + DocState(doc).Window->ClientWidth(),
                   DocView(doc).ViewOrigin.Y + DocState(doc).Window->ClientHeight()};
  if (DocSelection(doc).HasSelection())
    for (const TTextRange& r : OrderedRanges(*DocSelection(doc).Selection)) {
      ++items;
      if (DocSelection(doc).IsRangeVisible(r)) ++visible;
    }
  for (TShape* shape : DocObjects(doc).SelectedShapes) {
    ++items;
    TRect r{};
    // A shape that overlaps the window in part counts as visible; one that merely touches its edge
    // does not.
    if (VisibleShapeRect(doc, shape, r) && r.Left < view.Right && r.Right > view.Left && r.Top < view.Bottom &&
        r.Bottom > view.Top)
      ++visible;
  }
  return visible;
}

// Lays the document out as far as the last paragraph a selected item
// touches.
void LayOutSelection(TDoc& doc) {
  int32_t last = -1;
  if (DocSelection(doc).HasSelection())
    for (const TTextRange& r : OrderedRanges(*DocSelection(doc).Selection)) last = std::max(last, r.End.Pos.Par);
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (shape->AnchorPar) last = std::max(last, shape->AnchorPar->GetIndex());
  if (last < 0) return;
  TDocViewService& view = GetDocViewService();
  // Adds up to 8 pages a round until the paragraph is placed or the document is complete. The
  // index is capped at the last paragraph.
  while (!IsPaginationComplete(doc) && !DocCore(doc).GetPar(std::min(last, DocCore(doc).ParCount() - 1))->IsPlaced()) {
    const int32_t pages = GetPageCount(doc);
    view.Paginate(doc, pages, pages + 8);
    // No page was gained, so another round would go on forever.
    if (GetPageCount(doc) == pages) break;
  }
}

}  // namespace

// Gives null unless a shape code really stands at this character. The offset counts characters
// while the text is stored with inline codes, so it is converted first, and the code must fit into
// the stored text before it is read.
TShape* GetShapeAt(TDoc& doc, int32_t par, int32_t offset) {
  if (par < 0 || par >= DocCore(doc).ParCount() || offset < 0) return nullptr;
  TPar& p = *DocCore(doc).GetPar(par);
  if (offset >= p.CharCount || p.GetChar(offset) != chShape) return nullptr;
  const int32_t at = p.CharToOffset(offset);
  const TMemory& text = *p.Text;
  if (at < 0 || at + InlineCodeSize > text.Length()) return nullptr;
  const uint8_t* q = text.Data() + at;
  if (!IsCodeAt(q) || CodeAt(q) != icShape) return nullptr;
  return TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
}

// Bit 1 of kinds asks for pictures and floating shapes, bit 2 for horizontal rules. The list gets
// the inline shapes in document order, then the floating ones. The fragment gets one range of one
// character per inline shape, so it can hold fewer items than the count returned. It must not be
// the selection itself, as it is emptied before the selection is read.
int32_t CountSelectedObjects(TDoc& doc, std::vector<TShape*>* list, TCompoundFragment* fragment, uint8_t kinds) {
  if (list) list->clear();
  int32_t count = 0;
  if (fragment) fragment->SetCount(0);
  if (DocSelection(doc).HasSelection()) {
    for (const TTextRange& r : OrderedRanges(*DocSelection(doc).Selection)) {
      for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par && par < DocCore(doc).ParCount(); ++par) {
        TPar& p = *DocCore(doc).GetPar(par);
        // Comes before the flags are read, which decide whether the paragraph's characters are
        // searched at all.
        p.Normalize();
        const bool pictures = (kinds & 1) && (p.Flags & pfPicture);
        const bool rules = (kinds & 2) && (p.Flags & pfHorizontalRule);
        if (!pictures && !rules) continue;
        const int32_t from = par == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
        const int32_t to = par == r.End.Pos.Par ? std::min(r.End.Pos.Offset, p.CharCount) : p.CharCount;
        for (int32_t offset = std::max(from, 0); offset < to; ++offset) {
          TShape* shape = GetShapeAt(doc, par, offset);
          // A paragraph can hold both kinds, so a shape found is checked against the kind asked
          // for.
          if (!shape || !(shape->IsHorizontalRule() ? rules : pictures)) continue;
          ++count;
          if (list) list->push_back(shape);
          if (fragment) fragment->Insert(fragment->Count(), RangeOf(MakePos(par, offset), MakePos(par, offset + 1)));
        }
      }
    }
  }
  // Floating shapes are selected apart from the text, so they count even when no text is selected.
  if (kinds & 1) {
    const std::vector<TShape*>& anchored = TypingStateOf(doc).AnchoredShapes;
    count += static_cast<int32_t>(DocObjects(doc).SelectedShapes.size() + anchored.size());
    if (list) {
      list->insert(list->end(), DocObjects(doc).SelectedShapes.begin(), DocObjects(doc).SelectedShapes.end());
      list->insert(list->end(), anchored.begin(), anchored.end());
    }
  }
  return count;
}

// The shapes are searched once and the answer is kept in two mode flags. Code that adds, removes
// or changes shapes has to clear mfWrappingShapesKnown, or the old answer stays.
bool HasFloatingShapes(TDoc& doc) {
  if (!DocCore(doc).Mode(mfWrappingShapesKnown)) {
    const bool any = std::any_of(DocObjects(doc).Shapes.begin(), DocObjects(doc).Shapes.end(),
                                 [](const auto& shape) { return shape && shape->IsFloating(); });
    DocCore(doc).SetMode(mfHasWrappingShapes, any);
    DocCore(doc).SetMode(mfWrappingShapesKnown, true);
  }
  return DocCore(doc).Mode(mfHasWrappingShapes);
}

// Lists the floating shapes anchored in the paragraphs the ranges cover, without duplicates and in
// the order they are met. The list is cleared first.
void CollectAnchoredShapes(TDoc& doc, const TCompoundFragment& fragment, std::vector<TShape*>& list) {
  list.clear();
  for (const TTextRange& r : OrderedRanges(fragment)) {
    // A range covers a paragraph with one of its characters at least.
    int32_t first = r.Start.Pos.Par + (r.Start.Pos.Offset > 0 ? 1 : 0);
    // A range that starts inside a paragraph and runs on leaves that paragraph out, but one that
    // stays within it takes it: (3,2) to (5,4) gives 4 and 5, (3,2) to (3,6) gives 3.
    if (r.Start.Pos.Offset > 0 && r.Start.Pos.Par == r.End.Pos.Par) first = r.Start.Pos.Par;
    // An end at offset 0 does not reach into its paragraph: (3,0) to (5,0) gives 3 and 4.
    const int32_t last = r.End.Pos.Offset > 0 ? r.End.Pos.Par : r.End.Pos.Par - 1;
    for (int32_t par = std::max(first, 0); par <= last && par < DocCore(doc).ParCount(); ++par) {
      TPar& p = *DocCore(doc).GetPar(par);
      p.Normalize();
      if (!(p.Flags & pfAnchors) || !p.FloatingShapes) continue;
      for (int32_t i = 0; i < p.FloatingShapes->Count(); ++i)
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(p.FloatingShapes->IntItem(i))))
          if (shape->IsFloating() && std::find(list.begin(), list.end(), shape) == list.end()) list.push_back(shape);
    }
  }
}

// Wrap points can be edited while the shape is selected and its wrap is tight or through. Once
// either no longer holds, the shape and the dragged vertex are given up together. The shape's
// properties are read before it is looked for, so WrapEditShape must still point to an existing
// shape here.
void DropStaleEditedShape(TDoc& doc) {
  TViewGeometry& g = DocView(doc).GetGeometry();
  TShape* shape = g.WrapEditShape;
  if (!shape) return;
  const auto& selected = DocObjects(doc).SelectedShapes;
  const int32_t wrap = shape->Props.WrapKind;
  if (std::find(selected.begin(), selected.end(), shape) != selected.end() && (wrap == wkTight || wrap == wkThrough))
    return;
  g.WrapEditShape = nullptr;
  g.WrapDragVertex = INT32_MIN;
  DocView(doc).ScheduleRepaint(0);
}

// Without mfKeepSelectedShapes all selected shapes are dropped. With it, those go whose anchor
// paragraph is selected as a whole, and no repaint is scheduled for them here.
void DropDeselectedShapes(TDoc& doc) {
  std::vector<TShape*>& selected = DocObjects(doc).SelectedShapes;
  if (selected.empty()) return;
  if (!DocCore(doc).Mode(mfKeepSelectedShapes)) {
    selected.clear();
    DocView(doc).ScheduleRepaint(0);
    return;
  }
  std::erase_if(selected, [&](const TShape* shape) {
    return shape->AnchorPar && DocSelection(doc).IsWholeParSelected(shape->AnchorPar->GetIndex());
  });
}

// True if no item is missing from the window; a shape that shows in part is enough. Layout goes
// just as far as the last item needs. With nothing selected, 0 equals 0 and the answer is true.
bool IsSelectionFullyVisible(TDoc& doc) {
  LayOutSelection(doc);
  int32_t items = 0;
  const int32_t visible = CountVisibleItems(doc, items);
  return visible == items;
}

// True if not one item shows, which includes an empty selection. This lays out the document to its
// end before counting.
bool IsSelectionOutOfView(TDoc& doc) {
  GetDocViewService().PaginateToEnd(doc);
  int32_t items = 0;
  return CountVisibleItems(doc, items) == 0;
}

// Gives the parts whose highlighting differs between the previous range and the current selection.
// Going from 2 to 10 to 5 to 15 in one paragraph yields 2 to 5 and 10 to 15; the shared 5 to 10 is
// left alone. Call it after the selection has been changed, since the new state is read from the
// document.
std::vector<TTextRange> SelectionDifference(TDoc& doc, const TTextRange& previous) {
  TTextRange now{};
  if (DocSelection(doc).HasSelection()) {
    const std::vector<TTextRange> ranges = OrderedRanges(*DocSelection(doc).Selection);
    if (!ranges.empty()) {
      // Several ranges are taken as one span from the lowest start to the highest end, gaps
      // included.
      now = ranges.front();
      for (const TTextRange& r : ranges) {
        if (ComparePos(r.Start.Pos, now.Start.Pos) < 0) now.Start = r.Start;
        if (ComparePos(now.End.Pos, r.End.Pos) < 0) now.End = r.End;
      }
    }
  }
  TTextRange before = previous;
  if (ComparePos(before.End.Pos, before.Start.Pos) < 0) std::swap(before.Start, before.End);
  const bool noBefore = IsEmptyRange(before), noNow = IsEmptyRange(now);
  if (noBefore && noNow) return {};
  if (noBefore) return {now};
  if (noNow) return {before};
  if (before.Start.Pos == now.Start.Pos && before.End.Pos == now.End.Pos) return {};
  // Apart: both ranges; overlapping: the pieces at either side.
  if (ComparePos(before.End.Pos, now.Start.Pos) <= 0 || ComparePos(now.End.Pos, before.Start.Pos) <= 0)
    return {before, now};
  const auto lower = [](TTextPos a, TTextPos b) { return ComparePos(a, b) <= 0 ? a : b; };
  const auto higher = [](TTextPos a, TTextPos b) { return ComparePos(a, b) <= 0 ? b : a; };
  std::vector<TTextRange> pieces;
  // One piece lies between the two starts and one between the two ends. If only the end moved, the
  // first is empty and is dropped below.
  const TTextRange head = RangeOf(lower(before.Start.Pos, now.Start.Pos), higher(before.Start.Pos, now.Start.Pos));
  const TTextRange tail = RangeOf(lower(before.End.Pos, now.End.Pos), higher(before.End.Pos, now.End.Pos));
  if (!IsEmptyRange(head)) pieces.push_back(head);
  if (!IsEmptyRange(tail)) pieces.push_back(tail);
  return pieces;
}

// With one range before and one now, the difference is enough. Otherwise the result is a single
// span around both states, which may take in unchanged text but misses none of the ranges.
std::vector<TTextRange> SelectionChangeRanges(TDoc& doc, const TCompoundFragment& previous) {
  const TCompoundFragment& now = *DocSelection(doc).Selection;
  const bool hadSelection = !IsCaretFragment(&previous);
  if (previous.Count() == 1 && now.Count() == 1) {
    const TTextRange before = *previous.GetItem(0);
    const TTextRange& after = *now.GetItem(0);
    // An object that was selected alone and now lies inside a larger selection would be left out
    // of the difference as unchanged. Comparing with an empty range returns the whole new
    // selection, the object included.
    if (hadSelection && DocSelection(doc).HasSelection() && DocSelection(doc).IsObjectRange(before) &&
        ComparePos(after.Start.Pos, before.Start.Pos) <= 0 && ComparePos(before.End.Pos, after.End.Pos) <= 0)
      return SelectionDifference(doc, TTextRange{});
    return SelectionDifference(doc, hadSelection ? before : TTextRange{});
  }
  if (!DocSelection(doc).HasSelection()) return hadSelection ? OrderedRanges(previous) : std::vector<TTextRange>{};
  TTextPos low = now.GetItem(0)->Start.Pos, high = low;
  for (const TCompoundFragment* f : {&now, &previous}) {
    // A mere caret from before is passed over, as its position would stretch the span for nothing.
    if (f == &previous && !hadSelection) continue;
    for (int32_t i = 0; i < f->Count(); ++i) {
      const TTextRange& r = *f->GetItem(i);
      for (const TTextPos& p : {r.Start.Pos, r.End.Pos}) {
        if (ComparePos(p, low) < 0) low = p;
        if (ComparePos(high, p) < 0) high = p;
      }
    }
  }
  return {RangeOf(low, high)};
}

// Paints the ranges alone where that is enough, and the whole window when the spotlight is on or a
// cell's or row's end is touched. Reversed ranges are put in order and empty ones dropped.
void RepaintRanges(TDoc& doc, const std::vector<TTextRange>& given) {
  if (DocCore(doc).Mode(mfNoRepaint) || !DocState(doc).Window) return;
  std::vector<TTextRange> ranges;
  for (TTextRange r : given) {
    if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
    if (!IsEmptyRange(r)) ranges.push_back(r);
  }
  if (ranges.empty()) return;
  bool whole = DocView(doc).IsSpotlightOn();
  for (size_t i = 0; i < ranges.size() && DocFiles(doc).HasTables && !whole; ++i) {
    // A range that takes the end of a cell or a row changes the cell's
    // shading: the window is painted whole.
    const TTextRange& r = ranges[i];
    for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par && par < DocCore(doc).ParCount() && !whole; ++par) {
      const int32_t length = DocCore(doc).GetParLength(par);
      if (length <= 0) continue;
      const char16_t last = DocCore(doc).GetParChar(par, length - 1);
      if (last != chCellEnd && last != chRowEnd) continue;
      // Whole painting is needed if the range goes past the end character. With length 6 that
      // character is at 5, so an end at 5 leaves it out and an end at 6 takes it. Paragraphs
      // before the range's last one are covered to their end.
      whole = (par == r.End.Pos.Par ? r.End.Pos.Offset : length) >= length;
    }
  }
  if (whole) {
    GetDocViewService().Repaint(doc);
    return;
  }
  // The fragment comes from the pool with an item in it, which must go before the ranges are
  // inserted, and it goes back once painting is done.
  TCompoundFragment* changed = AcquireFragment();
  changed->SetCount(0);
  for (const TTextRange& r : ranges) changed->Insert(changed->Count(), r);
  DocView(doc).PaintDocument(nullptr, changed);
  ReleaseFragment(changed);
}

void RepaintSelectionChange(TDoc& doc, const TTextRange& previous) {
  RepaintRanges(doc, SelectionDifference(doc, previous));
}
