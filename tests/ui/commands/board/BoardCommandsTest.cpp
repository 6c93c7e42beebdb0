// The board commands through the command manager: a pane nobody registered
// is not available and never becomes a board's active pane; the panel
// items of registered panes run; without a shown map the heading commands
// are disabled.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/board/BoardParts.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

class BoardCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandState();
    RegisterMainCommandHost();
    InstallCommandFamilies();
    RegisterControlBoardParts();
    Saved = ViewOptions;
    ViewOptions.ControlBoard[0] = 1;
    ViewOptions.ControlBoard[1] = cbLeft;
    ViewOptions.DisCBTabs = ViewOptions.CBTabs2 = ViewOptions.CBTab = 0;
  }
  void TearDown() override {
    ViewOptions = Saved;
    UnregisterControlBoardParts();
    UninstallCommandFamilies();
    UnregisterMainCommandHost();
    ResetCommandState();
  }
  TViewOptions Saved;
};

TEST_F(BoardCommands, UnregisteredPanesAreNotAvailableAndNeverActive) {
  EXPECT_TRUE(IsCommandEnabled(cmdFirstBoardPane)) << "Headings is registered";
  EXPECT_FALSE(IsCommandEnabled(cmdBookmarks));
  EXPECT_EQ(GetCommandManager().GetUnavailableReasonText(), "it is not available in this version of the program");
  EXPECT_FALSE(IsCommandEnabled(6452));
  // Asked for before a board exists, a pane waits as the board's active
  // pane; one nobody registered is not taken.
  ASSERT_EQ(GetControlBoard(), nullptr);
  ShowControlBoardPane(1);
  EXPECT_EQ(BoardActivePane(ViewOptions, 0), 0);
  RegisterBoardPane(1, [](TWinControl*) { return std::unique_ptr<TBoardPane>(); });
  EXPECT_TRUE(IsCommandEnabled(cmdBookmarks));
  ShowControlBoardPane(1);
  EXPECT_EQ(BoardActivePane(ViewOptions, 0), 1);
  UnregisterBoardPane(1);
}

TEST_F(BoardCommands, PanelItemsAndPositionsRunThroughTheManager) {
  ExecuteCommand(cmdFirstBoardPane);
  EXPECT_EQ(ViewOptions.DisCBTabs, 1u) << "Headings switched off";
  EXPECT_EQ(BoardActivePane(ViewOptions, 0), 10);
  ExecuteCommand(cmdFirstBoardPane);
  EXPECT_EQ(ViewOptions.DisCBTabs, 0u);
  EXPECT_EQ(BoardActivePane(ViewOptions, 0), 0);
  ExecuteCommand(cmdBoardRight);
  EXPECT_EQ(ViewOptions.ControlBoard[1], cbRight);
  EXPECT_FALSE(IsCommandEnabled(cmdSwapBoards));
  // No map is shown: the heading commands wait for it.
  EXPECT_FALSE(IsCommandEnabled(cmdDemoteHeadings));
  EXPECT_FALSE(DocMapShown());
}

// A pane that counts the colour operations it is given.
class TColourCountingPane : public TBoardPane {
 public:
  TColourCountingPane(TWinControl* host, int* count) : FPanel(new TPanel(host)), FCount(count) {
    FPanel->SetParent(host);
  }
  TControl* Control() override { return FPanel; }
  void Refresh() override {}
  void UpdateColors() override { ++*FCount; }

 private:
  TPanel* FPanel;
  int* FCount;
};

// Every board layout gives each pane made so far the colours of the colour
// mode; after a change of colour mode the active pane's preview (Styles)
// is repainted as well, and a pane without a preview is not.
TEST_F(BoardCommands, PanesTakeTheColoursAfterEveryLayoutAndTheActivePreviewRepaints) {
  int styles = 0, sections = 0;
  RegisterBoardPane(4, [&styles](TWinControl* host) { return std::make_unique<TColourCountingPane>(host, &styles); });
  RegisterBoardPane(3,
                    [&sections](TWinControl* host) { return std::make_unique<TColourCountingPane>(host, &sections); });
  {
    TControlBoard board(nullptr, 0);
    board.SetBounds(0, 0, 300, 600);
    board.ShowPane(3);
    board.ShowPane(4);
    ASSERT_NE(ExistingBoardPane(3), nullptr);
    ASSERT_NE(ExistingBoardPane(4), nullptr);
    ASSERT_EQ(BoardActivePane(ViewOptions, 0), 4);
    const int stylesBefore = styles, sectionsBefore = sections;
    board.Arrange();
    EXPECT_EQ(styles, stylesBefore + 1);
    EXPECT_EQ(sections, sectionsBefore + 1);
    ApplyColorsToControlBoards();
    EXPECT_EQ(styles, stylesBefore + 3) << "laid out, then its preview repainted";
    EXPECT_EQ(sections, sectionsBefore + 2) << "laid out only";
  }
  UnregisterBoardPane(4);
  UnregisterBoardPane(3);
}

}  // namespace
