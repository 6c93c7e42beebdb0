// The pattern language: a table of patterns and texts with the matches a
// forward walk finds, and of bad patterns with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/proofing/search/SearchTestSupport.h"
#include "tests/support/TestDocBuilder.h"

namespace {

using V = std::vector<std::string>;

// One row: Pattern and Document are UTF-8, and "\n" in Document starts a new paragraph. Matches
// lists the found texts in walk order as TextBetween writes them, so a paragraph mark reads "^p"
// and a tab "^t". A pattern that fails to compile yields its message after "!" as the only item,
// so the failing row shows why.
struct TMatchCase {
  const char* Pattern;
  uint8_t Options;
  const char* Document;
  V Matches;
};

// Must stay a compile-time constant: the rows brace-initialise a uint8_t with W | soExactMatch, an
// int that may only be narrowed there when its value is known at compile time.
const uint8_t W = soWildcards;

class SearchPattern : public ::testing::Test {
 protected:
  // Shared by the rows of one test, each of which compiles its pattern anew. The fixture is built
  // afresh for each test, so criteria set in one do not reach the next.
  TSearchContext Search;
};

TEST_F(SearchPattern, PatternsFindTheirMatches) {
  // The walk resumes where the last match ended, so matches do not overlap: "a{2,3}" takes 3 + 3
  // of seven letters and leaves one, too few for the minimum of 2. Lazy "a@" stops after one
  // letter, but "a@b" must stretch to reach the "b". In "a|b|c" the outer parts only have to be
  // there: "bc" lacks the "a" and "ab" lacks the "c", which leaves the "b" of "abc".
  const std::vector<TMatchCase> cases = {
      // Without wildcards the operators are characters.
      {"colou?r", 0, "colour color colou?r", {"colou?r"}},
      {"colou?r", W, "colour colouxr colou?r", {"colouxr", "colou?r"}},
      // A paragraph mark is a character like the others.
      {"colou^pr", 0, "colou\nr", {"colou^pr"}},
      {"colou?r", W, "colou\nr", {"colou^pr"}},
      {"^13", 0, "a\nb", {"^p", "^p"}},
      // Repetition: lazy "*" and "@", greedy counts; a leading "*" takes at
      // most one character.
      {"a*b", W, "aaab", {"aaab"}},
      {"*b", W, "aaab", {"ab"}},
      {"a{2,}", W, "aaaa", {"aaaa"}},
      {"a@", W, "aaaa", {"a", "a", "a", "a"}},
      {"a@b", W, "aaab", {"aaab"}},
      {"a{2,3}", W, "aaaaaaa", {"aaa", "aaa"}},
      {"a{2-3}", W, "aaaaa", {"aaa", "aa"}},
      {"a{2;3}", W, "aaaaa", {"aaa", "aa"}},
      {"a{ 2 , 3}", W, "aaaaa", {"aaa", "aa"}},
      {"a{2}", W, "aaaaa", {"aa", "aa"}},
      // Groups, repeated groups and references.
      {"(a)\\1", W, "ab aa", {"aa"}},
      {"(ab)@", W, "xababx", {"ab", "ab"}},
      {"(ab){2,}", W, "xabababx", {"ababab"}},
      {"(*){3}c", W, "abc", {"abc"}},
      {"(a*)@x", W, "aax", {"aax"}},
      {"<(?)?\\1>", W, "abca aba bb", {"aba"}},
      // The context split selects only the middle part.
      {"x|y", W, "xy y xy", {"y", "y"}},
      {"a|b|c", W, "abc bc ab", {"b"}},
      // Sets, ranges and negated sets.
      {"[a-c]{2,}", W, "abcd cab z", {"abc", "cab"}},
      {"[!a-c ^p]@", W, "ab xy", {"x", "y"}},
      {"[a-z]", W | soExactMatch, "A\xC3\xA6", {"\xC3\xA6"}},
      {"[\\[]", W, "a[b", {"["}},
      {"[^t]", W, "a\tb", {"^t"}},
      // Word and paragraph boundaries.
      {"<the>", W, "the other bathe the", {"the", "the"}},
      {"<<x", W, "x x\nx", {"x", "x"}},
      {"the", soWholeWords, "the other bathe the", {"the", "the"}},
      // Special marks and numeric codes.
      {"a^wb", 0, "a  b a\tb ab", {"a  b", "a^tb"}},
      {"^#^#", 0, "a12b3", {"12"}},
      {"^$", 0, "1a", {"a"}},
      {"^U", 0, "aB", {"B"}},
      {"^+",
       0,
       "a\xE2\x80\x94"
       "b",
       {"\xE2\x80\x94"}},
      {"^0150",
       0,
       "a\xE2\x80\x93"
       "b-c",
       {"\xE2\x80\x93"}},
      {"^150", 0, "\xC3\xBB", {"\xC3\xBB"}},
      {"^x41", 0, "a A", {"A"}},
      {"A", 0, "a A", {"a", "A"}},
      {"^^", 0, "a^b", {"^"}},
  };
  for (const TMatchCase& c : cases) {
    TTestDoc t(c.Document);
    // FindAllMatches gives up after 1000 rounds, so a match that never moved the position on would
    // show as a wrong list instead of a hang.
    EXPECT_EQ(FindAllMatches(Search, t.Doc(), Utf8ToUtf16(c.Pattern), c.Options), c.Matches)
        << c.Pattern << " in " << c.Document;
  }
}

// Error is the message without the "!" that CompileFind puts before it. An empty Error does not
// mean that the pattern compiles: it expects a refusal that carries no message.
struct TErrorCase {
  const char* Pattern;
  uint8_t Options;
  const char* Error;
};

TEST_F(SearchPattern, BadPatternsGiveTheirMessage) {
  // Several rows mark the edge of what the match table accepts: "a{2,3 }" fails where "a{ 2 , 3}"
  // compiles, three "|" fail where two are fine, and "(*)@" fails where "(*){3}c" with its fixed
  // count works.
  const std::vector<TErrorCase> cases = {
      {"a^", 0, "\"^\" must be followed by a character to form a valid special character."},
      {"^c", 0, "\"^c\" is not allowed."},
      {"^&", 0, "\"^&\" is not allowed."},
      {"^k", 0, "\"^k\" is not allowed."},
      {"^x7", 0, "\"^x7\" is not allowed."},
      {"^u3", 0, "\"^u3\" is not allowed."},
      {"a{2,3 }", W, "Missing closing bracket \"}\"."},
      {"a{2", W, "Missing closing bracket \"}\"."},
      {"a{a}", W, "\"{a}\" is not allowed."},
      {"a{0}", W, "\"{0}\" is not allowed."},
      {"a{0,0}", W, "\"{0,0}\" is not allowed."},
      {"a{3,2}", W, "\"{3,2}\" is not allowed."},
      {"a{2x3}", W, "\"{2x3}\" is not allowed."},
      {"{2}", W, "\"{\" must be preceded by a character."},
      {"@", W, "\"@\" must be preceded by a character."},
      {"(*)@", W, ""},
      {"(?{0,3}){2,}", W, ""},
      {"()", W, ""},
      {"<>", W, "\"<>\" is not allowed."},
      {"a><", W, "\"><\" is not allowed."},
      {"<<<<a", W, "\"<<<<\" is not allowed."},
      {"a>>", W, "\">>\" is not allowed."},
      {"<", W, ""},
      {"x|y|z|w", W, "\"...|...|...|...\" is not allowed."},
      {"x||y", W, "\"||\" is not allowed."},
      {"x|@", W, "\"|@\" is not allowed."},
      {"(a|b)", W, "\"(...|...)\" is not allowed."},
      {"((a))", W, "\"(...(...)...)\" is not allowed."},
      {"(a", W, "Missing closing bracket \")\"."},
      {"a)", W, "Closing bracket \")\" with no opening bracket."},
      {"a]", W, "Closing bracket \"]\" with no opening bracket."},
      {"a}", W, "Closing bracket \"}\" with no opening bracket."},
      {"\\1(a)", W, "\"\\1\" is not a valid group number."},
      {"(a)\\0", W, "\"\\0\" is not a valid group number."},
      {"a\\", W, "\"\\\" must be followed by a character."},
      {"a[", W, "Missing closing bracket \"]\"."},
      {"[abc", W, "Missing closing bracket \"]\"."},
      {"[]", W, "\"[]\" is not allowed."},
      {"[-a]", W, "\"[-\" is not allowed."},
      {"[a--b]", W, "\"[...--\" is not allowed."},
      {"[a-]", W, "\"...-]\" is not allowed."},
      {"[^t-z]", W, "\"[^...-\" is not allowed."},
      {"[z-a]", W, "\"[...z-a...\" is not allowed."},
      {"[a-^t]", W, "\"[...-^...\" is not allowed."},
      {"[^?]", W, "\"[...^?...]\" is not allowed."},
      {"[a\\]", W, "\"\\\" must be followed by a character."},
  };
  // Success returns an empty string, which never equals "!" plus a message, so a bad pattern that
  // compiles fails its row even when Error is empty.
  for (const TErrorCase& c : cases)
    EXPECT_EQ(CompileFind(Search, Utf8ToUtf16(c.Pattern), c.Options), std::string("!") + c.Error) << c.Pattern;
}

// Replacement patterns are checked against the compiled find pattern.
TEST_F(SearchPattern, ReplacementsReferToGroupsOfTheSelectedPart) {
  struct TCase {
    const char* Find;
    const char* Replace;
    const char* Error;  // nullptr: compiles
  };
  // In "(a)|b" the selected part is "b", so group 1 exists but lies in the context and is "not
  // allowed"; "\\2" after a single group is instead "not a valid group number".
  const std::vector<TCase> cases = {
      {"(a)(b)", "\\2\\1", nullptr},
      {"x", "^&^&", nullptr},
      {"x", "", nullptr},
      {"x", "(*)@", nullptr},  // operators are plain characters in a replacement
      {"(a)|b", "\\1", "\"\\1\" is not allowed."},
      {"(a)", "\\2", "\"\\2\" is not a valid group number."},
      {"(a)", "^&\\1", "\"^&...\\n\" is not allowed."},
      {"a", "^?", "\"^?\" is not allowed."},
      {"a", "^1", "\"^1\" is not allowed."},
  };
  for (const TCase& c : cases) {
    // The find pattern has to be compiled first, into the same TSearchPatterns, because the
    // replacement's group numbers are checked against it. A failure ends the test, as the later
    // checks would mean nothing without it.
    ASSERT_EQ(CompileFind(Search, Utf8ToUtf16(c.Find), W), "") << c.Find;
    TSearchPatterns& p = Search.Patterns;
    // Wildcards are on for every row, and the final 1 marks a replacement where CompileFind passes
    // 0.
    const bool ok = CompileWholePattern(p, p.ReplaceToken, Utf8ToUtf16(c.Replace), true, 1);
    // PatternError is read directly here, so it has no "!" in front.
    if (c.Error) {
      EXPECT_FALSE(ok) << c.Replace;
      EXPECT_EQ(p.PatternError, c.Error) << c.Replace;
    } else {
      EXPECT_TRUE(ok) << c.Replace << ": " << p.PatternError;
    }
  }
}

// Marks and codes that stand for the same character compile alike; exact
// comparison follows the way the character was written.
TEST_F(SearchPattern, MarksAndCodesCompileToTheSameTokens) {
  // The reference outlives each compile because FindToken is a member of the context; its children
  // are looked up again after every one.
  TToken& find = Search.Patterns.FindToken;
  ASSERT_EQ(CompileFind(Search, u"^p", 0), "");
  // Copied by value, since the next compile fills the same token again.
  const char16_t markCode = find.Children[0]->CharCode;
  ASSERT_EQ(CompileFind(Search, u"^13", 0), "");
  EXPECT_EQ(find.Children[0]->CharCode, markCode);
  EXPECT_EQ(markCode, 2);
  ASSERT_EQ(CompileFind(Search, u"^s", 0), "");
  EXPECT_FALSE(find.Children[0]->Exact);
  ASSERT_EQ(CompileFind(Search, u"^u11", 0), "");  // a value below 32 that is not listed
  // The code takes four hex digits, 0041, and stops, although the "A" after it is a hex digit too;
  // that "A" becomes a second, loosely compared token. This is why "^x41" finds only "A" in "a A"
  // while a typed "A" finds both.
  ASSERT_EQ(CompileFind(Search, u"^x0041A", 0), "");
  EXPECT_TRUE(find.Children[0]->Exact);
  EXPECT_FALSE(find.Children[1]->Exact);
  // "^-" looks for optional hyphens, so they are no longer passed over.
  ASSERT_EQ(CompileFind(Search, u"a", 0), "");
  EXPECT_TRUE(Search.Patterns.SkipOptionalHyphens);
  // The flag has to be worked out anew at each compile, or the value left by the plain "a" above
  // would hide the hyphens looked for here.
  ASSERT_EQ(CompileFind(Search, u"a^-", 0), "");
  EXPECT_FALSE(Search.Patterns.SkipOptionalHyphens);
}

TEST_F(SearchPattern, EmptyFindTextWithWholeWordsGetsBoundaries) {
  // With no text to look for, the bold criterion is what makes this a search by format alone.
  Search.FindCriteria.CharFormat[cpBold] = 1;
  ASSERT_EQ(CompileFind(Search, u"", soWholeWords), "");
  const TToken& find = Search.Patterns.FindToken;
  EXPECT_TRUE(Search.Patterns.FormatOnlySearch);
  // Three children mean that something stands between the two boundaries. The check is fatal
  // because front() and back() on an empty list are undefined.
  ASSERT_GE(find.Children.size(), 3u);
  EXPECT_EQ(find.Children.front()->Kind, tkWordStart);
  EXPECT_EQ(find.Children.back()->Kind, tkWordEnd);
}

}  // namespace
