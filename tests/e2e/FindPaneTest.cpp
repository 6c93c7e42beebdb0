// The Find pane of the Control Board in the running program: with the
// option that makes Ctrl+F open it, typing lists the hits of every open
// document with their count once the typing rests, a click on a hit selects
// it, and Replace All changes every document, each one undoable on its own.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/search/SavedSearches.h"
#include "proofing/search/SearchEngine.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/find/MoreLessGlyph.h"
#include "ui/proofing/find/SavedSearchForms.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace findpanetest {

namespace {

// Save Current Search... with the name typed into its box.
void SaveSearchAs(TKdrSession& kdr, const std::string& name) {
  TModalDriver driver;
  driver.Then([&] {
    TStrEditForm* form = FindOpenForm<TStrEditForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Save Search As...");
    form->Edt()->SetText(name);
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  kdr.Command(cmdSaveSearch);
  kdr.Idle();
  EXPECT_TRUE(driver.Done());
}

// The items a submenu of the options menu lists above its separator.
std::vector<TMenuItem*> ListedItems(TFindPanel& panel, int32_t separator) {
  panel.RebuildMenuLists();
  std::vector<TMenuItem*> items;
  if (!panel.OptionsMenu()) return items;
  TMenuItem* end = FindMenuItemByCommand(*panel.OptionsMenu(), separator);
  if (!end || !end->Parent()) return items;
  for (int i = 0; i < end->MenuIndex(); ++i) items.push_back(end->Parent()->Items(i));
  return items;
}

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
    if (!(EditOptions.Flags & efUseFindPane)) kdr.Command(cmdUseFindPane);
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
    ASSERT_TRUE(DocSelection(one).HasSelection());
    EXPECT_EQ(DocSelection(one).Selection->GetItem(0)->Start.Pos, MakePos(1, 8));
    EXPECT_EQ(DocSelection(one).Selection->GetItem(0)->End.Pos, MakePos(1, 14));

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

// Ctrl+H with the pane as the search tool shows the pane's replace part,
// even after the user hid it, the find box keeps the keyboard, and Ctrl+F
// leaves the part as it is.
TEST(FindPane, CtrlHShowsTheReplacePartWithTheFindBoxFocused) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/sky.rtf");
  WriteFileBytes(path, MakeRtf({"The colour of the sky"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    EditOptions.Flags |= efUseFindPane;
    for (int round = 0; round < 2; ++round) {
      kdr.ActiveWindow()->SetFocus();
      kdr.Key('H', ssCtrl);
      kdr.Idle();
      TFindPanel* panel = GetFindPanel();
      ASSERT_NE(panel, nullptr);
      ASSERT_TRUE(panel->Showing());
      EXPECT_FALSE(GetFindReplaceForm() && GetFindReplaceForm()->Visible());
      EXPECT_TRUE(panel->ShowsReplace()) << "round " << round;
      EXPECT_TRUE(panel->ReplaceBox()->Showing());
      EXPECT_EQ(FocusedControl(), panel->FindBox()) << "round " << round;
      // The user hides it; the next Ctrl+H brings it back.
      if (round == 0) panel->MoreLessButton()->Click();
      kdr.Idle();
    }
    TFindPanel* panel = GetFindPanel();
    kdr.Type("colour");
    panel->ReplaceBox()->SetFocus();
    kdr.Type("color");
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ReplaceAllButton()->Enabled(); }));
    panel->ReplaceAllButton()->Click();
    kdr.Idle();
    EXPECT_NE(kdr.DocText(doc).find("The color of the sky"), std::string::npos) << kdr.DocText(doc);
    kdr.ActiveWindow()->SetFocus();
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(panel->ShowsReplace());
    kdr.ActiveWindow()->SetFocus();
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_NE(kdr.ReadDocumentText(path).find("The color of the sky"), std::string::npos);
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

TEST(FindPane, SavedSearchesOutliveARestartAndABatchReplacesAsOneStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/sky.rtf");
  WriteFileBytes(path, MakeRtf({"The colour of the grey sky"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_TRUE(ShowFindPane());
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    if (!panel->ShowsReplace()) panel->ToggleReplace();
    kdr.Idle();
    for (const auto& [find, replace, name] :
         {std::tuple{"colour", "color", "UK"}, std::tuple{"grey", "gray", "Grey"}}) {
      panel->FindBox()->SetFocus();
      panel->FindBox()->SelectAll();
      kdr.Type(find);
      panel->ReplaceBox()->SetFocus();
      panel->ReplaceBox()->SelectAll();
      kdr.Type(replace);
      kdr.Idle();
      SaveSearchAs(kdr, name);
    }
    ASSERT_EQ(SavedSearchList().size(), 2u);
    // The same search again asks before it is saved under another name.
    kdr.Answer({idNo});
    kdr.Command(cmdSaveSearch);
    kdr.Idle();
    ASSERT_FALSE(kdr.Shown().empty());
    EXPECT_NE(kdr.Shown().back().Text.find("already been saved as \"Grey\""), std::string::npos);
    EXPECT_EQ(SavedSearchList().size(), 2u);
    GeneralOptions.BFR = {u"US|UK|Grey"};
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(ShowFindPane());
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    panel->FindBox()->SetCaption("");
    panel->FindTextChanged();
    // The Saved Searches submenu lists both, in name order; applying one
    // fills both boxes.
    std::vector<TMenuItem*> searches = ListedItems(*panel, cmdSavedSearchesEnd);
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[0]->Caption(), "Grey");
    EXPECT_EQ(searches[1]->Caption(), "UK");
    searches[1]->Click();
    kdr.Idle();
    EXPECT_EQ(panel->FindBox()->Caption(), "colour");
    EXPECT_TRUE(panel->ShowsReplace());
    EXPECT_EQ(panel->ReplaceBox()->Caption(), "color");

    // The batch runs both searches; one undo takes it back.
    std::vector<TMenuItem*> batches = ListedItems(*panel, cmdBatchesEnd);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->Caption(), "US");
    kdr.Answer({idOK});
    batches[0]->Click();
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "The color of the gray sky");
    ASSERT_FALSE(kdr.Shown().empty());
    EXPECT_EQ(kdr.Shown().back().Text, "Search complete. Replaced 2 occurrence(s).");
    // The search in the boxes is the one before the batch.
    EXPECT_EQ(panel->FindBox()->Caption(), "colour");
    // Back in the document (the find box keeps its own Ctrl+Z).
    kdr.Key(VK_ESCAPE);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "The colour of the grey sky");

    // A batch naming a search that is gone changes nothing and opens the
    // batch editor on it.
    GeneralOptions.BFR = {u"Broken|UK|Gone"};
    batches = ListedItems(*panel, cmdBatchesEnd);
    ASSERT_EQ(batches.size(), 1u);
    TModalDriver driver;
    driver.Then([&] {
      ASSERT_NE(FindOpenForm<TBFRForm>(), nullptr);
      EXPECT_EQ(FindOpenForm<TBFRForm>()->LstBx2()->ItemIndex(), 1);
      SimulateClick(FindOpenForm<TBFRForm>()->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    kdr.Answer({idOK});
    batches[0]->Click();
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(kdr.Shown().back().Text, "No saved search named \"Gone\".");
    EXPECT_EQ(kdr.DocText(doc), "The colour of the grey sky");
  }));
}

TEST(FindPane, ItsFormatBoxLetsAFormatAloneBeSearchedFor) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/bold.rtf");
  WriteFileBytes(path, MakeRtf({"plain and {\\b bold} text"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(ShowFindPane());
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    if (!panel->ShowsReplace()) panel->ToggleReplace();
    panel->Refresh();
    kdr.Idle();
    ASSERT_TRUE(panel->FormatBox(0)->Visible());
    // The pane's Format box is the window's.
    panel->FormatBox(0)->Toggle();
    kdr.Idle();
    ASSERT_NE(GetFindReplaceForm(), nullptr);
    EXPECT_TRUE(GetFindReplaceForm()->FindFormatBox()->Checked());
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultList()->Text.find(u"use the buttons") != std::u16string::npos; }))
        << Utf16ToUtf8(panel->ResultList()->Text);
    // Bold alone, no text: the bold word is the one hit.
    GetFindReplace().Search.FindCriteria.CharFormat[cpBold] = 1;
    ClearSearchHighlights();
    panel->FindTextChanged();
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (1):"; }))
        << panel->ResultsLabel()->Caption();
    const TCompoundFragment& hits = SearchStateOf(doc).FindPaneHits;
    ASSERT_EQ(hits.Count(), 1);
    EXPECT_EQ(hits.GetItem(0)->Start.Pos, MakePos(0, 10));
    EXPECT_EQ(hits.GetItem(0)->End.Pos, MakePos(0, 14));
    // Unticked, the criteria go.
    panel->FormatBox(0)->Toggle();
    kdr.Idle();
    EXPECT_TRUE(GetFindReplace().Search.FindCriteria.IsEmpty());
  }));
}

}  // namespace

namespace {

// The first link of the result list with this first number, or null.
const THyperBoxHLink* LinkNumbered(TFindPanel& panel, int32_t id1) {
  for (const THyperBoxHLink& link : panel.ResultList()->Links())
    if (link.Id1 == id1) return &link;
  return nullptr;
}

constexpr int32_t lkCollapsedParts = 12000, lkExpandCollapsed = 12001;

}  // namespace

TEST(FindPane, CollapsedPartsAreNamedPreviewedSelectedAndExpandedFromTheList) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/chapters.rtf");
  WriteFileBytes(path,
                 MakeRtf({"\\pard One.", "\\pard Two.", "\\pard Intro colour.", "\\pard\\outlinelevel0 Chapter one",
                          "\\pard\\outlinelevel1 Section colour.", "\\pard Body colour.", "\\pard More body.",
                          "\\pard\\outlinelevel0 Chapter two", "\\pard Last colour."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    // Both chapters collapsed, the first one's body holding a collapsed
    // heading of its own.
    for (int32_t heading : {4, 3, 7}) ToggleCollapsedHeading(doc, heading);
    kdr.Idle();
    ASSERT_TRUE(DocText(doc).IsParHidden(4) && DocText(doc).IsParHidden(5) && DocText(doc).IsParHidden(6) &&
                DocText(doc).IsParHidden(8));
    ASSERT_TRUE(ClickBoardSelector(kdr, 8));
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    panel->SetScope(fpsCurrent);
    panel->FindBox()->SetFocus();
    kdr.Type("colour");
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (1):"; }))
        << panel->ResultsLabel()->Caption();
    // The search left out the four hidden paragraphs, and the list says so.
    const std::u16string& list = panel->ResultList()->Text;
    EXPECT_NE(list.find(u"collapsed document parts (4)"), std::u16string::npos) << Utf16ToUtf8(list);
    EXPECT_NE(list.find(u"Expand all collapsed parts"), std::u16string::npos);

    // The hints: where the hit is (its page in print layout, its line in
    // draft view) and what a click does.
    const THyperBoxHLink* hit = panel->HitLink(0, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(panel->LinkHint(*hit), "Page 1\r\rClick to select item in the document");
    const THyperBoxHLink* parts = LinkNumbered(*panel, lkCollapsedParts);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(panel->LinkHint(*parts), "Click to select the collapsed parts");
    kdr.Command(cmdDraftView);
    kdr.Idle();
    ASSERT_NE(DocView(doc).ViewMode, vmPrintLayout);
    hit = panel->HitLink(0, 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(panel->LinkHint(*hit), "Line 3\r\rClick to select item in the document");

    // Resting on the collapsed-parts link previews them; leaving it ends
    // the preview with the selection as it was.
    parts = LinkNumbered(*panel, lkCollapsedParts);
    ASSERT_NE(parts, nullptr);
    ViewOptions.Flags |= vfHoverPreviews;
    panel->LinkHover(parts);
    EXPECT_NE(FormatRunState(doc).PreviewState, 0);
    EXPECT_GE(FormatRunState(doc).PreviewFragment->Count(), 1);
    panel->LinkHover(nullptr);
    EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
    EXPECT_FALSE(DocSelection(doc).HasSelection());

    // A click on it selects the collapsed parts, under their headings (a
    // selection holds no hidden text of its own).
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsComplete() && LinkNumbered(*panel, lkCollapsedParts); }));
    ASSERT_TRUE(ClickLink(*panel->ResultList(), *LinkNumbered(*panel, lkCollapsedParts)));
    kdr.Idle();
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(3, 0));
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(DocSelection(doc).Selection->Count() - 1)->Start.Pos, MakePos(7, 0));
    // Copied, the selection brings the hidden text along.
    TCompoundFragment copied;
    copied.Assign(*DocSelection(doc).Selection);
    DocSelection(doc).ExtendOverCollapsed(copied);
    EXPECT_EQ(copied.GetItem(copied.Count() - 1)->End.Pos, MakePos(8, DocCore(doc).GetParLength(8)));

    // "Expand all collapsed parts" opens every heading, the nested one too;
    // the search then finds all four.
    const THyperBoxHLink* expand = LinkNumbered(*panel, lkExpandCollapsed);
    ASSERT_NE(expand, nullptr);
    ASSERT_TRUE(ClickLink(*panel->ResultList(), *expand));
    kdr.Idle();
    EXPECT_FALSE(DocText(doc).IsParHidden(4) || DocText(doc).IsParHidden(5) || DocText(doc).IsParHidden(6) ||
                 DocText(doc).IsParHidden(8));
    EXPECT_FALSE(DocSelection(doc).HasSelection());
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (4):"; }))
        << panel->ResultsLabel()->Caption();
    EXPECT_EQ(panel->ResultList()->Text.find(u"collapsed document parts"), std::u16string::npos);

    // A heading collapsed by its own button: the hits under it drop out.
    ToggleCollapsedHeading(doc, 3);
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (2):"; }))
        << panel->ResultsLabel()->Caption();
    EXPECT_NE(panel->ResultList()->Text.find(u"collapsed document parts (3)"), std::u16string::npos);
  }));
}

TEST(FindPane, ItsSymbolButtonsPutMarksIntoTheirOwnBoxesAndItsChevronsFollowMoreAndLess) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tabs.rtf");
  WriteFileBytes(path, MakeRtf({"a\\tab b"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, 8));
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    if (!panel->ShowsReplace()) panel->ToggleReplace();
    kdr.Idle();
    ASSERT_TRUE(panel->ShowsReplace());
    EXPECT_EQ(panel->MoreLessButton()->Caption(), "Less");
    // Each side's button opens that side's menu; an item goes into the box
    // of the button.
    auto pick = [&](int side, const std::string& caption) {
      panel->SymbolButton(side)->Click();
      kdr.Idle();
      TFindReplaceForm* form = GetFindReplaceForm();
      if (!form || !form->SymbolMenu()) return false;
      TMenuItem* root = form->SymbolMenu()->Items();
      for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Caption() == caption) {
          root->Items(i)->Click();
          kdr.Idle();
          return true;
        }
      return false;
    };
    panel->FindBox()->SetFocus();
    kdr.Type("a");
    ASSERT_TRUE(pick(0, "&Tab"));
    EXPECT_EQ(panel->FindBox()->Caption(), "a^t");
    ASSERT_TRUE(pick(1, "Find What Text"));
    EXPECT_EQ(panel->ReplaceBox()->Caption(), "^&");
    EXPECT_EQ(panel->FindBox()->Caption(), "a^t") << "the find box is left alone";
    // The find side offers no replacement marks.
    EXPECT_FALSE(pick(0, "Find What Text"));
    // The pasted-in mark searches: "a" and the tab are found.
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (1):"; }))
        << panel->ResultsLabel()->Caption();

    // The chevrons point up while the replace part shows, down once hidden.
    auto greyRows = [&](bool& up) {
      TBitmap picture;
      panel->MoreLessButton()->PaintTo(picture);
      std::vector<int32_t> widths;
      for (int32_t y = 0; y < picture.Height(); ++y) {
        int32_t n = 0;
        for (int32_t x = 0; x < picture.Width(); ++x) {
          // The chevrons' grey, however the button's look tints it.
          const TColor c = picture.Pixel(x, y);
          n += (c & 0xFF) < 200 && ((c >> 8) & 0xFF) < 200 && ((c >> 16) & 0xFF) < 200;
        }
        if (n) widths.push_back(n);
      }
      up = widths.size() >= 2 && widths.front() < widths[1];
      return widths.size();
    };
    bool up = false;
    EXPECT_GE(greyRows(up), 4u);
    EXPECT_TRUE(up);
    panel->MoreLessButton()->Click();
    kdr.Idle();
    EXPECT_FALSE(panel->ShowsReplace());
    EXPECT_EQ(panel->MoreLessButton()->Caption(), "More");
    EXPECT_GE(greyRows(up), 4u);
    EXPECT_FALSE(up);
  }));
}

}  // namespace findpanetest
