// Word completion: the completions offered for the text just typed, from
// the words and phrases a spellchecker has collected, ranked by the words
// typed before them, by their use near the caret and by their use counts;
// and the collection of typed words and phrases.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDoc;
class TSpellchecker;
class TVizavErizData;
struct TTextRun;

struct TCompletion {
  std::u16string Text;
  int32_t Score = 0;
  int32_t Uses = 0;  // the collected entry's use count
};

// What the completions are computed from.
struct TCompletionQuery {
  // The paragraph's text before the caret.
  std::u16string Before;
  int32_t Language = 1033;
  // The least number of characters a completion must add.
  int32_t MinAdded = 2;
  // The prefix starts a sentence (nil: when it starts the paragraph or
  // follows ".", "!" or "?" and spaces).
  std::function<bool(size_t prefixStart)> SentenceStart;
  // Whether a word is correct (the plural and singular forms after
  // determiners); nil: forms are not changed.
  std::function<bool(const std::u16string&)> IsCorrect;
  // The texts of the paragraphs near the caret, nearest first: false when
  // there are no more.  The scan stops after ScanMs of the tick clock.
  std::function<bool(size_t index, std::u16string& text)> NearbyParagraph;
  // The forms of a completion: of three or more, those that share a form
  // with a better one (and are written in the same case shape) follow it.
  // nil: no grouping.
  std::function<void(const std::u16string&, std::vector<std::u16string>&)> Forms;
  // The case shape of a completion as the dictionary writes it (nil: as
  // written).
  std::function<int(const std::u16string&)> Shape;
  uint32_t ScanMs = 50;
};

struct TCompletionResult {
  std::vector<TCompletion> Items;
  // The typed text the completions replace: its start in Before.
  size_t PrefixStart = 0;
};

// At most 6 completions, 10 in French.
int32_t MaxCompletions(int32_t language);
// Completions that share a form follow the best of them; the order stays
// otherwise.
void GroupCompletionForms(std::vector<TCompletion>& items, const TCompletionQuery& query);
TCompletionResult ComputeCompletions(const TCompletionQuery& query, const TVizavErizData& data);

// The completions for the caret of a document (empty when completion does
// not apply there: option off, a selection, overtype, no spellchecker with
// collected words, the caret inside a word).  The prefix run is the typed
// text they replace.
TCompletionResult UpdateVizavErizSuggestions(TDoc& doc, TTextRun& prefix);

// A word typed correctly: counts the word among the collected ones and the
// phrases of it with the one and the two words before it (in the same
// paragraph).  Nothing in an encrypted document.
void CollectTypedWord(TDoc& doc, const TTextRun& word, TSpellchecker& checker);

// The edit option bits of word completion.
constexpr uint32_t efVizavErizOn = 0x1000, efVizavErizNoEncrypted = 0x4000;
