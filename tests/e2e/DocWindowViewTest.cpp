// The document window as its user sees it: the view follows the caret
// under the centred Spotlight, Go To
// shows a page from its top, the first page starts at the top whatever the
// caret's preferred place, Print Preview centres a page, the splitter's
// guide line shows while it is dragged, a resting Clip Library pane paints
// nothing, the tabs of namesakes differ, save dialogs start where the user
// last saved, and the Find and Replace window comes back with its key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Controls.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/viewforms/GoToForm.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/split/SplitView.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "tests/support/ModalDriver.h"
#include "foundation/forms/MessageBoxes.h"

namespace docwindowviewtest {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kClipLibraryPane = 10;

// Numbered paragraphs long enough for many pages; every tenth a heading.
std::string LongRtf(int count, bool headings = false) {
  std::vector<std::string> paragraphs;
  for (int i = 0; i < count; ++i) {
    const bool heading = headings && i % 10 == 0;
    paragraphs.push_back(std::string(heading ? "\\pard\\outlinelevel0 " : "\\pard ") + "Paragraph " +
                         std::to_string(i + 1) + (heading ? " heads a part." : " of the long document."));
  }
  return MakeRtf(paragraphs);
}

// The top of a paragraph's first line in the window's client pixels;
// INT32_MIN when it is not placed.
int32_t LineTopInWindow(TDoc& doc, TDocForm& form, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount() || DocCore(doc).GetPar(par)->GetLineCount() == 0) return INT32_MIN;
  const TLine* line = DocCore(doc).GetLine(par, 0);
  if (!line || !line->Box) return INT32_MIN;
  const int32_t y = GetDocViewService().LineBoxOrigin(doc, *line).Y + DocView(doc).TwipsToPixelsY(line->Y);
  return form.DocToClient(TPoint{0, y}).Y;
}

// The top of a page in the window's client pixels.
int32_t PageTopInWindow(TDoc& doc, TDocForm& form, int32_t page) {
  return form.DocToClient(GetDocViewService().PagePosition(doc, page)).Y;
}

// Red pixels (the misspelling marks) in the band of a paragraph's first
// line and a little below it.
int32_t RedInLine(TDoc& doc, TDocForm& form, int32_t par) {
  const int32_t top = LineTopInWindow(doc, form, par);
  if (top == INT32_MIN) return -1;
  const int32_t height = DocView(doc).TwipsToPixelsY(DocCore(doc).GetLine(par, 0)->Height);
  TBitmap picture(1, 1);
  GrabWindowImage(form, picture);
  int32_t red = 0;
  for (int32_t y = std::max(top, 0); y < std::min(top + height + 4, picture.Height()); ++y)
    for (int32_t x = form.Areas.Doc.Left; x < form.Areas.Doc.Right; ++x) {
      const TColor c = picture.Pixel(x, y);
      red += GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
    }
  return red;
}

}  // namespace

TEST(DocWindowView, MisspellingMarksStayAfterTheSpellcheckDialogCloses) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/speling.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 This is a tset of speling.", "\\lang1033 Another tset line."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_TRUE(kdr.WaitFor([&] { return DocProofing(doc).SpellState == 4; })) << int(DocProofing(doc).SpellState);
    kdr.Idle();
    ASSERT_GT(RedInLine(doc, form, 1), 5) << "no marks before the dialog";
    // F7: the first word is passed over, then the dialog is closed.
    TModalDriver driver;
    for (int32_t tag : {sbIgnore, sbClose})
      driver.Then([tag] {
        TSpellcheckForm* spell = FindOpenForm<TSpellcheckForm>();
        ASSERT_NE(spell, nullptr);
        SimulateClick(spell->Button(tag), 3, 3);
      });
    kdr.Key(VK_F7);
    ASSERT_TRUE(driver.Done());
    kdr.Wait(300);
    kdr.Idle();
    EXPECT_TRUE(kdr.WaitFor([&] { return DocProofing(doc).SpellState == 4 && RedInLine(doc, form, 1) > 5; }))
        << "the marks did not come back; spelling state " << int(DocProofing(doc).SpellState);
  }));
}

TEST(DocWindowView, TheCentredSpotlightBringsTheCaretsLineToTheMiddleOnceTheCaretRests) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, LongRtf(300));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdSpotlight));
    kdr.Idle();
    ASSERT_TRUE(DocView(doc).IsSpotlightCentered());
    // Far down: the caret leaves the window, the view follows.
    for (int i = 0; i < 5; ++i) kdr.Key(VK_NEXT);
    const int32_t par = DocSelection(doc).Caret.Pos.Par;
    ASSERT_GT(par, 40);
    EXPECT_TRUE(kdr.WaitFor([&] {
      const int32_t top = LineTopInWindow(doc, form, par);
      return top != INT32_MIN && std::abs(top - (form.Areas.Doc.Top + form.Areas.Doc.Bottom) / 2) < 40;
    })) << "the caret's line at "
        << LineTopInWindow(doc, form, par) << " of " << form.Areas.Doc.Bottom;
    // The caret is drawn where its line is.
    const TPoint caret = form.DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    EXPECT_NEAR(caret.Y, LineTopInWindow(doc, form, par), 30);
    // Back to the start: the first line comes to the middle too.
    kdr.Key(VK_HOME, ssCtrl);
    EXPECT_TRUE(kdr.WaitFor([&] {
      const int32_t top = LineTopInWindow(doc, form, 0);
      return top != INT32_MIN && std::abs(top - (form.Areas.Doc.Top + form.Areas.Doc.Bottom) / 2) < 40;
    }));
  }));
}

// With the Spotlight switched off again the view is the ordinary one:
// Ctrl+Home shows the first page from its top as it did before, and the
// text stays where it was on the screen when the Spotlight goes.
TEST(DocWindowView, AfterTheSpotlightGoesCtrlHomeShowsTheFirstPageFromItsTop) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, LongRtf(300));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    kdr.Idle();
    for (int i = 0; i < 3; ++i) kdr.Key(VK_NEXT);
    kdr.Idle();
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Idle();
    const int32_t pageTop = PageTopInWindow(doc, form, 0);
    const int32_t lineTop = LineTopInWindow(doc, form, 0);
    ASSERT_NE(lineTop, INT32_MIN);

    ASSERT_TRUE(kdr.ClickMenu(cmdSpotlight));
    kdr.Idle();
    ASSERT_TRUE(DocView(doc).IsSpotlightCentered());
    for (int i = 0; i < 3; ++i) kdr.Key(VK_NEXT);
    const int32_t par = DocSelection(doc).Caret.Pos.Par;
    ASSERT_TRUE(kdr.WaitFor([&] {
      const int32_t top = LineTopInWindow(doc, form, par);
      return top != INT32_MIN && std::abs(top - (form.Areas.Doc.Top + form.Areas.Doc.Bottom) / 2) < 40;
    }));
    const int32_t litTop = LineTopInWindow(doc, form, par);
    ASSERT_TRUE(kdr.ClickMenu(cmdSpotlight));
    kdr.Idle();
    ASSERT_FALSE(DocView(doc).IsSpotlightOn());
    EXPECT_NEAR(LineTopInWindow(doc, form, par), litTop, 2) << "the text jumped when the Spotlight went";

    kdr.Key(VK_HOME, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
    EXPECT_EQ(PageTopInWindow(doc, form, 0), pageTop);
    EXPECT_EQ(LineTopInWindow(doc, form, 0), lineTop);
  }));
}

// Ctrl+Home from far down shows the first page from its top, header room
// and all, not only its first line at the window's edge; Ctrl+End shows the
// last page down to its bottom. With the caret kept near the top, a tenth
// of the window stays above the first line.
TEST(DocWindowView, CtrlHomeShowsTheFirstPageFromItsTopAndCtrlEndTheLastToItsBottom) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, LongRtf(300));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(EditOptions.PrefCurPos, 3) << "the caret's place is ordinary scrolling unless the user picks another";
    const int32_t gap = GetDocViewService().PageGap();
    const int32_t height = form.Areas.Doc.Bottom - form.Areas.Doc.Top;
    kdr.Idle();
    for (int i = 0; i < 3; ++i) kdr.Key(VK_NEXT);
    kdr.Idle();
    ASSERT_GT(DocView(doc).ViewOrigin.Y, height);
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
    EXPECT_EQ(DocView(doc).ViewOrigin.Y, 0);
    EXPECT_EQ(PageTopInWindow(doc, form, 0), form.Areas.Doc.Top + gap) << "the first page's top is hidden";
    // Also from a place where the first page is still partly in the window.
    kdr.Key(VK_NEXT);
    kdr.Idle();
    ASSERT_GT(DocView(doc).ViewOrigin.Y, 0);
    ASSERT_LE(DocView(doc).GetFirstVisiblePage(), 0);
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocView(doc).ViewOrigin.Y, 0);
    EXPECT_EQ(PageTopInWindow(doc, form, 0), form.Areas.Doc.Top + gap) << "the first page's top is hidden";

    kdr.Key(VK_END, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, DocCore(doc).ParCount() - 1);
    // From the very bottom the view goes up only as far as shows six lines
    // above the caret's.
    const TSize extent = GetDocViewService().DocumentExtent(doc);
    const int32_t lineHeight =
        DocView(doc).TwipsToPixelsY(DocCore(doc).GetLine(DocSelection(doc).Caret.Pos.Par, 0)->Height);
    EXPECT_LE(extent.cy - DocState(doc).Window->ClientHeight() - DocView(doc).ViewOrigin.Y, 7 * lineHeight)
        << "the last page's bottom is hidden";
    EXPECT_TRUE(DocSelection(doc).IsCaretRectInView());
    // Shift+Ctrl+Home selects the whole text and shows the start too.
    kdr.Key(VK_HOME, ssCtrl | ssShift);
    kdr.Idle();
    EXPECT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocView(doc).ViewOrigin.Y, 0);

    // Near the top: the first line a tenth of the window down.
    EditOptions.PrefCurPos = 0;
    kdr.Key(VK_END, ssCtrl);
    kdr.Idle();
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
    EXPECT_NEAR(LineTopInWindow(doc, form, 0) - form.Areas.Doc.Top, DocState(doc).Window->ClientHeight() / 10, 2);
    EditOptions.PrefCurPos = 3;
  }));
}

TEST(DocWindowView, GoToAPageShowsItFromTheTopAndTheMiddleCaretLeavesNoGreyAboveTheFirstPage) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, LongRtf(300));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    kdr.Idle();
    const int32_t gap = GetDocViewService().PageGap();
    ASSERT_TRUE(kdr.ClickMenu(cmdGoTo));
    kdr.Idle();
    TGoToForm* goTo = FindOpenForm<TGoToForm>();
    ASSERT_NE(goTo, nullptr);
    goTo->SelectKind(gkPage);
    goTo->NumberEdit()->SetText("3");
    kdr.Idle();
    SimulateClick(goTo->GoButton(), 3, 3);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Page, 2);
    EXPECT_EQ(PageTopInWindow(doc, form, 2), form.Areas.Doc.Top + gap) << "page 3 not at the top";
    goTo->Close();
    kdr.Idle();

    // The caret preferred in the middle: the first page stays at the top.
    EditOptions.PrefCurPos = 1;
    DocSelection(doc).PlaceCaret(0, 0, LineNotLocated, 4);
    kdr.Idle();
    EXPECT_EQ(DocView(doc).ViewOrigin.Y, 0);
    EXPECT_EQ(PageTopInWindow(doc, form, 0), form.Areas.Doc.Top + gap);
    // Further down the caret's line is centred.
    DocSelection(doc).PlaceCaret(80, 0, LineNotLocated, 4);
    kdr.Idle();
    const TPoint caret = form.DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    EXPECT_NEAR(caret.Y, (form.Areas.Doc.Top + form.Areas.Doc.Bottom) / 2, 30);
  }));
}

TEST(DocWindowView, PrintPreviewShowsASinglePageInTheMiddle) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/short.rtf");
  WriteFileBytes(path, MakeRtf({"One page only."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintPreview));
    kdr.Idle();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_TRUE(DocView(doc).PrintPreview);
    ASSERT_EQ(GetDocViewService().PageCount(doc), 1);
    const TSize extent = GetDocViewService().DocumentExtent(doc);
    (void)extent;
    const TPoint page = form.DocToClient(GetDocViewService().PagePosition(doc, 0));
    const int32_t width = DocView(doc).TwipsToPixelsX(DocSections(doc).GetSection(0)->PageParams.PageWidth);
    const int32_t middle = (form.Areas.Doc.Left + form.Areas.Doc.Right) / 2;
    EXPECT_NEAR(page.X + width / 2, middle, 12) << "page from " << page.X << " width " << width;
  }));
}

TEST(DocWindowView, TheSplittersGuideLineShowsOverThePanesWhileItIsDragged) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, LongRtf(100));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_TRUE(kdr.ClickMenu(cmdSplit));
    kdr.Idle();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_TRUE(form.IsSplit());
    TSVResizer* resizer = form.Resizer;
    ASSERT_NE(resizer, nullptr);
    const bool vertical = form.Split().Orientation == 1;
    const TPoint press{resizer->Width() / 2, resizer->Height() / 2};
    SimulateMouseDown(resizer, TMouseButton::mbLeft, press.X, press.Y);
    const int32_t move = 120;
    SimulateMouseMove(resizer, press.X + (vertical ? move : 0), press.Y + (vertical ? 0 : move), ssLeft);
    // The panes paint meanwhile (the window was invalidated).
    form.Invalidate();
    kdr.Idle();
    ASSERT_TRUE(resizer->LineDrawn);
    TBitmap picture(1, 1);
    GrabWindowImage(form, picture);
    // Along the line, away from the splitter: the guide's dark pixels.
    const TRect s = form.Areas.Splitter;
    const int32_t offset = resizer->Offset;
    ASSERT_NE(offset, 0);
    int32_t dark = 0, seen = 0;
    for (int32_t k = 20; k < (vertical ? s.Bottom : s.Right) - 20; k += 7) {
      const TPoint p =
          vertical ? TPoint{(s.Left + s.Right) / 2 + offset, k} : TPoint{k, (s.Top + s.Bottom) / 2 + offset};
      const TColor c = picture.Pixel(p.X, p.Y);
      ++seen;
      dark += GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
    }
    EXPECT_GT(dark, seen * 9 / 10) << dark << " of " << seen;
    SimulateMouseUp(resizer, TMouseButton::mbLeft, press.X + (vertical ? move : 0), press.Y + (vertical ? 0 : move));
    kdr.Idle();
    EXPECT_FALSE(resizer->LineDrawn);
    ASSERT_NE(resizer->GuideLine, nullptr);
    EXPECT_FALSE(resizer->GuideLine->Visible());
    EXPECT_NE(DocView(*kdr.ActiveDoc()).SplitPosition, 5000);
  }));
}

TEST(DocWindowView, TheClipLibraryPanePaintsNothingWhileNothingChanges) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    ASSERT_TRUE(ClickBoardSelector(kdr, kClipLibraryPane));
    kdr.Idle();
    TClipLibPanel* panel = GetClipLibPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Showing());
    kdr.Wait(500);
    const uint64_t settled = ControlPaintCount();
    kdr.Wait(1000);
    EXPECT_EQ(ControlPaintCount(), settled) << "painted while idle";
  }));
}

TEST(DocWindowView, TabsOfNamesakesInOtherFoldersShowTheirFolders) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/Reports/Letter.rtf");
  const std::string second = tmp.Path("documents/Drafts/Letter.rtf");
  fs::create_directories(fs::path(first).parent_path());
  fs::create_directories(fs::path(second).parent_path());
  WriteFileBytes(first, MakeRtf({"The report."}));
  WriteFileBytes(second, MakeRtf({"The draft."}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> captions;
    for (TDocBarButton* tab : bar->Tabs()) captions.push_back(tab->Caption());
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"Letter (Drafts)", "Letter (Reports)"}));
  }));
}

TEST(DocWindowView, ASaveDialogStartsWhereTheUserLastSaved) {
  TTempFolders tmp;
  const std::string elsewhere = tmp.Path("documents/Letters/");
  fs::create_directories(elsewhere);
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    std::vector<std::string> starts;
    TFileDialogScript& script = TFileDialogScript::Instance();
    script.Begin();
    // A new document: Documents; saved into another folder.
    script.Push([&](TRunningFileDialog& d) {
      starts.push_back(d.CurrentFolder());
      d.SetFolder(elsewhere.substr(0, elsewhere.size() - 1));
      d.SetFileNameText("first.rtf");
      d.Accept();
    });
    // The next new document: where the first was saved.
    script.Push([&](TRunningFileDialog& d) {
      starts.push_back(d.CurrentFolder());
      d.Reject();
    });
    kdr.Type("One");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    ASSERT_TRUE(fs::exists(elsewhere + "first.rtf"));
    ASSERT_TRUE(kdr.ClickMenu(cmdNew));
    kdr.Idle();
    kdr.Type("Two");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    script.End();
    ASSERT_EQ(starts.size(), 2u);
    auto bare = [](std::string folder) {
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      return folder;
    };
    EXPECT_EQ(bare(starts[0]), bare(tmp.Path("documents"))) << "a new user's first save starts in Documents";
    EXPECT_EQ(bare(starts[1]), bare(elsewhere));
    kdr.Answer({7});  // the unsaved second document is not saved at the end
  }));
}

// Enter in the save dialog's list, as after a double click opened a folder
// (the list has the keyboard, nothing selected), saves the new document
// there under the proposed name.
TEST(DocWindowView, EnterInTheSaveDialogsFileListSavesUnderTheProposedName) {
  TTempFolders tmp;
  const std::string drafts = tmp.Path("documents/Drafts");
  fs::create_directories(drafts);
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TFileDialogScript& script = TFileDialogScript::Instance();
    script.Begin();
    std::string proposed;
    script.Push([&](TRunningFileDialog& d) {
      proposed = d.FileNameText();
      d.SetFolder(drafts);
      d.PressEnterInList();
    });
    kdr.Type("Hello there");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    script.End();
    ASSERT_FALSE(proposed.empty());
    EXPECT_TRUE(fs::exists(drafts + "/" + proposed)) << proposed;
  }));
}

TEST(DocWindowView, CtrlHBringsTheFindAndReplaceWindowBackToTheFront) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Find the word here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    kdr.Key('H', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    if (!form || !form->Visible()) {
      // The Control Board's find pane took the key: the user asks for the
      // window instead.
      kdr.Command(cmdUseFindPane);
      kdr.ActiveWindow()->SetFocus();
      kdr.Key('H', ssCtrl);
      kdr.Idle();
      form = GetFindReplaceForm();
    }
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    // The user goes back to the document: the window stays open.
    kdr.Main().BringToFront();
    kdr.ActiveWindow()->SetFocus();
    kdr.Idle();
    ASSERT_TRUE(form->Visible());
    EXPECT_FALSE(form->Active());
    kdr.ActiveWindow()->SetFocus();
    kdr.Key('H', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Active()) << "Ctrl+H left it behind";
  }));
}

TEST(DocWindowView, TheFirstWordTypedAfterTheFirstStartQuestionArrives) {
  TTempFolders tmp;
  TKdrRunOptions options;
  options.OfferPersonalization = true;
  // "No, I will do it later", then the note about where to find it.
  options.StartupAnswers = {idNo, idOK};
  EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    kdr.Idle();
    const TPoint at = form.DocToClient(TPoint{DocSelection(doc).CaretX + 40, DocSelection(doc).CaretY + 4});
    kdr.ClickDocument(at.X, at.Y);
    kdr.Type("Dear John,");
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "Dear John,");
  }));
}

TEST(DocWindowView, FoldingAHeadingFarDownKeepsItWhereItIsOnScreen) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/parts.rtf");
  WriteFileBytes(path, LongRtf(300, true));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    kdr.Idle();
    TDocViewService& view = GetDocViewService();
    // A heading on page 5, brought to the middle of the window.
    int32_t heading = -1;
    for (int32_t par = 0; par < 300 && heading < 0; par += 10) {
      view.EnsureParLaidOut(doc, par);
      if (view.PageOfPos(doc, TTextPos{par, 0}) == 4) heading = par;
    }
    ASSERT_GE(heading, 0) << "no heading on page 5";
    DocSelection(doc).PlaceCaret(heading + 3, 0, LineNotLocated, 4);
    kdr.Idle();
    const int32_t middle = (form.Areas.Doc.Top + form.Areas.Doc.Bottom) / 2;
    DocView(doc).ScrollToY(DocView(doc).ViewOrigin.Y + LineTopInWindow(doc, form, heading) - middle);
    kdr.Idle();
    ASSERT_GT(DocView(doc).ViewOrigin.Y, 0);
    const int32_t top = LineTopInWindow(doc, form, heading);
    ASSERT_GT(top, form.Areas.Doc.Top);
    ASSERT_LT(top, form.Areas.Doc.Bottom);
    const int32_t height = DocView(doc).TwipsToPixelsY(DocCore(doc).GetLine(heading, 0)->Height);
    // The heading's line as the user sees it, right of its button and
    // caret.
    auto headingInk = [&](TBitmap& picture) {
      kdr.Idle();
      GrabWindowImage(form, picture);
    };
    for (const bool fold : {true, false}) {
      SCOPED_TRACE(fold ? "fold" : "unfold");
      TRect button;
      ASSERT_TRUE(form.CollapseButtonRect(heading, button));
      const TPoint at{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
      SimulateMouseMove(&form, at.X + 40, at.Y);
      SimulateMouseMove(&form, at.X, at.Y);
      kdr.Idle();
      TBitmap before(1, 1), after(1, 1);
      headingInk(before);
      SimulateMouseDown(&form, TMouseButton::mbLeft, at.X, at.Y);
      SimulateMouseUp(&form, TMouseButton::mbLeft, at.X, at.Y);
      kdr.Idle();
      kdr.Wait(200);
      EXPECT_EQ(DocText(doc).IsParHidden(heading + 1), fold);
      EXPECT_EQ(LineTopInWindow(doc, form, heading), top) << "the view moved to origin " << DocView(doc).ViewOrigin.Y;
      headingInk(after);
      const TPoint caret = form.DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
      const TRect line{std::max(button.Right, caret.X) + 6, top, form.Areas.Doc.Right, top + height};
      EXPECT_EQ(ChangedPixels(before, after, line), 0) << "the heading's line is not where it was";
      // The next heading now follows it (folded) or its body does.
      const int32_t next = LineTopInWindow(doc, form, fold ? heading + 10 : heading + 1);
      EXPECT_GT(next, top);
      EXPECT_LT(next, top + 3 * height);
    }
  }));
}

}  // namespace docwindowviewtest
