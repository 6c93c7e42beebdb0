#include <gtest/gtest.h>

#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/SpellcheckService.h"
#include "tests/support/TestDocBuilder.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> Errors(TPar& par, bool* noChecker = nullptr) {
  TSpellErrors e;
  par.GetSpellErrors(e);
  if (noChecker) *noChecker = e.NoChecker;
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < e.Count; ++i) out.emplace_back(e.Entries[i].Offset, e.Entries[i].Length);
  return out;
}

using TErrors = std::vector<std::pair<int32_t, int32_t>>;

class TGenerationSpell : public NullSpellcheckService {
 public:
  int32_t Generation() override { return Value; }
  int32_t Value = 0;
};

TEST(ParSpellState, UpToThreeSmallMisspellingsArePackedTheRestGoToTheArray) {
  TTestDoc doc("some text");
  TPar& par = doc.Par(0);
  par.AddSpellError(3, 5, false);
  par.AddSpellError(1000, 63, false);
  par.AddSpellError(3, 5, false);  // the same one again
  EXPECT_TRUE(par.SpellHeader & sePacked);
  EXPECT_EQ(Errors(par), (TErrors{{3, 5}, {1000, 63}}));
  par.AddSpellError(40, 2, true);  // only marks the language without a checker
  par.AddSpellError(7, 1, false);
  EXPECT_TRUE(par.SpellHeader & sePacked);
  EXPECT_TRUE(par.SpellArray.empty());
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
  par.MarkSpellChecked(4, 4);
  EXPECT_EQ(par.SpellCheckedEnd, 0);
  par.MarkSpellChecked(0, 5);
  par.MarkSpellChecked(10, 20);
  EXPECT_EQ(par.SpellCheckedFirst, 0);
  EXPECT_EQ(par.SpellCheckedEnd, 5);
  EXPECT_TRUE(par.IsRangeSpellChecked(1, 5));
  EXPECT_FALSE(par.IsRangeSpellChecked(1, 6));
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
  doc.Doc().FirstSpellPendingPar = -1;
  spell.Value = 5;
  EXPECT_FALSE(par.IsRangeSpellChecked(0, 6));
  par.ResetSpellStateIfStale();
  EXPECT_EQ(par.SpellGeneration, 5);
  EXPECT_EQ(par.SpellCheckedEnd, 0);
  EXPECT_TRUE(Errors(par).empty());
  EXPECT_EQ(doc.Doc().FirstSpellPendingPar, 1);
  // An earlier pending paragraph is kept.
  doc.Doc().FirstSpellPendingPar = 0;
  spell.Value = 6;
  par.AddSpellError(2, 2, false);
  EXPECT_EQ(doc.Doc().FirstSpellPendingPar, 0);
  EXPECT_EQ(Errors(par), (TErrors{{2, 2}}));
  SetSpellcheckService(nullptr);
}

TEST(ParServices, ApostrophesBreakWordsInFrenchAndItalianOnly) {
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
  ParFormatSetProp(doc.Par(2).Format, ppLeftIndent, 720);
  EXPECT_EQ(doc.Par(0).GetBottomBorderSpace(), 90);   // between: 10 + 80
  EXPECT_EQ(doc.Par(1).GetBottomBorderSpace(), 110);  // other indents: a new group
  EXPECT_EQ(doc.Par(2).GetBottomBorderSpace(), 110);
  EXPECT_EQ(doc.Par(3).GetBottomBorderSpace(), 0);
  doc.Par(1).Flags |= pfListLabel;  // a list-label paragraph never has one
  EXPECT_EQ(doc.Par(1).GetBottomBorderSpace(), 0);
}

}  // namespace
