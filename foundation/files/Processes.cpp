#include "foundation/files/Processes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/startup/CommandLine.h"
#include "foundation/files/FileAssociations.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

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
    log.LoadFromFile(logPath);
  } catch (const Exception&) {
    ShowMessageBoxFmt(Txt(txtCannotOpenInstallLog), logPath, mkError, mbOK);
    return;
  }
  // Last line first: files before the folders that held them.  The running
  // program's own file can go at once on this system.
  for (int i = log.Count() - 1; i >= 0; --i) {
    const std::string& line = log[i];
    if (StartsWith(line, "File Copy: "))
      DeleteInstalledFile(line.substr(11), folder);
    else if (StartsWith(line, "Made Dir: "))
      RemoveInstalledFolder(line.substr(10), folder);
  }
  ::unlink(logPath.c_str());
  RemoveInstalledFolder(folder, folder);
  DeleteFolderTree(GetProgramFolder(0), false);
  RegDeleteKey(TRegistryRoot::HKEY_CURRENT_USER, "Software\\Kestrane Word Processor");
  RegDeleteKey(TRegistryRoot::HKEY_LOCAL_MACHINE,
               "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrane Word Processor");
  RegisterFileAssociations(true);
  ShowMessageBoxFmt(Txt(txtUninstallComplete), GetProgramFolder(4), mkInformation, mbOK);
}
