#include "proofing/completion/SuggestionRanking.h"

#include <algorithm>
#include <map>

#include "foundation/core/TextCase.h"
#include "platform/base/SysUtils.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/spelling/SpellWords.h"

namespace {

// The priority words of each primary language, sorted ignoring case, read
// from the built-in list on first use.
std::map<int32_t, std::vector<std::u16string>>& PriorityWords() {
  static std::map<int32_t, std::vector<std::u16string>> words;
  return words;
}

bool LessNoCase(const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; }

const std::vector<std::u16string>& PriorityWordsOf(int32_t language) {
  const int32_t primary = PrimaryLanguage(language);
  auto& all = PriorityWords();
  auto it = all.find(primary);
  if (it == all.end()) {
    std::vector<std::u16string> words;
    for (const std::string& line : LoadWordListResource("PRIORITYWORDS_" + std::to_string(primary)))
      if (!line.empty()) words.push_back(Utf8ToUtf16(line));
    std::sort(words.begin(), words.end(), LessNoCase);
    it = all.emplace(primary, std::move(words)).first;
  }
  return it->second;
}

// Adjacent items change places only when the later one weighs more.
void StableOrder(std::vector<std::u16string>& list, std::vector<int64_t>& weight, size_t from, size_t to) {
  for (size_t pass = from; pass < to; ++pass)
    for (size_t i = from; i + 1 < to; ++i)
      if (weight[i + 1] > weight[i]) {
        std::swap(weight[i], weight[i + 1]);
        std::swap(list[i], list[i + 1]);
      }
}

}  // namespace

bool IsPriorityWord(int32_t language, const std::u16string& word) {
  const auto& words = PriorityWordsOf(language);
  return std::binary_search(words.begin(), words.end(), word, LessNoCase);
}

void SetPriorityWords(int32_t language, std::vector<std::u16string> words) {
  std::sort(words.begin(), words.end(), LessNoCase);
  PriorityWords()[PrimaryLanguage(language)] = std::move(words);
}

void ResetPriorityWords() { PriorityWords().clear(); }

int64_t SuggestionWeight(const TVizavErizData& data, int32_t language, const std::u16string& item) {
  int64_t weight = 0;
  if (const int32_t at = data.Collected.Find(item); at >= 0) weight += data.Collected.Items[size_t(at)].Count;
  if (const int32_t at = data.Accepted.Find(item); at >= 0) weight += data.Accepted.Items[size_t(at)].Count;
  if (IsPriorityWord(language, item)) weight += 5;
  return weight;
}

void RankSuggestionsByUse(const TVizavErizData& data, int32_t language, std::vector<std::u16string>& list, size_t exact,
                          size_t corrections) {
  if (list.size() <= exact + 1) return;
  std::vector<int64_t> weight(list.size(), 0);
  for (size_t i = exact; i < list.size(); ++i) weight[i] = SuggestionWeight(data, language, list[i]);
  const size_t free = std::min(list.size(), exact + corrections);
  StableOrder(list, weight, free, list.size());
  if (corrections > 1) StableOrder(list, weight, exact, free);
}
