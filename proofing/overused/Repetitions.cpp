/*
 * Splits the paragraphs of a document into words, finds related words that stand close together
 * and grows them into repeated phrases, and measures sentences by their number of words.
 * CollectTextWords builds the flat word list on which the rest works: FindRepetition scans it by
 * index and hands a related pair to ExtendRepeatedPhrase, while CollectSentences counts its words
 * per sentence for FindOverlongSentence. Nothing is kept between calls; what counts as related or
 * ignored comes from the caller's rules.
 */
#include "proofing/overused/Repetitions.h"

#include <algorithm>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "proofing/spelling/SpellWords.h"

namespace {

// An apostrophe counts as a word character here, so that "don't" stays one word; CollectTextWords
// cuts the outer ones off afterwards.
bool IsWordChar(char16_t c) { return c && (IsApostrophe(c) || !IsWordDelimiter(c)); }

// Spaces, hyphens and quotation marks: what may stand between the words of
// a repeated phrase.
bool IsPhraseSeparator(const std::u16string& s) {
  // An empty separator is refused. The first word of a paragraph has an empty Before, so this too
  // keeps a phrase from growing over a paragraph start.
  if (s.empty()) return false;
  for (char16_t c : s) {
    switch (c) {
      case u' ':
      case u'-':
      case 0x22:
      case 0x27:
      case 0x60:
      case 0xAB:
      case 0xBB:
      case 0x2018:
      case 0x2019:
      case 0x201C:
      case 0x201D:
      case 0x201E: break;
      default: return false;
    }
  }
  return true;
}

// Joins the words first to last, both included, with the characters that stood between them:
// "well", "-" and "known" give "well-known". What stands before the first word is left out.
std::u16string PhraseText(const std::vector<TTextWord>& words, size_t first, size_t last) {
  std::u16string text = words[first].Text;
  for (size_t i = first + 1; i <= last; ++i) text += words[i].Before + words[i].Text;
  return text;
}

// The word may join a phrase: same paragraph, a language, some text and
// only spaces, hyphens or quotes between.
bool CanJoin(const TTextWord& word, const TTextWord& neighbour, const std::u16string& separator) {
  return word.Par == neighbour.Par && word.Language != langNone && !word.Text.empty() && IsPhraseSeparator(separator);
}

}  // namespace

bool IsAllDigits(const std::u16string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::vector<TTextWord> CollectTextWords(TDoc& doc) {
  std::vector<TTextWord> words;
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) {
    const std::u16string text = TParText(*DocCore(doc).GetPar(par)).Text;
    size_t previousEnd = 0;
    for (size_t i = 0; i < text.size();) {
      while (i < text.size() && !IsWordChar(text[i])) ++i;
      size_t start = i;
      while (i < text.size() && IsWordChar(text[i])) ++i;
      size_t end = i;
      // Apostrophes around a word are quotation marks.
      while (start < end && IsApostrophe(text[start])) ++start;
      while (end > start && IsApostrophe(text[end - 1])) --end;
      // A run of apostrophes alone is no word. previousEnd stays where it was, so these characters
      // end up in the Before of the next word.
      if (start == end) continue;
      TTextWord w;
      w.Par = par;
      w.Start = static_cast<int32_t>(start);
      w.End = static_cast<int32_t>(end);
      w.Text = NormalizeQuotes(std::u16string_view(text).substr(start, end - start));
      w.Language = DocFormats(doc).GetLanguageAt(par, w.Start);
      // Measured from the trimmed ends, so stripped apostrophes count as separators: in "a 'b' c"
      // the Before of b is a space and an apostrophe.
      if (!words.empty() && words.back().Par == par) w.Before = text.substr(previousEnd, start - previousEnd);
      previousEnd = end;
      words.push_back(std::move(w));
    }
  }
  return words;
}

// Grows both phrases in step, first backwards and then forwards, so they have the same number of
// words. w1 must lie before w2.
TRepetition ExtendRepeatedPhrase(const std::vector<TTextWord>& words, size_t w1, size_t w2,
                                 const TRepetitionRules& rules) {
  TRepetition r{w1, w1, w2, w2};
  // The ignored pairs are those of the first word's language.
  const int32_t language = words[w1].Language;
  // Backwards: a trailing run of marked steps (a number first, an ignored
  // pair) is taken back at the end.
  {
    bool marked = false;
    TRepetition remembered = r;
    while (r.First1 > 0 && r.First2 > 0) {
      const size_t p1 = r.First1 - 1, p2 = r.First2 - 1;
      if (!CanJoin(words[p1], words[r.First1], words[r.First1].Before) ||
          !CanJoin(words[p2], words[r.First2], words[r.First2].Before))
        break;
      // The second phrase must not run into the first. From words 3 and 5 one step back gives 2-3
      // and 4-5; the next would take word 3 into both.
      if (words[p2].Par == words[r.Last1].Par && p2 <= r.Last1) break;
      if (!rules.Related(words[p1], words[p2])) break;
      const bool mark = IsAllDigits(words[p1].Text) ||
                        (rules.IgnoredPair && rules.IgnoredPair(words[p1].Text, words[p2].Text, language));
      // Keeps the state from before a run of marked steps. An unmarked step after the run clears
      // marked, and the run then stays inside the phrase.
      if (mark && !marked) remembered = r;
      marked = mark;
      r.First1 = p1;
      r.First2 = p2;
    }
    if (marked) r = remembered;
  }
  {
    bool marked = false;
    TRepetition remembered = r;
    // Testing Last2 is enough for both indexes, because Last1 lies before Last2.
    while (r.Last2 + 1 < words.size()) {
      const size_t n1 = r.Last1 + 1, n2 = r.Last2 + 1;
      if (!CanJoin(words[n1], words[r.Last1], words[n1].Before) ||
          !CanJoin(words[n2], words[r.Last2], words[n2].Before))
        break;
      // First2 may already have moved back above, so the first phrase stops before the widened
      // second one.
      if (words[n1].Par == words[r.First2].Par && n1 >= r.First2) break;
      if (!rules.Related(words[n1], words[n2])) break;
      const bool mark = IsAllDigits(words[n1].Text) ||
                        (rules.IgnoredPair && rules.IgnoredPair(words[n1].Text, words[n2].Text, language));
      if (mark && !marked) remembered = r;
      marked = mark;
      r.Last1 = n1;
      r.Last2 = n2;
    }
    if (marked) r = remembered;
  }
  return r;
}

bool FindRepetition(const std::vector<TTextWord>& words, size_t from, bool forward, const TRepetitionRules& rules,
                    TRepetition& found) {
  const size_t n = words.size();
  if (n < 2) return false;
  auto tryWord = [&](size_t i) {
    const TTextWord& w1 = words[i];
    if (w1.Text.empty() || IsAllDigits(w1.Text) || w1.Language == langNone) return false;
    int32_t examined = 0;
    // Counts the words with text that were looked at, not the indexes: with a MinDistance of 15,
    // up to 15 such words after i are tried.
    for (size_t j = i + 1; j < n && examined < rules.MinDistance; ++j) {
      const TTextWord& w2 = words[j];
      if (w2.Text.empty()) continue;
      ++examined;
      if (!rules.Related(w1, w2) || (rules.IgnoredPair && rules.IgnoredPair(w1.Text, w2.Text, w1.Language))) continue;
      const TRepetition r = ExtendRepeatedPhrase(words, i, j, rules);
      // Both phrases grow in step, so looking at the first tells whether either was widened.
      const bool widened = r.First1 != r.Last1;
      if (!widened || !rules.IgnoredPair ||
          !rules.IgnoredPair(PhraseText(words, r.First1, r.Last1), PhraseText(words, r.First2, r.Last2), w1.Language)) {
        found = r;
        return true;
      }
      // The first related partner that is not ignored decides for word i: if its widened phrases
      // are an ignored pair, the scan goes on with another i.
      return false;
    }
    return false;
  };
  if (forward) {
    for (size_t i = from; i < n; ++i)
      if (tryWord(i)) return true;
  } else {
    // Backwards the word at from itself is left out, and a from beyond the list starts at its last
    // word.
    for (size_t i = std::min(from, n); i-- > 0;)
      if (tryWord(i)) return true;
  }
  return false;
}

std::vector<TSentenceSpan> CollectSentences(TDoc& doc) {
  std::vector<TSentenceSpan> sentences;
  const std::vector<TTextWord> words = CollectTextWords(doc);
  // Moves forward only, since paragraphs and sentences come in text order; the word list is thus
  // walked about once.
  size_t w = 0;
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) {
    const int32_t length = DocCore(doc).GetPar(par)->CharCount;
    int32_t at = 0;
    while (at < length) {
      TTextRange range{};
      DocText(doc).GetSentenceAt(MakePos(par, at), range);
      int32_t start = range.Start.Pos.Par == par ? range.Start.Pos.Offset : 0;
      int32_t end = range.End.Pos.Par == par ? range.End.Pos.Offset : length;
      if (end <= at) end = length;  // no progress: the rest of the paragraph
      // Keeps a sentence from reaching back into the one before it, so that no word is counted
      // twice.
      start = std::max(start, at);
      TSentenceSpan s{par, start, end, 0};
      while (w < words.size() && (words[w].Par < par || (words[w].Par == par && words[w].Start < start))) ++w;
      // A word belongs to the sentence in which it starts. Spans without words are dropped below.
      for (size_t k = w; k < words.size() && words[k].Par == par && words[k].Start < end; ++k) ++s.Words;
      if (s.Words > 0) sentences.push_back(s);
      at = end;
    }
  }
  return sentences;
}

int32_t FindOverlongSentence(const std::vector<TSentenceSpan>& sentences, int32_t par, int32_t offset, bool forward,
                             int32_t size) {
  // A sentence around the position is passed over in both directions. With sentences 0-40 and
  // 40-90 and offset 40, forward can give the second and backward the first.
  const int32_t n = static_cast<int32_t>(sentences.size());
  if (forward) {
    for (int32_t i = 0; i < n; ++i) {
      const TSentenceSpan& s = sentences[static_cast<size_t>(i)];
      if ((s.Par > par || (s.Par == par && s.Start >= offset)) && s.Words >= size) return i;
    }
  } else {
    for (int32_t i = n; i-- > 0;) {
      const TSentenceSpan& s = sentences[static_cast<size_t>(i)];
      if ((s.Par < par || (s.Par == par && s.End <= offset)) && s.Words >= size) return i;
    }
  }
  return -1;
}
