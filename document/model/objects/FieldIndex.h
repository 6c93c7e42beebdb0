// The document's derived index of its fields: the fields in the order of
// their start marks, the bookmark names (in document order and sorted
// without regard to case), the locked fields and their ranges, and the
// index-entry list.  Rebuilt from the marks by TDoc::RebuildFieldIndex.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TCompoundFragment;
class TField;

struct TFieldIndexState {
  TFieldIndexState();
  ~TFieldIndexState();
  TFieldIndexState(const TFieldIndexState&) = delete;
  TFieldIndexState& operator=(const TFieldIndexState&) = delete;

  std::vector<TField*> Fields;
  std::vector<TField*> Bookmarks;        // not hidden, document order
  std::vector<TField*> SortedBookmarks;  // by name, case ignored
  std::vector<TField*> LockedFields;
  TCompoundFragment* LockedRanges;
  TCompoundFragment* NormalizedLockedRanges;
  std::vector<TField*> IndexEntries;
  // Paragraphs whose mark positions may have moved; PartialFirst INT32_MIN:
  // everything.
  int32_t PartialFirst = INT32_MIN;
  int32_t PartialLast = INT32_MAX;
};
