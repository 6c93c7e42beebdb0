// The public files of installations for all users, copied once per
// installation into the user's data folder.
#include "services/install/InstallStamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TestSupport.h"

namespace installstamptest {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteStamp(const std::string& folder, double time) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &time, 8);
  WriteFile(folder + "install_stamp", bytes);
}

std::string Header(double time) {
  uint8_t bytes[8];
  std::memcpy(bytes, &time, 8);
  static const char kHex[] = "0123456789ABCDEF";
  std::string h = "*";
  for (uint8_t b : bytes) h += std::string{kHex[b >> 4], kHex[b & 15]};
  return h;
}

struct SyncTest : ::testing::Test {
  TTempFolders Folders;
  TSyncFolders F;
  const double T1 = 46000.5, T2 = 46100.25;

  void SetUp() override {
    F.CommonData = Folders.Path("common/");
    F.Hidden = Folders.Path("common/Hidden/");
    F.Public = Folders.Path("common/Public/");
    F.UserAppData = Folders.Path("user/app/");
    F.UserData = Folders.Path("user/data/");
    for (const std::string* f : {&F.CommonData, &F.Hidden, &F.Public, &F.UserAppData, &F.UserData})
      fs::create_directories(*f);
    WriteFile(F.Public + "Templates/Normal.rtf", "normal T2");
    WriteFile(F.Public + "Templates/Plain.rtf", "plain T2");
    WriteFile(F.Public + "ClipLib/Symbols/a.rtf", "clip T1");
    WriteFile(Folders.Path("elsewhere.txt"), "outside");
    WriteFile(F.CommonData + "Update.log",
              "stray line before any block\r\n" + Header(T1) + "\r\n" + F.Public + "ClipLib/Symbols/a.rtf\r\n\r\n" +
                  Folders.Path("elsewhere.txt") + "\r\n" + F.Public + "../elsewhere.txt\r\n" + Header(T2) + "\r\n" +
                  F.Public + "Templates/Normal.rtf\t!\r\n" + F.Public + "Templates/Plain.rtf\r\n");
    WriteStamp(F.Hidden, T2);
  }
};

TEST_F(SyncTest, UserGetsTheBlocksOfInstallationsSinceTheirLastStart) {
  struct TCase {
    const char* Name;
    double UserStamp;  // 0: no stamp file
    bool GetsT1;
  };
  for (const TCase& c : {TCase{"never started", 0, true}, TCase{"started after T1", 46000.5, false}}) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(F.UserData);
    fs::remove_all(F.UserAppData);
    fs::create_directories(F.UserAppData);
    if (c.UserStamp != 0) WriteStamp(F.UserAppData, c.UserStamp);
    EXPECT_TRUE(SyncPublicFiles(F));
    EXPECT_EQ(fs::exists(F.UserData + "ClipLib/Symbols/a.rtf"), c.GetsT1);
    EXPECT_EQ(ReadAll(F.UserData + "Templates/Normal.rtf"), "normal T2");
    EXPECT_EQ(ReadAll(F.UserData + "Templates/Plain.rtf"), "plain T2");
    // The user's stamp is the installation's now: a second start copies nothing.
    EXPECT_EQ(ReadInstallStampIn(F.UserAppData), T2);
    EXPECT_FALSE(SyncPublicFiles(F));
  }
  // Paths outside the public folder are never copied.
  EXPECT_FALSE(fs::exists(F.UserData + "elsewhere.txt"));
  EXPECT_FALSE(fs::exists(Folders.Path("user/elsewhere.txt")));
}

TEST_F(SyncTest, ChangedTemplateIsKeptOnlyWhenItsLineCarriesTheMark) {
  WriteFile(F.UserData + "Templates/Normal.rtf", "changed by the user");
  WriteFile(F.UserData + "Templates/Plain.rtf", "changed by the user");
  EXPECT_TRUE(SyncPublicFiles(F));
  EXPECT_EQ(ReadAll(F.UserData + "Templates/Normal.rtf"), "changed by the user");
  EXPECT_EQ(ReadAll(F.UserData + "Templates/Plain.rtf"), "plain T2");
}

TEST_F(SyncTest, NoInstallationStampMeansNothingIsCopied) {
  fs::remove(F.Hidden + "install_stamp");
  EXPECT_FALSE(SyncPublicFiles(F));
  EXPECT_FALSE(fs::exists(F.UserData + "Templates"));
  // A stamp shorter than 8 bytes counts as none.
  WriteFile(F.Hidden + "install_stamp", "1234");
  EXPECT_EQ(ReadInstallStampIn(F.Hidden), 0);
  EXPECT_FALSE(SyncPublicFiles(F));
}

// A file that cannot be copied keeps the user's stamp, so the next start
// tries again; once it can, the stamp comes up, and the whole "Hidden"
// tree with it.
TEST_F(SyncTest, FailedCopyKeepsTheStampAndHiddenArrivesAsATree) {
  WriteStamp(F.UserAppData, T1);
  WriteFile(F.Hidden + "Cache/Deeper/state.dat", "nested");
  // A file where the folder of the templates is to be.
  WriteFile(F.UserData + "Templates", "in the way");
  EXPECT_TRUE(SyncPublicFiles(F));
  EXPECT_EQ(ReadInstallStampIn(F.UserAppData), T1);
  EXPECT_FALSE(fs::exists(F.UserAppData + "Cache"));
  fs::remove(F.UserData + "Templates");
  EXPECT_TRUE(SyncPublicFiles(F));
  EXPECT_EQ(ReadAll(F.UserData + "Templates/Plain.rtf"), "plain T2");
  EXPECT_EQ(ReadInstallStampIn(F.UserAppData), T2);
  EXPECT_EQ(ReadAll(F.UserAppData + "Cache/Deeper/state.dat"), "nested");
}

// A public file the log names but that is gone is no failure: the sync
// does not run again at every start for it.
TEST_F(SyncTest, VanishedPublicFileIsSkipped) {
  fs::remove(F.Public + "Templates/Plain.rtf");
  EXPECT_TRUE(SyncPublicFiles(F));
  EXPECT_EQ(ReadInstallStampIn(F.UserAppData), T2);
  EXPECT_FALSE(fs::exists(F.UserData + "Templates/Plain.rtf"));
}

}  // namespace

}  // namespace installstamptest
