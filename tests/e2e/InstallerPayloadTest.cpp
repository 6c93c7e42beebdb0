// The built installer, run silently by a normal user, and the copy of kdr
// it installs: the templates and clips reach the user's folders at the
// first start, and the uninstallation takes the program, the shared data
// and the launchers away again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/Folders.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace installerpayloadtest {

namespace fs = std::filesystem;

namespace {

constexpr int32_t idOK = 1, idYes = 6;

TEST(InstallerPayload, SilentInstallFirstStartAndUninstall) {
  const std::string installer = BuildDir() + "/app/kestrane4en";
  if (!fs::exists(installer)) GTEST_SKIP() << "kestrane4en is not built";
  TTempFolders tmp;
  // Both programs find their folders from the environment alone, as for a
  // user: the installed kdr is the program, the documents and the desktop
  // are those of the home folder.
  for (TSpecialFolder f : {TSpecialFolder::sfProgram, TSpecialFolder::sfDocuments, TSpecialFolder::sfDesktop})
    SetSpecialFolderOverride(f, "");
  for (const char* d : {"home", "data", "config", "runtime", "temp"}) fs::create_directories(tmp.Path(d));
  ::chmod(tmp.Path("runtime").c_str(), 0700);
  // The system's shared data folder cannot be used by this user: here a
  // file stands where it would be, which stops root as well.
  fs::remove_all(tmp.Path("common"));
  WriteFileBytes(tmp.Path("common"), "no folder");
  ASSERT_TRUE(RunProgramAndWait(
      "/usr/bin/env",
      {"-i", "HOME=" + tmp.Path("home"), "XDG_DATA_HOME=" + tmp.Path("data"), "XDG_CONFIG_HOME=" + tmp.Path("config"),
       "XDG_DATA_DIRS=" + tmp.Path("common"), "XDG_RUNTIME_DIR=" + tmp.Path("runtime"), "TMPDIR=" + tmp.Path("temp"),
       "QT_QPA_PLATFORM=offscreen", installer, "-S"}));
  const std::string program = tmp.Path("home/.local/opt/Kestrane/");
  const std::string shared = tmp.Path("home/Documents/Kestrane/");
  const std::string menuEntry = tmp.Path("data/applications/Kestrane Word Processor.desktop");
  const std::string desktopEntry = tmp.Path("home/Desktop/Kestrane Word Processor.desktop");
  ASSERT_TRUE(fs::exists(program + "kdr"));
  EXPECT_TRUE(fs::exists(program + "kdr-network.so"));
  ASSERT_TRUE(fs::exists(shared + "Hidden/install_stamp"));
  EXPECT_TRUE(fs::exists(menuEntry));
  EXPECT_TRUE(fs::exists(desktopEntry));
  const std::string updateLog = ReadFileBytes(shared + "Update.log");
  EXPECT_NE(updateLog.find(shared + "Public/Templates/Letters/Business Letter.rtf\t!"), std::string::npos) << updateLog;

  // The first start of the installed copy finds the installation's stamp
  // in the same folder the installer chose and copies the files over.
  TKdrRunOptions start;
  start.Program = program + "kdr";
  EXPECT_TRUE(RunKdr(tmp, start, [&](TKdrSession&) {
    EXPECT_TRUE(fs::exists(shared + "Templates/Letters/Business Letter.rtf"));
    EXPECT_TRUE(fs::exists(shared + "Clip Library/Closings/Best regards.txt"));
    EXPECT_TRUE(fs::exists(shared + "Clip Library/Images/Signs/Stop.png"));
  }));
  // The block is consumed: the user's stamp is the installation's.
  EXPECT_EQ(ReadFileBytes(tmp.Path("data/Kestrane/install_stamp")), ReadFileBytes(shared + "Hidden/install_stamp"));
  // The file-type entry is for opening files only, not a second menu entry.
  const std::string fileTypes = ReadFileBytes(tmp.Path("data/applications/kestrane-kdr.desktop"));
  EXPECT_NE(fileTypes.find("NoDisplay=true\n"), std::string::npos) << fileTypes;

  // Uninstalling, answered Yes.
  TKdrRunOptions uninstall;
  uninstall.Program = program + "kdr";
  uninstall.Args = {"-ui"};
  uninstall.StartupAnswers = {idYes, idOK};
  uninstall.ScenarioRuns = false;
  EXPECT_TRUE(RunKdr(tmp, uninstall, [](TKdrSession&) {}));
  EXPECT_FALSE(fs::exists(program));
  EXPECT_FALSE(fs::exists(tmp.Path("home/.local/opt")));
  EXPECT_FALSE(fs::exists(shared + "Hidden"));
  EXPECT_FALSE(fs::exists(shared + "Public"));
  EXPECT_FALSE(fs::exists(shared + "Update.log"));
  EXPECT_FALSE(fs::exists(menuEntry));
  EXPECT_FALSE(fs::exists(desktopEntry));
  EXPECT_FALSE(fs::exists(tmp.Path("data/applications")));  // made by the installer, empty again
  // The user's own copies stay: they are the user's data now.
  EXPECT_TRUE(fs::exists(shared + "Templates/Letters/Business Letter.rtf"));
}

}  // namespace

}  // namespace installerpayloadtest
