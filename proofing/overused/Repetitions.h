// The overused-words analysis on the words of a text: pairs of the same or
// related words close to each other, widened to the repeated phrases around
// them, and sentences with too many words.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDoc;

// One word of the main text.
struct TTextWord {
  int32_t Par = 0;
  int32_t Start = 0, End = 0;  // end exclusive
  std::u16string Text;         // quotes normalised, outer apostrophes removed
  int32_t Language = 0;
  // The characters between the previous word of the paragraph and this one
  // (empty for the paragraph's first word).
  std::u16string Before;
};

// Bits of the "Flags" setting the repetitions use.
constexpr uint8_t owInflectedForms = 0x01, owHomophones = 0x02;

// A reported pair: the first and last word index of each phrase.
struct TRepetition {
  size_t First1 = 0, Last1 = 0, First2 = 0, Last2 = 0;
};

// What decides relatedness and the ignored pairs (the language data).
struct TRepetitionRules {
  std::function<bool(const TTextWord& a, const TTextWord& b)> Related;
  // Whether the two texts are an ignored pair of the language (that of the
  // first word of the pair being looked at).
  std::function<bool(const std::u16string& a, const std::u16string& b, int32_t language)> IgnoredPair;
  int32_t MinDistance = 15;
};

// Digits 0-9 only.
bool IsAllDigits(const std::u16string& text);
// The words of the document's paragraphs in order.
std::vector<TTextWord> CollectTextWords(TDoc& doc);
// The next pair after word index from (forward), or the one before it: a
// word and a related word fewer than MinDistance words after it, widened
// to phrases.  False when there is none.
bool FindRepetition(const std::vector<TTextWord>& words, size_t from, bool forward, const TRepetitionRules& rules,
                    TRepetition& found);
// The phrases grown around a related pair of words.
TRepetition ExtendRepeatedPhrase(const std::vector<TTextWord>& words, size_t w1, size_t w2,
                                 const TRepetitionRules& rules);

// One sentence of the text and its number of words.
struct TSentenceSpan {
  int32_t Par = 0, Start = 0, End = 0;
  int32_t Words = 0;
};
// The sentences of the document's paragraphs in order.
std::vector<TSentenceSpan> CollectSentences(TDoc& doc);
// The index of the next sentence (forward: starting at or after the
// position; else the last one ending before it) with at least size words;
// -1 when there is none.
int32_t FindOverlongSentence(const std::vector<TSentenceSpan>& sentences, int32_t par, int32_t offset, bool forward,
                             int32_t size);
