// The table check: after a structural change of a table its rows are
// brought back to a consistent state (edges on the column edges, vertical
// merges that hold together, one padding for the table, header rows as a
// run from the top).
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/tables/TableEditor.h"

namespace {

bool IsContinuation(const TTableCell& cell) { return cell.Merged && !cell.MergeFirst; }

bool OnlyContinuations(const TRowDefinition& d) {
  if (d.CellCount() == 0) return false;
  for (int32_t c = 0; c < d.CellCount(); ++c)
    if (!IsContinuation(d.Cells[c])) return false;
  return true;
}

int32_t SnapToEdges(int32_t x, const std::vector<TColumnEdge>& edges) {
  if (x == UndefinedProp) return x;
  for (auto it = edges.rbegin(); it != edges.rend(); ++it)
    if (NearlyEqualTwips(it->X, x)) return it->X;
  return x;
}

// The cell of the row whose right edge is the same edge as x; -1 when none.
int32_t CellAtEdge(const TRowDefinition& d, int32_t x) {
  if (x == UndefinedProp) return -1;
  for (int32_t c = 0; c < d.CellCount(); ++c)
    if (d.Cells[c].RightEdge != UndefinedProp && NearlyEqualTwips(d.Cells[c].RightEdge, x)) return c;
  return -1;
}

bool HasContinuationAtEdge(const TRowDefinition& d, int32_t x) {
  const int32_t c = CellAtEdge(d, x);
  return c >= 0 && IsContinuation(d.Cells[c]);
}

bool SameBorders(const TTableCell& a, const TTableCell& b) {
  return std::memcmp(a.Borders, b.Borders, sizeof a.Borders) == 0;
}

// The rows' definitions filled for the width as the layout fills them;
// false when they need no filling.
bool FilledDefinitions(const std::vector<TTableRow*>& rows, int32_t width, std::vector<TRowDefinition>& defs) {
  defs.clear();
  defs.reserve(rows.size());
  for (const TTableRow* row : rows) defs.push_back(row->Def);
  std::vector<TRowDefinition*> filled;
  for (TRowDefinition& d : defs) filled.push_back(&d);
  if (!RowWidthsNeedFilling({filled.begin(), filled.end()}, width)) return false;
  DistributeCellWidths(filled, width, false);
  return true;
}

struct TCheckedRow {
  TTableRow* Row;
  int32_t First;
  int32_t Last;                     // the row-end paragraph
  std::vector<int32_t> CellStarts;  // first paragraph of each cell
  std::vector<int32_t> CellEnds;
};

}  // namespace

void SnapToColumnEdges(TRowDefinition& d, const std::vector<TColumnEdge>& edges) {
  d.Left = SnapToEdges(d.Left, edges);
  for (int32_t c = 0; c < d.CellCount(); ++c) d.Cells[c].RightEdge = SnapToEdges(d.Cells[c].RightEdge, edges);
}

void TDocTables::SnapRowDefinitions(int32_t par, std::vector<TRowDefinition>& defs) {
  const std::vector<TColumnEdge> edges = GetColumnEdges(par, nullptr, true);
  for (TRowDefinition& d : defs) SnapToColumnEdges(d, edges);
}

void TDocTables::PlanTableCheck(int32_t par, TTableCheckPlan& plan) {
  plan = TTableCheckPlan{};
  if (!IsTablePar(par)) return;
  TTextRange table;
  std::vector<TTableRow*> tableRows;
  GetTableRows(par, tableRows, table);
  const std::vector<TColumnEdge> edges = GetColumnEdges(par, &tableRows, true);

  std::vector<TCheckedRow> rows;
  for (int32_t p = table.Start.Pos.Par; p <= table.End.Pos.Par;) {
    const int32_t rowEnd = GetRowEndPar(p);
    TCheckedRow row{GetTableRow(p), p, rowEnd, {}, {}};
    for (int32_t q = p; q < rowEnd;) {
      TTextRange cell;
      GetCellRange(q, cell);
      row.CellStarts.push_back(cell.Start.Pos.Par);
      row.CellEnds.push_back(cell.End.Pos.Par);
      q = cell.End.Pos.Par + 1;
    }
    if (row.Row) rows.push_back(std::move(row));
    p = rowEnd + 1;
  }

  // Rows made of continuation cells only go, last first.
  for (size_t k = rows.size(); k-- > 0;)
    if (OnlyContinuations(rows[k].Row->Def)) {
      plan.DeletedRows.push_back({rows[k].First, rows[k].Last});
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
    }
  if (rows.empty()) return;

  // Repaired copies, top to bottom: a row sees the repaired row above it and
  // the rows below as they are (with their edges snapped).
  std::vector<TRowDefinition> fixed;
  fixed.reserve(rows.size());
  for (const TCheckedRow& row : rows) {
    fixed.push_back(row.Row->Def);
    SnapToColumnEdges(fixed.back(), edges);
  }
  const size_t n = rows.size();
  for (size_t k = 0; k < n; ++k) {
    TRowDefinition& d = fixed[k];
    std::memcpy(d.Padding, fixed[0].Padding, sizeof d.Padding);
    for (int32_t c = 0; c < d.CellCount(); ++c) {
      TTableCell& cell = d.Cells[c];
      // A merge start takes the bottom border of the last cell of its merge.
      if (cell.MergeFirst) {
        const TTableCell* last = nullptr;
        for (size_t j = k + 1; j < n; ++j) {
          const int32_t below = CellAtEdge(fixed[j], cell.RightEdge);
          if (below < 0 || !IsContinuation(fixed[j].Cells[below])) break;
          last = &fixed[j].Cells[below];
        }
        if (last) cell.Borders[bsBottom] = last->Borders[bsBottom];
      }
      // A continuation cell is one empty paragraph under a merged cell;
      // anything else starts a merge of its own.
      if (IsContinuation(cell)) {
        const bool empty = c < static_cast<int32_t>(rows[k].CellStarts.size()) &&
                           rows[k].CellStarts[c] == rows[k].CellEnds[c] && GetParLength(rows[k].CellStarts[c]) == 1;
        const int32_t above = k > 0 ? CellAtEdge(fixed[k - 1], cell.RightEdge) : -1;
        const bool underMerge =
            above >= 0 && (fixed[k - 1].Cells[above].Merged || fixed[k - 1].Cells[above].MergeFirst);
        if (empty && underMerge) {
          if (!SameBorders(cell, fixed[k - 1].Cells[above])) CopyCellBorders(fixed[k - 1].Cells[above], cell);
        } else {
          cell.MergeFirst = 1;
        }
      }
      // A merge start with nothing merged below it is no merge.
      if (cell.MergeFirst && !(k + 1 < n && HasContinuationAtEdge(fixed[k + 1], cell.RightEdge))) {
        cell.MergeFirst = 0;
        cell.Merged = 0;
      }
    }
    bool allMerged = d.CellCount() > 0, holdsContinuation = false;
    for (int32_t c = 0; c < d.CellCount(); ++c) {
      allMerged = allMerged && (d.Cells[c].Merged || d.Cells[c].MergeFirst);
      holdsContinuation = holdsContinuation || IsContinuation(d.Cells[c]);
    }
    if (d.Height == 0 && allMerged) d.Height = 360;
    if (k > 0) {
      if (!fixed[k - 1].Header)
        d.Header = 0;
      else if (holdsContinuation)
        d.Header = 1;
    }
    if (!RowDefinitionsEqual(d, rows[k].Row->Def)) {
      plan.Rows.push_back(rows[k].Row);
      plan.Defs.push_back(d);
    }
  }
}

int TDocTables::CheckTable(int32_t par) {
  if (Mode(mfTableCheckSuspended)) return 0;
  PushModesOn(mfTableCheckSuspended, mfCheckingTable);
  int result = 0;
  try {
    TTableCheckPlan plan;
    PlanTableCheck(par, plan);
    TTableEditor& editor = GetTableEditor();
    for (const TParSpan& rows : plan.DeletedRows)
      if (editor.DeleteParagraphs(Doc(), rows.First, rows.Last)) result |= TableCheckRowsDeleted;
    if (!plan.Rows.empty()) (void)editor.SetRowDefinitions(Doc(), plan.Rows, plan.Defs);
  } catch (...) {
    ClearTableCaches();
    PopModes(2);
    throw;
  }
  ClearTableCaches();
  PopModes(2);
  return result;
}

void TDocTables::FillTableWidths(int32_t par) {
  if (!IsTablePar(par)) return;
  TTextRange table;
  std::vector<TTableRow*> rows;
  GetTableRows(par, rows, table);
  // The width the layout filled the table for: that of most of its rows.
  std::map<int32_t, int32_t> widths;
  for (const TTableRow* row : rows)
    if (row->Def.FillWidth > 0) ++widths[row->Def.FillWidth];
  if (widths.empty()) return;
  const int32_t width = std::max_element(widths.begin(), widths.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                        })->first;
  std::vector<TRowDefinition> defs;
  if (!FilledDefinitions(rows, width, defs)) return;
  (void)GetTableEditor().SetRowDefinitions(Doc(), rows, defs);
  ClearTableCaches();
}

void TDocTables::FillRowWidths(const std::vector<TTableRow*>& rows, int32_t width) {
  std::vector<TRowDefinition> defs;
  if (!FilledDefinitions(rows, width, defs)) return;
  if (GetTableEditor().SetFilledRowDefinitions(Doc(), rows, defs)) return;
  for (size_t k = 0; k < rows.size(); ++k) rows[k]->Def = defs[k];
}
