/*
 * Works out the XDG folders and the program's path from the environment, user-dirs.dirs and /proc,
 * anew on each call. Redirections live in function-local statics and are consulted first, so the
 * shared data folder, built on GetSpecialFolder, follows them too. They are process-wide and have
 * no lock: set them while no other thread asks for a folder.
 */
#include "platform/system/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::map<TSpecialFolder, std::string>& Overrides() {
  static std::map<TSpecialFolder, std::string> m;
  return m;
}

std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  std::string h = Env("HOME");
  // An unset or empty HOME falls back to the password database, and the root folder is the last
  // resort.
  if (h.empty())
    if (const passwd* pw = getpwuid(getuid())) h = pw->pw_dir;
  return h.empty() ? "/" : h;
}

// A folder named in ~/.config/user-dirs.dirs, such as XDG_DOCUMENTS_DIR.
std::string UserDir(const std::string& key, const std::string& fallback) {
  // The environment is read directly here, so redirecting sfHome or sfConfig does not move the
  // folders found by this function.
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = Home() + "/.config";
  std::ifstream f(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(f, line)) {
    // rfind at position 0 is a prefix test. With the home folder /home/u, the value "$HOME/Desk"
    // gives /home/u/Desk; a line whose value is not absolute in the end is passed over and the
    // search goes on.
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string v = line.substr(key.size() + 1);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return Home() + "/" + fallback;
}

}  // namespace

std::string SharedDataFolder(bool make) {
  const std::string common = GetSpecialFolder(TSpecialFolder::sfCommonData);
  // Folders end with a slash, so a length of 1 is the bare root, under which no shared folder is
  // looked for.
  if (common.size() > 1) {
    const std::string ours = common + "Kestrane/";
    if (make) {
      std::error_code ec;
      // A failure needs no handling here: the stat below finds out whether the folder exists.
      std::filesystem::create_directories(ours, ec);
    }
    struct stat st {};
    const bool folder = ::stat(ours.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // A folder this user cannot write is still ours when an installation
    // for everyone left its stamp there: the user then reads it as is.
    if (folder &&
        (::access(ours.c_str(), W_OK | X_OK) == 0 || ::access((ours + "Hidden/install_stamp").c_str(), R_OK) == 0))
      return ours;
  }
  return GetSpecialFolder(TSpecialFolder::sfDocuments) + "Kestrane/";
}

// Returned by reference, so that the setter and ProgramPath work on the same string.
std::string& ProgramPathOverride() {
  static std::string path;
  return path;
}

void SetProgramPathOverride(const std::string& path) { ProgramPathOverride() = path; }

std::string ProgramPath() {
  if (!ProgramPathOverride().empty()) return ProgramPathOverride();
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminator, so the length it returned bounds the string.
  return std::string(buf, static_cast<size_t>(n));
}

std::string GetSpecialFolder(TSpecialFolder folder) {
  auto& o = Overrides();
  if (auto it = o.find(folder); it != o.end()) return it->second;
  std::string p;
  switch (folder) {
    case TSpecialFolder::sfProgram: {
      p = ProgramPath();
      const size_t slash = p.rfind('/');
      p = slash == std::string::npos ? "./" : p.substr(0, slash + 1);
      break;
    }
    case TSpecialFolder::sfAppData:
      p = Env("XDG_DATA_HOME");
      // The XDG rules accept only absolute paths, so a relative value is treated like an unset one
      // here and in the cases below.
      if (p.empty() || p[0] != '/') p = Home() + "/.local/share";
      break;
    case TSpecialFolder::sfConfig:
      p = Env("XDG_CONFIG_HOME");
      if (p.empty() || p[0] != '/') p = Home() + "/.config";
      break;
    case TSpecialFolder::sfDocuments: p = UserDir("XDG_DOCUMENTS_DIR", "Documents"); break;
    case TSpecialFolder::sfDesktop: p = UserDir("XDG_DESKTOP_DIR", "Desktop"); break;
    case TSpecialFolder::sfTemp:
      p = Env("TMPDIR");
      if (p.empty() || p[0] != '/') p = "/tmp";
      break;
    case TSpecialFolder::sfRuntime:
      p = Env("XDG_RUNTIME_DIR");
      // Asking again for sfTemp lets a redirected temporary folder apply; that result already ends
      // with a slash.
      if (p.empty() || p[0] != '/') return GetSpecialFolder(TSpecialFolder::sfTemp);
      break;
    case TSpecialFolder::sfHome: p = Home(); break;
    case TSpecialFolder::sfPictures: p = UserDir("XDG_PICTURES_DIR", "Pictures"); break;
    case TSpecialFolder::sfCache:
      p = Env("XDG_CACHE_HOME");
      if (p.empty() || p[0] != '/') p = Home() + "/.cache";
      break;
    case TSpecialFolder::sfState:
      p = Env("XDG_STATE_HOME");
      if (p.empty() || p[0] != '/') p = Home() + "/.local/state";
      break;
    case TSpecialFolder::sfCommonData: {
      const std::string dirs = Env("XDG_DATA_DIRS");
      // "/a:/b" gives "/a"; without a colon, find returns npos and substr takes the whole string.
      p = dirs.substr(0, dirs.find(':'));
      if (p.empty() || p[0] != '/') p = "/usr/local/share";
      break;
    }
  }
  return WithSlash(p);
}

std::vector<std::string> GetSystemDataFolders() {
  if (auto it = Overrides().find(TSpecialFolder::sfCommonData); it != Overrides().end()) return {it->second};
  std::string dirs = Env("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::vector<std::string> out;
  for (size_t start = 0; start <= dirs.size();) {
    // A missing colon becomes the end of the string, which puts start past the end and finishes
    // the loop. "/a::b:/c" gives "/a/" and "/c/", as empty and relative entries are dropped.
    const size_t colon = std::min(dirs.find(':', start), dirs.size());
    const std::string p = dirs.substr(start, colon - start);
    if (!p.empty() && p[0] == '/') out.push_back(WithSlash(p));
    start = colon + 1;
  }
  return out;
}

// The slash is added when storing, because the getters return a redirected path as it stands.
void SetSpecialFolderOverride(TSpecialFolder folder, const std::string& path) {
  if (path.empty())
    Overrides().erase(folder);
  else
    Overrides()[folder] = WithSlash(path);
}
