// Forms of English and French words for the overused-words analysis and
// the grouping of completions: candidate forms made by stripping English
// prefixes and suffixes (with the spelling repairs of English) or the
// French plural "s".  The forms are matching keys, not words to show:
// "country" and "countries" both give "count".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Appends the lowercase word and its generated forms (none shorter than four
// characters) to the output.  withPrefixes: English prefixes are stripped
// too (the grouping of completions switches this off).
void AddWordForms(const std::u16string& word, int32_t language, std::vector<std::u16string>& output,
                  bool withPrefixes = true);
// 0 all lowercase, 1 capitalised, 2 anything else, 3 all uppercase.
int CaseShape(const std::u16string& word);
// True when the two words are forms of one another: some form of the second
// is among the forms of the first.  Words whose preferred capitalisations
// (as the language's spellchecker has them) differ in shape are not.
// Answers are cached per language.
bool AreWordForms(const std::u16string& word1, const std::u16string& word2, int32_t language);
// Registers the word forms with the overused-words data of the foundation.
void InstallWordForms();
