// The style routines the Style dialog and the format panes share: the tree
// of based-on relations, deleting with derived styles, re-basing by a drop
// and importing with the list definitions the styles use.
#include "ui/dialogs/styles/StyleRoutines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// A list from "name:base" entries (base a 0-based index, empty for none);
// the first entry is Normal.
std::unique_ptr<TStyleList> MakeStyles(const std::vector<std::string>& entries) {
  auto list = std::make_unique<TStyleList>();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    const size_t colon = e.find(':');
    TStyle* style = list->NewStyle();
    style->DisplayName = style->InternalName = Utf8ToUtf16(e.substr(0, colon));
    // An entry without a colon ("Normal"), or with nothing after it, has no base; "Quote:1" is
    // based on entry 1. The number is not checked here, so a test can write a base out of range or
    // a loop on purpose.
    style->BasedOn = colon == std::string::npos || colon + 1 == e.size() ? NoStyle : std::stoi(e.substr(colon + 1));
    style->BuiltInId = i == 0 ? bsNormal : -1;
    list->Append(style);
    // The entries go into an empty list in order, so i is also the style's index, and each style
    // names itself as the next one.
    style->Next = static_cast<int32_t>(i);
  }
  return list;
}

// The rows as "name" indented by two blanks per level, joined by "|".
std::string Tree(const TStyleList& styles, bool listView) {
  std::string out;
  for (const TStyleTreeRow& row : BuildStyleTree(styles, listView)) {
    if (!out.empty()) out += '|';
    // row.Style is an index into the list, not a position in the tree. A row of depth 2 gets four
    // blanks.
    out += std::string(static_cast<size_t>(2 * row.Depth), ' ') + Utf16ToUtf8(styles.Style(row.Style)->DisplayName);
  }
  return out;
}

std::string Names(const TStyleList& styles) {
  std::string out;
  for (int32_t i = 0; i < styles.Count(); ++i)
    out += (i ? "," : "") + Utf16ToUtf8(styles.Style(i)->DisplayName);
  return out;
}

}  // namespace

TEST(StyleTree, RowsFollowTheBasesSortedByNameAndEveryStyleShowsOnce) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Styles;
    bool ListView;
    std::string Expected;
  };
  // "Self" names its own index 2 as its base, and 77 lies past the three styles, so both stand at
  // the top level. In the loop case no member can be reached from a style without a base: B is
  // taken as a top row, and C and D, both based on index 3, follow under it.
  const TCase cases[] = {
      {"chain", {"Normal", "Body:0", "Quote:1", "Deep:2"}, false, "Normal|  Body|    Quote|      Deep"},
      {"siblings sorted, case ignored",
       {"Normal", "zeta:0", "Alpha:0", "beta:0", "Top"},
       false,
       "Normal|  Alpha|  beta|  zeta|Top"},
      {"flat list", {"Normal", "Body:0", "Quote:1", "alpha"}, true, "alpha|Body|Normal|Quote"},
      {"a base out of range counts as none", {"Normal", "Lost:77", "Self:2"}, false, "Lost|Normal|Self"},
      // B and C base on each other; D hangs under the loop.  The loop is
      // cut where the walk reaches it first (the first of it by name).
      {"a loop of bases", {"Normal", "D:3", "C:3", "B:2"}, false, "Normal|B|  C|  D"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto styles = MakeStyles(c.Styles);
    EXPECT_EQ(Tree(*styles, c.ListView), c.Expected);
  }
}

TEST(StyleTree, AThousandStylesInOneChainAreBuiltWithoutRecursion) {
  std::vector<std::string> entries{"Normal"};
  // Normal takes index 0, so "S5" lands on index 5 and its base 4 is the style before it.
  for (int i = 1; i < 1000; ++i) entries.push_back("S" + std::to_string(i) + ":" + std::to_string(i - 1));
  const auto styles = MakeStyles(entries);
  const std::vector<TStyleTreeRow> rows = BuildStyleTree(*styles, false);
  ASSERT_EQ(rows.size(), 1000u);
  // No style here has more than one child, so the rows keep the order of the chain and the last is
  // S999, 999 levels below Normal.
  EXPECT_EQ(rows.back().Depth, 999);
}

// The second argument is the dragged style, the third the one it is dropped on. A drop on a
// descendant or on the style itself would close a loop of bases; a drop on the present base would
// change nothing.
TEST(StyleTree, ADropIsRefusedOntoTheStyleItsBaseAndItsDescendants) {
  const auto styles = MakeStyles({"Normal", "Body:0", "Quote:1", "Deep:2", "Other:0"});
  TFormatStyleListInfo info(styles.get());
  constexpr int32_t Body = 1, Quote = 2, Deep = 3, Other = 4;
  EXPECT_FALSE(RebaseStyleByDrop(info, Quote, Quote));
  EXPECT_FALSE(RebaseStyleByDrop(info, Quote, Body));
  EXPECT_FALSE(RebaseStyleByDrop(info, Body, Deep));
  EXPECT_TRUE(info.Names.empty());
  EXPECT_TRUE(RebaseStyleByDrop(info, Quote, Other));
  EXPECT_EQ(styles->Style(Quote)->BasedOn, Other);
  // The style and what is based on it change.
  EXPECT_EQ(info.Names, (std::vector<std::u16string>{u"Quote", u"Deep"}));
}

// The indexes are Normal 0, Body 1, Quote 2, Deep 3, Tail 4. Yes removes 1 to 3, so Tail moves
// from 4 to 1; No removes only 1, so it moves to 3. The current style is the deleted one in each
// case and becomes index 0.
TEST(DeleteStyleWithDerived, TheAnswerDecidesWhatGoesAndTheIndexesFollow) {
  struct TCase {
    const char* Name;
    int32_t Answer;  // 0: silent
    std::string Left;
    int32_t Current;
    int32_t ToApply;
  };
  // Styles: Normal, Body, Quote (on Body), Deep (on Quote), Tail (on Normal).
  // Body is deleted; Tail is the style to apply.
  const TCase cases[] = {
      {"yes: with its derivatives", idYes, "Normal,Tail", 0, 1},
      {"no: alone", idNo, "Normal,Quote,Deep,Tail", 0, 3},
      {"silent: with its derivatives", 0, "Normal,Tail", 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto styles = MakeStyles({"Normal", "Body:0", "Quote:1", "Deep:2", "Tail:0"});
    TFormatStyleListInfo info(styles.get());
    info.StyleToApply = 4;
    int32_t current = 1;
    // The answer has to wait in the script before the call that asks for it. Silent mode asks
    // nothing, so nothing is pushed.
    if (c.Answer) TMessageBoxScript::Instance().Push(c.Answer);
    EXPECT_TRUE(DeleteStyleWithDerived(info, current, c.Answer == 0));
    EXPECT_EQ(Names(*styles), c.Left);
    EXPECT_EQ(current, c.Current);
    EXPECT_EQ(info.StyleToApply, c.ToApply);
    // Deleted styles and the styles based on them are marked changed.
    EXPECT_EQ(info.Names, (std::vector<std::u16string>{u"Body", u"Quote", u"Deep"}));
    if (c.Answer) {
      ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
      // The derivatives are listed by name, Deep before Quote, although Quote comes first in the
      // list and in info.Names.
      EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
                "The following styles are based on the \"Body\" style:\r\r\rDeep, Quote\r\r\rClick \"Yes\" to "
                "delete \"Body\" with all its derivatives.\r\rClick \"No\" to delete \"Body\" alone.");
    }
    // The script is one shared instance that keeps what it has shown. Without a restart the second
    // case would find two messages where it expects one.
    TMessageBoxScript::Instance().End();
    TMessageBoxScript::Instance().Begin();
  }
}

// False means that nothing was deleted, whether the question was cancelled or the style is Normal.
// The list stays as it was.
TEST(DeleteStyleWithDerived, CancelAndNormalChangeNothing) {
  const auto styles = MakeStyles({"Normal", "Body:0", "Quote:1"});
  TFormatStyleListInfo info(styles.get());
  int32_t current = 1;
  TMessageBoxScript::Instance().Push(idCancel);
  EXPECT_FALSE(DeleteStyleWithDerived(info, current, false));
  EXPECT_EQ(Names(*styles), "Normal,Body,Quote");
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(info.Names.empty());

  current = 0;
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(DeleteStyleWithDerived(info, current, false));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[1].Text, "This style cannot be deleted.");
  // In silent mode the refusal shows no message either, so the count stays at two: the cancelled
  // question and the first refusal.
  EXPECT_FALSE(DeleteStyleWithDerived(info, current, true));
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(Names(*styles), "Normal,Body,Quote");
}

TEST(DeleteStyleWithDerived, ALoopOfBasesEndsAndTheCurrentStyleFallsBackToNormal) {
  // A damaged file: Normal based on C, B and C on each other.
  const auto styles = MakeStyles({"Normal:2", "B:2", "C:1", "Free"});
  TFormatStyleListInfo info(styles.get());
  int32_t current = 1;
  // From B the search comes to C, and from there to Normal and to B again, so it has to notice
  // styles it has already met to come to an end.
  EXPECT_TRUE(DeleteStyleWithDerived(info, current, true));
  // B's derivatives are C and, through the loop, Normal, which stays.
  EXPECT_EQ(Names(*styles), "Normal,Free");
  EXPECT_EQ(current, 0);
}

TEST(ImportChosenStyles, StylesNamingOneSourceListShareOneCopyOfIt) {
  TTestDoc source{"source"};
  TTestDoc target{"target"};
  DocFormats(source.Doc()).Styles->InitDefault();
  DocFormats(target.Doc()).Styles->InitDefault();
  TAutoList* list = DocLists(source.Doc()).AddAutoList(std::make_unique<TAutoList>());
  TStyleList& from = *DocFormats(source.Doc()).Styles;
  int32_t first = -1, second = -1;
  for (const char16_t* name : {u"Listed one", u"Listed two"}) {
    TStyle* style = from.NewStyle();
    style->InternalName = style->DisplayName = name;
    style->BasedOn = 0;
    // A style names its list by handle, held as a plain integer property of its paragraph format.
    ParFormatSetProp(style->ParFormat, ppList, static_cast<int32_t>(list->Handle()));
    ParFormatSetProp(style->ParFormat, ppListLevel, 1);
    (first < 0 ? first : second) = from.Append(style);
  }
  std::unique_ptr<TFormatStyleListInfo> info(NewStyleListInfo(target.Doc()));
  // The info does not free its style list, so the test takes ownership of it here.
  std::unique_ptr<TStyleList> owned(info->Styles);
  const int32_t listsBefore = DocLists(target.Doc()).AutoListCount();
  TImportStylesInfo import;
  import.Source = &from;
  import.Queue = {first, second};
  int32_t current = -1;
  ASSERT_TRUE(ImportChosenStyles(*info, import, current));
  const TStyleList& styles = *info->Styles;
  // One list more, not two: the second style must reuse the copy made for the first.
  ASSERT_EQ(DocLists(target.Doc()).AutoListCount(), listsBefore + 1);
  const int32_t one = styles.FindByInternalName(u"Listed one"), two = styles.FindByInternalName(u"Listed two");
  ASSERT_GE(one, 0);
  ASSERT_GE(two, 0);
  EXPECT_EQ(current, one);
  const int32_t copy = ParFormatGetProp(styles.Style(one)->ParFormat, ppList);
  EXPECT_EQ(copy, ParFormatGetProp(styles.Style(two)->ParFormat, ppList));
  EXPECT_NE(copy, static_cast<int32_t>(list->Handle()));
  // The handle must resolve to a list of the target, the one added behind those it already had.
  EXPECT_EQ(DocLists(target.Doc()).IndexOfAutoList(TAutoList::FromHandle(static_cast<uint32_t>(copy))), listsBefore);
  EXPECT_EQ(ParFormatGetProp(styles.Style(one)->ParFormat, ppListLevel), 1);
  // Both are marked for the change.
  EXPECT_NE(std::find(info->Names.begin(), info->Names.end(), u"Listed two"), info->Names.end());
}
