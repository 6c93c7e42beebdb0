#include "proofing/hyphenation/DocHyphenator.h"

#include <vector>

#include "document/layout/lines/Hyphenator.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "platform/base/CharCase.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/spelling/SpellWords.h"

namespace {

bool IsQuoteMark(char16_t c) { return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'`'; }

// Letters, digits and the characters that join them into words; the
// optional hyphen ends a word (the user placed the breaks there).
bool IsHyphWordChar(char16_t c, bool apostropheBreaks) {
  if (c < 0x20) return false;
  if (IsQuoteMark(c)) return !apostropheBreaks;
  return !IsWordDelimiter(c);
}

bool AllCapitals(const std::u16string& word) {
  bool letter = false;
  for (char16_t c : word) {
    if (LowerCaseChar16(c) != c)
      letter = true;
    else if (UpperCaseChar16(c) != c)
      return false;
  }
  return letter;
}

class TDocHyphenator : public THyphenator {
 public:
  THyphenationSettings Settings(TDoc& doc) override {
    THyphenationSettings s;
    s.Automatic = DocFormats(doc).HyphSettings.Automatic != 0;
    s.ConsecutiveLimit = DocFormats(doc).HyphSettings.Limit;
    s.Zone = DocFormats(doc).HyphSettings.Zone;
    return s;
  }

  bool HyphenateWordAt(TDoc& doc, TPar& par, int32_t overflow, int32_t lastBreak, THyphenatedWord& out) override {
    int32_t start = 0, end = 0, language = 0;
    std::u16string word;
    if (!FindHyphenationWord(doc, par, overflow, lastBreak, start, end, word, language)) return false;
    if (!DocFormats(doc).HyphSettings.Capitals && AllCapitals(word)) return false;
    TLangHyphData& data = GetHyphManager().GetLangData(language);
    if (!data.HasPatterns() && !data.HasExceptions()) return false;
    std::vector<int32_t> positions;
    data.HyphenateWord(word, positions);
    if (positions.empty()) return false;
    out.Start = start;
    out.End = end;
    out.Points.clear();
    // A point after k characters is the break after character start + k - 1.
    for (int32_t k : positions) out.Points.push_back(start + k - 1);
    return true;
  }
};

TDocHyphenator gHyphenator;

}  // namespace

void RegisterDocHyphenator() { SetHyphenator(&gHyphenator); }
void UnregisterDocHyphenator() { SetHyphenator(nullptr); }

bool FindHyphenationWord(TDoc& doc, TPar& par, int32_t at, int32_t limit, int32_t& start, int32_t& end,
                         std::u16string& word, int32_t& language) {
  const int32_t count = par.CharCount;
  if (at < 0 || at >= count || limit > at) return false;
  std::u16string text;
  {
    TParText t(par);
    text.assign(t.Text, size_t(count));
  }
  const int32_t index = par.GetIndex();
  if (index < 0) return false;
  language = DocFormats(doc).GetLanguageAt(index, at + 1);
  if (language == langNone || language <= 0) return false;
  const int32_t primary = language & 0x3FF;
  // French and Italian words end at apostrophes ("l'exemple").
  const bool apostropheBreaks = primary == 12 || primary == 16;
  // The overflow may fall on what follows a word (a full stop): the word
  // before it is the one.
  int32_t p = at;
  while (p >= limit && p >= 0 && !IsHyphWordChar(text[size_t(p)], apostropheBreaks)) --p;
  if (p < limit || p < 0) return false;
  start = p;
  while (start > limit && start > 0 && IsHyphWordChar(text[size_t(start - 1)], apostropheBreaks)) --start;
  end = p + 1;
  while (end < count && IsHyphWordChar(text[size_t(end)], apostropheBreaks)) ++end;
  // Apostrophes that open the word are no part of it.
  while (start < end && IsQuoteMark(text[size_t(start)])) ++start;
  if (start >= end) return false;
  word = text.substr(size_t(start), size_t(end - start));
  language = DocFormats(doc).GetLanguageAt(index, start + 1);
  if (language == langNone || language <= 0) return false;
  if ((language & 0x3FF) == 9 && !word.empty()) {
    // English: "'s" and other closing quote marks are left out; "in'" is
    // looked up as "ing".
    const size_t n = word.size();
    if (n >= 2 && IsQuoteMark(word[n - 2]) && (word[n - 1] == u's' || word[n - 1] == u'S')) {
      word.resize(n - 2);
    } else if (IsQuoteMark(word[n - 1])) {
      if (n >= 2 && (word[n - 2] == u'n' || word[n - 2] == u'N'))
        word[n - 1] = u'g';
      else
        word.pop_back();
    }
  }
  // Other apostrophes at the end.
  while (!word.empty() && IsQuoteMark(word.back())) word.pop_back();
  if (word.empty() || int32_t(word.size()) > MaxHyphenatedWordLength) return false;
  return true;
}
