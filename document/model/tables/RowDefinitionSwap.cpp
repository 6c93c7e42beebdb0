/*
 * Keeps a change of row definitions as word differences and applies it by swapping. Capture only
 * compares and stores the new words, leaving the rows as they are; the first Exchange puts them
 * in, the next takes them out again. The rows are held by plain pointers, so they must outlive
 * this object.
 */
#include "document/model/tables/RowDefinitionSwap.h"

#include <cassert>

#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"

bool TRowDefinitionSwap::Capture(const std::vector<TTableRow*>& rows, const std::vector<TRowDefinition>& defs) {
  assert(rows.size() == defs.size());
  FRows.clear();
  for (size_t k = 0; k < rows.size() && k < defs.size(); ++k) {
    // One cell count outside 0 to MaxRowCells drops the entries already taken from earlier rows,
    // so no partial change is kept.
    if (defs[k].CellCount() < 0 || defs[k].CellCount() > MaxRowCells) {
      FRows.clear();
      return false;
    }
    TRowWords entry{rows[k], {}};
    for (int32_t i = 0; i < TRowDefinition::WordCount; ++i) {
      const uint32_t w = defs[k].Word(i);
      if (w != rows[k]->Def.Word(i)) entry.Words.push_back({i, w});
    }
    if (!entry.Words.empty()) FRows.push_back(std::move(entry));
  }
  return !FRows.empty();
}

void TRowDefinitionSwap::Exchange(TDocTables& doc) {
  for (TRowWords& entry : FRows) {
    // Both definitions were valid, so the cell count stays within its
    // limit whichever way the words go.
    TRowDefinition& def = entry.Row->Def;
    for (TWord& word : entry.Words) {
      const uint32_t old = def.Word(word.Index);
      def.SetWord(word.Index, word.Value);
      // With 5 in the row and 7 kept, one call leaves 7 in the row and 5 kept, ready for the way
      // back.
      word.Value = old;
    }
  }
  doc.ClearTableCaches();
}

bool TRowDefinitionSwap::Holds(const TTableRow* row) const {
  for (const TRowWords& entry : FRows)
    if (entry.Row == row) return true;
  return false;
}

std::vector<TTableRow*> TRowDefinitionSwap::Rows() const {
  std::vector<TTableRow*> rows;
  rows.reserve(FRows.size());
  for (const TRowWords& entry : FRows) rows.push_back(entry.Row);
  return rows;
}

int32_t TRowDefinitionSwap::WordCount() const {
  int32_t n = 0;
  for (const TRowWords& entry : FRows) n += static_cast<int32_t>(entry.Words.size());
  return n;
}
