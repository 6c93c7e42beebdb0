// The box layout: flow of paragraphs into line boxes, keep chains, widow and
// orphan control, and tables of cell boxes.
#include "document/layout/boxes/BoxLayout.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <utility>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/boxes/ShapeLayout.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"

namespace {

// Automatic paragraph spacing, twips.
constexpr int32_t AutoSpacing = 280;
constexpr int32_t AutoSpacingValue = -20;
// Room for the line above the notes of a page, twips.
constexpr int32_t NoteSeparatorRoom = 270;

// ---- Layout state: markers over page snapshots.

constexpr uint8_t lsLineBox = 0, lsTable = 1, lsRow = 2, lsKeepChain = 3;

struct TMarker {
  TPage* Page;
  TPageSnapshot* Snapshot;
  uint8_t Kind;
  uint32_t Flags;
};

struct TKeepChain {
  bool Active = false;
  // The box whose layout began the chain: only its LayoutBox drops it.
  const TBox* Owner = nullptr;
  int32_t LastPar = 0;  // the last paragraph that keeps with the next
  bool AtPageTop = false;
  TTextPos Start{};
};

// What every portion of a table shares while the pages are laid out
// (mfPaginating, from the reset of this state at its start): its rows'
// ranges and their borders resolved for the width.  Worked out for the
// table's first portion laid out and taken by the next ones while the
// table has the same rows, paragraphs and width (only layout changes rows
// while pages are laid out: it fills their widths, before this is kept).
struct TTableWork {
  const TDoc* Doc = nullptr;
  TTextRange TableRange{};
  int32_t Width = 0;
  std::vector<TTableRow*> Rows;
  std::vector<TTextRange> RowRanges;
  std::vector<TResolvedRow> Borders;
};

// The paragraph whose lines from line From on were last found broken for
// the width key Key and beside no shapes, as its stamp was then: a box that
// goes on with those lines checks them no more.  (A long paragraph placed
// a line at a time, a page each, would check the rest of it on every page.)
struct TCheckedLines {
  const TPar* Par = nullptr;
  uint16_t Stamp = 0;
  int32_t Key = 0;
  int32_t From = 0;
};

// Paragraphs First..Last that keep each with the next, Last the end of
// their chain: a chain that begins among them ends there too.  Kept while
// the pages are laid out (mfPaginating, from the reset of this state at its
// start), when the document's keep properties do not change: a chain of
// thousands of rows (a table of heading rows) is walked once, not again
// from each page that it runs over.
struct TKnownKeepChain {
  const TDoc* Doc = nullptr;
  int32_t First = 0;
  int32_t Last = -1;
};

struct TLayoutState {
  std::vector<TMarker> Markers;
  TKeepChain Chain;
  TKnownKeepChain KnownChain;
  // Per table laid out (nested tables too), the latest work.
  std::vector<std::shared_ptr<const TTableWork>> Tables;
  TCheckedLines Checked;
};

TLayoutState& State() {
  static TLayoutState state;
  return state;
}

void PushLayoutState(TPage& page, uint8_t kind, uint32_t flags) {
  page.PushSnapshot();
  State().Markers.push_back({&page, page.LastSnapshot(), kind, flags});
}

int FindMarker(uint8_t kind) {
  const std::vector<TMarker>& m = State().Markers;
  for (int i = static_cast<int>(m.size()) - 1; i >= 0; --i)
    if (m[static_cast<size_t>(i)].Kind == kind) return i;
  return -1;
}

// Pops markers down to the topmost of the kind, restoring each snapshot;
// the marker's flags become the current flags.
void RestoreLayoutState(uint8_t kind, uint32_t& flags, bool retryPending) {
  const int at = FindMarker(kind);
  if (at < 0) return;
  std::vector<TMarker>& m = State().Markers;
  while (static_cast<int>(m.size()) > at) {
    TMarker marker = m.back();
    m.pop_back();
    TPage& page = *marker.Page;
    // Snapshots pushed after the marker's go first.
    while (page.LastSnapshot() && page.LastSnapshot() != marker.Snapshot) page.DropLastSnapshot();
    if (retryPending) page.Flags |= bfRestoring;
    page.RestoreSnapshot();
    page.Flags &= ~bfRestoring;
    page.DropLastSnapshot();
    if (static_cast<int>(m.size()) == at) flags = marker.Flags;
  }
}

void DropLayoutState(uint8_t kind) {
  const int at = FindMarker(kind);
  if (at < 0) return;
  std::vector<TMarker>& m = State().Markers;
  TMarker marker = m[static_cast<size_t>(at)];
  marker.Page->DropSnapshot(marker.Snapshot);
  m.erase(m.begin() + at);
}

// ---- Paragraph properties

int32_t Prop(const TPar& par, int n, int32_t fallback = 0) {
  const int32_t v = ParFormatGetProp(par.Format, n);
  return v == UndefinedProp ? fallback : v;
}

bool IsDraft(const TDoc& doc) { return DocView(doc).ViewMode == vmDraft || DocView(doc).ViewMode == vmDraftWrapped; }
bool IsPrint(const TDoc& doc) { return DocView(doc).ViewMode == vmPrintLayout; }

bool ParKeepsWithNext(TDoc& doc, int32_t p) {
  TPar& par = *DocCore(doc).GetPar(p);
  return Prop(par, ppKeepWithNext) != 0 && !par.HasPageOrColumnBreak(true);
}

bool RowKeepsWithNext(TDoc& doc, int32_t p) {
  TTableRow* row = DocTables(doc).GetTableRow(p);
  if (row && row->Def.Header) return true;
  const int32_t first = DocTables(doc).GetRowStartPar(p), last = DocTables(doc).GetRowEndPar(p);
  for (int32_t i = first; i <= last; ++i)
    if (Prop(*DocCore(doc).GetPar(i), ppKeepWithNext) != 0) return true;
  return false;
}

bool KeepsWithNext(TDoc& doc, int32_t p) {
  return DocTables(doc).IsTablePar(p) ? RowKeepsWithNext(doc, p) : ParKeepsWithNext(doc, p);
}

int32_t StoryEndOf(TDoc& doc, int32_t p) { return DocCore(doc).GetStoryEnd(DocCore(doc).GetStoryOfPar(p)); }

// After a heading of the main text whose body is collapsed the range goes
// on behind the hidden paragraphs: lrUsedUp when they reach the range's
// end, lrSectionBreak when a section ends among them.
uint32_t SkipCollapsedRange(TDoc& doc, int32_t heading, TTextRange& range) {
  const int32_t level = Prop(*DocCore(doc).GetPar(heading), ppOutlineLevel, 9);
  if (level < 0 || level >= 9 || DocTables(doc).IsTablePar(heading)) return 0;
  const std::pair<int32_t, int32_t> hidden = CollapsedRangeAt(doc, heading + 1);
  if (hidden.first < 0) return 0;
  const int32_t last = hidden.second;
  uint32_t flags = 0;
  if (DocSections(doc).GetSectionOfPar(hidden.first) != DocSections(doc).GetSectionOfPar(last) ||
      DocCore(doc).GetPar(last)->GetEndingSection())
    flags |= lrSectionBreak;
  if (last >= range.End.Pos.Par) {
    range.Start.Pos = range.End.Pos;
    flags |= lrUsedUp;
  } else {
    range.Start.Pos = TTextPos{last + 1, 0};
  }
  return flags;
}

void DropKeepChain() {
  TKeepChain& c = State().Chain;
  if (!c.Active) return;
  DropLayoutState(lsKeepChain);
  c.Active = false;
}

// Rolls the layout back to the chain's start, which the range takes again.
void RestoreKeepChain(TTextRange& range, uint32_t& flags) {
  TKeepChain& c = State().Chain;
  if (!c.Active) return;
  uint32_t saved = flags;
  RestoreLayoutState(lsKeepChain, saved, false);
  range.Start.Pos = c.Start;
  c.Active = false;
}

void BeginKeepChain(TBox& box, const TTextPos& start) {
  TKeepChain& c = State().Chain;
  TDoc& doc = *box.Doc;
  if (c.Active || start.Offset != 0 || box.AreaKind >= akHeaderFooter) return;
  if (!KeepsWithNext(doc, start.Par)) return;
  TKnownKeepChain& known = State().KnownChain;
  const bool paginating = DocCore(doc).Mode(mfPaginating);
  int32_t last;
  if (paginating && known.Doc == &doc && known.First <= start.Par && start.Par <= known.Last) {
    last = known.Last;
  } else {
    const int32_t end = StoryEndOf(doc, start.Par);
    last = DocTables(doc).IsTablePar(start.Par) ? DocTables(doc).GetRowEndPar(start.Par) : start.Par;
    while (last + 1 <= end && KeepsWithNext(doc, last + 1))
      last = DocTables(doc).IsTablePar(last + 1) ? DocTables(doc).GetRowEndPar(last + 1) : last + 1;
    if (paginating) known = {&doc, start.Par, last};
  }
  c.Active = true;
  c.Owner = &box;
  c.LastPar = last;
  c.AtPageTop = box.IsAtPageTop();
  c.Start = start;
  PushLayoutState(*box.Page, lsKeepChain, 0);
}

// The chain is satisfied once the paragraph after it has begun.
bool KeepChainSatisfied(const TTextRange& range) {
  const TKeepChain& c = State().Chain;
  if (!c.Active) return false;
  const TTextPos& s = range.Start.Pos;
  const TTextPos& e = range.End.Pos;
  if (s.Par > e.Par || (s.Par == e.Par && s.Offset >= e.Offset)) return true;
  return s.Par > c.LastPar + 1 || (s.Par == c.LastPar + 1 && s.Offset > 0);
}

bool RangeEmpty(const TTextRange& r) {
  const TTextPos& s = r.Start.Pos;
  const TTextPos& e = r.End.Pos;
  return s.Par > e.Par || (s.Par == e.Par && s.Offset >= e.Offset);
}

// Moves a start at or past its paragraph's end to the next paragraph.
void NormalizeStart(TDoc& doc, TTextRange& range) {
  TTextPos& s = range.Start.Pos;
  if (s.Par < DocCore(doc).ParCount() && s.Offset >= DocCore(doc).GetParLength(s.Par) && (s.Par < range.End.Pos.Par)) {
    ++s.Par;
    s.Offset = 0;
  }
}

// The bottom of the last child: where a new child goes.
int32_t ContentBottom(const TBox& box) {
  return box.ChildCount() > 0 ? box.LastChild()->Twips.Bottom : box.Margins.Top;
}

TBox* NewLineBox(TBox& box) {
  TBox* lb = NewBox(&box, bkBox);
  lb->Flags = bfLineBox;
  lb->AreaKind = box.AreaKind;
  lb->Twips = Rect(0, ContentBottom(box), box.Width(), ContentBottom(box));
  lb->Margins.Left = box.Margins.Left;
  lb->Margins.Right = box.Margins.Right;
  if (!lb->Lines) lb->Lines = new TList;
  box.Add(lb);
  return lb;
}

// ---- Spacing

// Both paragraphs belong to one list.
bool InSameList(const TDoc& doc, int32_t a, int32_t b) {
  const TAutoList* list = DocLists(doc).GetParList(a);
  return list && list == DocLists(doc).GetParList(b);
}

bool SameStyle(const TPar& a, const TPar& b) { return Prop(a, ppStyle) == Prop(b, ppStyle); }

int32_t StoredSpace(const TPar& par, int n) {
  const int32_t v = Prop(par, n);
  return v == AutoSpacingValue ? AutoSpacing : v;
}

bool IsFirstOfStoryOrCell(TDoc& doc, int32_t p) {
  if (p == DocCore(doc).StoryStart(DocCore(doc).GetStoryOfPar(p))) return true;
  return DocTables(doc).IsTablePar(p) && DocTables(doc).GetCellStartPar(p) == p;
}

bool IsLastOfStoryOrCell(TDoc& doc, int32_t p) {
  if (p == StoryEndOf(doc, p)) return true;
  return DocTables(doc).IsTablePar(p) && DocTables(doc).GetCellEndPar(p) == p;
}

// The line before the line box in its parent's flow ends with a break that
// starts a new column or page.
bool FollowsBreakLine(TBox& lb) {
  TBox* parent = lb.Parent;
  TLine* last = nullptr;
  for (int i = parent->ChildCount() - 1; i >= 0 && !last; --i)
    if (parent->Child(i) != &lb) last = parent->Child(i)->GetLastLine(0);
  return last && last->EndsWithPageBreak();
}

void ComputeSpacing(TBox& lb, int32_t p, bool inCell, bool boxAtTop, int32_t& before, int32_t& after) {
  TDoc& doc = *lb.Doc;
  TPar& par = *DocCore(doc).GetPar(p);
  const bool first = IsFirstOfStoryOrCell(doc, p);
  const bool last = IsLastOfStoryOrCell(doc, p);
  TPar* prev = first ? nullptr : DocCore(doc).GetPar(p - 1);
  TPar* next = last ? nullptr : DocCore(doc).GetPar(p + 1);
  const int32_t rawBefore = Prop(par, ppSpaceBefore);
  const int32_t rawAfter = Prop(par, ppSpaceAfter);
  const bool contextual = Prop(par, ppNoSpaceSameStyle) != 0;

  if (!inCell && prev && DocTables(doc).IsTablePar(p - 1)) {
    before = StoredSpace(par, ppSpaceBefore);
  } else if (contextual && prev && SameStyle(par, *prev)) {
    before = 0;
  } else if (rawBefore == AutoSpacingValue) {
    before = (lb.LineCount() == 0 && !prev) || (prev && InSameList(doc, p - 1, p)) ? 0 : AutoSpacing;
  } else {
    before = rawBefore;
  }
  if (IsDraft(doc)) {
    if (prev) before = std::max(0, before - prev->SpaceAfter);
  } else if (lb.LineCount() > 0) {
    before = std::max(0, before - lb.Line(lb.LineCount() - 1)->Par->SpaceAfter);
  } else if (boxAtTop && lb.AreaKind == akMain && !inCell && p > DocCore(doc).StoryStart(0) &&
             Prop(par, ppPageBreakBefore) == 0 && !FollowsBreakLine(lb)) {
    before = 0;
  }

  if (!inCell && next && DocTables(doc).IsTablePar(p + 1)) {
    after = StoredSpace(par, ppSpaceAfter);
  } else if (contextual && next && SameStyle(par, *next)) {
    after = 0;
  } else if (rawAfter == AutoSpacingValue) {
    after = (!next || InSameList(doc, p, p + 1)) ? 0 : AutoSpacing;
  } else {
    after = rawAfter;
  }
  before = std::clamp(before, 0, 32767);
  after = std::clamp(after, 0, 32767);
}

// The width key of the paragraph's lines for a box width.
int32_t LineWidthFor(const TPar& par, int32_t width) {
  int32_t right = Prop(par, ppRightIndent);
  if (right < 0 && IsDraft(*par.Doc)) right = 0;
  return width - right;
}

// The first line that ends after the offset (the last when none does):
// the lines follow each other through the text, so the search halves.
int32_t LineOfOffset(const TPar& par, int32_t offset) {
  int32_t low = 0, high = par.GetLineCount() - 1;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    const TLine& l = *static_cast<const TLine*>(par.Lines->Items(mid));
    if (offset < l.FirstChar + l.Count)
      high = mid;
    else
      low = mid + 1;
  }
  return high;
}

// A line of one character that is a break.
bool IsLoneBreak(const TLine& line) {
  if (line.Count != 1) return false;
  const char16_t c = line.Par->GetChar(line.FirstChar);
  return c == chPageBreak || c == chColumnBreak || c == chSectionBreak;
}

uint32_t LineBreakFlags(const TDoc& doc, const TLine& line) {
  const bool print = DocView(doc).ViewMode == vmPrintLayout;
  if (print && (line.Flags & lfEndsWithPageBreak)) return lrPageBreak;
  if (line.Count == 0) return 0;
  const char16_t c = line.Par->GetChar(line.FirstChar + line.Count - 1);
  if (c == chSectionBreak) return lrSectionBreak;
  if (c == chColumnBreak && print) return lrColumnBreak;
  if (c == chPageBreak && print) return lrPageBreak;
  return 0;
}

// The footnote bodies whose references end in the line, in text order.
std::vector<TField*> FootnotesOfLine(const TLine& line) {
  std::vector<TField*> out;
  if (!line.FootnoteRef() || !line.Par->Text) return out;
  const uint8_t* p = line.Par->Text->Data() + line.ByteOffset;
  const uint8_t* end = p + std::min(line.ByteLength, line.Par->Text->Length() - line.ByteOffset);
  while (p < end) {
    if (IsCodeAt(p) && CodeAt(p) == icFieldEnd) {
      TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
      if (f && f->Kind == fkNoteReference && f->Link && f->Link->NoteClass != 1) out.push_back(f->Link);
    }
    p += ItemSizeAt(p);
  }
  return out;
}

}  // namespace

bool HasPendingNotes(const TCompoundFragment* pending) {
  return pending && pending->Count() > 0 && !IsCaretFragment(pending);
}

namespace {

bool DocHasNotes(TDoc& doc) {
  return DocCore(doc).GetStoryEnd(stFootnotes) >= DocCore(doc).StoryStart(stFootnotes) ||
         DocCore(doc).GetStoryEnd(stEndnotes) >= DocCore(doc).StoryStart(stEndnotes);
}

// The note text of a reference whose number text changed shows that number
// too: its paragraphs are broken again when they are next placed.
void MarkNoteBodyForRelayout(TDoc& doc, TField& body) {
  const TTextRange& range = *DocFields(doc).GetFieldRangePtr(&body);
  for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < DocCore(doc).ParCount(); ++p)
    DocCore(doc).GetPar(p)->Flags &= ~pfLaidOut;
}

// Numbers the note references of a paragraph from its line first on: an
// automatically numbered reference takes the page's next footnote or
// endnote number, which then rises, and shows it in the section's number
// format; a reference with a mark of its own records the number before.
// True when a number or its text changed (the lines that show them must be
// broken again).
bool RenumberNoteRefs(TPar& par, int32_t first, int32_t footnote, int32_t endnote) {
  if (!par.Text || first < 0 || first >= par.GetLineCount()) return false;
  const uint8_t* p = par.Text->Data() + static_cast<const TLine*>(par.Lines->Items(first))->ByteOffset;
  const uint8_t* end = par.Text->Data() + par.Text->Length();
  const TSection* section = nullptr;
  bool changed = false;
  bool sawMark = false;
  for (; p < end; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) continue;
    const uint8_t code = CodeAt(p);
    if (code == icSpecialChar && (CodeValueAt(p) & 0xff) == chNoteReference) sawMark = true;
    if (code != icFieldStart && code != icFieldEnd) continue;
    TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    if (!f || f->Kind != fkNoteReference || !f->Link) continue;
    if (code == icFieldStart) {
      sawMark = false;
      continue;
    }
    // Automatic when the reference shows the note's number.
    const bool endnoteRef = f->Link->NoteClass == 1;
    int32_t& counter = endnoteRef ? endnote : footnote;
    const int32_t number = sawMark ? counter++ : counter - 1;
    if (f->Number != number) {
      f->Number = number;
      changed = true;
    }
    if (!sawMark) continue;
    if (!section) section = DocSections(*par.Doc).GetSectionOfPar(par.GetIndex());
    const uint8_t format = section ? (endnoteRef ? section->Endnotes : section->Footnotes).NumberFormat : 0;
    std::u16string text = FormatNumberInStyle(number, format);
    if (f->Result != text) {
      f->Result = std::move(text);
      MarkNoteBodyForRelayout(*par.Doc, *f->Link);
      changed = true;
    }
  }
  return changed;
}

// Least width of a section mark that shares the line before, twips.
constexpr int32_t JoinedMarkWidth = 150;

bool IsSectionMarkOnly(const TPar& par) { return par.CharCount == 1 && par.GetChar(0) == chSectionBreak; }

// Puts the line on the row of the line before: the same y, and x positions
// that continue that line's.
void JoinLine(TDoc& doc, TLine& before, TLine& line) {
  line.Y = before.Y;
  line.LineNumber = 0;
  before.Flags |= lfSharedY;
  line.Flags |= lfSharedY;
  if (!before.XArray || !line.XArray) return;
  line.ShiftX(0, line.Count, before.XBefore(before.Count) - line.XBefore(0));
  const int32_t least = TwipsToDocUnits(JoinedMarkWidth, &DocZoom(doc));
  const int32_t end = std::max(line.XBefore(line.Count), line.XBefore(0) + least);
  if (end != line.XBefore(line.Count)) {
    line.SetXBefore(line.Count, end);
    FitXArray(line);
  }
}

}  // namespace

uint32_t LayoutPendingNotes(TBox& column, uint8_t areaKind) {
  TPage& page = *column.Page;
  TCompoundFragment*& pending = areaKind == akFootnotes ? page.PendingFootnotes : page.PendingEndnotes;
  if (!HasPendingNotes(pending)) return lrUsedUp;
  TBox& area = *column.GetAreaBox(areaKind);
  page.PushSnapshot();
  TPageSnapshot* snapshot = page.LastSnapshot();
  uint32_t result = lrUsedUp;
  // The separator line above the notes needs its room first.
  if (area.IsEmpty() && area.Margins.Top < NoteSeparatorRoom) {
    if (!RequestHeight(area, NoteSeparatorRoom - area.Margins.Top, false))
      result = lrNothingPlaced;
    else
      area.Margins.Top = NoteSeparatorRoom;
  }
  bool any = false;
  while (result == lrUsedUp && HasPendingNotes(pending)) {
    TTextRange range = *pending->GetItem(0);
    const uint32_t f = LayoutBox(area, range);
    if (f & lrNothingPlaced) {
      result = any ? lrBoxFull : lrNothingPlaced;
      break;
    }
    any = true;
    if (RangeEmpty(range)) {
      pending->Delete(0);
    } else {
      *pending->GetItem(0) = range;
      result = lrBoxFull;
    }
  }
  if (result == lrNothingPlaced) {
    while (page.LastSnapshot() && page.LastSnapshot() != snapshot) page.DropLastSnapshot();
    page.RestoreSnapshot();
  }
  page.DropSnapshot(snapshot);
  if (pending && pending->Count() == 0) {
    ReleaseFragment(pending);
    pending = nullptr;
  }
  return result;
}

namespace {

// Line numbers of the main text (print layout, outside tables): they go on
// from the previous numbered line, restarting on each page or in each
// section when the section asks, else from the section's start number.
void NumberLine(TBox& lb, TLine& line, bool inCell) {
  line.LineNumber = 0;
  TDoc& doc = *lb.Doc;
  if (!IsPrint(doc) || lb.AreaKind != akMain || inCell || Prop(*line.Par, ppNoLineNumbers) != 0) return;
  const int32_t p = line.Par->GetIndex();
  TSection* section = DocSections(doc).GetSectionOfPar(p);
  if (!section || section->PageParams.LineNumberStep <= 0) return;
  const TPageParams& g = section->PageParams;
  // The last numbered line before this one: on this page, or (unless the
  // numbers restart on each page) on the pages before.
  auto lastNumbered = [](const TPage& page) -> const TLine* {
    TList* lines = page.GetLines(AreaBit(akMain));
    const TLine* found = nullptr;
    for (int i = lines->Count() - 1; i >= 0 && !found; --i) {
      const TLine* l = static_cast<const TLine*>(lines->Items(i));
      if (l->LineNumber > 0) found = l;
    }
    ReleaseList(lines);
    return found;
  };
  const TLine* prev = lastNumbered(*lb.Page);
  for (int32_t k = lb.Page->PageIndex - 1; !prev && g.LineNumberRestart != 0 && k >= 0; --k)
    if (TPage* page = GetPage(doc, k)) prev = lastNumbered(*page);
  if (prev && g.LineNumberRestart == 1 && DocSections(doc).GetSectionOfPar(prev->Par->GetIndex()) != section)
    prev = nullptr;
  line.LineNumber = prev && prev->LineNumber > 0 ? prev->LineNumber + 1 : std::max(g.LineNumberStart, 1);
}

}  // namespace

int32_t LayoutStateDepth() { return static_cast<int32_t>(State().Markers.size()); }

void ResetLayoutState() { State() = TLayoutState{}; }

// ---- FillLineBox

namespace {

// The drop cap's line (line 0 of the paragraph) in a drop-cap box at the
// line box's fill position: as wide as the letters, the distance from the
// text and 280 twips of inner margin, as high as the line.  The rest of the
// paragraph is broken again from line 1 around it.
uint32_t PlaceDropCap(TBox& lb, TPar& par, int32_t width, bool force) {
  TDoc& doc = *lb.Doc;
  TLine& line = *static_cast<TLine*>(par.Lines->Items(0));
  TField* field = DocFormats(doc).GetDropCapField(par.GetIndex());
  const TDropCapSettings settings = field ? GetDropCapSettings(*field) : TDropCapSettings{dcDropped, 1, 0, 0};
  const int32_t height = std::max(-line.Height, 1);
  // The line box must hold the drop cap's height.
  const int32_t bottom = lb.FillPos + height;
  if (bottom > lb.InnerHeight() &&
      !RequestHeight(lb, bottom - lb.InnerHeight(), force && !DocCore(*lb.Doc).Mode(mfBalancingColumns)))
    return lrNothingPlaced;
  constexpr int32_t margin = 280;
  const int32_t letters = DocUnitsToTwips(line.XBefore(line.Count), &DocZoom(doc));
  const int32_t boxWidth = letters + std::max<int32_t>(settings.Distance, 0) + margin;
  // The box starts its inner margin left of the indent (in the margin a box
  // width further left), but the letters never leave the line box, which
  // its painting clips to.
  int32_t left = Prop(par, ppLeftIndent) - margin;
  if (settings.Position == dcInMargin) left -= boxWidth;
  left = std::max(left, -margin - lb.Margins.Left);
  TBox* box = NewBox(&lb, bkBox);
  box->Flags = bfLineBox | bfDropCap;
  box->AreaKind = akMain;
  box->Margins.Left = margin;
  box->Twips = Rect(lb.Margins.Left + left, lb.Margins.Top + lb.FillPos, lb.Margins.Left + left + boxWidth,
                    lb.Margins.Top + lb.FillPos + height);
  if (!box->Lines) box->Lines = new TList;
  line.Y = 0;
  line.LineNumber = 0;
  line.Box = box;
  line.IndexInBox = 0;
  box->Lines->Add(&line);
  lb.Add(box);
  TWrapContext wrap;
  wrap.Exclusions = CollectWrapRects(lb, par.GetIndex());
  wrap.Y = lb.FillPos;
  wrap.Right = LineWidthFor(par, width);
  par.LayoutLines(1, wrap.Right, &wrap);
  return 0;
}

}  // namespace

uint32_t FillLineBox(TBox& lb, TTextRange& range) {
  TDoc& doc = *lb.Doc;
  TPage& page = *lb.Page;
  const int32_t p = range.Start.Pos.Par;
  TPar& par = *DocCore(doc).GetPar(p);
  const TTextPos start = range.Start.Pos;
  const bool boxEmpty = lb.IsAtPageTop();
  const bool inCell = DocTables(doc).IsTablePar(p);
  const bool print = IsPrint(doc);
  const bool balancing = DocCore(doc).Mode(mfBalancingColumns);
  const bool headerFooter = lb.AreaKind == akHeaderFooter;
  const int32_t width = lb.GetTextWidth(p);

  // Page break before.
  if (print && lb.AreaKind == akMain && start.Offset == 0 && Prop(par, ppPageBreakBefore) != 0 &&
      p > DocCore(doc).StoryStart(0) && !GetDocViewService().IsParHidden(doc, p - 1) &&
      page.GetFirstLine(AreaBit(akMain))) {
    bool stop = true;
    if (inCell && boxEmpty) {
      TTextRange row;
      DocTables(doc).GetRowRange(p, row);
      stop = !page.LinesWithinRange(AreaBit(akMain), row);
    }
    if (stop) return lrNothingPlaced | lrPageBreak;
  }

  // Spacing, then the lines.
  bool rebreak = !(par.Flags & pfLaidOut) || par.GetLineCount() == 0;
  // A section mark joined to a line before starts afresh in every attempt.
  const bool markOnly = IsSectionMarkOnly(par);
  if (markOnly && par.GetLineCount() > 0 && (static_cast<const TLine*>(par.Lines->Items(0))->Flags & lfSharedY))
    rebreak = true;
  if (start.Offset == 0) {
    int32_t before = 0, after = 0;
    ComputeSpacing(lb, p, inCell, boxEmpty, before, after);
    if (before != par.SpaceBefore || after != par.SpaceAfter) {
      par.SpaceBefore = static_cast<int16_t>(before);
      par.SpaceAfter = static_cast<int16_t>(after);
      rebreak = true;
    }
  }
  // A drop cap is laid out afresh whenever its paragraph starts in the box.
  par.Normalize();
  const bool dropCap = (par.Flags & pfDropCap) && start.Offset == 0 && lb.AreaKind != akHeaderFooter;
  if (dropCap) rebreak = true;
  if (rebreak) {
    if (start.Offset == 0 || par.GetLineCount() == 0) {
      par.Relayout(true, width);
    } else {
      par.LayoutLines(LineOfOffset(par, start.Offset), LineWidthFor(par, width));
    }
  }
  int32_t firstLine = LineOfOffset(par, start.Offset);
  // The drop cap's line goes into a box of its own that the next lines
  // flow around.
  bool wrapped = false;
  const TLine* dropLine = par.GetLineCount() > 0 && (static_cast<const TLine*>(par.Lines->Items(0))->Flags & lfDropCap)
                              ? static_cast<const TLine*>(par.Lines->Items(0))
                              : nullptr;
  if (dropCap && dropLine) {
    const uint32_t placed = PlaceDropCap(lb, par, width, boxEmpty || headerFooter);
    if (placed & lrNothingPlaced) return placed;
    firstLine = 1;
    wrapped = true;
  } else if (dropLine && start.Offset == dropLine->FirstChar + dropLine->Count) {
    // Laid out again from behind the letters (a layout attempt taken
    // back): the lines still flow around the drop cap when this box holds
    // it, else it is placed again.
    bool held = false;
    for (int i = 0; i < lb.ChildCount() && !held; ++i) held = lb.Child(i) == dropLine->Box;
    if (!held) {
      const uint32_t placed = PlaceDropCap(lb, par, width, boxEmpty || headerFooter);
      if (placed & lrNothingPlaced) return placed;
    }
    firstLine = 1;
    wrapped = true;
  }
  // References of notes numbered on this page.
  if (lb.AreaKind == akMain && par.GetLineCount() > 0 && DocHasNotes(doc) &&
      RenumberNoteRefs(par, firstLine, page.NextFootnote, page.NextEndnote)) {
    par.LayoutLines(firstLine, LineWidthFor(par, width));
    firstLine = LineOfOffset(par, start.Offset);
  }
  // Floating shapes of the page in the way of the text: the lines flow
  // around them from here.
  if (!wrapped && page.Shapes && page.Shapes->Count() > 0 && (lb.AreaKind == akMain || lb.AreaKind == akHeaderFooter) &&
      par.GetLineCount() > 0) {
    TWrapContext wrap;
    wrap.Exclusions = CollectWrapRects(lb, p);
    if (!wrap.Exclusions.empty()) {
      wrap.Y = lb.FillPos;
      wrap.Right = LineWidthFor(par, width);
      par.LayoutLines(firstLine, wrap.Right, &wrap);
      wrapped = true;
    }
  }
  const int32_t key = LineWidthFor(par, width);
  TCheckedLines& checked = State().Checked;
  const bool known =
      checked.Par == &par && checked.Stamp == par.LinesStamp && checked.Key == key && firstLine >= checked.From;
  if (!wrapped && !known)
    for (int32_t i = firstLine; i < par.GetLineCount(); ++i)
      if (static_cast<const TLine*>(par.Lines->Items(i))->Flags & (lfBesideShapes | lfWrapPlaced)) {
        // The shapes they went around are gone.
        par.LayoutLines(firstLine, key);
        break;
      }
  if (!wrapped && !known) {
    // Lines broken for another width are broken again from there.
    for (int32_t i = firstLine; i < par.GetLineCount(); ++i) {
      const TLine& l = *static_cast<const TLine*>(par.Lines->Items(i));
      if (l.AvailableWidth != key && !(l.Flags & lfBesideShapes)) {
        par.LayoutLines(i, key);
        break;
      }
    }
  }
  if (!wrapped) checked = TCheckedLines{&par, par.LinesStamp, key, firstLine};
  const int32_t lineCount = par.GetLineCount();
  if (lineCount == 0) return lrNothingPlaced;
  firstLine = std::max(firstLine, LineOfOffset(par, start.Offset));
  if (firstLine >= lineCount) return lrNothingPlaced;
  int32_t lastLine = lineCount - 1;
  if (range.End.Pos.Par == p && range.End.Pos.Offset < par.CharCount)
    lastLine = std::max(firstLine, LineOfOffset(par, std::max(range.End.Pos.Offset - 1, 0)));

  // Widow and orphan points.
  const bool control = print && lb.AreaKind <= akEndnotes && lineCount > 1;
  const bool keepTogether = Prop(par, ppKeepTogether) != 0;
  const bool widowControl = Prop(par, ppWidowControl) != 0;
  const bool reachesEnd = lastLine == lineCount - 1;
  TPageSnapshot* orphanPoint = nullptr;
  TPageSnapshot* widowPoint = nullptr;
  int32_t placedInCall = 0;
  uint32_t flags = 0;
  bool stopped = false;
  bool retry = false;

  for (int32_t i = firstLine; i <= lastLine; ++i) {
    TLine& line = *static_cast<TLine*>(par.Lines->Items(i));
    if (control && i == 0 && !lb.IsEmpty() && (keepTogether || widowControl) && !orphanPoint) {
      page.PushSnapshot();
      orphanPoint = page.LastSnapshot();
    }
    if (control && widowControl && !keepTogether && lineCount >= 4 && i == lineCount - 2 && reachesEnd &&
        placedInCall > 0 && !widowPoint) {
      page.PushSnapshot();
      widowPoint = page.LastSnapshot();
    }
    // A line with footnote references may have to go back with its notes.
    const std::vector<TField*> notes = print && lb.AreaKind == akMain ? FootnotesOfLine(line) : std::vector<TField*>{};
    TPageSnapshot* noteSnapshot = nullptr;
    if (!notes.empty()) {
      page.PushSnapshot();
      noteSnapshot = page.LastSnapshot();
    }
    // A floating shape anchored in the line is placed first; the layout
    // then runs again with the shape in the way of the text.
    if (!DocObjects(doc).FloatingShapes.empty() && PlaceAnchoredShapes(lb, line)) {
      if (noteSnapshot) page.DropSnapshot(noteSnapshot);
      retry = true;
      stopped = true;
      break;
    }
    // A paragraph of nothing but a section mark takes no row of its own: it
    // goes on the line before.
    TLine* joinedTo = markOnly && lb.LineCount() > 0 ? lb.Line(lb.LineCount() - 1) : nullptr;
    // Fit.
    const bool ownY = (line.Flags & lfWrapPlaced) != 0;
    const int32_t bottom = (joinedTo ? joinedTo->Y : ownY ? line.Y : lb.FillPos) + line.Height;
    const int32_t room = lb.InnerHeight();
    if (bottom > room) {
      const bool loneBreak = IsLoneBreak(line);
      // Only the first line of a box at the top of the page is placed
      // whatever its height; the lines after it go on to the next page.
      bool force = (boxEmpty && placedInCall == 0) || loneBreak || headerFooter;
      if (balancing) force = false;
      bool fits = RequestHeight(lb, bottom - room, force);
      const TBox* parent = lb.Parent;
      const bool exempt = headerFooter || (parent && (parent->Flags & (bfMergedCont | bfRowEnd)));
      if (!fits && i == lineCount - 1 && !inCell && print && lb.AreaKind == akMain && !balancing) {
        // A paragraph's last line stays when it fits without its space
        // after.
        const int32_t need = bottom - par.SpaceAfter - room;
        fits = need <= 0 || RequestHeight(lb, need, false);
      }
      if (!fits && !exempt && (balancing || !loneBreak)) {
        if (noteSnapshot) page.DropSnapshot(noteSnapshot);
        stopped = true;
        break;
      }
    }
    // Placed.
    line.Box = &lb;
    line.IndexInBox = static_cast<uint16_t>(lb.Lines->Count());
    lb.Lines->Add(&line);
    if (joinedTo) {
      JoinLine(doc, *joinedTo, line);
      lb.FillPos = std::max(lb.FillPos, line.Y + line.Height);
    } else {
      NumberLine(lb, line, inCell);
      if (!ownY) line.Y = lb.FillPos;
      lb.FillPos = std::max(lb.FillPos, line.Y + line.Height);
    }
    ++placedInCall;
    if (lb.AreaKind == akMain) {
      if (line.FootnoteRef()) page.NextFootnote = static_cast<TField*>(line.FootnoteRef())->Number + 1;
      if (line.EndnoteRef()) page.NextEndnote = static_cast<TField*>(line.EndnoteRef())->Number + 1;
    }
    range.Start.Pos.Par = p;
    range.Start.Pos.Offset = line.FirstChar + line.Count;
    flags |= LineBreakFlags(doc, line);
    if (noteSnapshot) {
      // The line's notes go into the column's footnotes area at once.
      const bool heldLines = lb.LineCount() > 1 || !boxEmpty;
      EnsureFragment(page.PendingFootnotes);
      if (IsCaretFragment(page.PendingFootnotes)) page.PendingFootnotes->SetCount(0);
      for (TField* body : notes) {
        TTextRange r;
        DocFields(doc).GetFieldRange(body, r);
        page.PendingFootnotes->Insert(page.PendingFootnotes->Count(), r);
      }
      TBox* column = lb.GetColumn();
      const uint32_t placed = column ? LayoutPendingNotes(*column, akFootnotes) : lrNothingPlaced;
      if ((placed & lrNothingPlaced) && heldLines) {
        // The line goes to the next page with its notes.
        while (page.LastSnapshot() && page.LastSnapshot() != noteSnapshot) page.DropLastSnapshot();
        page.RestoreSnapshot();
        page.DropSnapshot(noteSnapshot);
        range.Start.Pos = TTextPos{p, line.FirstChar};
        flags &= ~lrBreaks;
        stopped = true;
        break;
      }
      page.DropSnapshot(noteSnapshot);
      if (HasPendingNotes(page.PendingFootnotes)) {
        stopped = true;
        break;
      }
    }
    if (flags & lrBreaks) break;
  }

  if (retry) {
    if (widowPoint) page.DropSnapshot(widowPoint);
    if (orphanPoint) page.DropSnapshot(orphanPoint);
    range.Start.Pos = start;
    return lrNothingPlaced | lrRetry;
  }
  if (stopped) {
    if (widowPoint) {
      // The last line did not come: the line before it moves along.
      while (page.LastSnapshot() && page.LastSnapshot() != widowPoint) page.DropLastSnapshot();
      page.RestoreSnapshot();
      const TLine& l = *static_cast<const TLine*>(par.Lines->Items(lineCount - 2));
      range.Start.Pos = TTextPos{p, l.FirstChar};
    } else if (orphanPoint) {
      const bool onlyFirst = placedInCall == 1 && firstLine == 0;
      if (onlyFirst || keepTogether) {
        while (page.LastSnapshot() && page.LastSnapshot() != orphanPoint) page.DropLastSnapshot();
        page.RestoreSnapshot();
        range.Start.Pos = start;
      }
    }
  }
  if (widowPoint) page.DropSnapshot(widowPoint);
  if (orphanPoint) page.DropSnapshot(orphanPoint);

  if (range.Start.Pos == start) return lrNothingPlaced | (flags & lrBreaks);
  return flags | (RangeEmpty(range) ? lrUsedUp : lrBoxFull);
}

// ---- Tables

namespace {

int32_t SideWidth(const TBorderSide& side) {
  return (side.Style == 0 || side.Style == BorderNone || side.Style == UndefinedProp) ? 0 : side.Width;
}

// The x of an edge within 3 twips of x among the clusters, with its width.
struct TEdge {
  int32_t X;
  int32_t Width;
};

// The edges are sorted by x: the first one from x - 3 on is the first
// within 3 twips of x, if any is.
int32_t EdgeWidthAt(const std::vector<TEdge>& edges, int32_t x) {
  const int64_t from = int64_t{x} - 3;
  const auto e = std::lower_bound(edges.begin(), edges.end(), from, [](const TEdge& a, int64_t v) { return a.X < v; });
  return e != edges.end() && int64_t{e->X} - x <= 3 ? e->Width : 0;
}

// The first cells of vertical merges in the rows above the one being
// resolved, the latest last: a merge's continuation takes the bottom border
// of the latest one at its right edge.  A first cell at the same edge as a
// later one is dropped, so the list stays as short as the distinct edges.
class TMergeStarts {
 public:
  void Add(int32_t rightEdge, int32_t bottom) {
    std::erase_if(FStarts, [&](const TStart& s) { return s.RightEdge == rightEdge; });
    FStarts.push_back({rightEdge, bottom});
  }
  int32_t BottomAt(int32_t rightEdge) const {
    for (auto s = FStarts.rbegin(); s != FStarts.rend(); ++s)
      if (NearlyEqualTwips(s->RightEdge, rightEdge)) return s->Bottom;
    return 0;
  }

 private:
  struct TStart {
    int32_t RightEdge;
    int32_t Bottom;
  };
  std::vector<TStart> FStarts;
};

}  // namespace

std::vector<TResolvedRow> ResolveTableBorders(int32_t width, const std::vector<TTableRow*>& rows) {
  std::vector<TRowDefinition*> defs;
  defs.reserve(rows.size());
  for (TTableRow* row : rows) defs.push_back(&row->Def);
  if (RowWidthsNeedFilling({defs.begin(), defs.end()}, width)) DistributeCellWidths(defs, width, false);
  // Vertical edges of all rows.
  std::vector<TEdge> raw;
  for (TTableRow* row : rows) {
    const TRowDefinition& d = row->Def;
    for (int i = 0; i < d.CellCount(); ++i) {
      const TTableCell& c = d.Cells[i];
      if (c.Merged && !c.MergeFirst) continue;
      raw.push_back({i > 0 ? d.Cells[i - 1].RightEdge : d.Left, SideWidth(c.Borders[bsLeft])});
      raw.push_back({c.RightEdge, SideWidth(c.Borders[bsRight])});
    }
  }
  std::sort(raw.begin(), raw.end(), [](const TEdge& a, const TEdge& b) { return a.X < b.X; });
  std::vector<TEdge> edges;
  for (const TEdge& e : raw) {
    if (!edges.empty() && e.X - edges.back().X <= 3) {
      edges.back().Width = std::max(edges.back().Width, e.Width);
    } else {
      edges.push_back(e);
    }
  }
  std::vector<TResolvedRow> out(rows.size());
  TMergeStarts starts;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TRowDefinition& d = rows[r]->Def;
    TResolvedRow& o = out[r];
    const size_t n = static_cast<size_t>(d.CellCount());
    o.Left.resize(n);
    o.Right.resize(n);
    o.Top.resize(n);
    o.Bottom.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const TTableCell& c = d.Cells[i];
      o.Left[i] = EdgeWidthAt(edges, i > 0 ? d.Cells[i - 1].RightEdge : d.Left);
      o.Right[i] = EdgeWidthAt(edges, c.RightEdge);
      const bool continuation = c.Merged && !c.MergeFirst;
      // Whether the row below continues a vertical merge in this cell's
      // column.
      const auto continuesBelow = [&] {
        if (r + 1 >= rows.size()) return false;
        const TRowDefinition& below = rows[r + 1]->Def;
        for (int k = 0; k < below.CellCount(); ++k)
          if (below.Cells[k].Merged && !below.Cells[k].MergeFirst &&
              NearlyEqualTwips(below.Cells[k].RightEdge, c.RightEdge))
            return true;
        return false;
      };
      o.Top[i] = continuation ? 0 : SideWidth(c.Borders[bsTop]);
      o.Bottom[i] = SideWidth(c.Borders[bsBottom]);
      if (c.Merged && c.MergeFirst) {
        // The merge's bottom border belongs to its last continuation.
        const bool continues = continuesBelow();
        if (continues) o.Bottom[i] = 0;
      } else if (continuation) {
        // The merge's first cell above, and whether the merge goes on.
        const bool continues = continuesBelow();
        o.Bottom[i] = continues ? 0 : starts.BottomAt(c.RightEdge);
      }
    }
    for (int k = 0; k < d.CellCount(); ++k)
      if (d.Cells[k].Merged && d.Cells[k].MergeFirst)
        starts.Add(d.Cells[k].RightEdge, SideWidth(d.Cells[k].Borders[bsBottom]));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    TResolvedRow& o = out[r];
    int32_t ownTop = 0, ownBottom = 0;
    for (int32_t v : o.Top) ownTop = std::max(ownTop, v);
    for (int32_t v : o.Bottom) ownBottom = std::max(ownBottom, v);
    if (r == 0) o.Above = ownTop;
    if (r + 1 == rows.size()) o.Below = ownBottom;
    if (r + 1 < rows.size()) {
      int32_t nextTop = 0;
      for (int32_t v : out[r + 1].Top) nextTop = std::max(nextTop, v);
      const int32_t shared = std::max(ownBottom, nextTop);
      o.Below = shared;
      out[r + 1].Above = shared;
    }
  }
  return out;
}

void PositionTable(TTableBox& table) {
  TDoc& doc = *table.Doc;
  const bool draft = IsDraft(doc);
  int32_t leastLeft = INT32_MAX, largestRight = INT32_MIN;
  int32_t alignment = 0;
  for (int i = 0; i < table.ChildCount(); ++i) {
    const TBox& c = *table.Child(i);
    if (c.Kind != bkCell || (c.Flags & (bfMergedCont | bfRowEnd))) continue;
    const TCellBox& cell = static_cast<const TCellBox&>(c);
    if (cell.Row) alignment = cell.Row->Def.Alignment;
    leastLeft = std::min(leastLeft, c.Twips.Left);
    largestRight = std::max(largestRight, c.Twips.Right);
  }
  int32_t shift = 0;
  if (leastLeft != INT32_MAX && (alignment == 1 || alignment == 2 || draft)) {
    int32_t available = table.Width() - table.Margins.Left - table.Margins.Right;
    if (DocView(doc).ViewMode == vmDraft) {
      if (TSection* s = DocSections(doc).GetPageGroupSection(table.FirstPar)) available = s->PageParams.TextWidth;
    }
    const int32_t l = leastLeft - table.Margins.Left, r = largestRight - table.Margins.Left;
    if (alignment == 1)
      shift = (available + l - r) / 2 - l;
    else if (alignment == 2)
      shift = available - r;
    else
      shift = std::max(0, -l);
  }
  TRect outline{};
  bool any = false;
  for (int i = 0; i < table.ChildCount(); ++i) {
    TBox& c = *table.Child(i);
    if (c.Flags & bfMergedCont) continue;
    c.Twips.Left += shift;
    c.Twips.Right += shift;
    if (c.Flags & bfRowEnd) continue;
    if (!any) outline = c.Twips;
    outline.Left = std::min(outline.Left, c.Twips.Left);
    outline.Top = std::min(outline.Top, c.Twips.Top);
    outline.Right = std::max(outline.Right, c.Twips.Right);
    outline.Bottom = std::max(outline.Bottom, c.Twips.Bottom);
    any = true;
  }
  table.Outline = outline;
  if (!(table.Flags & bfTableBegins) && table.HeadingRows > 0 && table.HeadingHeight > 0)
    table.Page->Flags |= bfRepeatsHeading;
}

TTableBox* FirstTablePortion(TTableBox& table) {
  if (table.Flags & bfTableBegins) return &table;
  if (!table.Page || !table.Doc) return nullptr;
  TTableBox* found = nullptr;
  std::function<void(TBox&)> findBegin = [&](TBox& b) {
    for (int i = 0; i < b.ChildCount() && !found; ++i) {
      TBox& c = *b.Child(i);
      if (c.Kind == bkTable && (c.Flags & bfTableBegins) && static_cast<TTableBox&>(c).FirstPar == table.FirstPar)
        found = static_cast<TTableBox*>(&c);
      else
        findBegin(c);
    }
  };
  TDoc& doc = *table.Doc;
  TPage& page = *table.Page;
  // The page where the portion before this one found it: a table that runs
  // over many pages is not looked for on all of them for each.
  if (const int32_t k = table.FirstPortionPage; k >= 0) {
    if (TPage* known = k == page.PageIndex ? &page : GetPage(doc, k)) findBegin(*known);
    if (found) return found;
  }
  // Looked for from the page before this one backwards: the table began
  // a few pages before, not near the document's start.
  for (int32_t k = std::min(page.PageIndex, GetPageCount(doc)) - 1; k >= 0 && !found; --k)
    if (TPage* earlier = GetPage(doc, k); earlier && earlier != &page) findBegin(*earlier);
  if (!found) findBegin(page);
  for (int32_t k = std::max(page.PageIndex, 0); k < GetPageCount(doc) && !found; ++k)
    if (TPage* later = GetPage(doc, k); later && later != &page) findBegin(*later);
  return found;
}

namespace {

// The part of the same table laid out before this table box: on this page
// or an earlier one, never in a header or footer.
TTableBox* FindPreviousPortion(TTableBox& table) {
  // A header or footer is laid out whole on each page, and its boxes are
  // released after: a table there has no earlier part to look for (on
  // every earlier page, for each page of a long document).
  if (table.AreaKind == akHeaderFooter) return nullptr;
  TTableBox* found = nullptr;
  std::function<void(TBox&)> scan = [&](TBox& b) {
    for (int i = 0; i < b.ChildCount(); ++i) {
      TBox& c = *b.Child(i);
      if (&c == &table) return;
      if (c.AreaKind == akHeaderFooter) continue;
      if (c.Kind == bkTable && static_cast<TTableBox&>(c).FirstPar == table.FirstPar) {
        found = static_cast<TTableBox*>(&c);
        continue;
      }
      scan(c);
    }
  };
  scan(*table.Page);
  if (found) return found;
  TDoc& doc = *table.Doc;
  for (int32_t k = std::min(table.Page->PageIndex, GetPageCount(doc)) - 1; k >= 0 && !found; --k) {
    TPage* page = GetPage(doc, k);
    if (!page || page == table.Page) continue;
    scan(*page);
    // The main text runs forward from page to page: a page whose text ends
    // before the table's first paragraph, and every page before it, holds
    // no part of the table (so a table that begins is not looked for on
    // every earlier page of the document).
    if (found || table.AreaKind != akMain) continue;
    const TLine* last = page->GetLastLine(AreaBit(akMain));
    if (last && last->Par && last->Par->GetIndex() < table.FirstPar) break;
  }
  return found;
}

// Cells of the last row laid out in a table box: those that end at its
// lowest cell bottom.
std::vector<TCellBox*> LastRowCells(TTableBox& t) {
  int32_t lowest = INT32_MIN;
  for (int i = 0; i < t.ChildCount(); ++i) {
    const TBox& c = *t.Child(i);
    if (c.Kind == bkCell && !(c.Flags & (bfRowEnd | bfMergedCont))) lowest = std::max(lowest, c.Twips.Bottom);
  }
  std::vector<TCellBox*> out;
  int32_t lastRow = INT32_MIN;
  for (int i = 0; i < t.ChildCount(); ++i) {
    TBox& c = *t.Child(i);
    if (c.Kind == bkCell && !(c.Flags & (bfRowEnd | bfMergedCont)) && static_cast<TCellBox&>(c).Row)
      lastRow = std::max(lastRow, static_cast<TCellBox&>(c).Row->RowNumber);
  }
  for (int i = 0; i < t.ChildCount(); ++i) {
    TBox& c = *t.Child(i);
    if (c.Kind != bkCell || (c.Flags & (bfRowEnd | bfMergedCont))) continue;
    TCellBox& cell = static_cast<TCellBox&>(c);
    // A vertically merged cell that reaches the last row counts with it.
    const bool spans = cell.Entry() && cell.Entry()->Merged && cell.MergeEnd >= lastRow;
    if (c.Twips.Bottom == lowest || (cell.Row && cell.Row->RowNumber == lastRow) || spans) out.push_back(&cell);
  }
  return out;
}

bool CellComplete(TCellBox& cell) {
  TLine* last = cell.GetLastLine(0);
  if (!last) return true;
  const int32_t endPar = cell.CellRange.End.Pos.Par;
  return last->Par->GetIndex() == endPar && last->FirstChar + last->Count >= last->Par->CharCount;
}

bool AllCellsComplete(const std::vector<TCellBox*>& cells, bool respectMerges) {
  int32_t lastRow = INT32_MIN;
  for (TCellBox* c : cells)
    if (c->Row) lastRow = std::max(lastRow, c->Row->RowNumber);
  std::vector<TCellBox*> counted;
  for (TCellBox* c : cells) {
    const TTableCell* e = c->Entry();
    const bool merged = e && e->Merged;
    if (!merged || !respectMerges || c->MergeEnd <= lastRow) counted.push_back(c);
  }
  for (TCellBox* c : counted)
    if (!CellComplete(*c)) return false;
  for (TCellBox* c : counted) c->Flags |= bfCellEnds;
  return true;
}

bool RowFullyPlaced(TDoc& doc, int32_t rowEndPar) { return DocCore(doc).GetPar(rowEndPar)->IsPlaced(); }

// The paragraphs after the last line of a cell's earlier portion.
TTextRange RangeAfter(TDoc& doc, const TCellBox& portion, const TTextRange& cellRange) {
  TTextRange r = cellRange;
  TLine* last = portion.GetLastLine(0);
  if (!last) {
    // An empty portion after the cell's content had ended leaves nothing;
    // one that never placed a line leaves the whole cell.
    if (portion.Flags & bfCellEnds) r.Start = r.End;
    return r;
  }
  const int32_t p = last->Par->GetIndex();
  r.Start.Pos = TTextPos{p, last->FirstChar + last->Count};
  if (r.Start.Pos.Offset >= DocCore(doc).GetParLength(p) && p < r.End.Pos.Par) r.Start.Pos = TTextPos{p + 1, 0};
  return r;
}

void LayoutMergedContinuationCell(TTableBox& table, TTableRow* row, const TTextRange& rowRange, int32_t cellIndex,
                                  const TTextRange& cellRange, int32_t left, int32_t right, int32_t top) {
  TDoc& doc = *table.Doc;
  if (DocCore(doc).GetPar(cellRange.Start.Pos.Par)->IsPlaced()) return;
  TCellBox* cell = NewCellBox(&table);
  cell->Flags = bfCell | bfArea | bfMergedCont;
  cell->AreaKind = table.AreaKind;
  cell->CellIndex = cell->EntryIndex = cellIndex;
  cell->CellRange = cellRange;
  cell->SetRow(row, rowRange);
  cell->Twips = Rect(left, top, right, top);
  cell->HeightLimit = 0;
  table.Add(cell);
  TPushedMode force(DocCore(doc), mfForceLayout);
  TTextRange r = cellRange;
  (void)LayoutBox(*cell, r);
}

void EqualiseRow(TTableBox& t, const std::vector<TCellBox*>& cells, int32_t rowNumber, bool headingsDone) {
  if (cells.empty()) return;
  int32_t bottom = INT32_MIN;
  int32_t rowTop = INT32_MAX;
  int32_t height = 0;
  for (TCellBox* c : cells) {
    if (c->Flags & bfRowEnd) continue;
    rowTop = std::min(rowTop, c->Twips.Top);
    if (c->Row) height = std::abs(c->Row->Def.Height);
    if (c->MergeEnd <= rowNumber || !(c->Entry() && c->Entry()->Merged)) bottom = std::max(bottom, c->Twips.Bottom);
  }
  if (bottom == INT32_MIN) return;
  if (rowTop != INT32_MAX) bottom = std::max(bottom, rowTop + height);
  for (TCellBox* c : cells) {
    if (!(c->Flags & bfRowEnd) && c->Entry() && c->Entry()->Merged && c->MergeEnd > rowNumber) continue;
    c->Twips.Bottom = std::max(c->Twips.Bottom, bottom);
    c->AlignContent();
  }
  if (headingsDone) t.HeadingHeight = bottom;
  t.Twips.Bottom = std::max(t.Twips.Bottom, t.Twips.Top + bottom);
}

// The layout of a table, or of the part of it that fits, into a box: one
// row after another, each row's cells side by side, until the table ends or
// a row does not fit.  The phases share this context.
class TTableLayout {
 public:
  TTableLayout(TBox& box, TTextRange& range)
      : Box(box), Range(range), Doc(*box.Doc), Page(*box.Page), Print(IsPrint(Doc)), Draft(IsDraft(Doc)) {}

  uint32_t Run(bool& stop) {
    Begin();
    for (;;) {
      if (!ChooseRow()) break;
      TRowPass row(Rows[RowIndex], Work->RowRanges[RowIndex], Work->Borders[RowIndex]);
      SettleEarlierRows();
      PushLayoutState(Page, lsRow, Flags);
      row.Top = RowTop(row);
      row.EndPar = DocTables(Doc).GetRowEndPar(row.Range.Start.Pos.Par);
      MakeCells(row);
      MakeRowEnd(row);
      LayCellsOut(row);
      if (!SettleRow(row)) break;
      LastPlacedCells = row.RealCells;
      if (row.RowEnd) LastPlacedCells.push_back(row.RowEnd);
      LastRowNumber = static_cast<int32_t>(RowIndex);
      Prev = row.RealCells;
      PrevInThisBox = true;
      if (!row.Complete) break;  // split: the row goes on in the next box
      if (RowIndex + 1 >= Rows.size()) {
        Ended = true;
        break;
      }
      // The range ends inside the table (the page's text is cut before a
      // shape's anchor in a later row): the table goes on in the next box.
      if (row.EndPar >= Range.End.Pos.Par) break;
      if (State().Chain.Active && State().Chain.LastPar < row.Range.Start.Pos.Par) DropKeepChain();
    }
    EqualiseLastRow();
    return Outcome(stop);
  }

 private:
  // One row as it is laid out.
  struct TRowPass {
    TRowPass(TTableRow* row, const TTextRange& range, const TResolvedRow& borders)
        : Row(row), Range(range), Borders(borders), Def(row->Def) {}
    TTableRow* Row;
    const TTextRange Range;
    const TResolvedRow& Borders;
    const TRowDefinition& Def;
    int32_t Top = 0;
    int32_t EndPar = 0;
    int32_t PrevRight = 0;
    std::vector<TCellBox*> Cells;
    std::vector<bool> IsNew;
    TCellBox* RowEnd = nullptr;
    std::vector<TCellBox*> RealCells;
    bool Fits = true;
    bool Complete = false;
  };

  // The table box, the rows with their ranges and borders, and the portion
  // laid out before this one.
  void Begin() {
    PushLayoutState(Page, lsTable, Flags);
    DocTables(Doc).GetTableRows(Range.Start.Pos.Par, Rows, TableRange);
    AtTop = Box.IsAtPageTop();
    T = NewTableBox(&Box);
    TTableBox& t = *T;
    t.Flags = bfTable;
    t.FirstPar = TableRange.Start.Pos.Par;
    t.AreaKind = Box.AreaKind;
    t.Twips = Rect(0, ContentBottom(Box), Box.Width(), ContentBottom(Box));
    t.Margins.Left = Box.Margins.Left;
    t.Margins.Right = Box.Margins.Right;
    Box.Add(&t);

    int32_t width = Box.Width() - Box.Margins.Left - Box.Margins.Right;
    if (Draft)
      if (TSection* s = DocSections(Doc).GetPageGroupSection(t.FirstPar)) width = s->PageParams.TextWidth;
    Work = SharedTableWork(width);
    if (!Work) Work = NewTableWork(width);
    for (size_t i = 0; i < Rows.size(); ++i) {
      Rows[i]->RowNumber = static_cast<int32_t>(i);
      Rows[i]->RowRange = Work->RowRanges[i];
    }

    TTableBox* first = FindPreviousPortion(t);
    Prev = first ? LastRowCells(*first) : std::vector<TCellBox*>{};
    // The table's first portion holds the heading rows.
    if (first) {
      t.FirstPortionPage =
          (first->Flags & bfTableBegins) && first->Page ? first->Page->PageIndex : first->FirstPortionPage;
      FirstPortion = FirstTablePortion(t);
      t.FirstPortionPage = FirstPortion && FirstPortion->Page ? FirstPortion->Page->PageIndex : -1;
    }

    if (Prev.empty()) {
      t.Flags |= bfTableBegins;
      BeginKeepChain(Box, TableRange.Start.Pos);
      if (Print) {
        while (static_cast<size_t>(t.HeadingRows) < Rows.size() && Rows[static_cast<size_t>(t.HeadingRows)]->Def.Header)
          ++t.HeadingRows;
        if (t.HeadingRows > 0) t.HeadingEnd = Work->RowRanges[static_cast<size_t>(t.HeadingRows - 1)].End.Pos.Par;
      }
      RowIndex = 0;
    }
  }

  // The work of an earlier portion of the table in this pagination, nil
  // when there was none or the table changed since.
  std::shared_ptr<const TTableWork> SharedTableWork(int32_t width) const {
    if (!DocCore(Doc).Mode(mfPaginating)) return nullptr;
    for (const std::shared_ptr<const TTableWork>& w : State().Tables)
      if (w->Doc == &Doc && w->TableRange.Start.Pos.Par == TableRange.Start.Pos.Par &&
          w->TableRange.End.Pos.Par == TableRange.End.Pos.Par && w->Width == width && w->Rows == Rows)
        return w;
    return nullptr;
  }

  std::shared_ptr<const TTableWork> NewTableWork(int32_t width) {
    // Rows filled for another width (the page's or the cell's changed) are
    // filled for this one as a change that undo takes back with the edit.
    DocTables(Doc).FillRowWidths(Rows, width);
    auto w = std::make_shared<TTableWork>();
    w->Doc = &Doc;
    w->TableRange = TableRange;
    w->Width = width;
    w->Rows = Rows;
    w->Borders = ResolveTableBorders(width, Rows);
    // Every row's range, walking from the table's start.
    w->RowRanges.resize(Rows.size());
    int32_t par = TableRange.Start.Pos.Par;
    for (size_t i = 0; i < Rows.size(); ++i) {
      DocTables(Doc).GetRowRange(par, w->RowRanges[i]);
      par = w->RowRanges[i].End.Pos.Par + 1;
    }
    if (!DocCore(Doc).Mode(mfPaginating)) return w;
    std::vector<std::shared_ptr<const TTableWork>>& kept = State().Tables;
    std::erase_if(kept, [&](const std::shared_ptr<const TTableWork>& k) {
      return k->Doc == &Doc && k->TableRange.Start.Pos.Par == TableRange.Start.Pos.Par;
    });
    kept.push_back(w);
    return w;
  }

  // Chooses the row to lay out after the previous one; false when the
  // table has ended.
  bool ChooseRow() {
    if (Prev.empty()) return true;
    TTableBox& t = *T;
    int32_t n = INT32_MIN;
    for (TCellBox* c : Prev)
      if (c->Row) n = std::max(n, c->Row->RowNumber);
    if (AllCellsComplete(Prev, true)) {
      if (PrevInThisBox) EqualiseRow(t, LastPlacedCells, n, (t.Flags & bfTableBegins) && RowsPlaced == t.HeadingRows);
      RowIndex = static_cast<size_t>(n + 1);
      while (RowIndex < Rows.size() && RowFullyPlaced(Doc, Work->RowRanges[RowIndex].End.Pos.Par)) ++RowIndex;
      if (RowIndex >= Rows.size()) {
        Ended = true;
        return false;
      }
      // A row that begins after the range's end waits for the next box.
      if (Work->RowRanges[RowIndex].Start.Pos.Par > Range.End.Pos.Par) return false;
      BeginKeepChain(Box, Work->RowRanges[RowIndex].Start.Pos);
    } else {
      // A split row: the same row goes on.
      RowIndex = static_cast<size_t>(std::max(n, 0));
    }
    return true;
  }

  // The boxes before the last row placed are done with: only that row's
  // boxes change again (its bottom is shared once the next row is chosen, a
  // merge goes on in its cell), so the snapshots of the rows after pass
  // over the rest.
  void SettleEarlierRows() {
    TTableBox& t = *T;
    auto open = [&](const TBox* b) {
      return std::find(Prev.begin(), Prev.end(), b) != Prev.end() ||
             std::find(LastPlacedCells.begin(), LastPlacedCells.end(), b) != LastPlacedCells.end();
    };
    while (t.SettledChildren < t.ChildCount() && !open(t.Child(t.SettledChildren))) ++t.SettledChildren;
  }

  // Where the row begins in the table box: below the last row placed,
  // below the repeated heading rows, or below half the border above it.
  int32_t RowTop(const TRowPass& row) {
    TTableBox& t = *T;
    int32_t rowTop = 0;
    if (RowsPlaced > 0 && PrevInThisBox) {
      for (TCellBox* c : LastPlacedCells)
        if (!(c->Flags & bfRowEnd) && (!(c->Entry() && c->Entry()->Merged) || c->MergeEnd <= LastRowNumber))
          rowTop = std::max(rowTop, c->Twips.Bottom);
    } else if (RowsPlaced == 0 && !(t.Flags & bfTableBegins) && FirstPortion && FirstPortion->HeadingRows > 0 &&
               FirstPortion->HeadingHeight > 0) {
      t.HeadingRows = FirstPortion->HeadingRows;
      t.HeadingHeight = FirstPortion->HeadingHeight;
      t.HeadingEnd = FirstPortion->HeadingEnd;
      rowTop = t.HeadingHeight;
    } else if (Print || (t.Flags & bfTableBegins)) {
      rowTop = row.Borders.Above / 2;
    }
    return rowTop;
  }

  // The row's cell boxes, side by side; a continuation of a vertical merge
  // goes on in the merge's cell above.
  void MakeCells(TRowPass& row) {
    TTableBox& t = *T;
    const TRowDefinition& def = row.Def;
    const TResolvedRow& rb = row.Borders;
    const int32_t rowTop = row.Top;
    int32_t cellPar = row.Range.Start.Pos.Par;
    row.PrevRight = t.Margins.Left + def.Left;
    int32_t& prevRight = row.PrevRight;
    // The merges this row's continuations went on with.
    std::vector<const TCellBox*> continued;
    for (int i = 0; i < def.CellCount() && cellPar < row.EndPar; ++i) {
      TTextRange cellRange;
      DocTables(Doc).GetCellRange(cellPar, cellRange);
      const TTableCell& entry = def.Cells[i];
      const bool continuation = entry.Merged && !entry.MergeFirst;
      // The merge a continuation goes on with is a cell of an earlier row
      // ending at its right edge.  Cells of no width share the edge of the
      // cell beside them: a cell of this row placed in an earlier box (the
      // row is split) is not one, and each merge goes on once, else the
      // same paragraphs would be laid out again in a second box while the
      // first holds their lines; a merged cell is taken before a plain one
      // there, else the rest of the merge's text is never placed.
      TCellBox* above = nullptr;
      bool aboveMerged = false;
      if (continuation)
        for (TCellBox* c : Prev) {
          if (!c->Entry() || c->Row == row.Row || !NearlyEqualTwips(c->Entry()->RightEdge, entry.RightEdge) ||
              std::find(continued.begin(), continued.end(), c) != continued.end())
            continue;
          const bool merged = c->Entry()->Merged;
          if (merged || !aboveMerged) {
            above = c;
            aboveMerged = merged;
          }
        }
      if (above) continued.push_back(above);
      if (above && above->Parent == &t) {
        LayoutMergedContinuationCell(t, row.Row, row.Range, i, cellRange, above->Twips.Left, above->Twips.Right,
                                     rowTop);
        row.Cells.push_back(above);
        row.IsNew.push_back(false);
        prevRight = above->Twips.Right;
      } else {
        TCellBox* cell = NewCellBox(&t);
        cell->Flags = bfCell | bfArea | (RowsPlaced == 0 ? bfFirstRow : 0);
        cell->AreaKind = Box.AreaKind;
        if (above) {
          cell->CellIndex = above->CellIndex;
          cell->EntryIndex = above->EntryIndex;
          cell->CellRange = above->CellRange;
          cell->MergeEnd = above->MergeEnd;
          cell->Row = above->Row;
          cell->RowFirstPar = above->RowFirstPar;
          cell->RowEndPar = above->RowEndPar;
          t.Add(cell);
          LayoutMergedContinuationCell(t, row.Row, row.Range, i, cellRange, prevRight, t.Margins.Left + entry.RightEdge,
                                       rowTop);
        } else {
          cell->CellIndex = cell->EntryIndex = i;
          cell->CellRange = cellRange;
          cell->SetRow(row.Row, row.Range);
          cell->MergeEnd = static_cast<int32_t>(RowIndex);
          if (entry.Merged && entry.MergeFirst)
            for (size_t k = RowIndex + 1; k < Rows.size(); ++k) {
              bool cont = false;
              const TRowDefinition& d = Rows[k]->Def;
              for (int j = 0; j < d.CellCount(); ++j)
                cont = cont || (d.Cells[j].Merged && !d.Cells[j].MergeFirst &&
                                NearlyEqualTwips(d.Cells[j].RightEdge, entry.RightEdge));
              if (!cont) break;
              cell->MergeEnd = static_cast<int32_t>(k);
            }
          t.Add(cell);
        }
        cell->BorderLeft = rb.Left[static_cast<size_t>(i)];
        cell->BorderRight = rb.Right[static_cast<size_t>(i)];
        cell->BorderTop = rb.Top[static_cast<size_t>(i)];
        cell->BorderBottom = rb.Bottom[static_cast<size_t>(i)];
        cell->SharedAbove = rb.Above;
        cell->SharedBelow = rb.Below;
        cell->Twips = Rect(prevRight, rowTop, t.Margins.Left + entry.RightEdge, rowTop);
        prevRight = cell->Twips.Right;
        row.Cells.push_back(cell);
        row.IsNew.push_back(true);
      }
      cellPar = cellRange.End.Pos.Par + 1;
    }
  }

  // The box of the row-end mark, after the last cell.
  void MakeRowEnd(TRowPass& row) {
    if (RowFullyPlaced(Doc, row.EndPar)) return;
    TTableBox& t = *T;
    const int32_t rowEndPar = row.EndPar;
    const int32_t prevRight = row.PrevRight;
    TCellBox* rowEnd = NewCellBox(&t);
    rowEnd->Flags = bfCell | bfArea | bfRowEnd;
    rowEnd->AreaKind = Box.AreaKind;
    rowEnd->CellIndex = -1;
    rowEnd->EntryIndex = -1;
    rowEnd->CellRange = TTextRange{{TTextPos{rowEndPar, 0}, 0}, {TTextPos{rowEndPar, 1}, 0}};
    rowEnd->SetRow(row.Row, row.Range);
    const int32_t lastRightBorder = row.Borders.Right.empty() ? 0 : row.Borders.Right.back();
    rowEnd->Margins.Left = lastRightBorder / 2 + 20;
    // A provisional width until the mark is measured.
    rowEnd->Twips = Rect(prevRight, row.Top, prevRight + 720 + rowEnd->Margins.Left, row.Top);
    t.Add(rowEnd);
    row.RowEnd = rowEnd;
  }

  // Lays the cells' paragraphs out and tells whether the row fits and is
  // complete in this box.
  void LayCellsOut(TRowPass& row) {
    TTableBox& t = *T;
    const TRowDefinition& def = row.Def;
    const TResolvedRow& rb = row.Borders;
    bool& fits = row.Fits;
    std::vector<TCellBox*> placedPrev = Prev;
    for (size_t k = 0; k < row.Cells.size() && fits; ++k) {
      TCellBox& cell = *row.Cells[k];
      if (row.IsNew[k]) {
        const TTableCell* e = cell.Entry();
        const int32_t defaults[4] = {def.Padding[1], def.Padding[0], def.Padding[2], def.Padding[3]};
        int32_t m[4];  // top, left, right, bottom
        for (int s = 0; s < 4; ++s) {
          const int32_t own = e ? e->Padding[s] : UndefinedProp;
          m[s] = own != UndefinedProp ? own : (defaults[s] == UndefinedProp ? 0 : defaults[s]);
        }
        cell.Margins = Rect(std::max(m[1], cell.BorderLeft / 2), m[0] + rb.Above / 2,
                            std::max(m[2], cell.BorderRight / 2), m[3] + rb.Below / 2);
      }
      if (!cell.IsEmpty() || cell.Parent != &t || !row.IsNew[k]) continue;
      TCellBox* portion = nullptr;
      for (TCellBox* c : placedPrev)
        if (c->CellRange.Start.Pos == cell.CellRange.Start.Pos && c != &cell) portion = c;
      if (!portion) cell.Flags |= bfCellBegins;
      TTextRange r = portion ? RangeAfter(Doc, *portion, cell.CellRange) : cell.CellRange;
      if (RangeEmpty(r)) {
        // The cell ended in an earlier portion: this one stays empty, and
        // the portions after it have nothing to lay out either.
        cell.Flags |= bfCellEnds;
        continue;
      }
      // The cell's paragraphs need room for at least its margins.
      const uint32_t f = LayoutBox(cell, r);
      if (f & lrRetry) Retry = true;
      if (f & lrNothingPlaced) fits = false;
    }
    for (TCellBox* c : row.Cells)
      if (c->Parent == &t) row.RealCells.push_back(c);
    row.Complete = fits && AllCellsComplete(row.RealCells, false);
    if (fits && !row.Complete) {
      const bool mayNotBreak = def.Keep || Draft;
      const bool firstAtTop = RowsPlaced == 0 && AtTop;
      bool merged = false;
      for (int i = 0; i < def.CellCount(); ++i) merged = merged || def.Cells[i].Merged;
      if (mayNotBreak && !firstAtTop && !merged) fits = false;
    }
  }

  // Keeps a row that fits, measuring its row-end mark, or rolls back one
  // that does not (false).
  bool SettleRow(TRowPass& row) {
    if (row.Fits) {
      if (TCellBox* rowEnd = row.RowEnd) {
        int32_t lastBottom = row.Top;
        for (TCellBox* c : row.RealCells)
          if (!(c->Entry() && c->Entry()->Merged && c->MergeEnd > static_cast<int32_t>(RowIndex)))
            lastBottom = std::max(lastBottom, c->Twips.Bottom);
        rowEnd->Twips.Bottom = std::max(rowEnd->Twips.Bottom, lastBottom);
        rowEnd->HeightLimit = rowEnd->Height();
        TPushedMode force(DocCore(Doc), mfForceLayout);
        TTextRange r = rowEnd->CellRange;
        // A floating shape anchored in the mark, placed on the way, asks
        // for the page again: the mark's line is placed on that pass.
        if (LayoutBox(*rowEnd, r) & lrRetry) Retry = true;
        if (TLine* mark = rowEnd->GetFirstLine(0)) {
          const int32_t w = DocUnitsToTwips(mark->XBefore(mark->Count) - mark->XBefore(0), &DocZoom(Doc));
          rowEnd->Twips.Right = rowEnd->Twips.Left + w * 11 / 10 + rowEnd->Margins.Left + rowEnd->Margins.Right;
          for (int i = 0; i < rowEnd->ChildCount(); ++i) rowEnd->Child(i)->Twips.Right = rowEnd->Width();
        }
      }
      ++RowsPlaced;
      DropLayoutState(lsRow);
      return true;
    }
    uint32_t saved = Flags;
    if (!Retry)
      RestoreLayoutState(lsRow, saved, false);
    else
      DropLayoutState(lsRow);
    LastDidNotFit = true;
    return false;
  }

  // The last row placed shares one bottom.
  void EqualiseLastRow() {
    TTableBox& t = *T;
    if (!LastPlacedCells.empty()) {
      std::vector<TCellBox*> own;
      for (TCellBox* c : LastPlacedCells)
        if (c->Parent == &t) own.push_back(c);
      EqualiseRow(t, own, LastRowNumber, (t.Flags & bfTableBegins) && RowsPlaced == t.HeadingRows);
    }
    if (t.Flags & bfTableBegins && t.HeadingRows > 0 && RowsPlaced < t.HeadingRows) t.HeadingHeight = 0;
  }

  // Keeps or rolls back the table box, moves the range past what was
  // placed and settles the keep chain.
  uint32_t Outcome(bool& stop) {
    TTableBox& t = *T;
    uint32_t& flags = Flags;
    if (RowsPlaced == 0 || t.IsEmpty()) {
      uint32_t saved = flags;
      // A shape that a cell placed stays on the page for the retry.
      RestoreLayoutState(lsTable, saved, Retry);
      TKeepChain& c = State().Chain;
      if (c.Active && !c.AtPageTop)
        RestoreKeepChain(Range, flags);
      else
        DropKeepChain();
      stop = true;
      return (Retry ? lrRetry : 0) | lrNothingPlaced;
    }
    DropLayoutState(lsTable);
    t.Twips.Bottom = std::max(t.Twips.Bottom, t.Twips.Top);
    if (Ended) {
      t.Flags |= bfTableEnds;
      const int32_t endPar = TableRange.End.Pos.Par;
      if (endPar >= Range.End.Pos.Par) {
        Range.Start.Pos = Range.End.Pos;
        flags = lrUsedUp;
      } else {
        Range.Start.Pos = TTextPos{endPar + 1, 0};
        flags = lrBoxFull;
      }
      PositionTable(t);
      if (KeepChainSatisfied(Range)) DropKeepChain();
      stop = false;
      return flags | (Retry ? lrRetry : 0);
    }
    PositionTable(t);
    Range.Start.Pos = TableRange.Start.Pos;
    if (LastDidNotFit && !Retry) {
      TKeepChain& c = State().Chain;
      if (c.Active && !c.AtPageTop) {
        RestoreKeepChain(Range, flags);
      }
    }
    stop = true;
    return lrBoxFull | (Retry ? lrRetry : 0);
  }

  TBox& Box;
  TTextRange& Range;
  TDoc& Doc;
  TPage& Page;
  const bool Print;
  const bool Draft;
  uint32_t Flags = 0;
  TTableBox* T = nullptr;
  bool AtTop = false;
  std::vector<TTableRow*> Rows;
  TTextRange TableRange;
  // The rows' ranges and borders.
  std::shared_ptr<const TTableWork> Work;
  // The cells of the last row of the portion before, or of the last row
  // placed in this one.
  std::vector<TCellBox*> Prev;
  TTableBox* FirstPortion = nullptr;
  int32_t RowsPlaced = 0;
  size_t RowIndex = 0;
  bool LastDidNotFit = false;
  bool Retry = false;
  bool Ended = false;
  bool PrevInThisBox = false;
  std::vector<TCellBox*> LastPlacedCells;
  int32_t LastRowNumber = -1;
};

uint32_t LayoutTable(TBox& box, TTextRange& range, bool& stop) { return TTableLayout(box, range).Run(stop); }

}  // namespace

// ---- LayoutBox

uint32_t LayoutBox(TBox& box, TTextRange& range) {
  TDoc& doc = *box.Doc;
  TPage& page = *box.Page;
  uint32_t flags = 0;
  bool retry = false;
  bool nothing = false;
  const bool isCell = (box.Flags & bfCell) != 0;
  while (!RangeEmpty(range)) {
    const int32_t p = range.Start.Pos.Par;
    if (p >= DocCore(doc).ParCount()) break;
    if (DocTables(doc).IsTablePar(p) && !isCell) {
      bool stop = false;
      const uint32_t f = LayoutTable(box, range, stop);
      if (f & lrRetry) retry = true;
      if (f & lrNothingPlaced) {
        nothing = true;
        break;
      }
      flags = (flags & lrBreaks) | (f & (lrUsedUp | lrBoxFull));
      if (stop) break;
      continue;
    }
    // Flow.
    if (!DocTables(doc).IsTablePar(p)) BeginKeepChain(box, range.Start.Pos);
    TBox* lb = box.LastChild();
    bool pushed = false;
    if (!lb || !(lb->Flags & bfLineBox) || (lb->Flags & bfDropCap)) {
      PushLayoutState(page, lsLineBox, flags);
      pushed = true;
      lb = NewLineBox(box);
    }
    TTextRange sub = range;
    if (range.End.Pos.Par != p) sub.End.Pos = TTextPos{p, DocCore(doc).GetParLength(p)};
    const uint32_t f = FillLineBox(*lb, sub);
    const uint32_t breaks = f & lrBreaks;
    // A keep-with-next chain is this flow's to drop or roll back only when
    // the flow began it: the chain of a table row that a cell's paragraphs
    // flow in belongs to the table's box, and the table layout settles it
    // (rolling it back from inside a cell would release the cell box being
    // filled).
    const bool ownChain = State().Chain.Active && State().Chain.Owner == &box;
    if (f & lrNothingPlaced) {
      if (f & lrRetry) retry = true;
      uint32_t saved = flags;
      if (pushed) RestoreLayoutState(lsLineBox, saved, retry);
      TKeepChain& c = State().Chain;
      if (c.Active && ownChain) {
        // A retry lays the whole page out again: the chain goes with it.
        if (c.AtPageTop || (breaks & lrPageBreak) || retry)
          DropKeepChain();
        else
          RestoreKeepChain(range, flags);
      }
      flags |= breaks;
      nothing = true;
      break;
    }
    if (pushed) DropLayoutState(lsLineBox);
    range.Start = sub.Start;
    NormalizeStart(doc, range);
    if (ownChain && KeepChainSatisfied(range)) DropKeepChain();
    if (f & lrBoxFull) {
      TKeepChain& c = State().Chain;
      if (ownChain && c.Active && !c.AtPageTop)
        RestoreKeepChain(range, flags);
      else if (ownChain)
        DropKeepChain();
      flags = (flags & ~lrUsedUp) | lrBoxFull | breaks;
      break;
    }
    if (RangeEmpty(range)) {
      flags = (flags & ~lrBoxFull) | lrUsedUp | breaks;
    } else {
      flags = (flags & ~lrUsedUp) | lrBoxFull | breaks;
      if (box.AreaKind == akMain && range.Start.Pos.Offset == 0 && range.Start.Pos.Par == p + 1) {
        const uint32_t skipped = SkipCollapsedRange(doc, p, range);
        if (skipped && ownChain) DropKeepChain();
        if (skipped & lrUsedUp) flags = (flags & ~lrBoxFull) | lrUsedUp;
        if (skipped & lrSectionBreak) {
          flags |= lrSectionBreak;
          break;
        }
      }
    }
    if (breaks) {
      if (ownChain) DropKeepChain();
      break;
    }
  }
  if (nothing && !(flags & lrBoxFull)) flags |= lrNothingPlaced;
  if (retry) flags |= lrRetry;
  if (flags == 0) flags = lrNothingPlaced;
  if (State().Chain.Owner == &box) DropKeepChain();
  return flags;
}
