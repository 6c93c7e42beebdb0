// The box classes, their pools, the structure queries, coordinates, the
// hit test, vertical stacking and height requests.
#include "document/layout/boxes/Box.h"

#include <algorithm>
#include <climits>

#include "document/layout/pictures/BitmapHelpers.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "platform/base/Assert.h"

// A box without an area kind passes any set, even an empty one, so that walks can go through the
// structural boxes to the areas below them.
bool AreaInSet(uint8_t areaKind, TAreaSet set) {
  if (areaKind == akNone) return true;
  return (set & AreaBit(areaKind)) != 0;
}

namespace {

// The pools live as long as the program: a box handed back stays reachable
// from them until TrimBoxPools frees it, also while the program ends.
std::vector<TBox*>& Pool(uint8_t kind) {
  // One pool for each of the four box kinds; the mask keeps the index inside the array.
  static auto* const pools = new std::vector<TBox*>[4];
  return pools[kind & 3];
}

// Detaches the lines that this box holds.
void DetachLines(TBox& box) {
  if (!box.Lines) return;
  for (int i = 0; i < box.Lines->Count(); ++i) ReleaseLineFromBox(box.Line(i), &box);
  // The emptied list stays with the box for its next use; the destructor deletes it.
  box.Lines->SetCount(0);
}

// Runs when a box leaves the pool, not when it enters. A field added to a box class must be reset
// here or released in ReleaseBox, or a reused box starts with its last owner's value. Lines and
// children are already gone by then, and NewBox sets the document, parent and page.
void ResetBox(TBox& box) {
  box.Flags = 0;
  box.AreaKind = akNone;
  box.ColumnIndex = NoColumnIndex;
  box.Twips = box.Pixels = box.Margins = box.MarginsPx = TRect{};
  // The largest value means no limit: RequestHeight compares in 64 bits and cannot exceed it with
  // a normal height.
  box.HeightLimit = INT32_MAX;
  box.ColumnRuleHeight = 0;
  box.ColumnSpare = 0;
  box.FillPos = 0;
  if (box.Kind == bkCell) {
    TCellBox& c = static_cast<TCellBox&>(box);
    c.CellIndex = 0;
    c.CellRange = TTextRange{};
    c.RowFirstPar = c.RowEndPar = 0;
    c.EntryIndex = 0;
    c.MergeEnd = 0;
    c.Row = nullptr;
    c.BorderLeft = c.BorderRight = c.BorderTop = c.BorderBottom = c.SharedAbove = c.SharedBelow = 0;
    std::fill(std::begin(c.BorderPx), std::end(c.BorderPx), 0);
  } else if (box.Kind == bkTable) {
    TTableBox& t = static_cast<TTableBox&>(box);
    t.FirstPar = 0;
    t.Outline = t.OutlinePx = t.MoveHandle = t.SizeHandle = TRect{};
    t.HeadingRows = t.HeadingHeight = t.HeadingEnd = 0;
    t.FirstPortionPage = -1;
    t.SettledChildren = 0;
  } else if (box.Kind == bkPage) {
    TPage& p = static_cast<TPage&>(box);
    p.PageIndex = 0;
    p.Section = nullptr;
    p.HeaderShown = p.FooterShown = nullptr;
    p.HeaderArea = p.FooterArea = nullptr;
    p.NextFootnote = p.NextEndnote = 0;
    p.ParNumbering = 0;
    p.ViewShift = 0;
  }
}

}  // namespace

// ---- Classes

TBox::TBox(TDoc* doc, TBox* parent, uint8_t kind) : Doc(doc), Kind(kind), Parent(parent) {
  Page = parent ? parent->Page : nullptr;
  // The box without a parent is the page, so its direct children take the parent itself as their
  // page; deeper boxes copy their parent's.
  if (parent && !parent->Parent) Page = static_cast<TPage*>(parent);
}

TBox::~TBox() {
  // Lines are released while the list still exists. Children are deleted outright here, not
  // pooled, and the count is then cleared so that no pointers to them remain.
  DetachLines(*this);
  delete Lines;
  for (int i = 0; i < Count(); ++i) delete Child(i);
  SetCount(0);
}

TCellBox::TCellBox(TDoc* doc, TBox* parent) : TBox(doc, parent, bkCell) {}
TCellBox::~TCellBox() = default;

static_assert(sizeof(TCellBox) <= 272, "a cell box is made for every cell placed: keep it in a 288-byte chunk");

// Null is an ordinary result, for a box without a row or with an index outside the row's
// definition. Callers go on without the entry: AlignContent aligns to the top, GetCellShadingColor
// returns its default.
TTableCell* TCellBox::Entry() const {
  if (!Row || CellIndex < 0 || EntryIndex < 0 || EntryIndex >= Row->Def.CellCount()) return nullptr;
  return &Row->Def.Cells[EntryIndex];
}

TTableBox::TTableBox(TDoc* doc, TBox* parent) : TBox(doc, parent, bkTable) {}
TTableBox::~TTableBox() = default;

// ---- Pools

TBox* NewBox(TBox* parent, uint8_t kind) {
  KST_ASSERT(kind <= bkPage);
  // A page alone may come without a parent; the other kinds take their document and page from it.
  KST_ASSERT(kind == bkPage || parent);
  std::vector<TBox*>& pool = Pool(kind);
  TBox* box = nullptr;
  if (!pool.empty()) {
    box = pool.back();
    pool.pop_back();
    // A pooled box still holds the values of its last use until this call.
    ResetBox(*box);
    box->Parent = kind == bkPage ? nullptr : parent;
  } else {
    switch (kind) {
      case bkCell: box = new TCellBox(parent->Doc, parent); break;
      case bkTable: box = new TTableBox(parent->Doc, parent); break;
      case bkPage: box = new TPage(parent ? parent->Doc : nullptr); break;
      default: box = new TBox(parent->Doc, parent, bkBox); break;
    }
  }
  if (kind == bkPage) {
    box->Page = static_cast<TPage*>(box);
  } else {
    // Repeated for new boxes, but needed for pooled ones, which may come from another document or
    // page.
    box->Doc = parent->Doc;
    box->Page = parent->Parent ? parent->Page : static_cast<TPage*>(parent);
  }
  // The box knows its parent, but the parent does not list it yet: the caller adds it, as
  // GetAreaBox does.
  return box;
}

TPage* NewPage(TDoc* doc) {
  TPage* page = static_cast<TPage*>(NewBox(nullptr, bkPage));
  // NewBox had no parent to take the document from, so it is set here for new and pooled pages
  // alike.
  page->Doc = doc;
  return page;
}

TCellBox* NewCellBox(TBox* parent) { return static_cast<TCellBox*>(NewBox(parent, bkCell)); }
TTableBox* NewTableBox(TBox* parent) { return static_cast<TTableBox*>(NewBox(parent, bkTable)); }

void ReleaseChildren(TBox* box) {
  for (int i = 0; i < box->Count(); ++i) ReleaseBox(box->Child(i));
  // Cleared after the loop, since ReleaseBox does not take a box out of its parent's list.
  box->SetCount(0);
}

// Empties the box and its whole subtree, then pools or frees it. The parent's list is not touched,
// so whoever releases a single child must also remove it there, or the parent keeps a pointer to a
// box that may soon serve elsewhere.
void ReleaseBox(TBox* box) {
  if (!box) return;
  DetachLines(*box);
  ReleaseChildren(box);
  if (box->Kind == bkPage) {
    TPage& p = static_cast<TPage&>(*box);
    // ResetBox does not cover what follows, so a page has to give up its shapes, snapshots and
    // pending notes here. The pointers are set to null so that the next release of the same page
    // does not free them twice.
    p.Shapes->SetCount(0);
    while (!p.Snapshots.empty()) p.DropLastSnapshot();
    p.HeaderFooterShapeRects.clear();
    ReleaseFragment(p.PendingFootnotes);
    ReleaseFragment(p.PendingEndnotes);
    p.PendingFootnotes = p.PendingEndnotes = nullptr;
    delete p.DeferredShapes;
    p.DeferredShapes = nullptr;
  }
  // Beyond what the pool keeps the box is freed, like a line beyond the
  // line pool's: a closed document's boxes leave no scattered remnants.
  std::vector<TBox*>& pool = Pool(box->Kind);
  if (pool.size() >= static_cast<size_t>(KeptFreeBoxes)) {
    delete box;
    return;
  }
  pool.push_back(box);
}

// Frees the idle boxes and the vectors' own memory. Boxes in a layout are in no pool and are
// unaffected.
void TrimBoxPools() {
  for (uint8_t k = 0; k < 4; ++k) {
    for (TBox* box : Pool(k)) delete box;
    Pool(k).clear();
    Pool(k).shrink_to_fit();
  }
}

int32_t BoxPoolCount(uint8_t kind) { return static_cast<int32_t>(Pool(kind).size()); }

// ---- Structure

TBox* TBox::GetColumn() {
  for (TBox* b = this; b; b = b->Parent)
    if (b->Flags & bfColumn) return b;
  return nullptr;
}

// Finds the column's area of this kind or makes it on first use, so asking can change the layout
// tree. Null means that no column lies above.
TBox* TBox::GetAreaBox(uint8_t areaKind) {
  TBox* column = GetColumn();
  if (!column) return nullptr;
  for (int i = 0; i < column->Count(); ++i)
    if (column->Child(i)->AreaKind == areaKind) return column->Child(i);
  TBox* area = NewBox(column, bkBox);
  area->Flags = bfArea;
  area->AreaKind = areaKind;
  area->Twips.Right = column->Width();
  area->Margins.Left = column->Margins.Left;
  area->Margins.Right = column->Margins.Right;
  // The new area starts with no height at the end of the last one: if that ends at 5000, top and
  // bottom are both 5000. This must precede Add, after which the last child would be the area
  // itself.
  area->Twips.Top = area->Twips.Bottom = column->Count() > 0 ? column->LastChild()->Twips.Bottom : 0;
  column->Add(area);
  return area;
}

// An area is returned just when no column lies above the box. Tables and cells that carry the area
// flag are passed over.
TBox* TBox::GetColumnOrArea() {
  if (TBox* column = GetColumn()) return column;
  for (TBox* b = this; b; b = b->Parent)
    if ((b->Flags & bfArea) && !(b->Flags & (bfTable | bfCell))) return b;
  return nullptr;
}

TBox* TBox::GetCellBox() {
  for (TBox* b = this; b; b = b->Parent)
    if (b->Flags & bfCell) return b;
  return nullptr;
}

TBox* TBox::GetTableBox() {
  for (TBox* b = this; b; b = b->Parent)
    if (b->Flags & bfTable) return b;
  return nullptr;
}

// Starts at the parent, so a box is not its own ancestor, whereas GetColumn, GetCellBox and
// GetTableBox begin with the box itself.
bool TBox::HasAncestor(const TBox* other) const {
  for (const TBox* b = Parent; b; b = b->Parent)
    if (b == other) return true;
  return false;
}

bool TBox::IsInFooterArea() const {
  for (const TBox* b = Parent; b; b = b->Parent)
    if (b->Flags & bfFooterArea) return true;
  return false;
}

// Lines decide, at any depth: a box whose children are without lines is empty too.
bool TBox::IsEmpty() const {
  if (LineCount() > 0) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Child(i)->IsEmpty()) return false;
  return true;
}

// True when a line put into this empty box would be the first of its page. The box and each box
// above it, up to the column, must be the first child, with an exception for cells.
bool TBox::IsAtPageTop() const {
  if (!IsEmpty()) return false;
  const TBox* column = const_cast<TBox*>(this)->GetColumn();
  // No section body before the column's body.
  if (column && column->Parent && column->Parent->Parent) {
    const TBox* body = column->Parent;
    const TBox* page = body->Parent;
    // Children of the page are checked up to the body that holds this column; an earlier section
    // body already takes the top.
    for (int i = 0; i < page->Count() && page->Child(i) != body; ++i)
      if (page->Child(i)->Flags & bfSectionBody) return false;
  }
  for (const TBox* b = this; b && b != column; b = b->Parent) {
    const TBox* parent = b->Parent;
    if (!parent) break;
    if (parent->Count() > 0 && parent->Child(0) == b) continue;
    if (b->Flags & bfCell) {
      // The rows above come first: in a long table the first child tells.
      bool higher = false;
      // Cells of all rows are siblings, so position decides instead of order. The second cell of
      // the first row, top 0 like its neighbour, passes; a cell at 300 below one at 0 does not.
      for (int i = 0; i < parent->Count() && !higher; ++i) higher = parent->Child(i)->Twips.Top < b->Twips.Top;
      if (!higher) continue;
    }
    return false;
  }
  return true;
}

namespace {

template <typename F>
bool ForEachLineBox(const TBox& box, TAreaSet set, bool filter, const F& fn) {
  // A box outside the set is skipped with its whole subtree. Otherwise fn sees the box before its
  // children, and a false from it ends the entire walk, not just this branch.
  if (filter && !AreaInSet(box.AreaKind, set)) return true;
  if (box.Lines && !fn(box)) return false;
  for (int i = 0; i < box.Count(); ++i)
    if (!ForEachLineBox(*box.Child(i), set, filter, fn)) return false;
  return true;
}

}  // namespace

// Compares paragraph indices, not positions inside the paragraphs, and stops at the first line
// outside. Without any lines the answer is true.
bool TBox::LinesWithinRange(TAreaSet set, const TTextRange& range) const {
  return ForEachLineBox(*this, set, true, [&](const TBox& b) {
    for (int i = 0; i < b.LineCount(); ++i) {
      const int32_t par = b.Line(i)->Par->GetIndex();
      if (par < range.Start.Pos.Par || par > range.End.Pos.Par) return false;
    }
    return true;
  });
}

// A line box's drop cap (its paragraph's line 0) comes before the box's own
// lines; other children after them.
TLine* TBox::GetFirstLine(TAreaSet set) const {
  // Here a set of 0 means no filter. The kind is tested on line boxes alone, so other boxes are
  // still searched.
  if (set && (Flags & bfLineBox) && !AreaInSet(AreaKind, set)) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (Child(i)->Is(bfDropCap))
      if (TLine* l = Child(i)->GetFirstLine(set)) return l;
  if (LineCount() > 0) return Line(0);
  for (int i = 0; i < Count(); ++i)
    if (!Child(i)->Is(bfDropCap))
      if (TLine* l = Child(i)->GetFirstLine(set)) return l;
  return nullptr;
}

TLine* TBox::GetLastLine(TAreaSet set) const {
  if (set && (Flags & bfLineBox) && !AreaInSet(AreaKind, set)) return nullptr;
  for (int i = Count() - 1; i >= 0; --i)
    if (!Child(i)->Is(bfDropCap))
      if (TLine* l = Child(i)->GetLastLine(set)) return l;
  if (LineCount() > 0) return Line(LineCount() - 1);
  // Children other than drop caps have already come up empty in the first loop, so this one in
  // effect finds the drop cap.
  for (int i = Count() - 1; i >= 0; --i)
    if (TLine* l = Child(i)->GetLastLine(set)) return l;
  return nullptr;
}

// Lists a box's own lines before those of its children, so a drop cap follows the lines beside it,
// unlike in GetFirstLine.
TList* TBox::GetLines(TAreaSet set) const {
  TList* list = AcquireList();
  ForEachLineBox(*this, set, true, [&](const TBox& b) {
    for (int i = 0; i < b.LineCount(); ++i) list->Add(b.Line(i));
    return true;
  });
  return list;
}

int32_t TBox::CountLines(TAreaSet set) const {
  int32_t n = 0;
  ForEachLineBox(*this, set, true, [&](const TBox& b) {
    n += b.LineCount();
    return true;
  });
  return n;
}

// Counts header and footer lines apart from the rest: for the third body line under a two-line
// header the result is 2, not 4. A line that is not below this box gives the full count of its
// group.
int32_t TBox::CountLinesBefore(const TLine* line) const {
  const TBox* owner = static_cast<const TBox*>(line->Box);
  const bool headerFooter = owner && owner->AreaKind == akHeaderFooter;
  int32_t n = 0;
  ForEachLineBox(*this, 0, false, [&](const TBox& b) {
    if ((b.AreaKind == akHeaderFooter) != headerFooter) return true;
    for (int i = 0; i < b.LineCount(); ++i) {
      if (b.Line(i) == line) return false;
      ++n;
    }
    return true;
  });
  return n;
}

int32_t TBox::GetFirstLineIndexOfPar(int32_t par) const {
  const int story = DocCore(*Doc).GetStoryOfPar(par);
  // The story number serves directly as the area kind, so other areas are left out of the search.
  const TAreaSet set = AreaBit(static_cast<uint8_t>(story));
  int32_t best = INT32_MAX;
  ForEachLineBox(*this, set, true, [&](const TBox& b) {
    for (int i = 0; i < b.LineCount(); ++i)
      if (b.Line(i)->Par->GetIndex() == par) best = std::min(best, b.Line(i)->Index);
    return true;
  });
  // INT32_MAX tells the caller that the paragraph has no line in this box.
  return best;
}

TSection* TBox::GetSection() const {
  // Header and footer lines are left out of the search; a box without main or note lines has no
  // section.
  TLine* line = GetFirstLine(asMainAndNotes);
  if (!line) return nullptr;
  return DocSections(*Doc).GetSectionOfPar(line->Par->GetIndex());
}

int32_t TBox::GetTextWidth(int32_t par) const {
  const bool inTable = DocTables(*Doc).IsTablePar(par);
  // Paragraphs in tables skip both draft rules and take the width of their box. In draft view the
  // section's text width counts, and without a section the code goes on to the box as well.
  if (!inTable && DocView(*Doc).ViewMode == vmDraft) {
    if (TSection* s = DocSections(*Doc).GetPageGroupSection(par)) return s->PageParams.TextWidth;
  }
  if (!inTable && DocView(*Doc).ViewMode == vmDraftWrapped && DocState(*Doc).Window) {
    const int32_t w = DocView(*Doc).PixelsToTwips(DocState(*Doc).Window->ClientWidth());
    // At least 1, so a very narrow window cannot produce a zero or negative width.
    return std::max(w - Margins.Left - Margins.Right, 1);
  }
  return Width() - Margins.Left - Margins.Right;
}

bool TBox::IsCellSelected() const {
  if (IsCaretFragment(DocSelection(*Doc).Selection)) return false;
  const TBox* cell = const_cast<TBox*>(this)->GetCellBox();
  if (!cell || cell->Kind != bkCell) return false;
  const TTextPos end = static_cast<const TCellBox*>(cell)->CellRange.End.Pos;
  // The end of the cell decides: a selection that stops short of it leaves the cell unselected,
  // however much text it covers.
  return PosInFragmentInclusive(end, *DocSelection(*Doc).Selection);
}

int32_t GetCellShadingColor(const TBox& box) {
  const TBox* cellBox = const_cast<TBox&>(box).GetCellBox();
  if (!cellBox || cellBox->Kind != bkCell || (cellBox->Flags & bfRowEnd)) return int32_t(0xff000000);
  const TCellBox& cell = static_cast<const TCellBox&>(*cellBox);
  const TTableCell* entry = cell.Entry();
  if (!entry) return int32_t(0xff000000);
  int32_t color = entry->BgColor;
  // The value returned above where there is no cell entry is exempt from lightening, so it reaches
  // the caller unchanged even in a dimmed section.
  if (uint32_t(color) != 0xff000000u && DocSections(*cell.Doc).IsParDimmed(cell.CellRange.Start.Pos.Par))
    color = int32_t(LightenColor(TColor(color)));
  return color;
}

// ---- Coordinates

TPoint TBox::GetOriginTwips(TPoint base, const TBox* ancestor) const {
  // Adds up the offsets from this box to just below the ancestor. The point (10, 20) in a box at
  // (100, 200) whose parent is at (1000, 2000) becomes (1110, 2220). With a null ancestor the sum
  // runs to the root.
  for (const TBox* b = this; b && b != ancestor; b = b->Parent) {
    base.X += b->Twips.Left;
    base.Y += b->Twips.Top;
  }
  return base;
}

TPoint TBox::GetOriginPixels(TPoint base, const TBox* ancestor) const {
  for (const TBox* b = this; b && b != ancestor; b = b->Parent) {
    base.X += b->Pixels.Left;
    base.Y += b->Pixels.Top;
  }
  return base;
}

// The page's own offset is left out, so the result does not depend on where the page lies on the
// canvas.
TPoint TBox::ToPagePixels(TPoint p) const { return GetOriginPixels(p, Page); }

namespace {

// Handle size of the table handles, pixels.
constexpr int32_t TableHandleSize = 12;

void UpdatePixels(TBox& box) {
  TDoc& doc = *box.Doc;
  if (box.Kind == bkPage) {
    // A page keeps its place on the canvas and takes its size at the zoom.
    box.Pixels.Right = box.Pixels.Left + DocView(doc).TwipsToPixelsX(box.Width());
    box.Pixels.Bottom = box.Pixels.Top + DocView(doc).TwipsToPixelsY(box.Height());
  } else {
    box.Pixels = DocView(doc).TwipsRectToPixels(box.Twips);
    if (box.Parent) {
      const int32_t w = box.Parent->Pixels.Right - box.Parent->Pixels.Left;
      const int32_t h = box.Parent->Pixels.Bottom - box.Parent->Pixels.Top;
      // Positions are relative to the parent, so its width and height are the bounds. Rounding can
      // push an edge past them: in a parent 500 pixels wide, a right edge at 501 becomes 500.
      box.Pixels.Right = std::min(box.Pixels.Right, w);
      box.Pixels.Bottom = std::min(box.Pixels.Bottom, h);
    }
  }
  box.MarginsPx = DocView(doc).TwipsRectToPixels(box.Margins);
  if (box.Kind == bkTable) {
    TTableBox& t = static_cast<TTableBox&>(box);
    t.OutlinePx = DocView(doc).TwipsRectToPixels(t.Outline);
    const TPage& page = *box.Page;
    const int32_t pageW = page.Pixels.Right - page.Pixels.Left;
    const int32_t pageH = page.Pixels.Bottom - page.Pixels.Top;
    // Needs the pixel rectangles of the boxes above, which are ready because a box is converted
    // before its children.
    const TPoint o = box.ToPagePixels({});
    if (t.Flags & bfTableBegins) {
      TRect r = Rect(t.OutlinePx.Left - TableHandleSize, t.OutlinePx.Top - TableHandleSize, t.OutlinePx.Left,
                     t.OutlinePx.Top);
      if (DocView(doc).ViewMode != vmPrintLayout) {
        r.Top -= page.MarginsPx.Top;
        r.Bottom -= page.MarginsPx.Top;
      }
      // Moves the handle back onto the page: with its left edge at -5 in page pixels, dx is 5.
      const int32_t dx = std::max(0, -(o.X + r.Left)), dy = std::max(0, -(o.Y + r.Top));
      t.MoveHandle = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
    }
    if (t.Flags & bfTableEnds) {
      const int32_t s = TableHandleSize / 2 + 1;
      TRect r = Rect(t.OutlinePx.Right, t.OutlinePx.Bottom, t.OutlinePx.Right + s, t.OutlinePx.Bottom + s);
      // The same for the far edges: a right edge at 805 on a page 800 pixels wide moves the handle
      // 5 pixels left.
      const int32_t dx = std::max(0, o.X + r.Right - pageW), dy = std::max(0, o.Y + r.Bottom - pageH);
      t.SizeHandle = Rect(r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy);
    }
  } else if (box.Kind == bkCell && !(box.Flags & (bfMergedCont | bfRowEnd))) {
    TCellBox& c = static_cast<TCellBox&>(box);
    const int32_t widths[4] = {c.BorderLeft, c.BorderTop, c.BorderRight, c.BorderBottom};
    for (int i = 0; i < 4; ++i) {
      const int32_t px = (i % 2 == 0) ? DocView(doc).TwipsToPixelsX(widths[i]) : DocView(doc).TwipsToPixelsY(widths[i]);
      // A border narrower than a pixel is still drawn with one at small zooms; a width of 0 stays
      // without a border. Even entries are left and right and use the horizontal scale.
      c.BorderPx[i] = widths[i] == 0 ? 0 : std::max(px, 1);
    }
  }
  for (int i = 0; i < box.Count(); ++i) UpdatePixels(*box.Child(i));
}

}  // namespace

void TBox::UpdatePixelRects() { UpdatePixels(*this); }

// ---- Hit test

namespace {

// The best candidate so far, shared by the visits of one search. BestDepth is the depth of the
// deepest box around the point that also holds the candidate.
struct THit {
  TBox* Best = nullptr;
  int32_t BestDepth = -1;
  int32_t BestSum = 0x3fffffff;
  bool BestInside = false;
};

// Visits a box; x, y relative to the box's parent's pixel origin.
// containDepth: the depth of the deepest ancestor that contains the point.
void Visit(TBox& box, int32_t x, int32_t y, int depth, int containDepth, TAreaSet set, bool anyBox, THit& hit) {
  // The continuation of a merged cell is left out together with its children.
  if (box.Flags & bfMergedCont) return;
  if (set && box.AreaKind != akNone && !AreaInSet(box.AreaKind, set)) return;
  x -= box.Pixels.Left;
  y -= box.Pixels.Top;
  const int32_t w = box.Pixels.Right - box.Pixels.Left, h = box.Pixels.Bottom - box.Pixels.Top;
  // Pixels from the point to the box (0 inside).
  const int32_t dx = x < 0 ? -x : (x >= w ? x - w + 1 : 0);
  const int32_t dy = y < 0 ? -y : (y >= h ? y - h + 1 : 0);
  const bool inside = dx == 0 && dy == 0;
  if (inside) containDepth = depth;
  // Without anyBox just the boxes with lines compete, but the others still pass their containDepth
  // on to their children.
  if (box.LineCount() > 0 || anyBox) {
    const int32_t sum = dx + dy;
    bool take = false;
    // A box around the point beats any that is not, and later ones replace earlier ones, so a
    // child wins over its parent. Among boxes beside the point, the one sharing the deepest
    // surrounding ancestor wins, then the nearest: a line box farther off in the same cell beats a
    // closer one in the next cell.
    if (inside || !hit.Best)
      take = true;
    else if (!hit.BestInside && containDepth > hit.BestDepth)
      take = true;
    else if (!hit.BestInside && containDepth == hit.BestDepth && sum <= hit.BestSum)
      take = true;
    if (take) {
      hit.Best = &box;
      hit.BestDepth = containDepth;
      hit.BestSum = sum;
      hit.BestInside = inside;
    }
  }
  // Backwards, so that on equal distance, where the later visit wins, the first sibling is chosen.
  for (int i = box.Count() - 1; i >= 0; --i) Visit(*box.Child(i), x, y, depth + 1, containDepth, set, anyBox, hit);
}

}  // namespace

TBox* FindNearestBox(TPage& page, int32_t x, int32_t y, TAreaSet set, bool anyBox) {
  THit hit;
  // The point is relative to the page. Depth -1 says that nothing around it has been found yet;
  // without any candidate the result is null.
  for (int i = page.Count() - 1; i >= 0; --i) Visit(*page.Child(i), x, y, 1, -1, set, anyBox, hit);
  return hit.Best;
}

// ---- Stacking

namespace {

void StackFrom(TBox& box, int32_t top, bool onlyMainAndHeaders) {
  for (int i = 0; i < box.Count(); ++i) {
    TBox& c = *box.Child(i);
    // Skipped areas keep their place and take up no room in the stack.
    if (onlyMainAndHeaders && c.AreaKind != akMain && c.AreaKind != akHeaderFooter) continue;
    // Read before the top moves, so the box keeps its height. From top 100, heights 200 and 300
    // give 100 to 300 and 300 to 600.
    const int32_t h = c.Height();
    c.Twips.Top = top;
    c.Twips.Bottom = top + h;
    top += h;
  }
}

int32_t ContentHeight(const TBox& box) {
  int32_t h = 0;
  for (int i = 0; i < box.Count(); ++i) h += box.Child(i)->Height();
  return h;
}

}  // namespace

void TBox::StackAreaChildren() { StackFrom(*this, Margins.Top, true); }

void TBox::AlignChildrenTop() { StackFrom(*this, Margins.Top, false); }

void TBox::AlignChildrenCenter() {
  // With 1000 inside and 400 of content, the stack starts 300 below the top margin. Content taller
  // than the room makes this negative and sticks out evenly above and below.
  const int32_t room = InnerHeight() - ContentHeight(*this);
  StackFrom(*this, Margins.Top + room / 2, false);
}

void TBox::AlignChildrenBottom(bool /*moveShapes*/) {
  // Works upwards from the last child, so content that is too tall runs over at the top.
  int32_t bottom = Height() - Margins.Bottom;
  for (int i = Count() - 1; i >= 0; --i) {
    TBox& c = *Child(i);
    const int32_t h = c.Height();
    c.Twips.Bottom = bottom;
    c.Twips.Top = bottom - h;
    bottom -= h;
  }
}

void TCellBox::AlignContent() {
  // An entry value of 1 centres, 2 aligns to the bottom; any other value, or no entry, aligns to
  // the top.
  if (IsEmpty()) return;
  const TTableCell* entry = Entry();
  const int align = entry ? entry->VertAlign : 0;
  if (align == 1)
    AlignChildrenCenter();
  else if (align == 2)
    AlignChildrenBottom(false);
  else
    AlignChildrenTop();
}

// ---- Height requests

bool RequestHeight(TBox& child, int32_t amount, bool force, int32_t* granted) {
  // Set first, so that every refusal below reports 0.
  if (granted) *granted = 0;
  if (child.Doc && DocCore(*child.Doc).Mode(mfForceLayout)) force = true;
  int32_t give = amount;
  // In 64 bits, because height and amount together may pass the 32-bit range.
  const int64_t wanted = int64_t(child.Height()) + amount;
  if (wanted > child.HeightLimit) {
    // At height 900 with limit 1000, a request for 300 is refused without force and cut to 100
    // with it. With no room left, force does not help either.
    const int32_t room = child.HeightLimit - child.Height();
    if (!force || room < 1) return false;
    give = room;
  }
  bool complete = give == amount;
  TBox* parent = child.Parent;
  int32_t missing = 0;
  if (parent) {
    int32_t content;
    if (parent->Kind == bkTable) {
      // Cells stand side by side in a table, so the child's lower edge counts, plus half the
      // border shared with the row below. Columns, areas and pages stack their children and need
      // the sum; other parents need the child's height alone.
      content = child.Twips.Bottom;
      if (child.Kind == bkCell) content += static_cast<TCellBox&>(child).SharedBelow / 2;
    } else if ((parent->Flags & (bfColumn | bfArea)) || parent->Kind == bkPage) {
      content = ContentHeight(*parent);
    } else {
      content = child.Height();
    }
    // What the parent lacks: content 500, request 200 and margins of 50 and 50 in a parent of
    // height 700 make 100. Zero or less means that it fits already.
    int64_t need = int64_t(content) + give + parent->Margins.Top + parent->Margins.Bottom - parent->Height();
    if (parent->Kind == bkCell && static_cast<TCellBox*>(parent)->Row) {
      const int32_t rowHeight = static_cast<TCellBox*>(parent)->Row->Def.Height;
      const bool empty = parent->IsEmpty();
      // A positive row height is a minimum, applied while the cell is still empty. A negative one
      // is exact: -400 brings an empty cell of height 0 to 400, and once it has content it asks
      // for nothing more.
      if (rowHeight > 0 && empty) need = std::max<int64_t>(need, rowHeight - parent->Height());
      if (rowHeight < 0) need = empty ? int64_t(-int64_t(rowHeight)) - parent->Height() : 0;
    }
    // Limited before the conversion to 32 bits below.
    need = std::min<int64_t>(need, INT32_MAX);
    if (need > 0) {
      // A page does not grow: its need is never granted.
      int32_t got = 0;
      const bool ok = parent->Parent != nullptr && RequestHeight(*parent, int32_t(need), force, &got);
      // Heights change on the way back from the recursion, outermost box first, so an unforced
      // refusal at any level leaves all of them as they were.
      if (!ok && !force) return false;
      missing = int32_t(need) - got;
      if (missing > 0) complete = false;
    }
  }
  // What the parents could not give comes off the child's share: of 300, with 200 needed above and
  // 50 granted, 150 are missing and 150 remain.
  give = std::max(give - std::max(missing, 0), 0);
  // Just the lower edge moves; siblings below stay put until the parent is stacked again.
  child.Twips.Bottom += give;
  if (granted) *granted = give;
  // With force the answer is true even when less was given, so such a caller has to read the
  // granted amount.
  return force || complete;
}
