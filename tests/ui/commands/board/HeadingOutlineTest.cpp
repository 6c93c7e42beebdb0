// The outline behind the Headings pane on small fixture documents: which
// headings are listed and current, folding, the items an operation takes,
// heading blocks and their moves, and the outline as text.
#include <gtest/gtest.h>

#include "document/model/doc/Document.h"
#include "document/model/text/Paragraph.h"
#include "foundation/settings/Options.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/board/HeadingOutline.h"

namespace {

// p16 is the outline level.
constexpr const char* kOutline =
    "[p16=0]A\n"
    "a body\n"
    "[p16=1]A1\n"
    "a1 body\n"
    "[p16=2]A1x\n"
    "[p16=0]B\n"
    "b body";

std::u16string ParText(TDoc& doc, int32_t par) {
  std::u16string text;
  doc.GetParTextWithListLabel(par, text);
  return text;
}

TEST(HeadingOutline, ListsHeadingsAndFindsTheCurrentOneAtTheLevelsShown) {
  TTestDoc fixture(kOutline);
  TDoc& doc = fixture.Doc();
  TDocMapItems list = BuildHeadingItems(doc);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Items[1].Text, u"A1");
  EXPECT_EQ(list.Items[2].Level, 2);
  // Table: caret paragraph, levels shown, current item.
  const struct {
    int32_t Par, Levels, Current;
  } cases[] = {{0, 8, 0}, {3, 8, 1}, {4, 8, 2}, {6, 8, 3}, {3, 0, 0}, {4, 1, 1}, {5, 0, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(FindCurrentHeading(list, c.Par, c.Levels), c.Current) << "par " << c.Par << " levels " << c.Levels;
  EXPECT_EQ(FindCurrentHeading(TDocMapItems{}, 0, 8), -1);
  EXPECT_EQ(ComputeVisibleRows(list, 0), (std::vector<int32_t>{0, 3}));
}

TEST(HeadingOutline, FoldedBranchesHideTheirRowsAndGoAlongWithTheirHeading) {
  TTestDoc fixture(kOutline);
  TDoc& doc = fixture.Doc();
  TDocMapItems list = BuildHeadingItems(doc);
  list.SetCollapsed(1, true);
  EXPECT_EQ(ComputeVisibleRows(list, 8), (std::vector<int32_t>{0, 1, 3}));
  EXPECT_EQ(OutermostFoldedAncestor(list, 2), 1);
  list.SetCollapsed(0, true);
  EXPECT_EQ(OutermostFoldedAncestor(list, 2), 0);
  EXPECT_EQ(ComputeVisibleRows(list, 8), (std::vector<int32_t>{0, 3}));
  // A selected folded heading takes its hidden descendants along.
  list.SetSelected(0, true);
  EXPECT_EQ(OperationItems(list, 8), (std::vector<int32_t>{0, 1, 2}));
  // The marks live on the paragraphs: a rebuilt list keeps them.
  TDocMapItems again = BuildHeadingItems(doc);
  EXPECT_TRUE(again.Collapsed(0));
  EXPECT_EQ(again.SelectedCount(), 1);
}

TEST(HeadingOutline, LevelChangesStayWithinTheLevelsShown) {
  TTestDoc fixture(kOutline);
  TDocMapItems list = BuildHeadingItems(fixture.Doc());
  EXPECT_TRUE(CanChangeHeadingLevels(list, {1}, -1, 8));
  EXPECT_FALSE(CanChangeHeadingLevels(list, {0, 1}, -1, 8)) << "A is at level 1 already";
  EXPECT_FALSE(CanChangeHeadingLevels(list, {2}, 1, 2)) << "demoting past the levels shown";
  EXPECT_FALSE(CanChangeHeadingLevels(list, {}, 1, 8));
}

TEST(HeadingOutline, BlocksEndAtTheNextListedHeading) {
  TTestDoc fixture(kOutline);
  TDoc& doc = fixture.Doc();
  EXPECT_EQ(HeadingBlockEnd(doc, 0, 8), 2) << "A's block stops at A1";
  EXPECT_EQ(HeadingBlockEnd(doc, 0, 0), 5) << "with level 1 only, A1 and A1x belong to A";
  EXPECT_EQ(HeadingBlockEnd(doc, 5, 8), 7);
}

TEST(HeadingOutline, MovedBlocksTakeTheirBodyAndADropOnTheirOwnBoundaryChangesNothing) {
  TTestDoc fixture(kOutline);
  TDoc& doc = fixture.Doc();
  // B (with its body) before A.
  ASSERT_TRUE(MoveHeadingBlocks(doc, {5}, 0, 0));
  EXPECT_EQ(ParText(doc, 0), u"B");
  EXPECT_EQ(ParText(doc, 1), u"b body");
  EXPECT_EQ(ParText(doc, 2), u"A");
  EXPECT_EQ(ParText(doc, 6), u"A1x");
  // A onto the boundary right above or below its own block: nothing moves.
  EXPECT_FALSE(MoveHeadingBlocks(doc, {2}, 2, 0));
  EXPECT_FALSE(MoveHeadingBlocks(doc, {2}, 7, 0));
  EXPECT_EQ(ParText(doc, 2), u"A");
}

TEST(HeadingOutline, TheOutlineAsTextIsIndentedByTabs) {
  TTestDoc fixture(kOutline);
  TDocMapItems list = BuildHeadingItems(fixture.Doc());
  EXPECT_EQ(OutlineAsText(list, ComputeVisibleRows(list, 8)), u"A\r\n\tA1\r\n\t\tA1x\r\nB");
  EXPECT_EQ(OutlineAsText(TDocMapItems{}, {}), u"<No heading in document>");
  TTestDoc empty("[p16=3]\nbody");
  EXPECT_EQ(BuildHeadingItems(empty.Doc()).Items.at(0).Text, u"_textless heading_");
}

}  // namespace
