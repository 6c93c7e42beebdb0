#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/base/StringList.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FolderFixture.h"

namespace fs = std::filesystem;

namespace {

struct TempFilesTest : TFolderFixture {
  // The folder of another running copy: its lock is held while the stream
  // lives.
  std::string OtherCopy(const std::string& name, std::unique_ptr<TFileStream>* lock,
                        const std::string& base = "temp/") {
    const std::string folder = Folders.Path(base + name + "/");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    if (lock) *lock = std::make_unique<TFileStream>(folder + ".lock", fmCreate);
    else WriteFileBytes(folder + ".lock", "");
    return folder;
  }
};

TEST_F(TempFilesTest, EachCopyHasAPrivateFolderInTheSystemTemporaryFolder) {
  const std::string folder = GetTempFolder();
  EXPECT_EQ(folder.rfind(Folders.Path("temp/~Kst-"), 0), 0u) << folder;
  EXPECT_EQ(folder.back(), '/');
  struct stat st{};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(GetTempFolder(), folder);  // kept
}

TEST_F(TempFilesTest, NamesAreNewFilesCreatedOnce) {
  const std::string folder = GetTempFolder();
  std::set<std::string> names;
  const char* extensions[] = {".tmp", ".kad", ".rtf", ".bmp"};
  for (int i = 0; i < 4; ++i) {
    names.insert(MakeTempFileName(i));
    EXPECT_EQ(fs::path(MakeTempFileName(i)).extension(), extensions[i]);
  }
  names.insert(MakeTempFileName(9));
  names.insert(MakeTempFileNameExt(".url"));
  const std::string noTilde = MakeTempFileNameNoTilde(".bat");
  EXPECT_EQ(names.size(), 6u);
  for (const std::string& n : names) {
    EXPECT_EQ(n.rfind(folder + "~Kst", 0), 0u) << n;
    struct stat st{};
    ASSERT_EQ(lstat(n.c_str(), &st), 0) << n;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(noTilde.rfind(folder + "Kst", 0), 0u);
  // A name already taken is skipped.
  const std::string a = MakeTempFileNameExt(".y");
  const int n = std::stoi(a.substr(folder.size() + 4));
  WriteFileBytes(folder + "~Kst" + std::to_string(n + 1) + ".y", "someone else's");
  EXPECT_EQ(MakeTempFileNameExt(".y"), folder + "~Kst" + std::to_string(n + 2) + ".y");
  EXPECT_TRUE(TempFileUsable("free.name"));
  EXPECT_FALSE(fs::exists(folder + "free.name"));  // the test file is gone again
  const std::string sub = MakeTempFolder(), sub2 = MakeTempFolder();
  EXPECT_EQ(sub, folder + "~Kst0/");
  EXPECT_EQ(sub2, folder + "~Kst1/");
  EXPECT_TRUE(fs::is_directory(sub2));
}

TEST_F(TempFilesTest, CleaningRemovesOwnAndEndedCopiesFoldersOnly) {
  const std::string own = GetTempFolder();
  WriteFileBytes(own + "~Kst0.tmp", "x");
  WriteFileBytes(Folders.Path("precious"), "keep");
  ASSERT_EQ(symlink(Folders.Path("precious").c_str(), (own + "~Kst9.tmp").c_str()), 0);
  ASSERT_EQ(symlink(Folders.Root().c_str(), (own + "~Kst10").c_str()), 0);
  std::unique_ptr<TFileStream> liveLock;
  const std::string live = OtherCopy("~Kst-live01", &liveLock);
  const std::string ended = OtherCopy("~Kst-ended1", nullptr);
  const std::string starting = Folders.Path("temp/~Kst-start1/");
  fs::create_directories(starting);  // no lock file yet
  // A copy making its lock: the file is free until it takes its name.
  const std::string locking = Folders.Path("temp/~Kst-start2/");
  fs::create_directories(locking);
  WriteFileBytes(locking + ".lock.new", "");
  // Our own folder's lock file stands under its name, held.
  EXPECT_TRUE(fs::exists(own + ".lock"));
  EXPECT_FALSE(fs::exists(own + ".lock.new"));
  EXPECT_THROW(TFileStream(own + ".lock", fmOpenReadWrite | fmShareExclusive), Exception);
  WriteFileBytes(Folders.Path("temp/unrelated.tmp"), "u");

  CleanTempFiles();
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(ReadFileBytes(Folders.Path("precious")), "keep");  // links are not followed
  EXPECT_TRUE(fs::exists(Folders.Path("documents")));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(starting));
  EXPECT_TRUE(fs::exists(locking));
  EXPECT_TRUE(fs::exists(Folders.Path("temp/unrelated.tmp")));
  // The next use makes a new folder.
  EXPECT_NE(GetTempFolder(), own);
}

// Safe copies live in the state folder of the profile, which the system's
// start leaves alone: each running copy has a private folder there.
constexpr const char* kSafeCopies = "state/kestrane/safe-copies/";

TEST_F(TempFilesTest, SafeCopiesLiveInTheProfilesStateFolder) {
  const std::string own = GetSafeCopyFolder();
  EXPECT_EQ(own.rfind(Folders.Path(std::string(kSafeCopies) + "~Kst-"), 0), 0u) << own;
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string copy = MakeSafeCopyFileName();
  EXPECT_EQ(copy.rfind(own + "~Kst", 0), 0u);
  EXPECT_EQ(fs::path(copy).extension(), ".kad");
  EXPECT_NE(GetTempFolder(), own);
}

TEST_F(TempFilesTest, SafeCopiesOfAnEndedCopyAreTakenOverNotLost) {
  const std::string ended = OtherCopy("~Kst-ended2", nullptr, kSafeCopies);
  WriteFileBytes(ended + "~Kst3.kad", "unsaved work");
  WriteFileBytes(ended + "~Kst4.tmp", "scratch");
  std::unique_ptr<TFileStream> liveLock;
  const std::string live = OtherCopy("~Kst-live02", &liveLock, kSafeCopies);
  WriteFileBytes(live + "~Kst0.kad", "in use");
  // The shared temporary folder may hold the copies of another profile of
  // the same user (another home folder): never taken.
  const std::string otherProfile = OtherCopy("~Kst-other1", nullptr);
  WriteFileBytes(otherProfile + "~Kst7.kad", "someone else's session");

  const std::string own = GetSafeCopyFolder();
  TStringList found;
  ListFiles(own, ".kad", found);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(ReadFileBytes(found[0]), "unsaved work");
  EXPECT_TRUE(fs::exists(live + "~Kst0.kad"));  // a running copy keeps its own
  EXPECT_NE(MakeSafeCopyFileName(), found[0]);  // new names do not clash with it
  GetTempFolder();
  EXPECT_EQ(ReadFileBytes(otherProfile + "~Kst7.kad"), "someone else's session");
  CleanTempFiles();
  EXPECT_FALSE(fs::exists(ended));
}

TEST_F(TempFilesTest, AnEndedCopysSafeCopiesWaitForTheNextStart) {
  GetSafeCopyFolder();
  const std::string ended = OtherCopy("~Kst-ended3", nullptr, kSafeCopies);  // ended after this copy started
  WriteFileBytes(ended + "~Kst1.kad", "work");
  CleanTempFiles();
  EXPECT_EQ(ReadFileBytes(ended + "~Kst1.kad"), "work");
}

// A session that ended with changes kept them in safe copies of this copy's
// own folder: they stay (the rest goes) and the next start takes them over.
TEST_F(TempFilesTest, OwnSafeCopiesOutliveTheEndForTheNextStart) {
  const std::string own = GetSafeCopyFolder();
  WriteFileBytes(own + "~Kst2.kad", "typed, never saved");
  WriteFileBytes(own + "~Kst3.tmp", "scratch");
  fs::create_directories(own + "~Kst0");
  const std::string temp = GetTempFolder();
  CleanTempFiles();
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(ReadFileBytes(own + "~Kst2.kad"), "typed, never saved");
  EXPECT_FALSE(fs::exists(own + "~Kst3.tmp"));
  EXPECT_FALSE(fs::exists(own + "~Kst0"));
  const std::string next = GetSafeCopyFolder();
  ASSERT_NE(next, own);
  TStringList found;
  ListFiles(next, ".kad", found);
  ASSERT_EQ(found.Count(), 1);
  EXPECT_EQ(ReadFileBytes(found[0]), "typed, never saved");
  // Taken over, the old folder goes with the next clean.
  CleanTempFiles();
  EXPECT_FALSE(fs::exists(own));
}

TEST_F(TempFilesTest, APortableCopyKeepsTemporaryFilesBesideTheProgram) {
  RunFrom(true);
  const std::string folder = GetTempFolder();
  EXPECT_EQ(folder.rfind(Folders.Path("program/Temp/~Kst-"), 0), 0u) << folder;
  std::unique_ptr<TFileStream> liveLock;
  fs::create_directories(Folders.Path("program/Temp/~Kst-other1"));
  liveLock = std::make_unique<TFileStream>(Folders.Path("program/Temp/~Kst-other1/.lock"), fmCreate);
  WriteFileBytes(Folders.Path("program/Temp/~Kst-other1/~Kst0.tmp"), "theirs");
  CleanTempFiles();
  EXPECT_TRUE(fs::exists(Folders.Path("program/Temp/~Kst-other1/~Kst0.tmp")));  // a second copy runs
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
