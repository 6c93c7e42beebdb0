#include "document/files/backup/BackupCopies.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocUndo.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t Minute = 60;
constexpr int64_t Day = 86400;
// 5 March 2024 14:07 UTC.
constexpr int64_t March5 = 1709647620;

void SetLastWrite(const std::string& path, int64_t time) {
  const timespec times[2] = {{time, 0}, {time, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

int64_t LastWrite(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
}

// Local time is UTC for the life of the object, so backup names are known.
class TUtcZone {
 public:
  TUtcZone() {
    if (const char* tz = std::getenv("TZ")) FOld = tz, FHadOld = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~TUtcZone() {
    if (FHadOld)
      ::setenv("TZ", FOld.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string FOld;
  bool FHadOld = false;
};

struct BackupCopies : ::testing::Test {
  TTempFolders Temp;
  TScopedManualClock Clock;
  TUtcZone Utc;
  TLoadSaveOptions Saved = LoadSaveOptions;
  std::string Folder;

  void SetUp() override {
    Folder = Temp.Path("Backup/");
    LoadSaveOptions.BackupFolder = Folder;
    LoadSaveOptions.Flags = lsBackups;
    LoadSaveOptions.BackupMaxFiles = 2;  // 3 copies
    LoadSaveOptions.BackupMinDiff = 2;   // 5 minutes
    LoadSaveOptions.BackupAutoRemoveAfter = 120;
    Clock.Clock.UnixBase = March5 + Day;
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    TMessageBoxScript::Instance().End();
    LoadSaveOptions = Saved;
  }

  // A document file last written at a time.
  std::string Document(const std::string& relative, int64_t written, const std::string& text = "text") {
    const std::string path = Temp.Path(relative);
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, text);
    SetLastWrite(path, written);
    return path;
  }
  // Every file below the backup folder, relative to it, sorted.
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    if (!fs::exists(Folder)) return names;
    for (const auto& e : fs::recursive_directory_iterator(Folder))
      if (e.is_regular_file()) names.push_back(e.path().string().substr(Folder.size()));
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> BackupsOf(const std::string& document) const {
    std::vector<std::string> names;
    const std::string sub = BackupSourceFolderName(document) + "/";
    for (const std::string& name : Backups())
      if (name.rfind(sub, 0) == 0) names.push_back(name.substr(sub.size()));
    return names;
  }
  // Backs up the document's file as a save does, written at a time.
  bool BackUp(const std::string& path, int64_t written, uint32_t flags = 0) {
    SetLastWrite(path, written);
    return CreateBackupCopy(nullptr, path, flags | bcOwnName);
  }
};

TEST(BackupNames, DatePartsAndBaseNames) {
  struct TCase {
    const char* Name;
    const char* Base;  // nullptr: not a backup name
  };
  const TCase cases[] = {
      {"Letter 24-03-05 1407.rtf", "Letter.rtf"},
      {"Letter 24-03-05 1407", "Letter"},
      {"my.letter 99-12-31 2359.tar", "my.letter.tar"},
      {" 24-03-05 1407.rtf", ".rtf"},
      {"Letter 24-03-05 140.rtf", nullptr},
      {"Letter 24/03/05 1407.rtf", nullptr},
      {"Letter24-03-05 1407.rtf", nullptr},
      {"Letter 24-03-05_1407.rtf", nullptr},
      {"Letter 2a-03-05 1407.rtf", nullptr},
      {"Letter.rtf", nullptr},
      {"", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string base, date;
    EXPECT_EQ(IsBackupDateSuffix(c.Name), c.Base != nullptr);
    ASSERT_EQ(SplitBackupFileName(c.Name, base, date), c.Base != nullptr);
    if (c.Base) {
      EXPECT_EQ(base, c.Base);
      EXPECT_EQ(date.size(), 14u);
    }
  }
  TUtcZone utc;
  EXPECT_EQ(BackupFileNameAt("Letter.rtf", March5), "Letter 24-03-05 1407.rtf");
  EXPECT_EQ(BackupFileNameAt("README", March5 + 3 * Minute), "README 24-03-05 1410");
  // Sorting puts each document's copies together, oldest first, and drops
  // names without a date.
  std::vector<std::string> paths = {"/b/z 24-03-05 1407.rtf", "/a/y 24-03-06 0000.rtf", "/a/notes.txt",
                                    "/a/y 23-12-31 2359.rtf", "/b/y 22-01-01 0000.rtf"};
  SortBackupFileNames(paths);
  EXPECT_EQ(paths, (std::vector<std::string>{"/a/y 23-12-31 2359.rtf", "/a/y 24-03-06 0000.rtf",
                                             "/b/y 22-01-01 0000.rtf", "/b/z 24-03-05 1407.rtf"}));
}

TEST_F(BackupCopies, KeptCopiesAndTheMinimumInterval) {
  const std::string letter = Document("docs/Letter.rtf", March5);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(BackUp(letter, March5 + i * 10 * Minute));
  EXPECT_EQ(BackupsOf(letter), (std::vector<std::string>{"Letter 24-03-05 1407.rtf", "Letter 24-03-05 1417.rtf",
                                                         "Letter 24-03-05 1427.rtf"}));
  // A copy keeps the last-write time of the file it was made of.
  const std::string sub = Folder + BackupSourceFolderName(letter) + "/";
  EXPECT_EQ(LastWrite(sub + "Letter 24-03-05 1427.rtf"), March5 + 20 * Minute);

  // With 3 kept and 3 existing, a save makes the fourth and removes the oldest.
  ASSERT_TRUE(BackUp(letter, March5 + 30 * Minute));
  EXPECT_EQ(BackupsOf(letter), (std::vector<std::string>{"Letter 24-03-05 1417.rtf", "Letter 24-03-05 1427.rtf",
                                                         "Letter 24-03-05 1437.rtf"}));
  // Written 2 minutes after the newest copy (interval 5): no copy, and the
  // oldest still goes to leave room.
  ASSERT_TRUE(BackUp(letter, March5 + 32 * Minute));
  EXPECT_EQ(BackupsOf(letter), (std::vector<std::string>{"Letter 24-03-05 1427.rtf", "Letter 24-03-05 1437.rtf"}));
  // Unless the interval is ignored.
  ASSERT_TRUE(BackUp(letter, March5 + 33 * Minute, bcIgnoreInterval));
  EXPECT_EQ(BackupsOf(letter).back(), "Letter 24-03-05 1440.rtf");

  // With one kept copy a copy that is not made leaves the newest one.
  LoadSaveOptions.BackupMaxFiles = 0;
  ASSERT_TRUE(BackUp(letter, March5 + 34 * Minute));
  EXPECT_EQ(BackupsOf(letter), std::vector<std::string>{"Letter 24-03-05 1440.rtf"});
  // Backups off: nothing happens.
  LoadSaveOptions.Flags = 0;
  ASSERT_TRUE(BackUp(letter, March5 + Day));
  EXPECT_EQ(BackupsOf(letter), std::vector<std::string>{"Letter 24-03-05 1440.rtf"});
}

TEST_F(BackupCopies, DocumentsOfTheSameNameInDifferentFoldersKeepTheirOwnCopies) {
  LoadSaveOptions.BackupMaxFiles = 1;  // 2 copies
  const std::string a = Document("a/Letter.rtf", March5, "a"), b = Document("b/Letter.rtf", March5, "b");
  ASSERT_NE(BackupSourceFolderName(a), BackupSourceFolderName(b));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(BackUp(b, March5 + i * 10 * Minute));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(BackUp(a, March5 + i * 10 * Minute));
  EXPECT_EQ(BackupsOf(a), (std::vector<std::string>{"Letter 24-03-05 1427.rtf", "Letter 24-03-05 1437.rtf"}));
  EXPECT_EQ(BackupsOf(b), (std::vector<std::string>{"Letter 24-03-05 1407.rtf", "Letter 24-03-05 1417.rtf"}));
  const std::string sub = Folder + BackupSourceFolderName(b) + "/";
  EXPECT_EQ(ReadFileBytes(sub + "Letter 24-03-05 1417.rtf"), "b");
  // With the subfolder option each document has a folder of its own there.
  LoadSaveOptions.Flags |= lsBackupSubfolders;
  ASSERT_TRUE(BackUp(a, March5 + Day));
  EXPECT_EQ(BackupsOf(a).back(), "Letter.rtf/Letter 24-03-06 1407.rtf");
}

TEST_F(BackupCopies, OldCopiesAgeOutByTheClock) {
  LoadSaveOptions.Flags |= lsRemoveOldBackups;
  LoadSaveOptions.BackupAutoRemoveAfter = 1;
  LoadSaveOptions.BackupMaxFiles = 9;  // all
  const std::string letter = Document("docs/Letter.rtf", March5);
  const std::string memo = Document("other/Memo.rtf", March5);
  Clock.Clock.UnixBase = March5 - 2 * Day;
  ASSERT_TRUE(BackUp(letter, March5 - 2 * Day));
  ASSERT_TRUE(BackUp(letter, March5 - Day + Minute));
  ASSERT_TRUE(BackUp(memo, March5 - Day + 2 * Minute));
  EXPECT_EQ(Backups().size(), 3u);
  // Copies older than a day go at the next backup...
  Clock.Clock.UnixBase = March5;
  ASSERT_TRUE(BackUp(letter, March5));
  EXPECT_EQ(BackupsOf(letter), (std::vector<std::string>{"Letter 24-03-04 1408.rtf", "Letter 24-03-05 1407.rtf"}));
  EXPECT_EQ(BackupsOf(memo).size(), 1u);
  // ... and at the clean-up at exit, also with backups off, once the clock
  // moved on.
  LoadSaveOptions.Flags &= ~lsBackups;
  Clock.Clock.Advance(150 * 1000);
  ASSERT_TRUE(CreateBackupCopy(nullptr, std::string(), bcCleanUpOnly));
  EXPECT_EQ(BackupsOf(memo), std::vector<std::string>{});
  EXPECT_EQ(BackupsOf(letter), std::vector<std::string>{"Letter 24-03-05 1407.rtf"});
  // The source folder's subfolder that was left empty is gone.
  EXPECT_FALSE(fs::exists(Folder + BackupSourceFolderName(memo)));
}

TEST_F(BackupCopies, OnlyBackupNamesAreEverRemoved) {
  LoadSaveOptions.Flags |= lsRemoveOldBackups;
  LoadSaveOptions.BackupAutoRemoveAfter = 1;
  LoadSaveOptions.BackupMaxFiles = 0;
  // A folder of the user's named as the backup folder.
  const std::string letter = Document("docs/Letter.rtf", March5);
  ASSERT_TRUE(BackUp(letter, March5));
  const std::string sub = Folder + BackupSourceFolderName(letter) + "/";
  for (const std::string& name :
       {Folder + "thesis.rtf", Folder + "Letter.rtf", sub + "notes.txt", Folder + "keep/Letter 1407.rtf"}) {
    fs::create_directories(fs::path(name).parent_path());
    WriteFileBytes(name, "mine");
    SetLastWrite(name, March5 - 400 * Day);
  }
  fs::create_directories(Folder + "empty of mine");
  ASSERT_TRUE(BackUp(letter, March5 + Day));
  ASSERT_TRUE(CreateBackupCopy(nullptr, std::string(), bcCleanUpOnly));
  std::vector<std::string> expected = {"Letter.rtf", "keep/Letter 1407.rtf", "thesis.rtf",
                                       BackupSourceFolderName(letter) + "/Letter 24-03-06 1407.rtf",
                                       BackupSourceFolderName(letter) + "/notes.txt"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Backups(), expected);
  EXPECT_TRUE(fs::is_directory(Folder + "empty of mine"));
}

TEST_F(BackupCopies, NamesAndPlaces) {
  // A document read from ODT is backed up as RTF; the own-name option keeps
  // the file's name.
  const std::string odt = Document("docs/Report.odt", March5);
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).FilePath = odt;
  DocFiles(doc).Format = dfOdt;
  DocUndo(doc).UndoIndex = 7;
  ASSERT_TRUE(CreateBackupCopy(&doc, std::string(), 0));
  EXPECT_EQ(BackupsOf(odt), std::vector<std::string>{"Report 24-03-05 1407.rtf"});
  EXPECT_EQ(DocUndo(doc).BackupUndoIndex, 7);
  EXPECT_EQ(DocFiles(doc).LastBackupTime, Clock.Clock.UnixTime());
  ASSERT_TRUE(CreateBackupCopy(&doc, odt, bcOwnName | bcIgnoreInterval));
  EXPECT_EQ(BackupsOf(odt), (std::vector<std::string>{"Report 24-03-05 1407.odt", "Report 24-03-05 1407.rtf"}));

  // Folders are this user's alone, copies too; a copy replaces one of the
  // same name.
  struct stat st {};
  ASSERT_EQ(::stat(Folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string copy = Folder + BackupSourceFolderName(odt) + "/Report 24-03-05 1407.rtf";
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  WriteFileBytes(odt, "changed");
  SetLastWrite(odt, March5);
  ASSERT_TRUE(CreateBackupCopy(&doc, std::string(), bcIgnoreInterval));
  EXPECT_EQ(ReadFileBytes(copy), "changed");

  // A prepared file is moved in under the document's name.
  const std::string prepared = Document("tmp/state.tmp", March5 + Day, "current state");
  ASSERT_TRUE(CreateBackupCopy(&doc, prepared, bcIgnoreInterval | bcMove));
  EXPECT_FALSE(fs::exists(prepared));
  EXPECT_EQ(ReadFileBytes(Folder + BackupSourceFolderName(odt) + "/Report 24-03-06 1407.rtf"), "current state");
}

TEST_F(BackupCopies, OverLongNamesShrinkOrFail) {
  struct TCase {
    std::string Name;
    bool Fits;
  };
  const TCase cases[] = {
      {std::string(240, 'L') + ".rtf", true},
      {std::string(190, 'x') + std::string(50, 'y') + "..." + ".rtf", true},
      // Two-byte characters shrink by whole characters.
      {[] {
         std::string s;
         for (int i = 0; i < 120; ++i) s += "\xc3\xa9";
         return s + ".rtf";
       }(),
       true},
      // An extension that alone is too long cannot shrink enough.
      {"a." + std::string(250, 'e'), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.size());
    const std::string path = Document("long/" + c.Name, March5);
    fs::remove_all(Folder);
    TMessageBoxScript::Instance().Begin(c.Fits ? std::deque<int32_t>{} : std::deque<int32_t>{idOK});
    EXPECT_EQ(CreateBackupCopy(nullptr, path, bcOwnName), c.Fits);
    const std::vector<std::string> made = BackupsOf(path);
    if (!c.Fits) {
      EXPECT_TRUE(made.empty());
      ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
      EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("Error creating backup file:"), std::string::npos);
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_LE(made[0].size(), 255u);
    EXPECT_GT(made[0].size(), 240u);
    EXPECT_TRUE(IsValidUtf8(made[0]));
    EXPECT_NE(made[0].find("... 24-03-05 1407.rtf"), std::string::npos) << made[0];
    fs::remove(path);
  }
}

TEST_F(BackupCopies, DeletingAndReducingForTheDialogs) {
  LoadSaveOptions.BackupMaxFiles = 9;  // all
  const std::string a = Document("a/Letter.rtf", March5), b = Document("b/Letter.rtf", March5);
  const std::string memo = Document("a/Memo.rtf", March5);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(BackUp(a, March5 + i * 10 * Minute));
    ASSERT_TRUE(BackUp(b, March5 + i * 10 * Minute));
    ASSERT_TRUE(BackUp(memo, March5 + i * 10 * Minute));
  }
  WriteFileBytes(Folder + "notes.txt", "mine");
  EXPECT_EQ(BackupBaseNames(), (std::vector<std::string>{"Letter.rtf", "Memo.rtf"}));
  // Lowered to two copies: each document keeps its two newest.
  ReduceBackups(2);
  EXPECT_EQ(BackupsOf(b), (std::vector<std::string>{"Letter 24-03-05 1417.rtf", "Letter 24-03-05 1427.rtf"}));
  EXPECT_EQ(BackupsOf(a).size(), 4u);
  // Deleting a name takes every copy of that name, and nothing else.
  DeleteBackupsOf({"Letter.rtf"});
  EXPECT_EQ(BackupsOf(a), (std::vector<std::string>{"Memo 24-03-05 1417.rtf", "Memo 24-03-05 1427.rtf"}));
  EXPECT_FALSE(fs::exists(Folder + BackupSourceFolderName(b)));
  EXPECT_EQ(BackupBaseNames(), std::vector<std::string>{"Memo.rtf"});
  EXPECT_EQ(ReadFileBytes(Folder + "notes.txt"), "mine");
}

TEST_F(BackupCopies, FailedCopyAsksToRetry) {
  // The backup folder cannot be made: a file stands in its place.
  WriteFileBytes(Temp.Path("Backup"), "in the way");
  const std::string letter = Document("docs/Letter.rtf", March5);
  TMessageBoxScript::Instance().Begin({idRetry, idCancel});
  EXPECT_FALSE(CreateBackupCopy(nullptr, letter, bcOwnName));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Buttons, mbRetryCancel);
  EXPECT_EQ(ReadFileBytes(Temp.Path("Backup")), "in the way");
}

}  // namespace
