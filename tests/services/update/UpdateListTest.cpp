// The update list as outside input (newer, same, older, damaged; news that
// expires) and the setup program that runs only with a matching checksum.
#include "services/update/UpdateList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/files/Processes.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "platform/base/DateTime.h"
#include "platform/system/HttpStream.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "services/download/HttpDownload.h"
#include "services/update/UpdateCheck.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Item(int n, const std::string& version, const std::string& details) {
  return "[Update_" + std::to_string(n) + "]\nVersion=" + version + "\nRelease_Date=20260101\nDetails=" + details +
         "\n";
}

TEST(UpdateListTest, VersionsNewerSameOlderAndDamagedLists) {
  struct TCase {
    const char* Name;
    std::string List;
    bool Damaged;
    bool Newer;
    const char* Newest;
  };
  const std::string general = "[General]\nUpdate_Count=3\nUpdate_URL=download/setup\n";
  const TCase cases[] = {
      {"newer", general + Item(1, "4.4.5.6", "old") + Item(2, "4.4.6.0", "six||more") + Item(3, "4.4.7.1", "seven"),
       false, true, "4.4.7.1"},
      {"same", "[General]\nUpdate_Count=1\n" + Item(1, "4.4.5.6", "same"), false, false, ""},
      {"older", "[General]\nUpdate_Count=1\n" + Item(1, "4.3.9.9", "older"), false, false, ""},
      {"count beyond the items", "[General]\nUpdate_Count=5\n" + Item(1, "4.4.9.0", "x"), false, true, "4.4.9.0"},
      {"NUL byte", general + std::string(1, '\0'), true, false, ""},
      {"not UTF-8", general + "Beta_Version=\xC3\x28\n", true, false, ""},
      {"no General section", Item(1, "4.4.9.0", "x"), true, false, ""},
      {"count not a number", "[General]\nUpdate_Count=lots\n", true, false, ""},
      {"count too large", "[General]\nUpdate_Count=99999999\n", true, false, ""},
      {"too large", general + std::string(MaxUpdateListBytes, ';'), true, false, ""},
      {"section not closed", "[General\nUpdate_Count=0\n", true, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNewsData news;
    TUpdateListContext context;
    if (c.Damaged) {
      EXPECT_THROW(ParseUpdateList(c.List, context, news), EBadUpdateList);
      continue;
    }
    ASSERT_NO_THROW(ParseUpdateList(c.List, context, news));
    EXPECT_EQ(news.Newer, c.Newer);
    EXPECT_EQ(news.NewestVersion, c.Newest);
  }
  // What's new holds the newest item first, and nothing of this version.
  TNewsData news;
  ParseUpdateList(cases[0].List, TUpdateListContext(), news);
  const size_t seven = news.WhatsNew.find("Version 4.4.7.1 (released on 2026-01-01)");
  const size_t six = news.WhatsNew.find("Version 4.4.6.0");
  ASSERT_NE(seven, std::string::npos);
  ASSERT_NE(six, std::string::npos);
  EXPECT_LT(seven, six);
  EXPECT_NE(news.WhatsNew.find("six\r\nmore"), std::string::npos);
  EXPECT_EQ(news.WhatsNew.find("old"), std::string::npos);
  EXPECT_EQ(news.UpdateUrl, "download/setup");
}

TEST(UpdateListTest, BetaOfThisVersionIsNotNewer) {
  EXPECT_LT(UpdateVersionCode("4.4.5.6"), CurrentVersionCode + 1);
  EXPECT_EQ(UpdateVersionCode("4.4.5.7"), CurrentVersionCode + 1);
  // Parts too long to be versions count 0 rather than overflowing.
  EXPECT_EQ(UpdateVersionCode("99999999999999999999.1"), 100000);
}

TEST(UpdateListTest, OldNewsExpiresAndNeverAgainNewsIsSkipped) {
  const TDateTime today = EncodeDate(2026, 3, 1);
  const std::string list =
      "[General]\nUpdate_Count=3\n"
      "[Update_1]\nRelease_Date=20260120\nDetails=Old news\nID=n1\nURL=https://kestrane.test/n1\n"
      "[Update_2]\nRelease_Date=20260225\nDetails=Fresh||news\nID=n2\nURL=https://kestrane.test/n2\n"
      "[Update_3]\nRelease_Date=20260226\nDetails=Unwanted\nID=n3\nURL=https://kestrane.test/n3\n"
      "[UI_LangPacks]\nfr=12\n";
  std::vector<std::string> seen = {"n1", "n2"}, never = {"n1", "n3"};
  TUpdateListContext context;
  context.Today = today;
  context.SeenNews = &seen;
  context.NeverNews = &never;
  context.UiLang = "fr";
  context.InstalledPackVersion = 11;
  TNewsData news;
  ParseUpdateList(list, context, news);
  EXPECT_EQ(news.News, "Fresh||news\rn2\rhttps://kestrane.test/n2");
  EXPECT_EQ(seen, std::vector<std::string>{"n2"});
  EXPECT_EQ(never, std::vector<std::string>{"n3"});
  EXPECT_TRUE(news.NewerLanguagePack);
  context.LanguageTestMode = true;
  ParseUpdateList(list, context, news);
  EXPECT_FALSE(news.NewerLanguagePack);
}

TEST(UpdateListTest, ChecksumIsTakenOnlyAsSha256Hex) {
  TNewsData news;
  const std::string sha(64, 'A');
  ParseUpdateList("[General]\nUpdate_SHA256=" + sha + "\n", TUpdateListContext(), news);
  EXPECT_EQ(news.UpdateSha256, std::string(64, 'a'));
  ParseUpdateList("[General]\nUpdate_SHA256=abc\n", TUpdateListContext(), news);
  EXPECT_EQ(news.UpdateSha256, "");
}

TEST(UpdateListTest, FuzzSeedsReadOrFailCleanly) {
  int seeds = 0;
  for (const char* folder : {"/tools/fuzz/seeds/updatelist", "/tools/fuzz/crashes/updatelist"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + folder, error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      TNewsData news;
      try {
        ParseUpdateList(bytes, TUpdateListContext(), news);
      } catch (const EBadUpdateList&) {
      }
      ++seeds;
    }
  }
  EXPECT_GT(seeds, 0);
}

// A server in memory for the setup download.
struct TSetupServer : THttpConnector {
  std::string Body;
  struct TStream : THttpStream {
    std::string Body;
    size_t Pos = 0;
    int64_t ContentLength() override { return static_cast<int64_t>(Body.size()); }
    bool SetPosition(int64_t) override { return false; }
    int64_t Read(char* buffer, int64_t size) override {
      const size_t n = std::min(static_cast<size_t>(size), Body.size() - Pos);
      std::copy_n(Body.data() + Pos, n, buffer);
      Pos += n;
      return static_cast<int64_t>(n);
    }
  };
  std::unique_ptr<THttpStream> Open(const std::string&, const std::string&) override {
    auto s = std::make_unique<TStream>();
    s->Body = Body;
    return s;
  }
};

struct SetupDownloadTest : ::testing::Test {
  TTempFolders Folders;
  TSetupServer Server;
  std::string OldHost = ProgramWebHost();
  void SetUp() override {
    SetHttpConnector(&Server);
    SetProgramWebHost("kestrane.test");
    InstallSetupProgramCheck();
    NewsData() = TNewsData();
    NewsData().UpdateUrl = "download/setup";
    TShellScript::Instance().Begin();
  }
  void TearDown() override {
    SetHttpConnector(nullptr);
    SetProgramWebHost(OldHost);
    SetDownloadedProgramCheck(nullptr);
    ClearPendingProgram();
    NewsData() = TNewsData();
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
    std::remove(SetupProgramPath().c_str());
  }
  std::string Sha256Of(const std::string& bytes) {
    const std::string path = Folders.Path("sample");
    std::ofstream(path, std::ios::binary) << bytes;
    return FileSha256Hex(path);
  }
  uint8_t Download() {
    TSetupDownload download;
    EXPECT_TRUE(download.Start());
    uint8_t state = 0;
    while ((state = download.Poll()) == 0) std::this_thread::yield();
    return state;
  }
};

TEST_F(SetupDownloadTest, SetupWhoseChecksumDoesNotMatchIsDeletedAndNeverRun) {
  for (const char* listValue : {"other", ""}) {
    SCOPED_TRACE(*listValue ? "another checksum" : "no checksum in the list");
    Server.Body = "setup program";
    NewsData().UpdateSha256 = *listValue ? Sha256Of("tampered") : "";
    TMessageBoxScript::Instance().Begin({idOK});
    EXPECT_EQ(Download(), wsFailed);
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);  // the user is told
    EXPECT_FALSE(std::filesystem::exists(SetupProgramPath()));
    // Even a file put in its place does not start at exit.
    std::ofstream(SetupProgramPath(), std::ios::binary) << "setup program";
    EXPECT_FALSE(ConfirmSetupAtExit());
    SetPendingProgram(SetupProgramPath(), {"-d/opt/kestrane"}, true);
    EXPECT_FALSE(LaunchPendingProgram());
    EXPECT_TRUE(TShellScript::Instance().Requests().empty());
    std::remove(SetupProgramPath().c_str());
  }
}

TEST_F(SetupDownloadTest, VerifiedSetupRunsAtExitWithTheProgramFolder) {
  Server.Body = "setup program";
  NewsData().UpdateSha256 = Sha256Of("setup program");
  TMessageBoxScript::Instance().Begin({idOK});
  ASSERT_EQ(Download(), wsDone);
  ASSERT_TRUE(ConfirmSetupAtExit());
  EXPECT_EQ(PendingProgram().Program, SetupProgramPath());
  ASSERT_EQ(PendingProgram().Arguments.size(), 1u);
  EXPECT_EQ(PendingProgram().Arguments[0].substr(0, 2), "-d");
  (void)LaunchPendingProgram();
  ASSERT_EQ(TShellScript::Instance().Requests().size(), 1u);
  EXPECT_EQ(TShellScript::Instance().Requests()[0].Action, TShellAction::saStartProgram);
}

TEST_F(SetupDownloadTest, ClosingDuringTheDownloadAsksAndNoKeepsItRunning) {
  Server.Body = std::string(1 << 20, 's');
  NewsData().UpdateSha256 = Sha256Of(Server.Body);
  TSetupDownload download;
  ASSERT_TRUE(download.Start());
  TMessageBoxScript::Instance().Begin({idNo});
  EXPECT_FALSE(download.RequestClose());
  uint8_t state = 0;
  while ((state = download.Poll()) == 0) std::this_thread::yield();
  EXPECT_EQ(state, wsDone);
}

}  // namespace
