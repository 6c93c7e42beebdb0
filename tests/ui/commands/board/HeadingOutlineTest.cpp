// The outline behind the Headings pane on small fixture documents: which
// headings are listed and current, folding, the items an operation takes,
// heading blocks and their moves, and the outline as text.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "foundation/core/List.h"
#include "document/model/objects/Field.h"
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
  DocText(doc).GetParTextWithListLabel(par, text);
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

// A block whose last paragraph ends a section, moved to the end: the text
// still ends with an empty paragraph after the break, in the same step.
TEST(HeadingOutline, ABlockEndingASectionMovedToTheEndLeavesAnEmptyFinalParagraph) {
  auto* first = new TSection(nullptr);
  TTestDoc fixture("[p16=0]A\na body{sect=" + std::to_string(first->Handle()) + "}\n[p16=0]B\nb body");
  TDoc& doc = fixture.Doc();
  first->Doc = &doc;
  first->PageParams = DocSections(doc).GetSection(0)->PageParams;
  DocSections(doc).Sections->Insert(0, first);
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocCore(doc).GetPar(1)->GetEndingSection(), first);
  const int32_t undoBefore = DocUndo(doc).UndoIndex;
  ASSERT_TRUE(MoveHeadingBlocks(doc, {0}, DocCore(doc).GetStoryEnd(stMain) + 1, 0));
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  ASSERT_EQ(last, 4);
  EXPECT_EQ(ParText(doc, 0), u"B");
  EXPECT_EQ(ParText(doc, 2), u"A");
  EXPECT_NE(DocCore(doc).GetPar(3)->GetEndingSection(), nullptr);
  EXPECT_EQ(DocCore(doc).GetParLength(last), 1) << "an empty paragraph follows the break";
  EXPECT_EQ(DocCore(doc).GetPar(last)->GetEndingSection(), nullptr);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1);
}

TEST(HeadingOutline, TheOutlineAsTextIsIndentedByTabs) {
  TTestDoc fixture(kOutline);
  TDocMapItems list = BuildHeadingItems(fixture.Doc());
  EXPECT_EQ(OutlineAsText(list, ComputeVisibleRows(list, 8)), u"A\r\n\tA1\r\n\t\tA1x\r\nB");
  EXPECT_EQ(OutlineAsText(TDocMapItems{}, {}), u"<No heading in document>");
  TTestDoc empty("[p16=3]\nbody");
  EXPECT_EQ(BuildHeadingItems(empty.Doc()).Items.at(0).Text, u"_textless heading_");
}

// The heading the pane marks follows the main text: a caret in a note
// stands for the note's reference, a caret in a header for the main text's
// caret kept while the header is edited.
TEST(HeadingOutline, ACaretInANoteOrAHeaderStandsForItsPlaceInTheMainText) {
  TTestDoc fixture(
      "[p16=0]A\n"
      "a body\n"
      "[p16=0]B\n"
      "b body{<R:3}1{>R}\n"
      "[p16=0]C\n"
      "#footnotes\n"
      "{<N:2}The note.{>N}");
  TDoc& doc = fixture.Doc();
  fixture.Field("R").Link = &fixture.Field("N");
  fixture.Field("N").Link = &fixture.Field("R");
  DocFields(doc).RebuildFieldIndex();
  const TDocMapItems list = BuildHeadingItems(doc);
  ASSERT_EQ(list.Count(), 3);
  const int32_t notePar = DocCore(doc).GetStoryEnd(stMain) + 1;
  DocSelection(doc).Caret.Pos = MakePos(notePar, 3);
  EXPECT_EQ(MainTextParOfCaret(doc), 3);
  EXPECT_EQ(FindCurrentHeading(list, MainTextParOfCaret(doc), 8), 1);
  // The main text's own paragraphs stand for themselves.
  DocSelection(doc).Caret.Pos = MakePos(4, 0);
  EXPECT_EQ(MainTextParOfCaret(doc), 4);
  // While a header is edited: the caret the main text had.
  TField header(0);
  DocSections(doc).HeaderFooterSession = std::make_shared<THeaderFooterSession>();
  DocSections(doc).HeaderFooterSession->SavedCaret.Pos = MakePos(1, 2);
  DocSections(doc).EditedHeaderFooter = &header;
  DocSelection(doc).Caret.Pos = MakePos(notePar, 0);
  EXPECT_EQ(MainTextParOfCaret(doc), 1);
  DocSections(doc).EditedHeaderFooter = nullptr;
  DocSections(doc).HeaderFooterSession.reset();
}

}  // namespace
