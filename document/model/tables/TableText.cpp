/*
 * Builds the text of new table rows in a memory buffer. Each new cell is one paragraph closed by a
 * cell end code, and each row finishes with a paragraph holding a row end code. The document
 * creates a TTableRow for every row, and the row end code carries its handle, which ties the text
 * to that document's rows. Definitions come from the defaults, from a list, or from template rows
 * spread over the requested size.
 */
#include "document/model/tables/TableText.h"

#include <algorithm>

#include "document/model/doc/facets/DocTables.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

TRowDefinition MakeDefaultRowDefinition(int32_t cells) {
  TRowDefinition d{};
  SetRowPreferredWidth(d, 5000);
  d.Padding[0] = 108;
  d.Padding[2] = 108;
  d.BgColor = int32_t(0xff000000);
  TTableCell cell{};
  cell.RightEdge = UndefinedProp;
  for (int32_t& pad : cell.Padding) pad = UndefinedProp;
  cell.BgColor = int32_t(0xff000000);
  for (int side = bsLeft; side <= bsBottom; ++side) {
    cell.Borders[side] = TBorderSide{};
    cell.Borders[side].Style = BorderSingle;
    cell.Borders[side].Width = 10;
  }
  // AddCell can refuse a cell, and the definition then has fewer cells than asked for.
  for (int32_t c = 0; c < cells; ++c)
    if (!d.AddCell(cell)) break;
  return d;
}

TParFormat MakeNewTableParFormat(const TParFormat& pointFormat) {
  TParFormat f = pointFormat;
  ParFormatSetProp(f, ppKeepWithNext, 0);
  ParFormatSetProp(f, ppKeepTogether, 0);
  ParFormatSetProp(f, ppPageBreakBefore, 0);
  // The level is 1 whatever level the given format had.
  ParFormatSetProp(f, ppTableLevel, 1);
  return f;
}

bool AppendRowText(TDocTables& doc, TMemory& text, const TRowDefinition& def, const TParFormat& cellFormat,
                   const TParFormat& rowEndFormat, const TMemory* charCodes) {
  // Refused before anything is appended or a row is created.
  if (def.CellCount() < 1) return false;
  for (int32_t c = 0; c < def.CellCount(); ++c) {
    if (charCodes) text.AppendMemory(*charCodes);
    AppendFormatCode(text, icCellEnd, 0);
    AppendParBreakWithFormat(text, cellFormat);
  }
  // The row has to exist before its end code is written, since the code stores the row's handle.
  TTableRow* row = doc.NewTableRow();
  row->Def = def;
  AppendFormatCode(text, icRowEnd, static_cast<int32_t>(row->Handle()));
  AppendParBreakWithFormat(text, rowEndFormat);
  return true;
}

namespace {

// The character format of a paragraph's first character: the codes before
// it followed.
TCharFormat LeadingCharFormat(const TDocTables& doc, int32_t par) {
  const TMemory& text = *doc.GetPar(par)->Text;
  const uint8_t* p = text.Data();
  // Codes of every kind are passed here, not just format codes, so the format is taken behind the
  // last leading code.
  int32_t at = 0;
  while (at < text.Length() && IsCodeAt(p + at)) at += InlineCodeSize;
  return CharFormatAtByte(text, at);
}

}  // namespace

// The cells written are counted from the row at par, while the new row record takes def, so def
// must have as many cells as that row.
void AppendEmptyRowLike(TDocTables& doc, int32_t par, const TRowDefinition& def, TMemory& text) {
  const TCharFormat base = GetDefaultCharFormat();
  const int32_t rowEnd = doc.GetRowEndPar(par);
  for (int32_t cell = doc.GetRowStartPar(par); cell < rowEnd; cell = doc.GetCellEndPar(cell) + 1) {
    AppendCharFormatCodes(text, LeadingCharFormat(doc, cell), &base);
    AppendFormatCode(text, icCellEnd, 0);
    // A cell of several paragraphs becomes a single one, with the format of its first.
    AppendParBreakWithFormat(text, doc.GetPar(cell)->Format);
  }
  AppendCharFormatCodes(text, LeadingCharFormat(doc, rowEnd), &base);
  TTableRow* row = doc.NewTableRow();
  row->Def = def;
  AppendFormatCode(text, icRowEnd, static_cast<int32_t>(row->Handle()));
  AppendParBreakWithFormat(text, doc.GetPar(rowEnd)->Format);
}

bool AppendTableText(TDocTables& doc, TMemory& text, int32_t rows, int32_t columns, const TParFormat& format,
                     const TMemory* charCodes, const std::vector<TRowDefinition>* templates) {
  // These checks come before the first append, so a refusal here leaves the text and the
  // document's rows unchanged.
  if (rows < 1 || columns < 1 || columns > MaxRowCells) return false;
  if (templates) {
    if (templates->empty()) return false;
    for (const TRowDefinition& t : *templates)
      if (t.CellCount() != columns) return false;
  }
  const TRowDefinition plain = MakeDefaultRowDefinition(columns);
  for (int32_t k = 0; k < rows; ++k) {
    // The last definition repeats when the list is shorter than the table: with two definitions,
    // four rows take 0, 1, 1, 1.
    const TRowDefinition& def =
        templates ? (*templates)[std::min<size_t>(static_cast<size_t>(k), templates->size() - 1)] : plain;
    if (!AppendRowText(doc, text, def, format, RowEndParFormat(), charCodes)) return false;
  }
  return true;
}

// Spreads count template entries over n positions: first goes to first, last to last, and the
// next-to-last entry fills the surplus in between. With n = 6 and count = 4 the indexes are 0, 1,
// 2, 2, 2, 3.
int32_t TemplateIndexFor(int32_t k, int32_t n, int32_t count) {
  if (count <= 0) return 0;
  // Tested before the last position, so a table of one row or column takes the first entry.
  if (k == 0) return 0;
  if (k == n - 1) return count - 1;
  // With count = 1 the upper limit is -1, which the outer max raises to 0.
  return std::max(0, std::min(k, count - 2));
}

bool AppendTableTextFromTemplate(TDocTables& doc, TMemory& text, int32_t rows, int32_t columns,
                                 const TParFormat& format, const TMemory* charCodes,
                                 const std::vector<TTemplateRow>& templ) {
  if (rows < 1 || columns < 1 || columns > MaxRowCells || templ.empty()) return false;
  // TemplateIndexFor answers 0 even for a count of 0, so a row without cells would otherwise lend
  // its unused first cell.
  for (const TTemplateRow& t : templ)
    if (t.Def.CellCount() < 1) return false;
  const TRowDefinition plain = MakeDefaultRowDefinition(columns);
  const TRowDefinition& first = templ.front().Def;
  const int32_t count = static_cast<int32_t>(templ.size());
  for (int32_t k = 0; k < rows; ++k) {
    const TTemplateRow& t = templ[TemplateIndexFor(k, rows, count)];
    // Starting from the plain definition leaves each cell's right edge undefined; the template's
    // column edges are not taken over.
    TRowDefinition def = plain;
    // Alignment, left position and preferred width come from the first template row for every new
    // row, so the rows agree on them even where the template's rows differ.
    def.Alignment = first.Alignment;
    def.Left = first.Left;
    SetRowPreferredWidth(def, first.PreferredWidth);
    def.Height = t.Def.Height;
    def.Keep = t.Def.Keep;
    def.Header = t.Def.Header;
    std::copy(t.Def.Padding, t.Def.Padding + 4, def.Padding);
    for (int32_t c = 0; c < columns; ++c) {
      // Columns are spread like rows: five columns over three template cells take 0, 1, 1, 1, 2.
      const int32_t tc = TemplateIndexFor(c, columns, t.Def.CellCount());
      const TTableCell& source = t.Def.Cells[tc];
      TTableCell& cell = def.Cells[c];
      std::copy(source.Padding, source.Padding + 4, cell.Padding);
      cell.VertAlign = source.VertAlign;
      std::copy(source.Borders, source.Borders + 4, cell.Borders);
      cell.BgColor = source.BgColor;
      // The cell's paragraph.
      TParFormat cellFormat = format;
      // The format lists may be shorter than the cell count; such a cell keeps the caller's
      // paragraph format.
      if (tc < static_cast<int32_t>(t.CellParFormats.size())) {
        const TParFormat& pf = t.CellParFormats[tc];
        for (int n = 0; n < ParPropCount; ++n)
          if (n != ppPageBreakBefore && n != ppStyle && n != ppOutlineLevel && n != ppList && n != ppListLevel &&
              !ParFormatIsUndefined(pf, n))
            ParFormatCopyProp(cellFormat, pf, n);
        // The loop above can copy the template's own table level, so it is set back to 1
        // afterwards.
        ParFormatSetProp(cellFormat, ppTableLevel, 1);
      }
      if (charCodes) text.AppendMemory(*charCodes);
      if (tc < static_cast<int32_t>(t.CellCharFormats.size())) {
        TCharFormat cf = t.CellCharFormats[tc];
        // Font, size, character style and language are not taken from the template; its other
        // character properties follow the caller's codes.
        for (int n : {cpFont, cpSize, cpCharStyle, cpLanguage}) cf[n] = UndefinedProp;
        AppendCharFormatCodes(text, cf);
      }
      AppendFormatCode(text, icCellEnd, 0);
      AppendParBreakWithFormat(text, cellFormat);
    }
    TTableRow* row = doc.NewTableRow();
    row->Def = def;
    AppendFormatCode(text, icRowEnd, static_cast<int32_t>(row->Handle()));
    AppendParBreakWithFormat(text, RowEndParFormat());
  }
  return true;
}
