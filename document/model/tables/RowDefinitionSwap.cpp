#include "document/model/tables/RowDefinitionSwap.h"

#include <cassert>
#include <cstring>

#include "document/model/doc/Document.h"
#include "document/model/formats/TableRow.h"

namespace {

constexpr int32_t DefinitionWords = sizeof(TRowDefinition) / 4;
static_assert(sizeof(TRowDefinition) % 4 == 0);

uint32_t WordOf(const TRowDefinition& d, int32_t i) {
  uint32_t w;
  std::memcpy(&w, reinterpret_cast<const uint8_t*>(&d) + 4 * i, 4);
  return w;
}

}  // namespace

bool TRowDefinitionSwap::Capture(const std::vector<TTableRow*>& rows, const std::vector<TRowDefinition>& defs) {
  assert(rows.size() == defs.size());
  FRows.clear();
  for (size_t k = 0; k < rows.size() && k < defs.size(); ++k) {
    if (defs[k].CellCount() < 0 || defs[k].CellCount() > MaxRowCells) {
      FRows.clear();
      return false;
    }
    TRowWords entry{rows[k], {}};
    for (int32_t i = 0; i < DefinitionWords; ++i) {
      const uint32_t w = WordOf(defs[k], i);
      if (w != WordOf(rows[k]->Def, i)) entry.Words.push_back({i, w});
    }
    if (!entry.Words.empty()) FRows.push_back(std::move(entry));
  }
  return !FRows.empty();
}

void TRowDefinitionSwap::Exchange(TDoc& doc) {
  for (TRowWords& entry : FRows) {
    // Both definitions were valid, so the cell count stays within its
    // limit whichever way the words go.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&entry.Row->Def);
    for (TWord& word : entry.Words) {
      uint32_t old;
      std::memcpy(&old, bytes + 4 * word.Index, 4);
      std::memcpy(bytes + 4 * word.Index, &word.Value, 4);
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

int32_t TRowDefinitionSwap::WordCount() const {
  int32_t n = 0;
  for (const TRowWords& entry : FRows) n += static_cast<int32_t>(entry.Words.size());
  return n;
}
