// Edit Quick Tables: the board and its Clip Library pane are brought up by
// the board's own commands as needed, the pane lands on the "Tables" folder
// (made when the library had none) and the user is told where quick tables
// live.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/cliplibrary/QuickTables.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/menus/CommandCalls.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kClipLibraryPane = 10;

// Records the commands run instead of running them.
class TRecordingCalls : public TCommandCalls {
 public:
  void Execute(TCommandId id) override { Run.push_back(id); }
  std::vector<TCommandId> Run;
};

class QuickTables : public testing::Test {
 protected:
  void SetUp() override {
    SavedView = ViewOptions;
    SavedClips = ClipLibraryOptions;
    ClipLibraryOptions.RecentClip.clear();
    Root = Folders.Path("Clip Library/");
    FreeClipLibrary();
    GetClipLibrary().RootOverride = Root;
    Registered = IsBoardPaneRegistered(kClipLibraryPane);
    if (!Registered) RegisterClipLibraryPane();
    SetCommandCalls(&Calls);
    TMessageBoxScript::Instance().Begin({1});
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    SetCommandCalls(nullptr);
    if (!Registered) UnregisterClipLibraryPane();
    FreeClipLibrary();
    PendingWork(pwClipLibraryRescan) = 0;
    PendingWork(pwClipLibraryFolders) = 0;
    ClipLibraryOptions = SavedClips;
    ViewOptions = SavedView;
  }
  TTempFolders Folders;
  std::string Root;
  TRecordingCalls Calls;
  TViewOptions SavedView;
  TClipLibraryOptions SavedClips;
  bool Registered = false;
};

// The board's commands run only for what is missing: the board when it is
// hidden, the pane's switch when the pane is off; a pane that is on is
// made the board's pane directly.
TEST_F(QuickTables, BringsUpTheBoardAndThePaneOnlyWhereNeeded) {
  struct TCase {
    const char* Name;
    uint8_t Shown;
    bool PaneOff;
    std::vector<TCommandId> Expected;
  };
  for (const TCase& c : {TCase{"hidden board", 0, false, {cmdControlBoard}}, TCase{"shown board", 1, false, {}},
                         TCase{"pane switched off", 1, true, {cmdFirstBoardPane + kClipLibraryPane}},
                         TCase{"both", 0, true, {cmdControlBoard, cmdFirstBoardPane + kClipLibraryPane}}}) {
    ViewOptions.ControlBoard[0] = c.Shown;
    ViewOptions.ControlBoard[1] = cbLeft;
    ViewOptions.DisCBTabs = c.PaneOff ? 1u << kClipLibraryPane : 0;
    ViewOptions.CBTabs2 = 0;
    SetBoardActivePane(ViewOptions, 0, 0);
    Calls.Run.clear();
    TMessageBoxScript::Instance().Begin({1});
    ShowQuickTables();
    EXPECT_EQ(Calls.Run, c.Expected) << c.Name;
    if (!c.PaneOff) {
      EXPECT_EQ(BoardActivePane(ViewOptions, 0), kClipLibraryPane) << c.Name;
    }
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u) << c.Name;
  }
}

// The pane shows the "Tables" folder with its clips; a library without the
// folder gets it, so the user stands where a new table is filed.
TEST_F(QuickTables, ThePaneLandsOnTheTablesFolderMadeWhenMissing) {
  ViewOptions.ControlBoard[0] = 1;
  fs::create_directories(Root + "Texts");
  std::ofstream(Root + "Texts/letter.rtf") << "{\\rtf1 x}";
  auto panel = std::make_unique<TClipLibPanel>(nullptr);
  panel->SetBounds(0, 0, 260, 600);
  panel->Refresh();
  ASSERT_NE(panel->CurrentFolder(), Root + "Tables/");

  ShowQuickTables();
  EXPECT_TRUE(fs::is_directory(Root + "Tables"));
  EXPECT_EQ(panel->CurrentFolder(), QuickTablesFolder());
  EXPECT_EQ(QuickTablesFolder(), Root + "Tables/");
  const std::vector<TShownMessage>& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text,
            "Quick Tables are stored under the \"Tables\" folder of the Clip Library. They can be inserted directly "
            "from the Clip Library panel. Quick Tables can be also edited as any other clip of the Clip Library.");

  // With tables in it the folder's clips are listed.
  std::ofstream(Root + "Tables/Prices.rtf") << "{\\rtf1 x}";
  RequestClipLibraryRescan(true);
  panel->Refresh();
  (void)panel->ChooseFolder(Root + "Texts/");
  TMessageBoxScript::Instance().Begin({1});
  ShowQuickTables();
  EXPECT_EQ(panel->CurrentFolder(), Root + "Tables/");
  EXPECT_EQ(panel->ListedClips(), std::vector<std::string>{"Prices.rtf"});
}

}  // namespace
