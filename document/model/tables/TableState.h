// What a document keeps about its tables between edits: the caches of the
// table, row and cell queries, the table rows it owns, and the state of Tab
// navigation through vertically merged cells.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/text/TextPositions.h"

class TTableRow;

// The x of both edges of a row-end paragraph's pseudo-cell.
constexpr int32_t TableEndX = 0x3fffffff;

// A distinct x edge of a table's rows and how many times it occurs.
struct TColumnEdge {
  int32_t X = 0;
  int32_t Count = 0;
  bool operator==(const TColumnEdge&) const = default;
};

// Rows and cells spanning more paragraphs than this are cached.
constexpr int32_t TableCacheMinPars = 64;

struct TParSpan {
  int32_t First = 0;
  int32_t Last = 0;
};

struct TCellSpan {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t CellIndex = 0;
};

// Where Tab or Shift+Tab takes the caret from a cell.
struct TCellMove {
  enum TKind : uint8_t { cmNone = 0, cmMove = 1, cmAppendRow = 2 };
  TKind Kind = cmNone;
  // cmMove: the target cell's text without its cell end, or a caret when the
  // cell is one empty paragraph.
  TTextRange Target{};
  // cmAppendRow: the row-end paragraph of the last row; the new row goes
  // after it and the caret into its first cell.
  int32_t RowEndPar = -1;
};

// Where the row and column handles of the document window insert: kind 1
// a row (a copy of the reference row, before the given row or, when nil,
// after the table's last row), else a column at the x edge.
struct TTableHotSpot {
  uint8_t Kind = 0;
  int32_t TablePar = -1;  // the table's first paragraph
  TTableRow* RefRow = nullptr;
  TTableRow* BeforeRow = nullptr;
  int32_t X = 0;
};

class TTableState {
 public:
  TTableState();
  ~TTableState();
  TTableState(const TTableState&) = delete;
  TTableState& operator=(const TTableState&) = delete;

  // Empties every cache (the rows stay).
  void ClearCaches();

  // Tables met so far, and the rows of each in row order.
  std::vector<TTextRange> TableRanges;
  std::vector<std::vector<TTableRow*>> TableRows;
  // Rows and cells longer than TableCacheMinPars paragraphs.
  std::vector<TParSpan> LongRows;
  std::vector<TParSpan> LongCells;
  std::vector<TCellSpan> LongCellIndexes;

  // Tab navigation: the continuation paragraph last passed and the first
  // paragraph of the cell it led to (-1 when none).
  int32_t PassedContinuationPar = -1;
  int32_t ContinuationTargetPar = -1;

  // The insertion point of the row and column handles.
  TTableHotSpot HotSpot;

  // Rows made by this document's table code; they live as long as the
  // document, so undo records may bring their row-end marks back.
  TTableRow* NewRow();
  int32_t OwnedRowCount() const { return static_cast<int32_t>(FRows.size()); }

 private:
  std::vector<std::unique_ptr<TTableRow>> FRows;
};
