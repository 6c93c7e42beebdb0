// The lookups of a word in a spellchecker's active lexicons: the direct
// lookup (is the word known, and in collect mode every stored spelling and
// listed correction of it) and the wildcard lookup of the suggestion
// generator (every known word that has some letter at one position).
#include <algorithm>

#include "foundation/core/TextCase.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/Spellchecker.h"

namespace {

void AddIfNew(TSuggestions& list, const std::u16string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

// Exact-case matching: a lowercase entry accepts lowercase, capitalised and
// uppercase writing; an entry with capitals only itself and its all-
// uppercase form.
bool IsCaseCompatible(const std::u16string& candidate, const std::u16string& entry) {
  // With the entry "word" the candidates "word", "Word" and "WORD" pass. With the entry "NATO" the
  // candidate "nato" fails: it is not equal, the entry is not all lower-case and the candidate is
  // not all upper-case.
  return candidate == entry || (!HasMixedCase(candidate) && (IsAllLower(entry) || IsAllUpper(candidate)));
}

// The caller must have checked context.List and AutocorrectSource, which are used here without a
// test. Found stays as it is, so the candidate still counts as unknown while its replacement joins
// the list.
void TSpellchecker::AddAutocorrectTarget(const std::u16string& candidate, int32_t index, TLookupContext& context) {
  if (index < 0 || index >= AutocorrectSource->ReplacementCount()) return;
  const TReplaceTextPair pair = AutocorrectSource->GetReplacement(index);
  std::u16string target = NormalizeQuotes(pair.Replacement);
  if (target.empty()) return;
  // "TEH" gives "THE" and "Teh" "The", unless the pair itself is written
  // so or only changes the case.
  if (pair.Key != candidate && !SameNoCase(pair.Key, target)) {
    if (IsAllUpper(candidate))
      target = UpperCase(target);
    else if (IsUpperChar(candidate[0]))
      target = UpperCase(target.substr(0, 1)) + target.substr(1);
  }
  if (std::find(context.List->begin(), context.List->end(), target) != context.List->end()) return;
  context.List->push_back(target);
  ++context.Exact;
}

// Without collect mode the search ends after the first lexicon that knows the word, so the order
// of ActiveLexicons decides whether a later AutoCorrect list still gets to add its replacement.
// Collect mode visits them all and ignores ExactCase. context.List may be null when only Found is
// wanted.
void TSpellchecker::DirectLookUp(const std::u16string& candidate, TLookupContext& context) {
  context.Found = false;
  const bool collect = context.Mode & 1;
  for (TSpellcheckLexicon* lexicon : ActiveLexicons) {
    if (context.Found && !collect) break;
    // This entry has no words in memory, so the dictionary itself is asked; it can set Found but
    // adds nothing to the list.
    if (lexicon->HunspellEntry) {
      if (HunspellSpell(candidate)) context.Found = true;
      continue;
    }
    // The range ignores case and can hold several spellings, such as "polish" and "Polish"; each
    // is judged by itself below.
    const auto [lo, hi] = lexicon->EqualRange(candidate);
    for (size_t i = lo; i < hi; ++i) {
      if (lexicon->Kind == lkWordList) {
        const std::u16string& entry = lexicon->Words()[i];
        if (collect) {
          context.Found = true;
          if (context.List && std::find(context.List->begin(), context.List->end(), entry) == context.List->end()) {
            context.List->push_back(entry);
            ++context.Exact;
          }
        } else if (!context.ExactCase || IsCaseCompatible(candidate, entry)) {
          if (lexicon == AutocorrectLexicon.get()) {
            // An AutoCorrect source is not a word: its replacement leads.
            if (context.List && AutocorrectSource) AddAutocorrectTarget(candidate, lexicon->Objects[i], context);
          } else {
            context.Found = true;
          }
        }
        continue;
      }
      const TSpellcheckLexicon::TEntry& entry = lexicon->Entries[i];
      if (collect) {
        context.Found = true;
        if (!context.List) continue;
        // An entry with fields is a listed misspelling: its corrections go to the list, counted
        // apart from the exact words, and the misspelling itself does not.
        if (entry.HasFields) {
          for (const std::u16string& field : entry.Fields) {
            if (std::find(context.List->begin(), context.List->end(), field) != context.List->end()) continue;
            context.List->push_back(field);
            ++context.Corrections;
          }
        } else if (std::find(context.List->begin(), context.List->end(), entry.Word) == context.List->end()) {
          context.List->push_back(entry.Word);
          ++context.Exact;
        }
      } else if (!entry.HasFields && (!context.ExactCase || IsCaseCompatible(candidate, entry.Word))) {
        context.Found = true;
      }
    }
  }
}

// The character at position at is ignored, and at must lie inside the pattern, since substr throws
// past its end. For "c?t" with at 1 the scan runs over the words beginning with "c" and keeps
// "cat" and "cut" but not "cart", whose length differs. With at 0 the prefix is empty and whole
// lists are scanned.
void TSpellchecker::WildcardLookUp(const std::u16string& pattern, size_t at, TLookupContext& context) {
  context.Found = false;
  const std::u16string_view prefix = std::u16string_view(pattern).substr(0, at);
  const std::u16string_view suffix = std::u16string_view(pattern).substr(at + 1);
  auto matches = [&](const std::u16string& word) {
    return word.size() == pattern.size() && SameNoCase(std::u16string_view(word).substr(at + 1), suffix);
  };
  for (TSpellcheckLexicon* lexicon : ActiveLexicons) {
    if (lexicon->HunspellEntry) continue;
    if (lexicon->Kind == lkWordList) {
      const auto& words = lexicon->Words();
      auto it =
          std::lower_bound(words.begin(), words.end(), prefix,
                           [](const std::u16string& a, std::u16string_view b) { return CompareNoCase(a, b) < 0; });
      // Words with the same prefix stand together in the sort order, so the first one that lacks
      // it ends the scan.
      for (; it != words.end() && it->size() >= at && SameNoCase(std::u16string_view(*it).substr(0, at), prefix);
           ++it) {
        if (!matches(*it)) continue;
        context.Found = true;
        if (context.List) AddIfNew(*context.List, *it);
      }
      continue;
    }
    const auto& entries = lexicon->Entries;
    auto it = std::lower_bound(
        entries.begin(), entries.end(), prefix,
        [](const TSpellcheckLexicon::TEntry& a, std::u16string_view b) { return CompareNoCase(a.Word, b) < 0; });
    for (; it != entries.end() && it->Word.size() >= at &&
           SameNoCase(std::u16string_view(it->Word).substr(0, at), prefix);
         ++it) {
      // Listed misspellings are passed over, so that the generator does not get them as known
      // words.
      if (it->HasFields || !matches(it->Word)) continue;
      context.Found = true;
      if (context.List) AddIfNew(*context.List, it->Word);
    }
  }
}
