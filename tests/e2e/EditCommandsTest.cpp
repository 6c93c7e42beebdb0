// The edit commands in the running program: keys, menus and hot keys that
// split, join, delete, cut, copy and paste, select, and undo each step.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/Document.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t cmdUndo = 3840, cmdSelectAll = 3740;

TEST(EditCommands, EnterSplitsBackspaceJoinsAndEachStepUndoesAndRedoes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"First line", "Second line"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = tmp.Path("before.rtf"), after = tmp.Path("after.rtf");
    ASSERT_EQ(doc.SaveCopyToPath(before, 0), 0);
    // Enter after "First" splits the paragraph.
    doc.SetCaret(TCaretPos{MakePos(0, 5), 0, 0}, 4);
    kdr.Key(VK_RETURN);
    ASSERT_EQ(kdr.DocText(doc), "First\r\n line\r\nSecond line");
    // Backspace at the start of "Second line" joins it to " line".
    doc.SetCaret(TCaretPos{MakePos(2, 0), 0, 0}, 4);
    kdr.Key(VK_BACK);
    ASSERT_EQ(kdr.DocText(doc), "First\r\n lineSecond line");
    EXPECT_EQ(doc.Caret.Pos, MakePos(1, 5));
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
    ASSERT_EQ(doc.SaveCopyToPath(after, 0), 0);
    EXPECT_EQ(ReadFileBytes(after), ReadFileBytes(before));
  }));
}

TEST(EditCommands, SelectAllDeleteAndOneUndoBringsEverythingBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"One", "Two", "Three"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Key('A', ssCtrl);
    ASSERT_TRUE(doc.HasSelection());
    kdr.Key(VK_DELETE);
    EXPECT_EQ(kdr.DocText(doc), "");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "One\r\nTwo\r\nThree");
    // From the menu as well.
    ASSERT_TRUE(kdr.ClickMenu(cmdSelectAll));
    kdr.Key(VK_BACK);
    EXPECT_EQ(kdr.DocText(doc), "");
    ASSERT_TRUE(kdr.ClickMenu(cmdUndo));
    EXPECT_EQ(kdr.DocText(doc), "One\r\nTwo\r\nThree");
  }));
}

}  // namespace
