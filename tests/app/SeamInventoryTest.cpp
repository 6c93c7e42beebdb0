// The seam inventory: every upward seam that the program leaves at its
// do-nothing default, once kdr's parts are registered and the program has
// started, is listed in SeamInventory.txt with the subsystem that will fill
// it.  When a subsystem fills a seam, its line goes; a new seam that stays
// empty gets a line.  A seam registers itself with KST_SEAM
// (foundation/seams/SeamRegistry.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/kdr/ProgramParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/startup/Startup.h"
#include "foundation/files/Processes.h"
#include "platform/input/App.h"
#include "tests/support/FolderFixture.h"

namespace {

using TNames = std::vector<std::string>;

// Reads the seams while the program runs, then ends its message loop.
class TSeamReader : public TMessageTarget {
 public:
  void WndProc(TMessage& m) override {
    if (m.Msg != WM_USER) return;
    AtDefault = SeamsAtDefault();
    Read = true;
    Application->Terminate();
  }
  TNames AtDefault;
  bool Read = false;
};

// The inventory file: "<seam> <subsystem>" lines, sorted by seam; lines
// beginning with "#" are comments.
struct TInventory {
  std::map<std::string, std::string> Subsystems;
  TNames Problems;
};

TInventory ReadInventory(const std::string& path) {
  TInventory inv;
  std::ifstream f(path);
  if (!f) inv.Problems.push_back("cannot read " + path);
  std::string line, previous;
  for (int n = 1; std::getline(f, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string seam, subsystem, extra;
    fields >> seam >> subsystem >> extra;
    if (seam.empty() || subsystem.empty() || !extra.empty())
      inv.Problems.push_back("line " + std::to_string(n) + " is not \"<seam> <subsystem>\": " + line);
    else if (seam <= previous)
      inv.Problems.push_back("line " + std::to_string(n) + " is out of order or repeated: " + seam);
    inv.Subsystems[seam] = subsystem;
    previous = seam;
  }
  return inv;
}

struct SeamInventory : TFolderFixture {
  void TearDown() override {
    ResetProgramHooks();
    ResetStartupTables();
    ClearPendingProgram();
    ParseCommandLine({"kdr"});
    SettingsSwitches() = TSettingsSwitches();
    CloseSettingsStorage();
    InitSettingsObjects();
    Application->Title = "";
    Application->CancelTerminate();
    TFolderFixture::TearDown();
  }
};

TEST_F(SeamInventory, ListsEverySeamTheProgramLeavesEmpty) {
  RegisterProgramParts();
  // The tables and hooks as kdr fills them; the hook this test takes over
  // is judged from here.
  const TNames registered = SeamsAtDefault();
  const std::string takenOver = "ProgramHooks.RegisterAppHotKeys";

  TSeamReader reader;
  TProgramHooks& h = ProgramHooks();
  h.RegisterAppHotKeys = [&reader, own = h.RegisterAppHotKeys] {
    if (own) own();
    // Read once everything queued at start-up was handled.
    PostMessage(reader.Handle(), WM_USER);
  };
  ASSERT_EQ(RunProgram({"kdr"}), 0);
  ASSERT_TRUE(reader.Read);

  TNames empty = reader.AtDefault;
  std::erase(empty, takenOver);
  if (std::find(registered.begin(), registered.end(), takenOver) != registered.end()) empty.push_back(takenOver);
  std::sort(empty.begin(), empty.end());

  const std::string file = SourceDir() + "/tests/app/SeamInventory.txt";
  const TInventory inventory = ReadInventory(file);
  EXPECT_TRUE(inventory.Problems.empty()) << ::testing::PrintToString(inventory.Problems);
  for (const std::string& seam : empty)
    EXPECT_TRUE(inventory.Subsystems.count(seam)) << seam << " is still at its do-nothing default: add the line \""
                                                  << seam << " <subsystem that will fill it>\" to " << file;
  for (const auto& [seam, subsystem] : inventory.Subsystems)
    EXPECT_TRUE(std::binary_search(empty.begin(), empty.end(), seam))
        << seam << " (" << subsystem << ") is filled now or no longer exists: remove its line from " << file;
}

}  // namespace
