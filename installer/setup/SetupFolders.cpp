/*
 * Works out where an installation and its shared data go, from the typed destination, the command
 * line and the state in Setup(). GetFolder reads Portable and MainDir, so both must be set before
 * it is called. Folders are made as a side effect of asking for them.
 */
#include "installer/setup/SetupFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer/setup/SetupState.h"
#include "platform/system/Folders.h"

namespace installer {

namespace {

// Keeps a lone "/", so the root does not turn into an empty path.
std::string WithoutSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Makes the folder (and its parents, not logged) and tells whether this
// user may write into it.
bool UsableFolder(const std::string& folder) {
  // The error code is not looked at: the stat and access calls below decide, which also covers a
  // folder that existed before.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string ProgramFilesFolder() { return GetSpecialFolder(TSpecialFolder::sfHome) + ".local/opt"; }

std::string NormalizeDestination(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  std::string s =
      first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::string programs = ProgramFilesFolder();
  // Must come before the comparison with programs, so that an empty or relative text also gets the
  // subfolder added.
  if (s.empty() || s[0] != '/') s = programs;
  if (s == "/") return "/Kestrane";
  if (s == programs) s += "/Kestrane";
  return s;
}

std::string GetFolder(int32_t kind) {
  const TSetupState& st = Setup();
  std::string folder;
  if (st.Portable) {
    folder = st.MainDir + "/";
  } else {
    switch (kind) {
      case 0: folder = SharedDataFolder(true); break;
      case 1: folder = SharedDataFolder(true) + "Hidden/"; break;
      case 2: folder = SharedDataFolder(true) + "Public/"; break;
      case 3: folder = GetSpecialFolder(TSpecialFolder::sfAppData) + "Kestrane/"; break;
      default: return std::string();
    }
  }
  // Called to make the folder. Its result is dropped, so the path is returned even if the folder
  // is unusable, and a later write there fails instead.
  UsableFolder(WithoutSlash(folder));
  return folder;
}

TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  TSetupCommandLine line;
  for (const std::string& a : arguments)
    if (a.size() >= 2 && (a[0] == '-' || a[0] == '/') && (a[1] == 'S' || a[1] == 's')) line.Silent = true;
  // From the last to the first, so the first on the command line wins.
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
    const std::string& a = *it;
    if (a.size() >= 2 && (a[0] == '-' || a[0] == '/') && (a[1] == 'D' || a[1] == 'd')) {
      // Tells a bare "-D", which leaves Folder empty, from no such argument.
      line.HasFolder = true;
      line.Folder = a.substr(2);
    }
  }
  return line;
}

}  // namespace installer
