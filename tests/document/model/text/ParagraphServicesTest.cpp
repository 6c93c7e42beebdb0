/*
 * Checks the services of a paragraph that go beyond its plain text: the spelling state, word
 * breaks at apostrophes, the space below a bottom border and the list of words and phrases. The
 * tests build a small document from a description string, act on its paragraphs and compare the
 * results with literal values. Spellchecker, word rules and apostrophe setting are installed
 * through global functions, so a test that changes one undoes it before it ends; otherwise later
 * tests would run with it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "document/model/text/WordListServices.h"
#include "foundation/seams/SpellcheckService.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// Reads the errors through GetSpellErrors, so the same helper serves the packed and the array
// form. The missing-checker flag is kept apart from the entries and is handed out only when a
// pointer is given.
std::vector<std::pair<int32_t, int32_t>> Errors(TPar& par, bool* noChecker = nullptr) {
  TSpellErrors e;
  par.GetSpellErrors(e);
  if (noChecker) *noChecker = e.NoChecker;
  std::vector<std::pair<int32_t, int32_t>> out;
  // The entries are packed: their values are copied, never bound to references.
  for (int32_t i = 0; i < e.Count; ++i) out.emplace_back(int32_t{e.Entries[i].Offset}, int32_t{e.Entries[i].Length});
  return out;
}

using TErrors = std::vector<std::pair<int32_t, int32_t>>;

// Changing Value between calls stands for a checker whose earlier results have become out of date.
class TGenerationSpell : public NullSpellcheckService {
 public:
  int32_t Generation() override { return Value; }
  int32_t Value = 0;
};

TEST(ParSpellState, UpToThreeSmallMisspellingsArePackedTheRestGoToTheArray) {
  TTestDoc doc("some text");
  TPar& par = doc.Par(0);
  par.AddSpellError(3, 5, false);
  // Both numbers sit inside the packing limits: 1000 is below 1024, and 63 is the longest length
  // that still packs.
  par.AddSpellError(1000, 63, false);
  par.AddSpellError(3, 5, false);  // the same one again
  EXPECT_TRUE(par.SpellHeader & sePacked);
  EXPECT_EQ(Errors(par), (TErrors{{3, 5}, {1000, 63}}));
  par.AddSpellError(40, 2, true);  // only marks the language without a checker
  par.AddSpellError(7, 1, false);
  EXPECT_TRUE(par.SpellHeader & sePacked);
  // In packed form the array may be absent or empty, so both are accepted.
  EXPECT_TRUE(!par.SpellArray || par.SpellArray->empty());
  bool noChecker = false;
  EXPECT_EQ(Errors(par, &noChecker), (TErrors{{3, 5}, {1000, 63}, {7, 1}}));
  EXPECT_TRUE(noChecker);
  // A fourth moves them all into the array, in order.
  par.AddSpellError(20, 4, false);
  EXPECT_FALSE(par.SpellHeader & sePacked);
  EXPECT_EQ(Errors(par, &noChecker), (TErrors{{3, 5}, {1000, 63}, {7, 1}, {20, 4}}));
  EXPECT_TRUE(noChecker);

  // An offset of 2000 (not below 1024) or a length of 64 is never packed.
  TTestDoc other("more text");
  TPar& far = other.Par(0);
  far.AddSpellError(10, 3, false);
  far.AddSpellError(2000, 3, false);
  // One entry that does not fit is enough: the packed (10, 3) moves to the array with it and stays
  // first.
  EXPECT_FALSE(far.SpellHeader & sePacked);
  EXPECT_EQ(Errors(far), (TErrors{{10, 3}, {2000, 3}}));
  TTestDoc third("x");
  third.Par(0).AddSpellError(0, 64, false);
  EXPECT_FALSE(third.Par(0).SpellHeader & sePacked);
  EXPECT_EQ(Errors(third.Par(0)), (TErrors{{0, 64}}));
}

TEST(ParSpellState, TheCheckedRangeGrowsOnlyByTouchingRanges) {
  TTestDoc doc("some text");
  TPar& par = doc.Par(0);
  // An empty range adds nothing, so the end stays 0.
  par.MarkSpellChecked(4, 4);
  EXPECT_EQ(par.SpellCheckedEnd, 0);
  par.MarkSpellChecked(0, 5);
  // Characters 5 to 9 lie between the two ranges and were not checked. Only one range is stored,
  // so joining them would wrongly mark the gap as checked; the new range is dropped instead.
  par.MarkSpellChecked(10, 20);
  EXPECT_EQ(par.SpellCheckedFirst, 0);
  EXPECT_EQ(par.SpellCheckedEnd, 5);
  EXPECT_TRUE(par.IsRangeSpellChecked(1, 5));
  EXPECT_FALSE(par.IsRangeSpellChecked(1, 6));
  // This range overlaps 0 to 5 and reaches further, so the stored end moves from 5 to 12.
  par.MarkSpellChecked(3, 12);
  EXPECT_EQ(par.SpellCheckedEnd, 12);
  par.MarkSpellChecked(12, 15);  // touching
  EXPECT_EQ(par.SpellCheckedEnd, 15);
  EXPECT_TRUE(par.IsRangeSpellChecked(0, 15));
}

TEST(ParSpellState, ANewGenerationDropsTheStateAndMarksPendingWork) {
  TTestDoc doc("first\nsecond");
  TGenerationSpell spell;
  SetSpellcheckService(&spell);
  TPar& par = doc.Par(1);
  par.MarkSpellChecked(0, 6);
  par.AddSpellError(1, 2, false);
  DocProofing(doc.Doc()).FirstSpellPendingPar = -1;
  spell.Value = 5;
  // The stored range still covers 0 to 6 here, but it belongs to the older generation and no
  // longer counts, even before the reset.
  EXPECT_FALSE(par.IsRangeSpellChecked(0, 6));
  par.ResetSpellStateIfStale();
  EXPECT_EQ(par.SpellGeneration, 5);
  EXPECT_EQ(par.SpellCheckedEnd, 0);
  EXPECT_TRUE(Errors(par).empty());
  EXPECT_EQ(DocProofing(doc.Doc()).FirstSpellPendingPar, 1);
  // An earlier pending paragraph is kept.
  DocProofing(doc.Doc()).FirstSpellPendingPar = 0;
  spell.Value = 6;
  par.AddSpellError(2, 2, false);
  EXPECT_EQ(DocProofing(doc.Doc()).FirstSpellPendingPar, 0);
  EXPECT_EQ(Errors(par), (TErrors{{2, 2}}));
  // The checker is a local object, so the global pointer has to be cleared before it goes out of
  // scope.
  SetSpellcheckService(nullptr);
}

TEST(ParServices, ApostrophesBreakWordsInFrenchAndItalianOnly) {
  // The apostrophes stand at characters 1, 9 and 17, one in each language run. The index passed to
  // IsWordBreakChar selects the language, while the character judged is the one passed in, which
  // is why 0x2019 can be tried at 17.
  TTestDoc doc("l'homme {lang=0x040C}l'homme {lang=0x0410}l'uomo");
  TPar& par = doc.Par(0);
  SetApostropheIsDelimiter(0);
  EXPECT_TRUE(par.IsWordBreakChar(u' ', 0));
  EXPECT_FALSE(par.IsWordBreakChar(u'h', 2));
  EXPECT_FALSE(par.IsWordBreakChar(u'\'', 1));
  EXPECT_TRUE(par.IsWordBreakChar(u'\'', 9));
  EXPECT_TRUE(par.IsWordBreakChar(0x2019, 17));
  InitCharClasses();
}

TEST(ParServices, BottomBorderSpaceOfTheGroupsLastParagraphOnly) {
  TBorderSet set;
  ClearBorderSet(set);
  set.Sides[bsBottom].Style = set.Sides[bsBetween].Style = BorderSingle;
  set.Sides[bsBottom].Width = 30;
  set.Sides[bsBetween].Width = 10;
  const std::string border = "[border=" + std::to_string(InternBorderSet(set)) + "]";
  TTestDoc doc(border + "a\n" + border + "b\n" + border + "c\nd");
  // The indent separates the third paragraph from the first two, although the borders are equal.
  // The second thus becomes the last of its group and uses the bottom side: 30 + 80 = 110.
  ParFormatSetProp(doc.Par(2).Format, ppLeftIndent, 720);
  EXPECT_EQ(doc.Par(0).GetBottomBorderSpace(), 90);   // between: 10 + 80
  EXPECT_EQ(doc.Par(1).GetBottomBorderSpace(), 110);  // other indents: a new group
  EXPECT_EQ(doc.Par(2).GetBottomBorderSpace(), 110);
  EXPECT_EQ(doc.Par(3).GetBottomBorderSpace(), 0);
  doc.Par(1).Flags |= pfListLabel;  // a list-label paragraph never has one
  EXPECT_EQ(doc.Par(1).GetBottomBorderSpace(), 0);
}

// Words and phrases of a paragraph: text, first, end, numeric, phrase.
struct TWordView {
  std::string Text;
  int32_t First, End;
  bool Numeric, Phrase;
  bool operator==(const TWordView&) const = default;
};

// Words and phrases share one list, with Words and Records running in parallel, so entry i of one
// describes entry i of the other. The flag selects which of the two kinds is returned, in list
// order.
std::vector<TWordView> WordsOf(TPar& par, bool phrases) {
  std::vector<TWordView> out;
  const TParWordList& list = *par.WordList;
  for (int i = 0; i < list.Words.Count(); ++i) {
    const TWordRecord& r = list.Records[static_cast<size_t>(i)];
    if (bool(r.Phrase) != phrases) continue;
    out.push_back({list.Words[i], r.First, r.End, r.Numeric != 0, r.Phrase != 0});
  }
  return out;
}

std::vector<std::string> TextsOf(const std::vector<TWordView>& words) {
  std::vector<std::string> out;
  for (const TWordView& w : words) out.push_back(w.Text);
  return out;
}

// Numbers with separators pass the number test of the rules.
class TNumberRules : public TNullWordListServices {
 public:
  bool IsNumber(const std::u16string& w) override {
    // The empty check is needed because the search finds no foreign character in an empty string
    // either.
    return !w.empty() && w.find_first_not_of(u"0123456789,.:/") == std::u16string::npos;
  }
};

TEST(ParWordList, NumbersKeepTheirSeparatorsAndPhrasesJoinWords) {
  TNumberRules rules;
  SetWordListServices(&rules);
  TTestDoc doc("12:30 and 1,000.5");
  TPar& par = doc.Par(0);
  par.BuildWordList(0);
  SetWordListServices(nullptr);
  EXPECT_EQ(WordsOf(par, false),
            (std::vector<TWordView>{
                {"12:30", 0, 5, true, false}, {"and", 6, 9, false, false}, {"1,000.5", 10, 17, true, false}}));
  EXPECT_EQ(TextsOf(WordsOf(par, true)), (std::vector<std::string>{"12:30 and", "12:30 and 1,000.5", "and 1,000.5"}));
  EXPECT_TRUE(par.Flags & pfWordList);
  // The index points back into the words.
  const TParWordList& list = *par.WordList;
  ASSERT_EQ(list.Index.Count(), list.Words.Count());
  for (int i = 0; i < list.Index.Count(); ++i) {
    // The object slot of an index entry holds a position in Words stored as a pointer value, not a
    // real pointer.
    const int at = static_cast<int>(reinterpret_cast<intptr_t>(list.Index.Objects(i)));
    EXPECT_EQ(list.Words[at], list.Index[i]);
  }
  // Without the rules only integers are numbers.
  TTestDoc plain("12:30 and 42");
  plain.Par(0).BuildWordList(3);
  const std::vector<TWordView> words = WordsOf(plain.Par(0), false);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_FALSE(words[0].Numeric);
  EXPECT_TRUE(words[2].Numeric);
  EXPECT_EQ(plain.Par(0).WordList->Records[0].Par, 3);
  // A current list only takes the new paragraph index.
  plain.Par(0).BuildWordList(5);
  EXPECT_EQ(plain.Par(0).WordList->Records[0].Par, 5);
}

TEST(ParWordList, HyphensApostrophesAndPunctuation) {
  SetApostropheIsDelimiter(0);
  TTestDoc doc("well-known facts, goin' {lang=0x040C}l'homme{nbhy}x & co");
  TPar& par = doc.Par(0);
  par.BuildWordList(0);
  InitCharClasses();
  EXPECT_EQ(TextsOf(WordsOf(par, false)),
            (std::vector<std::string>{"well", "known", "facts", "goin", "l", "homme", "x", "co"}));
  // A trailing apostrophe is dropped from the word and its end.
  EXPECT_EQ(WordsOf(par, false)[3].End, 22);
  // Phrases stop at punctuation (the comma, the French apostrophe, "&")
  // and never start after a hyphen.
  EXPECT_EQ(TextsOf(WordsOf(par, true)),
            (std::vector<std::string>{"well-known", "well-known facts", "goin l", "homme-x"}));
}

}  // namespace
