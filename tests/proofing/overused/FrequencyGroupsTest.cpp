// The frequency list's items with the inflected forms of a word merged, as
// tables: generated forms with their case shapes, custom sets that chain,
// phrases that stay alone, and the order of the words in a group's label.
#include "proofing/overused/FrequencyGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/settings/OverusedWordsData.h"
#include "platform/base/SysUtils.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace {

class FrequencyGroups : public TSpellingFixture {};

// The items as "label=count", "!" in front of unwanted ones, "|" between.
std::string Listed(const std::vector<TFrequencyEntry>& entries, const TOverusedWords_LangData* data) {
  std::string out;
  for (const TFrequencyItem& item : GroupInflectedForms(entries, data, 1033))
    out += (out.empty() ? "" : "|") + std::string(item.Unwanted ? "!" : "") + Utf16ToUtf8(item.Text) + "=" +
           std::to_string(item.Count);
  return out;
}

}  // namespace

TEST_F(FrequencyGroups, FormsOfAWordBecomeOneItemWithTheSummedCount) {
  TOverusedWords_LangData custom(9);
  custom.UserGroups1.Add("bad,worse,worst");
  custom.UserGroups1.Add("Bill,bills");
  custom.BuildLookupData();
  custom.InflectedForms.Clear();
  custom.InflectionMap.Clear();
  const struct {
    std::vector<TFrequencyEntry> Entries;  // as the word table sorts them
    const TOverusedWords_LangData* Data;
    const char* Items;
  } cases[] = {
      {{{u"dog", 4}, {u"hope", 3}, {u"hoped", 1}, {u"hoping", 2}}, nullptr, "dog=4|hope / hoped / hoping=6"},
      // A generated form joins words of one case shape only.
      {{{u"Bill", 2}, {u"bills", 1}}, nullptr, "Bill=2|bills=1"},
      // A custom set groups them whatever their shape.
      {{{u"Bill", 2}, {u"bills", 1}}, &custom, "Bill / bills=3"},
      // The set's words lead in the set's order.
      {{{u"bad", 1}, {u"worse", 2}, {u"worst", 1}}, &custom, "bad / worse / worst=4"},
      // A phrase stays alone, and so does a word without forms in common.
      {{{u"big", 2}, {u"big dog", 2, true}, {u"cat", 1}}, nullptr, "big=2|big dog=2|cat=1"},
      // One unwanted word makes the group unwanted.
      {{{u"hope", 1}, {u"hopes", 1, false, true}}, nullptr, "!hope / hopes=2"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& e : c.Entries) words += Utf16ToUtf8(e.Text) + " ";
    EXPECT_EQ(Listed(c.Entries, c.Data), c.Items) << words;
  }
}

TEST_F(FrequencyGroups, TheLabelPutsTheSetWordsFirstThenTheOthersByTheirBeginnings) {
  const struct {
    std::vector<std::u16string> SetWords, Others;
    const char* Label;
  } cases[] = {
      {{}, {u"running", u"ran", u"runs"}, "ran / runs / running"},
      {{}, {u"went", u"going", u"go", u"gone"}, "go / gone / going / went"},
      {{u"be", u"was"}, {u"being"}, "be / was / being"},
      // Those beginning like the first shortest lead, the rest alphabetically.
      {{}, {u"Zeta", u"alpha", u"Beta"}, "Zeta / alpha / Beta"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(GroupLabel(c.SetWords, c.Others)), c.Label);
  std::vector<std::u16string> many;
  for (int i = 0; i < 300; ++i) many.push_back(u"w" + Utf8ToUtf16(std::to_string(1000 + i)));
  const std::u16string label = GroupLabel({}, many);
  EXPECT_EQ(std::count(label.begin(), label.end(), u'/'), 255) << "at most 256 words";
}
