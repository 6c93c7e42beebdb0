// The search engine: loose and exact comparison, walks forward and
// backward, scopes, stories and tables, format criteria and the bounds of
// the work of one search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/text/CompoundFragment.h"
#include "tests/proofing/search/SearchTestSupport.h"
#include "tests/support/TestDocBuilder.h"

namespace {

using V = std::vector<std::string>;

class SearchEngine : public ::testing::Test {
 protected:
  TSearchContext Search;
};

TEST_F(SearchEngine, LooseComparisonFoldsCaseAccentsAndCharacterClasses) {
  struct TCase {
    const char* Pattern;
    uint8_t Options;
    const char* Document;
    V Matches;
  };
  const std::vector<TCase> cases = {
      {"resume", 0, "R\xC3\xA9sum\xC3\xA9", {"R\xC3\xA9sum\xC3\xA9"}},
      {"\"",
       0,
       "\xE2\x80\x9E"
       "a\xE2\x80\x99",
       {"\xE2\x80\x9E", "\xE2\x80\x99"}},
      {"-",
       0,
       "a\xE2\x80\x93"
       "b",
       {"\xE2\x80\x93"}},
      {"a b", 0, "a{nbsp}b", {"a^sb"}},
      {"^s", 0, "a b", {}},
      {"^s", 0, "a{nbsp}b", {"^s"}},
      // Exact match: case counts, and "^s" is only the no-break space.
      {"A", soExactMatch, "a A", {"A"}},
      {"^s", soExactMatch, "a{nbsp}b\\u202Fc", {"^s"}},
      {"resume", soExactMatch, "R\xC3\xA9sum\xC3\xA9 resume", {"resume"}},
      // Optional hyphens inside words are passed over.
      {"word", 0, "wo{opthy}rd", {"wo^-rd"}},
  };
  for (const TCase& c : cases) {
    TTestDoc t(c.Document);
    EXPECT_EQ(FindAllMatches(Search, t.Doc(), Utf8ToUtf16(c.Pattern), c.Options), c.Matches)
        << c.Pattern << " in " << c.Document;
  }
}

TEST_F(SearchEngine, BackwardWalkFindsMatchesInReverseOrder) {
  TTestDoc t("ab1 ab2\nab3");
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"ab^#", soBackward), (V{"ab3", "ab2", "ab1"}));
}

// From the caret inside the second word backward: a match that would end
// after the caret is not found.
TEST_F(SearchEngine, BackwardSearchDoesNotPassTheLimit) {
  TTestDoc t("ab ab ab");
  ASSERT_EQ(CompileFind(Search, u"ab", 0), "");
  TTextPos start = MakePos(0, 3);
  TSearchResult result;
  SearchFrom(Search, t.Doc(), start, result, soBackward, 0, MakePos(0, 4));
  ASSERT_TRUE(result.Found);
  EXPECT_EQ(result.Start, MakePos(0, 0));
  EXPECT_EQ(result.End, MakePos(0, 2));
}

TEST_F(SearchEngine, MatchesStayInTheirStoryAndOutOfTables) {
  TTestDoc t(
      "main\n"
      "before\nA{cell}\n{row:r1 0 1000}\n"
      "#footnotes\n"
      "note");
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"main^pnote", 0), V{});
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"before^pA", 0), V{});
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"A", soExactMatch), V{"A"});
  // Cell and row ends are never matched, not even by "any character".
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"A?", soWildcards | soExactMatch), V{});
  // The footnote story is searched too.
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"note", 0), V{"note"});
}

TEST_F(SearchEngine, SelectionScopeLimitsTheMatches) {
  TTestDoc t("one two one two\none");
  TDocSearchState& state = SearchStateOf(t.Doc());
  state.ScopeState = 1;
  state.SearchScope.Reset();
  MakeRange(*state.SearchScope.GetItem(0), 0, 4, 0, 11);
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"one", 0), V{"one"});
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"two", 0), V{"two"});
  // A match must lie wholly inside: "one t" starts inside but ends outside.
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"one two", 0), V{});
  state.ScopeState = 0;
}

TEST_F(SearchEngine, FormatCriteriaAloneFindWholeRuns) {
  TTestDoc t("plain {b}bold text{/b} more {b}x{/b}");
  Search.FindCriteria.CharFormat[cpBold] = 1;
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"", 0), (V{"bold text", "x"}));
  // With text, only where the format holds.
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"t", 0), (V{"t", "t"}));
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"more", 0), V{});
}

TEST_F(SearchEngine, AnyHighlightFindsEveryHighlightedRun) {
  TTestDoc t("a {highlight=0x00FFFF}lit{highlight=-16777216} b {highlight=0x00FF00}up{highlight=-16777216}");
  Search.FindCriteria.CharFormat[cpHighlight] = AnyHighlight;
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"", 0), (V{"lit", "up"}));
}

TEST_F(SearchEngine, ParagraphCriteriaFindWholeParagraphs) {
  TTestDoc t("[align=1]centred one\nleft\n[align=1]centred two");
  ParFormatSetProp(Search.FindCriteria.ParFormat, 5, 1);
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"", 0), (V{"centred one^p", "centred two^p"}));
  // A style the document lacks matches no paragraph.
  Search.FindCriteria.Clear();
  Search.FindCriteria.StyleName = u"No Such Style";
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"", 0), V{});
}

// Repetitions that could backtrack without end give up within their
// budget instead of hanging; a pattern that needs little work is unaffected.
TEST_F(SearchEngine, RunawayBacktrackingIsBounded) {
  std::string text(3000, 'a');
  TTestDoc t(text);
  Search.Control.WalkBudget = 2'000'000;
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"a{1,}a{1,}a{1,}a{1,}c", soWildcards), V{});
  EXPECT_TRUE(Search.Control.TooComplex);
  EXPECT_EQ(FindAllMatches(Search, t.Doc(), u"a{3000}", soWildcards).size(), 1u);
  EXPECT_FALSE(Search.Control.TooComplex);
  // A repeated group over a long stretch stops short of the stack's end.
  std::string pairs;
  for (int i = 0; i < 20000; ++i) pairs += "ab";
  TTestDoc long_(pairs);
  EXPECT_EQ(FindAllMatches(Search, long_.Doc(), u"(ab){2,}c", soWildcards), V{});
}

// Two searches keep their own patterns, bounds and last match: one that
// gives up or finds elsewhere leaves the other's as they were.
TEST_F(SearchEngine, EachContextKeepsItsOwnPatternBoundsAndLastMatch) {
  TTestDoc t("one two " + std::string(3000, 'a') + " three two");
  TSearchContext other;
  ASSERT_EQ(CompileFind(Search, u"two", 0), "");
  TTextPos pos = MakePos(0, 0);
  TSearchResult found;
  SearchFrom(Search, t.Doc(), pos, found, 0, 0, TTextPos{});
  ASSERT_TRUE(found.Found);
  const TTextRange first = Search.LastMatch;
  EXPECT_EQ(first.Start.Pos.Offset, 4);
  other.Control.WalkBudget = 100'000;
  EXPECT_EQ(FindAllMatches(other, t.Doc(), u"a{1,}a{1,}a{1,}c", soWildcards), V{});
  EXPECT_TRUE(other.Control.TooComplex);
  EXPECT_EQ(FindAllMatches(other, t.Doc(), u"three", 0), V{"three"});
  EXPECT_FALSE(Search.Control.TooComplex);
  EXPECT_EQ(Search.LastMatch.Start.Pos.Offset, first.Start.Pos.Offset);
  EXPECT_EQ(Search.LastMatch.End.Pos.Offset, first.End.Pos.Offset);
  // The first search goes on with its own pattern.
  SearchFrom(Search, t.Doc(), pos, found, 0, 0, TTextPos{});
  ASSERT_TRUE(found.Found);
  EXPECT_EQ(TextBetween(t.Doc(), found.Start, found.End), "two");
  EXPECT_GT(found.Start.Offset, 3000);
}

// The other side of the bounds: long literal texts and a simple repeated
// group match however long they are, and an escaped "|" counts as a
// character before a count.
TEST_F(SearchEngine, LongLiteralsAndRepeatedGroupsMatchWhole) {
  std::string words;
  for (int i = 0; words.size() < 21000; ++i) words += "word" + std::to_string(i) + " ";
  TTestDoc t("before " + words + "after");
  for (size_t length : {size_t{3520}, size_t{20000}}) {
    const std::u16string literal = Utf8ToUtf16(words.substr(0, length));
    for (uint8_t options : {uint8_t{0}, soWildcards}) {
      const V found = FindAllMatches(Search, t.Doc(), literal, options);
      ASSERT_EQ(found.size(), 1u) << length;
      EXPECT_EQ(found[0].size(), length);
      EXPECT_FALSE(Search.Control.TooComplex) << length;
    }
  }
  std::string pairs;
  for (int i = 0; i < 20000; ++i) pairs += "ab";
  TTestDoc long_("x" + pairs + "y");
  for (const char16_t* pattern : {u"(ab){1,}", u"x(ab){1,}y", u"(ab){2,40000}y"}) {
    const V found = FindAllMatches(Search, long_.Doc(), pattern, soWildcards);
    ASSERT_EQ(found.size(), 1u) << Utf16ToUtf8(pattern);
    EXPECT_GE(found[0].size(), 40000u) << Utf16ToUtf8(pattern);
  }
  TTestDoc bars("a || b | c");
  EXPECT_EQ(FindAllMatches(Search, bars.Doc(), u"\\|{2}", soWildcards), V{"||"});
  EXPECT_EQ(FindAllMatches(Search, bars.Doc(), u"\\|@", soWildcards), (V{"|", "|", "|"}));
}

}  // namespace
