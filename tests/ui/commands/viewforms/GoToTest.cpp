// The Go To window: the target a number text asks for, the items it counts
// in a document (paragraphs with text, tables, lines) and the controls it
// offers for each kind.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/viewforms/GoToForm.h"
#include "ui/commands/viewforms/GoToTargets.h"

namespace {

TEST(GoToNumbers, TargetsOfPlainSignedBlankAndBadNumbers) {
  struct TCase {
    const char* Text;
    int32_t Current;
    bool Ok;
    int32_t Target;
  };
  // Items 1..30 (0-based targets), the caret on item 10 (index 9).
  for (const TCase& c : {TCase{"", 9, true, 10},  // Next
                         TCase{"20", 9, true, 19}, TCase{" 7 ", 9, true, 6}, TCase{"+3", 9, true, 12},
                         TCase{"-20", 9, true, 0}, TCase{"-1", 9, true, 8}, TCase{"+25", 9, true, 29},
                         TCase{"+99999999999999999999", 9, true, 29}, TCase{"-99999999999999999999", 9, true, 0},
                         TCase{"", -1, true, 0},  // before the first note: Next is the first
                         TCase{"0", 9, false, 0}, TCase{"31", 9, false, 0}, TCase{"abc", 9, false, 0},
                         TCase{"+", 9, false, 0}, TCase{"--3", 9, false, 0}, TCase{"3x", 9, false, 0}}) {
    int32_t target = -7;
    EXPECT_EQ(GoToTargetIndex(c.Text, c.Current, 1, 30, target), c.Ok) << '"' << c.Text << '"';
    if (c.Ok) {
      EXPECT_EQ(target, c.Target) << '"' << c.Text << '"';
    }
  }
}

class GoToWindow : public TDocWindowTest {
 protected:
  void TearDown() override {
    FreeGoToForm();
    TDocWindowTest::TearDown();
  }
};

TEST_F(GoToWindow, ParagraphsCountOnlyThoseWithTextAndTablesTheirFirstRows) {
  TDoc& doc = Open(
      "One.\n\nThree.\nA{cell}\nB{cell}\n{row 0 1000 2000}\nC{cell}\nD{cell}\n{row 0 1000 2000}\nAfter.\n"
      "E{cell}\n{row 0 1000}\nEnd.");
  SetActiveDoc(&doc);
  DocSelection(doc).PlaceCaret(9, 0, 0, 0);
  const TGoToItems pars = CollectGoToItems(doc, gkParagraph);
  // The empty second paragraph and the row ends are not counted.
  ASSERT_EQ(pars.Count(), 9);
  EXPECT_EQ(pars.Starts[1].Par, 2);
  EXPECT_EQ(pars.Current, 6);
  const TGoToItems tables = CollectGoToItems(doc, gkTable);
  ASSERT_EQ(tables.Count(), 2);
  EXPECT_EQ(tables.Starts[0].Par, 3);
  EXPECT_EQ(tables.Starts[1].Par, 10);
  EXPECT_EQ(tables.Current, 0);
  const TGoToItems notes = CollectGoToItems(doc, gkFootnote);
  EXPECT_EQ(notes.Count(), 0);
  EXPECT_EQ(notes.Current, -1);
}

TEST_F(GoToWindow, KindsAndButtonsFollowTheViewAndTheNumber) {
  TDoc& doc = Open("One.\nTwo.\nThree.");
  SetActiveDoc(&doc);
  OpenGoToDialog(gkLine);
  TGoToForm* form = FindOpenForm<TGoToForm>();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Kinds().front(), gkPage);
  EXPECT_EQ(form->Prompt()->Caption(), "&Enter line number:");
  // Blank: Next, and Previous is not offered on the first line.
  EXPECT_EQ(form->GoButton()->Caption(), "&Next");
  EXPECT_TRUE(form->GoButton()->Enabled());
  EXPECT_FALSE(form->PrevButton()->Enabled());
  form->GoToClick();
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1);
  EXPECT_TRUE(form->PrevButton()->Enabled());
  form->PrevClick();
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
  form->NumberEdit()->SetText("3");
  form->UpdateControls();
  EXPECT_EQ(form->GoButton()->Caption(), "&Go");
  form->GoToClick();
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
  EXPECT_EQ(form->NumberEdit()->Text(), "3");

  // The draft view has no pages: the kind goes, and comes back.
  DocView(doc).SetViewMode(vmDraft);
  form->UpdateControls();
  EXPECT_EQ(form->Kinds().front(), gkSection);
  EXPECT_EQ(form->SelectedKind(), gkLine);
  DocView(doc).SetViewMode(vmPrintLayout);
  form->UpdateControls();
  EXPECT_EQ(form->Kinds().front(), gkPage);
  EXPECT_EQ(form->SelectedKind(), gkLine);

  // No footnotes: Go is disabled and reads Next whatever the number.
  form->SelectKind(gkFootnote);
  form->NumberEdit()->SetText("1");
  form->UpdateControls();
  EXPECT_EQ(form->GoButton()->Caption(), "&Next");
  EXPECT_FALSE(form->GoButton()->Enabled());
}

TEST_F(GoToWindow, AParagraphNumberPastTheCountedOnesIsRefused) {
  TDoc& doc = Open("One.\n\nThree.\nFour.");
  SetActiveDoc(&doc);
  OpenGoToDialog(gkParagraph);
  TGoToForm* form = FindOpenForm<TGoToForm>();
  ASSERT_NE(form, nullptr);
  TMessageBoxScript::Instance().Begin({1});
  // Three counted paragraphs: "3" is the last one, "4" is refused and
  // "+9" stops at the last.
  form->NumberEdit()->SetText("4");
  form->GoToClick();
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  form->NumberEdit()->SetText("+9");
  form->GoToClick();
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 3);
  TMessageBoxScript::Instance().End();
}

}  // namespace
