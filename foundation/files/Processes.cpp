#include "foundation/files/Processes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "foundation/startup/CommandLine.h"
#include "foundation/files/FileAssociations.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

constexpr off_t kMaxInstallLog = 16 * 1024 * 1024;

TPendingProgram g_pending;
NullDownloadedProgramCheck g_nullCheck;
TDownloadedProgramCheck* g_check = &g_nullCheck;

// True when the path names an entry strictly below the folder: absolute,
// without "." or ".." parts, and every folder between lies in the folder
// itself (no link on the way).  With orSelf the folder itself counts too.
bool LiesInFolder(const std::string& path, std::string folder, bool orSelf) {
  if (folder.empty() || folder.front() != '/') return false;
  if (folder.back() != '/') folder += '/';
  if (path.empty() || path.front() != '/') return false;
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  std::string given = path;
  if (given.size() > 1 && given.back() == '/') given.pop_back();
  if (normal != given) return false;
  if (orSelf && normal + "/" == folder) return true;
  if (normal.size() <= folder.size() || normal.compare(0, folder.size(), folder) != 0) return false;
  for (size_t slash = normal.find('/', folder.size()); slash != std::string::npos;
       slash = normal.find('/', slash + 1)) {
    struct stat st{};
    if (::lstat(normal.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

// Removes a file (or a link itself) below the folder; folders stay.
void DeleteInstalledFile(const std::string& path, const std::string& folder) {
  if (!LiesInFolder(path, folder, false)) return;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
}

// Removes an empty folder below (or being) the program folder.
void RemoveInstalledFolder(const std::string& path, const std::string& folder) {
  if (!LiesInFolder(path, folder, true)) return;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ::rmdir(path.c_str());
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The folders the installer makes launchers in: the menus for everyone and
// for this user, and the desktop (each with a trailing "/").
std::vector<std::string> LauncherFolders() {
  std::vector<std::string> folders;
  const std::string common = GetSpecialFolder(TSpecialFolder::sfCommonData);
  if (common.size() > 1) folders.push_back(common + "applications/");
  folders.push_back(GetSpecialFolder(TSpecialFolder::sfAppData) + "applications/");
  folders.push_back(GetSpecialFolder(TSpecialFolder::sfDesktop));
  return folders;
}

// The program an Exec line starts: its first argument, with the desktop
// entry's value escapes and the argument's quoting undone.
std::string ExecProgram(const std::string& value) {
  std::string v;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      v += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': v += ' '; break;
      case 'n': v += '\n'; break;
      case 't': v += '\t'; break;
      case 'r': v += '\r'; break;
      default: v += value[i];
    }
  }
  std::string program;
  if (!v.empty() && v[0] == '"') {
    size_t i = 1;
    for (; i < v.size() && v[i] != '"'; ++i) {
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      program += v[i];
    }
    if (i == v.size()) return std::string();  // no closing quote
  } else {
    program = v.substr(0, v.find(' '));
  }
  std::string out;
  for (size_t i = 0; i < program.size(); ++i) {
    out += program[i];
    if (program[i] == '%' && i + 1 < program.size() && program[i + 1] == '%') ++i;
  }
  return out;
}

// A launcher of this installation: a plain desktop entry (no link) right in
// one of the launcher folders whose Exec starts this very program.
bool IsOwnLauncher(const std::string& path, const std::string& program) {
  constexpr off_t kMaxEntry = 64 * 1024;
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) return false;
  bool placed = false;
  for (const std::string& folder : LauncherFolders())
    placed = placed || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                        path.find('/', folder.size()) == std::string::npos && LiesInFolder(path, folder, false));
  struct stat st {};
  if (!placed || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxEntry) return false;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool inEntry = false;
  for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[')
      inEntry = line == "[Desktop Entry]";
    else if (inEntry && StartsWith(line, "Exec="))
      return ExecProgram(line.substr(5)) == program;
  }
  return false;
}

// Removes what a normal installation shared with every user.  When the
// shared folder is (or holds, or lies in) the user's data folder, as with
// the documents fallback, only the installation's own parts of it go.
void RemoveSharedData() {
  const std::string shared = GetProgramFolder(0);
  const std::string user = GetProgramFolder(4);
  if (shared.compare(0, user.size(), user) != 0 && user.compare(0, shared.size(), shared) != 0) {
    DeleteFolderTree(shared, false);
    return;
  }
  DeleteFolderTree(shared + "Hidden/", false);
  DeleteFolderTree(shared + "Public/", false);
  ::unlink((shared + "Update.log").c_str());
  ::rmdir(shared.c_str());
}

}  // namespace

bool IsElevated() { return true; }

const TPendingProgram& PendingProgram() { return g_pending; }

void SetPendingProgram(const std::string& program, const std::vector<std::string>& arguments, bool downloaded) {
  g_pending = TPendingProgram{program, arguments, downloaded};
}

void ClearPendingProgram() { g_pending = TPendingProgram(); }

void SetDownloadedProgramCheck(TDownloadedProgramCheck* check) { g_check = check ? check : &g_nullCheck; }
KST_SEAM("DownloadedProgramCheck", [] { return g_check == &g_nullCheck; });

void ScheduleRestart() { SetPendingProgram(ProgramLocation().Path, BuildCommandLineArgs(), false); }

bool LaunchPendingProgram() {
  if (g_pending.Program.empty()) return false;
  if (g_pending.Downloaded && !g_check->MayStart(g_pending.Program)) return false;
  return StartProgram(g_pending.Program, g_pending.Arguments);
}

bool PromptRestart() {
  if (GetMainWindowService().Closing()) return false;
  if (ShowMessageBox(Txt(txtRestartNeeded), mkConfirm, mbOK | mbCancel) == idCancel) return false;
  while (CountInstanceWindows() > 1)
    if (ShowMessageBox(Txt(txtCloseOtherInstances), mkInformation, mbOK | mbCancel) != idOK) return false;
  ScheduleRestart();
  return true;
}

void UninstallCleanup() {
  if (!FindInstanceWindow(0).empty()) {
    ShowMessageBox(Txt(txtRunningInstancesCloseFirst), mkInformation, mbOK);
    return;
  }
  if (ShowMessageBox(Txt(txtConfirmUninstall), mkConfirm, mbYesNo) != idYes) return;
  const std::string folder = ProgramLocation().Folder;
  const std::string logPath = folder + "Install.log";
  TStringList log;
  try {
    struct stat st {};
    // A log of an installation is a few lines; anything huge is not ours.
    if (::stat(logPath.c_str(), &st) == 0 && st.st_size > kMaxInstallLog) throw EReadError("too large");
    log.LoadFromFile(logPath);
  } catch (const Exception&) {
    ShowMessageBoxFmt(Txt(txtCannotOpenInstallLog), logPath, mkError, mbOK);
    return;
  }
  // Last line first: files before the folders that held them.  The running
  // program's own file can go at once on this system.  The log is outside
  // input: only entries in the program folder, and launchers of this very
  // program in the menu and desktop folders, are followed.
  const std::vector<std::string> launcherFolders = LauncherFolders();
  std::set<std::string> done;
  // Folders the installation made above the program folder, deepest first,
  // and launcher folders it made: removed at the end when empty.
  std::set<std::string, std::greater<>> above;
  std::set<std::string> madeLaunchers;
  for (int i = log.Count() - 1; i >= 0; --i) {
    const std::string& line = log[i];
    const bool file = StartsWith(line, "File Copy: ");
    if (!file && !StartsWith(line, "Made Dir: ")) continue;
    const std::string path = line.substr(file ? 11 : 10);
    if (!done.insert(line).second) continue;
    if (file && LiesInFolder(path, folder, false))
      DeleteInstalledFile(path, folder);
    else if (file && IsOwnLauncher(path, ProgramLocation().Path))
      ::unlink(path.c_str());
    else if (!file && LiesInFolder(path, folder, true))
      RemoveInstalledFolder(path, folder);
    else if (!file && path.size() > 1 && path.front() == '/' && folder.compare(0, path.size() + 1, path + "/") == 0)
      above.insert(path);
    else if (!file)
      for (const std::string& f : launcherFolders)
        if (path + "/" == f) madeLaunchers.insert(f);
  }
  ::unlink(logPath.c_str());
  RemoveInstalledFolder(folder, folder);
  for (const std::string& path : above) ::rmdir(path.c_str());  // only when empty
  RemoveSharedData();
  RegDeleteKey(TRegistryRoot::HKEY_CURRENT_USER, "Software\\Kestrane Word Processor");
  RegDeleteKey(TRegistryRoot::HKEY_LOCAL_MACHINE,
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrane Word Processor");
  RegisterFileAssociations(true);
  // After the file-type entry went from the user's menu folder.
  for (const std::string& f : madeLaunchers) ::rmdir(f.c_str());  // only when empty
  ShowMessageBoxFmt(Txt(txtUninstallComplete), GetProgramFolder(4), mkInformation, mbOK);
}
