// The standard sound scheme: offered only when the update list gives its
// checksum, kept only when the download matches it.
#include "services/sounds/StandardScheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/HttpStream.h"
#include "platform/testing/TestSeams.h"
#include "services/download/HttpDownload.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundScheme.h"
#include "services/update/UpdateList.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the download of the standard scheme against a server held in memory. SetUp gives the server
// a tiny scheme and puts its checksum into the news data; each test then scripts the message box
// answers, calls DownloadStandardScheme and checks the files, settings and requests that result.
// Connector, host, news data and manager are global, so TearDown puts them back.
struct TSchemeServer : THttpConnector {
  std::string Body;
  std::vector<std::string> Asked;
  struct TStream : THttpStream {
    std::string Body;
    size_t Pos = 0;
    int64_t ContentLength() override { return static_cast<int64_t>(Body.size()); }
    // This stream cannot be repositioned, so it can only be read from the start.
    bool SetPosition(int64_t) override { return false; }
    int64_t Read(char* buffer, int64_t size) override {
      // The last piece may be shorter than asked for, and at the end n is 0, which tells the
      // reader to stop.
      const size_t n = std::min(static_cast<size_t>(size), Body.size() - Pos);
      std::copy_n(Body.data() + Pos, n, buffer);
      Pos += n;
      return static_cast<int64_t>(n);
    }
  };
  std::unique_ptr<THttpStream> Open(const std::string& url, const std::string&) override {
    Asked.push_back(url);
    auto s = std::make_unique<TStream>();
    // The stream gets its own copy, so its content stays fixed once it is opened.
    s->Body = Body;
    return s;
  }
};

struct StandardSchemeTest : ::testing::Test {
  TTempFolders Folders;
  TSchemeServer Server;
  std::string OldHost = ProgramWebHost();
  TSoundManager Manager{nullptr};
  void SetUp() override {
    // A file left over would count as installed, and the question would never be asked.
    std::remove(UserDataPath("Standard.ksn").c_str());
    SetHttpConnector(&Server);
    SetProgramWebHost("kestrane.test");
    NewsData() = TNewsData();
    const uint32_t magic = SoundSchemeMagic;
    // The magic number alone, with no elements, serves as the whole scheme.
    Server.Body.assign(reinterpret_cast<const char*>(&magic), 4);
    const std::string sample = Folders.Path("sample");
    std::ofstream(sample, std::ios::binary) << Server.Body;
    // The checksum is taken from a file with the same bytes as the server's body, so an unchanged
    // download matches it.
    NewsData().SchemeSha256 = FileSha256Hex(sample);
    Manager.Settings.DisabledEvents = {2020};
    SetSoundManager(&Manager);
  }
  void TearDown() override {
    std::remove(UserDataPath("Standard.ksn").c_str());
    SetSoundManager(nullptr);
    SetHttpConnector(nullptr);
    SetProgramWebHost(OldHost);
    NewsData() = TNewsData();
    TMessageBoxScript::Instance().End();
  }
};

// The status bar's progress during a download: its texts, and whether it
// ended.
struct TProgressWindow : NullMainWindowService {
  std::vector<std::string> Texts;
  int32_t Ended = 0;
  void BeginProgress(int32_t, const char* text) override { Texts.push_back(text ? text : "<none>"); }
  void EndProgress(bool) override { ++Ended; }
};

TEST_F(StandardSchemeTest, AYesInstallsTheCheckedSchemeWithEveryEventOn) {
  TMessageBoxScript::Instance().Begin({idYes});
  TProgressWindow window;
  SetMainWindowService(&window);
  const bool installed = DownloadStandardScheme(false);
  // The window is a local object, so it is taken out before the ASSERT, which could leave the test
  // early and keep a dangling pointer.
  SetMainWindowService(nullptr);
  ASSERT_TRUE(installed);
  // The status bar says what is downloaded, and the text goes at the end.
  EXPECT_EQ(window.Texts, std::vector<std::string>{Txt(txtDownloadingSoundScheme)});
  EXPECT_EQ(window.Ended, 1);
  EXPECT_TRUE(FileExists(UserDataPath("Standard.ksn")));
  EXPECT_EQ(Manager.Settings.SchemeFile, "Standard.ksn");
  // SetUp had switched 2020 off; installing clears the list.
  EXPECT_TRUE(Manager.Settings.DisabledEvents.empty());
  ASSERT_EQ(Server.Asked.size(), 1u);
  EXPECT_EQ(Server.Asked[0], "https://kestrane.test/download/sounds/Standard.ksn");
  // Installed: the dialog no longer asks.
  EXPECT_FALSE(DownloadStandardScheme(false));
  // The count stays at 1, so the second call returned false without showing a box.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
}

TEST_F(StandardSchemeTest, ADifferentFileIsDeletedAndNothingIsAskedWithoutAChecksum) {
  // The body changes after its checksum was taken, so the download no longer matches.
  Server.Body += "tampered";
  // The first answer accepts the download and the second closes the report of the mismatch.
  TMessageBoxScript::Instance().Begin({idYes, idOK});
  EXPECT_FALSE(DownloadStandardScheme(false));
  EXPECT_FALSE(FileExists(UserDataPath("Standard.ksn")));
  EXPECT_FALSE(FileExists(UserDataPath("Standard.ksn.part")));
  EXPECT_EQ(Manager.Settings.DisabledEvents, std::vector<int32_t>{2020});
  const auto& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].Text, "The downloaded sound scheme did not match its published checksum and was deleted.");
  // No checksum in the update list: not offered at all.
  NewsData().SchemeSha256.clear();
  EXPECT_FALSE(DownloadStandardScheme(false));
  // shown refers to the live list, so an unchanged size means that no new box appeared.
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(Server.Asked.size(), 1u);
}

TEST_F(StandardSchemeTest, ANoLeavesEverythingAsItWas) {
  TMessageBoxScript::Instance().Begin({idNo});
  EXPECT_FALSE(DownloadStandardScheme(false));
  // The question comes before any request, so a No leaves the server untouched.
  EXPECT_TRUE(Server.Asked.empty());
  EXPECT_EQ(Manager.Settings.DisabledEvents, std::vector<int32_t>{2020});
}

}  // namespace
