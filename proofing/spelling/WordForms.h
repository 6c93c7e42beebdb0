// Forms of English and French words for the overused-words analysis and
// the grouping of completions: candidate forms made by stripping English
// prefixes and suffixes (with the spelling repairs of English) or the
// French plural "s".  The forms are matching keys, not words to show:
// "country" and "countries" both give "count".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TOverusedWords_LangData;

// Appends the lowercase word and its generated forms (none shorter than four
// characters) to the output.  withPrefixes: English prefixes are stripped
// too (the grouping of completions switches this off).
void AddWordForms(const std::u16string& word, int32_t language, std::vector<std::u16string>& output,
                  bool withPrefixes = true);
// Every form reachable from the word: the words of its group in the
// language's custom inflection sets, then of its line of built-in inflected
// forms (else the generated forms), and, for the custom ones, their forms in
// turn.  The word itself comes last; no form twice (ignoring case).  Without
// language data only the generated forms count.
void CollectWordForms(const std::u16string& word, std::vector<std::u16string>& output,
                      const TOverusedWords_LangData* data, int32_t language, bool withPrefixes = true);
// Where a form of a word came from.
enum TWordFormSource : uint8_t { wfsCustomSet, wfsBuiltInLine, wfsGenerated };
struct TWordForm {
  std::u16string Text;
  TWordFormSource Source;
};
// The forms the tables give a word: the words of its custom inflection set,
// then of its line of built-in inflected forms, or the generated forms when
// that line is missing.
void AddTableForms(const std::u16string& word, const TOverusedWords_LangData* data, int32_t language,
                   std::vector<TWordForm>& out);
// The overused-words data of the language with its tables built (nil
// before the options exist).
TOverusedWords_LangData* WordFormData(int32_t language);
// 0 all lowercase, 1 capitalised, 2 anything else, 3 all uppercase.
int CaseShape(const std::u16string& word);
// True when the two words are forms of one another: some form of the second
// is among the forms of the first.  Words whose preferred capitalisations
// (as the language's spellchecker has them) differ in shape are not.
// Answers are kept in the language's overused-words data until its tables
// change.
bool AreWordForms(const std::u16string& word1, const std::u16string& word2, int32_t language);
// Registers the word forms with the overused-words data of the foundation.
void InstallWordForms();
