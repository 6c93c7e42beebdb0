#include "proofing/spelling/WordForms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace {

std::vector<std::u16string> Forms(const std::u16string& word, int32_t language) {
  std::vector<std::u16string> out;
  AddWordForms(word, language, out);
  return out;
}

bool Has(const std::vector<std::u16string>& list, const std::u16string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class WordForms : public TSpellingFixture {};

}  // namespace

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
  EXPECT_EQ(Forms(u"Häuser", 1031).size(), 1u);
}

TEST_F(WordForms, FormsOfOneAnother) {
  WriteWords("en.txt", {"country", "hope", "Bill"});
  WriteDescriptor("en.ksc", 1033, {"en.txt"});
  EXPECT_TRUE(AreWordForms(u"country", u"countries", 1033));
  EXPECT_TRUE(AreWordForms(u"countries", u"country", 1033));
  EXPECT_TRUE(AreWordForms(u"hoping", u"hopeful", 1033));
  EXPECT_FALSE(AreWordForms(u"country", u"cattle", 1033));
  // "Bill" is a name to the dictionary, "bills" is not.
  EXPECT_FALSE(AreWordForms(u"Bill", u"bills", 1033));
  const struct {
    const char16_t* Word;
    int Shape;
  } shapes[] = {{u"word", 0}, {u"Word", 1}, {u"WORD", 3}, {u"wOrd", 2}, {u"McDonald", 2}};
  for (const auto& s : shapes) EXPECT_EQ(CaseShape(s.Word), s.Shape) << Utf16ToUtf8(s.Word);
}
