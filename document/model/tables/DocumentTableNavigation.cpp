// Moving between the cells of a table with Tab and Shift+Tab, and the row
// that Tab appends after the last cell.
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableText.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// The cell's text without its cell end, or a caret in a cell of one empty
// paragraph.
void CellTarget(TDocTables& doc, int32_t cellPar, TTextRange& target) {
  TTextRange cell;
  doc.GetCellRange(cellPar, cell);
  const int32_t first = cell.Start.Pos.Par, last = cell.End.Pos.Par;
  if (first == last && doc.GetParLength(first) <= 1)
    MakeEmptyRange(target, first, 0);
  else
    MakeRange(target, first, 0, last, doc.GetParLength(last) - 1);
  target.Start.Page = target.Start.Line = target.End.Page = target.End.Line = 0;
}

}  // namespace

void TDocTables::FindCellMove(int32_t par, bool forward, TCellMove& move) {
  move = TCellMove{};
  if (!IsTablePar(par)) return;
  const int32_t tableStart = GetTableStartPar(par);
  const int32_t tableEnd = GetTableEndPar(par);
  int32_t from = GetCellStartPar(par);
  // Back in a merge's first cell that a continuation cell led to: go on from
  // that continuation cell.
  const int32_t passed = Tables.PassedContinuationPar;
  if (forward && passed >= 0 && Tables.ContinuationTargetPar == from && InSameTable(passed, par) &&
      IsMergedCellContinuation(passed) && GetCellStartPar(GetMergedCellFirstPar(passed)) == from)
    from = GetCellStartPar(passed);
  Tables.PassedContinuationPar = Tables.ContinuationTargetPar = -1;

  for (int32_t steps = 0; steps <= tableEnd - tableStart; ++steps) {
    int32_t next;
    if (forward) {
      next = GetCellEndPar(from) + 1;
      if (next <= tableEnd && IsRowEndPar(next)) ++next;
      if (next > tableEnd) {
        move.Kind = TCellMove::cmAppendRow;
        move.RowEndPar = tableEnd;
        return;
      }
    } else {
      next = GetCellStartPar(from) - 1;
      while (next >= tableStart && IsRowEndPar(next)) --next;
      if (next < tableStart) return;
      next = GetCellStartPar(next);
    }
    if (IsMergedCellContinuation(next)) {
      const int32_t first = GetMergedCellFirstPar(next);
      if (first == next) {
        // A continuation cell without a merge above it is passed over.
        from = next;
        continue;
      }
      if (forward) {
        Tables.PassedContinuationPar = next;
        Tables.ContinuationTargetPar = GetCellStartPar(first);
      }
      next = first;
    }
    move.Kind = TCellMove::cmMove;
    CellTarget(*this, next, move.Target);
    return;
  }
}

bool TDocTables::BuildAppendedRowText(int32_t par, TMemory& text) {
  const TTableRow* row = GetTableRow(par);
  if (!row) return false;
  TRowDefinition def = row->Def;
  for (int32_t c = 0; c < def.CellCount(); ++c) def.Cells[c].MergeFirst = def.Cells[c].Merged = 0;
  if (def.CellCount() < 1) return false;
  AppendEmptyRowLike(*this, par, def, text);
  return true;
}
