// The data of a change of row definitions as an undo step keeps: the rows
// and, per row, only the 32-bit words of the definition that differ between
// the old and the new one.  Exchanging swaps them, so the same call undoes
// and redoes the change.
#pragma once
#include <cstdint>
#include <vector>

class TDocTables;
class TTableRow;
struct TRowDefinition;

class TRowDefinitionSwap {
 public:
  // Takes the differences between each row's definition and its new one;
  // false when every new definition equals the current one byte for byte
  // (nothing is kept then).  The lists have the same length.
  [[nodiscard]] bool Capture(const std::vector<TTableRow*>& rows, const std::vector<TRowDefinition>& defs);
  // Swaps the kept words with the rows' words and empties the document's
  // table caches.
  void Exchange(TDocTables& doc);
  // The row is one of those whose words are kept.
  bool Holds(const TTableRow* row) const;
  // The rows whose words are kept, in the order they were captured.
  std::vector<TTableRow*> Rows() const;
  // The number of words kept, over all rows.
  int32_t WordCount() const;

 private:
  struct TWord {
    int32_t Index;
    uint32_t Value;
  };
  struct TRowWords {
    TTableRow* Row;
    std::vector<TWord> Words;
  };
  std::vector<TRowWords> FRows;
};
