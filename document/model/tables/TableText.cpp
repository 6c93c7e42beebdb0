#include "document/model/tables/TableText.h"

#include <algorithm>

#include "document/model/doc/Document.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

TRowDefinition MakeDefaultRowDefinition(int32_t cells) {
  TRowDefinition d{};
  d.PreferredWidth = 5000;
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
  for (int32_t c = 0; c < cells; ++c)
    if (!d.AddCell(cell)) break;
  return d;
}

TParFormat MakeNewTableParFormat(const TParFormat& pointFormat) {
  TParFormat f = pointFormat;
  ParFormatSetProp(f, ppKeepWithNext, 0);
  ParFormatSetProp(f, ppKeepTogether, 0);
  ParFormatSetProp(f, ppPageBreakBefore, 0);
  ParFormatSetProp(f, ppTableLevel, 1);
  return f;
}

bool AppendRowText(TDoc& doc, TMemory& text, const TRowDefinition& def, const TParFormat& cellFormat,
                   const TParFormat& rowEndFormat, const TMemory* charCodes) {
  if (def.CellCount() < 1) return false;
  for (int32_t c = 0; c < def.CellCount(); ++c) {
    if (charCodes) text.AppendMemory(*charCodes);
    AppendFormatCode(text, icCellEnd, 0);
    AppendParBreakWithFormat(text, cellFormat);
  }
  TTableRow* row = doc.NewTableRow();
  row->Def = def;
  AppendFormatCode(text, icRowEnd, static_cast<int32_t>(row->Handle()));
  AppendParBreakWithFormat(text, rowEndFormat);
  return true;
}

bool AppendTableText(TDoc& doc, TMemory& text, int32_t rows, int32_t columns, const TParFormat& format,
                     const TMemory* charCodes, const std::vector<TRowDefinition>* templates) {
  if (rows < 1 || columns < 1 || columns > MaxRowCells) return false;
  if (templates) {
    if (templates->empty()) return false;
    for (const TRowDefinition& t : *templates)
      if (t.CellCount() != columns) return false;
  }
  const TRowDefinition plain = MakeDefaultRowDefinition(columns);
  for (int32_t k = 0; k < rows; ++k) {
    const TRowDefinition& def =
        templates ? (*templates)[std::min<size_t>(static_cast<size_t>(k), templates->size() - 1)] : plain;
    if (!AppendRowText(doc, text, def, format, format, charCodes)) return false;
  }
  return true;
}

void AppendLeadingFormatCodes(const TDoc& doc, int32_t par, TMemory& codes) {
  const TMemory& text = *doc.GetPar(par)->Text;
  const uint8_t* p = text.Data();
  const uint8_t* end = p + text.Length();
  while (p < end && IsCodeAt(p) && IsFormatCode(CodeAt(p))) {
    codes.AppendBytes(p, InlineCodeSize);
    p += InlineCodeSize;
  }
}
