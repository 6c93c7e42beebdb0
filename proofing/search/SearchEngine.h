// The search engine: where the compiled find pattern matches in a document
// and whether the text there carries the formats the search asks for.  A
// backtracking matcher tries the pattern at one position (lazy repetitions
// take as few as allowed first, greedy ones as many as they can), and
// SearchFrom walks candidate positions forward or backward through the
// search scope and reports the first match.
//
// The work of one attempt and of one walk is bounded: a pattern whose
// repetitions would backtrack without end gives up at that place instead of
// hanging (the context's Control.TooComplex tells the caller).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/TextPositions.h"
#include "proofing/search/SearchPattern.h"

class TDoc;

// The search option bits.
constexpr uint8_t soExactMatch = 1;
constexpr uint8_t soWholeWords = 2;
constexpr uint8_t soBackward = 4;
constexpr uint8_t soWildcards = 8;

// A highlight criterion met by every highlight but none.
constexpr int32_t AnyHighlight = static_cast<int32_t>(0xFE000000);
constexpr int32_t NoHighlight = static_cast<int32_t>(0xFF000000);

// Format criteria: properties at their undefined markers and an empty style
// name are no criterion.
struct TFindFormat {
  TCharFormat CharFormat{};
  TParFormat ParFormat{};
  std::u16string StyleName;

  TFindFormat() { Clear(); }
  void Clear();
  bool IsEmpty() const { return !HasCharCriteria() && !HasParCriteria(); }
  bool HasCharCriteria() const;
  // Paragraph properties or a style.
  bool HasParCriteria() const;
};

struct TSearchResult {
  bool Found = false;
  // The selected part of the match (the middle part of a split pattern).
  TTextPos Start{};
  TTextPos End{};
  // End when found, else where the walk stopped.
  TTextPos Next{};
};

// The search state each document keeps.
struct TDocSearchState {
  // The ranges a search may match in, and what they are: 0 the whole
  // document, 1 the selection, 2 the rest of the document after the
  // selection.
  TCompoundFragment SearchScope;
  uint8_t ScopeState = 0;
  // The selection is a match the current search found.
  uint8_t FoundFlag = 0;
  // The whole last match, context parts included.
  TTextRange LastFoundMatch{};
  // The find pane: 1 when the results belong to the find bar's current
  // text; the selected part of every hit and its whole match, in document
  // order; one result line per hit; the paragraph the search goes on from
  // (-1 when the document is done).
  uint8_t FindPaneState = 0;
  TCompoundFragment FindPaneHits;
  std::vector<TTextRange> FindPaneMatches;
  std::vector<std::u16string> FindPaneLines;
  int32_t FindPaneNextPar = 0;
  // The other occurrences of the selected text: the paragraph the idle
  // work goes on with (-1 off, -2 done), the text and what was found.
  int32_t HighlightNextPar = -1;
  std::u16string HighlightText;
  TCompoundFragment HighlightRanges;
  // Forgets the find pane's results; the search starts again at the top.
  void ResetFindPane();
};
TDocSearchState& SearchStateOf(TDoc& doc);

// Cancelling and the bounds of the work.
struct TSearchControl {
  // Set (by Esc while a search runs) to stop the search.
  bool Cancel = false;
  // A search command is running (Esc cancels it).
  bool Searching = false;
  // Background searches switch the polling off.
  bool PollingOff = false;
  uint32_t LastPollTick = 0;
  // Lets pending messages run (the Esc hot key sets Cancel); nil: nothing.
  void (*Poll)() = nullptr;
  // Steps one attempt at one position and one walk may take.
  int64_t AttemptBudget = 2'000'000;
  int64_t WalkBudget = 40'000'000;
  // The last walk gave up because the pattern needed too much work.
  bool TooComplex = false;
};

// What one search works with: the compiled patterns, the cancelling and the
// bounds of the work, and the whole last match.  The program's find and
// replace (TFindReplace) holds the one its commands use; a tool or a test
// holds its own.
struct TSearchContext {
  TSearchPatterns Patterns;
  // The format criteria of the search and the format given to replaced
  // text.
  TFindFormat FindCriteria;
  TFindFormat ReplaceCriteria;
  TSearchControl Control;
  // The whole last match SearchFrom found, context parts included.
  TTextRange LastMatch{};
};

// Character comparison of a pattern code with a document character (codes
// 26 and 27, the note marks, need the document and are not decided here).
bool CompareChars(char16_t patternCode, char16_t documentChar, bool exact);

// True when the position may be part of a match (always for a whole
// document without collapsed headings).
bool InSearchScope(TDoc& doc, const TTextPos& pos);

// Walks from start (forward or backward by the options) and looks for the
// context's compiled find pattern.  timeLimit: a tick count at which a forward walk
// stops (0: none); limit: a backward walk finds no match that ends after
// it.  Progress reporting is the caller's.
void SearchFrom(TSearchContext& context, TDoc& doc, TTextPos& start, TSearchResult& result, uint8_t options,
                uint32_t timeLimit, const TTextPos& limit);
