// Tab in a table, new row definitions and deleting cells, rows and tables
// as operations of the dispatcher, and the table editor that records what
// the model's table routines change.
#include "document/editing/tables/TableOperations.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableEditing.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"

namespace {

// The row-end paragraph that carries the row, -1 when none does.  The
// search starts at the row-end paragraph of the row's last layout, moved by
// shift, and widens from there: the paragraphs an edit inserted or deleted
// since then are passed, not the document.
int32_t FindRowEndPar(TDoc& doc, const TTableRow* row, int32_t shift) {
  const int32_t count = DocCore(doc).ParCount();
  const int32_t hint = std::clamp(row->RowRange.End.Pos.Par + shift, 0, std::max(count - 1, 0));
  const auto carries = [&](int32_t p) { return DocTables(doc).IsRowEndPar(p) && DocTables(doc).GetTableRow(p) == row; };
  for (int32_t d = 0; hint - d >= 0 || hint + d < count; ++d) {
    if (hint - d >= 0 && carries(hint - d)) return hint - d;
    if (d > 0 && hint + d < count && carries(hint + d)) return hint + d;
  }
  return -1;
}

}  // namespace

void TFormatRowsOperation::Undo() {
  Swap.Exchange(DocTables(*Doc));
  // The table is laid out again from its first page (the whole document
  // when none of its rows is found).  Tables are runs of paragraphs, so the
  // first row's table starts first.  Found once: an operation that records
  // a definition per row of a long table (a column split) would otherwise
  // read the table again for each record, in undo and redo too.
  if (TableStart < 0) {
    // Each row is looked for as far from its last layout's place as the
    // row before it was found: an edit that added or took paragraphs in
    // every row (a column inserted) moved each row by the rows above it
    // more, and a search from the old places would pass them all again for
    // each row.
    int32_t firstRow = -1, shift = 0;
    for (const TTableRow* row : Swap.Rows()) {
      const int32_t p = FindRowEndPar(*Doc, row, shift);
      if (p < 0) continue;
      shift = p - row->RowRange.End.Pos.Par;
      if (firstRow < 0 || p < firstRow) firstRow = p;
    }
    TableStart = firstRow >= 0 ? DocTables(*Doc).GetTableStartPar(firstRow) : 0;
  }
  DocState(*Doc).MarkPageDirty(TableStart);
}

bool TEditingTableEditor::DeleteParagraphs(TDoc& doc, int32_t first, int32_t last) {
  if (first < 0 || last < first || last >= DocCore(doc).ParCount()) return false;
  const int story = DocCore(doc).GetStoryOfPar(first);
  if (DocCore(doc).GetStoryOfPar(last) != story) return false;
  DocState(doc).MarkPageDirty(first);
  DeleteTextKeepingFields(doc, story, MakePos(first, 0), MakePos(last + 1, 0));
  DocTables(doc).ClearTableCaches();
  return true;
}

bool TEditingTableEditor::SetRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows,
                                            const std::vector<TRowDefinition>& defs) {
  if (rows.size() != defs.size()) return false;
  auto record = std::make_unique<TFormatRowsOperation>(doc);
  if (!record->Swap.Capture(rows, defs)) return false;
  record.release()->ExecuteAndRecord();
  return true;
}

bool TEditingTableEditor::SetFilledRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows,
                                                  const std::vector<TRowDefinition>& defs) {
  if (rows.size() != defs.size()) return false;
  auto record = std::make_unique<TFormatRowsOperation>(doc);
  if (!record->Swap.Capture(rows, defs)) return false;
  // The layout is placing the table: its pages are not made dirty again.
  record->Swap.Exchange(DocTables(doc));
  DocUndo(doc).AddFollowUp(record.release());
  return true;
}

namespace {

TEditingTableEditor Editor;

// The post-edit caret and selection: a bare caret at the position.
void QueueCaret(TDoc& doc, const TTextPos& pos) {
  TPostActions& post = DocState(doc).GetPostActions();
  TTextPos p = pos;
  if (p.Par >= DocCore(doc).ParCount()) p = MakePos(DocCore(doc).ParCount() - 1, 0);
  if (p.Par < 0) p = MakePos(0, 0);
  post.Caret = TCaretPos{p, 0, LineNotLocated};
  post.Selection->Reset();
  MakeEmptyRange(*post.Selection->GetItem(0), p.Par, p.Offset);
}

// Deleting the selected cells with the cells below them moving up: every
// cell of a column takes the text of the cell below it, and the column's
// last cell is left with one empty paragraph.
void DeleteCellsShiftUp(TDoc& doc) {
  std::vector<int32_t> cells = DocTables(doc).GetSelectedCellStarts();
  std::sort(cells.begin(), cells.end());
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const int32_t selected = *it;
    if (!DocTables(doc).IsTablePar(selected) || DocTables(doc).IsRowEndPar(selected)) continue;
    std::vector<int32_t> column = DocTables(doc).GetColumnBelow(selected);
    column.insert(column.begin(), selected);
    // Bottom up, each cell's text comes out (the selected cell's is
    // dropped); no cell above a deletion moves.
    std::vector<std::unique_ptr<TMemory>> texts(column.size());
    std::vector<int32_t> breaks(column.size(), 0);
    for (size_t k = column.size(); k-- > 0;) breaks[k] = TakeCellText(doc, column[k], k > 0 ? &texts[k] : nullptr);
    // Where each cell starts now.
    int32_t removed = 0;
    for (size_t k = 0; k < column.size(); ++k) {
      column[k] -= removed;
      removed += breaks[k];
    }
    // Bottom up again, each text goes into the cell above it.
    for (size_t k = column.size(); k-- > 1;) {
      if (!texts[k] || texts[k]->Length() == 0) continue;
      RecordInsertCellText(doc, column[k - 1], *texts[k]);
    }
    DocState(doc).MarkPageDirty(selected);
  }
}

// Deleting with the cells below moving up takes each cell's text out of
// its cell: a field or bookmark with one mark in such a cell and the other
// outside it would be cut.
bool ShiftUpCutsFields(TDoc& doc) {
  for (int32_t selected : DocTables(doc).GetSelectedCellStarts()) {
    if (!DocTables(doc).IsTablePar(selected) || DocTables(doc).IsRowEndPar(selected)) continue;
    std::vector<int32_t> column = DocTables(doc).GetColumnBelow(selected);
    column.insert(column.begin(), selected);
    for (int32_t first : column)
      if (TextCutsFields(doc, first, DocTables(doc).GetCellEndPar(first))) return true;
  }
  return false;
}

}  // namespace

void InstallTableEditor() { SetTableEditor(&Editor); }

void TDocTables::NextCellOrNewRow(int32_t par) {
  TDoc& doc = Doc();
  TCellMove move;
  FindCellMove(par, true, move);
  if (move.Kind == TCellMove::cmMove) {
    // Nothing is recorded: the cell's text is selected (or the caret put in
    // an empty cell) at once.
    DocSelection(doc).Selection->Reset();
    *DocSelection(doc).Selection->GetItem(0) = move.Target;
    DocSelection(doc).SetCaret(TCaretPos{move.Target.End.Pos, 0, LineNotLocated}, 0);
    return;
  }
  if (move.Kind != TCellMove::cmAppendRow) return;
  std::unique_ptr<TMemory> text(NewMemory());
  if (!BuildAppendedRowText(move.RowEndPar, *text)) return;
  const int story = GetStoryOfPar(move.RowEndPar);
  const int32_t newRow = move.RowEndPar + 1;
  DocState(doc).MarkPageDirty(move.RowEndPar);
  (new TInsDelOperation(doc, story, MakePos(newRow, 0), *text))->ExecuteAndRecord();
  ClearTableCaches();
  QueueCaret(doc, MakePos(newRow, 0));
}

void TDocTables::PreviousCell() {
  TDoc& doc = Doc();
  TCellMove move;
  FindCellMove(DocSelection(doc).Caret.Pos.Par, false, move);
  if (move.Kind != TCellMove::cmMove) return;
  DocSelection(doc).Selection->Reset();
  *DocSelection(doc).Selection->GetItem(0) = move.Target;
  DocSelection(doc).SetCaret(TCaretPos{move.Target.End.Pos, 0, LineNotLocated}, 0);
}

bool TDocTables::MoveCaretPastRowEnd() {
  TDoc& doc = Doc();
  if (!IsRowEndPar(DocSelection(doc).Caret.Pos.Par)) return false;
  const TTextPos pos = GetPosPastRowEnd(DocSelection(doc).Caret.Pos);
  if (pos == DocSelection(doc).Caret.Pos) return false;
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), pos.Par, pos.Offset);
  DocSelection(doc).SetCaret(TCaretPos{pos, 0, LineNotLocated}, 0);
  DocSelection(doc).SelectionChanged();
  return false;
}

void TDocTables::SetRowDefinition(TTableRow* row, int32_t par, const TRowDefinition& definition) {
  TRowsFormatRequest request;
  request.Rows = {row};
  request.Defs = {definition};
  request.Par = par;
  FormatTableRows(request);
}

void TDocTables::FormatTableRows(const TRowsFormatRequest& request) {
  TDoc& doc = Doc();
  if (request.Rows.empty() || request.Rows.size() != request.Defs.size() || !IsTablePar(request.Par)) return;
  DocState(doc).SaveSelectionToPostActions();
  if (request.Alignment >= 0) {
    // The selected cells (or the caret's) and every row end of the table
    // take the alignment.
    std::vector<int32_t> pars;
    for (int32_t cellStart : GetSelectedCellStarts())
      for (int32_t p = cellStart, end = GetCellEndPar(cellStart); p <= end; ++p) pars.push_back(p);
    for (int32_t p = GetTableStartPar(request.Par), end = GetTableEndPar(request.Par); p <= end; ++p)
      if (IsRowEndPar(p)) pars.push_back(p);
    std::sort(pars.begin(), pars.end());
    pars.erase(std::unique(pars.begin(), pars.end()), pars.end());
    TParFormat change = UndefinedParFormat();
    ParFormatSetProp(change, ppAlignment, request.Alignment);
    for (int32_t p : pars)
      if (ParFormatGetProp(GetPar(p)->Format, ppAlignment) != request.Alignment) {
        DocState(doc).MarkPageDirty(p);
        TFormatParsOperation::ForRange(doc, p, p, change)->ExecuteAndRecord();
      }
  }
  std::vector<TRowDefinition> defs = request.Defs;
  SnapRowDefinitions(request.Par, defs);
  auto record = std::make_unique<TFormatRowsOperation>(doc);
  if (record->Swap.Capture(request.Rows, defs)) {
    DocState(doc).MarkPageDirty(GetTableStartPar(request.Par));
    record.release()->ExecuteAndRecord();
  }
  if (request.RestorePos.Par != INT32_MIN) QueueCaret(doc, request.RestorePos);
}

void TDocTables::DeleteCells(int mode) {
  TDoc& doc = Doc();
  const int selectionType = GetTableSelectionType();
  if (selectionType >= dcShiftLeft && selectionType <= dcTable) mode = selectionType;
  if (mode == dcShiftUp) {
    if (!IsTablePar(DocSelection(doc).GetSelStartPar())) return;
    if (ShiftUpCutsFields(doc)) {
      InfoMsg(Txt(txtTableCutsFields));
      return;
    }
    const TTextPos caret = MakePos(GetCellStartPar(DocSelection(doc).GetSelStartPar()), 0);
    PushModesOn(mfTableCheckSuspended, mfCheckingTable);
    try {
      DeleteCellsShiftUp(doc);
    } catch (...) {
      PopModes(2);
      throw;
    }
    PopModes(2);
    if (IsTablePar(caret.Par)) CheckTable(caret.Par);
    QueueCaret(doc, caret);
    return;
  }
  TDeleteCellsPlan plan;
  if (!PlanDeleteCells(mode, plan) || plan.DeletedPars.empty()) return;
  // The caret goes where the first deleted paragraph was.
  int32_t first = plan.DeletedPars.front().First;
  for (const TParSpan& s : plan.DeletedPars) first = std::min(first, s.First);
  CarryOutDeleteCells(plan);
  QueueCaret(doc, MakePos(first, 0));
}
