/*
 * Checks file system and desktop helpers against real files in temporary folders and the mounts of
 * the running Linux system. Desktop requests normally end in a script object that hands out
 * prepared answers and records what was asked. The last test ends that script and lets a real
 * process run instead, a fake opener placed first on the PATH.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FileSystemTest, MountRootsAreTheInnermostMountPointsHoldingAPath) {
  EXPECT_EQ(MountRootOf("/"), "/");
  EXPECT_EQ(MountRootOf("/proc/self/status"), "/proc");
  EXPECT_EQ(MountRootOf("/proc/no/such/file"), "/proc");  // works for missing paths too
  // A plain comparison of prefixes would wrongly give /proc here.
  EXPECT_EQ(MountRootOf("/procfoo"), MountRootOf("/"));   // whole folder names only
  // Not every system mounts this folder separately, so its type is checked only where it is a
  // mount of its own.
  if (MountRootOf("/dev/shm") == "/dev/shm") {
    EXPECT_EQ(DriveTypeOfMount("/dev/shm"), DRIVE_RAMDISK);
  }
  EXPECT_FALSE(IsRemovableMount("/proc"));
  EXPECT_GT(AllocationUnitOf("/"), 0u);
}

TEST(FileSystemTest, FileTimesComeFromTheFileAndLinksAreNotFollowed) {
  TTempFolders folders;
  const std::string file = folders.Path("a.txt");
  WriteFileBytes(file, "x");
  // The first entry is the access time and the second the modification time, whose 500000000 ns
  // are half a second.
  const timespec times[2] = {{1700000000, 0}, {1700000123, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  int64_t m, c;
  int32_t mn, cn;
  ASSERT_TRUE(GetFileTimesUnix(file, m, mn, c, cn));
  EXPECT_EQ(m, 1700000123);
  EXPECT_EQ(mn, 500000000);
  EXPECT_FALSE(GetFileTimesUnix(folders.Path("missing"), m, mn, c, cn));
  ASSERT_EQ(symlink(file.c_str(), folders.Path("link").c_str()), 0);
  ASSERT_TRUE(GetFileTimesUnix(folders.Path("link"), m, mn, c, cn));
  // The link was made just now, so a time other than the file's shows that the link itself was
  // read.
  EXPECT_NE(m, 1700000123);
}

TEST(FileSystemTest, TrashKeepsTheFileAndWhereItCameFrom) {
  TTempFolders folders;
  const std::string file = folders.Path("documents/Report 1.rtf");
  WriteFileBytes(file, "first");
  ASSERT_TRUE(MoveToTrash(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(ReadFileBytes(folders.Path("data/Trash/files/Report 1.rtf")), "first");
  const std::string info = ReadFileBytes(folders.Path("data/Trash/info/Report 1.rtf.trashinfo"));
  // The recorded path is percent-encoded, while the file in the trash keeps its plain name with
  // the space.
  EXPECT_NE(info.find("Path=" + folders.Path("documents/Report%201.rtf")), std::string::npos) << info;
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);
  // A second file of the same name gets a name of its own.
  WriteFileBytes(file, "second");
  ASSERT_TRUE(MoveToTrash(file));
  EXPECT_EQ(ReadFileBytes(folders.Path("data/Trash/files/Report 1.rtf.1")), "second");
  EXPECT_FALSE(MoveToTrash(folders.Path("documents/missing.rtf")));
}

TEST(FileSystemTest, ShellRequestsInTestsAreRecordedNotCarriedOut) {
  TShellScript& s = TShellScript::Instance();
  // The answers are used up in call order: true for the address, false for the program, true for
  // the folder.
  s.Begin({true, false, true});
  s.PushFolder("/chosen");
  EXPECT_TRUE(DesktopOpenUrl("https://example.com/"));
  EXPECT_FALSE(StartProgram("/usr/bin/true", {"a b", "c"}, "/tmp"));
  std::string folder = "/start";
  EXPECT_TRUE(ChooseFolder("Pick", folder));
  EXPECT_EQ(folder, "/chosen");
  EXPECT_FALSE(DesktopOpenFile("/x"));  // no answer left: false
  // Four requests stand against three answers: one that finds no answer is recorded all the same.
  ASSERT_EQ(s.Requests().size(), 4u);
  EXPECT_EQ(s.Requests()[1].Action, TShellAction::saStartProgram);
  EXPECT_EQ(s.Requests()[1].Arguments, (std::vector<std::string>{"a b", "c"}));
  // The folder passed in is recorded as it was before the choice replaced it.
  EXPECT_EQ(s.Requests()[2].Target, "/start");
  EXPECT_EQ(s.Requests()[2].Folder, "Pick");
}

// The desktop's opener is asked and its answer counts: an opener that finds
// no browser fails the address, so that the caller can say so.
TEST(FileSystemTest, AnAddressOpensOnlyWhenTheDesktopsOpenerTookIt) {
  TTempFolders folders;
  const std::string bin = folders.Path("bin");
  std::filesystem::create_directories(bin);
  const std::string log = folders.Path("opened.txt"), code = folders.Path("code.txt");
  // The fake opener logs the address and exits with the code it reads from a file at each run, so
  // the loop below changes the outcome without touching the script.
  WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + log + "'\nexit $(cat '" + code + "')\n");
  ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
  // Kept as a copy, because setenv may invalidate the pointer getenv returned.
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  // The desktop itself this time (the fake opener), not the tests' script.
  TShellScript::Instance().End();
  struct Case {
    const char* exitCode;
    bool opened;
  } cases[] = {{"3", false}, {"4", false}, {"0", true}};
  for (const Case& c : cases) {
    WriteFileBytes(code, c.exitCode);
    EXPECT_EQ(DesktopOpenUrl("https://example.com/help/"), c.opened) << c.exitCode;
  }
  // PATH belongs to the whole process, so it is put back for the tests that follow.
  setenv("PATH", oldPath.c_str(), 1);
  // Three lines for three calls: the failed ones reached the opener too, and none was tried twice.
  EXPECT_EQ(ReadFileBytes(log), "https://example.com/help/\nhttps://example.com/help/\nhttps://example.com/help/\n");
}

}  // namespace
