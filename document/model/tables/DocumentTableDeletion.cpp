// Deleting cells, rows and tables: what goes and how the rows change.  The
// changes themselves are recorded by the table editor of the editing layer.
#include <algorithm>
#include <map>
#include <set>

#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/tables/TableEditor.h"

namespace {

// Deletions have to run from the end of the document backwards, since removing paragraphs only
// renumbers those behind them. With spans 3..4 and 8..9, taking 8..9 first leaves 3..4 naming the
// same paragraphs.
void SortLastFirst(std::vector<TParSpan>& spans) {
  std::sort(spans.begin(), spans.end(), [](const TParSpan& a, const TParSpan& b) { return a.First > b.First; });
}

}  // namespace

// Works out the deletion without changing anything; CarryOutDeleteCells applies the plan. The
// first selected cell fixes the table, and in the row and shift modes selected cells outside it
// are ignored. False means that the selection does not start in a table or the mode is unknown.
bool TDocTables::PlanDeleteCells(int mode, TDeleteCellsPlan& plan) {
  plan = TDeleteCellsPlan{};
  std::vector<int32_t> cells = GetSelectedCellStarts();
  if (cells.empty() || !IsTablePar(cells.front())) return false;
  const int32_t tableStart = GetTableStartPar(cells.front());
  const int32_t tableEnd = GetTableEndPar(cells.front());
  switch (mode) {
    case dcTable: plan.DeletedPars.push_back({tableStart, tableEnd}); return true;
    case dcRows: {
      std::set<int32_t> rowStarts;
      for (int32_t p : cells)
        if (InSameTable(p, tableStart)) rowStarts.insert(GetRowStartPar(p));
      for (int32_t r : rowStarts) plan.DeletedPars.push_back({r, GetRowEndPar(r)});
      break;
    }
    case dcShiftLeft: {
      // The selected cells by row (row-end paragraphs left out), with the
      // continuation cells of merges that start in them.
      std::map<int32_t, std::set<int32_t>> byRow;  // row start -> cell indexes
      for (int32_t p : cells) {
        if (IsRowEndPar(p) || !InSameTable(p, tableStart)) continue;
        byRow[GetRowStartPar(p)].insert(GetCellIndex(p));
        // GetContinuationColumns gives one column for each row directly below, without gaps, so
        // stepping one row per entry keeps column and row paired.
        int32_t below = GetRowEndPar(p) + 1;
        for (int32_t column : GetContinuationColumns(p)) {
          byRow[below].insert(column);
          below = GetRowEndPar(below) + 1;
        }
      }
      for (const auto& [rowStart, indexes] : byRow) {
        const int32_t rowEnd = GetRowEndPar(rowStart);
        TTableRow* row = GetTableRow(rowStart);
        // The row-end paragraph comes behind the last cell end, so its cell index is the number of
        // cells in the row's text.
        const int32_t count = GetCellIndex(rowEnd);
        if (static_cast<int32_t>(indexes.size()) >= count || !row) {
          plan.DeletedPars.push_back({rowStart, rowEnd});
          continue;
        }
        TRowDefinition def = row->Def;
        // From the last cell to the first, so that taking a cell out of def leaves the smaller
        // indexes still to come valid.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
          const int32_t c = *it;
          TTextRange cell;
          GetNthCellRange(rowStart, c, cell);
          plan.DeletedPars.push_back({cell.Start.Pos.Par, cell.End.Pos.Par});
          if (c >= def.CellCount()) continue;
          const int32_t left = c == 0 ? def.Left : def.Cells[c - 1].RightEdge;
          const int32_t right = def.Cells[c].RightEdge;
          const bool known = left != UndefinedProp && right != UndefinedProp;
          // The cells to the right move left by the width of the deleted one. With a left edge of
          // 0 and right edges 1000, 2500 and 4000, deleting cell 1 turns 4000 into 2500, and the
          // row ends up with 1000 and 2500.
          for (int32_t k = c + 1; k < def.CellCount() && known; ++k)
            if (def.Cells[k].RightEdge != UndefinedProp) def.Cells[k].RightEdge -= right - left;
          (void)def.DeleteCell(c);
        }
        plan.Rows.push_back(row);
        plan.Defs.push_back(def);
      }
      break;
    }
    default: return false;
  }
  SortLastFirst(plan.DeletedPars);
  // The table stays unless every row goes.
  int32_t deleted = 0;
  for (const TParSpan& s : plan.DeletedPars) deleted += s.Last - s.First + 1;
  // If the first rows go, the next remaining row moves up to tableStart, so that number still lies
  // in the table after the deletion.
  plan.CheckPar = deleted < tableEnd - tableStart + 1 ? tableStart : -1;
  return true;
}

// Collects the first paragraphs of the cells below that have the same x extent. A row without such
// a cell is passed over and does not end the search; continuation cells of a merge are left out.
std::vector<int32_t> TDocTables::GetColumnBelow(int32_t par) {
  std::vector<int32_t> cells;
  if (!IsTablePar(par) || IsRowEndPar(par)) return cells;
  int32_t left, right;
  GetCellXBounds(par, left, right);
  if (left == UndefinedProp || right == UndefinedProp || right == TableEndX) return cells;
  const int32_t tableEnd = GetTableEndPar(par);
  for (int32_t rowStart = GetRowEndPar(par) + 1; rowStart <= tableEnd; rowStart = GetRowEndPar(rowStart) + 1) {
    const TTableRow* row = GetTableRow(rowStart);
    if (!row) continue;
    const TRowDefinition& d = row->Def;
    for (int32_t c = 0; c < d.CellCount(); ++c) {
      const int32_t cellLeft = c == 0 ? d.Left : d.Cells[c - 1].RightEdge;
      const int32_t cellRight = d.Cells[c].RightEdge;
      if (cellLeft != left || cellRight == UndefinedProp || !NearlyEqualTwips(cellRight, right)) continue;
      if (d.Cells[c].Merged && !d.Cells[c].MergeFirst) break;
      TTextRange cell;
      GetNthCellRange(rowStart, c, cell);
      // A definition may list more cells than the row's text has. GetNthCellRange then runs on to
      // the row end or beyond, and that is no cell of this row.
      if (cell.Start.Pos.Par < GetRowEndPar(rowStart)) cells.push_back(cell.Start.Pos.Par);
      break;
    }
  }
  return cells;
}

// With the check suspended, CheckTable returns at once, so no check can act on a half-deleted
// table. The one check that counts runs at the end, after the modes are popped.
void TDocTables::CarryOutDeleteCells(const TDeleteCellsPlan& plan) {
  TTableEditor& editor = GetTableEditor();
  PushModesOn(mfTableCheckSuspended, mfCheckingTable);
  try {
    if (!plan.Rows.empty()) (void)editor.SetRowDefinitions(Doc(), plan.Rows, plan.Defs);
    for (const TParSpan& s : plan.DeletedPars) (void)editor.DeleteParagraphs(Doc(), s.First, s.Last);
  } catch (...) {
    ClearTableCaches();
    PopModes(2);
    throw;
  }
  ClearTableCaches();
  PopModes(2);
  if (plan.CheckPar >= 0 && plan.CheckPar < ParCount()) CheckTable(plan.CheckPar);
}
