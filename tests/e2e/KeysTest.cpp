// The keys of the document window in the running program: Tab through a
// table and a new row from its last cell, Enter at a row end, Alt+X on a
// code typed into the new row; Tab and Backspace at the start of a list
// item; Escape ending a drag and full screen; an Enter during a dead key;
// PgDn in the whole-page fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace keystest {

namespace {

constexpr uint32_t efListKeys = 0x400;

int32_t TableRowCount(TDoc& doc, int32_t par) {
  std::vector<TTableRow*> rows;
  TTextRange range{};
  DocTables(doc).GetTableRows(par, rows, range);
  return static_cast<int32_t>(rows.size());
}

// A paragraph's text without its mark.
std::string ParText(TDoc& doc, int32_t par) {
  std::u16string text;
  for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(par); ++i) text += DocCore(doc).GetParChar(par, i);
  return Utf16ToUtf8(text);
}

// "start", a table of two rows of two cells (A B / C D), "end".
const char* const kTwoByTwo =
    "{\\rtf1\\ansi start\\par\n"
    "\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\n"
    "\\trowd\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row\n"
    "\\pard end\\par}";

}  // namespace

TEST(Keys, TabWalksATableAndAddsARowInItsLastCellAltXTypesACodeAndTheFileKeepsBoth) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path, kTwoByTwo);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(DocTables(doc).IsTablePar(1));
    ASSERT_EQ(TableRowCount(doc, 1), 2);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 0), 0, 0}, 4);
    kdr.Idle();
    // Tab selects the next cell's text; no tab character goes in.
    kdr.Key(VK_TAB);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
    EXPECT_TRUE(DocSelection(doc).HasSelection());
    kdr.Key(VK_TAB);
    kdr.Key(VK_TAB);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 5);
    // Shift+Tab goes back a cell, Tab forward again.
    kdr.Key(VK_TAB, ssShift);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 4);
    kdr.Key(VK_TAB);
    ASSERT_EQ(TableRowCount(doc, 1), 2);
    // In the last cell Tab adds a row and puts the caret in its first cell.
    kdr.Key(VK_TAB);
    EXPECT_EQ(TableRowCount(doc, 1), 3);
    EXPECT_FALSE(DocSelection(doc).HasSelection());
    kdr.Type("263a");
    kdr.Key('X', ssAlt);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 7);
    EXPECT_EQ(ParText(doc, 7), "\xE2\x98\xBA");
    EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    EXPECT_EQ(TableRowCount(doc, 1), 3);
    EXPECT_EQ(ParText(doc, 5), "D");
    EXPECT_EQ(ParText(doc, 7), "\xE2\x98\xBA");
    EXPECT_EQ(ParText(doc, 8), "");
    EXPECT_TRUE(DocTables(doc).IsRowEndPar(9));
    EXPECT_EQ(ParText(doc, 10), "end");
  }));
}

TEST(Keys, EnterInARowEndMarkAddsARowBelowItAndTabOutsideATableStillTypesATab) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path, kTwoByTwo);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(DocTables(doc).IsRowEndPar(3));
    DocSelection(doc).SetCaret(TCaretPos{MakePos(3, 0), 0, 0}, 4);
    kdr.Key(VK_RETURN);
    ASSERT_EQ(TableRowCount(doc, 1), 3);
    // The new row lies between the two: C D is the last row still.
    EXPECT_EQ(ParText(doc, 2), "B");
    EXPECT_EQ(ParText(doc, 4), "");
    EXPECT_EQ(ParText(doc, 7), "C");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 4);
    // One undo step takes the row away.
    kdr.Command(cmdUndo);
    EXPECT_EQ(TableRowCount(doc, 1), 2);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Key(VK_TAB);
    EXPECT_EQ(kdr.DocText(doc).substr(0, 6), "\tstart");
  }));
}

TEST(Keys, ListItemKeysDemotePromoteAndEndTheListAsTheOptionSays) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({"Fruit", "Apple", "Pear"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetSelection(0, 0, 2, 3, 0);
    kdr.Idle();
    kdr.Command(cmdBullets);
    ASSERT_NE(DocLists(doc).GetParList(1), nullptr);
    EditOptions.Flags |= efListKeys;
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 0), 0, 0}, 4);
    kdr.Idle();
    kdr.Key(VK_TAB);
    EXPECT_EQ(DocLists(doc).GetParListLevel(1), 1);
    kdr.Key(VK_TAB, ssShift);  // the modifiers do not matter
    EXPECT_EQ(DocLists(doc).GetParListLevel(1), 2);
    kdr.Key(VK_BACK);
    EXPECT_EQ(DocLists(doc).GetParListLevel(1), 1);
    EXPECT_EQ(kdr.DocText(doc), "Fruit\r\nApple\r\nPear");
    // Without the option Tab types a tab and Backspace at an item's start
    // takes the item out of its list, keeping its text.
    EditOptions.Flags &= ~efListKeys;
    kdr.Key(VK_BACK);
    EXPECT_EQ(DocLists(doc).GetParList(1), nullptr);
    EXPECT_NE(DocLists(doc).GetParList(2), nullptr);
    EXPECT_EQ(kdr.DocText(doc), "Fruit\r\nApple\r\nPear");
    // An empty item at the end: Backspace ends the list there.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(2, 4), 0, 0}, 4);
    kdr.Key(VK_RETURN);
    ASSERT_EQ(DocSelection(doc).Caret.Pos, MakePos(3, 0));
    ASSERT_NE(DocLists(doc).GetParList(3), nullptr);
    kdr.Key(VK_BACK);
    EXPECT_EQ(DocLists(doc).GetParList(3), nullptr);
    EXPECT_EQ(kdr.DocText(doc), "Fruit\r\nApple\r\nPear\r\n");
    EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    EXPECT_NE(DocLists(doc).GetParList(0), nullptr);
    EXPECT_EQ(DocLists(doc).GetParList(1), nullptr);
    EXPECT_NE(DocLists(doc).GetParList(2), nullptr);
    EXPECT_EQ(DocLists(doc).GetParList(3), nullptr);
  }));
}

TEST(Keys, EscapeEndsASelectionDragAndLeavesFullScreen) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/plain.rtf");
  WriteFileBytes(path, MakeRtf({"Some text to select with the mouse"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    kdr.Idle();
    const TRect area = window->Areas.Doc;
    const TPoint origin = window->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    SimulateMouseDown(window, TMouseButton::mbLeft, origin.X + 2, origin.Y + 4);
    SimulateMouseMove(window, origin.X + 120, origin.Y + 4, ssLeft);
    ASSERT_NE(window->Flags & dfSelecting, 0u);
    kdr.Key(VK_ESCAPE);
    EXPECT_EQ(window->Flags & dfSelecting, 0u);
    // The rest of the drag selects nothing more.
    const TTextRange before = DocSelection(doc).Selection->GetSpan();
    SimulateMouseMove(window, area.Right - 2, origin.Y + 4, ssLeft);
    SimulateMouseUp(window, TMouseButton::mbLeft, area.Right - 2, origin.Y + 4);
    EXPECT_EQ(DocSelection(doc).Selection->GetSpan().End.Pos, before.End.Pos);
    kdr.Command(cmdFullScreen);
    kdr.Idle();
    ASSERT_EQ(GetCommandChecked(cmdFullScreen), csChecked);
    kdr.Key(VK_ESCAPE);
    kdr.Idle();
    EXPECT_NE(GetCommandChecked(cmdFullScreen), csChecked);
    EXPECT_EQ(kdr.DocText(doc), "Some text to select with the mouse");
  }));
}

// Started with the full-screen switch, the program comes up in full screen
// with the command line's document, and Escape leaves it.
TEST(Keys, TheFullScreenSwitchStartsInFullScreenAndEscapeLeavesIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/plain.rtf");
  WriteFileBytes(path, MakeRtf({"Shown in full screen"}));
  EXPECT_TRUE(RunKdr(tmp, {"/fs", path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).GetFilePath(), path);
    kdr.Idle();
    EXPECT_TRUE(kdr.Main().IsFullScreen());
    EXPECT_EQ(GetCommandChecked(cmdFullScreen), csChecked);
    kdr.Key(VK_ESCAPE);
    kdr.Idle();
    EXPECT_FALSE(kdr.Main().IsFullScreen());
  }));
}

TEST(Keys, AnEnterDuringADeadKeyRunsAtItsKeyUp) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/plain.rtf");
  WriteFileBytes(path, MakeRtf({"ab"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* window = kdr.ActiveWindow();
    // The keys alone: AutoCorrect would give the one-letter sentences
    // their capitals.
    AutocorrectSettings.Flags &= ~0x0001u;
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
    kdr.Idle();
    SimulateDeadKey(window);
    SimulateKeyDown(window, VK_RETURN, 0, u'\r');
    EXPECT_EQ(DocCore(doc).ParCount(), 1);
    SimulateKeyUp(window, VK_RETURN);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "a\r\nb");
    // The dead key is spent: the next Enter runs at once.
    SimulateKeyDown(window, VK_RETURN, 0, u'\r');
    EXPECT_EQ(kdr.DocText(doc), "a\r\n\r\nb");
    SimulateKeyUp(window, VK_RETURN);
    // A dead key, then its letter: the accented letter, and Enter at once.
    SimulateDeadKey(window);
    SimulateText(window, u"\u00e9");
    kdr.Key(VK_RETURN);
    EXPECT_EQ(kdr.DocText(doc), "a\r\n\r\n\u00e9\r\nb");
  }));
}

TEST(Keys, PageDownInTheWholePageFitsGoesAPageOrTwo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pages.rtf");
  std::string rtf = "{\\rtf1\\ansi page 0\\par";
  for (int i = 1; i < 8; ++i) rtf += "\\page page " + std::to_string(i) + "\\par";
  WriteFileBytes(path, rtf + "}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
    DocView(doc).SetZoomMode(zfWholePage);
    kdr.Idle();
    kdr.Key(VK_NEXT);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1);
    DocView(doc).SetZoomMode(zfTwoPages);
    kdr.Idle();
    kdr.Key(VK_NEXT);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 3);
    kdr.Key(VK_PRIOR);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1);
    EXPECT_EQ(kdr.DocText(doc).substr(0, 6), "page 0");
  }));
}

TEST(Keys, InsertSwitchesToOverwriteTypedLettersReplaceTheTextAndTheStatusBarSaysOvr) {
  TTempFolders tmp;
  // The switch is the program's: insert mode again whatever happens here.
  struct TInsertAfter {
    ~TInsertAfter() { InsertOverwrite() = 0; }
  } insertAfter;
  const std::string path = tmp.Path("documents/over.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 cart", "next"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    // The mode's status field (shown or not, it reads the switch).
    const auto mode = [&] {
      (void)kdr.StatusField(sbInsert);
      return StatusFieldText(sbInsert, kdr.Main().StatusBar()->Facts());
    };
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Idle();
    EXPECT_EQ(mode(), "Ins");
    kdr.Key(VK_INSERT);
    kdr.Idle();
    EXPECT_EQ(mode(), "Ovr");
    // Over the text the letters replace; at the paragraph's end they add,
    // and the next paragraph is never eaten.
    kdr.Type("he");
    EXPECT_EQ(ParText(doc, 0), "hert");
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 4), 0, 0}, 4);
    kdr.Type("xy");
    EXPECT_EQ(ParText(doc, 0), "hertxy");
    EXPECT_EQ(ParText(doc, 1), "next");
    // Insert again: back to inserting.
    kdr.Key(VK_INSERT);
    kdr.Idle();
    EXPECT_EQ(mode(), "Ins");
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 0), 0, 0}, 4);
    kdr.Type("a");
    EXPECT_EQ(ParText(doc, 1), "anext");
    EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(ParText(*kdr.ActiveDoc(), 0), "hertxy");
    EXPECT_EQ(ParText(*kdr.ActiveDoc(), 1), "anext");
  }));
}

}  // namespace keystest
