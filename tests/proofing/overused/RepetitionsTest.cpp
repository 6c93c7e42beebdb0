// Repetitions and overlong sentences on small documents: the pair widened
// to phrases, the distance limit, numbers never first, ignored pairs,
// Previous, and sentences of exactly the given size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/CharClasses.h"
#include "foundation/core/TextCase.h"
#include "platform/base/SysUtils.h"
#include "proofing/overused/Repetitions.h"
#include "proofing/spelling/SpellWords.h"
#include "tests/support/TestDocBuilder.h"

namespace {

TRepetitionRules SameWords(int32_t minDistance, std::vector<std::string> ignored = {}) {
  TRepetitionRules rules;
  rules.MinDistance = minDistance;
  rules.Related = [](const TTextWord& a, const TTextWord& b) { return SameNoCase(a.Text, b.Text); };
  rules.IgnoredPair = [ignored](const std::u16string& a, const std::u16string& b, int32_t) {
    for (const std::string& pair : ignored)
      if (pair == Utf16ToUtf8(a) + "," + Utf16ToUtf8(b) || pair == Utf16ToUtf8(b) + "," + Utf16ToUtf8(a)) return true;
    return false;
  };
  return rules;
}

// The reported pair as "phrase 1 | phrase 2", or "none".
std::string Find(const std::string& text, int32_t minDistance, bool forward = true, size_t from = 0,
                 std::vector<std::string> ignored = {}) {
  InitCharClasses();
  TTestDoc t("{lang=1033}" + text);
  const std::vector<TTextWord> words = CollectTextWords(t.Doc());
  TRepetition r;
  if (!FindRepetition(words, forward ? from : words.size(), forward, SameWords(minDistance, ignored), r)) return "none";
  auto phrase = [&](size_t first, size_t last) {
    std::string out = Utf16ToUtf8(words[first].Text);
    for (size_t i = first + 1; i <= last; ++i) out += Utf16ToUtf8(words[i].Before + words[i].Text);
    return out;
  };
  return phrase(r.First1, r.Last1) + " | " + phrase(r.First2, r.Last2);
}

}  // namespace

TEST(Repetitions, PairsWidenToPhrasesWithinTheDistance) {
  const struct {
    const char* Name;
    const char* Text;
    int32_t MinDistance;
    const char* Found;
  } cases[] = {
      {"a two-word phrase pair", "A wonderful day, a wonderful night.", 15, "A wonderful | a wonderful"},
      {"first two words back as the last two", "Big dogs bark at big dogs.", 15, "Big dogs | big dogs"},
      {"separated by fewer than the distance", "cat a b c cat", 4, "cat | cat"},
      {"separated by exactly the distance", "cat a b c cat", 3, "none"},
      {"numbers are never first", "2 cats and 2 cats", 15, "cats | cats"},
      {"numbers alone are no pair", "7 and 7", 15, "none"},
      {"a phrase never crosses a comma", "red, wine red, wine", 15, "red | red"},
      {"phrases do not overlap", "go go go", 15, "go | go"},
      {"nothing repeated", "One two three.", 15, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.Text, c.MinDistance), c.Found) << c.Name;
}

TEST(Repetitions, IgnoredPairsAndPreviousSearches) {
  // An ignored pair is passed over.
  EXPECT_EQ(Find("dog cat dog cat", 15, true, 0, {"dog,dog"}), "cat | cat");
  // A phrase that ends in an ignored pair is cut back before it.
  EXPECT_EQ(Find("big dog big dog", 15, true, 0, {"dog,dog"}), "big | big");
  // Previous from the end finds the last pair first.
  EXPECT_EQ(Find("sun sun moon x moon", 15, false), "moon | moon");
  EXPECT_EQ(Find("sun sun moon x moon", 15, true), "sun | sun");
}

// The ignored pairs asked for are those of the first word's language, not
// of another language of the document.
TEST(Repetitions, IgnoredPairsAreThoseOfTheFirstWordsLanguage) {
  InitCharClasses();
  TTestDoc t("{lang=1033}One two.\n{lang=1031}Hund und Katze und Hund");
  const std::vector<TTextWord> words = CollectTextWords(t.Doc());
  const struct {
    int32_t Language;  // whose list holds "Hund,Hund" and "und,und"
    const char* Found;
  } cases[] = {{1033, "Hund | Hund"}, {1031, "none"}};
  for (const auto& c : cases) {
    TRepetitionRules rules = SameWords(15);
    rules.IgnoredPair = [&c](const std::u16string& a, const std::u16string& b, int32_t language) {
      return language == c.Language && a == b && (a == u"Hund" || a == u"und");
    };
    TRepetition r;
    const bool found = FindRepetition(words, 0, true, rules, r);
    EXPECT_EQ(found ? Utf16ToUtf8(words[r.First1].Text) + " | " + Utf16ToUtf8(words[r.First2].Text) : "none", c.Found)
        << c.Language;
  }
}

TEST(OverlongSentences, ASentenceOfExactlyTheSizeIsOverlong) {
  InitCharClasses();
  TTestDoc t("{lang=1033}One two three. One two three four five. Six.\n{lang=1033}Seven eight nine ten eleven.");
  const std::vector<TSentenceSpan> sentences = CollectSentences(t.Doc());
  ASSERT_GE(sentences.size(), 4u);
  const struct {
    int32_t Size, Par, Offset;
    bool Forward;
    int32_t Found;  // index of the sentence, -1 none
  } cases[] = {
      {5, 0, 0, true, 1},  {6, 0, 0, true, -1},  {5, 0, 16, true, 3},
      {5, 1, 0, false, 1}, {3, 0, 15, false, 0}, {3, 0, 0, false, -1},
  };
  for (const auto& c : cases) {
    const int32_t found = FindOverlongSentence(sentences, c.Par, c.Offset, c.Forward, c.Size);
    EXPECT_EQ(found, c.Found) << c.Size << " " << c.Par << ":" << c.Offset;
  }
  EXPECT_EQ(sentences[1].Words, 5);
  EXPECT_EQ(sentences[3].Words, 5);
}
