// Spelling suggestions ranked by use: the words and phrases word completion
// has collected and the language's priority words (the built-in word list
// "PRIORITYWORDS_<primary language>") go first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TVizavErizData;

// A word of the language's priority list (compared ignoring case).
bool IsPriorityWord(int32_t language, const std::u16string& word);
// Replaces the priority words of a language (tests; an empty list for the
// built-in one again is ResetPriorityWords).
void SetPriorityWords(int32_t language, std::vector<std::u16string> words);
void ResetPriorityWords();

// The weight of a suggestion: its use counts among the collected words and
// phrases and the accepted phrases, plus 5 for a priority word.
int64_t SuggestionWeight(const TVizavErizData& data, int32_t language, const std::u16string& item);
// Orders the suggestions after the exact forms by weight, heaviest first,
// keeping the order of equal weights: those from exact + corrections to the
// end, and, when there are more than one, the listed corrections among
// themselves.  Nothing when there are no more than exact + 1 suggestions.
void RankSuggestionsByUse(const TVizavErizData& data, int32_t language, std::vector<std::u16string>& list, size_t exact,
                          size_t corrections);
