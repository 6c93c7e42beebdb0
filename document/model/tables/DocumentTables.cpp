// The table queries of the document: which cell, row and table a paragraph
// belongs to, the x extent of cells, column edges and the cells of a column,
// with the caches that keep long rows, long cells and tables between edits.
#include <algorithm>
#include <map>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/PlacedCells.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

char16_t EndCharOf(const TDoc& doc, int32_t par) { return GetParEndChar(*DocCore(doc).GetPar(par)); }

bool EndsCellOrRow(const TDoc& doc, int32_t par) {
  const char16_t c = EndCharOf(doc, par);
  return c == chCellEnd || c == chRowEnd;
}

// The row record carried by a row-end mark in the paragraph, nil when none.
TTableRow* RowOfRowEndPar(const TPar& par) {
  // The text mixes two-byte characters with inline codes of InlineCodeSize bytes. Each code has to
  // be stepped over whole, or its value would be read as characters.
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (IsCodeAt(p)) {
      if (CodeAt(p) == icRowEnd) return TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
      p += InlineCodeSize;
    } else {
      p += 2;
    }
  }
  return nullptr;
}

// The index of the table that holds the paragraph in the document's table
// cache, adding the table when it is not there yet.
size_t TableCacheIndex(TDoc& doc, int32_t par) {
  TTableState& t = DocTables(doc).Tables;
  for (size_t k = 0; k < t.TableRanges.size(); ++k)
    if (t.TableRanges[k].Start.Pos.Par <= par && par <= t.TableRanges[k].End.Pos.Par) return k;
  // The search stays inside the paragraph's story, so table paragraphs at the end of one story and
  // at the start of the next never become one table.
  const int story = DocCore(doc).GetStoryOfPar(par);
  const int32_t storyStart = DocCore(doc).StoryStart(story);
  const int32_t storyEnd = DocCore(doc).GetStoryEnd(story);
  // A table is the longest unbroken run of table paragraphs around par. Two tables with no
  // ordinary paragraph between them therefore count as one.
  int32_t first = par, last = par;
  while (first > storyStart && DocTables(doc).IsTablePar(first - 1)) --first;
  while (last < storyEnd && DocTables(doc).IsTablePar(last + 1)) ++last;
  TTextRange range;
  MakeRange(range, first, 0, last, DocCore(doc).GetParLength(last));
  range.Start.Page = range.Start.Line = range.End.Page = range.End.Line = 0;
  std::vector<TTableRow*> rows;
  // Rows whose end mark carries no record are left out, so an index into this list is not
  // necessarily the row's position in the table.
  for (int32_t p = first; p <= last; ++p)
    if (DocTables(doc).IsRowEndPar(p))
      if (TTableRow* row = RowOfRowEndPar(*DocCore(doc).GetPar(p))) rows.push_back(row);
  // TableRanges and TableRows run in parallel: the returned index names the same table in both, so
  // they have to grow together.
  t.TableRanges.push_back(range);
  t.TableRows.push_back(std::move(rows));
  return t.TableRanges.size() - 1;
}

void SetRange(TTextRange& range, int32_t firstPar, int32_t lastPar, int32_t endOffset) {
  MakeRange(range, firstPar, 0, lastPar, endOffset);
  range.Start.Page = range.Start.Line = range.End.Page = range.End.Line = 0;
}

}  // namespace

// Numbers outside the document give false, which lets callers probe the paragraph before or after
// without a bounds check of their own.
bool TDocTables::IsTablePar(int32_t par) const {
  if (par < 0 || par >= ParCount()) return false;
  const int32_t level = ParFormatGetProp(GetPar(par)->Format, ppTableLevel);
  return level != 0 && level != UndefinedProp;
}

bool TDocTables::IsRowEndPar(int32_t par) const {
  return IsTablePar(par) && GetPar(par)->CharCount == 1 && EndCharOf(Doc(), par) == chRowEnd;
}

// Counts the cell ends between par and the previous row end, without looking at par itself. If 10
// is a row end, 11 and 13 end cells and 14 is the next row end, then 11 has index 0, 12 and 13
// have index 1, and 14 has index 2, the number of cells.
int32_t TDocTables::GetCellIndex(int32_t par) {
  for (const TCellSpan& s : Tables.LongCellIndexes)
    if (s.First <= par && par <= s.Last) return s.CellIndex;
  const int32_t storyStart = StoryStart(GetStoryOfPar(par));
  int32_t n = 0;
  for (int32_t p = par - 1; p >= storyStart && IsTablePar(p) && !IsRowEndPar(p); --p)
    if (EndCharOf(Doc(), p) == chCellEnd) ++n;
  return n;
}

// Goes back until the paragraph before ends a cell or row, and forward until the paragraph itself
// does. A row-end paragraph is a range of its own, which the walks from cell to cell rely on.
void TDocTables::GetCellRange(int32_t par, TTextRange& range) {
  for (const TParSpan& s : Tables.LongCells)
    if (s.First <= par && par <= s.Last) return SetRange(range, s.First, s.Last, GetParLength(s.Last));
  int32_t first = par, last = par;
  if (!IsRowEndPar(par)) {
    const int story = GetStoryOfPar(par);
    const int32_t storyStart = StoryStart(story);
    const int32_t storyEnd = GetStoryEnd(story);
    while (first > storyStart && IsTablePar(first - 1) && !EndsCellOrRow(Doc(), first - 1)) --first;
    while (last < storyEnd && !EndsCellOrRow(Doc(), last) && IsTablePar(last + 1)) ++last;
  }
  SetRange(range, first, last, GetParLength(last));
  // Only long cells are remembered, as short ones are quickly scanned again. The spans are plain
  // paragraph numbers and go stale once paragraphs are inserted or deleted.
  if (last - first + 1 > TableCacheMinPars) {
    const int32_t index = GetCellIndex(first);
    Tables.LongCells.push_back({first, last});
    Tables.LongCellIndexes.push_back({first, last, index});
  }
}

// Steps n ranges on from the cell of par, which callers take from the start of a row. The row end
// counts as a range: in a row of three cells n = 3 gives the row-end paragraph and n = 4 the first
// cell of the next row. Nothing keeps n within the row.
void TDocTables::GetNthCellRange(int32_t par, int32_t n, TTextRange& range) {
  GetCellRange(par, range);
  for (int32_t k = 0; k < n && range.End.Pos.Par + 1 < ParCount(); ++k) GetCellRange(range.End.Pos.Par + 1, range);
}

int32_t TDocTables::GetCellStartPar(int32_t par) {
  TTextRange range;
  GetCellRange(par, range);
  return range.Start.Pos.Par;
}

int32_t TDocTables::GetCellEndPar(int32_t par) {
  TTextRange range;
  GetCellRange(par, range);
  return range.End.Pos.Par;
}

bool TDocTables::InSameCell(int32_t a, int32_t b) {
  TTextRange range;
  GetCellRange(a, range);
  return range.Start.Pos.Par <= b && b <= range.End.Pos.Par;
}

// A row-end paragraph belongs to the row it closes, because the backward walk tests only the
// paragraph before. Where the table stops without a row end, the range ends at its last table
// paragraph.
void TDocTables::GetRowRange(int32_t par, TTextRange& range) {
  for (const TParSpan& s : Tables.LongRows)
    if (s.First <= par && par <= s.Last) return SetRange(range, s.First, s.Last, GetParLength(s.Last));
  const int story = GetStoryOfPar(par);
  const int32_t storyStart = StoryStart(story);
  const int32_t storyEnd = GetStoryEnd(story);
  int32_t first = par, last = par;
  while (first > storyStart && IsTablePar(first - 1) && !IsRowEndPar(first - 1)) --first;
  while (!IsRowEndPar(last) && last < storyEnd && IsTablePar(last + 1)) ++last;
  SetRange(range, first, last, GetParLength(last));
  if (last - first + 1 > TableCacheMinPars) Tables.LongRows.push_back({first, last});
}

int32_t TDocTables::GetRowStartPar(int32_t par) {
  TTextRange range;
  GetRowRange(par, range);
  return range.Start.Pos.Par;
}

int32_t TDocTables::GetRowEndPar(int32_t par) {
  TTextRange range;
  GetRowRange(par, range);
  return range.End.Pos.Par;
}

// Null when the row has no row-end mark or the mark carries no record, so callers have to test the
// result.
TTableRow* TDocTables::GetTableRow(int32_t par) {
  const int32_t end = GetRowEndPar(par);
  return IsRowEndPar(end) ? RowOfRowEndPar(*GetPar(end)) : nullptr;
}

void TDocTables::GetCellXBounds(int32_t par, int32_t& left, int32_t& right) {
  const int32_t c = GetCellIndex(par);
  const TTableRow* row = GetTableRow(par);
  if (!row || c >= row->Def.CellCount()) {
    // This also covers the row-end paragraph, whose index equals the number of cells.
    // GetColumnCells relies on it to find row ends by asking for TableEndX.
    left = right = TableEndX;
    return;
  }
  left = c == 0 ? row->Def.Left : row->Def.Cells[c - 1].RightEdge;
  right = row->Def.Cells[c].RightEdge;
}

void TDocTables::GetTableRange(int32_t par, TTextRange& range) {
  if (!IsTablePar(par)) return SetRange(range, par, par, GetParLength(par));
  range = Tables.TableRanges[TableCacheIndex(Doc(), par)];
}

void TDocTables::GetTableRows(int32_t par, std::vector<TTableRow*>& rows, TTextRange& range) {
  if (!IsTablePar(par)) return SetRange(range, par, par, GetParLength(par));
  const size_t k = TableCacheIndex(Doc(), par);
  range = Tables.TableRanges[k];
  const std::vector<TTableRow*>& cached = Tables.TableRows[k];
  // The rows are appended, so whatever the caller's vector held stays in front of them.
  rows.insert(rows.end(), cached.begin(), cached.end());
}

void TDocTables::GetSelectionTableRows(std::vector<TTableRow*>& rows, TTextRange& range) {
  const int32_t par = IsCaretFragment(DocSelection(Doc()).Selection)
                          ? DocSelection(Doc()).Caret.Pos.Par
                          : DocSelection(Doc()).Selection->GetItem(0)->Start.Pos.Par;
  GetTableRows(par, rows, range);
}

int32_t TDocTables::GetTableStartPar(int32_t par) {
  TTextRange range;
  GetTableRange(par, range);
  return range.Start.Pos.Par;
}

int32_t TDocTables::GetTableEndPar(int32_t par) {
  TTextRange range;
  GetTableRange(par, range);
  return range.End.Pos.Par;
}

bool TDocTables::InSameTable(int32_t a, int32_t b) {
  // Tables never overlap, so equal starts mean the same table. A paragraph outside tables is in
  // the same table as nothing, not even itself.
  return IsTablePar(a) && IsTablePar(b) && GetTableStartPar(a) == GetTableStartPar(b);
}

namespace {

// The layout's record of the cell box that holds the paragraph's first line,
// while the layout is current: the paragraph is placed and no operation, undo
// or redo is changing the document.
bool PlacedCellOf(TDoc& doc, int32_t par, TPlacedCell& cell) {
  if (DocCore(doc).Mode(mfOperationRunning) || DocCore(doc).Mode(mfUndoRedoRunning)) return false;
  const TPar& p = *DocCore(doc).GetPar(par);
  if (!p.IsPlaced()) return false;
  cell = QueryPlacedCell(*static_cast<const TLine*>(p.Lines->Items(0)));
  return cell.Known;
}

}  // namespace

bool TDocTables::IsMergedCellContinuation(int32_t par) {
  // The laid-out cell box decides when there is one; else the row record.
  if (!IsTablePar(par)) return false;
  if (TPlacedCell placed; PlacedCellOf(Doc(), par, placed)) return placed.MergedContinuation;
  const TTableRow* row = GetTableRow(par);
  const int32_t c = GetCellIndex(par);
  if (!row || c >= row->Def.CellCount()) return false;
  const TTableCell& cell = row->Def.Cells[c];
  return cell.Merged && !cell.MergeFirst;
}

// Climbs from row to row and follows the merge by its right edge alone, within the tolerance.
// Returns par itself when it is no continuation or when no merge start is found, so a result equal
// to par means that there is nothing to go to.
int32_t TDocTables::GetMergedCellFirstPar(int32_t par) {
  if (!IsMergedCellContinuation(par)) return par;
  if (TPlacedCell placed; PlacedCellOf(Doc(), par, placed) && placed.MergeFirstPar >= 0) return placed.MergeFirstPar;
  int32_t left, right;
  GetCellXBounds(par, left, right);
  if (right == UndefinedProp) return par;
  const int32_t tableStart = GetTableStartPar(par);
  int32_t rowStart = GetRowStartPar(par);
  while (rowStart > tableStart) {
    const int32_t aboveEnd = rowStart - 1;
    rowStart = GetRowStartPar(aboveEnd);
    const TTableRow* row = GetTableRow(aboveEnd);
    if (!row) return par;
    int32_t c = 0;
    while (c < row->Def.CellCount() && (row->Def.Cells[c].RightEdge == UndefinedProp ||
                                        DiffBeyondTolerance(row->Def.Cells[c].RightEdge, right) != 0))
      ++c;
    if (c == row->Def.CellCount()) return par;
    const TTableCell& cell = row->Def.Cells[c];
    // MergeFirst is tested before Merged because a merge start may carry both flags. A cell with
    // only Merged set sends the search one row further up; one with neither breaks the chain.
    if (cell.MergeFirst) {
      TTextRange range;
      GetNthCellRange(rowStart, c, range);
      return range.Start.Pos.Par;
    }
    if (!cell.Merged) return par;
  }
  return par;
}

// A negative count takes a row out again. An edge whose count returns to 0 is dropped, so Edges
// lists only positions still in use: two rows ending at 1000 give 2, and removing both erases the
// entry.
void TColumnEdgeTally::Add(const TRowDefinition& d, int32_t times) {
  auto count = [&](int32_t x) {
    if (x == UndefinedProp) return;
    const auto it = Counts.try_emplace(x, 0).first;
    if ((it->second += times) == 0) Counts.erase(it);
  };
  count(d.Left);
  for (int32_t c = 0; c < d.CellCount(); ++c) count(d.Cells[c].RightEdge);
}

std::vector<TColumnEdge> TColumnEdgeTally::Edges(bool mergeNear) const {
  std::vector<TColumnEdge> edges;
  for (const auto& [x, n] : Counts) edges.push_back({x, n});
  if (mergeNear) {
    // From the highest pair down; after a merge the scan goes on below the
    // pair that was merged.
    for (int k = static_cast<int>(edges.size()) - 2; k >= 0;) {
      if (DiffBeyondTolerance(edges[k + 1].X, edges[k].X) != 0) {
        --k;
        continue;
      }
      // The position used by more rows survives, and on a tie the lower one. The survivor is not
      // compared with the next lower edge: if 1000, 1010 and 1020 lie within the tolerance of
      // their neighbours, the upper two become one and 1000 stays.
      edges.erase(edges.begin() + (edges[k + 1].Count <= edges[k].Count ? k + 1 : k));
      k -= 2;
    }
  }
  return edges;
}

// When the caller passes rows, par is not used and the table is not looked up.
std::vector<TColumnEdge> TDocTables::GetColumnEdges(int32_t par, const std::vector<TTableRow*>* rows, bool mergeNear) {
  std::vector<TTableRow*> own;
  if (!rows) {
    TTextRange range;
    GetTableRows(par, own, range);
    rows = &own;
  }
  TColumnEdgeTally tally;
  for (const TTableRow* row : *rows) tally.Add(row->Def);
  return tally.Edges(mergeNear);
}

TCompoundFragment* TDocTables::GetColumnCells(const TTextRange& rows, int32_t lowestRow, int32_t highestRow, int32_t x0,
                                              int32_t x1) {
  TCompoundFragment* cells = AcquireFragment();
  cells->SetCount(0);
  const int32_t last = std::min(rows.End.Pos.Par, ParCount() - 1);
  for (int32_t p = rows.Start.Pos.Par; p <= last;) {
    if (!IsTablePar(p)) {
      ++p;
      continue;
    }
    const int32_t rowEnd = GetRowEndPar(p);
    const TTableRow* row = GetTableRow(p);
    // An undefined lowestRow switches the row filter off, and a row without a record is never
    // skipped by it.
    const bool skipRow =
        lowestRow != UndefinedProp && row && (row->RowNumber < lowestRow || row->RowNumber > highestRow);
    for (int32_t q = p; q <= rowEnd && !skipRow;) {
      TTextRange cell;
      GetCellRange(q, cell);
      int32_t left, right;
      GetCellXBounds(q, left, right);
      const bool pseudo = q == rowEnd && IsRowEndPar(q);
      const bool undefined = left == UndefinedProp || right == UndefinedProp;
      // The row-end paragraph takes part only when the caller asks for the column at TableEndX, so
      // ordinary columns hold no row ends.
      if (!undefined && (!pseudo || x0 == TableEndX)) {
        // A cell counts when its left or right edge falls inside the column or when it spans the
        // whole column; merely touching it is not enough. For 1000..2000, the cells 500..1500 and
        // 0..3000 meet it, while 0..1000 and 2000..3000 do not.
        const bool meets = (DiffBeyondTolerance(left, x0) >= 0 && DiffBeyondTolerance(left, x1) < 0) ||
                           (DiffBeyondTolerance(right, x0) > 0 && DiffBeyondTolerance(right, x1) <= 0) ||
                           (DiffBeyondTolerance(left, x0) <= 0 && DiffBeyondTolerance(right, x1) >= 0);
        if (meets) cells->Add(cell.Start.Pos.Par, cell.Start.Pos.Offset, cell.End.Pos.Par, cell.End.Pos.Offset);
      }
      q = cell.End.Pos.Par + 1;
    }
    p = rowEnd + 1;
  }
  if (cells->Count() == 0) cells->Reset();
  return cells;
}

// Moves a position on a row end to the start of the next paragraph that is neither a row end nor
// in a continuation cell, which may lie behind the table. When the story has none, the position
// comes back unchanged.
TTextPos TDocTables::GetPosPastRowEnd(const TTextPos& pos) {
  if (!IsRowEndPar(pos.Par)) return pos;
  // Never into the next story: a table may end its own.
  const int32_t last = GetStoryEnd(GetStoryOfPar(pos.Par));
  int32_t p = pos.Par + 1;
  while (p <= last && (IsRowEndPar(p) || IsMergedCellContinuation(p))) p = GetCellEndPar(p) + 1;
  return p <= last ? MakeParStartPos(p) : pos;
}

// The caches hold paragraph numbers and row pointers, so they have to be cleared after any change
// that moves paragraphs or adds or removes rows. CarryOutDeleteCells and CheckTable do so even
// when an exception cuts them short.
void TDocTables::ClearTableCaches() { Tables.ClearCaches(); }

TTableRow* TDocTables::NewTableRow() { return Tables.NewRow(); }
