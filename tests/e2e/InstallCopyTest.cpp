// A portable copy of kdr in a temporary tree installs a non-portable copy
// of itself through Tools > Install as non-portable: the program, its
// system data, the user's documents and settings and a desktop entry.
// Tools > Factory Settings starts a test copy or restarts on defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/Processes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "platform/system/Shell.h"
#include "services/install/FactorySettings.h"
#include "services/install/InstallCopy.h"
#include "services/install/InstallDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

namespace installcopytest {

namespace fs = std::filesystem;

namespace {

constexpr int32_t idOK = 1;
constexpr int32_t kInstallCopy = 660;

TEST(InstallCopy, PortableCopyInstallsANonPortableCopy) {
  TTempFolders tmp;
  const std::string portable = tmp.Path("usb/Kestrane/");
  for (const char* folder : {"Templates", "Documents"}) fs::create_directories(portable + folder);
  fs::copy_file(BuildDir() + "/app/kdr", portable + "kdr");
  fs::copy_file(BuildDir() + "/app/kdr-network.so", portable + "kdr-network.so");
  WriteFileBytes(portable + "Kestrane.ini", "[General]\r\n");
  WriteFileBytes(portable + "kdr.dat", "");
  WriteFileBytes(portable + "Templates/Mine.rtf", MakeRtf({"My template."}));
  WriteFileBytes(portable + "Documents/Letter.rtf", MakeRtf({"Dear reader,"}));
  // The program finds its folder from its own file, as a user's copy does.
  SetSpecialFolderOverride(TSpecialFolder::sfProgram, "");
  TKdrRunOptions options;
  options.Program = portable + "kdr";
  const std::string dest = tmp.Path("home/Apps/Kestrane");
  EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
    ASSERT_TRUE(IsPortableCopy());
    ASSERT_NE(kdr.MenuItem(kInstallCopy), nullptr);
    std::string caption;
    TModalDriver driver;
    driver.Then([&] {
      TInstallToForm2* dialog = FindOpenForm<TInstallToForm2>();
      ASSERT_NE(dialog, nullptr);
      caption = dialog->Caption();
      SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);  // "Next >"
    });
    driver.Then([&] {
      TInstallToForm2* dialog = FindOpenForm<TInstallToForm2>();
      ASSERT_NE(dialog, nullptr);
      dialog->Destination()->SetCaption(dest);
      SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);  // "Install"
    });
    kdr.Answer({idOK, idOK});  // "will be installed to", then "successfully installed"
    ASSERT_TRUE(kdr.ClickMenu(kInstallCopy));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(caption, "Install as Non-Portable");
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Kestrane will be installed to " + dest + ".");
    EXPECT_NE(kdr.Shown()[1].Text.find("successfully installed to your PC"), std::string::npos);

    const std::string data = TInstallToForm2::InstalledDataFolder();
    EXPECT_TRUE(fs::exists(dest + "/kdr"));
    EXPECT_TRUE(fs::exists(dest + "/kdr-network.so"));
    EXPECT_TRUE(fs::exists(TInstallToForm2::InstalledSystemDataFolder() + "kdr.dat"));
    EXPECT_TRUE(fs::exists(data + "Templates/Mine.rtf"));
    EXPECT_TRUE(fs::exists(data + "Documents/Letter.rtf"));
    EXPECT_FALSE(fs::exists(data + "kdr"));
    EXPECT_FALSE(fs::exists(data + "kdr-network.so"));
    EXPECT_FALSE(fs::exists(data + "Temp"));
    const std::string settings = ReadFileBytes(data + "Kestrane.ini");
    EXPECT_NE(settings.find("[General]"), std::string::npos);
    EXPECT_EQ(settings.find("%%"), std::string::npos) << settings;
    const std::string entry =
        ReadFileBytes(GetSpecialFolder(TSpecialFolder::sfDesktop) + "Kestrane Word Processor.desktop");
    EXPECT_NE(entry.find("\nExec=\"" + dest + "/kdr\"\n"), std::string::npos) << entry;
  }));
  struct stat st {};
  ASSERT_EQ(::stat((dest + "/kdr").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the installed program can be run";
}

}  // namespace

namespace {

constexpr int32_t kFactorySettings = 647;
constexpr int32_t idYes = 6;

// Tools > Factory Settings...: the test copy starts with "-dls -dss"; a
// confirmed switch ends the program to restart on factory settings, and
// that restart writes the settings file anew.
TEST(FactorySettings, TestCopyAndTheRestartOnFactorySettings) {
  TTempFolders tmp;
  std::vector<std::string> restart;
  std::string settingsFile;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TShellScript& shell = TShellScript::Instance();
    shell.Begin();
    TModalDriver driver;
    driver.Then([&] {
      TFactSettingsForm* dialog = FindOpenForm<TFactSettingsForm>();
      ASSERT_NE(dialog, nullptr);
      SimulateClick(dialog->TestCopyButton(), 3, 3);
      dialog->SetModalResult(mrOk);  // "Close"
    });
    ASSERT_TRUE(kdr.ClickMenu(kFactorySettings));
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].Action, TShellAction::saStartProgram);
    EXPECT_EQ(shell.Requests()[0].Arguments, (std::vector<std::string>{"-dls", "-dss"}));
    shell.End();

    driver.Then([&] { SimulateClick(FindOpenForm<TFactSettingsForm>()->SwitchButton(), 3, 3); });
    kdr.Answer({idYes});
    ASSERT_TRUE(kdr.ClickMenu(kFactorySettings));
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Are you sure that you want to switch to factory settings of Kestrane?");
    EXPECT_TRUE(kdr.Ending());
    EXPECT_EQ(PendingProgram().Arguments, (std::vector<std::string>{"-dls", "-sfn", SettingsFilePath()}));
    // The scenario runs in a child process: the restart's arguments go to
    // the test through a file.
    std::string lines;
    for (const std::string& argument : PendingProgram().Arguments) lines += argument + "\n";
    WriteFileBytes(tmp.Path("restart.txt"), lines);
    ClearPendingProgram();  // the restart is made below
  }));
  std::istringstream lines(ReadFileBytes(tmp.Path("restart.txt")));
  for (std::string line; std::getline(lines, line);) restart.push_back(line);
  ASSERT_EQ(restart.size(), 3u);
  settingsFile = restart[2];
  // The user's settings, then the restart: it does not read them and
  // writes factory settings in their place when it ends.
  WriteFileBytes(settingsFile, "[General]\r\nFntScale=300\r\n");
  EXPECT_TRUE(RunKdr(tmp, restart, [&](TKdrSession&) { EXPECT_EQ(GeneralOptions.FntScale, 200); }));
  const std::string written = ReadFileBytes(settingsFile);
  EXPECT_NE(written.find("[General]"), std::string::npos);
  EXPECT_EQ(written.find("FntScale=300"), std::string::npos) << written;
}

}  // namespace

}  // namespace installcopytest
