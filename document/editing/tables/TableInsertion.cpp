// Inserting tables, rows, columns and cells.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableEditing.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/tables/TableTemplate.h"
#include "document/model/tables/TableText.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"

namespace {

// The first paragraph of every selected cell by row start, or the caret's
// cell; row-end paragraphs count as cells of their own.
std::map<int32_t, std::vector<int32_t>> SelectedCellsByRow(TDoc& doc) {
  std::map<int32_t, std::vector<int32_t>> byRow;
  for (int32_t p : DocTables(doc).GetSelectedCellStarts())
    if (DocTables(doc).IsTablePar(p)) byRow[DocTables(doc).GetRowStartPar(p)].push_back(p);
  return byRow;
}

// Where cells go into a row for a column edge: the index of the first cell
// after the edge, or -1 when the row has no cell edge there.  To the left
// the edge is the row's left position or a right edge with a cell after
// it; to the right a cell's right edge.
int32_t InsertionIndex(const TRowDefinition& d, int32_t x, bool left) {
  if (x == UndefinedProp) return -1;
  if (left && d.Left != UndefinedProp && NearlyEqualTwips(d.Left, x)) return 0;
  const int32_t c = CellEndingAt(d, x);
  if (c < 0) return -1;
  if (left && c + 1 >= d.CellCount()) return -1;
  return c + 1;
}

// Moves the right edges of cells from..count-1 by dx (undefined ones stay).
void ShiftEdges(TRowDefinition& d, int32_t from, int32_t dx) {
  for (int32_t c = from; c < d.CellCount(); ++c)
    if (d.Cells[c].RightEdge != UndefinedProp) d.Cells[c].RightEdge += dx;
}

int32_t CellWidth(const TRowDefinition& d, int32_t c) {
  const int32_t left = CellLeft(d, c), right = d.Cells[c].RightEdge;
  if (left == UndefinedProp || right == UndefinedProp) return UndefinedProp;
  return right - left;
}

// Inserts count cells at index at of a row: each copies the neighbour
// cell's record and is width wide (undefined widths leave the edges
// undefined); the text gets as many empty paragraphs, typed at the start of
// the cell at the insertion point (before the row end at the row's end),
// in the neighbour cell's last paragraph format and the character format at
// its end.  Returns false when the row would pass the cell limit.
bool InsertCellsInRow(TDoc& doc, const TRowInfo& row, TRowDefinition& def, int32_t at, int32_t count, int32_t neighbour,
                      int32_t width, TMemory& text, TTextPos& textPos) {
  if (def.CellCount() + count > MaxRowCells) return false;
  TTableCell cell = def.Cells[neighbour];
  cell.MergeFirst = cell.Merged = 0;
  const bool known = width != UndefinedProp && CellLeft(def, at) != UndefinedProp;
  const int32_t base = known ? CellLeft(def, at) : UndefinedProp;
  if (known) ShiftEdges(def, at, width * count);
  for (int32_t k = 0; k < count; ++k) {
    cell.RightEdge = known ? base + width * (k + 1) : UndefinedProp;
    if (!def.InsertCell(at + k, cell)) return false;
  }
  const int32_t lastPar = row.CellEnds[neighbour];
  const TParFormat format = DocCore(doc).GetPar(lastPar)->Format;
  const TCharFormat charFormat =
      DocFormats(doc).GetParCharFormat(lastPar, std::max(0, DocCore(doc).GetParLength(lastPar) - 1));
  for (int32_t k = 0; k < count; ++k) AppendEmptyCell(text, format, charFormat);
  textPos = MakePos(at < static_cast<int32_t>(row.CellStarts.size()) ? row.CellStarts[at] : row.RowEnd, 0);
  return true;
}

// Puts an empty row made like the row ref at paragraph at: the first of the
// row it goes before, or the one after the table's last row (last).
void InsertRowLike(TDocTables& tables, TDoc& doc, const TRowInfo& ref, int32_t at, bool last) {
  TRowDefinition def = ref.Row->Def;
  // Appended after the last row, the row starts no merge and continues
  // none; elsewhere a merge across the insertion point goes on.
  if (last)
    for (int32_t c = 0; c < def.CellCount(); ++c) def.Cells[c].MergeFirst = def.Cells[c].Merged = 0;
  std::unique_ptr<TMemory> text(NewMemory());
  AppendEmptyRowLike(tables, ref.First, def, *text);
  if (last)
    RecordInsertBehind(doc, at - 1, *text);
  else
    RecordInsertText(doc, MakePos(at, 0), *text);
  QueueTableCaret(doc, MakePos(at, 0));
}

}  // namespace

void TDocTables::InsertTable(int32_t rows, int32_t columns, bool afterTable,
                             const std::vector<TRowDefinition>* templates) {
  TDoc& doc = Doc();
  if (templates && !templates->empty()) {
    rows = static_cast<int32_t>(templates->size());
    columns = templates->front().CellCount();
  }
  if (rows < 1 || columns < 1) return;
  if (columns > MaxRowCells) {
    ShowColumnLimitMessage();
    return;
  }
  TTextPos point =
      DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->Last()->End.Pos : DocSelection(doc).Caret.Pos;
  point.Par = std::clamp(point.Par, 0, ParCount() - 1);
  const int story = GetStoryOfPar(point.Par);
  // In a header, footer or note the table stays within the container's
  // paragraphs.
  TField* container = TableContainerOfPar(doc, point.Par);
  TTextRange held;
  if (container) DocFields(doc).GetFieldRange(container, held);
  const int32_t last = container ? held.End.Pos.Par : GetStoryEnd(story);
  if (point.Offset >= GetParLength(point.Par)) point = MakePos(point.Par + 1, 0);
  // Tables do not nest: inside a table (past the start of its first cell)
  // nothing is inserted.
  if (point.Par <= last && IsTablePar(point.Par) &&
      (point.Offset > 0 || (point.Par > StoryStart(story) && IsTablePar(point.Par - 1))))
    return;
  if (point.Par > last) {
    // Past the story's (or the container's) last paragraph: before its
    // mark, with a break.
    point = MakePos(last, std::max(0, GetParLength(last) - 1));
    RecordParBreak(doc, point, GetPar(last)->Format);
    point = MakePos(last + 1, 0);
  } else if (point.Offset > 0 || (!afterTable && point.Par > StoryStart(story) && IsTablePar(point.Par - 1))) {
    RecordParBreak(doc, point, GetPar(point.Par)->Format);
    point = MakePos(point.Par + 1, 0);
  }
  const TParFormat format = MakeNewTableParFormat(GetPar(point.Par)->Format);
  std::unique_ptr<TMemory> codes(NewMemory());
  AppendCharCodesAt(doc, point, *codes);
  std::unique_ptr<TMemory> text(NewMemory());
  bool built;
  if (templates && !templates->empty()) {
    built = AppendTableText(DocTables(doc), *text, rows, columns, format, codes.get(), templates);
  } else {
    const std::vector<TTemplateRow> templ = ReadDefaultTableTemplate();
    built = templ.empty()
                ? AppendTableText(DocTables(doc), *text, rows, columns, format, codes.get())
                : AppendTableTextFromTemplate(DocTables(doc), *text, rows, columns, format, codes.get(), templ);
  }
  if (!built) return;
  // The text after the table goes on in the format it had: the codes at
  // the insertion point start it again after the last row.
  text->AppendMemory(*codes);
  RecordInsertText(doc, point, *text);
  if (container) EndContainerBehindTable(doc, *container, point.Par);
  QueueTableCaret(doc, point);
}

void TDocTables::InsertRows(bool above) {
  TDoc& doc = Doc();
  std::set<int32_t> rowStarts;
  for (const auto& [rowStart, cells] : SelectedCellsByRow(doc)) rowStarts.insert(rowStart);
  if (rowStarts.empty()) return;
  const int32_t tablePar = GetTableStartPar(*rowStarts.begin());
  std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  // Runs of consecutive rows (indexes into rows).
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t start : rowStarts) {
    const int32_t k = RowIndexOf(rows, start);
    if (k < 0) continue;
    if (!runs.empty() && runs.back().second + 1 == k)
      runs.back().second = k;
    else
      runs.emplace_back(k, k);
  }
  if (runs.empty()) return;
  TTextPos caret = MakePos(-1, 0);
  {
    TPushedMode checkSuspended(*this, mfTableCheckSuspended);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
      TTableHotSpot& spot = Tables.HotSpot;
      spot = TTableHotSpot{};
      spot.Kind = 1;
      spot.TablePar = tablePar;
      if (above) {
        spot.RefRow = spot.BeforeRow = rows[it->first].Row;
      } else {
        spot.RefRow = rows[it->second].Row;
        spot.BeforeRow = it->second + 1 < static_cast<int32_t>(rows.size()) ? rows[it->second + 1].Row : nullptr;
      }
      // The new rows go in one after another, each right after the one
      // before; the runs below are done, and the rows above stay where they
      // are.  Only the rows next to the insertion point are read again, not
      // the whole table: a table of thousands of rows all selected gets its
      // rows in time proportional to them.
      TRowInfo ref = rows[above ? it->first : it->second];
      const bool last = spot.BeforeRow == nullptr;
      int32_t at = above ? ref.First : last ? ref.RowEnd + 1 : rows[it->second + 1].First;
      for (int32_t n = it->first; n <= it->second; ++n) {
        InsertRowLike(*this, doc, ref, at, last);
        if (n == it->second) break;
        // The new row begins at at; above, the reference row follows it.
        const std::vector<TRowInfo> placed = CollectTableRowsFrom(doc, at, 2);
        if (placed.empty() || placed[0].First != at) break;
        if (above) {
          if (placed.size() < 2 || placed[1].Row != ref.Row) break;
          ref = placed[1];
          at = ref.First;
        } else {
          at = placed[0].RowEnd + 1;
        }
      }
      caret = DocState(doc).GetPostActions().Caret.Pos;
    }
  }
  CheckTable(tablePar);
  if (caret.Par >= 0) QueueTableCaret(doc, caret);
}

void TDocTables::InsertAtHotSpot() {
  TDoc& doc = Doc();
  const TTableHotSpot spot = Tables.HotSpot;
  if (!IsTablePar(spot.TablePar)) return;
  std::vector<TRowInfo> rows = CollectTableRows(doc, spot.TablePar);
  if (rows.empty()) return;
  if (spot.Kind == 1) {
    const int32_t ref = RowIndexOf(rows, spot.RefRow);
    const int32_t before = spot.BeforeRow ? RowIndexOf(rows, spot.BeforeRow) : -1;
    if (ref < 0 || (spot.BeforeRow && before < 0)) return;
    InsertRowLike(*this, doc, rows[static_cast<size_t>(ref)],
                  before >= 0 ? rows[static_cast<size_t>(before)].First : rows.back().RowEnd + 1, before < 0);
    return;
  }
  // A column at the hot spot's edge.
  const int32_t x = spot.X;
  int32_t width = INT32_MAX;
  for (const TRowInfo& r : rows) {
    const TRowDefinition& d = r.Row->Def;
    if (d.CellCount() < 1) continue;
    int32_t w = UndefinedProp;
    if (d.Left != UndefinedProp && NearlyEqualTwips(d.Left, x))
      w = CellWidth(d, 0);
    else if (const int32_t c = CellEndingAt(d, x); c >= 0)
      w = CellWidth(d, c);
    if (w != UndefinedProp) width = std::min(width, w);
  }
  if (width == INT32_MAX || width <= 0) return;
  // Whole columns (or the whole table) selected and wide enough: they give
  // up the new column's width, so the table keeps its own.
  std::vector<int32_t> shrinkEdges;
  int32_t shrinkN = 0;
  if (const int selection = GetTableSelectionType(); selection == 1 || selection == 3) {
    const TRowInfo& top = rows.front();
    const TRowDefinition& d0 = top.Row->Def;
    std::vector<int32_t> selected;
    for (int32_t p : GetSelectedCellStarts())
      if (p >= top.First && p < top.RowEnd) selected.push_back(GetCellIndex(p));
    const int32_t n = static_cast<int32_t>(selected.size());
    int32_t narrowest = INT32_MAX;
    int64_t total = 0;
    bool known = n > 0;
    for (int32_t c : selected) {
      const int32_t w = CellWidth(d0, c);
      if (w == UndefinedProp) {
        known = false;
        break;
      }
      narrowest = std::min(narrowest, w);
      total += w;
    }
    if (known && static_cast<int64_t>(n) * narrowest / (n + 1) > 179) {
      int32_t a = *std::min_element(selected.begin(), selected.end());
      int32_t b = *std::max_element(selected.begin(), selected.end());
      const int32_t edgeCell = d0.Left != UndefinedProp && NearlyEqualTwips(d0.Left, x) ? 0 : CellEndingAt(d0, x);
      if (edgeCell >= 0) {
        a = std::min(a, edgeCell);
        b = std::max(b, edgeCell);
      }
      bool same = true;
      for (size_t k = 1; k < rows.size() && same; ++k) {
        const TRowDefinition& d = rows[k].Row->Def;
        same = d.CellCount() > b;
        for (int32_t c = a; c <= b && same; ++c)
          same = d.Cells[c].RightEdge != UndefinedProp && NearlyEqualTwips(d.Cells[c].RightEdge, d0.Cells[c].RightEdge);
      }
      if (same) {
        width = static_cast<int32_t>(total / (n + 1));
        for (int32_t c : selected) shrinkEdges.push_back(d0.Cells[c].RightEdge);
        shrinkN = n;
      }
    }
  }
  std::vector<TTableRow*> changed;
  std::vector<TRowDefinition> defs;
  std::vector<std::pair<TTextPos, std::unique_ptr<TMemory>>> texts;
  TTextPos caret = MakePos(-1, 0);
  for (const TRowInfo& r : rows) {
    TRowDefinition d = r.Row->Def;
    if (d.CellCount() < 1 || d.Left == UndefinedProp) continue;
    if (DiffBeyondTolerance(d.Left, x) > 0) {
      // The row starts right of the edge: it moves right.
      d.Left += width;
      ShiftEdges(d, 0, width);
    } else {
      int32_t at = NearlyEqualTwips(d.Left, x) ? 0 : -1;
      if (at < 0)
        if (const int32_t c = CellEndingAt(d, x); c >= 0) at = c + 1;
      if (at < 0) {
        // No edge there: the cell that spans it widens.
        int32_t c = 0;
        while (c < d.CellCount() && d.Cells[c].RightEdge != UndefinedProp && d.Cells[c].RightEdge < x) ++c;
        if (c >= d.CellCount()) continue;
        ShiftEdges(d, c, width);
      } else {
        // The selected columns shrink first, the cells after each moving
        // left.
        const TRowDefinition& old = r.Row->Def;
        for (int32_t c = 0; c < d.CellCount() && shrinkN > 0; ++c) {
          const int32_t w = CellWidth(old, c);
          if (w == UndefinedProp) continue;
          bool selected = false;
          for (int32_t e : shrinkEdges) selected = selected || NearlyEqualTwips(e, old.Cells[c].RightEdge);
          if (!selected) continue;
          const int32_t narrower = static_cast<int32_t>(std::llround(static_cast<double>(w) * shrinkN / (shrinkN + 1)));
          ShiftEdges(d, c, narrower - w);
        }
        std::unique_ptr<TMemory> text(NewMemory());
        TTextPos pos;
        if (!InsertCellsInRow(doc, r, d, at, 1, at == 0 ? 0 : at - 1, width, *text, pos)) continue;
        if (caret.Par < 0) caret = pos;
        texts.emplace_back(pos, std::move(text));
      }
    }
    changed.push_back(r.Row);
    defs.push_back(d);
  }
  (void)RecordRowDefinitions(doc, changed, defs);
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) RecordInsertText(doc, it->first, *it->second);
  if (caret.Par >= 0) {
    // The new cell of the topmost row that got one: its position moved by
    // nothing above it.
    QueueTableCaret(doc, caret);
  }
}

bool TDocTables::CanAddColumn() {
  const TTableHotSpot& spot = Tables.HotSpot;
  if (!IsTablePar(spot.TablePar)) return false;
  for (const TRowInfo& r : CollectTableRows(Doc(), spot.TablePar)) {
    const TRowDefinition& d = r.Row->Def;
    const bool hasEdge = (d.Left != UndefinedProp && NearlyEqualTwips(d.Left, spot.X)) || CellEndingAt(d, spot.X) >= 0;
    if (hasEdge && d.CellCount() >= MaxRowCells) return false;
  }
  return true;
}

namespace {

// What inserting columns or cells records: the rows' new definitions in one
// step, then their texts from the last row up, so that the rows above keep
// their places.
struct TCellInsertions {
  std::vector<TTableRow*> Rows;
  std::vector<TRowDefinition> Defs;
  std::vector<std::pair<TTextPos, std::unique_ptr<TMemory>>> Texts;
};

void RecordCellInsertions(TDoc& doc, TCellInsertions& insertions) {
  TPushedMode checkSuspended(DocCore(doc), mfTableCheckSuspended);
  (void)RecordRowDefinitions(doc, insertions.Rows, insertions.Defs);
  std::vector<std::pair<TTextPos, std::unique_ptr<TMemory>>>& texts = insertions.Texts;
  std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first.Par > b.first.Par; });
  for (const auto& [pos, text] : texts) RecordInsertText(doc, pos, *text);
}

// The column edges of the table's rows as they are.
TColumnEdgeTally TallyColumnEdges(const std::vector<TRowInfo>& rows) {
  TColumnEdgeTally tally;
  for (const TRowInfo& r : rows) tally.Add(r.Row->Def);
  return tally;
}

// Inserts columns beside the selected cells of the row rows[own] (cells:
// their first paragraphs, in order): to the left of the first or to the
// right of the last, in every row that has a cell edge there, or only in
// that row.  The new columns are as many as the selected cells and as wide
// as the narrowest cell beside which they go.  The changes go into
// insertions, the new definitions snapped to the table's column edges,
// which edges keeps up to date with the insertions made before.  False when
// a row would pass the cell limit (with the message unless testOnly); in
// test mode nothing changes.
bool InsertColumnsAt(TDoc& doc, const std::vector<TRowInfo>& rows, int32_t own, const std::vector<int32_t>& cells,
                     bool left, bool testOnly, bool onlyThisRow, TColumnEdgeTally& edges, TCellInsertions& insertions,
                     TTextPos* caret) {
  if (own < 0) return false;
  std::vector<int32_t> indexes;
  bool atRowEnd = false;
  for (int32_t p : cells) {
    if (DocTables(doc).IsRowEndPar(p))
      atRowEnd = true;
    else
      indexes.push_back(DocTables(doc).GetCellIndex(p));
  }
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  const int32_t n = std::max<int32_t>(1, static_cast<int32_t>(indexes.size()));
  const TRowDefinition& ownDef = rows[own].Row->Def;
  if (ownDef.CellCount() < 1) return false;
  const bool atEnd = indexes.empty() && atRowEnd;
  if (indexes.empty() && !atEnd) return false;
  const int32_t c0 = atEnd ? 0 : indexes.front(), c1 = atEnd ? 0 : indexes.back();
  const int32_t x = atEnd ? UndefinedProp : left ? CellLeft(ownDef, c0) : ownDef.Cells[c1].RightEdge;

  // Where each row gets its cells (-1: none) and beside which cell; rows
  // from..to-1 are looked at.
  struct TPlace {
    int32_t At = -1;
    int32_t Neighbour = -1;
  };
  const size_t from = onlyThisRow ? static_cast<size_t>(own) : 0;
  const size_t to = onlyThisRow ? from + 1 : rows.size();
  std::vector<TPlace> places(to - from);
  for (size_t k = from; k < to; ++k) {
    const TRowDefinition& d = rows[k].Row->Def;
    if (d.CellCount() < 1) continue;
    TPlace& place = places[k - from];
    if (atEnd) {
      place.At = d.CellCount();
    } else if (x != UndefinedProp) {
      place.At = InsertionIndex(d, x, left);
    } else {
      // Edges left to the layout: the cells go by index.
      const int32_t c = left ? c0 : c1 + 1;
      if (c <= d.CellCount() && (left ? c < d.CellCount() : true)) place.At = c;
    }
    if (place.At >= 0) place.Neighbour = left && !atEnd ? place.At : place.At - 1;
    if (place.Neighbour < 0 || place.Neighbour >= d.CellCount()) place.At = -1;
  }
  for (size_t k = from; k < to; ++k)
    if (places[k - from].At >= 0 && rows[k].Row->Def.CellCount() + n > MaxRowCells) {
      if (!testOnly) ShowColumnLimitMessage();
      return false;
    }
  if (testOnly) return true;

  int32_t width = INT32_MAX;
  for (size_t k = from; k < to; ++k)
    if (places[k - from].At >= 0) {
      const int32_t w = CellWidth(rows[k].Row->Def, places[k - from].Neighbour);
      if (w != UndefinedProp) width = std::min(width, w);
    }
  if (width == INT32_MAX) {
    const TRowDefinition& d = rows.front().Row->Def;
    width = CellWidth(d, d.CellCount() - 1);
  }

  const size_t first = insertions.Rows.size();
  TTextPos ownPos = MakePos(-1, 0);
  int32_t above = 0;  // rows above the own row that get cells
  for (size_t k = from; k < to; ++k) {
    const TPlace& place = places[k - from];
    if (place.At < 0) continue;
    TRowDefinition d = rows[k].Row->Def;
    std::unique_ptr<TMemory> text(NewMemory());
    TTextPos pos;
    if (!InsertCellsInRow(doc, rows[k], d, place.At, n, place.Neighbour, width, *text, pos)) continue;
    if (static_cast<int32_t>(k) == own) ownPos = pos;
    if (static_cast<int32_t>(k) < own) ++above;
    insertions.Rows.push_back(rows[k].Row);
    insertions.Defs.push_back(d);
    insertions.Texts.emplace_back(pos, std::move(text));
  }
  // The new definitions go onto the edges of the table as the insertions
  // before left it.
  const std::vector<TColumnEdge> snapTo = edges.Edges(true);
  for (size_t i = first; i < insertions.Rows.size(); ++i) {
    SnapToColumnEdges(insertions.Defs[i], snapTo);
    edges.Add(insertions.Rows[i]->Def, -1);
    edges.Add(insertions.Defs[i]);
  }
  // Rows above the own row get n paragraphs each.
  if (caret && ownPos.Par >= 0) *caret = MakePos(ownPos.Par + above * n, 0);
  return true;
}

}  // namespace

bool TDocTables::InsertColumns(bool left, bool testOnly) {
  TDoc& doc = Doc();
  const auto byRow = SelectedCellsByRow(doc);
  if (byRow.empty()) return false;
  const auto& [rowStart, cells] = *byRow.begin();
  const std::vector<TRowInfo> rows = CollectTableRows(doc, rowStart);
  TColumnEdgeTally edges = TallyColumnEdges(rows);
  TCellInsertions insertions;
  TTextPos caret = MakePos(-1, 0);
  if (!InsertColumnsAt(doc, rows, RowIndexOf(rows, rowStart), cells, left, testOnly, false, edges, insertions, &caret))
    return false;
  if (testOnly) return true;
  RecordCellInsertions(doc, insertions);
  CheckTable(rowStart);
  if (caret.Par >= 0) QueueTableCaret(doc, caret);
  return true;
}

void TDocTables::InsertCells(bool shiftDown) {
  TDoc& doc = Doc();
  const auto byRow = SelectedCellsByRow(doc);
  if (byRow.empty()) return;
  if (DocSelection(doc).IsAtRowEnd()) shiftDown = false;
  const int32_t tablePar = GetTableStartPar(byRow.begin()->first);
  if (!shiftDown) {
    // Each selected row on its own, the table's rows collected once: the
    // whole of a long table selected is not read again for every row.
    const std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
    TColumnEdgeTally edges = TallyColumnEdges(rows);
    TCellInsertions insertions;
    for (const auto& [rowStart, cells] : byRow)
      if (!InsertColumnsAt(doc, rows, RowIndexOf(rows, rowStart), cells, true, true, true, edges, insertions,
                           nullptr)) {
        ShowColumnLimitMessage();
        return;
      }
    // Last row first: each row's definition is snapped to the edges that
    // the rows below it left.
    TTextPos caret = MakePos(-1, 0);
    for (auto it = byRow.rbegin(); it != byRow.rend(); ++it)
      (void)InsertColumnsAt(doc, rows, RowIndexOf(rows, it->first), it->second, true, false, true, edges, insertions,
                            &caret);
    RecordCellInsertions(doc, insertions);
    CheckTable(tablePar);
    if (caret.Par >= 0) QueueTableCaret(doc, caret);
    return;
  }
  // Shift down: the selected cells by (row, cell index), continuation cells
  // and row ends left out.
  std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  struct TColumn {
    int32_t Left, Right, Index, TopRow;
  };
  std::vector<TColumn> columns;
  std::set<int32_t> selectedRows;
  for (const auto& [rowStart, cells] : byRow) {
    const int32_t k = RowIndexOf(rows, rowStart);
    if (k < 0) continue;
    for (int32_t p : cells) {
      if (IsRowEndPar(p) || IsMergedCellContinuation(p)) continue;
      const int32_t c = GetCellIndex(p);
      const TRowDefinition& d = rows[k].Row->Def;
      if (c >= d.CellCount()) continue;
      selectedRows.insert(k);
      const TColumn col{CellLeft(d, c), d.Cells[c].RightEdge, c, k};
      bool known = false;
      for (TColumn& other : columns) {
        const bool same = col.Left == UndefinedProp || col.Right == UndefinedProp
                              ? other.Index == col.Index
                              : other.Left == col.Left && NearlyEqualTwips(other.Right, col.Right);
        if (same) {
          other.TopRow = std::min(other.TopRow, k);
          known = true;
        }
      }
      if (!known) columns.push_back(col);
    }
  }
  const int32_t L = static_cast<int32_t>(selectedRows.size());
  if (L == 0) return;
  // (row, cell) of a column from its top row down.
  auto columnCells = [&](const TColumn& col) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t k = col.TopRow; k < static_cast<int32_t>(rows.size()); ++k) {
      const TRowDefinition& d = rows[k].Row->Def;
      int32_t found = -1;
      for (int32_t c = 0; c < d.CellCount() && found < 0; ++c) {
        const bool same = col.Left == UndefinedProp || col.Right == UndefinedProp
                              ? c == col.Index
                              : CellLeft(d, c) == col.Left && d.Cells[c].RightEdge != UndefinedProp &&
                                    NearlyEqualTwips(d.Cells[c].RightEdge, col.Right);
        if (same && !IsContinuationCell(d.Cells[c])) found = c;
      }
      if (found >= 0) cells.emplace_back(k, found);
    }
    return cells;
  };
  // Each of those cells' texts moves down out of its cell: a field or
  // bookmark with one mark in such a cell and the other outside it would be
  // cut.
  for (const TColumn& col : columns)
    for (const auto& [k, c] : columnCells(col)) {
      if (c >= static_cast<int32_t>(rows[k].CellStarts.size())) continue;
      if (TextCutsFields(doc, rows[k].CellStarts[c], rows[k].CellEnds[c])) {
        InfoMsg(Txt(txtTableCutsFields));
        return;
      }
    }
  // Every column's cells from its topmost selected row down; each must fit
  // the rows appended below (a row without the column's cell keeps its
  // content where it is).
  {
    TPushedMode checkSuspended(*this, mfTableCheckSuspended);
    // L rows like the last one go behind it (as the row handle's hot spot
    // puts them), each found by reading only the row just appended.
    TTableHotSpot& spot = Tables.HotSpot;
    spot = TTableHotSpot{};
    spot.Kind = 1;
    spot.TablePar = tablePar;
    spot.RefRow = rows.back().Row;
    const TRowInfo ref = rows.back();
    int32_t at = ref.RowEnd + 1;
    for (int32_t n = 0; n < L; ++n) {
      InsertRowLike(*this, doc, ref, at, true);
      const std::vector<TRowInfo> placed = CollectTableRowsFrom(doc, at, 1);
      at = !placed.empty() && placed[0].First == at ? placed[0].RowEnd + 1
                                                    : CollectTableRows(doc, tablePar).back().RowEnd + 1;
    }
    rows = CollectTableRows(doc, tablePar);
    for (const TColumn& col : columns) {
      const std::vector<std::pair<int32_t, int32_t>> cells = columnCells(col);
      const int32_t m = static_cast<int32_t>(cells.size());
      if (m <= L) continue;
      // Bottom up, the texts come out (the last L cells' texts are those of
      // the appended rows, empty); then each goes L cells further down.
      // The cells run down the rows and a cell's text changes only its row
      // and those below: the rows above keep their places, so the rows are
      // read once for each pass.
      std::vector<std::unique_ptr<TMemory>> texts(m);
      for (int32_t i = m - 1; i >= 0; --i)
        (void)TakeCellText(doc, rows[cells[i].first].CellStarts[cells[i].second], &texts[i]);
      rows = CollectTableRows(doc, tablePar);
      for (int32_t i = m - 1; i >= L; --i) {
        const std::unique_ptr<TMemory>& text = texts[i - L];
        if (!text || text->Length() == 0) continue;
        RecordInsertCellText(doc, rows[cells[i].first].CellStarts[cells[i].second], *text);
      }
      rows = CollectTableRows(doc, tablePar);
    }
  }
  CheckTable(tablePar);
  // The empty cells at the selected places.
  rows = CollectTableRows(doc, tablePar);
  const int32_t top = *selectedRows.begin();
  if (top < static_cast<int32_t>(rows.size())) {
    const TRowInfo& r = rows[top];
    QueueTableCaret(doc, MakePos(r.CellStarts.empty() ? r.First : r.CellStarts.front(), 0));
    int32_t firstCell = INT32_MAX, lastCell = -1;
    for (const TColumn& col : columns)
      for (int32_t k = col.TopRow; k < col.TopRow + L && k < static_cast<int32_t>(rows.size()); ++k) {
        const TRowDefinition& d = rows[k].Row->Def;
        for (int32_t c = 0; c < d.CellCount() && c < static_cast<int32_t>(rows[k].CellStarts.size()); ++c)
          if ((col.Left == UndefinedProp || col.Right == UndefinedProp)
                  ? c == col.Index
                  : CellLeft(d, c) == col.Left && NearlyEqualTwips(d.Cells[c].RightEdge, col.Right)) {
            firstCell = std::min(firstCell, rows[k].CellStarts[c]);
            lastCell = std::max(lastCell, rows[k].CellEnds[c]);
          }
      }
    if (lastCell >= 0) QueueTableSelection(doc, MakePos(firstCell, 0), MakePos(lastCell, GetParLength(lastCell)));
  }
}
