// The Bookmarks pane and the Go To window in the running program: the pane
// lists a document's bookmarks, goes to one, deletes one as a single undo
// step that the saved file keeps, renames one and offers to carry the
// hyperlinks along; Go To moves the caret to a line and to a page.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "foundation/controls/ListRowHint.h"
#include "ui/commands/board/BookmarkPane.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/viewforms/GoToForm.h"

namespace bookmarkpanestest {

namespace {

constexpr int32_t idYes = 6, idNo = 7;

// Paragraphs "Intro text.", "Middle.", "Later text." with the bookmarks
// Intro over the first word and Later over the third paragraph's first
// word; with a link, the middle paragraph holds a hyperlink to Intro.
std::string BookmarkRtf(bool withLink) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
  rtf += "\\pard {\\*\\bkmkstart Intro}Intro{\\*\\bkmkend Intro} text.\\par\n";
  if (withLink)
    rtf += "\\pard See {\\field{\\*\\fldinst HYPERLINK \\\\l \"Intro\"}{\\fldrslt the start}}.\\par\n";
  else
    rtf += "\\pard Middle.\\par\n";
  rtf += "\\pard {\\*\\bkmkstart Later}Later{\\*\\bkmkend Later} text.\\par\n";
  return rtf + "}";
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The Control Board with the Bookmarks pane.
TBookmarkPanel* ShowBookmarksPane(TKdrSession& kdr) {
  kdr.Idle();
  if (!ViewOptions.ControlBoard[0]) kdr.Command(cmdControlBoard);
  kdr.Idle();
  // A click on the pane's selector button.
  TControlBoard* board = GetControlBoard();
  if (!board) return nullptr;
  for (const TControlBoard::TSelector& selector : board->Selectors())
    if (selector.Pane == 1) {
      const int32_t x = (selector.Bounds.Left + selector.Bounds.Right) / 2;
      const int32_t y = (selector.Bounds.Top + selector.Bounds.Bottom) / 2;
      board->MouseDown(TMouseButton::mbLeft, 0, x, y);
      board->MouseUp(TMouseButton::mbLeft, 0, x, y);
    }
  kdr.Idle();
  TBookmarkPanel* pane = GetBookmarkPanel();
  return pane && pane->Showing() ? pane : nullptr;
}

void ClickRow(TBookmarkPanel& pane, int row) {
  const TRect r = pane.ItemRect(row);
  pane.MouseDown(TMouseButton::mbLeft, 0, r.Left + 5, (r.Top + r.Bottom) / 2);
  pane.MouseUp(TMouseButton::mbLeft, 0, r.Left + 5, (r.Top + r.Bottom) / 2);
}

// Renames the highlighted bookmark through the command's name box.
void RenameHighlighted(TKdrSession& kdr, const std::string& name) {
  TModalDriver driver;
  driver.Then([&] {
    TStrEditForm* form = FindOpenForm<TStrEditForm>();
    ASSERT_NE(form, nullptr);
    form->Edt()->SetText(name);
    SimulateClick(form->DlgButtons()->Button(0), 3, 3);
  });
  kdr.Command(cmdRenameBookmark);
  kdr.Idle();
}

TEST(BookmarkPanes, ThePaneListsGoesToAndDeletesAsOneStepThatIsSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/marks.rtf");
  WriteFileBytes(path, BookmarkRtf(false));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TBookmarkPanel* pane = ShowBookmarksPane(kdr);
    ASSERT_NE(pane, nullptr) << "the board shows the Bookmarks pane";
    ASSERT_EQ(pane->Names(), (std::vector<std::string>{"Intro", "Later"}));

    // A click makes the second current; a double click goes there.
    ClickRow(*pane, 1);
    EXPECT_EQ(pane->SelectedName(), "Later");
    pane->DblClick();
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 0);

    // Delete in the list removes the last row's bookmark and highlights
    // the one before it; one undo brings it back.
    uint16_t key = VK_DELETE;
    pane->KeyDown(key, 0);
    kdr.Idle();
    EXPECT_EQ(pane->Names(), std::vector<std::string>{"Intro"});
    EXPECT_EQ(pane->SelectedName(), "Intro");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2) << "the caret stays where it was";
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(pane->Names(), (std::vector<std::string>{"Intro", "Later"}));
    ClickRow(*pane, 1);
    EXPECT_EQ(pane->SelectedName(), "Later");
    key = VK_DELETE;
    pane->KeyDown(key, 0);
    kdr.Idle();
    EXPECT_EQ(pane->Names(), std::vector<std::string>{"Intro"});
    EXPECT_TRUE(DocState(doc).Modified);
    kdr.Command(cmdSave);
    kdr.Idle();
    EXPECT_FALSE(DocState(doc).Modified);
  }));
  const std::string saved = ReadFileBytes(path);
  EXPECT_EQ(Occurrences(saved, "bkmkstart"), 1u) << saved;
  EXPECT_NE(saved.find("bkmkstart Intro"), std::string::npos);
  EXPECT_EQ(saved.find("bkmkstart Later"), std::string::npos);
}

TEST(BookmarkPanes, RenamingOffersToCarryTheHyperlinksAlong) {
  struct TCase {
    int32_t Answer;
    const char* LinkTarget;
  };
  for (const TCase& c : {TCase{idYes, "Opening"}, TCase{idNo, "Intro"}}) {
    SCOPED_TRACE(c.LinkTarget);
    TTempFolders tmp;
    const std::string path = tmp.Path("documents/links.rtf");
    WriteFileBytes(path, BookmarkRtf(true));
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TBookmarkPanel* pane = ShowBookmarksPane(kdr);
      ASSERT_NE(pane, nullptr);
      ClickRow(*pane, 0);
      ASSERT_EQ(pane->SelectedName(), "Intro");
      // Declining leaves a link to a bookmark that is gone: the offer to
      // select those links follows, and is declined too.
      if (c.Answer == idYes)
        kdr.Answer({idYes});
      else
        kdr.Answer({idNo, idNo});
      RenameHighlighted(kdr, "Opening");
      EXPECT_EQ(pane->Names(), (std::vector<std::string>{"Opening", "Later"}));
      kdr.Command(cmdSave);
      kdr.Idle();
    }));
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find(std::string("\\\\l \"") + c.LinkTarget + "\""), std::string::npos) << saved;
  }
}

TEST(BookmarkPanes, RenamingOntoAnotherNameReplacesThatBookmarkInTheSameStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/marks.rtf");
  WriteFileBytes(path, BookmarkRtf(false));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TBookmarkPanel* pane = ShowBookmarksPane(kdr);
    ASSERT_NE(pane, nullptr);
    ClickRow(*pane, 0);
    kdr.Answer({idYes});
    RenameHighlighted(kdr, "later");
    ASSERT_EQ(pane->Names(), std::vector<std::string>{"later"});
    TField* renamed = DocFields(doc).FindBookmark(u"later");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Range.Start.Pos.Par, 0);
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(pane->Names(), (std::vector<std::string>{"Intro", "Later"}));
  }));
}

std::vector<std::string> NumberedParagraphs(int count) {
  std::vector<std::string> pars;
  for (int i = 1; i <= count; ++i) pars.push_back("Line " + std::to_string(i) + ".");
  return pars;
}

// The Go To window's number and button.
void GoTo(TKdrSession& kdr, int32_t kind, const std::string& number) {
  TGoToForm* form = FindOpenForm<TGoToForm>();
  ASSERT_NE(form, nullptr);
  form->SelectKind(kind);
  form->NumberEdit()->SetText(number);
  kdr.Idle();
  form->GoToClick();
  kdr.Idle();
}

TEST(BookmarkPanes, GoToMovesTheCaretToALineAndToAPage) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, MakeRtf(NumberedParagraphs(120)));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Command(cmdGoTo);
    kdr.Idle();
    TGoToForm* form = FindOpenForm<TGoToForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Kinds().front(), gkPage);

    GoTo(kdr, gkLine, "20");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 19);
    // Relative numbers; the text stays as typed.
    GoTo(kdr, gkLine, "+3");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 22);
    EXPECT_EQ(form->NumberEdit()->Text(), "+3");
    GoTo(kdr, gkLine, "-50");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
    // Blank: Next steps one line.
    GoTo(kdr, gkLine, "");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1);

    GoTo(kdr, gkPage, "2");
    EXPECT_EQ(kdr.StatusField(0).find("2"), kdr.StatusField(0).find_first_of("0123456789"))
        << kdr.StatusField(0);
    EXPECT_GT(DocSelection(doc).Caret.Pos.Par, 20);
    EXPECT_EQ(DocSelection(doc).Caret.Page, 1);
    // The document has no footnotes: Go reads Next and is disabled.
    form->SelectKind(gkFootnote);
    form->NumberEdit()->SetText("1");
    form->UpdateControls();
    EXPECT_FALSE(form->GoButton()->Enabled());
    EXPECT_EQ(form->GoButton()->Caption(), "&Next");
  }));
}

}  // namespace

// A bookmark name wider than the pane shows whole in a hint laid over its
// row while the pointer rests on it; a name that fits shows none.
TEST(BookmarkPanes, PointingAtANameThePaneCutsOffShowsItWhole) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  const std::string longName = "Wide_bookmark_WWWWWWWWWWWWWWWWWWWWWWWW";
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard {\\*\\bkmkstart Intro}Intro{\\*\\bkmkend "
                 "Intro} text.\\par\n\\pard {\\*\\bkmkstart " +
                     longName + "}Later{\\*\\bkmkend " + longName + "} text.\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TBookmarkPanel* pane = ShowBookmarksPane(kdr);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->Names(), (std::vector<std::string>{"Intro", longName}));
    pane->Canvas().Font = pane->Font();
    ASSERT_GT(pane->Canvas().TextExtentW(Utf8ToUtf16(longName)).cx, pane->ItemsRect().Width())
        << "the name is wider than the pane";
    const auto pointAt = [&](int row) {
      const TRect r = pane->ItemRect(row);
      SimulateMouseMove(pane, r.Left + 5, (r.Top + r.Bottom) / 2);
      kdr.Idle();
    };
    pointAt(0);
    EXPECT_FALSE(pane->RowHint().Showing());
    pointAt(1);
    ASSERT_TRUE(pane->RowHint().Showing());
    EXPECT_EQ(pane->RowHint().Text(), Utf8ToUtf16(longName));
    pointAt(0);
    EXPECT_FALSE(pane->RowHint().Showing());
    pointAt(1);
    pane->MouseLeave();
    EXPECT_FALSE(pane->RowHint().Showing()) << "leaving the pane hides it";
  }));
}

namespace {

// With Mouse Hover Previews on, pointing at a bookmark in the pane shows its
// range in the document; leaving the pane puts the caret back; with the
// option off pointing shows nothing.
TEST(BookmarkPanes, HoveringABookmarkPreviewsItWhileTheOptionIsOn) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/hover.rtf");
  WriteFileBytes(path, BookmarkRtf(false));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TBookmarkPanel* pane = ShowBookmarksPane(kdr);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->Names(), (std::vector<std::string>{"Intro", "Later"}));
    const TTextPos caret = DocSelection(doc).Caret.Pos;
    if (!(ViewOptions.Flags & vfHoverPreviews)) kdr.Command(cmdHoverPreviews);
    ASSERT_TRUE(ViewOptions.Flags & vfHoverPreviews) << "View > Mouse Hover Previews";
    const TRect later = pane->ItemRect(1);
    SimulateMouseMove(pane, later.Left + 5, (later.Top + later.Bottom) / 2);
    ASSERT_TRUE(kdr.WaitFor([&] { return DocSelection(doc).Caret.Pos.Par == 2; }, 3000)) << "the document shows Later";
    EXPECT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(pane->SelectedName(), "Intro") << "the highlighted row stays";
    pane->MouseLeave();
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos, caret) << "leaving the pane puts the caret back";
    EXPECT_FALSE(DocSelection(doc).HasSelection());

    kdr.Command(cmdHoverPreviews);
    ASSERT_FALSE(ViewOptions.Flags & vfHoverPreviews);
    SimulateMouseMove(pane, later.Left + 5, (later.Top + later.Bottom) / 2);
    kdr.Wait(300);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos, caret) << "with the option off nothing is previewed";
  }));
}

}  // namespace

}  // namespace bookmarkpanestest
