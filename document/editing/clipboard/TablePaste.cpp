// Table pastes: content copied as rows goes in as new rows, a block of
// cells as cells or new columns, anything else into the caret's cell as
// its contents.  Every check that can refuse runs before the first change.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/tables/TableEditing.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// The rows of a table: the row-end paragraph of each, in order.
std::vector<int32_t> RowEndsOfTable(TDoc& doc, int32_t par) {
  std::vector<int32_t> ends;
  if (par < 0 || par >= DocCore(doc).ParCount() || !DocTables(doc).IsTablePar(par)) return ends;
  for (int32_t p = DocTables(doc).GetTableStartPar(par), last = DocTables(doc).GetTableEndPar(par); p <= last; ++p)
    if (DocTables(doc).IsRowEndPar(p)) ends.push_back(p);
  return ends;
}

int32_t CellLeftEdge(const TRowDefinition& def, int32_t cell) {
  return cell <= 0 ? def.Left : def.Cells[cell - 1].RightEdge;
}

// The index of the first cell whose right edge lies beyond x; the count
// when none does.
int32_t ColumnIndexAt(const TRowDefinition& def, int32_t x) {
  for (int32_t i = 0; i < def.CellCount(); ++i)
    if (def.Cells[i].RightEdge > x) return i;
  return def.CellCount();
}

int32_t CellWidth(const TRowDefinition& def, int32_t cell) {
  return def.Cells[cell].RightEdge - CellLeftEdge(def, cell);
}

}  // namespace

std::vector<int32_t> CellStartsOfRow(TDoc& doc, int32_t rowEnd) {
  std::vector<int32_t> starts;
  for (int32_t p = DocTables(doc).GetRowStartPar(rowEnd); p < rowEnd;) {
    starts.push_back(p);
    p = std::max(p + 1, DocTables(doc).GetCellEndPar(p) + 1);
  }
  return starts;
}

std::vector<int32_t> TPasteState::CarrierRowEnds() {
  if (!Carrier || !DocTables(*Carrier).IsTablePar(0)) return {};
  return RowEndsOfTable(*Carrier, 0);
}

namespace {

// The carrier's fields and bookmarks whose marks lie in two pieces (piece
// gives a paragraph's) lose their marks; their text stays.
template <class TPiece>
void DropFieldsAcross(TDoc& doc, TPiece piece) {
  TDocFields& fields = DocFields(doc);
  fields.RebuildFieldIndex();
  std::vector<TField*> across;
  for (TField* f : fields.FieldIndex->Fields)
    if (piece(f->Range.Start.Pos.Par) != piece(f->Range.End.Pos.Par)) across.push_back(f);
  for (TField* f : across) fields.RemoveField(f);
  if (!across.empty()) fields.RebuildFieldIndex();
}

}  // namespace

void TPasteState::DropCarrierFieldsAcrossCells() {
  if (!Carrier) return;
  TDocTables& tables = DocTables(*Carrier);
  DropFieldsAcross(*Carrier, [&tables](int32_t par) { return tables.IsTablePar(par) ? tables.GetCellEndPar(par) : -1; });
}

void TPasteState::DropCarrierFieldsAcrossPars() {
  if (Carrier) DropFieldsAcross(*Carrier, [](int32_t par) { return par; });
}

void TPasteState::AddRowsBelowTable(int32_t tablePar, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const std::vector<int32_t> ends = RowEndsOfTable(Target, tablePar);
    if (ends.empty()) return;
    std::unique_ptr<TMemory> text(NewMemory());
    if (!DocTables(Target).BuildAppendedRowText(ends.back(), *text)) return;
    const int story = DocCore(Target).GetStoryOfPar(ends.back());
    (new TInsDelOperation(Target, story, MakePos(ends.back() + 1, 0), *text))->ExecuteAndRecord();
    DocTables(Target).ClearTableCaches();
  }
}

// 3381: the rows go in before the caret's row.
void TPasteState::PasteNewRows() {
  const int32_t rowStart = DocTables(Target).GetRowStartPar(DocSelection(Target).Caret.Pos.Par);
  const TTextPos at = MakePos(rowStart, 0);
  DocFormats(Target).GetTypingFormat(at, true);
  std::unique_ptr<TMemory> fragment(NewMemory());
  InsertDocument(Target, *Carrier, Result.ParCount, *fragment);
  if (fragment->Length() == 0) return;
  DocText(Target).InsertFragment(*fragment, at, Result.ParCount, DocCore(Target).GetStoryOfPar(rowStart), 0);
  DocTables(Target).ClearTableCaches();
  DocLists(Target).MergePastedLists();
}

// 3384: the content, its tables flattened, goes into the caret's cell.
void TPasteState::PasteCellContents() {
  if (HasTables) {
    FlattenTables = true;
    if (!ReadContent()) return;
  }
  if (!PlainText && Carrier && DocTables(Target).IsRowEndPar(DocSelection(Target).Caret.Pos.Par))
    DocSelection(Target).Caret.Pos = DocTables(Target).GetPosPastRowEnd(DocSelection(Target).Caret.Pos);
  if (!PlainText && Carrier && !DocTables(Target).IsTablePar(DocSelection(Target).Caret.Pos.Par)) {
    std::unique_ptr<TMemory> fragment(NewMemory());
    InsertDocument(Target, *Carrier, Result.ParCount, *fragment);
    if (fragment->Length() == 0) return;
    DocText(Target).TypeFragment(*fragment, Result.ParCount, 0);
    DocLists(Target).MergePastedLists();
    return;
  }
  InsertIntoCell();
}

// 3382: the pasted rows' cells become new cells before the caret's column
// in the table's rows from the top; missing rows are added first.
void TPasteState::PasteNewColumns() {
  const std::vector<int32_t> pasted = CarrierRowEnds();
  if (pasted.empty()) return;
  DropCarrierFieldsAcrossCells();
  const int32_t caretPar = DocSelection(Target).Caret.Pos.Par;
  std::vector<int32_t> rows = RowEndsOfTable(Target, caretPar);
  if (rows.empty()) return;
  // The table's first paragraph keeps its index: the paste changes its rows
  // only.
  const int32_t tableStart = DocTables(Target).GetTableStartPar(caretPar);
  // Every row that gets cells, the added ones (copies of the last row)
  // included, stays within the limit.
  for (size_t i = 0; i < pasted.size(); ++i) {
    const TTableRow* p = DocTables(*Carrier).GetTableRow(pasted[i]);
    const TTableRow* t = DocTables(Target).GetTableRow(rows[std::min(i, rows.size() - 1)]);
    if (!p || !t) return;
    if (t->Def.CellCount() + p->Def.CellCount() > MaxCellsPerRow) {
      ShowColumnLimitMessage();
      return;
    }
  }
  const TTableRow* first = DocTables(Target).GetTableRow(rows.front());
  const int32_t caretCell = DocTables(Target).GetCellIndex(caretPar);
  const int32_t x = CellLeftEdge(first->Def, std::min(caretCell, first->Def.CellCount()));
  if (rows.size() < pasted.size()) {
    AddRowsBelowTable(caretPar, static_cast<int32_t>(pasted.size() - rows.size()));
    rows = RowEndsOfTable(Target, caretPar);
  }
  TCarrierMerge merge(Target, *Carrier, pasted.back());
  TRowsFormatRequest request;
  // From the last row up, so that the paragraphs above keep their indexes.
  for (size_t i = pasted.size(); i-- > 0;) {
    const int32_t rowEnd = rows[i];
    TTableRow* row = DocTables(Target).GetTableRow(rowEnd);
    const TTableRow* from = DocTables(*Carrier).GetTableRow(pasted[i]);
    if (!row || !from) continue;
    TRowDefinition def = row->Def;
    int32_t index = 0;
    if (def.Left < x) {
      for (int32_t c = 0; c < def.CellCount(); ++c)
        if (def.Cells[c].RightEdge >= x) {
          index = c + 1;
          break;
        }
    }
    // Text: the pasted cells go in at the start of the cell at the index.
    const std::vector<int32_t> starts = CellStartsOfRow(Target, rowEnd);
    const int32_t atPar = index < static_cast<int32_t>(starts.size()) ? starts[static_cast<size_t>(index)] : rowEnd;
    const int32_t pastedStart = DocTables(*Carrier).GetRowStartPar(pasted[i]);
    std::unique_ptr<TMemory> fragment(NewMemory());
    merge.AppendPars(*fragment, pastedStart, pasted[i] - 1);
    // Layout: the cells from the index move right by the pasted width.
    int32_t width = 0;
    for (int32_t c = 0; c < from->Def.CellCount(); ++c) width += CellWidth(from->Def, c);
    for (int32_t c = index; c < def.CellCount(); ++c) def.Cells[c].RightEdge += width;
    int32_t edge = CellLeftEdge(def, index);
    for (int32_t c = 0; c < from->Def.CellCount(); ++c) {
      TTableCell cell = from->Def.Cells[c];
      edge += CellWidth(from->Def, c);
      cell.RightEdge = edge;
      if (!def.InsertCell(index + c, cell)) break;
    }
    DocText(Target).InsertFragment(*fragment, MakePos(atPar, 0), pasted[i] - pastedStart,
                                   DocCore(Target).GetStoryOfPar(atPar), 0);
    DocTables(Target).ClearTableCaches();
    request.Rows.push_back(row);
    request.Defs.push_back(def);
  }
  request.Par = tableStart;
  DocTables(Target).FormatTableRows(request);
  DocLists(Target).MergePastedLists();
}

// 3383: the pasted cells take the place of the cells from the caret's
// column in the rows from the caret's row down; rows missing below the
// table are added and rows that are too short get cells at their end.
void TPasteState::PasteCells() {
  const std::vector<int32_t> pasted = CarrierRowEnds();
  if (pasted.empty()) return;
  DropCarrierFieldsAcrossCells();
  const int32_t caretPar = DocSelection(Target).Caret.Pos.Par;
  std::vector<int32_t> rows = RowEndsOfTable(Target, caretPar);
  if (rows.empty()) return;
  // The table's first paragraph keeps its index: the paste changes the
  // rows from the caret's down (the overwritten cells may hold fewer
  // paragraphs afterwards, and the caret's index may then lie past the
  // table).
  const int32_t tableStart = DocTables(Target).GetTableStartPar(caretPar);
  const int32_t caretRowEnd = DocTables(Target).GetRowEndPar(caretPar);
  const size_t caretRow = static_cast<size_t>(std::find(rows.begin(), rows.end(), caretRowEnd) - rows.begin());
  if (caretRow >= rows.size()) return;
  int32_t left = 0, right = 0;
  DocTables(Target).GetCellXBounds(caretPar, left, right);
  const int32_t x = left;
  // The limit, for the rows there are and for those a paste adds below the
  // table (copies of its last row), before anything changes.
  for (size_t i = 0; i < pasted.size(); ++i) {
    const size_t r = caretRow + i;
    const TTableRow* t = DocTables(Target).GetTableRow(rows[std::min(r, rows.size() - 1)]);
    const TTableRow* p = DocTables(*Carrier).GetTableRow(pasted[i]);
    if (!t || !p) return;
    const int32_t cells =
        std::min(static_cast<int32_t>(CellStartsOfRow(*Carrier, pasted[i]).size()), p->Def.CellCount());
    if (ColumnIndexAt(t->Def, x) + cells > MaxCellsPerRow) {
      ShowColumnLimitMessage();
      return;
    }
  }
  if (caretRow + pasted.size() > rows.size()) {
    AddRowsBelowTable(caretPar, static_cast<int32_t>(caretRow + pasted.size() - rows.size()));
    rows = RowEndsOfTable(Target, caretPar);
  }
  TCarrierMerge merge(Target, *Carrier, pasted.back());
  TRowsFormatRequest request;
  for (size_t i = pasted.size(); i-- > 0;) {
    const int32_t rowEnd = rows[caretRow + i];
    TTableRow* row = DocTables(Target).GetTableRow(rowEnd);
    const TTableRow* from = DocTables(*Carrier).GetTableRow(pasted[i]);
    if (!row || !from) continue;
    TRowDefinition def = row->Def;
    const int32_t rowStart = DocTables(Target).GetRowStartPar(rowEnd);
    const int32_t d = ColumnIndexAt(def, x);
    const std::vector<int32_t> pastedStarts = CellStartsOfRow(*Carrier, pasted[i]);
    // The cells the text holds (a row record may describe more).
    const int32_t k = std::min(static_cast<int32_t>(pastedStarts.size()), from->Def.CellCount());
    std::vector<int32_t> starts = CellStartsOfRow(Target, rowEnd);
    const int32_t have = static_cast<int32_t>(starts.size());
    // New cells at the end of a short row, with the pasted cells' widths.
    if (d + k > have) {
      std::unique_ptr<TMemory> fragment(NewMemory());
      for (int32_t c = std::max(have, d); c < d + k; ++c) {
        const int32_t src = pastedStarts[static_cast<size_t>(c - d)];
        merge.AppendPars(*fragment, src, DocTables(*Carrier).GetCellEndPar(src));
      }
      int32_t pars = 0;
      for (int32_t c = std::max(have, d); c < d + k; ++c) {
        const int32_t src = pastedStarts[static_cast<size_t>(c - d)];
        pars += DocTables(*Carrier).GetCellEndPar(src) - src + 1;
      }
      DocText(Target).InsertFragment(*fragment, MakePos(rowEnd, 0), pars, DocCore(Target).GetStoryOfPar(rowEnd), 0);
      DocTables(Target).ClearTableCaches();
      int32_t edge = CellLeftEdge(def, def.CellCount());
      for (int32_t c = std::max(have, d); c < d + k; ++c) {
        TTableCell cell = from->Def.Cells[c - d];
        edge += CellWidth(from->Def, c - d);
        cell.RightEdge = edge;
        if (!def.AddCell(cell)) break;
      }
    }
    // The overwritten cells, from the last: their contents go, the pasted
    // cell's contents come (merged into the cell's own end).
    const int32_t overwritten = std::min(d + k, have);
    for (int32_t c = overwritten - 1; c >= d; --c) {
      const int32_t cellStart =
          CellStartsOfRow(Target, DocTables(Target).GetRowEndPar(rowStart))[static_cast<size_t>(c)];
      const int32_t cellEnd = DocTables(Target).GetCellEndPar(cellStart);
      const int32_t endLength = DocCore(Target).GetParLength(cellEnd);
      if (cellEnd > cellStart || endLength > 1)
        DocText(Target).DeleteSelection(nullptr, MakePos(cellStart, 0), MakePos(cellEnd, std::max(0, endLength - 1)),
                                        0);
      const int32_t src = pastedStarts[static_cast<size_t>(c - d)];
      const int32_t srcEnd = DocTables(*Carrier).GetCellEndPar(src);
      std::unique_ptr<TMemory> fragment(NewMemory());
      merge.AppendPars(*fragment, src, srcEnd - 1);
      merge.AppendText(*fragment, srcEnd);
      DocText(Target).InsertFragment(*fragment, MakePos(cellStart, 0), srcEnd - src,
                                     DocCore(Target).GetStoryOfPar(cellStart), 0);
      DocTables(Target).ClearTableCaches();
      TTableCell cell = from->Def.Cells[c - d];
      cell.RightEdge = def.Cells[c].RightEdge;
      def.Cells[c] = cell;
    }
    request.Rows.push_back(row);
    request.Defs.push_back(def);
  }
  request.Par = tableStart;
  DocTables(Target).FormatTableRows(request);
  DocLists(Target).MergePastedLists();
}
