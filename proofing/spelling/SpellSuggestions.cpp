// The check of a word against a spellchecker's lexicons and the ranked
// suggestions for a misspelt word: Hunspell's own first, then the stored
// spellings and corrections, then candidates made by edit rules (swaps,
// deletions, insertions, substitutions, splits) and the English and French
// rules, each kept only when the lexicons know it.
#include <algorithm>
#include <array>

#include "foundation/core/TextCase.h"
#include "foundation/settings/Options.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/completion/SuggestionRanking.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"

namespace {

// Applied as the last step of ranking; the manager's scratch list is not cut.
constexpr size_t MaxSuggestions = 6;

// The plain capital vowels and their accented forms, in the order tried.
constexpr std::u16string_view kAccentedCapitals[5] = {u"A\u00C0\u00C1\u00C2", u"E\u00C8\u00C9\u00CA",
                                                      u"I\u00CC\u00CD\u00CE", u"O\u00D2\u00D3\u00D4",
                                                      u"U\u00D9\u00DA\u00DB"};

void AddIfNew(TSuggestions& list, const std::u16string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// The letter of `from` written in the case of the letter it replaces.
char16_t InCaseOf(char16_t from, char16_t like) {
  return IsUpperChar(like) ? UpperCase(std::u16string(1, from))[0] : LowerCase(std::u16string(1, from))[0];
}

// Open also offers prefix and rest as two words. HyphenRule 2 always offers the hyphenated form, 1
// makes it depend on language and capitals, and 0 leaves it to the test for a doubled vowel.
struct TPrefixRow {
  std::u16string_view Prefix;
  bool Open;
  uint8_t HyphenRule;
};

// The rows must stay sorted by first letter, because the search stops at the first row whose
// initial lies past the word's. Where one prefix begins another the longer one comes first: PROTO
// before PRO, CON and COUNTER before CO.
constexpr TPrefixRow EnglishPrefixes[] = {
    {u"AGRO", false, 1},   {u"ALL", true, 2},     {u"ANTI", false, 1},   {u"AUTO", false, 2},  {u"BACK", true, 2},
    {u"BIO", false, 1},    {u"CON", false, 0},    {u"COUNTER", true, 1}, {u"CO", false, 2},    {u"DE", false, 1},
    {u"ECO", false, 2},    {u"EX", false, 2},     {u"FORE", false, 0},   {u"HALF", true, 2},   {u"INTER", false, 1},
    {u"KILO", false, 0},   {u"MICRO", false, 1},  {u"MID", false, 1},    {u"MINI", false, 1},  {u"MONO", false, 1},
    {u"MULTI", false, 1},  {u"NEO", false, 1},    {u"NEURO", false, 1},  {u"NON", false, 1},   {u"OFF", true, 2},
    {u"OUT", true, 2},     {u"OVER", true, 1},    {u"PRE", false, 1},    {u"PROTO", false, 2}, {u"PRO", false, 1},
    {u"PSEUDO", false, 1}, {u"QUARTER", true, 2}, {u"QUASI", false, 2},  {u"RE", false, 1},    {u"SELF", true, 2},
    {u"SEMI", false, 1},   {u"SUB", false, 1},    {u"SUPER", false, 1},  {u"TRANS", false, 1}, {u"ULTRA", false, 1},
    {u"UN", false, 0},
};

constexpr std::u16string_view NegativePrefixes[] = {u"AB", u"DIS", u"IL", u"IM", u"IN", u"IR", u"NON", u"UN"};
constexpr std::u16string_view SplitSuffixes[] = {u"able",  u"hood",   u"ion",  u"ling", u"mania",  u"ness",
                                                 u"ology", u"phobia", u"ship", u"some", u"tropism"};

bool IsVowel(char16_t c) {
  const char16_t l = LowerCase(std::u16string(1, c))[0];
  return l == u'a' || l == u'e' || l == u'i' || l == u'o' || l == u'u';
}

}  // namespace

// Bit 2 of Mode selects the wildcard lookup, for which the candidate must hold \x01 at the open
// place; without that mark the answer is false and nothing is looked up.
bool TSpellchecker::LookUpCandidate(const std::u16string& candidate, TLookupContext& context) {
  if (context.Mode & 2) {
    const size_t at = candidate.find(u'\x01');
    if (at == std::u16string::npos) return false;
    WildcardLookUp(candidate, at, context);
  } else {
    DirectLookUp(candidate, context);
  }
  return context.Found;
}

// Only capitals in the table change: "É" becomes "E", while "é" and "Ç" stay.
std::u16string UnaccentCapitals(std::u16string_view word) {
  std::u16string out(word);
  for (char16_t& c : out)
    for (std::u16string_view row : kAccentedCapitals)
      if (row.find(c) != std::u16string_view::npos) c = row[0];
  return out;
}

bool TSpellchecker::TryAccentedCapitals(const std::u16string& word, TLookupContext& context) {
  // Up to four capital vowels are varied, each through its plain and
  // accented forms; the first form the lexicons know wins.
  std::u16string form = word;
  // Goes depth first through one shared buffer, the last vowel changing fastest: "ETE" is tried as
  // "ETE", "ETÈ", "ETÉ", "ETÊ", then "ÈTE". Four vowels of four forms make at most 256 lookups;
  // later vowels stay as typed.
  auto walk = [&](auto& self, size_t at, int varied) -> bool {
    if (at == form.size()) return LookUpCandidate(form, context);
    const char16_t c = form[at];
    for (std::u16string_view row : kAccentedCapitals) {
      if (row[0] != c || varied >= 4) continue;
      for (char16_t v : row) {
        form[at] = v;
        if (self(self, at + 1, varied + 1)) return true;
      }
      // The plain vowel must come back before the return. Otherwise the next form of an earlier
      // vowel would meet an accented letter here, match no row and skip the other variants.
      form[at] = c;
      return false;
    }
    return self(self, at + 1, varied);
  };
  return walk(walk, 0, 0);
}

// The order decides the verdict: a Change All entry wins over everything, then an error entry in a
// user dictionary, and only then are the word and its variants looked up. With a null list the
// verdict comes without the work of making suggestions.
uint8_t TSpellchecker::LookUpWord(const std::u16string& word, const TTextRun* run, TSuggestions* list,
                                  int32_t language) {
  if (list) list->clear();
  (void)run;
  // 1: a word of the Change All list has its replacement.
  const int32_t changed = ChangeAllLexicon->FindWord(word);
  if (changed >= 0) {
    if (list) {
      // The object is an index into Replacements. When it is out of range the result is still
      // wcChangeAll but the list stays empty, so a caller has to test the list before using its
      // front.
      const int32_t object = ChangeAllLexicon->Objects[size_t(changed)];
      if (object >= 0 && size_t(object) < ChangeAllLexicon->Replacements.size())
        list->push_back(ChangeAllLexicon->Replacements[size_t(object)]);
    }
    return wcChangeAll;
  }
  // 2: user dictionaries mark errors with a leading hyphen.
  bool negative = false;
  // A word typed with a leading hyphen is searched as it stands, so an entry "-teh" marks both
  // "teh" and "-teh" as errors.
  const std::u16string hyphenForm = word.starts_with(u'-') ? word : u"-" + word;
  for (auto it = ActiveLexicons.rbegin(); it != ActiveLexicons.rend() && !negative; ++it)
    if ((*it)->Kind == lkWordList && (*it)->FindWord(hyphenForm) >= 0) negative = true;

  TLookupContext context;
  context.List = list;
  context.Language = language;
  context.ExactCase = (GeneralOptions.SCFlags & 0x20) != 0;
  uint8_t result = wcMisspelt;
  // 3: the sources of AutoCorrect replacements are known misspellings,
  // consulted after every dictionary for this lookup only.
  const TAutocorrectLangOptions* autocorrect = negative ? nullptr : AutocorrectOptions();
  if (autocorrect) {
    UpdateAutocorrectLexicon(*autocorrect);
    // This entry must leave the list again before the function returns. The erase below sits in
    // the branch for words not marked as errors, and autocorrect is null for the marked ones, so
    // each push has its removal.
    ActiveLexicons.push_back(AutocorrectLexicon.get());
  }
  if (!negative) {
    // 5: the word and its variants.
    if (LookUpCandidate(word, context)) {
      result = wcCorrect;
    } else if (language == 2055 && word.size() > 1) {
      std::u16string sharp = word.substr(0, 1);
      // Pairs are taken from the left and all replaced at once: "Strasse" is tried as "Straße" and
      // "Massstab" as "Maßstab". The first letter is never part of a pair, and forms with only
      // some pairs replaced are not tried.
      for (size_t i = 1; i < word.size(); ++i) {
        if (word[i] == u's' && i + 1 < word.size() && word[i + 1] == u's') {
          sharp += u'\u00DF';
          ++i;
        } else {
          sharp += word[i];
        }
      }
      if (sharp != word && LookUpCandidate(sharp, context)) result = wcCorrect;
    } else if (language == langFrenchUnaccentedCapitals && !IsAllLower(word)) {
      if (TryAccentedCapitals(word, context)) result = wcCorrect;
    }
    if (result != wcCorrect && word.size() > 4 && word[0] == u'M') {
      // "McDONALD" as "McDonald", "MacDONALD" as "MacDonald".
      for (size_t head : {size_t(2), size_t(3)}) {
        // At least two letters must follow the head, since the first stays a capital and the rest
        // are lowered.
        if (word.size() <= head + 1) continue;
        const std::u16string_view mc = head == 2 ? u"Mc" : u"Mac";
        if (std::u16string_view(word).substr(0, head) != mc || !IsAllUpper(word.substr(head))) continue;
        const std::u16string form = std::u16string(mc) + word[head] + LowerCase(word.substr(head + 1));
        if (LookUpCandidate(form, context)) result = wcCorrect;
      }
    }
    if (autocorrect) std::erase(ActiveLexicons, AutocorrectLexicon.get());
    // 6: Roman numerals up to 2500, and "&".
    if (result != wcCorrect) {
      // "XIV" passes as 14. Words marked as errors do not reach this test, so a user dictionary
      // can still reject a numeral or "&".
      const int32_t roman = RomanValue(word);
      if ((roman > 0 && roman <= 2500) || word == u"&") result = wcCorrect;
    }
  }
  if (result == wcCorrect || !list) return result;
  GenerateSuggestions(word, context, negative);
  return wcMisspelt;
}

// Adds to context.List, which must not be null, stage by stage, so earlier rules start out higher
// in the list. Exact and Corrections in the context tell the ranking how many leading entries
// belong to those two groups. When the list is the manager's SuggestionScratch, ranking, final
// recasing and the cut are left out.
void TSpellchecker::GenerateSuggestions(const std::u16string& word, TLookupContext& context, bool negativeEntry) {
  TSuggestions& list = *context.List;
  const bool scratch = &list == &GetSpellcheckManager().SuggestionScratch;
  const int32_t primary = PrimaryLanguage(context.Language);
  const bool english = primary == langEnglish;
  // 1: Hunspell's own.
  if (UsesHunspell) HunspellSuggest(word, list);
  // 2
  size_t L = word.size();
  // Most rules work on w, which lacks one final full stop and is at most 63 characters long; L is
  // its length. Rules that split the word take the right part from the full word, so the full stop
  // stays there.
  if (L > 0 && word[L - 1] == u'.') --L;
  L = std::min<size_t>(L, 63);
  const std::u16string w = word.substr(0, L);
  const size_t S = list.size();
  // Probes with a context of its own, so the counts in the outer context do not change. The result
  // is true even when the candidate was already listed. Passing false for exactCase overrides the
  // user's option, but true cannot switch it on.
  auto addIfKnown = [&](const std::u16string& candidate, bool exactCase = true) {
    TLookupContext probe;
    probe.Language = context.Language;
    probe.ExactCase = exactCase && context.ExactCase;
    DirectLookUp(candidate, probe);
    if (probe.Found) AddIfNew(list, candidate);
    return probe.Found;
  };
  // 3: exact forms and listed corrections.
  context.Mode = 1;
  DirectLookUp(word, context);
  // Only entries added since S are recased, so Hunspell's keep their own form: a listed "the" for
  // "Teh" becomes "The".
  if (!scratch && !word.empty() && IsUpperChar(word[0]))
    for (size_t i = S; i < list.size(); ++i)
      if (IsAllLower(list[i])) list[i] = Capitalize(list[i]);
  // 4: French accents on every vowel but the last letter.
  if (primary == langFrench && w.size() > 1) {
    static const std::pair<char16_t, std::u16string_view> variants[] = {{u'a', u"\u00E0\u00E2"},
                                                                        {u'e', u"\u00E8\u00E9\u00EA\u00EB"},
                                                                        {u'i', u"\u00EE\u00EF"},
                                                                        {u'o', u"\u00F4"},
                                                                        {u'u', u"\u00F9\u00FB\u00FC"}};
    const size_t before = list.size();
    // The copy turns exact case off for the lowercase forms but writes to the same list; its
    // counts are carried back after the walk.
    TLookupContext collect = context;
    collect.ExactCase = false;
    std::u16string form = LowerCase(w);
    int vowels = 0;
    // Neither the first letter nor the last is varied, and no more than seven vowels are, which
    // bounds the number of lookups. "eleve" is tried as "eleve", "elëve", "elêve", "eléve" and
    // "elève": the plain vowel first, then its row from the back.
    auto walk = [&](auto&& self, size_t pos) -> void {
      if (pos + 1 >= form.size()) {
        DirectLookUp(form, collect);
        return;
      }
      const char16_t c = form[pos];
      const auto* row = std::find_if(std::begin(variants), std::end(variants), [&](auto& r) { return r.first == c; });
      if (row == std::end(variants) || vowels >= 7) {
        self(self, pos + 1);
        return;
      }
      ++vowels;
      self(self, pos + 1);
      for (size_t k = row->second.size(); k-- > 0;) {
        form[pos] = row->second[k];
        self(self, pos + 1);
      }
      form[pos] = c;
      --vowels;
    };
    walk(walk, 1);
    // The forms were looked up in lowercase, so the typed case is put back: "ELEVE" gets "ELÈVE".
    for (size_t i = before; i < list.size(); ++i) {
      if (IsAllUpper(word))
        list[i] = UpperCase(list[i]);
      else if (IsUpperChar(word[0]) && IsAllLower(list[i]))
        list[i] = Capitalize(list[i]);
    }
    context.Exact = collect.Exact;
    context.Corrections = collect.Corrections;
  }
  context.Mode = 0;
  // 6: English negative prefixes and ending swaps.
  if (english && L >= 6) {
    // The first prefix that matches is exchanged for each of the others, so "unpossible" leads to
    // "impossible". Each new letter takes its case from the same place in the word; the length
    // test above guarantees that the third place exists.
    for (std::u16string_view p : NegativePrefixes) {
      if (!StartsWithNoCase(w, p)) continue;
      for (std::u16string_view q : NegativePrefixes) {
        if (q == p) continue;
        std::u16string head;
        for (size_t k = 0; k < q.size(); ++k)
          head += IsLowerChar(w[std::min<size_t>(k, 2)]) ? LowerCase(std::u16string(1, q[k]))[0] : q[k];
        addIfKnown(head + w.substr(p.size()));
      }
      break;
    }
    static const std::pair<std::u16string_view, std::u16string_view> swaps[] = {
        {u"cly", u"cally"}, {u"ics", u"y"}, {u"ies", u"ys"}};
    for (auto [from, to] : swaps) {
      // "basicly" becomes "basi" plus "cally". The new ending is in capitals only when all that
      // precedes it is.
      if (!EndsWithNoCase(w, from)) continue;
      const std::u16string rest = w.substr(0, L - from.size());
      addIfKnown(rest + (IsAllUpper(rest) ? UpperCase(to) : std::u16string(to)));
    }
  }
  // 7: transpositions, each place keeping its case.
  for (size_t i = 0; i + 1 < L; ++i) {
    std::u16string c = w;
    // Case belongs to the place and not to the letter, so "Hte" gives "The" and not "tHe". Two
    // equal neighbours give the word itself, which is skipped.
    c[i] = InCaseOf(w[i + 1], w[i]);
    c[i + 1] = InCaseOf(w[i], w[i + 1]);
    if (c != w) addIfKnown(c);
  }
  // 8: deletions.
  if (L > 2) {
    for (size_t i = 0; i < L; ++i) {
      std::u16string c = w;
      c.erase(i, 1);
      if (addIfKnown(c)) continue;
      // The letter before a removed mark may carry a stray case. For "heL-lo" the plain deletion
      // "heLlo" is tried first, and if it is unknown the letter takes the case of the one before
      // it, giving "hello".
      if (i >= 2 && (w[i] == u'\'' || w[i] == u'-') && i + 1 < L && IsLowerChar(w[i - 1]) != IsUpperChar(w[i - 1]) &&
          (i + 2 == L || IsUpperChar(w[i + 1]) == IsUpperChar(w[i - 2]))) {
        c[i - 1] = InCaseOf(c[i - 1], w[i - 2]);
        addIfKnown(c);
      }
    }
  }
  // 9: insertions and substitutions through the wildcard lookup.
  {
    // A separate context keeps these hits out of context.Corrections, which decides further down
    // whether splits are tried. For "wrd" the mark goes to four places as an insertion, then
    // replaces each of the three letters.
    TLookupContext wild;
    wild.List = &list;
    wild.Language = context.Language;
    for (size_t i = 0; i <= L; ++i) {
      std::u16string c = w;
      c.insert(c.begin() + std::ptrdiff_t(i), u'\x01');
      WildcardLookUp(c, i, wild);
    }
    if (L > 1) {
      for (size_t i = 0; i < L; ++i) {
        std::u16string c = w;
        c[i] = u'\x01';
        WildcardLookUp(c, i, wild);
      }
    }
  }
  // 10: "f" written "ph".
  for (size_t i = 0; i < L; ++i) {
    if (w[i] != u'f' && w[i] != u'F') continue;
    std::u16string c = w;
    // The letter is overwritten with "h" before "p" is inserted in front of it. The "h" is a
    // capital only when the next letter is one too: "Foto" gives "Photo" and "FOTO" gives "PHOTO".
    c[i] = IsUpperChar(w[i]) && i + 1 < L && IsUpperChar(w[i + 1]) ? u'H' : u'h';
    c.insert(c.begin() + std::ptrdiff_t(i), IsUpperChar(w[i]) ? u'P' : u'p');
    addIfKnown(c, false);
  }
  // 11: English "y" and "ie".
  if (english && L > 3) {
    static const std::pair<std::u16string_view, std::u16string_view> swaps[] = {{u"y", u"ie"}, {u"ie", u"y"}};
    // More than three letters must remain before the ending, as in "cooky" to "cookie". The new
    // ending is always lowercase, hence the lookup without exact case.
    for (auto [from, to] : swaps)
      if (from.size() + 3 < L && EndsWithNoCase(w, from))
        addIfKnown(w.substr(0, L - from.size()) + std::u16string(to), false);
  }
  // 12: three-letter exchanges and rotations.
  if (L > 2) {
    for (size_t i = 0; i + 2 < L; ++i) {
      const char16_t a = w[i], b = w[i + 1], c = w[i + 2];
      auto build = [&](char16_t x, char16_t y, char16_t z) {
        std::u16string s = w;
        s[i] = InCaseOf(x, a);
        s[i + 1] = InCaseOf(y, b);
        s[i + 2] = InCaseOf(z, c);
        if (s != w) addIfKnown(s);
      };
      // The outer exchange and the two rotations are the three orders of three letters that a
      // single swap of neighbours cannot reach.
      build(c, b, a);
      build(b, c, a);
      build(c, a, b);
    }
  }
  // 13: prefix splits (English) and word splits.
  const bool hasMarks = w.find_first_of(u"'-") != std::u16string::npos;
  // Splits are guesses, so they are made only when no listed correction was found and the word has
  // no apostrophe or hyphen.
  if (context.Corrections == 0 && !hasMarks) {
    size_t K = 0;
    if (english) {
      const std::u16string U = UpperCase(word);
      for (const TPrefixRow& row : EnglishPrefixes) {
        if (!U.empty() && U[0] < row.Prefix[0]) break;
        // The rest must have at least three letters.
        if (!U.starts_with(row.Prefix) || row.Prefix.size() + 2 >= word.size()) continue;
        const std::u16string head = word.substr(0, row.Prefix.size());
        std::u16string rest = word.substr(row.Prefix.size());
        TSuggestions found;
        TLookupContext probe;
        probe.Mode = 1;
        probe.List = &found;
        probe.Language = context.Language;
        probe.ExactCase = false;
        DirectLookUp(rest, probe);
        if (probe.Found) {
          // When the typed case does not fit the form the lexicons returned, their form is used.
          if (!found.empty() && found[0] != rest && !IsCaseCompatible(rest, found[0])) rest = found[0];
          const std::u16string hyphenated = head + u"-" + rest;
          bool add = row.HyphenRule == 2;
          if (row.HyphenRule == 1) {
            TLookupContext lower;
            lower.Language = context.Language;
            // Outside language 1033 the hyphen is always offered. Within it the rest must be
            // capitalised, or be all capitals with no known lowercase form, as "antiNATO" would be
            // if "nato" is unknown. The comma runs that lookup before its result is read.
            add = context.Language != 1033 || IsCapitalized(rest) ||
                  (IsAllUpper(rest) && (DirectLookUp(LowerCase(rest), lower), !lower.Found));
          }
          // A vowel doubled at the seam asks for a hyphen: "antiinflammatory" gives
          // "anti-inflammatory". Both letters must also agree in case.
          if (!add && IsVowel(rest[0]) && SameNoCase(head.substr(head.size() - 1), rest.substr(0, 1)) &&
              row.Prefix != u"CO" && row.Prefix != u"DE" && row.Prefix != u"PRE" && row.Prefix != u"PRO" &&
              row.Prefix != u"RE")
            add = head.back() == rest[0];
          if (add) AddIfNew(list, hyphenated);
          if (row.Open) AddIfNew(list, head + u" " + rest);
        }
        // The first prefix that fits ends the search even when its rest is unknown. K stops the
        // general loop from splitting at the same place again; it is one more than the prefix
        // length because that loop's left part has i - 1 letters.
        K = row.Prefix.size() + 1;
        break;
      }
    }
    // "alot" at i = 2 gives "a lot". Both parts must be known, and a right part that is merely a
    // suffix, like "ship", is refused although it is a word.
    for (size_t i = 2; i <= L; ++i) {
      if (i == K) continue;
      const std::u16string left = w.substr(0, i - 1), right = word.substr(i - 1);
      if (left.empty() || right.empty()) continue;
      if (std::find(std::begin(SplitSuffixes), std::end(SplitSuffixes), right) != std::end(SplitSuffixes)) continue;
      TLookupContext a, b;
      a.Language = b.Language = context.Language;
      a.ExactCase = b.ExactCase = context.ExactCase;
      DirectLookUp(left, a);
      if (!a.Found) continue;
      DirectLookUp(right, b);
      if (b.Found) AddIfNew(list, left + u" " + right);
    }
  }
  // 14: "end.Then" as "end. Then".
  if (L > 4 && std::count(w.begin(), w.end(), u'.') == 1) {
    const size_t p = w.find(u'.');
    // At least two characters must stand on each side of the full stop. In "end.Then" it is at 3
    // and L is 8, so both tests hold.
    if (p > 1 && p + 2 < L) {
      std::u16string left = w.substr(0, p), right = word.substr(p + 1);
      TLookupContext a, b;
      a.Language = b.Language = context.Language;
      DirectLookUp(left, a);
      DirectLookUp(right, b);
      if (a.Found && b.Found) AddIfNew(list, left + u". " + (IsAllLower(right) ? Capitalize(right) : right));
    }
  }
  // 15: one punctuation mark between two words.
  if (L > 2) {
    static constexpr std::u16string_view marks = u"!(),:;?\u00AB\u00BB\u201C\u201D\u201E";
    size_t at = std::u16string::npos;
    int count = 0;
    for (size_t i = 0; i < L; ++i)
      if (marks.find(w[i]) != std::u16string_view::npos) {
        at = i;
        ++count;
      }
    if (count == 1 && at > 0 && at + 1 < word.size()) {
      const std::u16string left = w.substr(0, at), right = word.substr(at + 1);
      TLookupContext a, b;
      a.Language = b.Language = context.Language;
      DirectLookUp(left, a);
      DirectLookUp(right, b);
      if (a.Found && b.Found) {
        // The space goes before an opening mark and after the others: "word(next" gives "word
        // (next" and "yes,no" gives "yes, no". After "!" or "?" a lowercase word is also
        // capitalised, so "stop!now" gives "stop! Now".
        const char16_t mark = w[at];
        if (mark == u'!' || mark == u'?')
          AddIfNew(list, left + mark + u" " + (IsAllLower(right) ? Capitalize(right) : right));
        else if (mark == u'(' || mark == u'\u00AB' || mark == u'\u201C' || mark == u'\u201E')
          AddIfNew(list, left + u" " + mark + right);
        else
          AddIfNew(list, left + mark + u" " + right);
      }
    }
  }
  // 16: a Roman numeral written in lowercase.
  if (!IsAllUpper(word)) {
    // "xiv" gives "XIV" without a lookup. The limit matches the one in LookUpWord, so a suggestion
    // made here is within the range accepted there.
    const int32_t roman = RomanValue(UpperCase(word));
    if (roman > 0 && roman <= 2500) AddIfNew(list, UpperCase(word));
  }

  if (!scratch) {
    // Ranking and clean-up.
    if (!list.empty() && list[0].empty()) list.erase(list.begin());
    const size_t firstFree = std::min(list.size(), size_t(context.Exact + context.Corrections));
    if (list.size() >= 2) {
      // Capitalised or all-capital entries that do not fit the typed case go to the end, but the
      // exact forms and corrections at the front stay put. Walking backwards means that an erase
      // shifts only entries already visited; several moved entries end up in reverse order.
      for (size_t i = list.size() - 1; i-- > firstFree;) {
        const std::u16string& item = list[i];
        if (SameNoCase(item, word)) continue;
        if ((IsCapitalized(item) && IsAllLower(word)) || (IsAllUpper(item) && !IsAllUpper(word))) {
          std::u16string moved = item;
          list.erase(list.begin() + std::ptrdiff_t(i));
          list.push_back(std::move(moved));
        }
      }
    }
    // What the user types often and the language's priority words first.
    RankSuggestionsByUse(EnsureVizavErizData(), *FPriorityWords, context.Language, list,
                         size_t(std::max(context.Exact, 0)), size_t(std::max(context.Corrections, 0)));
    // The exact forms at the front keep their spelling; everything after them follows the case
    // typed.
    const size_t from = std::min(list.size(), size_t(context.Exact));
    for (size_t i = from; i < list.size(); ++i) {
      if (IsAllUpper(word) && word.size() > 1)
        list[i] = UpperCase(list[i]);
      else if (!word.empty() && IsUpperChar(word[0]) && IsAllLower(list[i]))
        list[i] = Capitalize(list[i]);
    }
    // Unaccented capitals accepted: the suggestions follow them.
    if (context.Language == langFrenchUnaccentedCapitals)
      for (std::u16string& item : list) item = UnaccentCapitals(item);
    // Recasing can make two entries equal, as "the" and "The" become for "Teh". The better ranked
    // one is kept, and this comes before the cut so that duplicates take no places.
    TSuggestions unique;
    for (std::u16string& item : list) AddIfNew(unique, item);
    list = std::move(unique);
    if (list.size() > MaxSuggestions) list.resize(MaxSuggestions);
  }
  // Other rules can bring back the very word the user marked as an error, so it and its hyphen
  // form are removed in whatever case. This also holds for the scratch list, and since it follows
  // the cut, fewer than six may remain.
  if (negativeEntry) {
    const std::u16string hyphen = u"-" + word;
    std::erase_if(list, [&](const std::u16string& s) { return SameNoCase(s, word) || SameNoCase(s, hyphen); });
  }
}
