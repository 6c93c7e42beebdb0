// A portable copy of kdr in a temporary tree installs a non-portable copy
// of itself through Tools > Install as non-portable: the program, its
// system data, the user's documents and settings and a desktop entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "foundation/files/ProgramLocation.h"
#include "foundation/forms/DlgButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/install/InstallCopy.h"
#include "services/install/InstallDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t idOK = 1;
constexpr int32_t kInstallCopy = 660;

TEST(InstallCopy, PortableCopyInstallsANonPortableCopy) {
  TTempFolders tmp;
  const std::string portable = tmp.Path("usb/Kestrane/");
  fs::create_directories(portable);
  fs::copy_file(BuildDir() + "/app/kdr", portable + "kdr");
  WriteFileBytes(portable + "Kestrane.ini", "[General]\r\n");
  WriteFileBytes(portable + "Templates/Mine.rtf", MakeRtf({"My template."}));
  WriteFileBytes(portable + "Documents/Letter.rtf", MakeRtf({"Dear reader,"}));
  TKdrRunOptions options;
  options.Program = portable + "kdr";
  const std::string dest = tmp.Path("home/Apps/Kestrane");
  EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
    ASSERT_TRUE(IsPortableCopy());
    ASSERT_NE(kdr.MenuItem(kInstallCopy), nullptr);
    std::string caption;
    TModalDriver driver;
    driver.Then([&] {
      TInstallToForm2* dialog = TInstallToForm2::Running();
      ASSERT_NE(dialog, nullptr);
      caption = dialog->Caption();
      SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);  // "Next >"
    });
    driver.Then([&] {
      TInstallToForm2* dialog = TInstallToForm2::Running();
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
    EXPECT_TRUE(fs::exists(TInstallToForm2::InstalledSystemDataFolder() + "kdr.dat"));
    EXPECT_TRUE(fs::exists(data + "Templates/Mine.rtf"));
    EXPECT_TRUE(fs::exists(data + "Documents/Letter.rtf"));
    EXPECT_FALSE(fs::exists(data + "kdr"));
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
