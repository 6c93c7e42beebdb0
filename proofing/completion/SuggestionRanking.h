// Spelling suggestions ranked by use: the words and phrases word completion
// has collected and the language's priority words (the built-in word list
// "PRIORITYWORDS_<primary language>") go first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TVizavErizData;

// The priority words of each primary language, sorted ignoring case, read
// from the built-in list when a language is first asked about.  A
// spellchecker holds the ones its suggestions are ranked by.
class TPriorityWords {
 public:
  // A word of the language's list (compared ignoring case).
  bool Contains(int32_t language, const std::u16string& word);
  // Replaces the list of a language (tests).
  void Set(int32_t language, std::vector<std::u16string> words);

 private:
  const std::vector<std::u16string>& Of(int32_t language);
  std::map<int32_t, std::vector<std::u16string>> FWords;
};

// The weight of a suggestion: its use counts among the collected words and
// phrases and the accepted phrases, plus 5 for a priority word.
int64_t SuggestionWeight(const TVizavErizData& data, TPriorityWords& priority, int32_t language,
                         const std::u16string& item);
// Orders the suggestions after the exact forms by weight, heaviest first,
// keeping the order of equal weights: those from exact + corrections to the
// end, and, when there are more than one, the listed corrections among
// themselves.  Nothing when there are no more than exact + 1 suggestions.
void RankSuggestionsByUse(const TVizavErizData& data, TPriorityWords& priority, int32_t language,
                          std::vector<std::u16string>& list, size_t exact, size_t corrections);
