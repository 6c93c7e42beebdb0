// What a document keeps for the features that show or pick text by what it
// looks like or says: the formatting-run tables (runs of equal character
// properties, paragraph properties and special characters), the range
// preview of the navigation panes and the occurrence highlight of the
// selected word.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"
#include "platform/base/Types.h"

class TCompoundFragment;
class TDoc;

// The formatting-run tables.
constexpr int frCharacter = 0, frParagraph = 1, frSpecial = 2;
// Special-character kinds of the third table besides the break and object
// kinds: an inline horizontal rule.
constexpr int32_t skHorizontalRule = 1000;

// One value of one property and the ranges that have it.
struct TRunEntry {
  int32_t Id = 0;
  int32_t Value = 0;
  // Left indent: the first-line indent of the entry's first paragraph; line
  // spacing: its spacing rule.
  int32_t ExtraKey = 0;
  TCompoundFragment* Fragment = nullptr;  // owned
};

class TRevealedFormatting {
 public:
  TRevealedFormatting() = default;
  ~TRevealedFormatting();
  TRevealedFormatting(const TRevealedFormatting&) = delete;
  TRevealedFormatting& operator=(const TRevealedFormatting&) = delete;
  // Releases every entry's fragment.
  void Clear();
  // The entry of a property and value (and extra key when asked); nil when
  // none.  Entries are found through an index of property and value, so a
  // document with thousands of distinct formats is collected in linear
  // time; entries appended to the list are indexed on the next search.
  TRunEntry* Find(int32_t id, int32_t value, const int32_t* extraKey = nullptr);
  std::vector<TRunEntry> Entries;

 private:
  // Property and value -> the first and last entries' indexes, and each
  // entry's next entry of the same pair (-1 ends).
  std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> FFirst;
  std::vector<int32_t> FNext;
};

// Bits of the general flags that steer the Reveal pane: it keeps its
// recorded fragment instead of following the selection; it shows direct
// formatting only.
constexpr uint32_t gfRevealKeepsFragment = 0x20;
constexpr uint32_t gfRevealDirectOnly = 0x40;

struct TFormatRunState {
  TFormatRunState();
  ~TFormatRunState();
  TFormatRunState(const TFormatRunState&) = delete;
  TFormatRunState& operator=(const TFormatRunState&) = delete;

  TRevealedFormatting Tables[3];
  // The fragment collected last (nil: none).
  TCompoundFragment* Recorded = nullptr;
  // One range per table the collected fragment touches.
  std::vector<TTextRange> TablesTouched;
  // The properties whose single run covers the whole collected fragment.
  TCharFormat CharSummary{};
  TParFormat ParSummary{};
  // The Reveal pane's fragment lists shown expanded (their keys) and its
  // scroll position (first line shown) over this document.
  std::vector<std::string> RevealExpanded;
  int32_t RevealTopLine = 0;
  // Comparing the formatting of two fragments: 0 none, 1 waiting for the
  // first fragment, 2 waiting for the second, 3 showing the comparison;
  // the two recorded fragments (nil until needed).
  uint8_t CompareState = 0;
  TCompoundFragment* Compared[2] = {nullptr, nullptr};

  // Range preview.
  TCompoundFragment* PreviewFragment;
  TCaretPos SavedCaret{};
  TCompoundFragment* SavedSelection;
  TPoint SavedOrigin{};
  uint8_t PreviewState = 0;  // 0 none, 1 begun, 2 to 6 shown
  bool WantsSpecialSymbols = false;
  bool SymbolsAtStart = false;
  uint32_t PreviewStamp = 0;

  // Occurrence highlight: -1 idle, -2 finished, else the next paragraph.
  int32_t ScanState = -1;
  int32_t ScanEnd = -1;
  uint32_t ScanStamp = 0;
  uint32_t CounterStamp = 0x80000000;
  int32_t Counter = 0;
  std::u16string SearchText;
  TCompoundFragment* Occurrences;
  // While layer 2 is swapped in: the occurrence that is the selection
  // itself (empty when none).
  TTextRange OccurrenceHidden{};
  // The selection while layer 1 or 3 is swapped in.
  TCompoundFragment* LayerSaved;
  // The text Spotlight lit at the last caret refresh.
  TTextRange SpotlightRange{};
};

// The state of a document, made when first needed.
TFormatRunState& FormatRunState(TDoc& doc);

// The View option bit of special symbols (command 6000 "Special symbols").
constexpr uint32_t vfSpecialSymbols = 0x40;
// The edit flag that switches "Highlight instances of selected text" off.
constexpr uint32_t efNoOccurrenceHighlight = 0x10000;
// Occurrence highlight: the selection longest to look for, in characters.
constexpr int32_t MaxOccurrenceTextLength = 1024;

// One slice of the occurrence scan (the main window's idle work): matches
// paragraphs until none remains or the budget in milliseconds is spent (0:
// no limit).  True while paragraphs remain.
bool StepOccurrenceScan(TDoc& doc, uint32_t budgetMs);
// The occurrences painted over the text: those of a finished scan that
// found two or more, while one range is selected (nil: none).
const TCompoundFragment* ShownOccurrences(TDoc& doc);
// The matcher of one paragraph of the scan: adds the occurrences of the
// search text (in find-code form) in the paragraph to the fragment; true
// when it did the paragraph.  Find and replace fills it with the search
// engine (loose or exact as its option says); without it the scan compares
// the find-code text exactly.
using TOccurrenceMatcher = bool (*)(TDoc& doc, int32_t par, const std::u16string& text, TCompoundFragment& found);
void SetOccurrenceMatcher(TOccurrenceMatcher matcher);  // nil: none
