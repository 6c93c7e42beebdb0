// The tables facet of a document (see DocumentCore.h): the table queries
// of the model and their caches, the table check and cell deletion the model
// plans, and the table editing of the editing layer (inserting, merging,
// splitting and converting; document/editing/tables/), which runs inside an
// open operation.  Everything a table edit may call on the document apart
// from the paragraph store is declared here.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "document/model/tables/TableState.h"

class TCompoundFragment;
class TMemory;
class TTableRow;
struct TRowDefinition;
struct TRowsFormatRequest;
struct TTableCheckPlan;
struct TDeleteCellsPlan;

class TDocTables : public virtual TDocCore {
 public:
  // Table operations of the dispatcher.
  void NextCellOrNewRow(int32_t par);
  void FormatTableRows(const TRowsFormatRequest& request);
  void DeleteCells(int mode);
  // Table editing (document/editing/tables/): inserting tables, rows,
  // columns and cells, merging, splitting and distributing, conversions
  // between tables and text.  Each runs inside an open operation.
  void InsertTable(int32_t rows, int32_t columns, bool afterTable, const std::vector<TRowDefinition>* templates);
  void InsertRows(bool above);
  void InsertAtHotSpot();
  // False when a row would get more than 63 cells (with a message unless
  // testOnly); in test mode nothing changes either way.
  bool InsertColumns(bool left, bool testOnly);
  void InsertCells(bool shiftDown);
  // The column handle may add a column to the table of the hot spot.
  bool CanAddColumn();
  void MergeCells();
  void SplitCells(int32_t columns, int32_t rows);
  void SplitTable();
  // Rows evenly high, measured in the layout (laid out first as far as the
  // table's end).
  void DistributeRows();
  void DistributeColumns();
  void ConvertTextToTable(int32_t columns, int32_t rows, char16_t separator);
  void ConvertTableToText(char16_t separator);
  void MatchPreviousTable(int32_t par);
  // Shift+Tab: the previous cell's text selected (a caret in an empty
  // cell); nothing at the table's first cell.  Records nothing.
  void PreviousCell();
  // A caret in a row-end paragraph moves to the start of the next
  // paragraph, past continuation cells; always false.
  bool MoveCaretPastRowEnd();
  // One row's new definition, without paragraph alignment.
  void SetRowDefinition(TTableRow* row, int32_t par, const TRowDefinition& definition);

  // ---- Tables (document/model/tables/DocumentTables.cpp).  A table is a run
  // of table paragraphs of one story, cut into cells by cell-end marks and
  // into rows by one-character row-end paragraphs whose mark carries the
  // row's TTableRow.  The queries take paragraph indexes and, unless told,
  // expect a table paragraph; their caches hold until ClearTableCaches,
  // which every change of paragraphs or rows must call.
  // Table level non-zero (any index).
  bool IsTablePar(int32_t par) const;
  // A table paragraph of one character, a row end.
  bool IsRowEndPar(int32_t par) const;
  // Index of the paragraph's cell in its row; a row-end paragraph gives the
  // row's cell count.
  int32_t GetCellIndex(int32_t par);
  // From offset 0 of the cell's first paragraph to the end of its last; a
  // row-end paragraph is a cell of its own.
  void GetCellRange(int32_t par, TTextRange& range);
  // The n-th cell after the cell that starts at par (0: that cell).
  void GetNthCellRange(int32_t par, int32_t n, TTextRange& range);
  int32_t GetCellStartPar(int32_t par);
  int32_t GetCellEndPar(int32_t par);
  bool InSameCell(int32_t a, int32_t b);
  // From the row's first paragraph to offset 1 of its row-end paragraph.
  void GetRowRange(int32_t par, TTextRange& range);
  int32_t GetRowStartPar(int32_t par);
  int32_t GetRowEndPar(int32_t par);
  // The record of the paragraph's row; nil when the row-end mark carries
  // none.
  TTableRow* GetTableRow(int32_t par);
  // The x extent of the paragraph's cell in twips; TableEndX for both
  // edges of a row-end paragraph.
  void GetCellXBounds(int32_t par, int32_t& left, int32_t& right);
  // The whole table; never crosses a story boundary.
  void GetTableRange(int32_t par, TTextRange& range);
  // The table's range, and its rows appended to the list.
  void GetTableRows(int32_t par, std::vector<TTableRow*>& rows, TTextRange& range);
  // The same for the table of the selection's first range, or of the caret.
  void GetSelectionTableRows(std::vector<TTableRow*>& rows, TTextRange& range);
  int32_t GetTableStartPar(int32_t par);
  int32_t GetTableEndPar(int32_t par);
  // Both are table paragraphs of one table.
  bool InSameTable(int32_t a, int32_t b);
  // The paragraph lies in a cell whose space belongs to a vertically merged
  // cell above it (false outside tables).
  bool IsMergedCellContinuation(int32_t par);
  // The first paragraph of the merge's first cell for a paragraph of a
  // continuation cell; the paragraph itself otherwise.
  int32_t GetMergedCellFirstPar(int32_t par);
  // The sorted distinct x edges of the rows (the table's rows when nil),
  // with their counts; with mergeNear, of two neighbouring edges within 3
  // twips the less frequent one is dropped.
  std::vector<TColumnEdge> GetColumnEdges(int32_t par, const std::vector<TTableRow*>* rows, bool mergeNear);
  // The cells of the rows in the range whose x extent meets [x0, x1], in
  // order, as an acquired fragment (give it back with ReleaseFragment).
  // With lowestRow other than UndefinedProp only rows whose layout row
  // number lies in [lowestRow, highestRow] count.  The row-end pseudo-cell
  // is taken only for x0 == TableEndX; cells whose edges are still
  // undefined are not.  When no cell meets, the fragment is a caret.
  TCompoundFragment* GetColumnCells(const TTextRange& rows, int32_t lowestRow, int32_t highestRow, int32_t x0,
                                    int32_t x1);
  // The position the caret takes when it stands in a row-end paragraph:
  // the start of the next paragraph, past continuation cells; the position
  // itself otherwise.
  TTextPos GetPosPastRowEnd(const TTextPos& pos);
  void ClearTableCaches();
  // A new zero-filled row owned by this document.
  TTableRow* NewTableRow();

  // The repairs the table of the paragraph needs after a structural change:
  // rows of continuation cells only go; edges snap to the column edges;
  // paddings follow the first row; vertical merges, merge borders, heights
  // of fully merged rows and the run of header rows are put right.
  void PlanTableCheck(int32_t par, TTableCheckPlan& plan);
  // Carries the repairs out through the table editor (GetTableEditor) with
  // mfTableCheckSuspended and mfCheckingTable pushed; does nothing while
  // mfTableCheckSuspended is set.  Returns TableCheckRowsDeleted when rows
  // were deleted.
  int CheckTable(int32_t par);
  // Rows that join a table filled for the page (pasted ones, filled for
  // another width or never) make the layout fill the widths of the whole
  // table again, the rows that were there included.  This fills them now,
  // for the width the table's other rows were filled for, through the
  // table editor: the change is part of the edit, and undo gives every row
  // back.  Nothing while no row of the table was filled.
  void FillTableWidths(int32_t par);
  // The layout's filling of a table's rows for the width it places them in
  // (DistributeCellWidths, when RowWidthsNeedFilling): through the table
  // editor as a change that follows the last edit, so that undoing that
  // edit gives the rows back as they were (see
  // TTableEditor::SetFilledRowDefinitions); directly when the editor keeps
  // no record.
  void FillRowWidths(const std::vector<TTableRow*>& rows, int32_t width);
  // Tab (forward) and Shift+Tab from the cell of the paragraph: the next
  // cell of the row or the first of the next row, a row to append after the
  // last cell of the table, nothing before its first cell.  A continuation
  // cell leads to its merge's first cell, and the next Tab from there goes
  // on to the right of the continuation cell passed.
  void FindCellMove(int32_t par, bool forward, TCellMove& move);
  // The text of the row that Tab appends after the row of the paragraph: its
  // definition without merges, each cell one paragraph in the format of the
  // cell's first paragraph and with the character formats at its start.
  [[nodiscard]] bool BuildAppendedRowText(int32_t par, TMemory& text);
  // Selection helpers of the table operations.  A normalised copy of the
  // fragment (acquired: give it back with ReleaseFragment) in which a range
  // over several rows is cut into one range per row, each part ending
  // before its row-end paragraph.
  TCompoundFragment* SplitRangesByRow(const TCompoundFragment& fragment);
  // A copy in which table ranges are widened to whole cells, one range per
  // cell; a range in the cell of the range before it adds nothing.
  TCompoundFragment* ExpandRangesToCells(const TCompoundFragment& fragment);
  // For a cell that starts a vertical merge, the index of the continuation
  // cell in each row below it, up to the first row without one.
  std::vector<int32_t> GetContinuationColumns(int32_t par);
  // 0 no table selection or a partial one, 1 whole columns, 2 whole rows
  // (also a caret in a table of one-cell rows), 3 the whole table (also a
  // caret in a table of one cell).
  int GetTableSelectionType();
  // The first paragraph of every selected cell, or of the caret's cell.
  std::vector<int32_t> GetSelectedCellStarts();
  // What deleting the selected cells (or the caret's) changes: the table
  // (dcTable), every selected row with its row end (dcRows), or the cells
  // with the cells after them moving left by their width (dcShiftLeft; a
  // merge started in a selected cell takes its continuation cells along, a
  // row whose every cell is selected goes as a whole).  False for dcShiftUp,
  // which moves cell contents and is the editing layer's, and when nothing
  // is selected in a table.
  [[nodiscard]] bool PlanDeleteCells(int mode, TDeleteCellsPlan& plan);
  // For deleting a cell with shift up: the first paragraphs of the cells
  // below it in its column, top to bottom (in each lower row the cell with
  // exactly its left edge and its right edge within the tolerance;
  // continuation cells and rows without such a cell are passed over).
  std::vector<int32_t> GetColumnBelow(int32_t par);
  // Carries a plan out through the table editor with mfTableCheckSuspended
  // and mfCheckingTable pushed, then checks the table unless it went.
  void CarryOutDeleteCells(const TDeleteCellsPlan& plan);
  // Snaps the left position and the right edges of new definitions of the
  // table's rows to its column edges (near ones merged).
  void SnapRowDefinitions(int32_t par, std::vector<TRowDefinition>& defs);

  TTableState Tables;

 protected:
  TDocTables() = default;
  ~TDocTables() = default;
};
