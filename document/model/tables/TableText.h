// The text of new tables and rows as fragment buffers (each paragraph ended
// by 0x1D, 0x1E and its format) that the insertion operations put into the
// document: the cells as empty paragraphs ending in cell-end marks, then the
// row-end paragraph whose mark carries a new row record of the document.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"

class TDocTables;
class TMemory;

// The definition of a new row of n cells (1 to 63): left aligned at 0,
// automatic height, preferred width 100 %, paddings 108, 0, 108, 0,
// automatic background; every cell with its right edge and paddings
// undefined, no merge, top alignment, automatic background and single
// borders of width 10.
TRowDefinition MakeDefaultRowDefinition(int32_t cells);

// The format of the paragraphs of a new table made at a paragraph of that
// format: keep with next, keep together and page break before cleared, table
// level 1.
TParFormat MakeNewTableParFormat(const TParFormat& pointFormat);

// Appends one row: per cell the character-format codes, a cell-end mark and
// a paragraph break with the cell format; then the row-end mark carrying a
// new row of the document with the definition, and a paragraph break with
// the row-end format.  Refused (false, nothing appended) when the
// definition has no cell.
[[nodiscard]] bool AppendRowText(TDocTables& doc, TMemory& text, const TRowDefinition& def,
                                 const TParFormat& cellFormat, const TParFormat& rowEndFormat,
                                 const TMemory* charCodes);

// Appends an empty row like the row of paragraph par: each cell takes the
// paragraph format and the character format (as codes of what differs from
// the default format) of the first paragraph of its cell in that row, the
// row end those of the row end; the new row carries a copy of def.
void AppendEmptyRowLike(TDocTables& doc, int32_t par, const TRowDefinition& def, TMemory& text);

// Appends a table of rows x columns (columns 1 to 63, rows at least 1):
// every row takes the default definition, or with templates the template
// of its index (the last one for rows beyond them).  The cells take
// format, the row ends the row-end format (RowEndParFormat, which every
// file read gives a row end: no list item, no indents).  Refused (false,
// nothing appended) for sizes outside those limits or a template whose
// cell count is not the column count.
[[nodiscard]] bool AppendTableText(TDocTables& doc, TMemory& text, int32_t rows, int32_t columns,
                                   const TParFormat& format, const TMemory* charCodes,
                                   const std::vector<TRowDefinition>* templates = nullptr);

// A row of a table template: its definition and, per cell, the formats of
// the cell's first paragraph.
struct TTemplateRow {
  TRowDefinition Def{};
  std::vector<TParFormat> CellParFormats;
  std::vector<TCharFormat> CellCharFormats;
};

// The template row (or cell) that new row k of n follows among count: the
// first for the first, the last for the last, min(k, count - 2) between
// (never below 0).
int32_t TemplateIndexFor(int32_t k, int32_t n, int32_t count);

// Appends a table of rows x columns that follows a table template: each row
// takes the alignment, left position and preferred width of the template's
// first row, and the height, keep, header and paddings of its template row;
// each cell the paddings, vertical alignment, borders and background of its
// template cell (right edges stay undefined).  A cell paragraph takes the
// template cell's paragraph properties but page break before, style,
// outline level, list and list level, and after the point's character codes
// its character properties but font, size, character style and language.
// The row ends take the row-end format.
// Refused (false, nothing appended) for sizes outside the limits or an
// empty template.
[[nodiscard]] bool AppendTableTextFromTemplate(TDocTables& doc, TMemory& text, int32_t rows, int32_t columns,
                                               const TParFormat& format, const TMemory* charCodes,
                                               const std::vector<TTemplateRow>& templ);
