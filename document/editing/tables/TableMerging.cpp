// Merging, splitting and distributing cells, and splitting a table.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableEditing.h"
#include "document/editing/tables/TableLayoutMeasures.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"

namespace {

// The selected cells of one row of a block: cells First..Last of row Row.
struct TBlockRun {
  int32_t Row;
  int32_t First;
  int32_t Last;
};

// The selected cells by row index (cell indexes sorted), row ends left
// out; empty when the selection is not within one table.
std::map<int32_t, std::set<int32_t>> SelectedCells(TDoc& doc, const std::vector<TRowInfo>& rows) {
  std::map<int32_t, std::set<int32_t>> byRow;
  for (int32_t p : DocTables(doc).GetSelectedCellStarts()) {
    if (!DocTables(doc).IsTablePar(p) || DocTables(doc).IsRowEndPar(p)) continue;
    const int32_t k = RowIndexOf(rows, p);
    if (k < 0) return {};
    byRow[k].insert(DocTables(doc).GetCellIndex(p));
  }
  return byRow;
}

// The cells of merges that start in a selected cell join the selection,
// in each row below that the merge goes on in.
bool ExtendOverMerges(TDoc& doc, const std::vector<TRowInfo>& rows, std::map<int32_t, std::set<int32_t>>& byRow) {
  bool merges = false;
  const auto snapshot = byRow;
  for (const auto& [k, cells] : snapshot)
    for (int32_t c : cells) {
      const std::vector<int32_t> below = DocTables(doc).GetContinuationColumns(rows[k].CellStarts[c]);
      for (size_t n = 0; n < below.size() && static_cast<size_t>(k) + 1 + n < rows.size(); ++n) {
        byRow[k + 1 + static_cast<int32_t>(n)].insert(below[n]);
        merges = true;
      }
    }
  return merges;
}

bool SameEdge(int32_t a, int32_t b) {
  if (a == UndefinedProp || b == UndefinedProp) return a == b;
  return NearlyEqualTwips(a, b);
}

// The first cell of the vertical merge that cell c of row k continues:
// the merge start above whose continuation cells reach it; nullptr when
// none does.  The rows above are read up to the first one without a
// continuation cell at the cell's edge.
const TTableCell* MergeStartAbove(TDoc& doc, const std::vector<TRowInfo>& rows, int32_t k, int32_t c) {
  const int32_t right = rows[k].Row->Def.Cells[c].RightEdge;
  if (right == UndefinedProp) return nullptr;
  for (int32_t j = k - 1; j >= 0; --j) {
    const TRowDefinition& d = rows[j].Row->Def;
    bool continues = false;
    for (int32_t a = 0; a < d.CellCount(); ++a) {
      const TTableCell& cell = d.Cells[a];
      if (!SameEdge(cell.RightEdge, right)) continue;
      if (cell.MergeFirst && static_cast<size_t>(a) < rows[j].CellStarts.size()) {
        const std::vector<int32_t> below = DocTables(doc).GetContinuationColumns(rows[j].CellStarts[a]);
        const size_t n = static_cast<size_t>(k - j);
        if (below.size() >= n && below[n - 1] == c) return &cell;
      } else if (cell.Merged) {
        continues = true;
      }
    }
    if (!continues) return nullptr;
  }
  return nullptr;
}

// The runs of a block that may be merged: one run per row of consecutive
// rows, each run without gaps, every run with the same left and right
// edge, and more than one cell in all.  Empty otherwise.  The cell block of
// distributing columns asks the same edges only when vertical merges are
// involved, and no continuation cell in the first run.
std::vector<TBlockRun> MergeBlock(TDoc& doc, const std::vector<TRowInfo>& rows, bool cellBlock = false) {
  auto byRow = SelectedCells(doc, rows);
  if (byRow.empty()) return {};
  const bool merges = ExtendOverMerges(doc, rows, byRow);
  std::vector<TBlockRun> runs;
  int32_t cells = 0;
  for (const auto& [k, set] : byRow) {
    const int32_t first = *set.begin(), last = *set.rbegin();
    if (last - first + 1 != static_cast<int32_t>(set.size())) return {};
    if (!runs.empty() && runs.back().Row + 1 != k) return {};
    runs.push_back({k, first, last});
    cells += static_cast<int32_t>(set.size());
  }
  if (cells < 2) return {};
  if (cellBlock) {
    for (int32_t c = runs[0].First; c <= runs[0].Last; ++c)
      if (IsContinuationCell(rows[runs[0].Row].Row->Def.Cells[c])) return {};
    if (!merges) return runs;
  }
  const TRowDefinition& d0 = rows[runs[0].Row].Row->Def;
  const int32_t left = CellLeft(d0, runs[0].First), right = d0.Cells[runs[0].Last].RightEdge;
  for (const TBlockRun& r : runs) {
    const TRowDefinition& d = rows[r.Row].Row->Def;
    if (left == UndefinedProp || right == UndefinedProp) {
      if (r.First != runs[0].First || r.Last != runs[0].Last) return {};
    } else if (!SameEdge(CellLeft(d, r.First), left) || !SameEdge(d.Cells[r.Last].RightEdge, right)) {
      return {};
    }
  }
  return runs;
}

// The cell is one empty paragraph that anchors nothing.
bool IsBareCell(TDoc& doc, int32_t first, int32_t last) {
  if (!IsEmptyCell(doc, first, last)) return false;
  const TMemory& text = *DocCore(doc).GetPar(first)->Text;
  for (const uint8_t *p = text.Data(), *end = p + text.Length(); p < end; p += ItemSizeAt(p))
    if (IsCodeAt(p) && IsFieldMark(CodeAt(p))) return false;
  return true;
}

// The cells of a run of a row that stay when the run's cells join, last
// first: bare cells go, the first only when a later one stays.
std::vector<int32_t> CellsKeptByJoin(TDoc& doc, const TRowInfo& row, const TBlockRun& run) {
  std::vector<int32_t> kept;
  for (int32_t c = run.Last; c >= run.First; --c)
    if (!IsBareCell(doc, row.CellStarts[c], row.CellEnds[c]) || (c == run.First && kept.empty())) kept.push_back(c);
  return kept;
}

// The cell a run joins into is one empty paragraph (IsEmptyCell): merging
// down moves no text out of it, and moves it below the texts that come up
// when it is the first row's.
bool JoinsIntoEmptyCell(TDoc& doc, const TRowInfo& row, const TBlockRun& run) {
  const std::vector<int32_t> kept = CellsKeptByJoin(doc, row, run);
  return kept.size() == 1 && IsEmptyCell(doc, row.CellStarts[kept[0]], row.CellEnds[kept[0]]);
}

// The evenly spread right edges of cells first..last between left and the
// last cell's right edge.
void SpreadEdges(TRowDefinition& d, int32_t first, int32_t last) {
  const int32_t left = CellLeft(d, first), right = d.Cells[last].RightEdge;
  if (left == UndefinedProp || right == UndefinedProp) return;
  const int32_t n = last - first + 1;
  for (int32_t k = 0; k < n - 1; ++k)
    d.Cells[first + k].RightEdge =
        left + static_cast<int32_t>(std::llround(static_cast<double>(right - left) * (k + 1) / n));
}

// The minimum height a row of a block of several rows takes when its height
// is automatic and every cell outside the run already belongs to a vertical
// merge: the laid-out height of the first cell of the run that belongs to
// none yet.  0 keeps the height automatic.
int32_t MergedRowHeight(TDoc& doc, int32_t tablePar, const TRowInfo& row, const TBlockRun& run, bool& laidOut) {
  const TRowDefinition& d = row.Row->Def;
  if (d.Height != 0) return 0;
  for (int32_t c = 0; c < d.CellCount(); ++c)
    if ((c < run.First || c > run.Last) && !d.Cells[c].Merged) return 0;
  for (int32_t c = run.First; c <= run.Last; ++c) {
    if (d.Cells[c].Merged) continue;
    if (!laidOut) (void)LayOutTableToEnd(doc, tablePar);
    laidOut = true;
    return std::max(0, PlacedCellBoxHeight(doc, row.CellStarts[static_cast<size_t>(c)]));
  }
  return 0;
}

}  // namespace

void TDocTables::MergeCells() {
  TDoc& doc = Doc();
  const int32_t anchor = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                                          : DocSelection(doc).Caret.Pos.Par;
  if (!IsTablePar(anchor)) return;
  const int32_t tablePar = GetTableStartPar(anchor);
  std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  const std::vector<TBlockRun> runs = MergeBlock(doc, rows);
  if (runs.empty()) return;
  // The texts of the later rows move up into the first row's cell, and the
  // first row's paragraph moves down behind them when it holds nothing: a
  // field or bookmark that reaches out of them would be cut, or end before
  // it starts.
  std::vector<bool> empty;
  for (const TBlockRun& r : runs) empty.push_back(JoinsIntoEmptyCell(doc, rows[r.Row], r));
  const bool textComesUp = std::find(empty.begin() + 1, empty.end(), false) != empty.end();
  for (size_t i = 0; i < runs.size() && runs.size() > 1; ++i) {
    const TRowInfo& row = rows[runs[i].Row];
    const int32_t first = row.CellStarts[runs[i].First], last = row.CellEnds[runs[i].Last];
    const bool moves = i == 0 ? empty[0] && textComesUp : !empty[i];
    if (moves && TextCutsFields(doc, first, last)) {
      InfoMsg(Txt(txtTableCutsFields));
      return;
    }
  }
  // The new definitions, top to bottom.
  std::vector<TTableRow*> changed;
  std::vector<TRowDefinition> defs;
  bool laidOut = false;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TBlockRun& r = runs[i];
    TRowDefinition d = rows[r.Row].Row->Def;
    if (runs.size() > 1)
      if (const int32_t height = MergedRowHeight(doc, tablePar, rows[r.Row], r, laidOut); height > 0) d.Height = height;
    TTableCell& joined = d.Cells[r.First];
    joined.RightEdge = d.Cells[r.Last].RightEdge;
    if (i == 0) joined.Borders[bsRight] = d.Cells[r.Last].Borders[bsRight];
    joined.MergeFirst = i == 0 ? 1 : 0;
    joined.Merged = 1;
    for (int32_t c = r.Last; c > r.First; --c) (void)d.DeleteCell(c);
    changed.push_back(rows[r.Row].Row);
    defs.push_back(d);
  }
  const TBorderSide bottom = defs.back().Cells[runs.back().First].Borders[bsBottom];
  for (size_t i = 0; i + 1 < defs.size(); ++i) defs[i].Cells[runs[i].First].Borders[bsBottom] = bottom;

  {
    TPushedMode checkSuspended(*this, mfTableCheckSuspended);
    // The cells of each run join, last row first: bare cells go (the first
    // only when a later one stays), the cell ends of the kept ones but the
    // last become paragraph marks.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
      if (it->Last == it->First) continue;
      // The rows below have changed, this one and those above not yet.
      const TRowInfo& row = rows[it->Row];
      const std::vector<int32_t> kept = CellsKeptByJoin(doc, row, *it);
      for (int32_t c = it->Last; c >= it->First; --c) {
        const int32_t first = row.CellStarts[c], last = row.CellEnds[c];
        if (std::find(kept.begin(), kept.end(), c) == kept.end())
          RecordDeleteText(doc, MakePos(first, 0), MakePos(last + 1, 0));
        else if (c != kept.front())
          RecordEndKind(doc, last, chParMark);
      }
    }
    (void)RecordRowDefinitions(doc, changed, defs);
    // The later rows' contents move into the first row's cell, top down.  A
    // move changes only that cell and the moving row's: the rows below
    // stand where the rows read once put them, moved by the paragraphs the
    // moves added, and the first cell ends behind what it took in (a long
    // table is not read again for each row).
    rows = CollectTableRows(doc, tablePar);
    const int32_t readWith = ParCount();
    const int32_t topFirst = rows[runs[0].Row].CellStarts[runs[0].First];
    int32_t topLast = rows[runs[0].Row].CellEnds[runs[0].First];
    for (size_t i = 1; i < runs.size(); ++i) {
      const int32_t added = ParCount() - readWith;
      const int32_t from = rows[runs[i].Row].CellStarts[runs[i].First] + added;
      const int32_t to = rows[runs[i].Row].CellEnds[runs[i].First] + added;
      if (IsEmptyCell(doc, from, to)) continue;
      if (IsEmptyCell(doc, topFirst, topLast)) {
        // The moved paragraphs take the empty paragraph's place, which goes
        // to the later row.
        RecordMovePars(doc, from, to, topFirst);
        RecordMovePars(doc, topFirst + (to - from + 1), topFirst + (to - from + 1), to + 1);
        topLast = topFirst + (to - from);
      } else {
        // The cell's text leaves an empty cell behind it, split off its
        // end so that the field marks at its start and end go with it.
        RecordEndKind(doc, topLast, chParMark);
        RecordParBreak(doc, MakePos(to, std::max(0, GetParLength(to) - 1)), GetPar(to)->Format);
        RecordMovePars(doc, from, to, topLast + 1);
        RecordEndKind(doc, topLast + 1 + (to - from), chCellEnd);
        topLast += to - from + 1;
      }
    }
  }
  CheckTable(tablePar);
  // The table check may take out rows above the merge (rows of continuation
  // cells only): the merged cell's row is found by its record.
  rows = CollectTableRows(doc, tablePar);
  const int32_t merged = RowIndexOf(rows, changed.front());
  if (merged >= 0 && runs[0].First < static_cast<int32_t>(rows[merged].CellStarts.size())) {
    const TRowInfo& r = rows[merged];
    const int32_t first = r.CellStarts[runs[0].First], last = r.CellEnds[runs[0].First];
    QueueTableSelection(doc, MakePos(first, 0), MakePos(last, std::max(0, GetParLength(last) - 1)));
  }
}

void TDocTables::SplitTable() {
  TDoc& doc = Doc();
  const int32_t anchor = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                                          : DocSelection(doc).Caret.Pos.Par;
  if (!IsTablePar(anchor)) return;
  const int32_t tablePar = GetTableStartPar(anchor);
  std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  const int32_t k = RowIndexOf(rows, anchor);
  if (k < 0) return;
  // Continuation cells of the row start merges of their own with a copy of
  // their merge's first cell.
  TRowDefinition d = rows[k].Row->Def;
  for (int32_t c = 0; c < d.CellCount(); ++c) {
    if (!IsContinuationCell(d.Cells[c])) continue;
    if (const TTableCell* start = MergeStartAbove(doc, rows, k, c)) {
      const int32_t right = d.Cells[c].RightEdge;
      d.Cells[c] = *start;
      d.Cells[c].RightEdge = right;
    }
    d.Cells[c].MergeFirst = d.Cells[c].Merged = 1;
  }
  // The check of the table may take away rows made of continuation cells
  // only, above the split row too: the row is found again by its record.
  const TTableRow* split = rows[k].Row;
  if (RecordRowDefinitions(doc, {rows[k].Row}, {d})) CheckTable(tablePar);
  rows = CollectTableRows(doc, tablePar);
  const int32_t row = RowIndexOf(rows, split);
  if (row < 0) return;
  const int32_t rowStart = rows[row].First;
  TParFormat format = GetPar(rowStart)->Format;
  ParFormatSetProp(format, ppTableLevel, 0);
  RecordParBreak(doc, MakePos(rowStart, 0), format);
  QueueTableCaret(doc, MakePos(rowStart, 0));
}

void TDocTables::DistributeColumns() {
  TDoc& doc = Doc();
  const int32_t anchor = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                                          : DocSelection(doc).Caret.Pos.Par;
  if (!IsTablePar(anchor)) return;
  const int32_t tablePar = GetTableStartPar(anchor);
  std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  std::vector<TBlockRun> runs;
  if (DocSelection(doc).HasSelection()) {
    runs = MergeBlock(doc, rows, true);
    if (runs.empty()) return;
  } else {
    for (size_t k = 0; k < rows.size(); ++k)
      if (rows[k].Row->Def.CellCount() > 0)
        runs.push_back({static_cast<int32_t>(k), 0, rows[k].Row->Def.CellCount() - 1});
  }
  std::vector<TTableRow*> changed;
  std::vector<TRowDefinition> defs;
  for (const TBlockRun& r : runs) {
    TRowDefinition d = rows[r.Row].Row->Def;
    SpreadEdges(d, r.First, r.Last);
    changed.push_back(rows[r.Row].Row);
    defs.push_back(d);
  }
  DocState(doc).SaveSelectionToPostActions();
  SnapRowDefinitions(tablePar, defs);
  if (RecordRowDefinitions(doc, changed, defs)) {
    DocState(doc).MarkPageDirty(tablePar);
    CheckTable(tablePar);
  }
}

namespace {

// The sizes of the shares of count paragraphs over parts: the quotient
// each, the first ones one more for the remainder.
std::vector<int32_t> Shares(int32_t count, int32_t parts) {
  std::vector<int32_t> shares(static_cast<size_t>(parts), count / parts);
  for (int32_t i = 0; i < count % parts; ++i) ++shares[static_cast<size_t>(i)];
  return shares;
}

int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Which of the rows below a split cell start its parts when it already
// spans more rows than parts are asked: the n-th row below (from 1) starts
// the next part k when n x w rounds to k, unless the next row rounds to the
// same k at least as closely.
std::vector<int32_t> PartStartRows(int32_t spanned, int32_t parts) {
  std::vector<int32_t> starts;  // n of each part 1..parts-1
  if (spanned <= parts - 1) {
    for (int32_t n = 1; n <= parts - 1; ++n) starts.push_back(n);
    return starts;
  }
  const double w = static_cast<double>(parts) / (spanned + 1);
  int32_t k = 1;
  for (int32_t n = 1; n <= spanned && k <= parts - 1; ++n) {
    if (RoundHalfEven(n * w) != k) continue;
    const double next = (n + 1) * w;
    if (n + 1 <= spanned && RoundHalfEven(next) == k && std::abs(next - k) <= std::abs(n * w - k)) continue;
    starts.push_back(n);
    ++k;
  }
  return starts;
}

// A row that holds a part of a split cell, counted from the cell's own row
// (0) down, and the index there of the cell that holds the part.  Cells are
// followed by index from row to row: several cells may end at the same edge
// (cells of no width), and the first of them need not be the split one.
struct TPartRow {
  int32_t Row;
  int32_t Cell;
};

// Splits cell cellIndex of the row that begins at paragraph rowFirst, in the
// table that begins at paragraph tablePar, into parts rows (the cell and the
// rows it spans below, rows inserted where too few).  Returns the rows whose
// cell holds each part, first the cell's own.  Only the rows the cell
// covers are read: the rows below it and those above do not change.
std::vector<TPartRow> SplitCellRows(TDoc& doc, int32_t tablePar, int32_t rowFirst, int32_t cellIndex, int32_t parts) {
  std::vector<TRowInfo> rows = CollectTableRowsFrom(doc, rowFirst, 1);
  const std::vector<int32_t> spannedCols = DocTables(doc).GetContinuationColumns(rows[0].CellStarts[cellIndex]);
  const int32_t S = static_cast<int32_t>(spannedCols.size());
  // The cell's index in each row it covers, from its own row down.
  std::vector<int32_t> columns{cellIndex};
  columns.insert(columns.end(), spannedCols.begin(), spannedCols.end());
  if (S < parts - 1) {
    // Missing rows go into the gaps below the cell's row and each spanned
    // row, last gap first: the rows above a gap keep their places.
    const std::vector<int32_t> perGap = Shares(parts - 1 - S, S + 1);
    rows = CollectTableRowsFrom(doc, rowFirst, static_cast<size_t>(S) + 1);
    for (int32_t g = S; g >= 0; --g) {
      const TRowInfo& above = rows[static_cast<size_t>(g)];
      const int32_t own = columns[static_cast<size_t>(g)];
      for (int32_t n = 0; n < perGap[static_cast<size_t>(g)]; ++n) {
        TRowDefinition aboveDef = above.Row->Def;
        TRowDefinition def = aboveDef;
        for (int32_t c = 0; c < def.CellCount(); ++c) {
          if (c == own) {
            def.Cells[c].MergeFirst = def.Cells[c].Merged = 0;
            continue;
          }
          def.Cells[c].MergeFirst = 0;
          def.Cells[c].Merged = 1;
          if (!aboveDef.Cells[c].Merged && !aboveDef.Cells[c].MergeFirst)
            aboveDef.Cells[c].MergeFirst = aboveDef.Cells[c].Merged = 1;
        }
        (void)RecordRowDefinitions(doc, {above.Row}, {aboveDef}, tablePar);
        TTableRow* row = DocTables(doc).NewTableRow();
        row->Def = def;
        const TParFormat format = DocCore(doc).GetPar(above.First)->Format;
        const TCharFormat charFormat = DocFormats(doc).GetParCharFormat(above.First, 0);
        std::unique_ptr<TMemory> text(NewMemory());
        for (int32_t c = 0; c < def.CellCount(); ++c) AppendEmptyCell(*text, format, charFormat);
        AppendFormatCode(*text, icRowEnd, static_cast<int32_t>(row->Handle()));
        AppendParBreakWithFormat(*text, DocCore(doc).GetPar(above.RowEnd)->Format);
        RecordInsertBehind(doc, above.RowEnd, *text);
      }
      // The new rows copy the row above them, the cell's index with it.
      columns.insert(columns.begin() + g + 1, static_cast<size_t>(perGap[static_cast<size_t>(g)]), own);
    }
  }
  const int32_t spanned = std::max(parts - 1, S);
  rows = CollectTableRowsFrom(doc, rowFirst, static_cast<size_t>(spanned) + 1);
  std::vector<TPartRow> partRows{{0, cellIndex}};
  for (int32_t n : PartStartRows(spanned, parts))
    if (n < static_cast<int32_t>(rows.size())) partRows.push_back({n, columns[static_cast<size_t>(n)]});
  // Each part's row gets a merge start at the edge.
  std::vector<TTableRow*> changed;
  std::vector<TRowDefinition> defs;
  for (const TPartRow& r : partRows) {
    TRowDefinition d = rows[static_cast<size_t>(r.Row)].Row->Def;
    if (r.Cell >= d.CellCount()) continue;
    d.Cells[r.Cell].MergeFirst = d.Cells[r.Cell].Merged = 1;
    changed.push_back(rows[static_cast<size_t>(r.Row)].Row);
    defs.push_back(d);
  }
  (void)RecordRowDefinitions(doc, changed, defs, tablePar);
  // The cell's paragraphs are shared out over the parts (the new
  // definitions moved no paragraph).
  const int32_t f = rows[0].CellStarts[static_cast<size_t>(cellIndex)];
  const int32_t l = rows[0].CellEnds[static_cast<size_t>(cellIndex)];
  const std::vector<int32_t> shares = Shares(l - f + 1, static_cast<int32_t>(partRows.size()));
  std::vector<int32_t> targets(partRows.size(), -1);
  for (size_t i = 1; i < partRows.size(); ++i) {
    const TRowInfo& r = rows[static_cast<size_t>(partRows[i].Row)];
    const int32_t c = partRows[i].Cell;
    if (c < static_cast<int32_t>(r.CellStarts.size()) && IsEmptyCell(doc, r.CellStarts[c], r.CellEnds[c]))
      targets[i] = r.CellStarts[c];
  }
  std::vector<int32_t> a(partRows.size()), b(partRows.size());
  for (size_t i = 0, p = static_cast<size_t>(f); i < partRows.size(); ++i) {
    a[i] = static_cast<int32_t>(p);
    b[i] = static_cast<int32_t>(p) + shares[i] - 1;
    p += static_cast<size_t>(shares[i]);
  }
  // A part goes to its row only into an empty cell there, and only when
  // neither its text nor the text it passes over holds a single mark of a
  // field or bookmark: the part would take the mark past its partner, or
  // move into or out of what the field holds.  A part that goes holds
  // whole fields only: the parts below that go first change neither answer,
  // which is asked before anything moves.
  for (size_t i = 1; i < partRows.size(); ++i)
    if (shares[i] > 0 && targets[i] >= 0 &&
        (TextCutsFields(doc, a[i], b[i]) || TextCutsFields(doc, b[i] + 1, targets[i] - 1)))
      targets[i] = -1;
  // The others stay in the cell with the first part.  Each part that goes
  // ends a cell, and so does the last paragraph that stays.
  int32_t lastStaying = -1;
  for (size_t i = 0; i < partRows.size(); ++i) {
    if (shares[i] == 0) continue;
    if (i == 0 || targets[i] < 0)
      lastStaying = b[i];
    else if (b[i] != l)
      RecordEndKind(doc, b[i], chCellEnd);
  }
  if (lastStaying >= 0 && lastStaying != l) RecordEndKind(doc, lastStaying, chCellEnd);
  for (size_t i = partRows.size(); i-- > 1;) {
    if (shares[i] == 0 || targets[i] < 0) continue;
    const int32_t n = shares[i];
    RecordMovePars(doc, a[i], b[i], targets[i]);
    RecordDeleteText(doc, MakePos(targets[i], 0), MakePos(targets[i] + 1, 0));
    for (size_t j = 1; j < i; ++j)
      if (targets[j] >= 0) targets[j] -= n;
  }
  return partRows;
}

// Splits cell cellIndex of the row that begins at paragraph rowFirst (and
// the continuation cells below it), in the table that begins at paragraph
// tablePar, into count cells; the cell's paragraphs are shared out over
// them.
void SplitCellColumns(TDoc& doc, int32_t tablePar, int32_t rowFirst, int32_t cellIndex, int32_t count) {
  const std::vector<int32_t> below = DocTables(doc).GetContinuationColumns(
      CollectTableRowsFrom(doc, rowFirst, 1)[0].CellStarts[static_cast<size_t>(cellIndex)]);
  // Bottom up, the continuation cells first, then the cell itself: a row
  // changes only the rows below it.
  const std::vector<TRowInfo> rows = CollectTableRowsFrom(doc, rowFirst, below.size() + 1);
  for (int32_t j = static_cast<int32_t>(std::min(below.size() + 1, rows.size())) - 1; j >= 0; --j) {
    const TRowInfo& r = rows[static_cast<size_t>(j)];
    const int32_t c = j == 0 ? cellIndex : below[static_cast<size_t>(j - 1)];
    TRowDefinition d = r.Row->Def;
    const int32_t left = CellLeft(d, c), right = d.Cells[c].RightEdge;
    const bool known = left != UndefinedProp && right != UndefinedProp;
    const int32_t step = known ? (right - left) / count : 0;
    const TTableCell record = d.Cells[c];
    for (int32_t k = 1; k < count; ++k) (void)d.InsertCell(c, record);
    for (int32_t k = 0; k < count && known; ++k) d.Cells[c + k].RightEdge = right - step * (count - 1 - k);
    (void)RecordRowDefinitions(doc, {r.Row}, {d}, tablePar);
    // The text: the cell's paragraphs shared out, empty cells for the
    // shares that get none.
    const int32_t f = r.CellStarts[static_cast<size_t>(c)], l = r.CellEnds[static_cast<size_t>(c)];
    const std::vector<int32_t> shares = Shares(l - f + 1, count);
    int32_t p = f, empty = 0;
    for (int32_t share : shares) {
      if (share == 0) {
        ++empty;
        continue;
      }
      p += share;
      if (p - 1 != l) RecordEndKind(doc, p - 1, chCellEnd);
    }
    if (empty > 0) {
      std::unique_ptr<TMemory> text(NewMemory());
      const TParFormat format = DocCore(doc).GetPar(f)->Format;
      const TCharFormat charFormat = DocFormats(doc).GetParCharFormat(f, 0);
      for (int32_t k = 0; k < empty; ++k) AppendEmptyCell(*text, format, charFormat);
      RecordInsertText(doc, MakePos(l + 1, 0), *text);
    }
  }
}

}  // namespace

void TDocTables::SplitCells(int32_t columns, int32_t rowCount) {
  TDoc& doc = Doc();
  columns = std::clamp(columns, 1, MaxRowCells);
  rowCount = std::clamp(rowCount, 1, MaxRowCells);
  if (columns == 1 && rowCount == 1) return;
  const int32_t anchor = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                                          : DocSelection(doc).Caret.Pos.Par;
  if (!IsTablePar(anchor)) return;
  const int32_t tablePar = GetTableStartPar(anchor);
  std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  // The selected cells (row, cell), continuation cells left out, in the
  // table's order.
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (int32_t p : GetSelectedCellStarts()) {
    if (!IsTablePar(p) || IsRowEndPar(p) || IsMergedCellContinuation(p)) continue;
    const int32_t k = RowIndexOf(rows, p);
    if (k >= 0) cells.emplace_back(k, GetCellIndex(p));
  }
  if (cells.empty()) return;
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  // No row may pass the cell limit.
  if (columns > 1) {
    std::map<int32_t, int32_t> added;
    for (const auto& [k, c] : cells) {
      added[k] += columns - 1;
      const size_t spanned =
          GetContinuationColumns(rows[static_cast<size_t>(k)].CellStarts[static_cast<size_t>(c)]).size();
      for (size_t n = 1; n <= spanned && static_cast<size_t>(k) + n < rows.size(); ++n)
        added[k + static_cast<int32_t>(n)] += columns - 1;
    }
    for (const auto& [k, n] : added)
      if (rows[static_cast<size_t>(k)].Row->Def.CellCount() + n > MaxRowCells) {
        ShowColumnLimitMessage();
        return;
      }
  }
  // The rows the split cells span: with the rows the split adds, they hold
  // the new cells, which are selected afterwards (the row heights shared
  // out after the split are those of the selected rows).
  std::set<const TTableRow*> spanned, before;
  for (const TRowInfo& r : rows) before.insert(r.Row);
  for (const auto& [k, c] : cells) {
    spanned.insert(rows[static_cast<size_t>(k)].Row);
    const std::vector<int32_t> below =
        GetContinuationColumns(rows[static_cast<size_t>(k)].CellStarts[static_cast<size_t>(c)]);
    for (size_t n = 1; n <= below.size() && static_cast<size_t>(k) + n < rows.size(); ++n)
      spanned.insert(rows[static_cast<size_t>(k) + n].Row);
  }
  const int32_t lastEdge = rows[static_cast<size_t>(cells.back().first)].Row->Def.Cells[cells.back().second].RightEdge;
  {
    TPushedMode checkSuspended(*this, mfTableCheckSuspended);
    // Last cell first: a cell's split changes its own row from behind the
    // cell on and the rows below, so the rows read at the start still give
    // where each earlier cell's row begins, and the split reads only the
    // rows the cell covers.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
      const int32_t rowFirst = rows[static_cast<size_t>(it->first)].First;
      std::vector<TPartRow> partRows{{0, it->second}};
      if (rowCount > 1) partRows = SplitCellRows(doc, tablePar, rowFirst, it->second, rowCount);
      if (columns > 1) {
        const std::vector<TRowInfo> covered =
            CollectTableRowsFrom(doc, rowFirst, static_cast<size_t>(partRows.back().Row) + 1);
        for (auto r = partRows.rbegin(); r != partRows.rend(); ++r)
          if (r->Row < static_cast<int32_t>(covered.size()) &&
              r->Cell < static_cast<int32_t>(covered[static_cast<size_t>(r->Row)].CellStarts.size()))
            SplitCellColumns(doc, tablePar, covered[static_cast<size_t>(r->Row)].First, r->Cell, columns);
      }
    }
  }
  CheckTable(tablePar);
  rows = CollectTableRows(doc, tablePar);
  const auto& [k, c] = cells.front();
  if (k >= static_cast<int32_t>(rows.size()) ||
      c >= static_cast<int32_t>(rows[static_cast<size_t>(k)].CellStarts.size()))
    return;
  const int32_t first = rows[static_cast<size_t>(k)].CellStarts[static_cast<size_t>(c)];
  // The last new cell keeps the last split cell's right edge, in the last
  // row that the split cells span or that the split added.
  size_t lastRow = static_cast<size_t>(k);
  for (size_t n = lastRow; n < rows.size(); ++n)
    if (spanned.count(rows[n].Row) || !before.count(rows[n].Row)) lastRow = n;
  const TRowInfo& row = rows[lastRow];
  int32_t last = row.CellEnds.empty() ? row.RowEnd - 1 : row.CellEnds.back();
  for (size_t i = 0; i < row.CellEnds.size(); ++i)
    if (NearlyEqualTwips(row.Row->Def.Cells[static_cast<int32_t>(i)].RightEdge, lastEdge)) last = row.CellEnds[i];
  if (last < first) last = first;
  QueueTableSelection(doc, MakePos(first, 0), MakePos(last, GetParLength(last)));
}
