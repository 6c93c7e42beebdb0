// The Bookmarks pane: finding a name as the user types, the row kept after
// a deletion, the rows it builds from the document (current bookmark,
// empty document) and a deletion that undoes in one step.
#include "ui/commands/board/BookmarkPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/Document.h"
#include "document/model/objects/Field.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"

namespace {

TEST(BookmarkTypeAhead, ExtendsThePrefixAndRestartsItOnAMiss) {
  const std::vector<std::string> names{"alpha", "Index", "intro", "Zeta"};
  struct TStep {
    char16_t Typed;
    int32_t Row;
    const char* Prefix;
  };
  std::string prefix;
  for (const TStep& s : {TStep{u'i', 1, "i"}, TStep{u'N', 1, "iN"}, TStep{u't', 2, "iNt"},
                         TStep{u'z', 3, "z"},  // "iNtz" matches nothing: starts again at "z"
                         TStep{u'e', 3, "ze"}, TStep{u'q', -1, "q"}}) {
    EXPECT_EQ(FindTypedName(names, prefix, s.Typed), s.Row) << s.Prefix;
    EXPECT_EQ(prefix, s.Prefix);
  }
}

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
  void TearDown() override {
    delete Pane;
    TMessageBoxScript::Instance().End();
    TDocWindowTest::TearDown();
  }
  TDoc& OpenMarked() {
    TDoc& doc = Open("{<a}Alpha{>a} one\n{<b}Beta{>b} two\n{<c}Gamma{>c} three");
    Doc->Field("a").Code = u"Alpha";
    Doc->Field("b").Code = u"Beta";
    Doc->Field("c").Code = u"Gamma";
    doc.SetMode(mfFieldIndexDirty, true);
    SetActiveDoc(&doc);
    Pane = new TBookmarkPanel(nullptr);
    Pane->SetBounds(0, 0, 150, 200);
    return doc;
  }
  TBookmarkPanel* Pane = nullptr;
};

TEST_F(BookmarkPane, RowsFollowTheCurrentBookmarkOrTheOneBeforeTheCaret) {
  TDoc& doc = OpenMarked();
  doc.CurrentBookmark = nullptr;
  doc.PlaceCaret(1, 7, 0, 0);
  Pane->Refresh();
  EXPECT_EQ(Pane->Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // No current bookmark: the last one that starts at or before the caret.
  EXPECT_EQ(Pane->SelectedName(), "Beta");
  EXPECT_EQ(doc.CurrentBookmark, &Doc->Field("b"));
  EXPECT_TRUE(Pane->Enabled());
  doc.SetCurrentBookmark(&Doc->Field("c"));
  Pane->Refresh();
  EXPECT_EQ(Pane->SelectedName(), "Gamma");
}

TEST_F(BookmarkPane, TypingSelectsTheFirstMatchingName) {
  OpenMarked();
  Pane->Refresh();
  char16_t ch = u'g';
  Pane->KeyPress(ch);
  EXPECT_EQ(ch, 0) << "the character is consumed";
  EXPECT_EQ(Pane->SelectedName(), "Gamma");
  EXPECT_EQ(Pane->TypedPrefix(), "g");
  uint16_t key = VK_HOME;
  Pane->KeyDown(key, 0);
  EXPECT_EQ(Pane->TypedPrefix(), "");
}

TEST_F(BookmarkPane, DeletingTheLastRowSelectsThePreviousAndUndoesAtOnce) {
  TDoc& doc = OpenMarked();
  doc.SetCurrentBookmark(&Doc->Field("c"));
  Pane->Refresh();
  ASSERT_EQ(Pane->SelectedName(), "Gamma");
  Pane->DeleteSelected();
  EXPECT_EQ(Pane->Names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(Pane->SelectedName(), "Beta");
  doc.Undo();
  Pane->Refresh();
  EXPECT_EQ(Pane->Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(BookmarkPane, ADocumentWithoutBookmarksShowsOneDisabledRow) {
  TDoc& doc = Open("Plain text.");
  SetActiveDoc(&doc);
  Pane = new TBookmarkPanel(nullptr);
  Pane->Refresh();
  EXPECT_TRUE(Pane->Names().empty());
  ASSERT_EQ(Pane->Count(), 1);
  EXPECT_EQ(Pane->Items()[0], "<No bookmark in document>");
  EXPECT_EQ(Pane->SelectionCount(), 0);
  EXPECT_FALSE(Pane->Enabled());
  // The commands find nothing to act on.
  Pane->DeleteSelected();
  Pane->GoToSelected();
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
}

}  // namespace
