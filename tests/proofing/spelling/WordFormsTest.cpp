/*
 * Checks how word forms are generated for one word (AddWordForms), compared for a pair
 * (AreWordForms) and gathered from custom sets, built-in lines and generated forms
 * (CollectWordForms). Tests that depend on a dictionary write a word list and its descriptor
 * before the first question is asked. The language data behind WordFormData(1033) is shared
 * between tests, so the fixture empties its answers around each one, and a test that edits the
 * groups there has to put them back and rebuild the lookup.
 */
#include "proofing/spelling/WordForms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/settings/OverusedWordsData.h"
#include "platform/base/SysUtils.h"
#include "proofing/spelling/SpellWords.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace wordformstest {

namespace {

std::vector<std::u16string> Forms(const std::u16string& word, int32_t language) {
  std::vector<std::u16string> out;
  AddWordForms(word, language, out);
  return out;
}

bool Has(const std::vector<std::u16string>& list, const std::u16string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Answers of earlier tests (other dictionaries) are forgotten.
class WordForms : public TSpellingFixture {
 protected:
  void SetUp() override {
    TSpellingFixture::SetUp();
    WordFormData(1033)->FormAnswers.Clear();
  }
  // The answers go before the base fixture is torn down, the reverse of the set-up, so that none
  // drawn from this test's dictionary reaches a later test in the same process.
  void TearDown() override {
    WordFormData(1033)->FormAnswers.Clear();
    TSpellingFixture::TearDown();
  }
};

std::string Joined(const std::vector<std::u16string>& list) {
  std::string out;
  // The separator depends on what is already in out, so the first word gets none: ran and runs
  // give "ran,runs".
  for (const auto& s : list) out += (out.empty() ? "" : ",") + Utf16ToUtf8(s);
  return out;
}

}  // namespace

// Present and Absent are samples, not full lists: a form named in neither goes unchecked. Running
// shows both sides, since "runn" is wanted but the three letters of "run" are too few.
TEST_F(WordForms, GeneratedFormsOfEnglishAndFrenchWords) {
  const struct {
    const char16_t* Word;
    int32_t Language;
    std::vector<std::u16string> Present;
    std::vector<std::u16string> Absent;
  } cases[] = {
      {u"stopping", 1033, {u"stopping", u"stopp", u"stop"}, {}},
      {u"picnicking", 1033, {u"picnick", u"picnic"}, {}},
      {u"happiest", 1033, {u"happy"}, {}},
      {u"wolves", 1033, {u"wolf", u"wolfe"}, {}},
      {u"abolition", 1033, {u"abolish"}, {}},
      {u"Running", 1033, {u"running", u"runn"}, {u"run"}},  // no form below four letters
      {u"country", 1033, {u"count"}, {}},
      {u"countries", 1033, {u"count", u"country"}, {}},
      {u"unhappiness", 1033, {u"happiness", u"happy"}, {}},
      {u"claustrophobia", 1033, {u"claustrophobe"}, {}},
      {u"maisons", 1036, {u"maisons", u"maison"}, {}},
      {u"impossibles", 1036, {u"impossible"}, {u"possibles", u"possible"}},  // never prefix-stripped
      {u"Häuser", 1031, {u"h\u00E4user"}, {}},                               // other languages: the word only
  };
  for (const auto& c : cases) {
    const auto forms = Forms(c.Word, c.Language);
    for (const auto& p : c.Present) EXPECT_TRUE(Has(forms, p)) << Utf16ToUtf8(c.Word) << " -> " << Utf16ToUtf8(p);
    for (const auto& a : c.Absent) EXPECT_FALSE(Has(forms, a)) << Utf16ToUtf8(c.Word) << " -> " << Utf16ToUtf8(a);
  }
  // Has only proves that the lower-case word is there; the size proves that nothing was generated
  // beside it.
  EXPECT_EQ(Forms(u"Häuser", 1031).size(), 1u);
}

TEST_F(WordForms, FormsOfOneAnother) {
  WriteWords("en.txt", {"country", "hope", "Bill"});
  WriteDescriptor("en.ksc", 1033, {"en.txt"});
  EXPECT_TRUE(AreWordForms(u"country", u"countries", 1033));
  // The same pair is asked in both orders, because the answer must not depend on which word comes
  // first.
  EXPECT_TRUE(AreWordForms(u"countries", u"country", 1033));
  // Neither word is in the list written above; "hope" is the listed word they have in common.
  EXPECT_TRUE(AreWordForms(u"hoping", u"hopeful", 1033));
  EXPECT_FALSE(AreWordForms(u"country", u"cattle", 1033));
  // "Bill" is a name to the dictionary, "bills" is not.
  EXPECT_FALSE(AreWordForms(u"Bill", u"bills", 1033));
  const struct {
    const char16_t* Word;
    int Shape;
  } shapes[] = {{u"word", 0}, {u"Word", 1}, {u"WORD", 3}, {u"wOrd", 2}, {u"McDonald", 2}};
  // 0 is all small letters, 1 a capital at the start only, 3 all capitals and 2 any other mixture.
  // McDonald is therefore 2 despite its leading capital.
  for (const auto& s : shapes) EXPECT_EQ(CaseShape(s.Word), s.Shape) << Utf16ToUtf8(s.Word);
}

TEST_F(WordForms, CollectedFormsFollowTheCustomSetsButNotTheBuiltInLines) {
  TOverusedWords_LangData data(9);
  data.UserGroups1.Add("shut,closing");
  data.UserGroups1.Add("Bill,bills");
  data.BuildLookupData();
  // Both built-in tables are emptied after BuildLookupData, so that the single line added below is
  // all they hold whatever that call put there.
  data.InflectedForms.Clear();
  data.InflectionMap.Clear();
  data.InflectedForms.Add("ran,running,runs");
  // InflectionMap gives a word the index of its line in InflectedForms. The list was just emptied,
  // so the one line added has index 0.
  for (const char* w : {"ran", "running", "runs"}) data.InflectionMap.Add(w, 0);
  const struct {
    const char16_t* Word;
    std::vector<std::u16string> Present;
    std::vector<std::u16string> Absent;
  } cases[] = {
      // The custom set, and the generated forms of its words in turn.
      {u"shut", {u"closing", u"close", u"clos"}, {}},
      {u"closing", {u"shut", u"close"}, {}},
      // The built-in line stands for the generated forms and does not chain.
      {u"ran", {u"running", u"runs"}, {u"runn"}},
      {u"running", {u"ran", u"runs"}, {u"runn"}},
      // Neither table knows it: the generated forms.
      {u"stopping", {u"stopp", u"stop"}, {}},
      {u"Bill", {u"bills"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> forms;
    CollectWordForms(c.Word, forms, &data, 1033);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.back(), c.Word) << "the word itself comes last: " << Joined(forms);
    for (const auto& p : c.Present) EXPECT_TRUE(Has(forms, p)) << Utf16ToUtf8(c.Word) << ": " << Joined(forms);
    for (const auto& a : c.Absent) EXPECT_FALSE(Has(forms, a)) << Utf16ToUtf8(c.Word) << ": " << Joined(forms);
    std::vector<std::u16string> lower;
    for (const auto& f : forms) lower.push_back(LowerCase(f));
    std::sort(lower.begin(), lower.end());
    // Sorting the lower-case copies brings equal words side by side, so a pair such as "Bill" and
    // "bill" counts as a repeat too.
    EXPECT_EQ(std::adjacent_find(lower.begin(), lower.end()), lower.end()) << "twice: " << Joined(forms);
  }
  // Without language data only the generated forms.
  std::vector<std::u16string> forms;
  CollectWordForms(u"shut", forms, nullptr, 1033);
  EXPECT_EQ(Joined(forms), "shut");
  // A long custom set is collected without one level per word.
  TOverusedWords_LangData big(9);
  std::string line;
  for (int i = 0; i < 20000; ++i) line += (i ? "," : "") + std::string("w") + std::to_string(i) + "xyz";
  big.UserGroups1.Add(line);
  big.BuildLookupData();
  // The vector still holds "shut" from the call before, which would spoil the count below.
  forms.clear();
  CollectWordForms(u"w7xyz", forms, &big, 1033);
  // The set runs from w0xyz to w19999xyz, and the word asked for is one of its 20000 members, so
  // it is counted once and not added on top.
  EXPECT_EQ(forms.size(), 20000u);
}

TEST_F(WordForms, ANameAndACommonWordAreFormsOnlyWhenACustomSetGroupsThem) {
  WriteWords("en.txt", {"Bill", "hope"});
  WriteDescriptor("en.ksc", 1033, {"en.txt"});
  // Asked before the set exists on purpose: the negative answer must not outlive the rebuild
  // below.
  EXPECT_FALSE(AreWordForms(u"Bill", u"bills", 1033));
  // A reference to the shared data, not a copy, so the edits reach AreWordForms and would also
  // reach later tests.
  TOverusedWords_LangData& data = *WordFormData(1033);
  const std::string kept = data.UserGroups1.Text();
  data.UserGroups1.Add("Bill,bills");
  data.BuildLookupData();  // the tables changed: the answers go
  EXPECT_TRUE(AreWordForms(u"Bill", u"bills", 1033));
  EXPECT_TRUE(AreWordForms(u"bills", u"Bill", 1033));
  // Grouping "Bill" with "bills" says nothing about other common words.
  EXPECT_FALSE(AreWordForms(u"Bill", u"hope", 1033));
  // The checks above are EXPECTs, which carry on after a failure, so this restoring is still
  // reached. The rebuild then has to drop the positive answers as well.
  data.UserGroups1.SetText(kept);
  data.BuildLookupData();
  EXPECT_FALSE(AreWordForms(u"Bill", u"bills", 1033));
}

}  // namespace wordformstest
