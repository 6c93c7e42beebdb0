// The edit commands in the running program: keys, menus and hot keys that
// split, join, delete, cut, copy and paste, select, and undo each step.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/WindowImage.h"
#include "proofing/search/FindReplace.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TEST(EditCommands, EnterSplitsBackspaceJoinsAndEachStepUndoesAndRedoes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"First line", "Second line"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = tmp.Path("before.rtf"), after = tmp.Path("after.rtf");
    ASSERT_EQ(DocFiles(doc).SaveCopyToPath(before, 0), 0);
    // Enter after "First" splits the paragraph.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 5), 0, 0}, 4);
    kdr.Key(VK_RETURN);
    ASSERT_EQ(kdr.DocText(doc), "First\r\n line\r\nSecond line");
    // Backspace at the start of "Second line" joins it to " line".
    DocSelection(doc).SetCaret(TCaretPos{MakePos(2, 0), 0, 0}, 4);
    kdr.Key(VK_BACK);
    ASSERT_EQ(kdr.DocText(doc), "First\r\n lineSecond line");
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 5));
    // Delete takes the character after the caret.
    kdr.Key(VK_DELETE);
    ASSERT_EQ(kdr.DocText(doc), "First\r\n lineecond line");
    // Each step undoes on its own, newest first, and redoes again.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "First\r\n lineSecond line");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "First\r\n line\r\nSecond line");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "First line\r\nSecond line");
    EXPECT_FALSE(kdr.MenuEnabled(cmdUndo));
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "First\r\n line\r\nSecond line");
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "First\r\n lineSecond line");
    kdr.Key('Z', ssCtrl);
    kdr.Key('Z', ssCtrl);
    ASSERT_EQ(DocFiles(doc).SaveCopyToPath(after, 0), 0);
    EXPECT_EQ(ReadFileBytes(after), ReadFileBytes(before));
  }));
}

TEST(EditCommands, SelectAllDeleteAndOneUndoBringsEverythingBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi One {\\b bold}\\par {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} Two\\par Three\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = tmp.Path("before.rtf"), after = tmp.Path("after.rtf");
    ASSERT_EQ(DocFiles(doc).SaveCopyToPath(before, 0), 0);
    const std::string text = kdr.DocText(doc);
    kdr.Key('A', ssCtrl);
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    kdr.Key(VK_DELETE);
    EXPECT_EQ(kdr.DocText(doc), "");
    kdr.Key('Z', ssCtrl);
    // The text with its formats and its field.
    EXPECT_EQ(kdr.DocText(doc), text);
    ASSERT_EQ(DocFiles(doc).SaveCopyToPath(after, 0), 0);
    EXPECT_EQ(ReadFileBytes(after), ReadFileBytes(before));
    // From the menu as well.
    ASSERT_TRUE(kdr.ClickMenu(cmdSelectAll));
    kdr.Key(VK_BACK);
    EXPECT_EQ(kdr.DocText(doc), "");
    ASSERT_TRUE(kdr.ClickMenu(cmdUndo));
    EXPECT_EQ(kdr.DocText(doc), text);
  }));
}

}  // namespace

namespace {

TEST(EditCommandsClipboard, ACopiedBoldWordPastesBoldAndOtherProgramsGetRtfHtmlAndText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi Plain {\\b Bold} end\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(kdr.DocText(doc), "Plain Bold end");
    DocSelection(doc).SetSelection(0, 6, 0, 10, 0);
    kdr.Key('C', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(ReadForeignClipboard("text/plain"), "Bold");
    EXPECT_NE(ReadForeignClipboard("text/rtf").find("\\b"), std::string::npos);
    EXPECT_NE(ReadForeignClipboard("text/html").find("Bold"), std::string::npos);
    // Pasted at the end, bold again; the text before it is not.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 14), 0, 0}, 4);
    kdr.Key('V', ssCtrl);
    // (Smart paste puts a blank between the words.)
    ASSERT_EQ(kdr.DocText(doc), "Plain Bold end Bold");
    EXPECT_NE(DocFormats(doc).GetCharFormatAt(MakePos(0, 16))[cpBold], 0);
    EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 12))[cpBold], 0);
    // Cut takes the word out and puts it on the clipboard; one undo brings
    // it back.
    DocSelection(doc).SetSelection(0, 0, 0, 6, 0);
    kdr.Key('X', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "Bold end Bold");
    EXPECT_EQ(ReadForeignClipboard("text/plain"), "Plain ");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "Plain Bold end Bold");
  }));
}

TEST(EditCommandsClipboard, TextFromAnotherProgramPastesAtTheCaret) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello world."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    PutForeignClipboard({{"text/plain", "big "}});
    kdr.Idle();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 6), 0, 0}, 4);
    kdr.Key('V', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "Hello big world.");
  }));
}

TEST(EditCommandsClipboard, DamagedRichTextFromAnotherProgramPastesWhatCanBeReadOrNothingWithAMessage) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    struct TCase {
      const char* Mime;
      std::string Bytes;
    } cases[] = {
        {"text/rtf", "{\\rtf1\\ansi cut {\\b sho"},
        {"text/rtf", std::string("\x00\x01\x02 not rtf at all", 19)},
        {"text/html", "<html><body><p>half <b>a pa"},
        {"text/html", std::string(5000, '<')},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Mime + std::string(" ") + c.Bytes.substr(0, 20));
      PutForeignClipboard({{c.Mime, c.Bytes}});
      kdr.Idle();
      DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
      const std::string before = kdr.DocText(doc);
      const int32_t undo = DocUndo(doc).UndoIndex;
      const size_t shown = kdr.Shown().size();
      kdr.Answer({1});
      kdr.Key('V', ssCtrl);
      kdr.Idle();
      const std::string after = kdr.DocText(doc);
      // Either something was pasted as one undo step, or nothing at all;
      // both say so unless the paste was whole.
      if (after == before) {
        EXPECT_EQ(DocUndo(doc).UndoIndex, undo);
        EXPECT_EQ(kdr.Shown().size(), shown + 1);
      } else {
        EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
        kdr.Key('Z', ssCtrl);
        EXPECT_EQ(kdr.DocText(doc), before);
      }
      kdr.Answer({});
    }
  }));
}

TEST(EditCommandsClipboard, DuplicatePutsACopyBehindTheSelectionAsOneStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"ab cd", "last"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetSelection(0, 3, 0, 5, 0);
    kdr.Command(cmdDuplicate);
    // (Smart paste keeps the words apart.)
    EXPECT_EQ(kdr.DocText(doc), "ab cd cd\r\nlast");
    kdr.Key('Z', ssCtrl);
    ASSERT_EQ(kdr.DocText(doc), "ab cd\r\nlast");
    // The whole last paragraph: the copy is a paragraph of its own, and
    // no empty one is left behind.
    DocSelection(doc).SetSelection(1, 0, 1, DocCore(doc).GetParLength(1), 0);
    kdr.Command(cmdDuplicate);
    EXPECT_EQ(kdr.DocText(doc), "ab cd\r\nlast\r\nlast");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "ab cd\r\nlast");
  }));
}

TEST(EditCommandsFind, ReplaceAllChangesEveryMatchAndOneUndoRestoresTheText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"a cat and a cat", "the cat"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    // The texts as the find bar leaves them.
    TFindReplace& find = GetFindReplace();
    find.FindText = u"cat";
    find.ReplaceText = u"dog";
    // (Searched and replaced before: the keys repeat instead of opening
    // the Find/Replace window.)
    find.FindDone = find.ReplaceDone = true;
    kdr.Answer({1, 1, 1});
    kdr.Key(VK_F5, ssAlt | ssShift);  // Replace all next occurrences
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "a dog and a dog\r\nthe dog");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "a cat and a cat\r\nthe cat");
    // F3 finds the next match and selects it.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Key(VK_F3);
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocSelection(doc).GetSelStartPos().Pos, MakePos(0, 2));
    kdr.Answer({});
  }));
}

TEST(EditCommandsBrowse, NextAndPreviousTableMoveTheCaretToATablesFirstParagraph) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tables.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi start\\par\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\n"
                 "\\pard between\\par\n"
                 "\\trowd\\cellx1000\\intbl C\\cell\\row\n"
                 "\\trowd\\cellx1000\\intbl D\\cell\\row\n"
                 "\\pard end\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
    kdr.Command(cmdLastBrowseKind);  // browse by table
    kdr.Key(VK_NEXT, ssCtrl);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
    kdr.Key(VK_NEXT, ssCtrl);
    const int32_t second = DocSelection(doc).Caret.Pos.Par;
    EXPECT_GT(second, 3);
    EXPECT_TRUE(DocTables(doc).IsTablePar(second));
    EXPECT_FALSE(DocTables(doc).IsTablePar(second - 1));
    // No table after the last one: the caret stays.
    kdr.Key(VK_NEXT, ssCtrl);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, second);
    kdr.Key(VK_PRIOR, ssCtrl);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  }));
}

// The middle browse button under the vertical bar opens the "Select object"
// chooser beside it; its Table button makes Ctrl+PgDn go from table to
// table, and the chooser goes away.
TEST(EditCommandsBrowse, TheScrollBarsChooserPicksTableForCtrlPageDown) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tables.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi start\\par\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\n"
                 "\\pard between\\par\n"
                 "\\trowd\\cellx1000\\intbl C\\cell\\row\n"
                 "\\pard end\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    TScrollBarEx* bar = form->VertScrollBar;
    ASSERT_TRUE(bar->Visible());
    ASSERT_TRUE(bar->PartVisible(sbpExtra1) && bar->PartVisible(sbpExtra2) && bar->PartVisible(sbpExtra3));
    const TRect button = bar->PartRect(sbpExtra2);
    SimulateClick(bar, (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    kdr.Idle();
    TFloatingToolbar* chooser = FloatingToolbarWindow();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->Visible());
    EXPECT_EQ(chooser->Caption(), "Select object");
    EXPECT_EQ(bar->HeldPart, sbpExtra2);
    // To the left of the button, its top at the button's.
    const TPoint corner = bar->ClientToScreen(TPoint{button.Left, button.Top});
    EXPECT_LE(chooser->Left() + chooser->Width(), corner.X);
    EXPECT_GE(chooser->Left() + chooser->Width(), corner.X - 4);
    EXPECT_LE(chooser->Top(), corner.Y);
    // Dragging it while the document is open leaves it in its place.
    const int32_t left = chooser->Left(), top = chooser->Top();
    chooser->SetBounds(left - 50, top - 50, chooser->Width(), chooser->Height());
    EXPECT_EQ(chooser->Left(), left);
    EXPECT_EQ(chooser->Top(), top);

    TControl* table = nullptr;
    for (TControl* c : chooser->Bar()->CommandControls())
      if (c->Tag == cmdLastBrowseKind) table = c;
    ASSERT_NE(table, nullptr);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
    SimulateClick(table, table->Width() / 2, table->Height() / 2);
    kdr.Idle();
    EXPECT_FALSE(chooser->Visible());
    EXPECT_EQ(bar->HeldPart, sbpNone);
    kdr.Key(VK_NEXT, ssCtrl);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
    kdr.Key(VK_NEXT, ssCtrl);
    EXPECT_TRUE(DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par));
    EXPECT_GT(DocSelection(doc).Caret.Pos.Par, 2);
    // The bar's next button browses the same way: no table after the last.
    const int32_t last = DocSelection(doc).Caret.Pos.Par;
    const TRect next = bar->PartRect(sbpExtra3);
    SimulateClick(bar, (next.Left + next.Right) / 2, (next.Top + next.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, last);
    const TRect previous = bar->PartRect(sbpExtra1);
    SimulateClick(bar, (previous.Left + previous.Right) / 2, (previous.Top + previous.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));

    // Opened again, any key closes it and the button comes up.
    SimulateClick(bar, (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    kdr.Idle();
    ASSERT_TRUE(chooser->Visible());
    EXPECT_EQ(FloatingToolbarWindow(), chooser);
    uint16_t key = VK_ESCAPE;
    chooser->KeyDown(key, 0);
    kdr.Idle();
    EXPECT_FALSE(chooser->Visible());
    EXPECT_EQ(bar->HeldPart, sbpNone);
  }));
}

// Resting the pointer on a browse button shows its command's caption with
// the hot key at once; the previous and next buttons name the object the
// chooser picked.
TEST(EditCommandsBrowse, TheBrowseButtonsHintTheirCommandsNamingTheObject) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/hints.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi one\\par two\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    kdr.Idle();
    TScrollBarEx* bar = form->VertScrollBar;
    ASSERT_TRUE(bar->PartVisible(sbpExtra1) && bar->PartVisible(sbpExtra2) && bar->PartVisible(sbpExtra3));
    auto hover = [&](uint8_t part) {
      const TRect r = bar->PartRect(part);
      SimulateMouseMove(bar, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      return bar->HintShown();
    };
    const std::string previousKey = GetCommandManager().GetCommandHotKeyText(4225);
    const std::string nextKey = GetCommandManager().GetCommandHotKeyText(4226);
    ASSERT_FALSE(previousKey.empty());
    ASSERT_FALSE(nextKey.empty());
    const TRect track = bar->PartRect(sbpTrack);
    SimulateMouseMove(bar, (track.Left + track.Right) / 2, track.Top + 1);
    EXPECT_EQ(bar->HintShown(), "") << "the track has no hint";
    EXPECT_EQ(hover(sbpExtra1), GetCommandManager().GetCommandCaption(cmdBrowsePrevious) + " (" + previousKey + ")");
    EXPECT_EQ(hover(sbpExtra2), "Select browse object");

    const TRect button = bar->PartRect(sbpExtra2);
    SimulateClick(bar, (button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(bar->HintShown(), "") << "the press took the hint away";
    TFloatingToolbar* chooser = FloatingToolbarWindow();
    ASSERT_NE(chooser, nullptr);
    TControl* table = nullptr;
    for (TControl* c : chooser->Bar()->CommandControls())
      if (c->Tag == cmdLastBrowseKind) table = c;
    ASSERT_NE(table, nullptr);
    SimulateClick(table, table->Width() / 2, table->Height() / 2);
    kdr.Idle();
    EXPECT_EQ(hover(sbpExtra3), "Next table (" + nextKey + ")");
    EXPECT_EQ(hover(sbpExtra1), "Previous table (" + previousKey + ")");
    SimulateMouseLeave(bar);
    EXPECT_TRUE(kdr.WaitFor([&] { return bar->HintShown().empty(); }, 2000)) << "gone soon after the pointer left";
  }));
}

}  // namespace

TEST(EditCommands, ShowMoreSelectionsBringsTheSelectionOutOfSightIntoView) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 150; ++i) paragraphs.push_back("Line " + std::to_string(i) + " of a long document.");
  WriteFileBytes(path, MakeRtf(paragraphs));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    // Nothing selected: refused.
    EXPECT_FALSE(IsCommandEnabled(cmdShowMoreSelections));
    // A selection far below: the view goes to it, the caret stays.
    DocSelection(*doc).SetSelection(120, 0, 120, 4, 0);
    DocView(*doc).ScrollTo(TPoint{0, 0});
    kdr.Idle();
    const TTextRange selected = *DocSelection(*doc).Selection->GetItem(0);
    ASSERT_FALSE(DocSelection(*doc).IsRangeVisible(selected));
    const TCaretPos caret = DocSelection(*doc).Caret;
    EXPECT_TRUE(IsCommandEnabled(cmdShowMoreSelections));
    kdr.Command(cmdShowMoreSelections);
    EXPECT_TRUE(DocSelection(*doc).IsRangeVisible(selected));
    EXPECT_EQ(DocSelection(*doc).Caret.Pos, caret.Pos);
    EXPECT_TRUE(DocSelection(*doc).HasSelection());
    // Once it shows, the command is refused.
    EXPECT_FALSE(IsCommandEnabled(cmdShowMoreSelections));
  }));
}

// Sorting paragraphs that repeat each other asks whether to select the
// repeats; Yes selects each one, and the sorted order is what the file
// holds.
TEST(EditCommands, SortingIdenticalParagraphsOffersToSelectTheRepeats) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fruit.rtf");
  WriteFileBytes(path, MakeRtf({"pear", "apple", "pear", "fig", "apple"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Key('A', ssCtrl);
    kdr.Answer({idYes});
    ASSERT_TRUE(kdr.ClickMenu(cmdSortUp));
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "apple\r\napple\r\nfig\r\npear\r\npear");
    ASSERT_FALSE(kdr.Shown().empty());
    EXPECT_EQ(kdr.Shown().back().Text,
              "The current selection includes several paragraphs with identical text. Would you like Kestrane to "
              "select all the duplicate items?");
    // The second apple and the second pear are selected, whole.
    ASSERT_EQ(DocSelection(doc).Selection->Count(), 2);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 0));
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(1, 5));
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(1)->Start.Pos, MakePos(4, 0));
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(1)->End.Pos, MakePos(4, 4));
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    EXPECT_EQ(kdr.ReadDocumentText(path), "apple\r\napple\r\nfig\r\npear\r\npear");
    // No leaves the sorted paragraphs selected as they were.
    const size_t shown = kdr.Shown().size();
    kdr.Key('A', ssCtrl);
    kdr.Answer({idNo});
    ASSERT_TRUE(kdr.ClickMenu(cmdSortDown));
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "pear\r\npear\r\nfig\r\napple\r\napple");
    EXPECT_EQ(kdr.Shown().size(), shown + 1);
    EXPECT_EQ(DocSelection(doc).Selection->Count(), 1);
    kdr.Key('Z', ssCtrl);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "pear\r\napple\r\npear\r\nfig\r\napple");
  }));
}

TEST(EditCommands, ADocumentJustOpenedHasNothingToUndo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"\\b Dear John,", "\\b0 The letter's text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, -1)
        << "recorded on opening: " << (DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0);
    EXPECT_FALSE(kdr.MenuEnabled(cmdUndo));
    // Nor does the tool band's button offer it.
    auto undoButton = [] {
      for (int bar = 0; bar < 32; ++bar)
        if (TControl* button = BandButtonOf(bar, cmdUndo)) return button;
      return static_cast<TControl*>(nullptr);
    };
    auto* button = dynamic_cast<TCommandBarButton*>(undoButton());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Enabled());
    // ... and looks it: not painted lit as while the program started.
    TBitmap band(1, 1);
    GrabWindowImage(kdr.Main(), band);
    EXPECT_FALSE(button->PaintedLit);
    EXPECT_EQ(DocState(doc).Modified, 0);
    // The first thing typed is the first step to undo.
    kdr.Type("X");
    EXPECT_TRUE(kdr.MenuEnabled(cmdUndo));
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "Dear John,\r\nThe letter's text.");
    EXPECT_FALSE(kdr.MenuEnabled(cmdUndo));
  }));
}
