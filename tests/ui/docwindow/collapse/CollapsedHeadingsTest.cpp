// Collapsed headings: which paragraphs each outline hides, what may be
// collapsed, and the pages after a heading is collapsed and the step undone.
#include "ui/docwindow/collapse/CollapsedHeadings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/support/ScopedSeam.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace {

// Opens small outlines in a document window and checks which paragraphs the collapsed headings
// hide, then follows the effect on the pages and the caret. The ranges are computed from the
// paragraph formats; toggling a heading, undoing, redoing and selecting hidden text change them,
// and PaginateAll must run before the page count is read again. TearDown puts back the global
// option that one test sets.
class CollapsedHeadingsTest : public TDocWindowTest {
 protected:
  void TearDown() override {
    EditOptions.ColH = 0;
    TDocWindowTest::TearDown();
  }
  TScopedSeam<TDocViewService> Collapsing{SetDocViewService, GetDocViewService, &DocWindowViewService()};
};

// Outline levels: "[p16=L]" a heading of level L, "[p16=L p21=1]" one that
// is collapsed; lines without are body text.
TEST_F(CollapsedHeadingsTest, EachOutlineHidesTheParagraphsUnderItsCollapsedHeadings) {
  struct TCase {
    const char* Name;
    const char* Outline;
    // Pairs of first and last hidden paragraph, counted from 0 and both included.
    TCollapsedRanges Hidden;
  };
  const TCase cases[] = {
      {"level 1 over level 2 and body, up to the next level 1",
       "[p16=0 p21=1]One\n[p16=1]Two\nbody\n[p16=0]Next\nend",
       {{1, 2}}},
      {"a heading of the same level right after hides nothing", "[p16=1 p21=1]One\n[p16=1]Two\nbody", {}},
      {"a table goes as a whole, whatever levels it holds",
       "[p16=1 p21=1]One\n[p16=0]a{cell}\nb{cell}\n{row 0 1200 2400}\nbody\n[p16=0]Next",
       {{1, 4}}},
      {"to the end of the text", "intro\n[p16=2 p21=1]One\nbody\nmore", {{2, 3}}},
      {"a mark on body text hides nothing", "[p21=1]body\nmore", {}},
      {"nested marks: the outer range holds the inner",
       "[p16=0 p21=1]A\n[p16=1 p21=1]B\nbody\n[p16=0]C\n[p16=1 p21=1]D\nx\n[p16=1]E",
       {{1, 2}, {5, 5}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open(c.Outline);
    EXPECT_EQ(ComputeCollapsedRanges(doc), c.Hidden);
    // The ranges kept with the document must agree with those computed afresh.
    EXPECT_EQ(CollapsedRangesOf(doc), c.Hidden);
    for (const auto& [first, last] : c.Hidden) {
      EXPECT_TRUE(DocText(doc).IsParHidden(first));
      EXPECT_TRUE(DocText(doc).IsParHidden(last));
      EXPECT_FALSE(DocText(doc).IsParHidden(first - 1));
      // A hidden paragraph maps to the heading just before its range: with {1, 4}, paragraph 4
      // gives 0.
      EXPECT_EQ(DocText(doc).VisibleParIndex(last), first - 1);
    }
    // Each case opens its own window, so the previous one has to go first.
    Close(Form, Doc);
  }
}

TEST_F(CollapsedHeadingsTest, OnlyHeadingsWithDeeperTextAfterThemMayCollapse) {
  TDoc& doc = Open(
      "[p16=0]One\n[p16=1]Two\n[p16=1]Three\nbody\n[p16=2]a{cell}\nb{cell}\n{row 0 1200 2400}\n"
      "[p16=0]Four\n[p16=0]Last");
  EXPECT_TRUE(CanCollapseHeading(doc, 0));
  EXPECT_FALSE(CanCollapseHeading(doc, 1));  // the same level follows
  EXPECT_TRUE(CanCollapseHeading(doc, 2));
  EXPECT_FALSE(CanCollapseHeading(doc, 4));  // inside a table
  // "Four" is followed at once by "Last", a heading of the same level.
  EXPECT_FALSE(CanCollapseHeading(doc, 7));
  EXPECT_FALSE(CanCollapseHeading(doc, DocCore(doc).GetStoryEnd(stMain)));  // the last paragraph
  // "ColH" 2 switches collapsing off; marks already made stay.
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppCollapsed, 1);
  // The mark was written straight into the format, so the ranges must be flagged as out of date to
  // be computed again.
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
  EditOptions.ColH = 2;
  EXPECT_FALSE(CanCollapseHeading(doc, 0));
  // From the paragraph after "One" to the table's row mark at 6, just before "Four".
  EXPECT_EQ(CollapsedRangesOf(doc), (TCollapsedRanges{{1, 6}}));
}

TEST_F(CollapsedHeadingsTest, TogglingAHeadingLaysThePagesOutAgainAndUndoBringsThemBack) {
  std::string text = "[p16=0]Chapter";
  for (int i = 0; i < 24; ++i) text += "\nline" + std::to_string(i);
  text += "\n[p16=0]Next\nlast";
  TDoc& doc = Open(text);
  const int32_t pages = GetPageCount(doc);
  ASSERT_GE(pages, 3);
  // Paragraph 20 is about to be hidden, so the caret has to move up to the heading.
  DocSelection(doc).SetCaret(TCaretPos{TTextPos{20, 0}, 0, LineNotLocated}, 0);
  ToggleCollapsedHeading(doc, 0);
  PaginateAll(doc);
  EXPECT_EQ(GetPageCount(doc), 1);
  EXPECT_EQ(CollapsedRangesOf(doc), (TCollapsedRanges{{1, 24}}));
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
  DocUndo(doc).Undo(true);
  PaginateAll(doc);
  EXPECT_TRUE(CollapsedRangesOf(doc).empty());
  EXPECT_EQ(GetPageCount(doc), pages);
  DocUndo(doc).Redo();
  PaginateAll(doc);
  EXPECT_EQ(GetPageCount(doc), 1);
  // A selection that reaches into the hidden text opens the heading up.
  TCompoundFragment* fragment = AcquireFragment();
  // Paragraphs 10 to 12 lie within the hidden 1 to 24.
  fragment->Add(10, 0, 12, 2);
  EXPECT_TRUE(ExpandCollapsedFor(doc, *fragment));
  ReleaseFragment(fragment);
  PaginateAll(doc);
  EXPECT_TRUE(CollapsedRangesOf(doc).empty());
  EXPECT_EQ(GetPageCount(doc), pages);
}

}  // namespace
