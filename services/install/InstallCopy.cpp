/*
 * Turns a running copy into an ordered list of copy steps and carries the list out on a worker
 * thread. A plan function fills two parallel lists, and TInstallWorker::Run passes each pair to
 * InstallToCopyFile. Worker and owner meet in the shared status: the worker asks its questions
 * through it, Poll answers them, and RequestClose pauses or stops it there. FinishInstalledCopy
 * belongs after a finished run, as it adds menu entries, log and registry values for files that
 * are already in place.
 */
#include "services/install/InstallCopy.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/files/FileUtils.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/network/NetworkModule.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "kdr";
constexpr const char* kSysDataName = "kdr.dat";
constexpr const char* kModuleName = KST_NETWORK_MODULE_FILE;

// The program and, when it has one, the web module beside it go into
// folder together.
void QueueProgram(TInstallPlan& plan, const std::string& programFile, const std::string& folder) {
  plan.QueueCopyFile(programFile, folder);
  const std::string module = (fs::path(programFile).parent_path() / kModuleName).string();
  std::error_code error;
  // The module is optional: with the error code, a missing or unreadable one is left out instead
  // of throwing.
  if (fs::is_regular_file(module, error)) plan.QueueCopyFile(module, folder);
}
// The installer's keys (the same names it writes).
constexpr const char* kInstallKey = "Software\\Kestrane Word Processor\\Install";
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrane Word Processor";
constexpr auto HKCU = TRegistryRoot::HKEY_CURRENT_USER;
constexpr auto HKLM = TRegistryRoot::HKEY_LOCAL_MACHINE;

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// An empty string becomes "/", the root, so callers that may hold an empty folder test for it
// first.
std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

void TInstallPlan::QueueCopyFile(const std::string& source, const std::string& target) {
  SourceFiles.push_back(source);
  TargetFiles.push_back(!target.empty() && target.back() == '/' ? target + FileNameOf(source) : target);
}

void TInstallPlan::QueueCopyFolder(const std::string& sourceFolder, const std::string& targetFolder) {
  const std::string source = WithSlash(sourceFolder), target = WithSlash(targetFolder);
  // The empty source marks a folder step. It comes before the files, so the target folder is made
  // even when the source holds none.
  SourceFiles.emplace_back();
  TargetFiles.push_back(target);
  TStringList files;
  ListFiles(source, "", files);
  for (int32_t i = 0; i < files.Count(); ++i) {
    const std::string& file = files[i];
    // The cut below is valid only for paths that begin with the source: with source "/a/data/" and
    // target "/b/", "/a/data/x/y.txt" becomes "/b/x/y.txt".
    if (file.compare(0, source.size(), source) != 0) continue;
    SourceFiles.push_back(file);
    TargetFiles.push_back(target + file.substr(source.size()));
  }
}

std::string ProgramFilesFolder() { return WithSlash(GetSpecialFolder(TSpecialFolder::sfHome)) + ".local/opt"; }

// Examples: " /opt/apps/ " gives "/opt/apps", "/" gives "/Kestrane", and "apps" gives the program
// files folder plus "/Kestrane".
std::string NormalizeInstallDestination(const std::string& text) {
  std::string d = Trimmed(text);
  if (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d.empty() || d.front() != '/') d = ProgramFilesFolder();
  d = fs::path(d).lexically_normal().string();
  // Normalizing can bring a trailing slash back: "/opt/a/.." becomes "/opt/". Without this second
  // cut the result would break the rule that no destination ends in "/".
  if (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d == "/" || d == ProgramFilesFolder()) d = (d == "/" ? std::string() : d) + "/Kestrane";
  return d;
}

TInstallPlan PlanPortableCopy(const TInstallSources& from, const std::string& destination) {
  const std::string dest = WithSlash(destination);
  TInstallPlan plan;
  QueueProgram(plan, from.ProgramFile, dest);
  plan.QueueCopyFolder(from.UserData, dest);
  plan.QueueCopyFile(from.UserAppData + kSysDataName, dest);
  // Steps run in order and overwrite, so being last lets the current settings win over a
  // "Kestrane.ini" copied from the user data. An empty name means that there is no settings file
  // to pass on.
  if (!from.SettingsFile.empty()) plan.QueueCopyFile(from.SettingsFile, dest + "Kestrane.ini");
  return plan;
}

TInstallPlan PlanInstalledCopy(const TInstallSources& from, const std::string& destination, const std::string& userData,
                               const std::string& dataFolder) {
  TInstallPlan plan;
  const std::string data = WithSlash(userData);
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(from.ProgramFolder, error)) entries.push_back(entry);
  // The directory iterator promises no order; sorting makes the plan the same on each run.
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Hidden entries and links are left out. The link test has to come first, because is_directory
    // and is_regular_file follow links and would report on what they point to.
    if (name.empty() || name[0] == '.' || entry.is_symlink(error)) continue;
    if (entry.is_directory(error)) {
      if (name != "Temp") plan.QueueCopyFolder(entry.path().string(), data + name);
    } else if (entry.is_regular_file(error) && name != kProgramName && name != kSysDataName && name != kModuleName) {
      plan.QueueCopyFile(entry.path().string(), data);
    }
  }
  // The program, its module and the system data were passed over in the loop because they go to
  // other folders than the user data.
  QueueProgram(plan, from.ProgramFile, WithSlash(destination));
  plan.QueueCopyFile(WithSlash(from.ProgramFolder) + kSysDataName, WithSlash(dataFolder));
  return plan;
}

// Runs on the worker thread. True means that the plan may go on, not that the file was copied: a
// missing source and a failure the user ignores also give true.
bool InstallToCopyFile(TInstallThreadStatus& status, const std::string& source, const std::string& target) {
  std::error_code error;
  if (!target.empty() && target.back() == '/') {
    CreateDirectoryPath(target);
    return true;
  }
  fs::create_directories(fs::path(target).parent_path(), error);
  for (;;) {
    // Tested again on each retry, so a source that has vanished meanwhile ends the step quietly.
    if (!fs::exists(source, error)) return true;
    // A link at the target is replaced, never written through.
    if (fs::is_symlink(fs::symlink_status(target, error))) fs::remove(target, error);
    // The calls above share this error object, so it is emptied before the copy is judged by it.
    error.clear();
    if (fs::copy_file(source, target, fs::copy_options::overwrite_existing, error) && !error) return true;
    const int32_t answer =
        AskFromWorker(status, Format(Txt(txtErrorWritingFile), {target}), mkError, mbAbort | mbRetry | mbIgnore);
    // Running again, unless the owner paused or stopped the worker meanwhile
    // (a pause ends in the answered state, which counts as running).
    for (;;) {
      const uint8_t now = status.WaitUntil([](uint8_t s) { return s != wsPaused; });
      // The exchange fails when the owner changed the state after it was read; the loop then waits
      // out a new pause. A stopped state leaves the loop unchanged, and Run notices it after the
      // step.
      if (now != wsAnswered || status.ChangeState(wsAnswered, wsRunning)) break;
    }
    if (answer == idAbort) return false;
    if (answer == idIgnore) return true;
  }
}

struct TInstallWorker::TThread {
  std::thread Thread;
};

TInstallWorker::TInstallWorker(TInstallPlan plan) : FPlan(std::move(plan)) {}

// The thread uses this object's members, so it has to be joined before they go. Setting wsFailed
// ends a wait in the worker; a file being copied is still completed first.
TInstallWorker::~TInstallWorker() {
  if (!FThread || !FThread->Thread.joinable()) return;
  const uint8_t state = FStatus.State;
  if (state != wsDone && state != wsFailed) FStatus.SetState(wsFailed);
  FThread->Thread.join();
}

// Works once per object; a later call does nothing. The state is wsRunning before the thread
// exists, so that an early Poll can't return wsIdle, which the dialog's timer would take for a
// failed end.
void TInstallWorker::Start() {
  if (FThread) return;
  FStatus.SetState(wsRunning);
  FThread = std::make_unique<TThread>();
  FThread->Thread = std::thread([this] { Run(); });
}

namespace {

bool Stopped(uint8_t state) { return state == wsDone || state == wsFailed; }

}  // namespace

void TInstallWorker::Run() {
  for (size_t i = 0; i < FPlan.SourceFiles.size(); ++i) {
    if (!InstallToCopyFile(FStatus, FPlan.SourceFiles[i], FPlan.TargetFiles[i])) {
      FStatus.SetState(wsFailed);
      return;
    }
    // Counts steps, including skipped and ignored ones, so a completed run reaches StepCount. The
    // wait that follows is where a pause or stop between two steps takes effect.
    ++FCopied;
    if (Stopped(FStatus.WaitUntil([](uint8_t s) { return s != wsPaused; }))) return;
  }
  for (;;) {
    const uint8_t now = FStatus.WaitUntil([](uint8_t s) { return s != wsPaused; });
    // Done is set only from the state just read. If the owner pauses in between, the exchange
    // fails and the worker waits again, so it can't finish while the user is being asked.
    if (Stopped(now) || FStatus.ChangeState(now, wsDone)) return;
  }
}

void TInstallWorker::Wait() {
  if (FThread && FThread->Thread.joinable()) FThread->Thread.join();
}

uint8_t TInstallWorker::Poll() {
  // Called from the owner's side, so the worker's questions are put to the user there and not on
  // the worker thread.
  AnswerWorkerQuestion(FStatus);
  return FStatus.State;
}

bool TInstallWorker::RequestClose() {
  if (!FThread) return true;
  // The worker waits (between two files, or for its question to be
  // answered) while the user is asked; a state it had is put back after No.
  uint8_t before = wsIdle;
  for (;;) {
    before = FStatus.State;
    if (Stopped(before) || before == wsIdle) return true;
    // The worker may change the state between the read and the exchange; the loop then reads
    // again, so the state put back later is the one really replaced.
    if (before == wsPaused || FStatus.ChangeState(before, wsPaused)) break;
  }
  const bool close = ShowMessageBox(Txt(txtAbortInstall), mkConfirm, mbNo | mbAbort) == idAbort;
  if (close) {
    if (!Stopped(FStatus.State)) FStatus.SetState(wsFailed);
    // A file copy isn't interrupted, so this can last until the current file is complete.
    Wait();
    return true;
  }
  // Putting wsQuestion back leaves the worker's question open for the next Poll. A pause that was
  // there before is left alone.
  if (before != wsPaused) FStatus.ChangeState(wsPaused, before);
  return false;
}

void FinishInstalledCopy(const std::string& destination, const std::string& productName) {
  const std::string dest = WithSlash(destination);
  const std::string program = dest + kProgramName;
  TStringList log;
  if (fs::exists(dest + "Install.log")) {
    try {
      // Earlier log lines are kept and the new ones added after them; an unreadable log is started
      // afresh.
      log.LoadFromFile(dest + "Install.log");
    } catch (const std::exception&) {
    }
  }
  std::string value;
  // Only a stored "0" selects the user's own menu; a missing value counts as for all users.
  const bool toAll = !RegReadString(HKCU, kInstallKey, "INSTALLTOALL", value) || value != "0";
  const std::string file = productName + ".desktop";
  const std::string common = GetSpecialFolder(TSpecialFolder::sfCommonData);
  const std::string menuAll = common.empty() || common == "/" ? std::string() : WithSlash(common) + "applications/";
  const std::string menuUser = WithSlash(GetSpecialFolder(TSpecialFolder::sfAppData)) + "applications/";
  const std::string desktop = WithSlash(GetSpecialFolder(TSpecialFolder::sfDesktop));
  const std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + DesktopEntryValue(productName) +
                            "\nComment=" + DesktopEntryValue(Txt(txtShortcutDescription)) +
                            "\nExec=" + DesktopEntryExecArgument(program) + "\nPath=" + DesktopEntryValue(destination) +
                            "\nTerminal=false\nCategories=Office;WordProcessor;\n";
  const auto write = [&](const std::string& folder) {
    // An empty folder counts as a failure, which is how a missing common folder leads to the other
    // menu below.
    if (folder.empty() || !CreateDirectoryPath(folder)) return false;
    std::ofstream out(folder + file, std::ios::binary | std::ios::trunc);
    out << entry;
    if (!out.flush()) return false;
    fs::permissions(folder + file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    log.Add("File Copy: " + folder + file);
    return true;
  };
  // The preferred menu folder is tried first and the other one only if that fails. The desktop
  // entry is written independently of both.
  if (!write(toAll ? menuAll : menuUser)) write(toAll ? menuUser : menuAll);
  write(desktop);
  log.Add("File Copy: " + program);
  try {
    log.SaveToFile(dest + "Install.log");
  } catch (const std::exception&) {
  }
  RegWriteString(HKLM, kUninstallKey, "DisplayName", productName);
  RegWriteString(HKLM, kUninstallKey, "UninstallString", "\"" + program + "\" -ui");
}
