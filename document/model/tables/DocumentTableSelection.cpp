// What the table operations make of the selection: ranges cut by row and
// by cell, the continuation cells of a merge, the kind of table selection
// and the cells it holds.
#include <algorithm>
#include <set>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"

namespace {

void AddRange(TCompoundFragment& f, const TTextPos& start, const TTextPos& end) {
  f.Add(start.Par, start.Offset, end.Par, end.Offset);
}

// The last paragraph a range covers (an end at offset 0 of a later
// paragraph covers nothing of it).
int32_t LastCoveredPar(const TTextRange& r) {
  return r.End.Pos.Offset == 0 && r.End.Pos.Par > r.Start.Pos.Par ? r.End.Pos.Par - 1 : r.End.Pos.Par;
}

// The fragment to work on: the selection, or the caret.
TCompoundFragment* SelectionOrCaret(TDoc& doc) {
  if (!IsCaretFragment(DocSelection(doc).Selection)) return CloneFragment(*DocSelection(doc).Selection);
  TTextRange caret;
  MakeEmptyRange(caret, DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  return FragmentFromRange(caret);
}

}  // namespace

TCompoundFragment* TDocTables::SplitRangesByRow(const TCompoundFragment& fragment) {
  TCompoundFragment* source = CloneFragment(fragment);
  source->Normalize();
  TCompoundFragment* result = AcquireFragment();
  result->SetCount(0);
  for (int32_t i = 0; i < source->Count(); ++i) {
    const TTextRange r = *source->GetItem(i);
    TTextPos cur = r.Start.Pos;
    TTextPos end = r.End.Pos;
    while (true) {
      if (!IsTablePar(cur.Par) || ComparePos(cur, end) >= 0) {
        AddRange(*result, cur, end);
        break;
      }
      const int32_t rowEnd = GetRowEndPar(cur.Par);
      if (cur.Par == rowEnd) {
        // A row-end mark is left out.
        if (end.Par > rowEnd) {
          cur = MakeParStartPos(rowEnd + 1);
          continue;
        }
        AddRange(*result, cur, cur);
        break;
      }
      if (end.Par > rowEnd) {
        // Up to the end of the paragraph before the row end, then the next row.
        if (cur.Par < rowEnd) AddRange(*result, cur, MakePos(rowEnd - 1, GetParLength(rowEnd - 1)));
        cur = MakeParStartPos(rowEnd + 1);
        continue;
      }
      if (end.Par == rowEnd && end.Offset >= GetParLength(rowEnd) && cur.Par < rowEnd)
        end = MakePos(rowEnd - 1, GetParLength(rowEnd - 1));
      AddRange(*result, cur, end);
      break;
    }
  }
  ReleaseFragment(source);
  result->Kind = fragment.Kind;
  if (result->Count() == 0) result->Reset();
  result->Normalize();
  return result;
}

TCompoundFragment* TDocTables::ExpandRangesToCells(const TCompoundFragment& fragment) {
  TCompoundFragment* result = AcquireFragment();
  result->SetCount(0);
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    const TTextRange r = *fragment.GetItem(i);
    if (!IsTablePar(r.Start.Pos.Par)) {
      result->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
      continue;
    }
    if (result->Count() > 0 && IsTablePar(result->Last()->Start.Pos.Par) &&
        InSameCell(result->Last()->Start.Pos.Par, r.Start.Pos.Par) &&
        InSameCell(result->Last()->Start.Pos.Par, LastCoveredPar(r)))
      continue;
    const int32_t last = std::max(LastCoveredPar(r), r.Start.Pos.Par);
    for (int32_t p = GetCellStartPar(r.Start.Pos.Par); p <= last && p < ParCount();) {
      TTextRange cell;
      GetCellRange(p, cell);
      AddRange(*result, cell.Start.Pos, cell.End.Pos);
      p = cell.End.Pos.Par + 1;
    }
  }
  if (result->Count() == 0) result->Reset();
  return result;
}

std::vector<int32_t> TDocTables::GetContinuationColumns(int32_t par) {
  std::vector<int32_t> columns;
  const TTableRow* row = GetTableRow(par);
  const int32_t c = GetCellIndex(par);
  if (!row || c >= row->Def.CellCount() || !row->Def.Cells[c].MergeFirst) return columns;
  const int32_t right = row->Def.Cells[c].RightEdge;
  if (right == UndefinedProp) return columns;
  // The rows below are read as far as the merge reaches, not the whole
  // table: the table goes on while its story's paragraphs are table ones.
  // Several cells may end at the edge (cells of no width): the merge goes
  // on in the cell of the same rank among those of the row below, or, where
  // that row has fewer of them, in the first that continues a merge.
  const auto endsAtEdge = [right](const TTableCell& cell) {
    return cell.RightEdge != UndefinedProp && NearlyEqualTwips(cell.RightEdge, right);
  };
  const auto continues = [](const TTableCell& cell) { return cell.Merged && !cell.MergeFirst; };
  int32_t rank = 0;
  for (int32_t k = 0; k < c; ++k) rank += endsAtEdge(row->Def.Cells[k]) ? 1 : 0;
  const int32_t storyEnd = GetStoryEnd(GetStoryOfPar(par));
  for (int32_t next = GetRowEndPar(par) + 1; next <= storyEnd && IsTablePar(next); next = GetRowEndPar(next) + 1) {
    const TTableRow* below = GetTableRow(next);
    if (!below) break;
    int32_t ranked = -1, first = -1, n = 0;
    for (int32_t k = 0; k < below->Def.CellCount(); ++k) {
      const TTableCell& cell = below->Def.Cells[k];
      if (!endsAtEdge(cell)) continue;
      if (n++ == rank) ranked = k;
      if (first < 0 && continues(cell)) first = k;
    }
    const int32_t found = ranked >= 0 ? (continues(below->Def.Cells[ranked]) ? ranked : -1) : first;
    if (found < 0) break;
    columns.push_back(found);
  }
  return columns;
}

std::vector<int32_t> TDocTables::GetSelectedCellStarts() {
  std::vector<int32_t> starts;
  TCompoundFragment* source = SelectionOrCaret(Doc());
  TCompoundFragment* cells = ExpandRangesToCells(*source);
  for (int32_t i = 0; i < cells->Count(); ++i) {
    const int32_t p = cells->GetItem(i)->Start.Pos.Par;
    if (IsTablePar(p) && (starts.empty() || starts.back() != p)) starts.push_back(p);
  }
  ReleaseFragment(cells);
  ReleaseFragment(source);
  return starts;
}

int TDocTables::GetTableSelectionType() {
  if (IsCaretFragment(DocSelection(Doc()).Selection)) {
    const int32_t par = DocSelection(Doc()).Caret.Pos.Par;
    if (!IsTablePar(par)) return 0;
    std::vector<TTableRow*> rows;
    TTextRange table;
    GetTableRows(par, rows, table);
    for (const TTableRow* row : rows)
      if (row->Def.CellCount() != 1) return 0;
    return rows.size() == 1 ? 3 : rows.size() > 1 ? 2 : 0;
  }
  // Every range must lie in one table.
  const int32_t first = DocSelection(Doc()).Selection->GetItem(0)->Start.Pos.Par;
  if (!IsTablePar(first)) return 0;
  for (int32_t i = 0; i < DocSelection(Doc()).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(Doc()).Selection->GetItem(i);
    if (!InSameTable(first, r.Start.Pos.Par) || !InSameTable(first, LastCoveredPar(r))) return 0;
  }
  // The selected cells, widened over vertical merges.
  std::set<int32_t> selected;
  for (int32_t p : GetSelectedCellStarts())
    if (!IsRowEndPar(p)) selected.insert(p);
  for (int32_t p : std::set<int32_t>(selected)) {
    int32_t rowStart = GetRowEndPar(p) + 1;
    for (int32_t column : GetContinuationColumns(p)) {
      TTextRange cell;
      GetNthCellRange(rowStart, column, cell);
      selected.insert(cell.Start.Pos.Par);
      rowStart = GetRowEndPar(rowStart) + 1;
    }
  }
  if (selected.empty()) return 0;

  // Cells of the table by row: first paragraph and x extent.
  struct TCell {
    int32_t Par, Left, Right;
  };
  std::vector<std::vector<TCell>> rows;
  const int32_t tableStart = GetTableStartPar(first), tableEnd = GetTableEndPar(first);
  for (int32_t p = tableStart; p <= tableEnd;) {
    const int32_t rowEnd = GetRowEndPar(p);
    rows.emplace_back();
    for (int32_t q = p; q < rowEnd; q = GetCellEndPar(q) + 1) {
      TCell cell{q, 0, 0};
      GetCellXBounds(q, cell.Left, cell.Right);
      rows.back().push_back(cell);
    }
    p = rowEnd + 1;
  }
  bool allRowsFull = true, touchedRowsFull = true, everyRowTouched = true;
  for (const auto& row : rows) {
    size_t n = 0;
    for (const TCell& cell : row) n += selected.count(cell.Par);
    allRowsFull = allRowsFull && n == row.size();
    touchedRowsFull = touchedRowsFull && (n == 0 || n == row.size());
    everyRowTouched = everyRowTouched && n > 0;
  }
  if (allRowsFull) return 3;
  if (touchedRowsFull) return 2;
  if (!everyRowTouched) return 0;
  // Whole columns: in every row exactly the cells whose extent is that of a
  // selected cell are selected.
  std::vector<std::pair<int32_t, int32_t>> extents;
  for (const auto& row : rows)
    for (const TCell& cell : row)
      if (selected.count(cell.Par)) extents.emplace_back(cell.Left, cell.Right);
  auto isSelectedExtent = [&](const TCell& cell) {
    for (const auto& [left, right] : extents)
      if (cell.Left != UndefinedProp && cell.Right != UndefinedProp && left != UndefinedProp &&
          right != UndefinedProp && NearlyEqualTwips(left, cell.Left) && NearlyEqualTwips(right, cell.Right))
        return true;
    return false;
  };
  for (const auto& row : rows)
    for (const TCell& cell : row)
      if ((selected.count(cell.Par) != 0) != isSelectedExtent(cell)) return 0;
  return 1;
}
