// The update list as outside input (newer, same, older, damaged; news that
// expires) and the setup program that runs only with a matching checksum.
#include "services/update/UpdateList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "foundation/files/Processes.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "platform/base/DateTime.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/HttpStream.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "services/download/HttpDownload.h"
#include "foundation/settings/Options.h"
#include "services/notifications/Notifications.h"
#include "services/update/CheckUpdateForm.h"
#include "services/update/UpdateCheck.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds one numbered section of the list. The fixed Release_Date of 20260101 is what later shows
// up as "released on 2026-01-01". The number has to lie within Update_Count for the item to take
// part.
std::string Item(int n, const std::string& version, const std::string& details) {
  return "[Update_" + std::to_string(n) + "]\nVersion=" + version + "\nRelease_Date=20260101\nDetails=" + details +
         "\n";
}

// Each row is parsed with a default context and fresh news, so no result carries over from the row
// before. The first row is then parsed again to look at the text built from it.
TEST(UpdateListTest, VersionsNewerSameOlderAndDamagedLists) {
  struct TCase {
    const char* Name;
    std::string List;
    bool Damaged;
    bool Newer;
    // The expected NewestVersion, compared for undamaged rows. It is empty when no item is above
    // the running version 4.4.5.6.
    const char* Newest;
  };
  const std::string general = "[General]\nUpdate_Count=3\nUpdate_URL=download/setup\n";
  // The first row must stay first, because cases[0] is used again below. A count of 5 with one
  // section is accepted, while a count that is no number or far too large is damage. The NUL byte
  // is added as a std::string since a literal would end at it. The "too large" row is the limit
  // plus the length of the general text.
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
    // A damaged list has to throw as a whole, so the Newer and Newest values of such a row are not
    // read.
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
  // The list keeps an item on one line and writes "||" for a line break, which becomes CR LF in
  // WhatsNew.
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

// With today at 2026-03-01, n1 is 40 days old and expires, n2 is 4 days old and is shown, and n3
// is recent but stands in the never-again list.
TEST(UpdateListTest, OldNewsExpiresAndNeverAgainNewsIsSkipped) {
  const TDateTime today = EncodeDate(2026, 3, 1);
  const std::string list =
      "[General]\nUpdate_Count=3\n"
      "[Update_1]\nRelease_Date=20260120\nDetails=Old news\nID=n1\nURL=https://kestrane.test/n1\n"
      "[Update_2]\nRelease_Date=20260225\nDetails=Fresh||news\nID=n2\nURL=https://kestrane.test/n2\n"
      "[Update_3]\nRelease_Date=20260226\nDetails=Unwanted\nID=n3\nURL=https://kestrane.test/n3\n"
      "[UI_LangPacks]\nfr=12\n";
  // Both lists are handed over by pointer and edited by the parse: the id of the expired n1 leaves
  // each of them, while n2 and n3 stay because their news is still current.
  std::vector<std::string> seen = {"n1", "n2"}, never = {"n1", "n3"};
  TUpdateListContext context;
  context.Today = today;
  context.SeenNews = &seen;
  context.NeverNews = &never;
  context.UiLang = "fr";
  context.InstalledPackVersion = 11;
  TNewsData news;
  ParseUpdateList(list, context, news);
  // A news entry is details, id and URL joined by a bare CR. Its "||" marks stay as they are,
  // unlike in WhatsNew. That n2 was seen before does not keep it out.
  EXPECT_EQ(news.News, "Fresh||news\rn2\rhttps://kestrane.test/n2");
  EXPECT_EQ(seen, std::vector<std::string>{"n2"});
  EXPECT_EQ(never, std::vector<std::string>{"n3"});
  // The list offers pack 12 for "fr" and 11 is installed, so the pack counts as newer.
  EXPECT_TRUE(news.NewerLanguagePack);
  context.LanguageTestMode = true;
  // The same news object is filled again, so the flag that was true must be reset by this parse
  // and not just left unset.
  ParseUpdateList(list, context, news);
  EXPECT_FALSE(news.NewerLanguagePack);
}

// A checksum is taken when it has 64 hexadecimal digits, and it is stored in lower case so that it
// can be compared with a computed one as text.
TEST(UpdateListTest, ChecksumIsTakenOnlyAsSha256Hex) {
  TNewsData news;
  const std::string sha(64, 'A');
  ParseUpdateList("[General]\nUpdate_SHA256=" + sha + "\n", TUpdateListContext(), news);
  EXPECT_EQ(news.UpdateSha256, std::string(64, 'a'));
  // Parsing into the same news shows that a value of three digits also clears the checksum left by
  // the first parse.
  ParseUpdateList("[General]\nUpdate_SHA256=abc\n", TUpdateListContext(), news);
  EXPECT_EQ(news.UpdateSha256, "");
}

// Section names match in either case, paths are folded to lower case and blanks around "=" are
// dropped. Three entries fall out without spoiling the list: 63 digits, 63 digits with a final
// "g", and an empty value.
TEST(UpdateListTest, PublishedChecksumsArePathsWithSha256Values) {
  const std::string good(64, 'c');
  const std::string list =
      "[General]\nUpdate_Count=0\n[UI_LangPacks]\nfr=3\n[sha256]\n"
      "Lang/FR.zip = " +
      std::string(64, 'C') +
      "\n"
      "download/spellcheck/en_us.zip=" +
      good +
      "\n"
      "download/spellcheck/de_new.zip=" +
      good.substr(1) +
      "\n"
      "download/spellcheck/fr.zip=" +
      good.substr(1) +
      "g\n"
      "lang/de.zip=\n"
      "lang/fr.zip=" +
      std::string(64, 'd') + "\n";  // the first value counts
  // "Lang/FR.zip" and "lang/fr.zip" are one key after folding, so the value of c digits from the
  // first line wins over the later d digits.
  const std::map<std::string, std::string> expected = {{"lang/fr.zip", good}, {"download/spellcheck/en_us.zip", good}};
  EXPECT_EQ(ReadPublishedChecksums(list), expected);
  TNewsData news;
  ParseUpdateList(list, TUpdateListContext(), news);
  // The full parse must give the same map as the separate reader, so the two cannot drift apart.
  EXPECT_EQ(news.FileSha256, expected);
  // No section: no checksums; a damaged list is refused as a whole.
  EXPECT_TRUE(ReadPublishedChecksums("[General]\nUpdate_Count=0\n").empty());
  EXPECT_THROW(ReadPublishedChecksums("[SHA256\nlang/fr.zip=" + good + "\n"), EBadUpdateList);
  EXPECT_THROW(ReadPublishedChecksums("[SHA256]\nlang/fr.zip=" + good + "\n" + std::string(1, '\0')), EBadUpdateList);
}

// Runs stored fuzz inputs through both readers. EBadUpdateList is an accepted answer; another
// exception escapes the handlers and fails the test.
TEST(UpdateListTest, FuzzSeedsReadOrFailCleanly) {
  // Counts the files read, so that the test cannot pass by finding none.
  int seeds = 0;
  for (const char* folder :
       {"/tools/fuzz/seeds/updatelist", "/tools/fuzz/crashes/updatelist", "/tools/fuzz/seeds/checksums"}) {
    // With an error code a folder that does not exist gives an empty iteration instead of an
    // exception, so an absent folder is passed over.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + folder, error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      TNewsData news;
      try {
        ParseUpdateList(bytes, TUpdateListContext(), news);
      } catch (const EBadUpdateList&) {
      }
      // A try block of its own, so that the checksum reader also gets the inputs which the full
      // parse refuses.
      try {
        for (const auto& [path, sha] : ReadPublishedChecksums(bytes)) EXPECT_EQ(sha.size(), 64u) << path;
      } catch (const EBadUpdateList&) {
      }
      ++seeds;
    }
  }
  EXPECT_GT(seeds, 0);
}

// A server in memory for the setup download.
struct TSetupServer : THttpConnector {
  // The bytes served for whatever address is opened. Open copies them into the stream, so a test
  // can set a new body between downloads.
  std::string Body;
  struct TStream : THttpStream {
    std::string Body;
    size_t Pos = 0;
    int64_t ContentLength() override { return static_cast<int64_t>(Body.size()); }
    // The stream cannot be repositioned, so its bytes come from the start.
    bool SetPosition(int64_t) override { return false; }
    int64_t Read(char* buffer, int64_t size) override {
      // Pos stays at or below the body size, so the unsigned subtraction cannot wrap. With a large
      // buffer the 13 bytes of "setup program" come in one read, and the next read returns 0 for
      // the end.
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

// Runs a setup download against the server in memory. The connector, host, program check, pending
// program, news and scripts are shared by the whole process, so TearDown has to put each of them
// back for the tests that follow.
struct SetupDownloadTest : ::testing::Test {
  TTempFolders Folders;
  TSetupServer Server;
  // Read while the fixture is constructed, before SetUp changes the host.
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
    // The connector points to a member of this fixture and must be detached before the fixture is
    // destroyed.
    SetHttpConnector(nullptr);
    SetProgramWebHost(OldHost);
    SetDownloadedProgramCheck(nullptr);
    ClearPendingProgram();
    NewsData() = TNewsData();
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
    std::remove(SetupProgramPath().c_str());
  }
  // Hashes through a file, since FileSha256Hex takes a path. The temporary stream is destroyed at
  // the end of its statement, so the bytes are on disk before they are hashed.
  std::string Sha256Of(const std::string& bytes) {
    const std::string path = Folders.Path("sample");
    std::ofstream(path, std::ios::binary) << bytes;
    return FileSha256Hex(path);
  }
  // Runs one download to its end. Poll returns 0 while the worker is busy, and the first other
  // value is the final state.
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
    // The server sends "setup program" while the checksum, when there is one, belongs to other
    // bytes. A missing checksum must fail in the same way as a wrong one.
    NewsData().UpdateSha256 = *listValue ? Sha256Of("tampered") : "";
    TMessageBoxScript::Instance().Begin({idOK});
    EXPECT_EQ(Download(), wsFailed);
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);  // the user is told
    EXPECT_FALSE(std::filesystem::exists(SetupProgramPath()));
    // Even a file put in its place does not start at exit.
    std::ofstream(SetupProgramPath(), std::ios::binary) << "setup program";
    EXPECT_FALSE(ConfirmSetupAtExit());
    // Sets the pending program directly, going round ConfirmSetupAtExit, so the refusal has to
    // come from the check made at launch.
    SetPendingProgram(SetupProgramPath(), {"-d/opt/kestrane"}, true);
    EXPECT_FALSE(LaunchPendingProgram());
    EXPECT_TRUE(TShellScript::Instance().Requests().empty());
    // Takes away the file planted above, so that the next pass starts without one.
    std::remove(SetupProgramPath().c_str());
  }
}

// The counterpart of the refused setup: the same bytes with their own checksum pass the download,
// the confirmation and the launch.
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
  // The launch is judged by the request that the shell script recorded, not by its return value.
  ASSERT_EQ(TShellScript::Instance().Requests().size(), 1u);
  EXPECT_EQ(TShellScript::Instance().Requests()[0].Action, TShellAction::saStartProgram);
}

// The scripted No makes RequestClose return false, and the worker must then still reach wsDone
// with a full megabyte whose checksum matches.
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

TEST_F(SetupDownloadTest, ClosingWhileTheWorkersQuestionWaitsReturnsPromptlyWithNoFile) {
  // A host that refuses every connection: the worker asks Abort/Retry.
  struct TRefusing : THttpConnector {
    std::unique_ptr<THttpStream> Open(const std::string&, const std::string&) override { return nullptr; }
  } refusing;
  // Replaces the fixture's server. No byte arrives through this connector, so the checksum set
  // next is not put to use.
  SetHttpConnector(&refusing);
  NewsData().UpdateSha256 = Sha256Of("x");
  TSetupDownload download;
  ASSERT_TRUE(download.Start());
  while (DownloadThreadStatus().State != wsQuestion) std::this_thread::yield();
  // Yes answers the question about closing. The worker's own Abort/Retry question is still open at
  // this point, and RequestClose has to end that wait too.
  TMessageBoxScript::Instance().Begin({idYes});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(download.RequestClose());
  // A hang guard only (closing waits for the worker): far above a real run.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(download.Running());
  // The shared status must be back at idle, or the question would still seem to be open to the
  // next download.
  EXPECT_EQ(DownloadThreadStatus().State, wsIdle);
  EXPECT_FALSE(std::filesystem::exists(SetupProgramPath()));
}

TEST_F(SetupDownloadTest, YesMidTransferStopsTheWorkerAndDeletesThePartialFile) {
  // A slow host: 1 KiB a millisecond.
  struct TSlow : TSetupServer {
    struct TSlowStream : TStream {
      int64_t Read(char* buffer, int64_t size) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Caps each read at 1024 bytes, so the 8 MiB body needs 8192 reads and over eight seconds.
        // The wait for 65536 bytes ends after about 64 reads, which leaves the close well inside
        // the transfer.
        return TStream::Read(buffer, std::min<int64_t>(size, 1024));
      }
    };
    std::unique_ptr<THttpStream> Open(const std::string&, const std::string&) override {
      auto s = std::make_unique<TSlowStream>();
      s->Body = Body;
      return s;
    }
  } slow;
  slow.Body = std::string(8 << 20, 's');
  SetHttpConnector(&slow);
  NewsData().UpdateSha256 = Sha256Of(slow.Body);
  TSetupDownload download;
  ASSERT_TRUE(download.Start());
  while (DownloadThreadStatus().ProgressPosition < 65536) std::this_thread::yield();
  TMessageBoxScript::Instance().Begin({idYes});
  EXPECT_TRUE(download.RequestClose());
  EXPECT_FALSE(std::filesystem::exists(SetupProgramPath()));
}

TEST_F(SetupDownloadTest, ASetupDownloadThatCannotStartNamesItsCause) {
  struct TCase {
    const char* Url;
    const char* Says;
  };
  // "%2e" is an encoded dot, so the second address means "a/../setup" and would leave its folder.
  // The cause must quote the address as it was written.
  for (const TCase& c : {TCase{"", "names no setup"}, TCase{"a/%2e%2e/setup", "a/%2e%2e/setup"}}) {
    SCOPED_TRACE(c.Url);
    NewsData().UpdateUrl = c.Url;
    TSetupDownload download;
    std::string cause;
    EXPECT_FALSE(download.Start(&cause));
    EXPECT_NE(cause.find(c.Says), std::string::npos) << cause;
    // Nothing was downloaded, so the cause must not speak of a setup that failed its verification.
    EXPECT_EQ(cause.find("verified"), std::string::npos);
  }
}

// The update check against a host in memory that serves the update list.
struct UpdateCheckTest : SetupDownloadTest {
  std::string List;
  bool Refuse = false;
  // Serves List for any address, or refuses when Refuse is set. It reads both through T at each
  // Open, so a test can change them between checks.
  struct TListServer : THttpConnector {
    UpdateCheckTest* T = nullptr;
    std::vector<std::string> Opened;
    std::unique_ptr<THttpStream> Open(const std::string& url, const std::string&) override {
      // Noted before the refusal, so refused attempts count as connections too.
      Opened.push_back(url);
      if (T->Refuse) return nullptr;
      auto s = std::make_unique<TSetupServer::TStream>();
      s->Body = T->List;
      return s;
    }
  } ListServer;
  uint32_t OldFlags = GeneralOptions.Flags;
  void SetUp() override {
    // The base comes first because it installs its own server; the list server then takes its
    // place.
    SetupDownloadTest::SetUp();
    ListServer.T = this;
    SetHttpConnector(&ListServer);
    InitNotifications();
    AutoUpdateCheckStep() = 0;
  }
  void TearDown() override {
    InitNotifications();
    AutoUpdateCheckStep() = 0;
    GeneralOptions.Flags = OldFlags;
    // The base comes last and detaches the connector while ListServer still exists.
    SetupDownloadTest::TearDown();
  }
  // Gives the date in the form used by Release_Date: 2026-03-01 becomes 20260000 + 300 + 1 =
  // 20260301. News dated like this cannot have expired, whenever the test runs.
  static std::string Today() {
    const double now = Now();
    int32_t y = 0, m = 0, d = 0;
    DecodeDate(now, y, m, d);
    return std::to_string(y * 10000 + m * 100 + d);
  }
  std::vector<uint8_t> PendingKinds() {
    std::vector<uint8_t> kinds;
    for (const auto& e : PendingNotifications()) kinds.push_back(e->Kind);
    return kinds;
  }
};

TEST_F(UpdateCheckTest, ManualCheckTellsLatestBetaOrFailureOnce) {
  struct TCase {
    const char* Name;
    std::string List;
    bool Refuse;
    const char* Says;
    uint32_t Buttons;
  };
  // A damaged list is reported like a failed connection. A newer beta gets a Yes/No question,
  // while a beta equal to the running version counts as being up to date.
  const TCase cases[] = {
      {"latest", "[General]\nUpdate_Count=1\n" + Item(1, "4.4.5.6", "this"), false, "latest version", mbOK},
      {"beta", "[General]\nUpdate_Count=0\nBeta_Version=4.4.6.1\nBeta_URL=https://kestrane.test/beta/\n", false,
       "4.4.6.1", mbYesNo},
      {"beta of this version", "[General]\nUpdate_Count=0\nBeta_Version=4.4.5.6\n", false, "latest version", mbOK},
      {"no connection", "", true, "Cannot connect to the remote host kestrane.test", mbOK},
      {"damaged list", "[General\n", false, "Cannot connect", mbOK},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    List = c.List;
    Refuse = c.Refuse;
    // One answer is scripted for each row; No declines the beta offer.
    TMessageBoxScript::Instance().Begin({idNo});
    CheckForUpdates();
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find(c.Says), std::string::npos)
        << TMessageBoxScript::Instance().Shown()[0].Text;
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Buttons, c.Buttons);
    // A manual check leaves the step at 2, the finished state, so the idle check has nothing left
    // to do.
    EXPECT_EQ(AutoUpdateCheckStep(), 2);
    TMessageBoxScript::Instance().End();
  }
  EXPECT_EQ(ListServer.Opened.back(), "https://kestrane.test/update_kestrane_en.txt");
}

TEST_F(UpdateCheckTest, NewerVersionOpensTheDialogWithWhatsNewNewestFirst) {
  List = "[General]\nUpdate_Count=3\nUpdate_URL=download/setup\n" + Item(1, "4.4.5.6", "old") +
         Item(2, "4.4.6.0", "six||more") + Item(3, "4.4.7.1", "seven");
  TModalDriver driver;
  std::string label, details;
  bool updateDefault = false;
  // CheckForUpdates does not return while its dialog is open, so this step runs inside the call.
  // It copies the texts out for the checks below and closes the dialog with mrCancel to let the
  // call go on.
  driver.Then([&] {
    TCheckUpdateForm* dialog = FindOpenForm<TCheckUpdateForm>();
    ASSERT_NE(dialog, nullptr);
    label = dialog->VersionLabel()->Caption();
    details = dialog->Details()->Caption();
    updateDefault = dialog->UpdateButton()->Default();
    dialog->SetModalResult(mrCancel);
  });
  TMessageBoxScript::Instance().Begin();
  CheckForUpdates();
  EXPECT_TRUE(driver.Done());
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_NE(label.find("Version 4.4.7.1 of Kestrane is available."), std::string::npos) << label;
  const size_t seven = details.find("Version 4.4.7.1"), six = details.find("Version 4.4.6.0");
  EXPECT_NE(seven, std::string::npos);
  EXPECT_LT(seven, six);
  // The dialog shows a bare LF where WhatsNew holds CR LF.
  EXPECT_NE(details.find("six\nmore"), std::string::npos) << details;
  EXPECT_EQ(details.find("old"), std::string::npos);
  EXPECT_TRUE(updateDefault);
  EXPECT_EQ(TCheckUpdateForm::ReleaseNotesAddress(), "https://kestrane.test/en/news/release_notes.php?v=4.4.5.6");
}

TEST_F(UpdateCheckTest, IdleCheckRunsOncePostsItsKindsAndOnlyWhenAllowed) {
  // Automatic checks off: the step ends without a connection.
  GeneralOptions.Flags &= ~0x10u;
  AutoUpdateIdleStep(-1);
  EXPECT_EQ(AutoUpdateCheckStep(), 2);
  EXPECT_TRUE(ListServer.Opened.empty());

  struct TCase {
    const char* Name;
    std::string List;
    bool Refuse;
    int64_t SchemeSize;
    std::vector<uint8_t> Kinds;
  };
  // Numbered 2 to follow the version item, which is why that row has a count of 2. It has no
  // Version line, which makes it news and not a release.
  const std::string news =
      "[Update_2]\nRelease_Date=" + Today() + "\nDetails=Hello||world\nID=n1\nURL=https://x.test/n1\n";
  // The scheme counts as changed when its size differs from Snd_Size, as 400 does from 500. Size
  // 500 matches, and -1 means that another scheme is in use, so neither of these posts a notice.
  const TCase cases[] = {
      {"newer, news, a changed scheme",
       "[General]\nUpdate_Count=2\nSnd_Size=500\n" + Item(1, "4.4.6.0", "six") + news,
       false,
       400,
       {nkNewVersion, nkNews, nkSchemeUpdated}},
      {"same scheme, nothing new", "[General]\nUpdate_Count=0\nSnd_Size=500\n", false, 500, {}},
      {"another scheme in use", "[General]\nUpdate_Count=0\nSnd_Size=500\n", false, -1, {}},
      {"failure", "", true, -1, {nkUpdateFailed}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Drops what the row before posted; setting the step back to 0 then allows a new check.
    InitNotifications();
    GeneralOptions.Flags |= 0x10;
    AutoUpdateCheckStep() = 0;
    List = c.List;
    Refuse = c.Refuse;
    TMessageBoxScript::Instance().Begin();
    // The download runs on a thread of its own: a loaded machine (or the
    // sanitizer build) may take many passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Each pass moves the check on a little. The deadline turns a check that hangs into a failed
    // assertion.
    while (AutoUpdateCheckStep() != 2 && std::chrono::steady_clock::now() < deadline) {
      AutoUpdateIdleStep(c.SchemeSize);
      std::this_thread::yield();
    }
    ASSERT_EQ(AutoUpdateCheckStep(), 2);
    EXPECT_EQ(PendingKinds(), c.Kinds);
    // Later passes post nothing more; no window was shown.
    AutoUpdateIdleStep(c.SchemeSize);
    EXPECT_EQ(PendingKinds(), c.Kinds);
    EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
    TMessageBoxScript::Instance().End();
  }
}

}  // namespace
