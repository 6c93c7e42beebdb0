// The Selection pane: a row's text (first paragraph only, at most 100
// characters), the rows and caption for a selection, a caret and locked
// fragments, no change when the ranges stay, and a double click during a
// hover preview that first brings the real selection back.
#include "ui/commands/board/SelectionPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/board/BoardState.h"

namespace selectionpanetest {

namespace {

// Each test opens a text in a document window, puts ranges into its selection and checks the pane
// against them. The pane gets no document of its own: it works on the active one and is refreshed
// by hand after each change, so a test that forgets Refresh compares old rows. Row text is UTF-16
// and is turned into UTF-8 here to compare with plain literals.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

class SelectionPane : public TDocWindowTest {
 protected:
  // The fixture owns the pane through a raw pointer, so it is deleted here, before the base class
  // takes down its part.
  void TearDown() override {
    delete Pane;
    Pane = nullptr;
    TDocWindowTest::TearDown();
  }
  // The document is made active before the pane exists, because the pane is never handed one. Call
  // it once per test: a second call would overwrite Pane and leak the first.
  TDoc& OpenWith(const std::string& text) {
    TDoc& doc = Open(text);
    SetActiveDoc(&doc);
    Pane = new TSelPanel(nullptr);
    Pane->SetBounds(0, 0, 220, 200);
    return doc;
  }
  // Replaces the whole selection and leaves the caret at the end of the last range. The list must
  // not be empty, since back() is read.
  static void Select(TDoc& doc, const std::vector<TTextRange>& ranges) {
    DocSelection(doc).Selection->SetCount(0);
    for (const TTextRange& r : ranges)
      DocSelection(doc).Selection->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
    DocSelection(doc).PlaceCaretAt(ranges.back().End.Pos, 0);
  }
  // Paragraphs and offsets count from 0 and the end is exclusive: R(0, 0, 0, 5) on "Alpha beta" is
  // "Alpha".
  static TTextRange R(int32_t p1, int32_t o1, int32_t p2, int32_t o2) {
    TTextRange r{};
    r.Start.Pos = TTextPos{p1, o1};
    r.End.Pos = TTextPos{p2, o2};
    return r;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const std::u16string& t : Pane->Rows()) rows.push_back(U8(t));
    return rows;
  }
  TSelPanel* Pane = nullptr;
};

TEST_F(SelectionPane, ARowShowsTheFirstParagraphOfItsRangeUpToAHundredCharacters) {
  const std::string longPar(150, 'x');
  TDoc& doc = OpenWith("First part\nSecond\nThird\n" + longPar);
  EXPECT_EQ(U8(SelectionRowText(doc, R(0, 6, 2, 3))), "part");
  // Offsets 10 to 150 cover 140 characters, so the row is cut to 100, with no ellipsis added.
  EXPECT_EQ(U8(SelectionRowText(doc, R(3, 10, 3, 150))), std::string(100, 'x'));
  EXPECT_EQ(U8(SelectionRowText(doc, R(1, 2, 1, 2))), "");
}

TEST_F(SelectionPane, RowsAndCaptionFollowTheSelectionAndTheLockedFragments) {
  TDoc& doc = OpenWith("Alpha beta\nGamma delta\nEpsilon");
  // A bare caret: the empty state, no list.
  Pane->Refresh();
  EXPECT_TRUE(Pane->Empty());
  EXPECT_EQ(Pane->Heading(), "<No selected fragments>");
  EXPECT_FALSE(Pane->List()->Visible());

  // The second range starts after the six characters of "Gamma " and runs on to "Eps"; its row is
  // "delta" alone.
  Select(doc, {R(0, 0, 0, 5), R(1, 6, 2, 3)});
  Pane->Refresh();
  EXPECT_FALSE(Pane->Empty());
  EXPECT_EQ(Pane->Heading(), "Selected fragments (2):");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "delta"}));
  EXPECT_TRUE(Pane->List()->Visible());
  EXPECT_FALSE(Pane->List()->Multiple);
  // The counter is compared with its own earlier value, so the test does not depend on how many
  // changes came before.
  const int32_t changes = Pane->RowChanges();
  Pane->Refresh();
  EXPECT_EQ(Pane->RowChanges(), changes) << "unchanged ranges leave the rows alone";

  // Locking the ranges lists the locked fragments, several rows at once.
  DocState(doc).DoSimpleOperation(ocLockSelection);
  DocSelection(doc).PlaceCaret(2, 1, 0, 0x04);
  Pane->Refresh();
  EXPECT_EQ(Pane->Heading(), "Locked fragments (2):");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "delta"}));
  EXPECT_TRUE(Pane->List()->Multiple);
  Pane->List()->SetSelected(0, true);
  Pane->List()->SetSelected(1, true);
  EXPECT_EQ(Pane->LockedSelectionCount(), 2);
  // Asserted, because the next line indexes the second range.
  ASSERT_EQ(Pane->SelectedLockedRanges(doc).size(), 2u);
  EXPECT_EQ(Pane->SelectedLockedRanges(doc)[1].Start.Pos, (TTextPos{1, 6}));
}

TEST_F(SelectionPane, ADoubleClickDuringAPreviewRestoresTheSelectionThenGoesThere) {
  TDoc& doc = OpenWith("Alpha beta\nGamma delta\nEpsilon");
  ViewOptions.Flags |= vfHoverPreviews;
  Select(doc, {R(0, 0, 0, 5), R(2, 0, 2, 7)});
  Pane->Refresh();
  // Hovering over the second row previews it: the document shows that
  // range alone.
  const TRect row = Pane->List()->ItemRect(1);
  Pane->List()->MouseMove(0, row.Left + 5, (row.Top + row.Bottom) / 2);
  DocFormats(doc).StepRangePreview();
  ASSERT_GT(FormatRunState(doc).PreviewState, 1);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  // GoToRow takes its target from the list's current item, so that is set first.
  Pane->List()->SetItemIndex(1);
  Pane->GoToRow();
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 2) << "the real selection is back";
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, (TTextPos{0, 0}));
  // Select left the caret at the range's end, {2, 7}; finding it at the start, {2, 0}, shows that
  // GoToRow moved it.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, (TTextPos{2, 0}));
}

}  // namespace

}  // namespace selectionpanetest
