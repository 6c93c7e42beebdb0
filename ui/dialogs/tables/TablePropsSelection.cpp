// The rows and cells the Table Properties pages edit: the working rows
// the selection touches, the target cells and columns, and the Previous
// and Next buttons that move the document's selection.
#include "ui/dialogs/tables/TablePropsDialog.h"

#include <algorithm>
#include <set>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

namespace {

// A merged cell that is not the first of its merge, and so belongs to a cell in a row above.
bool IsContinuation(const TTableCell& c) { return c.Merged && !c.MergeFirst; }

}  // namespace

// Rows are matched by address, so a row of another table gives -1, which callers must test before
// they index FWorking.
int32_t TTablePropsForm::RowIndexOf(const TTableRow* row) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i] == row) return static_cast<int32_t>(i);
  return -1;
}

// Walks down from the table's first paragraph, one row end at a time; row 2 takes two steps.
// Without a document the result is just FFirstPar.
int32_t TTablePropsForm::RowStartPar(int32_t row) const {
  int32_t p = FFirstPar;
  for (int32_t i = 0; i < row && FDoc; ++i) p = DocTables(*FDoc).GetRowEndPar(p) + 1;
  return p;
}

// The set makes the result ascending and free of duplicates, though many paragraphs lie in one
// row. It is never empty, and callers rely on that when they take front() and back().
std::vector<int32_t> TTablePropsForm::GetSelectedRows() const {
  std::set<int32_t> rows;
  if (FDoc) {
    auto add = [&](int32_t par) {
      // A selection may reach beyond the table, so paragraphs outside the document, outside tables
      // or in another table are dropped.
      if (par >= 0 && par < DocCore(*FDoc).ParCount() && DocTables(*FDoc).IsTablePar(par)) {
        const int32_t i = RowIndexOf(DocTables(*FDoc).GetTableRow(par));
        if (i >= 0) rows.insert(i);
      }
    };
    if (DocSelection(*FDoc).HasSelection()) {
      for (int32_t i = 0; i < DocSelection(*FDoc).Selection->Count(); ++i) {
        const TTextRange& r = *DocSelection(*FDoc).Selection->GetItem(i);
        for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) add(p);
      }
    } else {
      add(DocSelection(*FDoc).Caret.Pos.Par);
    }
  }
  if (rows.empty()) rows.insert(0);
  return {rows.begin(), rows.end()};
}

// Falls back to the whole table when no selected cell belongs to it, not only when wholeTable is
// set. Continuations are first filtered out; when they are wanted, WithContinuations adds those
// that belong to the cells found.
std::vector<TCellRef> TTablePropsForm::GetTargetCells(bool withContinuations, bool wholeTable) const {
  std::set<TCellRef> cells;
  if (!wholeTable && FDoc) {
    // A row end paragraph is not inside a cell, so a bare caret there targets the whole table.
    const bool caretOnRowEnd =
        !DocSelection(*FDoc).HasSelection() && DocTables(*FDoc).IsRowEndPar(DocSelection(*FDoc).Caret.Pos.Par);
    if (!caretOnRowEnd)
      for (int32_t start : DocTables(*FDoc).GetSelectedCellStarts()) {
        const int32_t row = RowIndexOf(DocTables(*FDoc).GetTableRow(start));
        const int32_t cell = DocTables(*FDoc).GetCellIndex(start);
        // The index comes from the document but is used on the working rows without another check,
        // so one past the row's cells is dropped here.
        if (row >= 0 && cell >= 0 && cell < FWorking[static_cast<size_t>(row)]->CellCount()) cells.insert({row, cell});
      }
  }
  if (cells.empty())
    for (size_t r = 0; r < FWorking.size(); ++r)
      for (int32_t c = 0; c < FWorking[r]->CellCount(); ++c) cells.insert({static_cast<int32_t>(r), c});
  std::vector<TCellRef> out;
  for (const TCellRef& c : cells)
    if (withContinuations || !IsContinuation(FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell])) out.push_back(c);
  return withContinuations ? WithContinuations(out) : out;
}

// Follows each first cell of a merge down the rows and adds the cells that continue it. They are
// matched by right edge within EdgeTolerance, as rows may have different cell counts and the index
// alone would not do.
std::vector<TCellRef> TTablePropsForm::WithContinuations(std::vector<TCellRef> cells) const {
  std::set<TCellRef> all(cells.begin(), cells.end());
  for (const TCellRef& c : cells) {
    const TTableCell& first = FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell];
    if (!first.MergeFirst) continue;
    for (size_t r = static_cast<size_t>(c.Row) + 1; r < FWorking.size(); ++r) {
      const TRowDefinition& row = *FWorking[r];
      int32_t found = -1;
      for (int32_t k = 0; k < row.CellCount() && found < 0; ++k)
        if (IsContinuation(row.Cells[k]) && std::abs(row.Cells[k].RightEdge - first.RightEdge) <= EdgeTolerance)
          found = k;
      // The first row without a match ends the merge, so a separate merge further down the same
      // column is not taken in. A merge begun in row 1 and continued in rows 2 and 3 adds two
      // cells.
      if (found < 0) break;
      all.insert({static_cast<int32_t>(r), found});
    }
  }
  return {all.begin(), all.end()};
}

std::vector<TColumnInterval> TTablePropsForm::GetColumnIntervals() const { return ColumnIntervalsOf(FWorking); }

// Turns the target cells into column numbers by their left and right edges. With nothing selected
// in the table GetTargetCells returns all its cells, so their columns count as selected. Column 0
// stands in if no cell matches, which keeps the result non-empty for NavigateColumns.
std::vector<int32_t> TTablePropsForm::GetSelectedColumns() const {
  const std::vector<TColumnInterval> columns = GetColumnIntervals();
  std::set<int32_t> chosen;
  for (const TCellRef& c : GetTargetCells(false, false)) {
    const TRowDefinition& row = *FWorking[static_cast<size_t>(c.Row)];
    const int32_t i = FindColumn(columns, CellLeft(row, c.Cell), row.Cells[c.Cell].RightEdge);
    if (i >= 0) chosen.insert(i);
  }
  if (chosen.empty()) chosen.insert(0);
  return {chosen.begin(), chosen.end()};
}

// Goes by edges rather than cell index, so it also holds where rows are divided differently.
// Continuations are included.
std::vector<TCellRef> TTablePropsForm::ColumnCells(const std::vector<int32_t>& columns) const {
  const std::vector<TColumnInterval> intervals = GetColumnIntervals();
  std::vector<TCellRef> cells;
  for (size_t r = 0; r < FWorking.size(); ++r)
    for (int32_t c = 0; c < FWorking[r]->CellCount(); ++c) {
      const int32_t i = FindColumn(intervals, CellLeft(*FWorking[r], c), FWorking[r]->Cells[c].RightEdge);
      if (std::find(columns.begin(), columns.end(), i) != columns.end()) cells.push_back({static_cast<int32_t>(r), c});
    }
  return cells;
}

void TTablePropsForm::NavigateRows(bool forward) {
  if (!FDoc || FWorking.size() < 2) return;
  CommitPendingWidth();
  const std::vector<int32_t> rows = GetSelectedRows();
  const int32_t count = static_cast<int32_t>(FWorking.size());
  // Wraps at both ends. Of 4 rows with 1 and 2 selected, next is 3 and previous is 0; from row 0,
  // previous is (0 + 4 - 1) % 4 = 3.
  const int32_t target = forward ? (rows.back() + 1) % count : (rows.front() + count - 1) % count;
  TTextRange range{};
  DocTables(*FDoc).GetRowRange(RowStartPar(target), range);
  DocSelection(*FDoc).SetSelectionRange(range, 0);
  DocSelection(*FDoc).CaretToSelectionStart();
  DocSelection(*FDoc).ScrollCaretIntoView(0);
  // Must be set before UpdateControls: the sender is a button, and LoadTablePage refills the width
  // for this flag.
  FNavigated = true;
  UpdateControls(Control<TControl>(forward ? "RowNextBtn" : "RowPrevBtn"));
}

void TTablePropsForm::NavigateColumns(bool forward) {
  const std::vector<TColumnInterval> columns = GetColumnIntervals();
  if (!FDoc || columns.size() < 2) return;
  CommitPendingWidth();
  const std::vector<int32_t> chosen = GetSelectedColumns();
  const int32_t count = static_cast<int32_t>(columns.size());
  const int32_t target = forward ? (chosen.back() + 1) % count : (chosen.front() + count - 1) % count;
  TTextRange table{};
  DocTables(*FDoc).GetTableRange(FFirstPar, table);
  // The target column is found in the document by its edges, and the fragment returned has to be
  // released below.
  TCompoundFragment* cells =
      DocTables(*FDoc).GetColumnCells(table, UndefinedProp, UndefinedProp, columns[static_cast<size_t>(target)].Left,
                                      columns[static_cast<size_t>(target)].Right);
  // A fragment that is only a caret would select nothing, so the old selection stays. Otherwise
  // the selection is overwritten in place, which is why normalizing, the change notice and the
  // repaint follow by hand.
  if (!IsCaretFragment(cells)) {
    DocSelection(*FDoc).Selection->Assign(*cells);
    DocSelection(*FDoc).NormalizeFragment(*DocSelection(*FDoc).Selection);
    DocSelection(*FDoc).SelectionChanged();
    DocView(*FDoc).Repaint();
    DocSelection(*FDoc).CaretToSelectionStart();
    DocSelection(*FDoc).ScrollCaretIntoView(0);
  }
  ReleaseFragment(cells);
  FNavigated = true;
  UpdateControls(Control<TControl>(forward ? "ColNextBtn" : "ColPrevBtn"));
}
