// The Control Board in the running program: shown from the View menu, its
// Headings pane lists the document's headings, a click there moves the
// caret, a drag moves a heading with its text, a demote changes the level
// that is saved; the board's side and width come back after a restart.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "foundation/controls/ScrollBarEx.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/HintWindow.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/TestInput.h"
#include "ui/commands/board/DocMap.h"
#include "ui/commands/board/DocMapHint.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"

namespace controlboardtest {

namespace {

// Three level-1 headings, each with a body paragraph.
std::string OutlineRtf() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    rtf += std::string("\\pard\\outlinelevel0 ") + name + "\\par\n";
    rtf += std::string("\\pard ") + name + " text\\par\n";
  }
  return rtf + "}";
}

// The paragraph properties written for the paragraph of the text.
std::string PropertiesBefore(const std::string& rtf, const std::string& text) {
  const size_t at = rtf.find(text);
  if (at == std::string::npos) return {};
  const size_t pard = rtf.rfind("\\pard", at);
  return pard == std::string::npos ? std::string{} : rtf.substr(pard, at - pard);
}

TDocMap* ShownMap(TKdrSession& kdr) {
  kdr.Idle();
  TDocMap* map = GetDocMap();
  return map && map->Showing() ? map : nullptr;
}

// A left click in the middle of a row's text.
void ClickRow(TDocMap& map, int32_t row) {
  const TRect r = map.RowTextRect(row);
  const int32_t x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  map.MouseDown(TMouseButton::mbLeft, 0, x, y);
  map.MouseUp(TMouseButton::mbLeft, 0, x, y);
}

TEST(ControlBoard, HeadingsPaneNavigatesMovesAndRelevels) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/outline.rtf");
  WriteFileBytes(path, OutlineRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    if (!ViewOptions.ControlBoard[0]) {
      ASSERT_TRUE(kdr.ClickMenu(cmdControlBoard));
    }
    TDocMap* map = ShownMap(kdr);
    ASSERT_NE(map, nullptr) << "View > Control Board shows the Headings pane";
    ASSERT_NE(map->List(), nullptr);
    ASSERT_EQ(map->Rows().size(), 3u);
    EXPECT_EQ(map->List()->Items[0].Text, u"Alpha");
    EXPECT_EQ(map->List()->Items[2].Text, u"Gamma");

    // A click on the third heading puts the caret at its start.
    TDoc& doc = *kdr.ActiveDoc();
    ClickRow(*map, 2);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 4);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 0);

    // Dragged above the first: Gamma goes first with its text.
    const TRect third = map->RowTextRect(2);
    const int32_t x = third.Left + 4;
    map->MouseDown(TMouseButton::mbLeft, 0, x, third.Top + 3);
    map->MouseMove(ssLeft, x, third.Top - map->RowHeight());
    map->MouseMove(ssLeft, x, map->RowTextRect(0).Top + 1);
    map->MouseUp(TMouseButton::mbLeft, 0, x, map->RowTextRect(0).Top + 1);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "Gamma\r\nGamma text\r\nAlpha\r\nAlpha text\r\nBeta\r\nBeta text");
    EXPECT_EQ(map->List()->Items[0].Text, u"Gamma");

    // Demoting Beta makes it a level-2 heading.
    ClickRow(*map, 2);
    kdr.Idle();
    ASSERT_TRUE(IsCommandEnabled(cmdDemoteHeadings));
    kdr.Command(cmdDemoteHeadings);
    kdr.Idle();
    EXPECT_EQ(map->List()->Items[2].Level, 1);
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("Gamma"), std::string::npos);
    EXPECT_LT(saved.find("Gamma"), saved.find("Alpha")) << "the moved heading is saved first";
    EXPECT_NE(PropertiesBefore(saved, "Beta").find("\\outlinelevel1"), std::string::npos);
    EXPECT_NE(PropertiesBefore(saved, "Alpha").find("\\outlinelevel0"), std::string::npos);

    // Undo takes back the demotion, then the move.
    kdr.Command(cmdUndo);
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(doc), "Alpha\r\nAlpha text\r\nBeta\r\nBeta text\r\nGamma\r\nGamma text");
    kdr.Answer({7});
  }));
}

TEST(ControlBoard, SideAndWidthSurviveARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/outline.rtf");
  WriteFileBytes(path, OutlineRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    if (!ViewOptions.ControlBoard[0]) kdr.Command(cmdControlBoard);
    kdr.Command(cmdBoardRight);
    kdr.Idle();
    TControlBoard* board = GetControlBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->Visible());
    EXPECT_GT(board->Left(), kdr.Main().ClientWidth() / 2) << "the board stands at the right edge";
    // The inner edge dragged 40 pixels into the window.
    const int32_t y = board->Height() / 2;
    board->MouseDown(TMouseButton::mbLeft, 0, 1, y);
    board->MouseMove(ssLeft, -39, y);
    board->MouseUp(TMouseButton::mbLeft, 0, -39, y);
    kdr.Idle();
    EXPECT_EQ(board->Width(), ControlBoardMinWidth() + 40);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TControlBoard* board = GetControlBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->Visible());
    EXPECT_EQ(ViewOptions.ControlBoard[1], cbRight);
    EXPECT_EQ(board->Width(), ControlBoardMinWidth() + 40);
    EXPECT_GT(board->Left(), kdr.Main().ClientWidth() / 2);
  }));
}

// The board's help button opens the board's help page and names itself
// after the help command; the settings and close buttons keep their places.
TEST(ControlBoard, TheHelpButtonOpensTheBoardsHelpPage) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/outline.rtf");
  WriteFileBytes(path, OutlineRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    if (!ViewOptions.ControlBoard[0]) kdr.Command(cmdControlBoard);
    kdr.Idle();
    TControlBoard* board = GetControlBoard();
    ASSERT_NE(board, nullptr);
    const TRect settings = board->SettingsButtonRect(), help = board->HelpButtonRect(),
                close = board->CloseButtonRect();
    EXPECT_LT(settings.Right, help.Left);
    EXPECT_LT(help.Right, close.Left);
    TRect bound{};
    EXPECT_EQ(board->HintAt((help.Left + help.Right) / 2, (help.Top + help.Bottom) / 2, bound), "Help");
    TShellScript& shell = TShellScript::Instance();
    shell.Begin({true});
    board->MouseDown(TMouseButton::mbLeft, 0, (help.Left + help.Right) / 2, (help.Top + help.Bottom) / 2);
    board->MouseUp(TMouseButton::mbLeft, 0, (help.Left + help.Right) / 2, (help.Top + help.Bottom) / 2);
    kdr.Idle();
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].Action, TShellAction::saOpenUrl);
    EXPECT_NE(shell.Requests()[0].Target.find("control_board.htm"), std::string::npos) << shell.Requests()[0].Target;
    shell.End();
    EXPECT_TRUE(board->Visible()) << "the help button does not close the board";
  }));
}

// Many headings, one far too wide for the pane: the map scrolls with its
// bar and the wheel, shows the cut-off heading whole over its row, and a
// level drag shows the level it would give.
TEST(ControlBoard, TheHeadingsPaneScrollsAndShowsItsHints) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long-outline.rtf");
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
  const std::string wide = "A heading whose title is far wider than the narrow pane of the board";
  for (int i = 0; i < 60; ++i) {
    rtf += "\\pard\\outlinelevel0 " + (i == 0 ? wide : "Heading " + std::to_string(i)) + "\\par\n";
    rtf += "\\pard\\outlinelevel1 Sub " + std::to_string(i) + "\\par\n";
  }
  WriteFileBytes(path, rtf + "}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    if (!ViewOptions.ControlBoard[0]) kdr.Command(cmdControlBoard);
    TDocMap* map = ShownMap(kdr);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Rows().size(), 120u);
    ASSERT_TRUE(map->VertBar()->Visible()) << "120 rows need the vertical bar";
    EXPECT_TRUE(map->HorzBar()->Visible()) << "the wide heading needs the horizontal one";

    // The wide heading shows whole over its row while the pointer is on it.
    const TRect first = map->RowTextRect(0);
    SimulateMouseMove(map, first.Left + 5, (first.Top + first.Bottom) / 2);
    kdr.Idle();
    ASSERT_NE(map->CutOffHint(), nullptr);
    EXPECT_TRUE(map->CutOffHint()->Visible());
    EXPECT_EQ(map->CutOffHint()->Text(), Utf8ToUtf16(wide));
    const TRect second = map->RowTextRect(1);
    SimulateMouseMove(map, second.Left + 2, (second.Top + second.Bottom) / 2);
    kdr.Idle();
    EXPECT_FALSE(map->CutOffHint()->Visible()) << "a heading that fits shows none";

    // The wheel and the bar scroll the rows.
    map->MouseWheel(0, -120, TPoint{});
    EXPECT_EQ(map->List()->TopRow, 3);
    EXPECT_EQ(map->VertBar()->Position, 3);
    map->VertBar()->SetPosition(10);
    EXPECT_EQ(map->List()->TopRow, 10);
    EXPECT_EQ(map->RowAt(map->RowTextRect(10).Top + 1), 10);

    // A level drag of a level-2 heading to the left: "Level 1" below it.
    const TRect sub = map->RowTextRect(11);
    ASSERT_EQ(map->List()->Items[11].Level, 1);
    const int32_t step = sub.Left - map->RowTextRect(10).Left;
    const int32_t y = (sub.Top + sub.Bottom) / 2;
    map->MouseDown(TMouseButton::mbLeft, 0, sub.Left + 4, y);
    map->MouseMove(ssLeft, sub.Left + 4 - step, y);
    ASSERT_NE(map->LevelHint(), nullptr);
    EXPECT_TRUE(map->LevelHint()->Visible());
    EXPECT_EQ(map->LevelHint()->Caption(), "Level 1");
    // Back where it started and released: the hint goes, nothing changes.
    map->MouseMove(ssLeft, sub.Left + 4, y);
    EXPECT_EQ(map->LevelHint()->Caption(), "Level 2");
    map->MouseUp(TMouseButton::mbLeft, 0, sub.Left + 4, y);
    EXPECT_FALSE(map->LevelHint()->Visible());
    EXPECT_EQ(map->List()->Items[11].Level, 1);
    kdr.Idle();
  }));
}

}  // namespace

}  // namespace controlboardtest
