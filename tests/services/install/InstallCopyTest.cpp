// Installing a copy of the program into a temporary folder: the steps of
// both directions, the worker with its questions, and the destination.
#include "services/install/InstallCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/forms/MessageBoxes.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct InstallCopyTest : ::testing::Test {
  TTempFolders Folders;
  void TearDown() override { TMessageBoxScript::Instance().End(); }

  // Runs the worker to its end, answering its questions here.
  uint8_t RunToEnd(TInstallWorker& worker) {
    worker.Start();
    uint8_t state = wsRunning;
    while ((state = worker.Poll()) != wsDone && state != wsFailed) std::this_thread::yield();
    worker.Wait();
    return state;
  }
};

TEST_F(InstallCopyTest, PortableCopyGetsProgramUserDataSystemDataAndSettings) {
  TInstallSources from;
  from.ProgramFolder = Folders.Path("opt/Kestrane/");
  from.ProgramFile = from.ProgramFolder + "kdr";
  from.UserData = Folders.Path("Documents/Kestrane/");
  from.UserAppData = Folders.Path("share/Kestrane/");
  from.SettingsFile = Folders.Path("tmp/settings.ini");
  WriteFile(from.ProgramFile, "program");
  WriteFile(from.UserData + "Templates/Normal.rtf", "normal");
  WriteFile(from.UserData + "Address Books/Friends.txt", "book");
  WriteFile(from.UserAppData + "kdr.dat", "sysdata");
  WriteFile(from.SettingsFile, "[General]");
  const std::string dest = Folders.Path("usb/Kestrane");
  TInstallWorker worker(PlanPortableCopy(from, dest));
  ASSERT_EQ(RunToEnd(worker), wsDone);
  EXPECT_EQ(worker.Copied(), worker.StepCount());
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_EQ(ReadAll(dest + "/Templates/Normal.rtf"), "normal");
  EXPECT_EQ(ReadAll(dest + "/Address Books/Friends.txt"), "book");
  EXPECT_EQ(ReadAll(dest + "/kdr.dat"), "sysdata");
  EXPECT_EQ(ReadAll(dest + "/Kestrane.ini"), "[General]");
}

TEST_F(InstallCopyTest, InstalledCopyLeavesTempProgramAndSystemDataOutOfTheUserData) {
  TInstallSources from;
  from.ProgramFolder = Folders.Path("usb/Kestrane/");
  from.ProgramFile = from.ProgramFolder + "kdr";
  WriteFile(from.ProgramFile, "program");
  WriteFile(from.ProgramFolder + "kdr.dat", "sysdata");
  WriteFile(from.ProgramFolder + "Kestrane.ini", "settings");
  WriteFile(from.ProgramFolder + "Temp/~Kst1.tmp", "temp");
  WriteFile(from.ProgramFolder + "Templates/Normal.rtf", "normal");
  const std::string dest = Folders.Path("opt/Kestrane"), data = Folders.Path("Documents/Kestrane"),
                    sys = Folders.Path("share/Kestrane");
  TInstallWorker worker(PlanInstalledCopy(from, dest, data, sys));
  ASSERT_EQ(RunToEnd(worker), wsDone);
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_EQ(ReadAll(sys + "/kdr.dat"), "sysdata");
  EXPECT_EQ(ReadAll(data + "/Kestrane.ini"), "settings");
  EXPECT_EQ(ReadAll(data + "/Templates/Normal.rtf"), "normal");
  EXPECT_FALSE(fs::exists(data + "/Temp"));
  EXPECT_FALSE(fs::exists(data + "/kdr"));
  EXPECT_FALSE(fs::exists(data + "/kdr.dat"));
}

TEST_F(InstallCopyTest, FailedCopyIsSkippedOnIgnoreAndEndsOnAbort) {
  // A folder where a file is to go cannot be written over.
  WriteFile(Folders.Path("src/a"), "a");
  WriteFile(Folders.Path("src/b"), "b");
  WriteFile(Folders.Path("src/c"), "c");
  fs::create_directories(Folders.Path("dst/b/blocked"));
  TInstallPlan plan;
  for (const char* name : {"a", "b", "c"}) plan.QueueCopyFile(Folders.Path("src/") + name, Folders.Path("dst/"));
  {
    TMessageBoxScript::Instance().Begin({idIgnore});
    TInstallWorker worker(plan);
    ASSERT_EQ(RunToEnd(worker), wsDone);
    EXPECT_EQ(ReadAll(Folders.Path("dst/c")), "c");
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Buttons, uint32_t{mbAbort | mbRetry | mbIgnore});
  }
  fs::remove(Folders.Path("dst/a"));
  fs::remove(Folders.Path("dst/c"));
  {
    TMessageBoxScript::Instance().Begin({idAbort});
    TInstallWorker worker(plan);
    ASSERT_EQ(RunToEnd(worker), wsFailed);
    EXPECT_EQ(ReadAll(Folders.Path("dst/a")), "a");  // copied files stay
    EXPECT_FALSE(fs::exists(Folders.Path("dst/c")));
  }
}

TEST_F(InstallCopyTest, DestinationIsNormalised) {
  const std::string programFiles = ProgramFilesFolder();
  struct TCase {
    std::string Typed, Expected;
  };
  const TCase cases[] = {
      {"  /media/usb/Kestrane/ ", "/media/usb/Kestrane"},
      {"/media/usb/../usb2/K", "/media/usb2/K"},
      {"", programFiles + "/Kestrane"},
      {"relative/folder", programFiles + "/Kestrane"},
      {"/", "/Kestrane"},
      {programFiles + "/", programFiles + "/Kestrane"},
  };
  for (const TCase& c : cases) EXPECT_EQ(NormalizeInstallDestination(c.Typed), c.Expected) << c.Typed;
}

}  // namespace
