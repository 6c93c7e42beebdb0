// Spelling suggestions ranked by use: the weights of collected words,
// accepted phrases and priority words, the stable order of the free
// suggestions and of the listed corrections, and a spellchecker whose
// suggestions follow what the user typed before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "proofing/completion/SuggestionRanking.h"
#include "proofing/completion/VizavErizData.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace {

std::string Join(const std::vector<std::u16string>& list) {
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : " ") + Utf16ToUtf8(s);
  return out;
}

}  // namespace

TEST(SuggestionRanking, UseCountsAndPriorityWordsOrderTheFreeSuggestions) {
  TPriorityWords priority;
  priority.Set(1033, {u"mouse"});
  TVizavErizData data;
  // Count returns the entry's index, and the use count is then set directly, so the weights below
  // rest on fixed numbers.
  data.Collected.Items[data.Collected.Count(u"louse", 0)].Count = 3;
  data.Collected.Items[data.Collected.Count(u"house", 0)].Count = 2;
  data.Accepted.Items[data.Accepted.Count(u"house", 1)].Count = 2;
  // 2 uses as a collected word plus 2 as an accepted phrase give 4.
  EXPECT_EQ(SuggestionWeight(data, priority, 1033, u"house"), 4);
  // No use of "mouse" is counted, so the 5 comes from the priority list alone; it outranks house
  // at 4 and louse at 3.
  EXPECT_EQ(SuggestionWeight(data, priority, 2057, u"Mouse"), 5);  // the primary language's list, any case
  EXPECT_EQ(SuggestionWeight(data, priority, 1033, u"rouse"), 0);
  const struct {
    const char* Name;
    std::vector<std::u16string> List;
    // Exact is how many leading entries keep their place; Corrections is how many after them are
    // ranked only among themselves. With 0 and 2, louse (3) passes douse (0), yet mouse (5) stays
    // behind both.
    size_t Exact, Corrections;
    const char* Ranked;
  } cases[] = {
      {"free suggestions by weight, ties keep their order",
       {u"rouse", u"douse", u"louse", u"mouse", u"house"},
       0,
       0,
       "mouse house louse rouse douse"},
      {"exact forms stay first", {u"rouse", u"louse", u"mouse"}, 1, 0, "rouse mouse louse"},
      {"one listed correction stays where it is", {u"douse", u"louse", u"mouse"}, 0, 1, "douse mouse louse"},
      {"listed corrections among themselves",
       {u"douse", u"louse", u"rouse", u"mouse"},
       0,
       2,
       "louse douse mouse rouse"},
      {"no more than exact + 1: unchanged", {u"rouse", u"mouse"}, 1, 0, "rouse mouse"},
  };
  for (const auto& c : cases) {
    // The ranking reorders the list in place, so each case works on a copy.
    std::vector<std::u16string> list = c.List;
    RankSuggestionsByUse(data, priority, 1033, list, c.Exact, c.Corrections);
    EXPECT_EQ(Join(list), c.Ranked) << c.Name;
  }
}

class SuggestionRankingSpellchecker : public TSpellingFixture {};

TEST_F(SuggestionRankingSpellchecker, AWordTypedOftenComesFirst) {
  TSpellchecker& en = English({"mouse", "louse", "house", "douse"});
  GeneralOptions.SCFlags = 0x20;
  auto suggest = [&] {
    TSuggestions list;
    en.CheckWord(u"xouse", nullptr, false, &list, 1033);
    return list;
  };
  const TSuggestions before = suggest();
  // With several suggestions the last is not already the first, so a move to the front must come
  // from the counts.
  ASSERT_GE(before.size(), 3u);
  const std::u16string last = before.back();
  TVizavErizData& data = en.EnsureVizavErizData();
  // Only this word is counted, through the reference to the spellchecker's own data.
  data.CountCollectedWord(last);
  data.CountCollectedWord(last);
  // The same misspelling was checked above; a result cached then would not reflect the new counts.
  en.ClearWordCaches();
  const TSuggestions after = suggest();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front(), last) << Join(before) << " / " << Join(after);
}
