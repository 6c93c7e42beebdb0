// What the selection holds and shows: the inline pictures and lines in it,
// the floating shapes anchored in it, the shape whose wrap points are being
// edited, whether its items are in view, and the repaint of what a
// selection change touched.
#include <algorithm>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/Document.h"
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
    TTextRange r = *fragment.GetItem(i);
    if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
    if (!IsEmptyRange(r)) ranges.push_back(r);
  }
  return ranges;
}

// The shape's rectangle in document pixels, on the visible page that holds
// it; false when no visible page does.
bool VisibleShapeRect(TDoc& doc, TShape* shape, TRect& rect) {
  const int32_t first = std::max(doc.GetFirstVisiblePage(), 0), last = doc.GetLastVisiblePage();
  for (int32_t i = first; i <= last; ++i) {
    TPage* page = GetPage(doc, i);
    if (!page) break;
    if (!page->Shapes || page->Shapes->IndexOf(shape) < 0) continue;
    const TRect* screen = doc.GetPageScreenRect(i);
    if (!screen) return false;
    const TRect r = shape->GetPixelRect();
    rect = TRect{screen->Left + r.Left, screen->Top + r.Top, screen->Left + r.Right, screen->Top + r.Bottom};
    return true;
  }
  return false;
}

// How many selected items (ranges and shapes) show in the window.
int32_t CountVisibleItems(TDoc& doc, int32_t& items) {
  items = 0;
  int32_t visible = 0;
  if (!doc.Window) return 0;
  const TRect view{doc.ViewOrigin.X, doc.ViewOrigin.Y, doc.ViewOrigin.X + doc.Window->ClientWidth(),
                   doc.ViewOrigin.Y + doc.Window->ClientHeight()};
  if (doc.HasSelection())
    for (const TTextRange& r : OrderedRanges(*doc.Selection)) {
      ++items;
      if (doc.IsRangeVisible(r)) ++visible;
    }
  for (TShape* shape : doc.SelectedShapes) {
    ++items;
    TRect r{};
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
  if (doc.HasSelection())
    for (const TTextRange& r : OrderedRanges(*doc.Selection)) last = std::max(last, r.End.Pos.Par);
  for (TShape* shape : doc.SelectedShapes)
    if (shape->AnchorPar) last = std::max(last, shape->AnchorPar->GetIndex());
  if (last < 0) return;
  TDocViewService& view = GetDocViewService();
  while (!IsPaginationComplete(doc) && !doc.GetPar(std::min(last, doc.ParCount() - 1))->IsPlaced()) {
    const int32_t pages = GetPageCount(doc);
    view.Paginate(doc, pages, pages + 8);
    if (GetPageCount(doc) == pages) break;
  }
}

}  // namespace

TShape* TDoc::GetShapeAt(int32_t par, int32_t offset) {
  if (par < 0 || par >= ParCount() || offset < 0) return nullptr;
  TPar& p = *GetPar(par);
  if (offset >= p.CharCount || p.GetChar(offset) != chShape) return nullptr;
  const int32_t at = p.CharToOffset(offset);
  const TMemory& text = *p.Text;
  if (at < 0 || at + InlineCodeSize > text.Length()) return nullptr;
  const uint8_t* q = text.Data() + at;
  if (!IsCodeAt(q) || CodeAt(q) != icShape) return nullptr;
  return TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
}

int32_t TDoc::CountSelectedObjects(std::vector<TShape*>* list, TCompoundFragment* fragment, uint8_t kinds) {
  if (list) list->clear();
  int32_t count = 0;
  if (fragment) fragment->SetCount(0);
  if (HasSelection()) {
    for (const TTextRange& r : OrderedRanges(*Selection)) {
      for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par && par < ParCount(); ++par) {
        TPar& p = *GetPar(par);
        p.Normalize();
        const bool pictures = (kinds & 1) && (p.Flags & pfPicture);
        const bool rules = (kinds & 2) && (p.Flags & pfHorizontalRule);
        if (!pictures && !rules) continue;
        const int32_t from = par == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
        const int32_t to = par == r.End.Pos.Par ? std::min(r.End.Pos.Offset, p.CharCount) : p.CharCount;
        for (int32_t offset = std::max(from, 0); offset < to; ++offset) {
          TShape* shape = GetShapeAt(par, offset);
          if (!shape || !(shape->IsHorizontalRule() ? rules : pictures)) continue;
          ++count;
          if (list) list->push_back(shape);
          if (fragment) fragment->Insert(fragment->Count(), RangeOf(MakePos(par, offset), MakePos(par, offset + 1)));
        }
      }
    }
  }
  if (kinds & 1) {
    count += static_cast<int32_t>(SelectedShapes.size() + AnchoredShapes.size());
    if (list) {
      list->insert(list->end(), SelectedShapes.begin(), SelectedShapes.end());
      list->insert(list->end(), AnchoredShapes.begin(), AnchoredShapes.end());
    }
  }
  return count;
}

bool TDoc::HasFloatingShapes() {
  if (!Mode(mfWrappingShapesKnown)) {
    const bool any =
        std::any_of(Shapes.begin(), Shapes.end(), [](const auto& shape) { return shape && shape->IsFloating(); });
    SetMode(mfHasWrappingShapes, any);
    SetMode(mfWrappingShapesKnown, true);
  }
  return Mode(mfHasWrappingShapes);
}

void TDoc::CollectAnchoredShapes(const TCompoundFragment& fragment, std::vector<TShape*>& list) {
  list.clear();
  for (const TTextRange& r : OrderedRanges(fragment)) {
    // A range covers a paragraph with one of its characters at least.
    int32_t first = r.Start.Pos.Par + (r.Start.Pos.Offset > 0 ? 1 : 0);
    if (r.Start.Pos.Offset > 0 && r.Start.Pos.Par == r.End.Pos.Par) first = r.Start.Pos.Par;
    const int32_t last = r.End.Pos.Offset > 0 ? r.End.Pos.Par : r.End.Pos.Par - 1;
    for (int32_t par = std::max(first, 0); par <= last && par < ParCount(); ++par) {
      TPar& p = *GetPar(par);
      p.Normalize();
      if (!(p.Flags & pfAnchors) || !p.FloatingShapes) continue;
      for (int32_t i = 0; i < p.FloatingShapes->Count(); ++i)
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(p.FloatingShapes->IntItem(i))))
          if (std::find(list.begin(), list.end(), shape) == list.end()) list.push_back(shape);
    }
  }
}

void TDoc::DropStaleEditedShape() {
  TViewGeometry& g = GetGeometry();
  TShape* shape = g.WrapEditShape;
  if (!shape) return;
  const bool selected = std::find(SelectedShapes.begin(), SelectedShapes.end(), shape) != SelectedShapes.end();
  const int32_t wrap = shape->Props.WrapKind;
  if (selected && (wrap == wkTight || wrap == wkThrough)) return;
  g.WrapEditShape = nullptr;
  g.WrapDragVertex = INT32_MIN;
  ScheduleRepaint(0);
}

bool TDoc::IsSelectionFullyVisible() {
  LayOutSelection(*this);
  int32_t items = 0;
  const int32_t visible = CountVisibleItems(*this, items);
  return visible == items;
}

bool TDoc::IsSelectionOutOfView() {
  GetDocViewService().PaginateToEnd(*this);
  int32_t items = 0;
  return CountVisibleItems(*this, items) == 0;
}

void TDoc::RepaintRanges(const TTextRange* range, const TCompoundFragment* fragment) {
  if (Mode(mfNoRepaint) || !Window) return;
  std::vector<TTextRange> ranges;
  if (range)
    ranges.push_back(*range);
  else if (fragment)
    ranges = OrderedRanges(*fragment);
  ranges.erase(std::remove_if(ranges.begin(), ranges.end(), [](const TTextRange& r) { return IsEmptyRange(r); }),
               ranges.end());
  if (ranges.empty()) return;
  bool whole = IsSpotlightOn();
  if (HasTables && !whole)
    for (const TTextRange& r : ranges) {
      // A range that takes the end of a cell or a row changes the cell's
      // shading: the window is painted whole.
      for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par && par < ParCount() && !whole; ++par) {
        const int32_t length = GetParLength(par);
        if (length <= 0) continue;
        const char16_t last = GetParChar(par, length - 1);
        if (last != chCellEnd && last != chRowEnd) continue;
        const int32_t to = par == r.End.Pos.Par ? r.End.Pos.Offset : length;
        whole = to >= length;
      }
      if (whole) break;
    }
  if (whole) {
    GetDocViewService().Repaint(*this);
    return;
  }
  TCompoundFragment* changed = AcquireFragment();
  changed->SetCount(0);
  for (const TTextRange& r : ranges) changed->Insert(changed->Count(), r);
  GetDocViewService().RepaintRanges(*this, *changed);
  ReleaseFragment(changed);
}

void TDoc::RepaintSelectionChange(const TTextRange& previous) {
  TTextRange now{};
  if (HasSelection()) {
    const std::vector<TTextRange> ranges = OrderedRanges(*Selection);
    if (!ranges.empty()) {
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
  if (noBefore && noNow) return;
  if (!noBefore && !noNow && before.Start.Pos == now.Start.Pos && before.End.Pos == now.End.Pos) return;
  if (noBefore || noNow) {
    RepaintRanges(noBefore ? &now : &before, nullptr);
    return;
  }
  // The symmetric difference: one range when the two share an end, else
  // the two pieces at either side.
  const auto lower = [](TTextPos a, TTextPos b) { return ComparePos(a, b) <= 0 ? a : b; };
  const auto higher = [](TTextPos a, TTextPos b) { return ComparePos(a, b) <= 0 ? b : a; };
  const TTextRange head = RangeOf(lower(before.Start.Pos, now.Start.Pos), higher(before.Start.Pos, now.Start.Pos));
  const TTextRange tail = RangeOf(lower(before.End.Pos, now.End.Pos), higher(before.End.Pos, now.End.Pos));
  if (ComparePos(before.End.Pos, now.Start.Pos) <= 0 || ComparePos(now.End.Pos, before.Start.Pos) <= 0) {
    // Apart: both ranges.
    TCompoundFragment* both = AcquireFragment();
    both->SetCount(0);
    both->Insert(0, before);
    both->Insert(1, now);
    RepaintRanges(nullptr, both);
    ReleaseFragment(both);
    return;
  }
  TCompoundFragment* pieces = AcquireFragment();
  pieces->SetCount(0);
  if (!IsEmptyRange(head)) pieces->Insert(pieces->Count(), head);
  if (!IsEmptyRange(tail)) pieces->Insert(pieces->Count(), tail);
  RepaintRanges(nullptr, pieces);
  ReleaseFragment(pieces);
}
