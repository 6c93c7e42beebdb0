// The Find pane of the Control Board in the running program: with the
// option that makes Ctrl+F open it, typing lists the hits of every open
// document with their count once the typing rests, a click on a hit selects
// it, and Replace All changes every document, each one undoable on its own.
#include <gtest/gtest.h>

#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/Document.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

constexpr int32_t cmdSave = 180;

// A left click on a link of the result list, at the first point of the box
// that hits it, scrolling the list down until the link is in view.
bool ClickLink(THyperBox& box, const THyperBoxHLink& target) {
  const int32_t id1 = target.Id1, id2 = target.Id2;
  for (int32_t top = 0; top < static_cast<int32_t>(box.Lines().size()); ++top) {
    box.SetTopLine(top);
    for (int32_t y = 1; y < box.Height(); y += 2)
      for (int32_t x = 1; x < box.Width(); x += 3)
        if (const THyperBoxHLink* link = box.HitTest(x, y); link && link->Id1 == id1 && link->Id2 == id2) {
          box.MouseDown(TMouseButton::mbLeft, 0, x, y);
          box.MouseUp(TMouseButton::mbLeft, 0, x, y);
          return true;
        }
  }
  return false;
}

TEST(FindPane, TypedWordListsHitsOfAllDocumentsSelectsOneAndReplacesAll) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"The colour of the sky", "and the colour of the sea"}));
  WriteFileBytes(second, MakeRtf({"A colour chart"}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    TDoc& one = *kdr.OpenDocs()[0];
    TDoc& two = *kdr.OpenDocs()[1];
    // The option of the pane's menu: Ctrl+F opens the pane.
    if (!(EditOptions.Flags & efUseFindPane)) kdr.Command(3675);
    ASSERT_TRUE(EditOptions.Flags & efUseFindPane);
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr) << "Ctrl+F shows the Find pane";
    ASSERT_TRUE(panel->Showing());
    EXPECT_FALSE(GetFindReplaceForm() && GetFindReplaceForm()->Visible());
    ASSERT_EQ(FocusedControl(), panel->FindBox());
    // "Search all documents" is the last item of the scope box.
    panel->ScopeBox()->SetItemIndex(panel->ScopeBox()->Count() - 1);
    if (panel->Scope() != fpsAll) panel->SetScope(fpsAll);
    kdr.Type("colour");
    EXPECT_EQ(panel->FindBox()->Caption(), "colour");
    // The list waits for the typing to rest, then shows every hit.
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (3):"; }))
        << panel->ResultsLabel()->Caption();
    EXPECT_TRUE(panel->ResultsComplete());
    // Both documents are listed under their names, with their counts.
    const std::u16string& list = panel->ResultList()->Text;
    EXPECT_NE(list.find(u"first.rtf"), std::u16string::npos);
    EXPECT_NE(list.find(u"(2)"), std::u16string::npos);
    EXPECT_NE(list.find(u"second.rtf"), std::u16string::npos);
    EXPECT_NE(list.find(u"(1)"), std::u16string::npos);

    // A click on the second hit of the first document selects it there.
    const THyperBoxHLink* link = panel->HitLink(0, 1);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(ClickLink(*panel->ResultList(), *link));
    kdr.Idle();
    EXPECT_EQ(kdr.ActiveDoc(), &one);
    ASSERT_TRUE(one.HasSelection());
    EXPECT_EQ(one.Selection->GetItem(0)->Start.Pos, MakePos(1, 8));
    EXPECT_EQ(one.Selection->GetItem(0)->End.Pos, MakePos(1, 14));

    // The replace part, "color" typed into it, and Replace All.
    if (!panel->ShowsReplace()) {
      panel->MoreLessButton()->Click();
      kdr.Idle();
    }
    ASSERT_TRUE(panel->ShowsReplace());
    panel->ReplaceBox()->SetFocus();
    kdr.Type("color");
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ReplaceAllButton()->Enabled(); }));
    panel->ReplaceAllButton()->Click();
    kdr.Idle();
    EXPECT_NE(kdr.DocText(one).find("The color of the sky"), std::string::npos) << kdr.DocText(one);
    EXPECT_NE(kdr.DocText(one).find("the color of the sea"), std::string::npos);
    EXPECT_NE(kdr.DocText(two).find("A color chart"), std::string::npos) << kdr.DocText(two);
    // The list follows the edits: nothing left to find.
    EXPECT_TRUE(kdr.WaitFor([&] { return panel->ResultsComplete() && panel->HitCount() == 0; }));

    for (TDoc* doc : {&one, &two}) {
      GetOpenDocumentsService().ActivateDocument(*doc);
      kdr.Idle();
      kdr.Command(cmdSave);
      kdr.Idle();
    }
    EXPECT_NE(kdr.ReadDocumentText(first).find("the color of the sea"), std::string::npos);
    EXPECT_NE(kdr.ReadDocumentText(second).find("A color chart"), std::string::npos);

    // One undo step per document takes its replacements back.
    for (TDoc* doc : {&one, &two}) {
      GetOpenDocumentsService().ActivateDocument(*doc);
      kdr.Idle();
      kdr.Key('Z', ssCtrl);
      kdr.Idle();
      EXPECT_EQ(kdr.DocText(*doc).find("color"), std::string::npos) << kdr.DocText(*doc);
    }
  }));
}

TEST(FindPane, WaitsForTypingToRestGreysUnderTheDialogAndForgetsClosedDocuments) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"one fox", "two fox"}));
  WriteFileBytes(second, MakeRtf({"three fox"}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    TDoc& two = *kdr.OpenDocs()[1];
    ASSERT_TRUE(ShowFindPane());
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    panel->SetScope(fpsAll);
    kdr.Idle();
    EXPECT_EQ(panel->ResultList()->Text, u"Please specify text to find.");

    // Right after the keys the list stays as it was and the label counts
    // with the moving dots; a second later the hits are listed.
    kdr.Type("fox");
    kdr.Idle();
    EXPECT_NE(panel->ResultsLabel()->Caption().find("..."), std::string::npos) << panel->ResultsLabel()->Caption();
    EXPECT_EQ(panel->ResultList()->Text, u"Please specify text to find.");
    EXPECT_FALSE(panel->SelectAllButton()->Enabled() && panel->ReplaceAllButton()->Enabled());
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (3):"; }));
    EXPECT_TRUE(panel->SelectAllButton()->Enabled());
    // With the replace part hidden there is nothing to replace with.
    if (panel->ShowsReplace()) panel->ToggleReplace();
    kdr.Idle();
    EXPECT_FALSE(panel->ReplaceAllButton()->Enabled());

    // A document closed while listed drops out; a link built before that
    // reaches nothing.
    const THyperBoxHLink* listed = panel->HitLink(1, 0);
    ASSERT_NE(listed, nullptr);
    const THyperBoxHLink stale = *listed;
    ASSERT_TRUE(GetOpenDocumentsService().CloseDocument(two, true));
    panel->LinkClick(stale);
    kdr.Idle();
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (2):"; }))
        << panel->ResultsLabel()->Caption();
    EXPECT_EQ(panel->ResultList()->Text.find(u"second.rtf"), std::u16string::npos);

    // While the Find/Replace window is shown the pane is greyed and says
    // why.
    EditOptions.Flags &= ~efUseFindPane;
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    ASSERT_TRUE(GetFindReplaceForm() && GetFindReplaceForm()->Visible());
    EXPECT_FALSE(panel->FindBox()->Enabled());
    EXPECT_FALSE(panel->SelectAllButton()->Enabled());
    EXPECT_NE(panel->ResultList()->Text.find(u"unavailable"), std::u16string::npos);
    GetFindReplaceForm()->Close();
    kdr.Idle();
    EXPECT_TRUE(panel->FindBox()->Enabled());
  }));
}

}  // namespace
