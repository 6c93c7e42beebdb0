// Every command the menus, the toolbars and the menu item rules offer is run
// by one of kdr's registered executors or opens a submenu, over the real
// resources and the parts kdr registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kdr/ProgramParts.h"
#include "foundation/CommandIds.h"
#include "foundation/startup/Startup.h"
#include "ui/commands/manager/CommandExecutors.h"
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

// An executor that owns one id whatever the state and runs it in none.
class TOwnerOnly : public TCommandExecutor {
 public:
  explicit TOwnerOnly(TCommandId id) : FId(id) {}
  bool Owns(TCommandId id) const override { return id == FId; }
  bool Handles(TCommandId) const override { return false; }
  void Execute(TCommandId, const void*) override {}

 private:
  TCommandId FId;
};

TEST_F(CommandCoverage, EveryOfferedCommandRunsOrOpensASubmenu) {
  // With no document open: the commands that need one (Header & Footer,
  // Save as Web Page) count by the executors that own them.
  const std::vector<std::string> faults = FindCommandCoverageFaults();
  EXPECT_TRUE(faults.empty()) << "commands that nothing runs:" << ::testing::PrintToString(faults);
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
  // Marked in the table as no command: the recent documents' place, the
  // label of the spelling menu; a separator's id marks a place.
  EXPECT_FALSE(Names(faults, cmdRecentDocsStart, "")) << ::testing::PrintToString(faults);
  EXPECT_FALSE(Names(faults, cmdNoSuggestions, "")) << ::testing::PrintToString(faults);
  EXPECT_FALSE(Names(faults, cmdSuggestionsEnd, "")) << ::testing::PrintToString(faults);
  SetMenuItemRule(kNoSuchSubmenu, nullptr);
}

TEST_F(CommandCoverage, CountsOwnersAndRefusesAnOwnedMarkedId) {
  UninstallCommandFamilies();
  // An executor that owns New runs it in no state now: New is covered.
  TOwnerOnly news(cmdNew), recent(cmdRecentDocsStart);
  RegisterCommandExecutor(&news);
  // The table marks the recent documents' place as no command: an executor
  // that owns it is a fault.
  RegisterCommandExecutor(&recent);
  const std::vector<std::string> faults = FindCommandCoverageFaults();
  UnregisterCommandExecutor(&recent);
  UnregisterCommandExecutor(&news);
  EXPECT_FALSE(Names(faults, cmdNew, "")) << ::testing::PrintToString(faults);
  EXPECT_TRUE(Names(faults, cmdRecentDocsStart, "marks it as no command")) << ::testing::PrintToString(faults);
}

}  // namespace
