/*
 * Fetches the update list and the setup program on worker threads and turns the outcome into
 * notifications, dialogs and a program to run at exit. Both downloads report through the one
 * DownloadThreadStatus record, which is set to wsRunning before a thread starts and to wsIdle
 * after it is joined. UpdateListState is 1 while the list is fetched, 2 when that or the parsing
 * failed and 3 once it is parsed. AutoUpdateIdleStep spreads the check over several idle calls,
 * while CheckForUpdates starts it and waits. The setup program is accepted only if its SHA-256
 * matches the list.
 */
#include "services/update/UpdateCheck.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/Processes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/controls/Forms.h"
#include "platform/input/App.h"
#include "platform/system/HttpStream.h"
#include "services/download/HttpDownload.h"
#include "services/notifications/Notifications.h"
#include "services/update/CheckUpdateForm.h"
#include "services/update/UpdateList.h"

namespace {

// The general option bit of a newer language pack.
constexpr uint32_t kNewerLangPackFlag = 0x20000;
// The general option bit of the automatic check at start-up.
constexpr uint32_t kAutoCheckFlag = 0x10;
// The largest setup program fetched.
constexpr int64_t kMaxSetupBytes = 512LL * 1024 * 1024;

// Holds the one thread for the list. It has to be joined before a new one is assigned, as
// assigning to a joinable std::thread terminates the program.
std::thread& NewsThread() {
  static std::thread thread;
  return thread;
}

bool ReadListFile(const std::string& path, std::string& bytes) {
  std::error_code error;
  // The size is tested before reading, so an oversized file is never loaded; a missing file sets
  // the error code and also gives false.
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > MaxUpdateListBytes) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

// 0: nothing begun, 1: the list was asked for, 2: finished. The value is kept in memory only, so
// each program run starts at 0.
int32_t& AutoUpdateCheckStep() {
  static int32_t step = 0;
  return step;
}

void AutoUpdateIdleStep(int64_t installedSchemeSize) {
  int32_t& step = AutoUpdateCheckStep();
  if (step == 2) return;
  // With the option off the step goes straight to 2, so switching it on later does not start the
  // check in this run.
  if (!(GeneralOptions.Flags & kAutoCheckFlag)) {
    step = 2;
    return;
  }
  if (step == 0) {
    StartNewsDownload();
    step = 1;
    return;
  }
  // Waiting: the list is read once its worker has ended.
  if (NewsData().UpdateListState == 1 && DownloadThreadStatus().State == wsRunning) return;
  ReadUpdateList();
  step = 2;
  PostUpdateNotifications(installedSchemeSize);
}

void StartNewsDownload() {
  TNewsData& news = NewsData();
  // A fetch already under way is left alone, and the caller shares its result.
  if (news.UpdateListState == 1) return;
  if (NewsThread().joinable()) NewsThread().join();
  news.UpdateListState = 1;
  news.ListFile = MakeTempFileName(0);
  // Set before the thread exists: a state left from earlier would make the next idle step take the
  // new download for finished.
  DownloadThreadStatus().SetState(wsRunning);
  TDownloadRequest request;
  request.Host = ProgramWebHost();
  request.Path = UpdateListName;
  request.Destination = news.ListFile;
  request.Flags = dfNoQuestions;
  request.MaxBytes = MaxUpdateListBytes;
  // The request is captured by copy because the local one is gone while the thread still works.
  NewsThread() = std::thread([request] { (void)DownloadFile(request); });
}

// Waits until the worker has ended, so a caller that must not block has to look at the thread
// status first. Without a fetch under way it does nothing.
void ReadUpdateList() {
  TNewsData& news = NewsData();
  if (news.UpdateListState != 1) return;
  if (NewsThread().joinable()) NewsThread().join();
  TDownloadThreadStatus& status = DownloadThreadStatus();
  // Read after the join, when the worker's verdict is final, and before the record is reset for
  // the next download.
  const bool ok = status.State == wsDone;
  status.State = wsIdle;
  // Failure is assumed first: an unreadable file or a list the parser rejects leaves 2, and only a
  // completed parse raises it to 3.
  news.UpdateListState = 2;
  if (!ok) return;
  std::string bytes;
  if (ReadListFile(news.ListFile, bytes)) {
    TUpdateListContext context;
    // The casts cut off the fraction: 45000.75 becomes 45000.
    context.Today = static_cast<double>(static_cast<int64_t>(Now()));
    context.UiLang = CurrentLanguageCode();
    context.InstalledPackVersion = LanguagePackVersion();
    context.LanguageTestMode = LanguageTestMode();
    context.SeenNews = &SeenNewsList();
    context.NeverNews = &NeverNewsList();
    try {
      ParseUpdateList(bytes, context, news);
      news.UpdateListState = 3;
      if (news.NewerLanguagePack) GeneralOptions.Flags |= kNewerLangPackFlag;
    } catch (const EBadUpdateList&) {
    }
  }
  std::remove(news.ListFile.c_str());
}

// Expects ReadUpdateList to have run; in states other than 2 and 3 nothing is posted. A negative
// installedSchemeSize turns the scheme comparison off.
void PostUpdateNotifications(int64_t installedSchemeSize) {
  const TNewsData& news = NewsData();
  if (news.UpdateListState == 2) {
    PostNotification(nkUpdateFailed, std::string());
    return;
  }
  if (news.UpdateListState != 3) return;
  if (news.Newer) PostNotification(nkNewVersion, news.NewestVersion);
  // Three lines per item: text, id, address.
  std::vector<std::string> lines;
  // The <= lets an empty last line count: "T\rI\r" gives "T", "I" and "", a whole item with an
  // empty address.
  for (size_t start = 0; !news.News.empty() && start <= news.News.size();) {
    size_t end = news.News.find('\r', start);
    if (end == std::string::npos) end = news.News.size();
    lines.push_back(news.News.substr(start, end - start));
    start = end + 1;
  }
  // Only whole groups of three are posted; with four lines the last one is dropped.
  for (size_t i = 0; i + 2 < lines.size(); i += 3) {
    TNotification* item = PostNotification(nkNews, lines[i]);
    item->NewsId = lines[i + 1];
    item->NewsUrl = lines[i + 2];
    const auto& seen = SeenNewsList();
    item->Seen = std::find(seen.begin(), seen.end(), item->NewsId) != seen.end();
  }
  if (news.SchemeSize != 0 && installedSchemeSize >= 0 && installedSchemeSize != news.SchemeSize &&
      CanPostNotification(nkSchemeUpdated, 47))
    PostNotification(nkSchemeUpdated, std::string());
}

std::string SetupProgramPath() { return GetTempFolder() + "Kestrane Word Processor Setup"; }

// Refuses when the list gave no checksum and for every path but the setup program's own. The hex
// texts are compared exactly, so upper and lower case have to agree too. Used after the download,
// before the exit question and in MayStart.
bool SetupProgramVerified(const std::string& path) {
  const std::string& expected = NewsData().UpdateSha256;
  if (expected.empty() || path != SetupProgramPath()) return false;
  return FileSha256Hex(path) == expected;
}

// The setup worker.
struct TSetupDownload::TWorker {
  std::thread Thread;
};

// Defined here, after TWorker is complete, because the pointer that owns the worker needs the full
// type to delete it.
TSetupDownload::TSetupDownload() = default;

// The thread has to be joined before its std::thread is destroyed, otherwise the program would
// terminate. An end state already reached is not overwritten.
TSetupDownload::~TSetupDownload() {
  if (!FWorker || !FWorker->Thread.joinable()) return;
  // Any state but the end stops the worker, a waiting question included.
  TDownloadThreadStatus& status = DownloadThreadStatus();
  const uint8_t state = status.State;
  if (state != wsDone && state != wsFailed) status.SetState(wsFailed);
  FWorker->Thread.join();
  status.SetState(wsIdle);
}

// Works once per object: FWorker stays set after the download ends, and a further call returns
// false without a cause. The two refusals below leave FWorker unset, so another try is possible
// after them.
bool TSetupDownload::Start(std::string* cause) {
  if (FWorker) return false;
  if (NewsData().UpdateUrl.empty()) {
    if (cause) *cause = Txt(txtSetupNoAddress);
    return false;
  }
  TDownloadRequest request;
  request.Host = ProgramWebHost();
  // The list's value is used as a path on the program's own host; leading slashes go, so "//a/b"
  // becomes "a/b".
  request.Path = NewsData().UpdateUrl;
  while (!request.Path.empty() && request.Path.front() == '/') request.Path.erase(0, 1);
  request.Destination = SetupProgramPath();
  request.Flags = dfProgressInRecord;
  request.MaxBytes = kMaxSetupBytes;
  // Tried on the calling thread before the worker starts, so that a refused address can be
  // explained to the user.
  if (DownloadAddress(request).empty()) {
    if (cause) *cause = Format(Txt(txtSetupAddressRefused), {NewsData().UpdateUrl});
    return false;
  }
  DownloadThreadStatus().SetState(wsRunning);
  FWorker = std::make_unique<TWorker>();
  FWorker->Thread = std::thread([request] { (void)DownloadFile(request); });
  return true;
}

bool TSetupDownload::Running() const { return FWorker && FWorker->Thread.joinable(); }

// Returns 0 while there is nothing final, and the end state just once: after the join Running is
// false and later calls give 0 again.
uint8_t TSetupDownload::Poll() {
  if (!Running()) return 0;
  TDownloadThreadStatus& status = DownloadThreadStatus();
  if (AnswerWorkerQuestion(status)) return 0;
  const uint8_t state = status.State;
  if (state != wsDone && state != wsFailed) return 0;
  FWorker->Thread.join();
  status.State = wsIdle;
  // A file that fails the check is deleted and reported as wsFailed, so callers may take wsDone as
  // downloaded and verified.
  if (state == wsDone && !SetupProgramVerified(SetupProgramPath())) {
    std::remove(SetupProgramPath().c_str());
    ShowMessageBox(Txt(txtSetupNotVerified), mkError, mbOK);
    return wsFailed;
  }
  return state;
}

bool TSetupDownload::RequestClose() {
  if (!Running()) return true;
  TDownloadThreadStatus& status = DownloadThreadStatus();
  // Remembers whether this call made the pause, so a no resumes only what was paused here.
  const bool paused = status.ChangeState(wsRunning, wsPaused);
  const bool close = ShowMessageBox(Txt(txtAbortUpdate), mkConfirm, mbYesNo) == idYes;
  if (!close) {
    if (paused) status.ChangeState(wsPaused, wsRunning);
    return false;
  }
  // The worker stops after its current block, or at once when its question
  // waits (it then counts as Abort), and deletes its file.
  const uint8_t state = status.State;
  if (state != wsDone && state != wsFailed) status.SetState(wsDone);
  FWorker->Thread.join();
  status.SetState(wsIdle);
  // Finished meanwhile or not, the user chose not to update.
  std::remove(SetupProgramPath().c_str());
  return true;
}

bool ConfirmSetupAtExit() {
  const std::string setup = SetupProgramPath();
  // Checked again before the user is asked; the file becomes executable only after the OK.
  if (!SetupProgramVerified(setup)) return false;
  if (ShowMessageBox(Txt(txtCloseForUpdate), mkInformation, mbOK | mbCancel) != idOK) return false;
  ::chmod(setup.c_str(), 0700);
  // Trailing slashes go but a lone "/" stays: "/opt/app/" is passed to the setup as "-d/opt/app".
  std::string folder = ProgramLocation().Folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  SetPendingProgram(setup, {"-d" + folder}, true);
  return true;
}

namespace {

class TSetupProgramCheck : public TDownloadedProgramCheck {
 public:
  bool MayStart(const std::string& program) override { return SetupProgramVerified(program); }
};
// Its address is handed to SetDownloadedProgramCheck, so it is a global that outlives the call.
TSetupProgramCheck gSetupCheck;

}  // namespace

void CheckForUpdates() {
  // The user's own check replaces the automatic one, whose idle steps then do nothing more.
  AutoUpdateCheckStep() = 2;
  {
    TContactingForm contacting(nullptr, ProgramWebHost());
    contacting.Show();
    // Painted at once; the queue is left for the dialog that follows.
    contacting.Repaint();
    // If the automatic check is already fetching the list, this starts nothing and the next call
    // waits for that download. The contacting window stays up during the wait.
    StartNewsDownload();
    ReadUpdateList();
    contacting.Hide();
  }
  // Earlier notices about a new version or a failed check are out of date now, as the answer
  // follows in a dialog.
  WithdrawNotifications(nkNewVersion);
  WithdrawNotifications(nkUpdateFailed);
  const TNewsData& news = NewsData();
  if (news.UpdateListState != 3) {
    ShowMessageBoxFmt(Txt(txtCannotConnect), ProgramWebHost(), mkError, mbOK);
    return;
  }
  if (news.Newer) {
    if (RunCheckUpdateDialog()) {
      // ConfirmSetupAtExit has set the setup as the pending program by now, and closing the main
      // window begins the exit it waits for.
      if (TForm* main = GetMainWindowService().GetMainForm()) main->Close();
    }
    return;
  }
  // True when the beta is not newer than this program: with a current code of 500, a beta of 500
  // counts as up to date and 501 is offered.
  if (UpdateVersionCode(news.BetaVersion) < CurrentVersionCode + 1) {
    ShowMessageBox(Txt(txtLatestVersion), mkInformation, mbOK);
    return;
  }
  if (ShowMessageBoxFmt(Txt(txtNewBetaVersion), news.BetaVersion, mkConfirm, mbYesNo) == idYes)
    OpenHyperlink(news.BetaUrl);
}

void InstallSetupProgramCheck() { SetDownloadedProgramCheck(&gSetupCheck); }
