// Pastes onto selected table cells: a copied table's cells onto the
// selected cells (used again from the first when there are more targets),
// lines of text onto the selected cells one per cell, and the content
// pasted again onto each range of a selection, cell by cell inside tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// Gives an acquired fragment back at the end of the scope.
class THeldFragment {
 public:
  explicit THeldFragment(TCompoundFragment* f) : F(f) {}
  ~THeldFragment() { ReleaseFragment(F); }
  THeldFragment(const THeldFragment&) = delete;
  THeldFragment& operator=(const THeldFragment&) = delete;
  TCompoundFragment* const F;
};

TTextRange Ordered(TTextRange r) {
  if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
  return r;
}

int32_t TabsOfPar(TDoc& doc, int32_t par) {
  const TPar& p = *DocCore(doc).GetPar(par);
  int32_t tabs = 0;
  for (int32_t i = 0; i < p.CharCount; ++i) tabs += p.GetChar(i) == chTab ? 1 : 0;
  return tabs;
}

}  // namespace

std::vector<int32_t> TPasteState::KeptCellStarts(bool dropContinuations) {
  std::vector<int32_t> starts;
  if (KeptRanges.empty()) return starts;
  THeldFragment kept(AcquireFragment());
  kept.F->SetCount(0);
  for (const TTextRange& r : KeptRanges) {
    const TTextRange o = Ordered(r);
    kept.F->Add(o.Start.Pos.Par, o.Start.Pos.Offset, o.End.Pos.Par, o.End.Pos.Offset);
  }
  THeldFragment rows(DocTables(Target).SplitRangesByRow(*kept.F));
  if (IsCaretFragment(rows.F)) return starts;
  THeldFragment cells(DocTables(Target).ExpandRangesToCells(*rows.F));
  for (int32_t i = 0; i < cells.F->Count(); ++i) {
    const int32_t p = cells.F->GetItem(i)->Start.Pos.Par;
    if (p < 0 || p >= DocCore(Target).ParCount() || !DocTables(Target).IsTablePar(p) ||
        DocTables(Target).IsRowEndPar(p))
      continue;
    if (dropContinuations && DocTables(Target).IsMergedCellContinuation(p)) continue;
    if (std::find(starts.begin(), starts.end(), p) == starts.end()) starts.push_back(p);
  }
  return starts;
}

void TPasteState::ReplaceCellContents(int32_t cellStart, const TMemory& fragment, int32_t pars) {
  const int32_t cellEnd = DocTables(Target).GetCellEndPar(cellStart);
  const int32_t endLength = DocCore(Target).GetParLength(cellEnd);
  if (cellEnd > cellStart || endLength > 1)
    DocText(Target).DeleteSelection(nullptr, MakePos(cellStart, 0), MakePos(cellEnd, std::max(0, endLength - 1)), 0);
  if (fragment.Length() > 0)
    DocText(Target).InsertFragment(fragment, MakePos(cellStart, 0), pars, DocCore(Target).GetStoryOfPar(cellStart), 0);
  DocTables(Target).ClearTableCaches();
}

// 3390: the copied table's cells, row by row, onto the selected cells; each
// target cell takes the pasted cell's record with its own right edge.
void TPasteState::PasteTableOntoCells() {
  const std::vector<int32_t> targets = KeptCellStarts(false);
  const std::vector<int32_t> rowEnds = CarrierRowEnds();
  if (targets.empty() || rowEnds.empty()) return;
  struct TSourceCell {
    int32_t Start, RowEnd, Index;
  };
  std::vector<TSourceCell> pasted;
  for (int32_t rowEnd : rowEnds) {
    const std::vector<int32_t> starts = CellStartsOfRow(*Carrier, rowEnd);
    for (size_t c = 0; c < starts.size(); ++c) pasted.push_back({starts[c], rowEnd, static_cast<int32_t>(c)});
  }
  if (pasted.empty()) return;
  // Each cell goes on its own.
  DropCarrierFieldsAcrossCells();
  std::unique_ptr<TCarrierMerge> merge;
  size_t round = SIZE_MAX;
  TRowsFormatRequest request;
  for (size_t i = targets.size(); i-- > 0;) {
    const int32_t cellStart = targets[i];
    const TSourceCell& source = pasted[i % pasted.size()];
    if (i / pasted.size() != round) {
      // Content used again is read again: each use brings objects (shapes,
      // fields, notes) of its own.
      if (merge) {
        merge.reset();
        if (!ReadContent() || CarrierRowEnds() != rowEnds) break;
        DropCarrierFieldsAcrossCells();
      }
      merge = std::make_unique<TCarrierMerge>(Target, *Carrier, rowEnds.back());
      round = i / pasted.size();
    }
    // The row's layout, copied once.
    TTableRow* row = DocTables(Target).GetTableRow(cellStart);
    const TTableRow* from = DocTables(*Carrier).GetTableRow(source.RowEnd);
    const int32_t index = DocTables(Target).GetCellIndex(cellStart);
    if (row && from && index < row->Def.CellCount() && source.Index < from->Def.CellCount()) {
      auto at = std::find(request.Rows.begin(), request.Rows.end(), row);
      if (at == request.Rows.end()) {
        request.Rows.push_back(row);
        request.Defs.push_back(row->Def);
        at = request.Rows.end() - 1;
      }
      TRowDefinition& def = request.Defs[static_cast<size_t>(at - request.Rows.begin())];
      TTableCell cell = from->Def.Cells[source.Index];
      cell.RightEdge = def.Cells[index].RightEdge;
      def.Cells[index] = cell;
    }
    const int32_t sourceEnd = DocTables(*Carrier).GetCellEndPar(source.Start);
    std::unique_ptr<TMemory> fragment(NewMemory());
    merge->AppendPars(*fragment, source.Start, sourceEnd - 1);
    merge->AppendText(*fragment, sourceEnd);
    ReplaceCellContents(cellStart, *fragment, sourceEnd - source.Start);
  }
  request.Par = DocTables(Target).GetTableStartPar(targets.front());
  if (!request.Rows.empty() && DocTables(Target).IsTablePar(request.Par)) DocTables(Target).FormatTableRows(request);
  DocLists(Target).MergePastedLists();
}

// 3391: one line (or, when every line holds tabs, one tab-separated part)
// per selected cell, used again from the first when there are more cells;
// each cell keeps its paragraph format.
void TPasteState::PasteTextOntoCells() {
  const std::vector<int32_t> targets = KeptCellStarts(true);
  if (targets.empty()) return;
  if (!PlainText && HasTables) {
    FlattenTables = true;
    if (!ReadContent()) return;
  }
  // The pieces: plain text lines, or carrier paragraphs with a part index.
  struct TPiece {
    std::u16string Text;
    int32_t Par = -1, Part = 0;
  };
  std::vector<TPiece> pieces;
  if (PlainText) {
    const std::vector<std::u16string> lines = SplitLines(PlainContent);
    const bool tabbed =
        std::all_of(lines.begin(), lines.end(), [](const std::u16string& l) { return l.find(u'\t') != l.npos; });
    for (const std::u16string& line : lines) {
      if (!tabbed) {
        pieces.push_back({line});
        continue;
      }
      size_t from = 0;
      for (size_t tab = line.find(u'\t'); tab != line.npos; from = tab + 1, tab = line.find(u'\t', from))
        pieces.push_back({line.substr(from, tab - from)});
      pieces.push_back({line.substr(from)});
    }
  } else if (Carrier) {
    // Each line goes on its own.
    DropCarrierFieldsAcrossPars();
    int32_t count = std::max(1, DocCore(*Carrier).StoryCounts[stMain]);
    // A last paragraph left empty by the content's final mark is no line.
    if (count > 1 && ParHoldsNothing(*Carrier, count - 1)) --count;
    bool tabbed = true;
    for (int32_t p = 0; p < count && tabbed; ++p) tabbed = TabsOfPar(*Carrier, p) > 0;
    for (int32_t p = 0; p < count; ++p) {
      const int32_t parts = tabbed ? TabsOfPar(*Carrier, p) + 1 : 1;
      for (int32_t part = 0; part < parts; ++part) pieces.push_back({std::u16string(), p, tabbed ? part : -1});
    }
  }
  if (pieces.empty()) return;
  std::unique_ptr<TCarrierMerge> merge;
  const int32_t carrierPars = Carrier ? DocCore(*Carrier).ParCount() : 0;
  size_t round = SIZE_MAX;
  for (size_t i = targets.size(); i-- > 0;) {
    const int32_t cellStart = targets[i];
    const TPiece& piece = pieces[i % pieces.size()];
    if (!PlainText && i / pieces.size() != round) {
      // Lines used again are read again: each use brings objects of its own.
      if (merge) {
        merge.reset();
        if (!ReadContent() || !Carrier || DocCore(*Carrier).ParCount() != carrierPars) break;
        DropCarrierFieldsAcrossPars();
      }
      merge = std::make_unique<TCarrierMerge>(Target, *Carrier, pieces.back().Par);
      round = i / pieces.size();
    }
    const TParFormat format = DocCore(Target).GetPar(cellStart)->Format;
    std::unique_ptr<TMemory> fragment(NewMemory());
    if (!PlainText) {
      AppendCharFormatCodes(*fragment, GetDefaultCharFormat());
      if (piece.Part < 0)
        merge->AppendText(*fragment, piece.Par);
      else
        merge->AppendTextPart(*fragment, piece.Par, piece.Part);
    }
    ReplaceCellContents(cellStart, *fragment, 0);
    if (PlainText && !piece.Text.empty()) {
      TPushedMode language(DocCore(Target), mfClipboardLanguage, Data.Source == psClipboard);
      DocFormats(Target).GetTypingFormat(MakePos(cellStart, 0), true);
      DocText(Target).InsertPlainText(piece.Text, MakePos(cellStart, 0), 0);
    }
    if (std::memcmp(&DocCore(Target).GetPar(cellStart)->Format, &format, sizeof format) != 0) {
      TTextRange cell;
      DocTables(Target).GetCellRange(cellStart, cell);
      DocFormats(Target).FormatParagraphs(nullptr, &cell, format);
    }
  }
  DocLists(Target).MergePastedLists();
}

void TPasteState::PasteOverRows() {
  if (KeptRanges.empty()) return;
  const TTextRange r = Ordered(KeptRanges.front());
  const int32_t first = DocTables(Target).GetRowStartPar(r.Start.Pos.Par);
  const int32_t last = DocTables(Target).GetRowEndPar(r.End.Pos.Par);
  DocSelection(Target).ClearSelection(0);
  DocSelection(Target).Caret.Pos = MakePos(first, 0);
  const int32_t before = DocCore(Target).ParCount();
  PasteNewRows();
  const int32_t added = DocCore(Target).ParCount() - before;
  if (added <= 0) return;
  // The old rows, now below the pasted ones, go as rows.
  DocSelection(Target).SetSelection(first + added, 0, last + added, DocCore(Target).GetParLength(last + added), 8);
  DocTables(Target).DeleteCells(dcRows);
  DocSelection(Target).ClearSelection(0);
  DocTables(Target).ClearTableCaches();
}

// The content goes into the target's cell at the selection or the caret,
// its paragraphs made cell paragraphs.
void TPasteState::InsertIntoCell() {
  if (PlainText || IsPicture || !LinkAddress.empty()) {
    InsertNormal();
    return;
  }
  TDoc& c = *Carrier;
  for (int32_t p = 0; p < DocCore(c).ParCount(); ++p) {
    TPar& par = *DocCore(c).GetPar(p);
    if (ParFormatGetProp(par.Format, ppTableLevel) < 1) ParFormatSetProp(par.Format, ppTableLevel, 1);
  }
  std::unique_ptr<TMemory> fragment(NewMemory());
  InsertDocument(Target, c, Result.ParCount, *fragment);
  if (fragment->Length() == 0) return;
  DocText(Target).TypeFragment(*fragment, Result.ParCount, 0);
  DocLists(Target).MergePastedLists();
}

// 3392: from the last range to the first the content is read again and
// pasted over the range.  A range within a table is cut by rows; a part
// inside one cell is replaced, a part over several cells replaces each of
// those cells' contents; the cells' ends stay and tables in the content are
// flattened there.
void TPasteState::PasteSeveralRanges() {
  std::vector<TTextRange> ranges = KeptRanges;
  for (TTextRange& r : ranges) r = Ordered(r);
  std::sort(ranges.begin(), ranges.end(),
            [](const TTextRange& a, const TTextRange& b) { return ComparePos(a.Start.Pos, b.Start.Pos) < 0; });
  Mode = pmPaste;
  // The content as read is used once; later pastes read it again.
  bool fresh = true;
  const auto paste = [&](const TTextRange& r, bool inCell) {
    if (!fresh || (inCell && HasTables && !FlattenTables) || (!inCell && FlattenTables)) {
      FlattenTables = inCell;
      if (!ReadContent()) return false;
    }
    fresh = false;
    DocSelection(Target).SetSelection(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset, 8);
    // The caret stands at the range too: an empty part (the end mark of an
    // empty cell) takes the content where the caret is, and a caret left
    // behind the cell's mark would take it out of the table.
    DocSelection(Target).Caret.Pos = r.End.Pos;
    if (inCell)
      InsertIntoCell();
    else
      InsertNormal();
    DocSelection(Target).ClearSelection(0);
    return true;
  };
  for (size_t i = ranges.size(); i-- > 0;) {
    const TTextRange& r = ranges[i];
    if (r.Start.Pos.Par < 0 || r.End.Pos.Par >= DocCore(Target).ParCount()) continue;
    const int32_t lastPar =
        r.End.Pos.Offset == 0 && r.End.Pos.Par > r.Start.Pos.Par ? r.End.Pos.Par - 1 : r.End.Pos.Par;
    if (!DocTables(Target).IsTablePar(r.Start.Pos.Par) || !DocTables(Target).InSameTable(r.Start.Pos.Par, lastPar)) {
      if (!paste(r, false)) return;
      continue;
    }
    // Within a table: the parts by row, widened to cells where they cross.
    std::vector<TTextRange> parts;
    {
      THeldFragment one(FragmentFromRange(r));
      THeldFragment rows(DocTables(Target).SplitRangesByRow(*one.F));
      if (IsCaretFragment(rows.F)) continue;
      for (int32_t k = 0; k < rows.F->Count(); ++k) {
        TTextRange part = Ordered(*rows.F->GetItem(k));
        if (DocTables(Target).InSameCell(part.Start.Pos.Par, part.End.Pos.Par)) {
          // The cell's end mark stays.
          const int32_t cellEnd = DocTables(Target).GetCellEndPar(part.Start.Pos.Par);
          if (part.End.Pos.Par == cellEnd)
            part.End.Pos.Offset = std::min(part.End.Pos.Offset, std::max(0, DocCore(Target).GetParLength(cellEnd) - 1));
          parts.push_back(part);
          continue;
        }
        for (int32_t p = DocTables(Target).GetCellStartPar(part.Start.Pos.Par);
             p <= part.End.Pos.Par && p < DocCore(Target).ParCount();) {
          const int32_t cellEnd = DocTables(Target).GetCellEndPar(p);
          if (!DocTables(Target).IsRowEndPar(p) && !DocTables(Target).IsMergedCellContinuation(p)) {
            TTextRange cell{};
            cell.Start.Pos = MakePos(p, 0);
            cell.End.Pos = MakePos(cellEnd, std::max(0, DocCore(Target).GetParLength(cellEnd) - 1));
            parts.push_back(cell);
          }
          p = std::max(p + 1, cellEnd + 1);
        }
      }
    }
    for (size_t k = parts.size(); k-- > 0;)
      if (!paste(parts[k], true)) return;
  }
}
