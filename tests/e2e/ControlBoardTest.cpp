// The Control Board in the running program: shown from the View menu, its
// Headings pane lists the document's headings, a click there moves the
// caret, a drag moves a heading with its text, a demote changes the level
// that is saved; the board's side and width come back after a restart.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/Document.h"
#include "foundation/settings/Options.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/DocMap.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr int32_t cmdSave = 180, cmdUndo = 3840, cmdDemote = 6583;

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
    EXPECT_EQ(doc.Caret.Pos.Par, 4);
    EXPECT_EQ(doc.Caret.Pos.Offset, 0);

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
    ASSERT_TRUE(IsCommandEnabled(cmdDemote));
    kdr.Command(cmdDemote);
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

}  // namespace
