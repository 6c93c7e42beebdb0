// View, window, help and tools commands in the running program: what the
// View menu switches is kept for the next start, the Window menu switches
// documents, F1 and the Help menu hand web pages to the desktop, and the
// Tools menu's commands run or say why they cannot.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/Document.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr int32_t cmdSpecialSymbols = 6000, cmdHorzScrollBar = 6080, cmdStatusBar = 6140, cmdFullScreen = 7000,
                  cmdDraftView = 8100, cmdPrintLayoutView = 8101, cmdWhiteSpace = 8110;
constexpr int32_t cmdFirstWindow = 90105, cmdHotKeysHelp = 100070, cmdHomeSite = 101120, cmdAbout = 101220;
constexpr uint32_t vfSpecialSymbols = 0x40;

bool StatusBarShown(TKdrSession& kdr) {
  TStatusBar* bar = kdr.Main().StatusBar();
  return bar && bar->Visible();
}

TEST(ViewCommands, SpecialSymbolsAndTheStatusBarAreKeptForTheNextStart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"One two.", "Three."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ASSERT_TRUE(StatusBarShown(kdr));
    ASSERT_NE(kdr.MenuItem(cmdSpecialSymbols), nullptr);
    EXPECT_FALSE(kdr.MenuItem(cmdSpecialSymbols)->Checked());
    EXPECT_TRUE(kdr.MenuItem(cmdStatusBar)->Checked());
    ASSERT_TRUE(kdr.ClickMenu(cmdSpecialSymbols));
    ASSERT_TRUE(kdr.ClickMenu(cmdStatusBar));
    kdr.Idle();
    EXPECT_TRUE(ViewOptions.Flags & vfSpecialSymbols);
    EXPECT_TRUE(kdr.MenuItem(cmdSpecialSymbols)->Checked());
    EXPECT_FALSE(kdr.MenuItem(cmdStatusBar)->Checked());
    EXPECT_FALSE(StatusBarShown(kdr));
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_TRUE(ViewOptions.Flags & vfSpecialSymbols);
    EXPECT_TRUE(kdr.MenuItem(cmdSpecialSymbols)->Checked());
    EXPECT_FALSE(kdr.MenuItem(cmdStatusBar)->Checked());
    EXPECT_FALSE(StatusBarShown(kdr));
    // Switched back on, it shows again.
    ASSERT_TRUE(kdr.ClickMenu(cmdStatusBar));
    kdr.Idle();
    EXPECT_TRUE(StatusBarShown(kdr));
  }));
}

TEST(ViewCommands, ScrollBarsViewModesWhiteSpaceAndFullScreenFollowTheirCommands) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TOptionsHolder& holder = *GetOptionsHolder();
    const uint8_t bars = holder.CurrentBars[2];
    // Twice the horizontal bar: the byte is back, whatever the vertical bit.
    kdr.Command(cmdHorzScrollBar);
    EXPECT_EQ(holder.CurrentBars[2], bars ^ 1);
    EXPECT_EQ(holder.NormalBars[2], bars ^ 1);
    kdr.Command(cmdHorzScrollBar);
    EXPECT_EQ(holder.CurrentBars[2], bars);

    ASSERT_TRUE(kdr.ClickMenu(cmdDraftView));
    EXPECT_EQ(doc->ViewMode, vmDraft);
    EXPECT_TRUE(kdr.MenuItem(cmdDraftView)->Checked());
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintLayoutView));
    EXPECT_EQ(doc->ViewMode, vmPrintLayout);

    const uint32_t flags = ViewOptions.Flags;
    kdr.Command(cmdWhiteSpace);
    EXPECT_EQ(ViewOptions.Flags ^ flags, 0x08u);
    kdr.Command(cmdWhiteSpace);
    EXPECT_EQ(ViewOptions.Flags, flags);

    ASSERT_FALSE(kdr.Main().IsFullScreen());
    kdr.Command(cmdFullScreen);
    kdr.Idle();
    EXPECT_TRUE(kdr.Main().IsFullScreen());
    EXPECT_TRUE(kdr.MenuItem(cmdFullScreen)->Checked());
    kdr.Command(cmdFullScreen);
    kdr.Idle();
    EXPECT_FALSE(kdr.Main().IsFullScreen());
  }));
}

TEST(WindowCommands, TheWindowMenuSwitchesBetweenTwoDocumentsAndTypingFollows) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    ASSERT_TRUE(kdr.ClickMenu(cmdFirstWindow));
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ASSERT_EQ(kdr.ActiveDoc()->FilePath, first);
    kdr.Type("A");
    ASSERT_TRUE(kdr.ClickMenu(cmdFirstWindow + 1));
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc()->FilePath, second);
    kdr.Type("B");
    for (TDoc* doc : kdr.OpenDocs()) EXPECT_EQ(kdr.DocText(*doc), doc->FilePath == first ? "AOne." : "BTwo.");
  }));
}

TEST(HelpCommands, F1AndTheHelpMenuHandTheirPagesToTheBrowser) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TShellScript& shell = TShellScript::Instance();
    shell.Begin({true, true});
    // F1 in the document window: the help of its context, the contents.
    kdr.Key(VK_F1);
    kdr.Idle();
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].Action, TShellAction::saOpenUrl);
    const std::string help = shell.Requests()[0].Target;
    EXPECT_EQ(help.rfind("https://", 0), 0u) << help;
    EXPECT_NE(help.find("/help/"), std::string::npos) << help;
    // A page of the program's site from the Help menu.
    ASSERT_TRUE(kdr.ClickMenu(cmdHomeSite + 5));
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[1].Target.rfind("https://", 0), 0u) << shell.Requests()[1].Target;
    EXPECT_NE(shell.Requests()[1].Target.find("tips"), std::string::npos) << shell.Requests()[1].Target;
    // A topic the help has no page for is not offered.
    EXPECT_FALSE(kdr.MenuEnabled(cmdHotKeysHelp));
    // About shows the program's box.
    kdr.Answer({idOK});
    ASSERT_TRUE(kdr.ClickMenu(cmdAbout));
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("Kestrane"), std::string::npos) << kdr.Shown()[0].Text;
    shell.End();
  }));
}

}  // namespace
