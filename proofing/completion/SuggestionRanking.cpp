/*
 * Orders spelling suggestions by a weight summed from the collected and accepted use counts and
 * the priority words. The ranking weighs each suggestion after the exact forms once, then sorts
 * two neighbouring ranges separately, so no suggestion crosses from one to the other. Priority
 * words are loaded on the first lookup of a primary language and kept.
 */
#include "proofing/completion/SuggestionRanking.h"

#include <algorithm>

#include "foundation/core/TextCase.h"
#include "platform/base/SysUtils.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/spelling/SpellWords.h"

namespace {

bool LessNoCase(const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; }

// Adjacent items change places only when the later one weighs more.
void StableOrder(std::vector<std::u16string>& list, std::vector<int64_t>& weight, size_t from, size_t to) {
  // Bubble passes over [from, to); the strict comparison keeps ties in order, so weights 1, 3, 3
  // become 3, 3, 1 with the two threes unswapped.
  for (size_t pass = from; pass < to; ++pass)
    for (size_t i = from; i + 1 < to; ++i)
      if (weight[i + 1] > weight[i]) {
        // Both arrays are swapped together, so weight[i] still belongs to list[i].
        std::swap(weight[i], weight[i + 1]);
        std::swap(list[i], list[i + 1]);
      }
}

}  // namespace

const std::vector<std::u16string>& TPriorityWords::Of(int32_t language) {
  const int32_t primary = PrimaryLanguage(language);
  auto it = FWords.find(primary);
  if (it == FWords.end()) {
    std::vector<std::u16string> words;
    for (const std::string& line : LoadWordListResource("PRIORITYWORDS_" + std::to_string(primary)))
      if (!line.empty()) words.push_back(Utf8ToUtf16(line));
    std::sort(words.begin(), words.end(), LessNoCase);
    // An empty list is stored too, so it is not loaded again.
    it = FWords.emplace(primary, std::move(words)).first;
  }
  return it->second;
}

bool TPriorityWords::Contains(int32_t language, const std::u16string& word) {
  const auto& words = Of(language);
  // The search needs the order both sorts made, so all three must use the same comparison.
  return std::binary_search(words.begin(), words.end(), word, LessNoCase);
}

void TPriorityWords::Set(int32_t language, std::vector<std::u16string> words) {
  std::sort(words.begin(), words.end(), LessNoCase);
  FWords[PrimaryLanguage(language)] = std::move(words);
}

int64_t SuggestionWeight(const TVizavErizData& data, TPriorityWords& priority, int32_t language,
                         const std::u16string& item) {
  // The sources add up: 4 collected uses, 2 accepted uses and a priority word give 11.
  int64_t weight = 0;
  if (const int32_t at = data.Collected.Find(item); at >= 0) weight += data.Collected.Items[size_t(at)].Count;
  if (const int32_t at = data.Accepted.Find(item); at >= 0) weight += data.Accepted.Items[size_t(at)].Count;
  if (priority.Contains(language, item)) weight += 5;
  return weight;
}

void RankSuggestionsByUse(const TVizavErizData& data, TPriorityWords& priority, int32_t language,
                          std::vector<std::u16string>& list, size_t exact, size_t corrections) {
  if (list.size() <= exact + 1) return;
  std::vector<int64_t> weight(list.size(), 0);
  for (size_t i = exact; i < list.size(); ++i) weight[i] = SuggestionWeight(data, priority, language, list[i]);
  // With 6 suggestions, exact 1 and corrections 2, free is 3: items 3 to 5 are sorted, then 1 and
  // 2, and item 0 stays. The minimum keeps the ranges inside a shorter list.
  const size_t free = std::min(list.size(), exact + corrections);
  StableOrder(list, weight, free, list.size());
  if (corrections > 1) StableOrder(list, weight, exact, free);
}
