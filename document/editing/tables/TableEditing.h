// What the table operations of the editing layer share: recorded steps on
// paragraphs, cell ends and rows that keep the document's table caches
// fresh, the caret and selection an operation leaves, and the row
// definitions of one table as a working set.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/TextPositions.h"

class TDoc;
class TField;
class TMemory;

// The post-edit caret, with no selection.
void QueueTableCaret(TDoc& doc, const TTextPos& pos);
// The post-edit selection: one range, the caret at its start.
void QueueTableSelection(TDoc& doc, const TTextPos& start, const TTextPos& end);

// Inserts stored text (paragraphs ended by 0x1D, 0x1E and their formats) at
// a position.
void RecordInsertText(TDoc& doc, const TTextPos& pos, const TMemory& text);
// Inserts whole paragraphs of stored text behind a paragraph, in its story:
// behind a table that ends its story too, where the paragraph after the
// row end is the next story's first.
void RecordInsertBehind(TDoc& doc, int32_t par, const TMemory& text);
// Deletes from start to end inside one story.
void RecordDeleteText(TDoc& doc, const TTextPos& start, const TTextPos& end);
// A paragraph break at a position: the part before it ends with a paragraph
// mark and takes the format given, the part behind it keeps the
// paragraph's.
void RecordParBreak(TDoc& doc, const TTextPos& pos, const TParFormat& format);
// The header, footer or note text that holds paragraph par; nil in the main
// text.
TField* TableContainerOfPar(TDoc& doc, int32_t par);
// A container holds whole paragraphs, from its start mark's to its end
// mark's: a table made in it at its last paragraph takes the end mark behind
// its last row, where the paragraph after the table holds it.
void EndContainerBehindTable(TDoc& doc, TField& container, int32_t tablePar);
// The paragraph's closing character becomes another break kind (chParMark,
// chCellEnd).
void RecordEndKind(TDoc& doc, int32_t par, char16_t kind);
// Deletes the text of the cell that starts at paragraph first, without its
// cell end, as one record whose stored stretch is copied to text when
// wanted.  Returns the paragraph breaks the text held.
int32_t TakeCellText(TDoc& doc, int32_t first, std::unique_ptr<TMemory>* text);
// Puts a text that TakeCellText took at the start of the cell that starts
// at paragraph first, as one record: the text keeps its own format (its
// codes count from the default) and the cell's end mark keeps its format.
void RecordInsertCellText(TDoc& doc, int32_t first, const TMemory& text);
// The defined properties of the change given to paragraphs first..last,
// recorded only for the paragraphs that it changes.
void RecordParFormat(TDoc& doc, int32_t first, int32_t last, const TParFormat& change);
// Moves paragraphs first..last before paragraph target.
void RecordMovePars(TDoc& doc, int32_t first, int32_t last, int32_t target);
// A field or bookmark has one mark in paragraphs first..last (a cell's
// text) and the other outside them: moving that text would cut it, or put
// its end before its start.
bool TextCutsFields(TDoc& doc, int32_t first, int32_t last);
// New definitions of rows (recorded as one swap); false when nothing
// changed.  tableStart: the first paragraph of the rows' table when the
// caller knows it (an edit that records a definition per row of a long
// table), so that the record need not look for it.
bool RecordRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows, const std::vector<TRowDefinition>& defs,
                          int32_t tableStart = -1);

// Appends an empty cell to stored text: character-format codes, a cell end
// and a paragraph break with the format.
void AppendEmptyCell(TMemory& text, const TParFormat& format, const TCharFormat& charFormat);
// The character format at a position, as codes of the properties that
// differ from the default format.
void AppendCharCodesAt(TDoc& doc, const TTextPos& pos, TMemory& codes);

// One row of a table as the operations see it.
struct TRowInfo {
  TTableRow* Row = nullptr;
  int32_t First = 0;                // first paragraph
  int32_t RowEnd = 0;               // row-end paragraph
  std::vector<int32_t> CellStarts;  // first paragraph of each cell
  std::vector<int32_t> CellEnds;    // last paragraph of each cell
};
// The rows of the table of a paragraph, top to bottom.
std::vector<TRowInfo> CollectTableRows(TDoc& doc, int32_t par);
// At most count rows of a table from the row that begins at paragraph
// first down: an edit that changes only the rows below a row reads those
// and not the whole table.
std::vector<TRowInfo> CollectTableRowsFrom(TDoc& doc, int32_t first, size_t count);
// The index of the row that holds the paragraph; -1 when none.
int32_t RowIndexOf(const std::vector<TRowInfo>& rows, int32_t par);
// The index of the row with that record; -1 when none (the table check
// may have taken rows out, so a row is found again by its record).
int32_t RowIndexOf(const std::vector<TRowInfo>& rows, const TTableRow* row);

// The cell's left edge (the row's left position for the first cell).
int32_t CellLeft(const TRowDefinition& d, int32_t c);
// The cell of a row whose right edge is the same edge as x (within the
// table tolerance); -1 when none.
int32_t CellEndingAt(const TRowDefinition& d, int32_t x);
bool IsContinuationCell(const TTableCell& cell);
// The cell is one empty paragraph.
bool IsEmptyCell(TDoc& doc, int32_t first, int32_t last);

// Shows the message that an operation would give a row more than the cells
// a row can hold.
void ShowColumnLimitMessage();
