// The completions offered for the text before the caret, as tables over one
// small collection: the prefix rules, the case, the determiners, the
// phrases typed before, the words near the caret within the scan's time and
// the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/CharClasses.h"
#include "platform/base/SysUtils.h"
#include "proofing/completion/CompletionSuggestions.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/spelling/WordForms.h"
#include "tests/support/TestSupport.h"

namespace completionsuggestionstest {

namespace {

class CompletionSuggestions : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    for (auto [text, count] : std::vector<std::pair<std::u16string, int32_t>>{{u"wonderful", 3},
                                                                              {u"wonder", 1},
                                                                              {u"wondering", 0},
                                                                              {u"wonderful day", 2},
                                                                              {u"apple", 0},
                                                                              {u"oranges", 0},
                                                                              {u"Kestrane", 0}})
      Data.Collected.Items[Data.Collected.Count(text, 0)].Count = count;
  }
  std::string Offer(const std::u16string& before, int32_t language = 1033, int32_t minAdded = 2) {
    TCompletionQuery query;
    query.Before = before;
    query.Language = language;
    query.MinAdded = minAdded;
    query.IsCorrect = [](const std::u16string& w) { return w == u"apples" || w == u"orange" || w == u"apple"; };
    std::string out;
    for (const TCompletion& c : ComputeCompletions(query, Data).Items)
      out += (out.empty() ? "" : "|") + Utf16ToUtf8(c.Text);
    return out;
  }
  TVizavErizData Data;
};

std::string Joined(const std::vector<TCompletion>& items) {
  std::string out;
  for (const TCompletion& c : items) out += (out.empty() ? "" : "|") + Utf16ToUtf8(c.Text);
  return out;
}

}  // namespace

TEST_F(CompletionSuggestions, PrefixCaseAndPlaceDecideWhatIsOffered) {
  const struct {
    const char16_t* Before;
    const char* Offered;
  } cases[] = {
      {u"wo", ""},                                  // two letters: nothing
      {u"won", "wonderful|wonder|wondering"},       // by use; the phrase of an offered word goes
      {u"WON", "WONDERFUL|WONDER|WONDERING"},       // all capitals
      {u"Won", "Wonderful|Wonder|Wondering"},       // a capital first letter
      {u"kes", "Kestrane"},                         // stored capitals stay
      {u"end.won", ""},                             // directly after a full stop
      {u"end. won", "wonderful|wonder|wondering"},  // after a full stop and a space
      {u"a wonderful d", "wonderful day"},          // a phrase prefix
      {u"wonderfu", "wonderful day"},               // one letter more is too little
      {u"won ", ""},                                // after a delimiter
      {u"xyz", ""},                                 // nothing collected begins so
      {u"two app", "apple|apples"},                 // plural determiner: the plural too
      {u"one ora", "orange"},                       // singular determiner: the singular
  };
  for (const auto& c : cases) EXPECT_EQ(Offer(c.Before), c.Offered) << Utf16ToUtf8(c.Before);
  // The least number of added characters is a setting; then the phrase goes
  // behind the word it begins with.
  EXPECT_EQ(Offer(u"wonderfu", 1033, 1), "wonderful");
}

TEST_F(CompletionSuggestions, PhrasesTypedBeforeRankFirst) {
  Data.Accepted.Count(u"a wonder", 1);
  Data.Accepted.Items[0].Count = 5;
  EXPECT_EQ(Offer(u"a won"), "wonder|wonderful|wondering");
  Data.Accepted.Items[Data.Accepted.Count(u"such a wondering", 1)].Count = 2;
  EXPECT_EQ(Offer(u"such a won"), "wondering|wonder|wonderful");
}

TEST_F(CompletionSuggestions, APhraseTypedMoreOftenKeepsACollectedPhraseBack) {
  Data.Collected.Items[Data.Collected.Count(u"New York", 0)].Count = 1;
  const struct {
    const char16_t* Typed;  // the accepted phrase
    int32_t Uses;
    const char16_t* Before;
    const char* Offered;
  } cases[] = {
      {u"wonderful dog", 3, u"a wonderful d", ""},                    // typed more often: the phrase goes
      {u"wonderful dog", 2, u"a wonderful d", "wonderful day"},       // as often: it stays
      {u"wonderful day trip", 5, u"a wonderful d", "wonderful day"},  // it begins the typed phrase
      {u"new year", 4, u"in New Y", "New York"},                      // its capitals typed mid-sentence
      {u"new year", 4, u"New Y", ""},                                 // at a sentence start
      {u"new year", 4, u"in new y", ""},                              // typed in lower case
      {u"old year", 9, u"in new y", "New York"},                      // another prefix's phrase
  };
  for (const auto& c : cases) {
    Data.Accepted.Items.clear();
    Data.Accepted.Items[Data.Accepted.Count(c.Typed, 1)].Count = c.Uses;
    EXPECT_EQ(Offer(c.Before), c.Offered) << Utf16ToUtf8(c.Typed) << " / " << Utf16ToUtf8(c.Before);
  }
}

TEST_F(CompletionSuggestions, FormsOfOneWordFollowTheBestOfThem) {
  TCompletionQuery query;
  query.Forms = [](const std::u16string& w, std::vector<std::u16string>& out) { AddWordForms(w, 1033, out, false); };
  const struct {
    std::vector<std::u16string> Items;
    const char* Grouped;
  } cases[] = {
      {{u"hoping", u"hopper", u"hopes"}, "hoping|hopes|hopper"},
      {{u"hoping", u"hopper", u"Hopes"}, "hoping|hopper|Hopes"},  // another case shape
      {{u"hopper", u"hoping"}, "hopper|hoping"},                  // fewer than three
      {{u"country", u"cattle", u"countries", u"counter"}, "country|countries|counter|cattle"},
      {{u"happy", u"hopper", u"unhappy"}, "happy|hopper|unhappy"},  // prefixes stay on
  };
  for (const auto& c : cases) {
    std::vector<TCompletion> items;
    for (const auto& t : c.Items) items.push_back(TCompletion{t, 0, 0});
    GroupCompletionForms(items, query);
    std::string out;
    for (const TCompletion& i : items) out += (out.empty() ? "" : "|") + Utf16ToUtf8(i.Text);
    EXPECT_EQ(out, c.Grouped);
  }
  // In the offered list the forms of "wonderful" move up before "wonky".
  Data.Collected.Items[Data.Collected.Count(u"wonky", 0)].Count = 2;
  Data.Collected.Items[static_cast<size_t>(Data.Collected.Find(u"wondering"))].Count = 1;
  Data.Collected.Items[static_cast<size_t>(Data.Collected.Find(u"wonder"))].Count = 0;
  TCompletionQuery offer;
  offer.Before = u"won";
  EXPECT_EQ(Joined(ComputeCompletions(offer, Data).Items), "wonderful|wonky|wondering|wonder");
  offer.Forms = query.Forms;
  EXPECT_EQ(Joined(ComputeCompletions(offer, Data).Items), "wonderful|wondering|wonder|wonky");
}

TEST_F(CompletionSuggestions, TheWordsNearTheCaretCountUntilTheScanTimeIsUp) {
  TScopedManualClock clock;
  int read = 0;
  TCompletionQuery query;
  query.Before = u"won";
  query.NearbyParagraph = [&](size_t, std::u16string& text) {
    ++read;
    clock.Clock.Advance(30);
    text = u"Wondering, wondering.";
    return true;
  };
  const TCompletionResult result = ComputeCompletions(query, Data);
  // 0 ms and 30 ms pass the test; at 60 ms the scan ends.
  EXPECT_EQ(read, 2);
  ASSERT_FALSE(result.Items.empty());
  EXPECT_EQ(Utf16ToUtf8(result.Items[0].Text), "wondering");
  EXPECT_EQ(result.Items[0].Score, 1 + 4 * 3);
}

TEST_F(CompletionSuggestions, EnglishOffersSixAndFrenchTen) {
  for (int i = 0; i < 12; ++i) Data.Collected.Count(u"abcd" + Utf8ToUtf16(std::to_string(10 + i)), 0);
  auto count = [&](int32_t language) {
    TCompletionQuery query;
    query.Before = u"abc";
    query.Language = language;
    return ComputeCompletions(query, Data).Items.size();
  };
  EXPECT_EQ(count(1033), 6u);
  EXPECT_EQ(count(1036), 10u);
}

}  // namespace completionsuggestionstest
