// The Bookmarks pane: finding a name as the user types, the row kept after
// a deletion, the rows it builds from the document (current bookmark,
// empty document), a deletion that undoes in one step and the preview of
// the bookmark under the pointer.
#include "ui/commands/board/BookmarkPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "ui/commands/board/BoardState.h"
#include "document/model/objects/Field.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"

namespace {

// Matching ignores case and takes the first row that fits: "iN" still finds Index in row 1, and
// only "iNt" moves on to intro in row 2. The prefix keeps the letters as they were typed.
TEST(BookmarkTypeAhead, ExtendsThePrefixAndRestartsItOnAMiss) {
  const std::vector<std::string> names{"alpha", "Index", "intro", "Zeta"};
  struct TStep {
    char16_t Typed;
    int32_t Row;
    const char* Prefix;
  };
  // Carried from step to step, so the order of the steps matters. The last one finds no row and
  // returns -1, but "q" still becomes the prefix.
  std::string prefix;
  for (const TStep& s : {TStep{u'i', 1, "i"}, TStep{u'N', 1, "iN"}, TStep{u't', 2, "iNt"},
                         TStep{u'z', 3, "z"},  // "iNtz" matches nothing: starts again at "z"
                         TStep{u'e', 3, "ze"}, TStep{u'q', -1, "q"}}) {
    EXPECT_EQ(FindTypedName(names, prefix, s.Typed), s.Row) << s.Prefix;
    EXPECT_EQ(prefix, s.Prefix);
  }
}

// Rows are numbered as before the deletion: with row 0 of 3 deleted the answer is 1, the old
// number of the next row. With rows 1 to 2 deleted none follows, so it is 0, the one before. When
// all rows go it is -1.
TEST(BookmarkTypeAhead, TheRowAfterADeletionIsTheNextElseThePrevious) {
  struct TCase {
    int32_t Count, First, Last, Row;
  };
  for (const TCase& c : {TCase{3, 0, 0, 1}, TCase{3, 1, 1, 2}, TCase{3, 2, 2, 1}, TCase{3, 1, 2, 0},
                         TCase{1, 0, 0, -1}, TCase{3, 0, 2, -1}}) {
    EXPECT_EQ(RowAfterDelete(c.Count, c.First, c.Last), c.Row)
        << c.Count << " rows, " << c.First << ".." << c.Last;
  }
}

class BookmarkPane : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    TMessageBoxScript::Instance().Begin();
  }
  // The pane goes first, while the document and window of the base fixture still exist. Deleting a
  // null Pane is harmless, for a test that stopped before making one.
  void TearDown() override {
    delete Pane;
    TMessageBoxScript::Instance().End();
    TDocWindowTest::TearDown();
  }
  // Opens three paragraphs, each starting with a marked field, and gives the fields the codes that
  // the pane lists as names. The codes are set directly on the fields, so the field index is
  // flagged dirty before the pane reads it. The list is not filled yet: each test places the caret
  // or sets the current bookmark first and then calls Refresh.
  TDoc& OpenMarked() {
    TDoc& doc = Open("{<a}Alpha{>a} one\n{<b}Beta{>b} two\n{<c}Gamma{>c} three");
    Doc->Field("a").Code = u"Alpha";
    Doc->Field("b").Code = u"Beta";
    Doc->Field("c").Code = u"Gamma";
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    SetActiveDoc(&doc);
    Pane = new TBookmarkPanel(nullptr);
    Pane->SetBounds(0, 0, 150, 200);
    return doc;
  }
  // The pointer over the middle of a row.
  void PointAt(int row, TShiftState shift = 0) {
    // Calls the handler directly with a point 5 pixels in from the row's left edge and halfway
    // down. Without a shift argument no button is down, which makes the move a hover and not a
    // drag.
    const TRect r = Pane->ItemRect(row);
    Pane->MouseMove(shift, r.Left + 5, (r.Top + r.Bottom) / 2);
  }
  TBookmarkPanel* Pane = nullptr;
};

TEST_F(BookmarkPane, RowsFollowTheCurrentBookmarkOrTheOneBeforeTheCaret) {
  TDoc& doc = OpenMarked();
  DocSelection(doc).CurrentBookmark = nullptr;
  // Position 7 in paragraph 1 lies in "two", past the end of Beta but before Gamma, which starts
  // in paragraph 2. Refresh is expected to choose Beta and also to store it as the document's
  // current bookmark.
  DocSelection(doc).PlaceCaret(1, 7, 0, 0);
  Pane->Refresh();
  EXPECT_EQ(Pane->Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // No current bookmark: the last one that starts at or before the caret.
  EXPECT_EQ(Pane->SelectedName(), "Beta");
  EXPECT_EQ(DocSelection(doc).CurrentBookmark, &Doc->Field("b"));
  EXPECT_TRUE(Pane->Enabled());
  DocSelection(doc).SetCurrentBookmark(&Doc->Field("c"));
  Pane->Refresh();
  EXPECT_EQ(Pane->SelectedName(), "Gamma");
}

TEST_F(BookmarkPane, TypingSelectsTheFirstMatchingName) {
  OpenMarked();
  Pane->Refresh();
  // KeyPress takes the character by reference and sets it to 0 once used, so it needs a variable
  // here.
  char16_t ch = u'g';
  Pane->KeyPress(ch);
  EXPECT_EQ(ch, 0) << "the character is consumed";
  EXPECT_EQ(Pane->SelectedName(), "Gamma");
  EXPECT_EQ(Pane->TypedPrefix(), "g");
  // A navigation key ends the typed name, so the next letter starts a new search instead of
  // extending "g".
  uint16_t key = VK_HOME;
  Pane->KeyDown(key, 0);
  EXPECT_EQ(Pane->TypedPrefix(), "");
}

TEST_F(BookmarkPane, DeletingTheLastRowSelectsThePreviousAndUndoesAtOnce) {
  TDoc& doc = OpenMarked();
  // Gamma is the last row, so no row follows it after the deletion and the highlight must go back
  // to Beta.
  DocSelection(doc).SetCurrentBookmark(&Doc->Field("c"));
  Pane->Refresh();
  ASSERT_EQ(Pane->SelectedName(), "Gamma");
  Pane->DeleteSelected();
  EXPECT_EQ(Pane->Names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(Pane->SelectedName(), "Beta");
  // One Undo must bring the bookmark back. The pane is refreshed by hand afterwards, before the
  // names are read again.
  DocUndo(doc).Undo();
  Pane->Refresh();
  EXPECT_EQ(Pane->Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(BookmarkPane, ADocumentWithoutBookmarksShowsOneDisabledRow) {
  TDoc& doc = Open("Plain text.");
  SetActiveDoc(&doc);
  Pane = new TBookmarkPanel(nullptr);
  Pane->Refresh();
  EXPECT_TRUE(Pane->Names().empty());
  // The notice fills a row of the list but is not a name, so Count is 1 while Names is empty. It
  // must not be selected either, or the commands below would have a row to act on.
  ASSERT_EQ(Pane->Count(), 1);
  EXPECT_EQ(Pane->Items()[0], "<No bookmark in document>");
  EXPECT_EQ(Pane->SelectionCount(), 0);
  EXPECT_FALSE(Pane->Enabled());
  // The commands find nothing to act on.
  Pane->DeleteSelected();
  Pane->GoToSelected();
  // A question or an error message would have been recorded by the script.
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
}

TEST_F(BookmarkPane, HoveringARowPreviewsItsBookmarkAndLeavingPutsTheCaretBack) {
  TDoc& doc = OpenMarked();
  // The caret is inside Alpha, so Refresh highlights row 0. This position is also what must come
  // back when the preview ends.
  DocSelection(doc).PlaceCaret(0, 2, 0, 0);
  Pane->Refresh();
  ViewOptions.Flags |= vfHoverPreviews;
  PointAt(1);
  ASSERT_NE(FormatRunState(doc).PreviewState, 0) << "the preview begins";
  // Hovering only starts the preview; this step, made by hand, is what puts the bookmark's range
  // into the selection. "Beta" has four characters, so the range runs from 0 to 4 in paragraph 1.
  DocFormats(doc).StepRangePreview();
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, (TTextPos{1, 0}));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, (TTextPos{1, 4})) << "Beta's range is shown";
  // Another row previews its own bookmark in place of the first.
  PointAt(2);
  DocFormats(doc).StepRangePreview();
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, (TTextPos{2, 0}));
  // Leaving the list ends the preview: the caret is where the user left it.
  Pane->MouseLeave();
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, (TTextPos{0, 2}));
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  // The highlight stays on the row of the caret's bookmark although rows 1 and 2 were previewed.
  EXPECT_EQ(Pane->SelectedName(), "Alpha") << "hovering does not change the highlighted row";
}

TEST_F(BookmarkPane, WithHoverPreviewsOffThePointerPreviewsNothingAndEndsARunningPreview) {
  TDoc& doc = OpenMarked();
  DocSelection(doc).PlaceCaret(0, 2, 0, 0);
  Pane->Refresh();
  // Cleared before the pointer moves, so no preview may begin at all.
  ViewOptions.Flags &= ~vfHoverPreviews;
  PointAt(1);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  // A preview running when the option goes off ends at the next move.
  ViewOptions.Flags |= vfHoverPreviews;
  PointAt(1);
  DocFormats(doc).StepRangePreview();
  // Above 1 means that the preview has gone past its start, so ending it has something to take
  // back; the caret check below would prove little otherwise.
  ASSERT_GT(FormatRunState(doc).PreviewState, 1);
  ViewOptions.Flags &= ~vfHoverPreviews;
  PointAt(1);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, (TTextPos{0, 2}));
  // Below the last row there is nothing to preview either.
  ViewOptions.Flags |= vfHoverPreviews;
  // The option is on again here, so it is the position, 20 pixels below the last row, that keeps
  // the preview from starting.
  Pane->MouseMove(0, 5, Pane->ItemRect(2).Bottom + 20);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
}

TEST_F(BookmarkPane, DraggingWithTheButtonDownMakesTheHighlightedBookmarkCurrent) {
  TDoc& doc = OpenMarked();
  // Starts from another bookmark, so that the change to c can be seen.
  DocSelection(doc).SetCurrentBookmark(&Doc->Field("a"));
  Pane->Refresh();
  // Highlights the row by code; the move with the left button down is what must carry the
  // highlight over to the document.
  Pane->SetItemIndex(2);
  PointAt(2, ssLeft);
  EXPECT_EQ(DocSelection(doc).CurrentBookmark, &Doc->Field("c"));
}

}  // namespace
