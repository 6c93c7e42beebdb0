// Every command the menus, the toolbars and the menu item rules offer is run
// by one of kdr's registered executors or opens a submenu, over the real
// resources and the parts kdr registers.
#include <gtest/gtest.h>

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

TEST_F(CommandCoverage, EveryOfferedCommandRunsOrOpensASubmenu) {
  const std::vector<std::string> faults = FindCommandCoverageFaults();
  std::string list;
  for (const std::string& f : faults) list += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << "commands that nothing runs:" << list;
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
