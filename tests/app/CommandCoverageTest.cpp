// Every command the menus, the toolbars and the menu item rules offer is run
// by one of kdr's registered executors or opens a submenu, over the real
// resources and the parts kdr registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/kdr/ProgramParts.h"
#include "foundation/CommandIds.h"
#include "foundation/startup/Startup.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/menus/CommandCoverage.h"
#include "ui/commands/menus/MenuRefresh.h"

namespace {

struct CommandCoverage : ::testing::Test {
  void SetUp() override { RegisterProgramParts(); }
  void TearDown() override {
    InstallCommandFamilies();
    ResetProgramHooks();
    ResetStartupTables();
  }
  static bool Names(const std::vector<std::string>& faults, int32_t id, const std::string& text) {
    const std::string start = std::to_string(id) + " (";
    for (const std::string& f : faults)
      if (f.rfind(start, 0) == 0 && f.find(text) != std::string::npos) return true;
    return false;
  }
};

// The ids the check names today with only kdr's parts registered (before
// the start-up's own steps): dynamic-list placeholders, dialog-owned
// commands and executors that start-up registers later among them; each is
// to be mended or taught to the check, and its id then leaves this list.  A
// fault not listed here fails.
constexpr int32_t kKnownFaults[] = {230,  231,  240,  810,  812,  818,  820,   1250,  1300,  1302,  1500,
                                    1501, 1502, 1503, 1504, 1506, 1600, 3677,  3681,  6590,  6591,  7200,
                                    7300, 7340, 7350, 7400, 7401, 7410, 12601, 12602, 15643, 90300, 100070};

TEST_F(CommandCoverage, EveryOfferedCommandRunsOrOpensASubmenu) {
  std::string list;
  for (const std::string& f : FindCommandCoverageFaults()) {
    const int32_t id = std::stoi(f);
    if (std::find(std::begin(kKnownFaults), std::end(kKnownFaults), id) == std::end(kKnownFaults)) list += "\n  " + f;
  }
  EXPECT_TRUE(list.empty()) << "commands that nothing runs:" << list;
}

TEST_F(CommandCoverage, NamesTheCommandsNothingRuns) {
  // A rule for a command of a family whose executor is gone, and one for a
  // submenu id that no menu holds.
  constexpr int32_t kNoSuchSubmenu = 150999;
  SetMenuItemRule(kNoSuchSubmenu, [](TMenuItemRefresh&) {});
  UninstallCommandFamilies();
  const std::vector<std::string> faults = FindCommandCoverageFaults();
  EXPECT_TRUE(Names(faults, cmdNew, "menu MAIN")) << ::testing::PrintToString(faults);
  EXPECT_TRUE(Names(faults, cmdSave, "toolbar 0")) << ::testing::PrintToString(faults);
  EXPECT_TRUE(Names(faults, kNoSuchSubmenu, "no menu opens it")) << ::testing::PrintToString(faults);
  // Submenus need no executor: File > Favorites opens its list.
  EXPECT_FALSE(Names(faults, cmdFavorites, "")) << ::testing::PrintToString(faults);
  SetMenuItemRule(kNoSuchSubmenu, nullptr);
}

}  // namespace
