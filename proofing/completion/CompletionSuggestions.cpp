#include "proofing/completion/CompletionSuggestions.h"

#include <algorithm>

#include "document/editing/text/EditFlags.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextCase.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/WordForms.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

// The prefix window: at most this many characters before the caret.
constexpr size_t WindowLength = 63;

bool IsWordChar(char16_t c) { return c && (IsApostrophe(c) || !IsWordDelimiter(c)); }

bool IsSpaceChar(char16_t c) { return c == u' ' || c == 0xA0 || c == u'\t'; }

// The words before a position: the word, then its separators, backwards.
// Gives the start of the previous word (npos when there is none) and sets
// its text.
size_t PreviousWord(std::u16string_view text, size_t end, std::u16string& word) {
  size_t i = end;
  while (i > 0 && !IsWordChar(text[i - 1])) --i;
  const size_t wordEnd = i;
  while (i > 0 && IsWordChar(text[i - 1])) --i;
  if (i == wordEnd) return std::u16string_view::npos;
  word = std::u16string(text.substr(i, wordEnd - i));
  return i;
}

// Sentence start by the text alone: the paragraph's start, or ".", "!",
// "?" and spaces before.
bool StartsSentence(std::u16string_view before, size_t at) {
  size_t i = at;
  while (i > 0 && IsSpaceChar(before[i - 1])) --i;
  if (i == 0) return true;
  const char16_t c = before[i - 1];
  return i < at && (c == u'.' || c == u'!' || c == u'?');
}

// Determiners after which English and French nouns are singular or plural.
bool IsPluralDeterminer(const std::u16string& w, int32_t primary) {
  static const std::u16string en[] = {u"these", u"those", u"many", u"several", u"few",      u"both",    u"two",
                                      u"three", u"four",  u"five", u"various", u"numerous", u"multiple"};
  static const std::u16string fr[] = {u"les", u"des",   u"ces",       u"mes",      u"tes",  u"ses",  u"nos",
                                      u"vos", u"leurs", u"plusieurs", u"quelques", u"deux", u"trois"};
  if (primary == langEnglish) return std::find(std::begin(en), std::end(en), w) != std::end(en);
  if (primary == langFrench) return std::find(std::begin(fr), std::end(fr), w) != std::end(fr);
  return false;
}

bool IsSingularDeterminer(const std::u16string& w, int32_t primary) {
  static const std::u16string en[] = {u"a",    u"an",  u"this",    u"that",   u"every",
                                      u"each", u"one", u"another", u"either", u"neither"};
  static const std::u16string fr[] = {u"le",    u"la",  u"un",  u"une", u"ce",    u"cet",
                                      u"cette", u"mon", u"ton", u"son", u"chaque"};
  if (primary == langEnglish) return std::find(std::begin(en), std::end(en), w) != std::end(en);
  if (primary == langFrench) return std::find(std::begin(fr), std::end(fr), w) != std::end(fr);
  return false;
}

// The candidate written in the prefix's case.
std::u16string InPrefixCase(const std::u16string& candidate, std::u16string_view prefix) {
  bool hasLetter = false;
  for (char16_t c : prefix) hasLetter = hasLetter || IsUpperChar(c) || IsLowerChar(c);
  if (hasLetter && IsAllUpper(prefix)) return UpperCase(candidate);
  if (!prefix.empty() && IsUpperChar(prefix[0]) && IsAllLower(candidate)) return Capitalize(candidate);
  return candidate;
}

}  // namespace

void GroupCompletionForms(std::vector<TCompletion>& items, const TCompletionQuery& query) {
  if (items.size() < 3 || !query.Forms) return;
  std::vector<std::vector<std::u16string>> forms(items.size());
  std::vector<int> shapes(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    query.Forms(items[i].Text, forms[i]);
    for (std::u16string& f : forms[i]) f = LowerCase(f);
    std::sort(forms[i].begin(), forms[i].end());
    shapes[i] = query.Shape ? query.Shape(items[i].Text) : CaseShape(items[i].Text);
  }
  auto share = [&](size_t a, size_t b) {
    if (shapes[a] != shapes[b]) return false;
    for (const std::u16string& f : forms[b])
      if (!f.empty() && std::binary_search(forms[a].begin(), forms[a].end(), f)) return true;
    return false;
  };
  std::vector<TCompletion> grouped;
  std::vector<bool> placed(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i) {
    if (placed[i]) continue;
    placed[i] = true;
    grouped.push_back(items[i]);
    for (size_t k = i + 1; k < items.size(); ++k)
      if (!placed[k] && share(i, k)) {
        placed[k] = true;
        grouped.push_back(items[k]);
      }
  }
  items = std::move(grouped);
}

int32_t MaxCompletions(int32_t language) { return PrimaryLanguage(language) == langFrench ? 10 : 6; }

TCompletionResult ComputeCompletions(const TCompletionQuery& query, const TVizavErizData& data) {
  TCompletionResult result;
  const std::u16string& before = query.Before;
  const TVizavErizList& collected = data.Collected;
  if (before.empty() || !IsWordChar(before.back()) || collected.Empty()) return result;
  const int32_t primary = PrimaryLanguage(query.Language);

  // The window, from the first whole word in it.
  size_t start = before.size() > WindowLength ? before.size() - WindowLength : 0;
  if (start > 0 && IsWordChar(before[start - 1]))
    while (start < before.size() && IsWordChar(before[start])) ++start;
  while (start < before.size() && !IsWordChar(before[start])) ++start;

  // The longest text before the caret that collected entries begin with;
  // a phrase prefix becomes a word prefix word by word.
  std::u16string prefix;
  size_t first = 0, last = 0;
  while (start < before.size()) {
    prefix = NormalizeQuotes(std::u16string_view(before).substr(start));
    if (prefix.size() >= 3) {
      first = collected.LowerBound(prefix);
      last = first;
      while (last < collected.Items.size() && StartsWithNoCase(collected.Items[last].Text, prefix)) ++last;
      if (last > first) break;
    }
    while (start < before.size() && IsWordChar(before[start])) ++start;
    while (start < before.size() && !IsWordChar(before[start])) ++start;
  }
  if (start >= before.size() || last == first) return result;
  // Directly after a full stop nothing is offered.
  if (start > 0 && before[start - 1] == u'.') return result;
  result.PrefixStart = start;
  const std::u16string typed = before.substr(start);
  const bool sentenceStart = query.SentenceStart ? query.SentenceStart(start) : StartsSentence(before, start);

  // The phrases typed before that begin with the prefix: a collected phrase
  // is not offered when one of them that it does not begin was used more
  // often, unless the user typed its capitals mid-sentence (a name).
  const std::u16string normalizedPrefix = NormalizeQuotes(typed);
  std::vector<const TVizavErizEntry*> typedPhrases;
  for (size_t i = data.Accepted.LowerBound(normalizedPrefix);
       i < data.Accepted.Items.size() && StartsWithNoCase(data.Accepted.Items[i].Text, normalizedPrefix); ++i)
    typedPhrases.push_back(&data.Accepted.Items[i]);
  auto prunedPhrase = [&](const TVizavErizEntry& e) {
    if (e.Text.size() <= typed.size() || e.Text.find(u' ') == std::u16string::npos) return false;
    if (!sentenceStart && e.Text.compare(0, typed.size(), typed) == 0 && !IsAllLower(e.Text)) return false;
    for (const TVizavErizEntry* p : typedPhrases)
      if (!StartsWithNoCase(p->Text, e.Text) && p->Count > e.Count) return true;
    return false;
  };

  std::vector<TCompletion> candidates;
  for (size_t i = first; i < last; ++i) {
    const TVizavErizEntry& e = collected.Items[i];
    if (prunedPhrase(e)) continue;
    candidates.push_back(TCompletion{InPrefixCase(e.Text, typed), 0, e.Count});
  }

  // Singular and plural after determiners.
  std::u16string previous;
  const size_t previousAt = PreviousWord(before, start, previous);
  if (previousAt != std::u16string::npos && query.IsCorrect) {
    const std::u16string determiner = LowerCase(previous);
    std::vector<TCompletion> forms;
    for (TCompletion& c : candidates) {
      const char16_t end = c.Text.back();
      if (IsPluralDeterminer(determiner, primary) && end != u's' && end != u'S') {
        const std::u16string plural = c.Text + (IsAllUpper(c.Text) ? u"S" : u"s");
        if (!query.IsCorrect(plural)) continue;
        if (primary == langEnglish)
          forms.push_back(TCompletion{plural, 0, c.Uses});
        else
          c.Text = plural;
      } else if (IsSingularDeterminer(determiner, primary) && (end == u's' || end == u'S') && c.Text.size() > 1) {
        const std::u16string singular = c.Text.substr(0, c.Text.size() - 1);
        if (query.IsCorrect(singular)) c.Text = singular;
      }
    }
    candidates.insert(candidates.end(), forms.begin(), forms.end());
  }

  // Scores: the phrases typed before with the previous words, else the use
  // counts; then the words near the caret.
  if (candidates.size() > 1) {
    bool scored = false;
    if (previousAt != std::u16string::npos) {
      const std::u16string one = NormalizeQuotes(std::u16string_view(before).substr(previousAt, start - previousAt));
      std::u16string earlier;
      const size_t earlierAt = PreviousWord(before, previousAt, earlier);
      const std::u16string two =
          earlierAt == std::u16string::npos
              ? std::u16string()
              : NormalizeQuotes(std::u16string_view(before).substr(earlierAt, start - earlierAt));
      for (TCompletion& c : candidates) {
        if (!two.empty())
          if (const int32_t at = data.Accepted.Find(two + c.Text); at >= 0)
            c.Score += 60 * data.Accepted.Items[static_cast<size_t>(at)].Count;
        if (const int32_t at = data.Accepted.Find(one + c.Text); at >= 0)
          c.Score += 20 * data.Accepted.Items[static_cast<size_t>(at)].Count;
        scored = scored || c.Score > 0;
      }
    }
    if (!scored)
      for (TCompletion& c : candidates) c.Score = c.Uses + 1;
    if (query.NearbyParagraph) {
      const uint32_t began = GetTickCount();
      std::u16string text;
      for (size_t index = 0; GetTickCount() - began < query.ScanMs && query.NearbyParagraph(index, text); ++index) {
        // The word being typed is not counted: the caller gives its
        // paragraph's text without it.
        for (size_t i = 0; i < text.size();) {
          while (i < text.size() && !IsWordChar(text[i])) ++i;
          const size_t from = i;
          while (i < text.size() && IsWordChar(text[i])) ++i;
          if (i == from) continue;
          const std::u16string_view word = std::u16string_view(text).substr(from, i - from);
          for (TCompletion& c : candidates)
            if (SameNoCase(c.Text, word)) c.Score += 3;
        }
      }
    }
  }

  // Best first; equal scores by use, then the shorter.
  std::stable_sort(candidates.begin(), candidates.end(), [](const TCompletion& a, const TCompletion& b) {
    if (a.Score != b.Score) return a.Score > b.Score;
    if (a.Uses != b.Uses) return a.Uses > b.Uses;
    return a.Text.size() < b.Text.size();
  });

  // Forms of one word go together.
  GroupCompletionForms(candidates, query);

  // Completions that add too little go, and the weak ones right after them.
  const size_t minLength = typed.size() + static_cast<size_t>(std::clamp(query.MinAdded, 1, 20));
  for (size_t i = 0; i < candidates.size();) {
    if (candidates[i].Text.size() >= minLength) {
      ++i;
      continue;
    }
    const int32_t half = candidates[i].Score / 2;
    size_t j = i + 1;
    while (j < candidates.size() && candidates[j].Score < half) ++j;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i),
                     candidates.begin() + static_cast<std::ptrdiff_t>(j));
  }

  // A phrase whose first word is offered already goes at a sentence start,
  // or when that word is offered in lower case and the phrase is not one
  // the user began to type with its capitals.
  for (size_t i = 0; i < candidates.size();) {
    const std::u16string& text = candidates[i].Text;
    const size_t space = text.find(u' ');
    bool drop = false;
    if (space != std::u16string::npos) {
      const std::u16string_view head = std::u16string_view(text).substr(0, space);
      for (size_t k = 0; k < i && !drop; ++k)
        if (SameNoCase(candidates[k].Text, head))
          drop = sentenceStart ||
                 (IsAllLower(candidates[k].Text) && !(!IsAllLower(text) && text.compare(0, typed.size(), typed) == 0));
    }
    if (drop)
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  // The same text twice (a form added after a determiner) is offered once.
  for (size_t i = 0; i < candidates.size(); ++i)
    for (size_t k = candidates.size(); k-- > i + 1;)
      if (candidates[k].Text == candidates[i].Text)
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));

  if (candidates.size() > static_cast<size_t>(MaxCompletions(query.Language)))
    candidates.resize(static_cast<size_t>(MaxCompletions(query.Language)));
  result.Items = std::move(candidates);
  return result;
}

TCompletionResult UpdateVizavErizSuggestions(TDoc& doc, TTextRun& prefix) {
  TCompletionResult none;
  prefix = TTextRun{};
  if (!(EditOptions.Flags & efVizavErizOn) || DocSelection(doc).HasSelection() || OvertypeMode) return none;
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  if (caret.Offset <= 2 || caret.Par < 0 || caret.Par >= DocCore(doc).ParCount()) return none;
  const int32_t language = DocFormats(doc).GetLanguageAt(caret.Par, caret.Offset - 1);
  if (language == langNone) return none;
  TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, true, false);
  if (!checker) return none;
  TVizavErizData& data = checker->EnsureVizavErizData();
  if (data.Collected.Empty()) return none;
  std::u16string text = TParText(*DocCore(doc).GetPar(caret.Par)).Text;
  if (static_cast<size_t>(caret.Offset) > text.size()) return none;
  // Inside a word nothing is completed.
  if (static_cast<size_t>(caret.Offset) < text.size() && IsWordChar(text[static_cast<size_t>(caret.Offset)]))
    return none;
  TCompletionQuery query;
  query.Before = text.substr(0, static_cast<size_t>(caret.Offset));
  query.Language = language;
  query.MinAdded = EditOptions.VizavErizSuggAddedLength > 0 ? EditOptions.VizavErizSuggAddedLength : 2;
  query.SentenceStart = [&](size_t at) {
    return DocText(doc).IsSentenceStart(MakePos(caret.Par, static_cast<int32_t>(at)));
  };
  query.IsCorrect = [&](const std::u16string& word) {
    return checker->CheckWord(word, nullptr, true, nullptr, language) == wcCorrect;
  };
  // The caret's paragraph (without the word being typed), then the ones
  // before and after it in turn.
  const int32_t count = DocCore(doc).ParCount();
  query.NearbyParagraph = [&](size_t index, std::u16string& out) {
    if (index == 0) {
      out = query.Before;
      while (!out.empty() && IsWordChar(out.back())) out.pop_back();
      out += u' ';
      out += text.substr(static_cast<size_t>(caret.Offset));
      return true;
    }
    const int32_t step = static_cast<int32_t>((index + 1) / 2);
    int32_t par = index % 2 ? caret.Par - step : caret.Par + step;
    if (par < 0) par = caret.Par + static_cast<int32_t>(index);
    if (par >= count) par = caret.Par - static_cast<int32_t>(index);
    if (par < 0 || par >= count || std::abs(par - caret.Par) > static_cast<int32_t>(index)) return false;
    out = TParText(*DocCore(doc).GetPar(par)).Text;
    return true;
  };
  // Completions are grouped by their forms without English prefixes taken
  // off: "unhappy" does not follow "happy".
  const TOverusedWords_LangData* formData = WordFormData(language);
  query.Forms = [&](const std::u16string& word, std::vector<std::u16string>& out) {
    CollectWordForms(word, out, formData, language, false);
  };
  query.Shape = [&](const std::u16string& word) { return CaseShape(checker->ProperCase(word)); };
  TCompletionResult result = ComputeCompletions(query, data);
  if (result.Items.empty()) return result;
  prefix.Start.Pos = MakePos(caret.Par, static_cast<int32_t>(result.PrefixStart));
  prefix.Length = caret.Offset - static_cast<int32_t>(result.PrefixStart);
  return result;
}

void CollectTypedWord(TDoc& doc, const TTextRun& run, TSpellchecker& checker) {
  // Whatever the option says, nothing typed in an encrypted document reaches
  // the cache, which is not encrypted.
  if (!checker.VizavErizCollects || DocFiles(doc).Format == dfEncrypted || run.Length < 3) return;
  const int32_t par = run.Start.Pos.Par;
  if (par < 0 || par >= DocCore(doc).ParCount()) return;
  const std::u16string text = TParText(*DocCore(doc).GetPar(par)).Text;
  const size_t from = static_cast<size_t>(run.Start.Pos.Offset);
  if (from + static_cast<size_t>(run.Length) > text.size()) return;
  TVizavErizData& data = checker.EnsureVizavErizData();
  const std::u16string word = NormalizeQuotes(std::u16string_view(text).substr(from, static_cast<size_t>(run.Length)));
  // The word as the dictionaries write it, unless typed in lower case.
  data.CountCollectedWord(IsAllLower(word) ? word : checker.ProperCase(word));
  // The phrases of it with the previous word and with the two previous
  // words (the word alone at the paragraph's start).
  const size_t end = from + static_cast<size_t>(run.Length);
  std::u16string phrase = word, previousWord;
  size_t at = from;
  for (int n = 0; n < 2; ++n) {
    if (n == 1 && at < 2) break;
    const size_t previous = PreviousWord(text, at, previousWord);
    if (previous != std::u16string::npos) {
      phrase = NormalizeQuotes(std::u16string_view(text).substr(previous, end - previous));
      at = previous;
    } else if (n == 1) {
      break;
    }
    data.AddPhrase(phrase);
  }
}
