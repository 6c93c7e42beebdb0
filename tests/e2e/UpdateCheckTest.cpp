// The update check of the running program against a local https host (its
// certificate signed by a test authority only this process trusts):
// Help > Check for Updates... shows the newer version and downloads its
// setup through a redirect; the automatic check at idle posts news that
// the status bar's indicator announces and its strip dismisses.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "document/files/backup/BackupCopies.h"
#include "foundation/files/Processes.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/HttpStream.h"
#include "platform/testing/TestHttpsServer.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/notifications/NotificationStrip.h"
#include "services/notifications/Notifications.h"
#include "services/update/CheckUpdateForm.h"
#include "services/update/UpdateCheck.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"

namespace updatechecktest {

namespace {

constexpr int32_t kCheckForUpdates = 101210;
const std::string kSetup = "#!/bin/sh\nexit 0\n" + std::string(200000, '#') + "\n";

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

std::string gSetupSha256;

std::string UpdateList() {
  return "[General]\nUpdate_Count=2\nUpdate_URL=setup/kestrane-setup\nUpdate_SHA256=" + gSetupSha256 +
         "\n[Update_1]\nVersion=4.4.6.0\nRelease_Date=20261201\nDetails=Faster start||Fewer faults\n"
         "[Update_2]\nRelease_Date=" +
         Today() + "\nDetails=Kestrane news||second line\nID=news-42\nURL=https://news.test/42\n";
}

// The program's web host: the list, and the setup behind a redirect.
TTestHttpResponse Answer(const TTestHttpRequest& request) {
  TTestHttpResponse r;
  if (request.Path == "/update_kestrane_en.txt") {
    r.Body = UpdateList();
  } else if (request.Path == "/setup/kestrane-setup") {
    r.Status = 302;
    r.Headers.push_back({"Location", "/files/setup-4.4.6.0"});
  } else if (request.Path == "/files/setup-4.4.6.0") {
    r.Body = kSetup;
    r.Headers.push_back({"ETag", "\"s1\""});
  } else {
    r.Status = 404;
  }
  return r;
}

// The local host as the program's web host for one scenario.
struct TLocalHost {
  TTestHttpsServer Server{kTestServerCertificatePem, kTestServerKeyPem, Answer};
  explicit TLocalHost(const TTempFolders& tmp) {
    const std::string sample = tmp.Path("setup-sample");
    WriteFileBytes(sample, kSetup);
    gSetupSha256 = FileSha256Hex(sample);
    TrustExtraCertificateAuthority(kTestAuthorityPem);
    SetProgramWebHost(Server.Host());
  }
  ~TLocalHost() { TrustExtraCertificateAuthority(""); }
};

TEST(UpdateCheck, CheckForUpdatesShowsTheNewVersionAndUpdateSetsTheSetupToRunAtExit) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/a.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TLocalHost host(tmp);
    ASSERT_NE(host.Server.Port(), 0);
    ASSERT_TRUE(kdr.MenuEnabled(kCheckForUpdates));
    TModalDriver driver;
    std::string label, details;
    driver.Then([&] {
      TCheckUpdateForm* dialog = FindOpenForm<TCheckUpdateForm>();
      ASSERT_NE(dialog, nullptr);
      label = dialog->VersionLabel()->Caption();
      details = dialog->Details()->Caption();
      dialog->UpdateButton()->Click();
      EXPECT_TRUE(dialog->Updating());
    });
    kdr.Answer({idOK});  // "Kestrane needs to be closed now ..."
    ASSERT_TRUE(kdr.ClickMenu(kCheckForUpdates));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(label.find("Version 4.4.6.0 of Kestrane is available."), std::string::npos) << label;
    EXPECT_NE(details.find("Faster start\nFewer faults"), std::string::npos) << details;
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("needs to be closed now"), std::string::npos);
    // The setup is kept for the exit (not run here), with the program's folder.
    EXPECT_EQ(PendingProgram().Program, SetupProgramPath());
    ASSERT_EQ(PendingProgram().Arguments.size(), 1u);
    EXPECT_EQ(PendingProgram().Arguments[0].rfind("-d", 0), 0u);
    std::ifstream in(SetupProgramPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str() == kSetup);
    ClearPendingProgram();
    std::remove(SetupProgramPath().c_str());
    bool redirected = false;
    for (const TTestHttpRequest& request : host.Server.Requests()) redirected |= request.Path == "/files/setup-4.4.6.0";
    EXPECT_TRUE(redirected);
  }));
}

TEST(UpdateCheck, AutomaticCheckAnnouncesNewsAndDismissingItRemembersItsId) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/a.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TLocalHost host(tmp);
    GeneralOptions.Flags |= 0x10;
    AutoUpdateCheckStep() = 0;
    // The check runs at idle; the entries show once the program has rested.
    ASSERT_TRUE(kdr.WaitFor([] { return AutoUpdateCheckStep() == 2 && !PendingNotifications().empty(); }, 15000));
    ASSERT_TRUE(kdr.WaitFor([] { return NotificationIndicator() == 2; }, 10000));
    EXPECT_GT(NotificationBlinkCounter(), 0);
    // A click on the indicator opens the strip above it.
    TNotificationForm* strip = OpenNotificationStrip(kdr);
    ASSERT_NE(strip, nullptr);
    TStatusBar& bar = *kdr.Main().StatusBar();
    const TRect item = bar.GetFieldRect(sbNotifications);
    const TPoint itemTop = bar.ClientToScreen(TPoint{item.Left, item.Top});
    EXPECT_LT(strip->Top() + strip->Height(), itemTop.Y + 1);
    // "Dismiss for now" on the news item.
    uint32_t serial = 0;
    for (const auto& e : ShownNotifications())
      if (e->Kind == nkNews) serial = e->Serial;
    ASSERT_NE(serial, 0u);
    HandleNotificationLink(nlDismiss, serial);
    kdr.Idle();
    for (const auto& e : ShownNotifications()) EXPECT_NE(e->Kind, nkNews);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession&) {
    std::ifstream in(SettingsFilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Notif1=news-42"), std::string::npos) << text.str();
  }));
}

// With the backup tool off at start, the idle pass announces it (and that
// the "Standard" sound scheme can be had); the entry's link opens the
// Backup Options with backups ticked, and OK turns them on.
TEST(UpdateCheck, TheBackupToolOffIsAnnouncedAndItsLinkOpensTheBackupOptions) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/a.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    LoadSaveOptions.Flags &= ~lsBackups;
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_EQ(LoadSaveOptions.Flags & lsBackups, 0u);
    ASSERT_TRUE(kdr.WaitFor([] { return NotificationIndicator() == 2; }, 15000));
    uint32_t backups = 0;
    bool scheme = false;
    for (const auto& e : ShownNotifications()) {
      if (e->Kind == nkBackupsOff) backups = e->Serial;
      scheme |= e->Kind == nkSchemeAvailable;
    }
    ASSERT_NE(backups, 0u);
    EXPECT_TRUE(scheme);
    ASSERT_NE(OpenNotificationStrip(kdr), nullptr);
    // The link closes the strip; its action runs at the next idle pass.
    HandleNotificationLink(nlBackupOptions, backups);
    TModalDriver driver;
    bool ticked = false;
    driver.Then([&] {
      TBackupFilesForm* form = FindOpenForm<TBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      ticked = form->BackupChkBx()->Checked();
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    RunNotificationAction();
    ASSERT_TRUE(kdr.WaitFor([&] { return driver.Done(); }));
    EXPECT_TRUE(ticked) << "the link suggests backups";
    EXPECT_NE(LoadSaveOptions.Flags & lsBackups, 0u);
  }));
}

}  // namespace

}  // namespace updatechecktest
