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
struct TTextRange;
struct TTOC_Options;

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

// The styles TOC Title and TOC 9 to TOC 1 are redefined each from the first
// paragraph of the range that has it (a table whose look the user changed
// keeps that look when it is made again); inside an open operation.
void UpdateTocStyles(TDoc& doc, const TTextRange& range);
// The page-number options a table of contents shows in its first entry of
// the range: the right tab and its leader, and whether it has page
// references at all.
void ReadTocEntryOptions(TDoc& doc, const TTextRange& range, TTOC_Options& options);
// The outline level (0 to 8, 9 body text) of paragraphs first to last:
// through the Heading styles, a style of the same family for the level, or
// as direct paragraph formatting; inside an open operation.
void SetOutlineLevel(TDoc& doc, int32_t first, int32_t last, int32_t level);
