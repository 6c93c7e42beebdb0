/*
 * Builds the program's small data file from tagged records and checks how it is loaded, cut at
 * damage, rewritten and saved. The later tests use two of its records, the user folder in use and
 * the one asked for, to drive CheckUserFolderChange. Each of them writes or sets the records
 * first, runs the check, and then compares three places: the folder the program now uses, the
 * records on disk and the user's files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "foundation/texts/TextLocalization.h"
#include "tests/support/FolderFixture.h"

namespace fs = std::filesystem;

namespace {

// Builds one record as the file stores it: the tag in byte 0, three zero bytes, the data length in
// bytes 4 to 7, then the data. Record(6, "/a") is 10 bytes long. A stated length replaces the true
// one to make damage: Record(7, "xx", 100) claims 100 bytes and carries two.
std::string Record(uint8_t tag, const std::string& data, std::optional<int32_t> stated = std::nullopt) {
  const int32_t length = stated ? *stated : static_cast<int32_t>(data.size());
  std::string r(8, '\0');
  r[0] = static_cast<char>(tag);
  std::memcpy(&r[4], &length, 4);
  return r + data;
}

struct SysDataTest : TFolderFixture {
  std::string DataFile() { return Folders.Path("data/Kestrane/kdr.dat"); }
  void WriteDataFile(const std::string& bytes) {
    fs::create_directories(Folders.Path("data/Kestrane"));
    WriteFileBytes(DataFile(), bytes);
  }
};

TEST_F(SysDataTest, RecordsRoundTripAndUnknownTagsStay) {
  RunFrom(false);
  WriteDataFile(Record(6, "/home/u/Kestrane") + Record(42, std::string("\x01\x02\0", 3)) + Record(8, "125"));
  LoadSystemData();
  TSysData& sd = *GetSysData();
  EXPECT_EQ(sd.Path(), DataFile());
  EXPECT_EQ(sd.ReadTag(6), "/home/u/Kestrane");
  EXPECT_EQ(sd.ReadTag(7), "");
  EXPECT_EQ(GetUiScalePercent(), 125);
  sd.WriteTag(7, "/home/u/Other");
  ASSERT_TRUE(sd.StampAndSave());
  const TDateTime saved = sd.GetSaveTime();
  EXPECT_NEAR(saved, Now(), 5.0 / 86400);

  // The data is dropped and loaded again, so the checks below see what reached the disk. From here
  // on sd refers to the freed object and must not be used.
  FreeSystemData();
  LoadSystemData();
  EXPECT_EQ(GetSysData()->ReadTag(42), std::string("\x01\x02\0", 3));
  EXPECT_EQ(GetSysData()->ReadTag(7), "/home/u/Other");
  EXPECT_EQ(GetSysData()->GetSaveTime(), saved);
  EXPECT_EQ(ReadFileBytes(DataFile()).substr(0, 8), Record(6, "/home/u/Kestrane").substr(0, 8));
}

// In the case of the huge length, the 8 bytes of the head plus 0x7FFFFFFF do not fit an int32_t; a
// check that added them in that type could overflow and take the record as whole.
TEST_F(SysDataTest, DamagedFilesAreCutAtTheFirstBadRecord) {
  const std::string good = Record(6, "/a") + Record(8, "110");
  struct Case {
    const char* what;
    std::string bytes;
    std::string kept;
  } cases[] = {
      {"a head cut short", good + std::string("\x07\0\0\0\x02", 5), good},
      {"a negative length", good + Record(7, "xx", -2), good},
      {"data past the end", good + Record(7, "xx", 100), good},
      {"a huge length", Record(7, "x", 0x7FFFFFFF), ""},
      {"nothing at all", "", ""},
      {"a whole last record", good + Record(7, ""), good + Record(7, "")},
      // At the bounds: a byte short of the head or of the data is damage.
      {"a head one byte short", good + Record(7, "").substr(0, 7), good},
      {"data one byte past the end", good + Record(7, "xx", 3), good},
      {"data ending at the end", good + Record(7, "xx", 2), good + Record(7, "xx")},
  };
  for (const Case& c : cases) {
    TSysData sd("unused");
    sd.AssignString(c.bytes);
    sd.Validate();
    EXPECT_EQ(std::string(sd.AsStringView()), c.kept) << c.what;
  }
  // Lookups check the same bound on a buffer that was not validated.
  TSysData unchecked("unused");
  unchecked.AssignString(good + Record(7, "xx", 3));
  EXPECT_EQ(unchecked.ReadTag(7), "");
  EXPECT_EQ(unchecked.ReadTag(8), "110");
  unchecked.AssignString(good + Record(7, "xx", 2));
  EXPECT_EQ(unchecked.ReadTag(7), "xx");
  // Loading a damaged file keeps what came before the damage.
  RunFrom(false);
  WriteDataFile(good + Record(7, "xx", 100));
  LoadSystemData();
  EXPECT_EQ(GetSysData()->ReadTag(6), "/a");
  EXPECT_EQ(GetUiScalePercent(), 110);
  EXPECT_EQ(GetSysData()->ReadTag(7), "");
}

TEST_F(SysDataTest, AMissingFileGivesNoRecords) {
  RunFrom(false);
  LoadSystemData();
  EXPECT_EQ(GetSysData()->Length(), 0);
  EXPECT_EQ(GetSysData()->GetSaveTime(), 0);
  EXPECT_EQ(GetUiScalePercent(), 100);
}

TEST_F(SysDataTest, RewritingATagInPlaceOrAtTheEnd) {
  TSysData sd("unused");
  sd.WriteTag(7, "/aaa");
  // This second record makes the place of tag 7 visible: "/bbb" stays in front of it, the longer
  // "/cccc" comes after it.
  sd.WriteTag(6, "/u");
  sd.WriteTag(7, "/bbb");  // same length: in place
  EXPECT_EQ(std::string(sd.AsStringView()), Record(7, "/bbb") + Record(6, "/u"));
  sd.WriteTag(7, "/cccc");  // another length: moves to the end
  EXPECT_EQ(std::string(sd.AsStringView()), Record(6, "/u") + Record(7, "/cccc"));
  EXPECT_EQ(sd.ReadTag(7), "/cccc");
  sd.WriteTag(1, "1234567");  // not 8 bytes: no save time
  EXPECT_EQ(sd.GetSaveTime(), 0);
}

// A number that is not accepted gives 100, not the nearest accepted one: 175 is not cut to 150.
// Signs, blanks and trailing letters spoil the text, and a number too big for any integer type
// must not wrap into a valid scale.
TEST_F(SysDataTest, InterfaceScales) {
  struct Case {
    const char* text;
    int32_t scale;
  } cases[] = {{"100", 100}, {"150", 150}, {"135", 135}, {"175", 100}, {"99", 100}, {"", 100},
               {"12a", 100}, {"-120", 100}, {"+120", 100}, {" 120", 100}, {"99999999999999999999", 100}};
  for (const Case& c : cases) EXPECT_EQ(UiScaleFromText(c.text), c.scale) << c.text;
}

TEST_F(SysDataTest, VersionNumbers) {
  struct Case {
    const char* text;
    int64_t number;
  } cases[] = {{"4.4.5.6", 40405006}, {"4", 40000000}, {"4.4", 40400000}, {"1.2.3.4.5.6", 10203015},
               {"4.x.5", 40005000}, {"", 0}, {"10.0.0.1", 100000001}};
  for (const Case& c : cases) EXPECT_EQ(VersionTextToNumber(c.text), c.number) << c.text;
}

// The dialog that asks what to do with the files of the old folder.
struct TScriptedQuestion : TSystemFolderQuestion {
  bool Ok = true;
  // 0 leaves the old files where they are, 1 copies them, 2 moves them.
  int32_t Action = 2;
  bool Overwrite = true;
  int Asked = 0;
  int32_t OfferedAction = -1;
  bool OfferedOverwrite = false;
  std::string Caption;
  bool AskSystemFolderMove(int32_t& action, bool& overwrite, const std::string& caption) override {
    ++Asked;
    OfferedAction = action;
    OfferedOverwrite = overwrite;
    Caption = caption;
    if (!Ok) return false;
    action = Action;
    overwrite = Overwrite;
    return true;
  }
};

// A global, because the counter is registered as a plain function, which cannot reach the fixture.
// It outlives a test, so SetUp sets it back to 0.
int g_otherCopies = 0;
int OtherCopies() { return g_otherCopies; }

struct UserFolderChangeTest : SysDataTest {
  TScriptedQuestion Question;
  std::string Old, New;
  void SetUp() override {
    SysDataTest::SetUp();
    RunFrom(false);
    Old = Folders.Path("old");
    New = Folders.Path("new");
    fs::create_directories(Old + "/Templates");
    WriteFileBytes(Old + "/Templates/Normal.rtf", "normal");
    WriteFileBytes(Old + "/Kestrane.ini", "[General]");
    RegisterSystemFolderQuestion(&Question);
    g_otherCopies = 0;
    SetInstanceWindowCounter(&OtherCopies);
  }
  // Tag 6 holds the folder in use and tag 7 the one asked for; when they differ, a change is
  // pending. Loading puts both into the shared data that CheckUserFolderChange works on.
  void Request(const std::string& from, const std::string& to) {
    WriteDataFile(Record(6, from) + Record(7, to));
    LoadSystemData();
  }
  // Reads through an object of its own, so the answer comes from the file and not from the data
  // already loaded.
  std::string OnDisk(uint8_t tag) {
    TSysData sd(DataFile());
    sd.Load();
    return sd.ReadTag(tag);
  }
};

TEST_F(UserFolderChangeTest, NoRequestNoChange) {
  Request(Old, Old);
  const std::string before = ReadFileBytes(DataFile());
  CheckUserFolderChange();
  EXPECT_EQ(UserDataFolder(), Old);
  EXPECT_EQ(Question.Asked, 0);
  EXPECT_EQ(ReadFileBytes(DataFile()), before);  // not even stamped
  EXPECT_EQ(GetProgramFolder(4), Old + "/");
}

TEST_F(UserFolderChangeTest, MovingCarriesTheFilesOverAndRecordsTheNewFolder) {
  Request(Old, New);
  CheckUserFolderChange();
  EXPECT_EQ(Question.Asked, 1);
  // The question starts on leaving the files, overwriting nothing.
  EXPECT_EQ(Question.OfferedAction, 0);
  EXPECT_FALSE(Question.OfferedOverwrite);
  EXPECT_EQ(Question.Caption, Txt(txtChangingUserFolder));
  EXPECT_EQ(ReadFileBytes(New + "/Templates/Normal.rtf"), "normal");
  EXPECT_FALSE(fs::exists(Old + "/Templates/Normal.rtf"));
  EXPECT_EQ(UserDataFolder(), New);
  EXPECT_EQ(OnDisk(6), New);
  EXPECT_EQ(OnDisk(7), New);
  EXPECT_NE(GetSysData()->GetSaveTime(), 0);
}

TEST_F(UserFolderChangeTest, CopyingOrIgnoringLeavesTheOldFiles) {
  Question.Action = 1;
  Request(Old, New);
  CheckUserFolderChange();
  EXPECT_EQ(ReadFileBytes(New + "/Kestrane.ini"), "[General]");
  EXPECT_TRUE(fs::exists(Old + "/Kestrane.ini"));
  EXPECT_EQ(OnDisk(6), New);

  Question.Action = 0;
  // The second change starts from the folder the first one ended in. With action 0 only the
  // records change.
  Request(New, Folders.Path("third"));
  CheckUserFolderChange();
  EXPECT_FALSE(fs::exists(Folders.Path("third/Kestrane.ini")));
  EXPECT_EQ(OnDisk(6), Folders.Path("third"));
}

TEST_F(UserFolderChangeTest, ACancelledQuestionDropsTheRequest) {
  Question.Ok = false;
  Request(Old, New);
  CheckUserFolderChange();
  EXPECT_EQ(UserDataFolder(), Old);
  EXPECT_EQ(OnDisk(6), Old);
  // Tag 7 goes back to the old folder, so the two tags agree and a later check finds no request.
  EXPECT_EQ(OnDisk(7), Old);
  EXPECT_FALSE(fs::exists(New + "/Kestrane.ini"));
}

TEST_F(UserFolderChangeTest, ARunningSecondCopyDropsTheRequest) {
  g_otherCopies = 1;
  Request(Old, New);
  CheckUserFolderChange();
  EXPECT_EQ(Question.Asked, 0);
  EXPECT_EQ(UserDataFolder(), Old);
  EXPECT_EQ(OnDisk(7), Old);
  EXPECT_TRUE(fs::exists(Old + "/Kestrane.ini"));
}

TEST_F(UserFolderChangeTest, AnEmptyOldFolderChangesWithoutAQuestion) {
  const std::string empty = Folders.Path("empty");
  fs::create_directories(empty + "/sub");
  Request(empty, New);
  CheckUserFolderChange();
  EXPECT_EQ(Question.Asked, 0);
  EXPECT_EQ(OnDisk(6), New);
  // Empty texts stand for the default folder.
  Request(New, "");
  CheckUserFolderChange();
  EXPECT_EQ(OnDisk(6), "");
  EXPECT_EQ(GetProgramFolder(4), Folders.Path("documents/Kestrane/"));
}

TEST_F(UserFolderChangeTest, MovedFilesStayWhenTheFileCannotBeSaved) {
  WriteDataFile("");
  fs::remove(DataFile());
  fs::create_directories(DataFile());  // a folder in the way: saving fails
  LoadSystemData();
  // There is no file to load, so both tags are set in memory. The scripted answer is still 2, a
  // move, yet the old files must stay as long as the new folder could not be recorded.
  GetSysData()->WriteTag(6, Old);
  GetSysData()->WriteTag(7, New);
  CheckUserFolderChange();
  EXPECT_EQ(ReadFileBytes(New + "/Templates/Normal.rtf"), "normal");
  EXPECT_EQ(ReadFileBytes(Old + "/Templates/Normal.rtf"), "normal");  // nothing lost
}

TEST_F(UserFolderChangeTest, PortableCopiesAndTheUninstallSwitchChangeNothing) {
  Request(Old, New);
  // The argument stands for the uninstall switch. The request stays on disk, unlike after a
  // cancel, which clears it.
  CheckUserFolderChange(true);
  EXPECT_EQ(UserDataFolder(), Old);
  EXPECT_EQ(OnDisk(7), New);  // still pending
  RunFrom(true);
  SetUserDataFolder("");
  CheckUserFolderChange();
  EXPECT_EQ(UserDataFolder(), "");
  EXPECT_EQ(Question.Asked, 0);
}

}  // namespace
