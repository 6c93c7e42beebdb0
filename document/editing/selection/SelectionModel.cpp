// Queries on the selection and the canonical form of fragments: where a
// range may start and end, when a range at a cell's end stands for the
// whole cell, when ranges join across a paragraph break, and how ranges are
// cut at cells or widened to cells, blocks of cells and rows.
#include <algorithm>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/MainWindowService.h"

namespace {

// A pooled fragment for a scope.
class TFragmentHolder {
 public:
  // Takes over f and gives it back to the pool when the scope ends, on early returns too. Copying
  // is ruled out because two holders of one fragment would release it twice.
  explicit TFragmentHolder(TCompoundFragment* f) : F(f) {}
  ~TFragmentHolder() { ReleaseFragment(F); }
  TFragmentHolder(const TFragmentHolder&) = delete;
  TFragmentHolder& operator=(const TFragmentHolder&) = delete;
  TCompoundFragment* const F;
};

// A paragraph whose format leaves the level undefined counts as level 0, which the callers here
// read as lying outside tables.
int32_t TableLevelOf(const TDoc& doc, int32_t par) {
  const int32_t level = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppTableLevel);
  return level == UndefinedProp ? 0 : level;
}

}  // namespace

// A fragment that has been reset still holds one item, so a count of 1 does not prove a selection
// and HasSelection has to be asked as well.
bool TDocSelection::HasSingleSelection() const { return Selection->Count() == 1 && HasSelection(); }

// With several ranges this gives the caret, whereas GetSelStartPar then gives the paragraph of the
// first range.
TCaretPos TDocSelection::GetSelStartPos() const { return HasSingleSelection() ? Selection->GetItem(0)->Start : Caret; }

int32_t TDocSelection::GetSelStartPar() const {
  return HasSelection() ? Selection->GetItem(0)->Start.Pos.Par : Caret.Pos.Par;
}

bool TDocSelection::IsPosInSelection(const TTextPos& pos) const { return PosInFragment(pos, *Selection); }

// Both branches hand out a fragment apart from the live selection, which the caller has to
// release; SelectionHasHeadings does so through a TFragmentHolder.
TCompoundFragment* TDocSelection::GetSelectionOrCaretPar() const {
  if (HasSelection()) return CloneFragment(*Selection);
  TTextRange par;
  DocText(Doc()).GetParRange(Caret.Pos.Par, par);
  return FragmentFromRange(par);
}

// Works on a normalized copy, so the selection itself stays as it is. Ranges that
// NormalizeFragment can join count as one: two whole neighbouring paragraphs of text selected
// separately are contiguous.
bool TDocSelection::IsSelectionContiguous() {
  TFragmentHolder copy(CloneFragment(*Selection));
  NormalizeFragment(*copy.F);
  return copy.F->Count() == 1;
}

// Compares the canonical forms of two copies, so fragments that divide the same content
// differently can still be equal. Neither argument is changed.
bool TDocSelection::FragmentsEquivalent(const TCompoundFragment& a, const TCompoundFragment& b) {
  TFragmentHolder ca(CloneFragment(a)), cb(CloneFragment(b));
  NormalizeFragment(*ca.F);
  NormalizeFragment(*cb.F);
  return ca.F->Equals(*cb.F);
}

// Gives 255 when the ranges start in different stories. Range ends are not looked at, so a range
// that runs on into another story counts for the story it starts in.
int TDocSelection::GetSelectionStory() const {
  if (!HasSelection()) return GetStoryOfPar(Caret.Pos.Par);
  const int story = GetStoryOfPar(Selection->GetItem(0)->Start.Pos.Par);
  for (int32_t i = 1; i < Selection->Count(); ++i)
    if (GetStoryOfPar(Selection->GetItem(i)->Start.Pos.Par) != story) return 255;
  return story;
}

// One range that starts in a footnote or endnote is enough; the other ranges may lie in the main
// text.
bool TDocSelection::IsSelectionInNotes() const {
  auto inNotes = [&](int32_t par) {
    const int story = GetStoryOfPar(par);
    return story == stFootnotes || story == stEndnotes;
  };
  if (!HasSelection()) return inNotes(Caret.Pos.Par);
  for (int32_t i = 0; i < Selection->Count(); ++i)
    if (inNotes(Selection->GetItem(i)->Start.Pos.Par)) return true;
  return false;
}

bool TDocSelection::IsSingleObjectSelected() { return HasSingleSelection() && IsObjectRange(*Selection->GetItem(0)); }

// An object range is exactly one character long, within one paragraph, and that character is
// chShape. A range with its ends reversed gives a difference of -1 and fails.
bool TDocSelection::IsObjectRange(const TTextRange& range) {
  const TTextPos& s = range.Start.Pos;
  const TTextPos& e = range.End.Pos;
  return s.Par == e.Par && e.Offset - s.Offset == 1 && GetParChar(s.Par, s.Offset) == chShape;
}

// A single range has to cover the paragraph from offset 0 through its mark, since the length
// includes the mark. Two ranges that cover half of it each do not count.
bool TDocSelection::IsWholeParSelected(int32_t par) const {
  if (!HasSelection()) return false;
  const int32_t count = GetParLength(par);
  for (int32_t i = 0; i < Selection->Count(); ++i) {
    const TTextRange& r = *Selection->GetItem(i);
    if (ComparePos(r.Start.Pos, MakePos(par, 0)) <= 0 &&
        (r.End.Pos.Par > par || (r.End.Pos.Par == par && r.End.Pos.Offset >= count)))
      return true;
  }
  return false;
}

// Each end must lie at a paragraph edge or have a delimiter on one of its sides. In "one two" the
// range 0 to 3 passes, as the space at 3 follows it; 1 to 3 fails, as neither "o" nor "n" around
// offset 1 is a delimiter. Empty ranges and a lone object are refused.
bool TDocSelection::IsWholeWordRange(const TTextRange& range) {
  if (IsEmptyRange(range)) return false;
  const TTextPos& s = range.Start.Pos;
  const TTextPos& e = range.End.Pos;
  // An index outside the paragraph is no delimiter, so the offsets before and after an end can be
  // asked for without a bounds check.
  auto delim = [&](int32_t par, int32_t i) {
    return i >= 0 && i < GetParLength(par) && IsWordDelimiter(GetParChar(par, i));
  };
  if (s.Offset != 0 && s.Offset != GetParLength(s.Par) && !delim(s.Par, s.Offset - 1) && !delim(s.Par, s.Offset))
    return false;
  if (e.Offset != 0 && e.Offset != GetParLength(e.Par) && !delim(e.Par, e.Offset) && !delim(e.Par, e.Offset - 1))
    return false;
  return !IsObjectRange(range);
}

bool TDocSelection::AreWholeWordRanges(const TCompoundFragment& fragment) {
  for (int32_t i = 0; i < fragment.Count(); ++i)
    if (!IsWholeWordRange(*fragment.GetItem(i))) return false;
  return true;
}

// Looks for character codes below 32. The first and last paragraphs are read just between the
// range's offsets, those between them in full, and the offsets are clamped to the paragraph so
// that a range that is too long reads nothing beyond it.
bool TDocSelection::RangeHasControlChars(const TTextRange& range) {
  for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par; ++p) {
    const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
    const int32_t to = p == range.End.Pos.Par ? range.End.Pos.Offset : GetParLength(p);
    TParText text(*GetPar(p));
    for (int32_t i = std::max(0, from); i < std::min(to, GetParLength(p)); ++i)
      if (text.Text[i] < 32) return true;
  }
  return false;
}

// A paragraph counts as soon as the range touches it, even when the range ends at its offset 0.
// The index check comes first because a paragraph's style property may not name an existing style.
bool TDocSelection::FragmentHasHeadings(const TCompoundFragment& fragment) const {
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    const TTextRange& r = *fragment.GetItem(i);
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < ParCount(); ++p) {
      const int32_t style = ParFormatGetProp(GetPar(p)->Format, ppStyle);
      if (DocFormats(Doc()).Styles->IsValidIndex(style) && DocFormats(Doc()).Styles->Style(style)->IsHeading())
        return true;
    }
  }
  return false;
}

bool TDocSelection::SelectionHasHeadings() const {
  TFragmentHolder f(GetSelectionOrCaretPar());
  return FragmentHasHeadings(*f.F);
}

// Text inside one cell cuts no row as long as the range stops before the cell's end. A range that
// takes the cell's end is judged by rows: it cuts one if it starts after its first row's start or
// ends before its last row's end. So a whole cell in the middle of a row gives true and a complete
// row gives false.
bool TDocSelection::RangeCutsTableRows(const TTextRange& range) {
  TDoc& doc = Doc();
  const TTextPos& s = range.Start.Pos;
  const TTextPos& e = range.End.Pos;
  if (DocTables(doc).IsTablePar(s.Par) && DocTables(doc).IsTablePar(e.Par) && DocTables(doc).InSameCell(s.Par, e.Par)) {
    TTextRange cell;
    DocTables(doc).GetCellRange(s.Par, cell);
    if (PosBefore(e, cell.End.Pos)) return false;
  }
  if (DocTables(doc).IsTablePar(s.Par)) {
    TTextRange row;
    DocTables(doc).GetRowRange(s.Par, row);
    if (PosBefore(row.Start.Pos, s)) return true;
  }
  if (DocTables(doc).IsTablePar(e.Par)) {
    TTextRange row;
    DocTables(doc).GetRowRange(e.Par, row);
    if (PosBefore(e, row.End.Pos)) return true;
  }
  return false;
}

// The table level shared by the paragraphs touched, or 0 when they differ: levels 1, 1, 2 give 0.
// Without a selection the caret's paragraph decides.
int32_t TDocSelection::SelectionTableLevel() const {
  // -1 stands for no paragraph visited yet. It has to differ from 0, because 0 is also the result
  // of a mismatch and must then stay 0 whatever follows.
  int32_t level = -1;
  auto visit = [&](int32_t par) {
    const int32_t l = TableLevelOf(Doc(), par);
    if (level < 0)
      level = l;
    else if (level != l)
      level = 0;
  };
  if (!HasSelection()) {
    visit(Caret.Pos.Par);
  } else {
    for (int32_t i = 0; i < Selection->Count(); ++i) {
      const TTextRange& r = *Selection->GetItem(i);
      for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < ParCount(); ++p) visit(p);
    }
  }
  return std::max(0, level);
}

// Equal levels are not enough, since two separate tables can have the same level; the first start
// and the last end must also lie in one table. A caret in a table passes at once.
bool TDocSelection::SelectionWithinOneTable() {
  if (SelectionTableLevel() <= 0) return false;
  if (!HasSelection()) return true;
  return DocTables(Doc()).InSameTable(Selection->GetItem(0)->Start.Pos.Par, Selection->Last()->End.Pos.Par);
}

// The answer is yes when splitting the selection by row gives back a caret fragment, that is, no
// range of cells.
bool TDocSelection::IsSelectionOnRowEnds() {
  if (SelectionTableLevel() <= 0 || !HasSelection()) return false;
  TFragmentHolder rows(DocTables(Doc()).SplitRangesByRow(*Selection));
  return IsCaretFragment(rows.F);
}

bool TDocSelection::IsAtRowEnd() {
  if (SelectionTableLevel() <= 0) return false;
  if (HasSelection()) return IsSelectionOnRowEnds();
  return DocTables(Doc()).IsRowEndPar(Caret.Pos.Par);
}

// The first start and the last end must lie in one table, and a range that stays in one cell must
// reach that cell's end. Its start is not checked, so text from the middle of a cell through its
// end counts as a cell selection.
bool TDocSelection::IsCellSelection(const TCompoundFragment& fragment) {
  TDoc& doc = Doc();
  if (IsCaretFragment(&fragment)) return false;
  const int32_t first = fragment.GetItem(0)->Start.Pos.Par;
  const int32_t last = fragment.Last()->End.Pos.Par;
  if (!DocTables(doc).InSameTable(first, last)) return false;
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    const TTextRange& r = *fragment.GetItem(i);
    if (DocTables(doc).InSameCell(r.Start.Pos.Par, r.End.Pos.Par)) {
      TTextRange cell;
      DocTables(doc).GetCellRange(r.Start.Pos.Par, cell);
      // Stopping short of the cell's end means that text in the cell is selected and not the cell.
      if (PosBefore(r.End.Pos, cell.End.Pos)) return false;
    }
  }
  return true;
}

// A negative par stands for the paragraph before pos, so pos must then lie in paragraph 1 or
// later. For a paragraph of length 6 this gives offset 5, where SetPosAtParEnd gives 6, after the
// mark.
void TDocSelection::SetPosBeforeParMark(TTextPos& pos, int32_t par) const {
  if (par < 0) par = pos.Par - 1;
  pos = MakePos(par, GetParLength(par) - 1);
}

void TDocSelection::SetPosAtParEnd(TTextPos& pos, int32_t par) const {
  if (par < 0) par = pos.Par - 1;
  pos = MakePos(par, GetParLength(par));
}

// Expects a fragment in its caret state: the first range found takes the place of the one item
// there, and later ones are added behind it. While a header or footer is being edited its range is
// the sole result.
void TDocSelection::GetAllStoryRanges(TCompoundFragment& fragment) const {
  TTextRange range;
  if (DocText(Doc()).GetHeaderFooterRange(range)) {
    *fragment.Last() = range;
    return;
  }
  for (int story = stMain; story <= stEndnotes; ++story) {
    if (StoryCounts[story] <= 0) continue;
    DocText(Doc()).GetStoryRange(story, range);
    // Holds until the first story range has replaced the empty item; without this test that item
    // would stay in front of the ranges.
    if (IsCaretFragment(&fragment))
      *fragment.GetItem(0) = range;
    else
      fragment.Add(range.Start.Pos.Par, range.Start.Pos.Offset, range.End.Pos.Par, range.End.Pos.Offset);
  }
}

// Brings the two ends into canonical form in place: clamped, in order, with a start on the first
// character it covers and an end after the last. With paragraph 3 of length 5, the range (3,5) to
// (5,0) becomes (4,0) to the end of paragraph 4. A paragraph index out of range turns all four
// values to 0.
void TDocSelection::NormalizeRangeEnds(int32_t& startPar, int32_t& startOffset, int32_t& endPar, int32_t& endOffset,
                                       bool tablesKeepEnds) {
  TDoc& doc = Doc();
  const int32_t count = ParCount();
  if (startPar < 0 || endPar < 0 || startPar >= count || endPar >= count) {
    startPar = startOffset = endPar = endOffset = 0;
    return;
  }
  startOffset = std::clamp(startOffset, 0, GetParLength(startPar));
  endOffset = std::clamp(endOffset, 0, GetParLength(endPar));
  if (endPar < startPar) {
    std::swap(startPar, endPar);
    std::swap(startOffset, endOffset);
  } else if (endPar == startPar && endOffset < startOffset) {
    std::swap(startOffset, endOffset);
  }
  // The end of one paragraph and the start of the next are the same place, and a start takes the
  // second form. In a cell's last paragraph it stays put, because moving it on would carry it out
  // of the cell.
  if (startOffset == GetParLength(startPar) && startPar < count - 1 &&
      !(DocTables(doc).IsTablePar(startPar) && DocTables(doc).GetCellEndPar(startPar) == startPar)) {
    ++startPar;
    startOffset = 0;
  }
  // An end at offset 0 covers nothing of that paragraph and goes back to the end of the one
  // before. With tablesKeepEnds an end in a table stays, so the caller still sees which cell the
  // range reached.
  if (endOffset == 0 && endPar > 0 && !(tablesKeepEnds && DocTables(doc).IsTablePar(endPar))) {
    --endPar;
    endOffset = GetParLength(endPar);
  }
  // The two moves above can push the ends past each other. An empty range at (4,0) gets its end
  // moved to paragraph 3, and this puts it back to (4,0).
  if (endPar < startPar || (endPar == startPar && endOffset < startOffset)) {
    endPar = startPar;
    endOffset = startOffset;
  }
}

// Gives equal selections equal forms, in three steps: widen ranges that stand for a cell, let the
// fragment normalize itself, then join neighbours across paragraph breaks. In tables a join must
// not make part of a cell or row look like a whole one, hence the extra conditions there.
void TDocSelection::NormalizeFragment(TCompoundFragment& fragment) {
  TDoc& doc = Doc();
  // A range that reaches the end of a cell's last paragraph means the cell.
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    TTextRange& r = *fragment.GetItem(i);
    const int32_t p = r.Start.Pos.Par;
    // This applies to a range that starts and ends in the cell's last paragraph; one that starts
    // in an earlier paragraph of the cell keeps its start.
    if (r.End.Pos.Par == p && r.End.Pos.Offset == GetParLength(p) && DocTables(doc).IsTablePar(p) &&
        DocTables(doc).GetCellEndPar(p) == p)
      r.Start.Pos = MakePos(DocTables(doc).GetCellStartPar(p), 0);
  }
  // Has to follow the widening, which can make ranges overlap, and precede the joins below, which
  // compare a range with its direct predecessor and so need document order.
  fragment.Normalize();
  bool hasTables = false;
  for (int32_t i = 0; i < fragment.Count() && !hasTables; ++i) {
    const TTextRange& r = *fragment.GetItem(i);
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && !hasTables; ++p) hasTables = DocTables(doc).IsTablePar(p);
    // The paragraph after a range is looked at too, so a table that begins right behind it also
    // turns on the table rules.
    hasTables = hasTables || (r.End.Pos.Par + 1 < ParCount() && DocTables(doc).IsTablePar(r.End.Pos.Par + 1));
  }
  // The first pass builds whole cells and rows out of their parts; the second joins whole rows
  // with each other and with text. It needs the rows the first pass completed.
  const int passes = hasTables ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // Runs backwards so that Delete(i) leaves the items still to come in place. A joined end is
    // passed down: of three neighbours the second takes the third's end, then the first takes the
    // second's.
    for (int32_t i = fragment.Count() - 1; i >= 1; --i) {
      TTextRange& pred = *fragment.GetItem(i - 1);
      const TTextRange r = *fragment.GetItem(i);
      const int32_t a = pred.End.Pos.Par;
      const int32_t b = r.Start.Pos.Par;
      // Ranges are neighbours when one ends after the mark of paragraph a and the next starts at
      // offset 0 of a + 1.
      if (pred.End.Pos.Offset != GetParLength(a) || b != a + 1 || r.Start.Pos.Offset != 0) continue;
      // Paragraph numbers run on from one story to the next, so the last paragraph of one and the
      // first of another look like neighbours.
      if (GetStoryOfPar(pred.Start.Pos.Par) != GetStoryOfPar(b)) continue;
      bool join = !hasTables || (!DocTables(doc).IsTablePar(a) && !DocTables(doc).IsTablePar(b));
      if (!join && pass == 0 && DocTables(doc).IsTablePar(pred.Start.Pos.Par) &&
          DocTables(doc).IsTablePar(r.End.Pos.Par) && DocTables(doc).IsTablePar(a) && DocTables(doc).IsTablePar(b)) {
        // Parts of one cell may join freely. Otherwise both ranges must lie in one row, the left
        // one beginning at a cell's start and the right one ending at a cell's end, so that the
        // result consists of whole cells.
        if (DocTables(doc).InSameCell(pred.Start.Pos.Par, b) && DocTables(doc).InSameCell(a, r.End.Pos.Par)) {
          join = true;
        } else if (DocTables(doc).GetRowEndPar(pred.Start.Pos.Par) == DocTables(doc).GetRowEndPar(r.End.Pos.Par)) {
          TTextRange startCell, endCell;
          DocTables(doc).GetCellRange(pred.Start.Pos.Par, startCell);
          DocTables(doc).GetCellRange(r.End.Pos.Par, endCell);
          join = pred.Start.Pos == startCell.Start.Pos && r.End.Pos == endCell.End.Pos;
        }
      }
      // A side that lies in a table must take in its whole row next to the break; a side in plain
      // text sets no condition. A paragraph before a table thus joins a range over the complete
      // first row, but not one over its first cell.
      if (!join && pass == 1) {
        join = true;
        if (DocTables(doc).IsTablePar(a)) {
          TTextRange row;
          DocTables(doc).GetRowRange(a, row);
          join = pred.End.Pos == row.End.Pos && ComparePos(pred.Start.Pos, row.Start.Pos) <= 0;
        }
        if (join && DocTables(doc).IsTablePar(b)) {
          TTextRange row;
          DocTables(doc).GetRowRange(b, row);
          join = r.Start.Pos == row.Start.Pos && ComparePos(r.End.Pos, row.End.Pos) >= 0;
        }
      }
      if (join) {
        pred.End = r.End;
        fragment.Delete(i);
      }
    }
  }
}

// Cuts ranges that run over several cells into one range per cell, with the text around the cells
// in ranges of its own. Three selected cells of one paragraph each, 5 to 7, become 7 and 6 as new
// ranges while the old one shrinks to 5.
void TDocSelection::SplitRangesAtCells(TCompoundFragment& fragment) {
  TDoc& doc = Doc();
  std::vector<TTextRange> added;
  // The count is taken before the loop and the new parts wait in added, so they are not split
  // again and r stays valid while the fragment is walked.
  const int32_t n = fragment.Count();
  for (int32_t i = 0; i < n; ++i) {
    TTextRange& r = *fragment.GetItem(i);
    int32_t p = r.End.Pos.Par;
    // Walks from the range's end towards its start, a cell at a time in tables and a paragraph at
    // a time elsewhere. A range within one paragraph is left alone.
    while (p > r.Start.Pos.Par) {
      if (!DocTables(doc).IsTablePar(p)) {
        --p;
        continue;
      }
      TTextRange cell;
      DocTables(doc).GetCellRange(p, cell);
      const int32_t cellStart = cell.Start.Pos.Par;
      const int32_t cellEnd = DocTables(doc).GetCellEndPar(p);
      // A cut is due if the range enters the cell from before it, or starts exactly with the cell
      // and runs beyond it.
      if (PosBefore(r.Start.Pos, cell.Start.Pos) ||
          (r.Start.Pos == cell.Start.Pos && PosBefore(cell.End.Pos, r.End.Pos))) {
        TTextRange part;
        // What lies behind the cell and has not been cut off yet, such as text after the table,
        // becomes a part of its own.
        if (cellEnd + 1 <= r.End.Pos.Par && PosBefore(cell.End.Pos, r.End.Pos)) {
          MakeRange(part, cellEnd + 1, 0, r.End.Pos.Par, r.End.Pos.Offset);
          added.push_back(part);
        }
        // In the last cell the range may stop early, and the part then keeps the range's own end.
        const TTextPos cutEnd = PosBefore(r.End.Pos, cell.End.Pos) ? r.End.Pos : cell.End.Pos;
        MakeRange(part, cellStart, 0, cutEnd.Par, cutEnd.Offset);
        added.push_back(part);
        // The rest of the range now ends before the cell. If it started with the cell nothing is
        // left, and it becomes an empty range there, the cell itself being in added.
        if (r.Start.Pos.Par < cellStart)
          r.End.Pos = DocText(doc).GetParEndPos(cellStart - 1);
        else
          r.End.Pos = MakePos(cellStart, 0);
      }
      p = cellStart - 1;
    }
  }
  for (const TTextRange& a : added) fragment.Insert(fragment.Count(), a);
  fragment.Normalize();
}

// Widens a selection that crosses cell borders: to a rectangular block of cells when both ends lie
// in one table, otherwise to whole rows at the ends that lie in a table. Text within one cell
// stays as selected unless it reaches the cell's end.
void TDocSelection::ExtendSelectionToCells() {
  TDoc& doc = Doc();
  if (IsCaretFragment(Selection)) return;
  // One complete table is wide enough already, and returning here also spares its layout.
  if (Selection->Count() == 1) {
    const TTextRange& only = *Selection->GetItem(0);
    if (DocTables(doc).IsTablePar(only.Start.Pos.Par)) {
      TTextRange table;
      DocTables(doc).GetTableRange(only.Start.Pos.Par, table);
      if (table.Start.Pos == only.Start.Pos && table.End.Pos == only.End.Pos) return;
    }
  }
  std::vector<TTextRange> blocks;
  bool arranged = false;
  for (int32_t i = Selection->Count() - 1; i >= 0; --i) {
    TTextRange& r = *Selection->GetItem(i);
    // Table ends are kept, so a range ending at offset 0 of a cell still takes in that cell as the
    // corner of the block.
    NormalizeRangeEnds(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset, true);
    const int32_t sp = r.Start.Pos.Par, ep = r.End.Pos.Par;
    if (DocTables(doc).IsTablePar(ep)) {
      TTextRange cell;
      DocTables(doc).GetCellRange(ep, cell);
      // A range inside one cell that takes the cell's end stands for the cell and gets its start.
      if (r.End.Pos == cell.End.Pos && sp >= cell.Start.Pos.Par) r.Start.Pos = cell.Start.Pos;
    }
    // A range within one paragraph, or with both ends outside tables, has no cells to be widened
    // to.
    if (sp == ep || (!DocTables(doc).IsTablePar(sp) && !DocTables(doc).IsTablePar(ep))) continue;
    if (DocTables(doc).IsTablePar(sp) && DocTables(doc).IsTablePar(ep) && DocTables(doc).InSameTable(sp, ep) &&
        !Mode(mfNoCellBlocks)) {
      if (DocTables(doc).GetCellEndPar(sp) < ep) {
        // The cells' edges are those the layout filled the rows with: the
        // pages are laid out as far as the end cell's row, not to the end
        // of a table that may run over hundreds of pages.  The last range
        // comes first: the rows of the others are laid out with its row
        // already, and arranging every page again for each of thousands of
        // cell ranges (a column's) would change nothing.
        const int32_t rowEnd = DocTables(doc).GetRowEndPar(ep);
        if (!arranged || !DocCore(doc).GetPar(rowEnd)->IsPlaced()) GetDocViewService().EnsureParLaidOut(doc, rowEnd);
        arranged = true;
        // The block spans the outer edges of both corner cells, whichever is further left. With
        // edges 300 to 400 for the start cell and 100 to 200 for the end cell, the cells between
        // 100 and 400 are taken in the rows from sp to ep.
        int32_t l1, r1, l2, r2;
        DocTables(doc).GetCellXBounds(sp, l1, r1);
        DocTables(doc).GetCellXBounds(ep, l2, r2);
        TTextRange rows;
        rows.Start.Pos = MakePos(DocTables(doc).GetRowStartPar(sp), 0);
        rows.End.Pos = DocText(doc).GetParEndPos(DocTables(doc).GetRowEndPar(ep));
        TFragmentHolder cells(
            DocTables(doc).GetColumnCells(rows, UndefinedProp, UndefinedProp, std::min(l1, l2), std::max(r1, r2)));
        if (!IsCaretFragment(cells.F))
          for (int32_t k = 0; k < cells.F->Count(); ++k) blocks.push_back(*cells.F->GetItem(k));
        // The block's cells take this range's place after the loop. Inserting them now would
        // disturb the indexes the loop is still counting down.
        Selection->Delete(i);
      }
      continue;
    }
    // Reached when the ends do not share a table or mfNoCellBlocks is set: an end in a table moves
    // out to the edge of its row, an end in text stays.
    if (DocTables(doc).IsTablePar(sp)) r.Start.Pos = MakePos(DocTables(doc).GetRowStartPar(sp), 0);
    if (DocTables(doc).IsTablePar(ep)) r.End.Pos = DocText(doc).GetParEndPos(DocTables(doc).GetRowEndPar(ep));
  }
  for (const TTextRange& b : blocks) Selection->Insert(Selection->Count(), b);
  // Ranges may have been deleted without any cells found for them. Reset brings back the single
  // item the other methods count on.
  if (Selection->Count() == 0) Selection->Reset();
  NormalizeFragment(*Selection);
}

// Replaces the fragment by what it leaves free within bound. In a paragraph with bound 0 to 10,
// the range 3 to 5 gives 0 to 3 and 5 to 10. The ranges must be in document order and inside
// bound, because a gap is simply taken from one range's end to the next one's start.
void TDocSelection::ComplementFragment(TCompoundFragment& fragment, const TTextRange& bound) {
  std::vector<TTextRange> gaps;
  TTextPos from = bound.Start.Pos;
  // One round more than there are ranges: the last gap runs from the last range to the end of
  // bound.
  for (int32_t i = 0; i <= fragment.Count(); ++i) {
    const TTextPos to = i < fragment.Count() ? fragment.GetItem(i)->Start.Pos : bound.End.Pos;
    TTextRange gap;
    MakeRangeFromPositions(gap, from, to);
    gaps.push_back(gap);
    if (i < fragment.Count()) from = fragment.GetItem(i)->End.Pos;
  }
  for (TTextRange& g : gaps) {
    TTextPos& s = g.Start.Pos;
    TTextPos& e = g.End.Pos;
    // Moves gap ends off paragraph borders as NormalizeRangeEnds does, but within bound. A gap
    // that consisted of nothing but a border has its ends crossed by this and is made empty.
    if (s.Par < bound.End.Pos.Par && s.Offset >= GetParLength(s.Par)) s = MakePos(s.Par + 1, 0);
    if (e.Offset == 0 && e.Par > bound.Start.Pos.Par) e = DocText(Doc()).GetParEndPos(e.Par - 1);
    if (PosBefore(e, s)) e = s;
  }
  // Drops empty gaps but keeps one item at least, since gaps[0] is read below. If bound was
  // covered completely, that item is empty, and InvertSelection then resets the selection.
  for (size_t i = gaps.size(); i-- > 0 && gaps.size() > 1;)
    if (IsEmptyRange(gaps[i])) gaps.erase(gaps.begin() + static_cast<std::ptrdiff_t>(i));
  fragment.Reset();
  *fragment.GetItem(0) = gaps[0];
  for (size_t i = 1; i < gaps.size(); ++i) fragment.Insert(fragment.Count(), gaps[i]);
  // Gaps can run through several cells, so they are cut at cells first; normalizing afterwards
  // puts together the cells and rows that are complete.
  SplitRangesAtCells(fragment);
  NormalizeFragment(fragment);
}

// Looks at fields that span paragraphs and compares by paragraph. Take a field over 3 to 6: a
// range over 4 to 5 lies inside it and cuts nothing, 5 to 8 cuts it, and 2 to 8 encloses it, which
// counts unless strict is set.
bool TDocSelection::RangeCutsField(const TTextRange& range, bool strict) {
  const int32_t rs = range.Start.Pos.Par, re = range.End.Pos.Par;
  for (TField* f : DocFields(Doc()).GetFieldsInRange(range)) {
    const int32_t fs = f->Range.Start.Pos.Par, fe = f->Range.End.Pos.Par;
    if (fs == fe) continue;
    if (ComparePos(f->Range.Start.Pos, range.End.Pos) > 0 || ComparePos(range.Start.Pos, f->Range.End.Pos) > 0)
      continue;
    if (!(fs >= rs || re >= fe)) continue;
    if (strict && !(fs < rs || fe > re)) continue;
    return true;
  }
  return false;
}

// A note is spanned when the range takes in the last character of its body; text selected further
// up in the note does not count.
bool TDocNotes::RangeSpansNote(const TTextRange& range) {
  auto inNotes = [&](int32_t par) {
    const int story = GetStoryOfPar(par);
    return story == stFootnotes || story == stEndnotes;
  };
  if (!inNotes(range.Start.Pos.Par) && !inNotes(range.End.Pos.Par)) return false;
  for (TField* f : DocFields(Doc()).GetFieldsInRange(range)) {
    if (f->Kind != fkNoteBody) continue;
    // The body's end lies one past its last character, so the test uses the character before it.
    // An end at offset 0 gives -1 and is passed over.
    const TTextPos last = MakePos(f->Range.End.Pos.Par, f->Range.End.Pos.Offset - 1);
    if (last.Offset >= 0 && PosInRange(last, range)) return true;
  }
  return false;
}

bool TDocNotes::SelectionSpansNote() {
  for (int32_t i = 0; i < DocSelection(Doc()).Selection->Count(); ++i)
    if (RangeSpansNote(*DocSelection(Doc()).Selection->GetItem(i))) return true;
  return false;
}

// Compares the note body at the range's start with the one at the beginning of its end paragraph;
// how far the range goes into that paragraph makes no difference. A range that starts outside the
// notes gives false.
bool TDocNotes::RangeCrossesNotes(const TTextRange& range) {
  const int story = GetStoryOfPar(range.Start.Pos.Par);
  if (story != stFootnotes && story != stEndnotes) return false;
  return DocFields(Doc()).FindFieldOfKindAt(range.Start.Pos, fkNoteBody) !=
         DocFields(Doc()).FindFieldOfKindAt(MakePos(range.End.Pos.Par, 0), fkNoteBody);
}

bool TDocNotes::SelectionCrossesNotes() {
  for (int32_t i = 0; i < DocSelection(Doc()).Selection->Count(); ++i)
    if (RangeCrossesNotes(*DocSelection(Doc()).Selection->GetItem(i))) return true;
  return false;
}

// True right before the last character of a note's body: with the body ending at offset 8, that is
// offset 7.
bool TDocNotes::IsAtNoteEnd(const TTextPos& pos) {
  if (StoryCounts[stFootnotes] <= 0 && StoryCounts[stEndnotes] <= 0) return false;
  TField* note = DocFields(Doc()).FindFieldOfKindAt(pos, fkNoteBody);
  return note && note->Range.End.Pos == MakePos(pos.Par, pos.Offset + 1);
}

// Steps from note to note by going to the paragraph after a body's end, and stops at the first
// paragraph that does not begin in a note. The list receives pointers to the document's own
// fields, and is emptied even if the story has no notes.
void TDocNotes::ListNotes(std::vector<TField*>& list, int story) {
  list.clear();
  if ((story != stFootnotes && story != stEndnotes) || StoryCounts[story] <= 0) return;
  const int32_t last = GetStoryEnd(story);
  int32_t par = StoryStart(story);
  while (par <= last) {
    TField* note = DocFields(Doc()).FindFieldOfKindAt(MakePos(par, 0), fkNoteBody);
    if (!note) break;
    list.push_back(note);
    par = note->Range.End.Pos.Par + 1;
  }
}

// Just counts the ranges the view service reports at this moment; nothing is stored here.
int32_t TDocSelection::UpdateCollapsedRanges() {
  return static_cast<int32_t>(GetDocViewService().CollapsedRanges(Doc()).size());
}

// Both bounds are inclusive, and both are -1 if par lies in no collapsed range. The search runs
// from the back, so where ranges overlap the later one in the list wins.
void TDocSelection::FindCollapsedRange(int32_t par, int32_t& first, int32_t& last) {
  first = -1;
  last = -1;
  const auto ranges = GetDocViewService().CollapsedRanges(Doc());
  for (size_t i = ranges.size(); i-- > 0;)
    if (ranges[i].first <= par && par <= ranges[i].second) {
      first = ranges[i].first;
      last = ranges[i].second;
      return;
    }
}

// Gathers the hidden paragraphs in a fragment of their own and subtracts it. If nothing is hidden
// the fragment comes back untouched, not even normalized.
void TDocSelection::RemoveHiddenRanges(TCompoundFragment& fragment) {
  const auto collapsed = GetDocViewService().CollapsedRanges(Doc());
  if (collapsed.empty()) return;
  TFragmentHolder hidden(AcquireFragment());
  // Removes the item a fragment starts with, so that a count of 0 further down means that nothing
  // is hidden.
  hidden.F->SetCount(0);
  for (const auto& [first, last] : collapsed)
    if (first >= 0 && first <= last && last < ParCount()) hidden.F->Add(first, 0, last, GetParLength(last));
  // Note paragraphs whose reference lies in a collapsed body are hidden
  // with it; the window says which.
  const int32_t firstNote = GetStoryStart(stFootnotes), lastNote = GetStoryEnd(stEndnotes);
  if (firstNote <= lastNote) {
    for (int32_t i = fragment.Count(); i-- > 0;) {
      const TTextRange& r = *fragment.GetItem(i);
      const int startStory = GetStoryOfPar(r.Start.Pos.Par), endStory = GetStoryOfPar(r.End.Pos.Par);
      // With the ranges in document order and the main text first, the ranges before this one lie
      // in the main text too and need no look.
      if (startStory == stMain && endStory == stMain) break;
      // A range that comes in from the main text or runs on into headers and footers is cut down
      // to the note paragraphs.
      const int32_t from = startStory == stMain ? firstNote : r.Start.Pos.Par;
      const int32_t to = endStory == stHeadersFooters ? lastNote : r.End.Pos.Par;
      for (int32_t p = std::max(from, firstNote); p <= std::min(to, lastNote); ++p)
        if (DocText(Doc()).IsParHidden(p)) hidden.F->Add(p, 0, p, GetParLength(p));
    }
  }
  if (hidden.F->Count() == 0) return;
  fragment.Subtract(*hidden.F);
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    TTextRange& r = *fragment.GetItem(i);
    // Cutting can leave ends on the border of a hidden block. With paragraphs 4 to 6 hidden, an
    // end at (4,0) goes back to the end of paragraph 3, and a start at the end of 6 goes on to
    // (7,0).
    NormalizeRangeEnds(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset, false);
  }
  NormalizeFragment(fragment);
}

// A range of whole paragraphs followed directly by a collapsed block takes in the block. With 5 to
// 9 collapsed, a selection of paragraph 4 with its mark grows to the end of 9, so what is done to
// the visible paragraph covers the hidden ones as well.
void TDocSelection::ExtendOverCollapsed(TCompoundFragment& fragment) {
  bool changed = false;
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    TTextRange& r = *fragment.GetItem(i);
    if (r.Start.Pos.Offset != 0 || r.End.Pos.Par >= ParCount() || r.End.Pos.Offset != GetParLength(r.End.Pos.Par))
      continue;
    int32_t first, last;
    FindCollapsedRange(r.End.Pos.Par + 1, first, last);
    if (first < 0 || last >= ParCount()) continue;
    r.End.Pos = DocText(Doc()).GetParEndPos(last);
    changed = true;
  }
  if (changed) NormalizeFragment(fragment);
}

// Inverts within the current story; other stories stay unselected.
void TDocSelection::InvertSelection() {
  TTextRange bound;
  DocText(Doc()).GetCurrentStoryRange(bound);
  ComplementFragment(*Selection, bound);
  // If the whole story was selected, the complement is a single empty range, and the selection
  // goes back to its reset state.
  if (IsCaretFragment(Selection)) Selection->Reset();
  SelectionChanged();
  GetMainWindowService().MarkUiDirty();
  GetDocViewService().Repaint(Doc());
}
