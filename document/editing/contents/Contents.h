// Tables of contents and indexes built from the document: the shared steps
// of their generation and the follow-up steps the dispatcher runs after
// them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDoc;
class TField;
class TMemory;
struct TCharFormat;

// The page (1-based) an index entry was found on when its index was made.
struct TIndexEntryPage {
  TField* Field;
  int32_t Page;
};

// An index that pushes its own entries onto other pages is made again, at
// most this many times after the first; the last result stays.
constexpr int MaxIndexRegenerations = 4;

// The index entries with the pages they lie on now (the document laid out
// first), in document order.
std::vector<TIndexEntryPage> CollectIndexEntryPages(TDoc& doc);
// The entries or their pages differ from those the last index generation
// used.
bool IndexEntriesMoved(TDoc& doc);

// The levels of an index entry text: ":" separates them, "::" stands for
// one ":", empty levels at either end are dropped.
std::vector<std::u16string> SplitIndexEntryLevels(std::u16string_view text);

// The table of contents that holds the caret (one position back), whose
// page references the follow-up of a generation brings up to date; nil
// when none.
TField* FindTocAtCaret(TDoc& doc);
