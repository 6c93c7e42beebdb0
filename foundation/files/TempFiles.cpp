#include "foundation/files/TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/ProgramLocation.h"
#include "platform/system/Folders.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "~Kst-";
constexpr const char* kLockName = ".lock";

std::string g_folder;
std::unique_ptr<TFileStream> g_lock;
uint32_t g_counter = 0;

std::string BaseFolder() {
  std::string base = IsPortableCopy() ? GetProgramFolder(3) + "Temp/"
                                      : IncludeTrailingBackslash(CanonicalPath(GetSpecialFolder(TSpecialFolder::sfTemp)));
  CreateDirectoryPath(base);
  if (!DirectoryExists(base)) base = IncludeTrailingBackslash(GetSpecialFolder(TSpecialFolder::sfDocuments));
  return base;
}

// A folder of ours: a real folder (not a link) owned by this user.
bool OwnFolder(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The folders of other copies of this user whose lock is free: those
// copies have ended.  A folder without a lock file may be starting up and
// is left alone.
std::vector<std::string> StaleFolders(const std::string& base) {
  std::vector<std::string> stale;
  DIR* d = ::opendir(base.c_str());
  if (!d) return stale;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    const std::string folder = base + name + "/";
    if (folder == g_folder || !OwnFolder(base + name)) continue;
    struct stat st{};
    if (::lstat((folder + kLockName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    try {
      TFileStream probe(folder + kLockName, fmOpenReadWrite | fmShareExclusive);
      stale.push_back(folder);
    } catch (const Exception&) {
      // Locked: that copy still runs.
    }
  }
  ::closedir(d);
  return stale;
}

// The safe copies (".kad" files) in a folder: regular files of this user
// only, so that no one else's file is ever offered for restoring.
std::vector<std::string> SafeCopiesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    struct stat st{};
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".kad") == 0 &&
        ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::getuid())
      names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// Moves the safe copies of ended copies into our folder under new names.
void AdoptSafeCopies(const std::string& base) {
  for (const std::string& folder : StaleFolders(base)) {
    for (const std::string& name : SafeCopiesIn(folder)) {
      for (int tries = 0; tries < 100000; ++tries) {
        const std::string target = g_folder + "~Kst" + std::to_string(g_counter++) + ".kad";
        if (::link((folder + name).c_str(), target.c_str()) == 0) {
          ::unlink((folder + name).c_str());
          break;
        }
        if (errno != EEXIST) break;
      }
    }
  }
}

std::string MakeName(const char* prefix, const std::string& extension) {
  const std::string folder = GetTempFolder();
  std::string name;
  for (int tries = 0; tries < 100000; ++tries) {
    name = folder + prefix + std::to_string(g_counter++) + extension;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return name;  // the caller's attempt to write it reports the failure
}

}  // namespace

std::string GetTempFolder() {
  if (!g_folder.empty() && OwnFolder(ExcludeTrailingBackslash(g_folder))) return g_folder;
  g_lock.reset();
  const std::string base = BaseFolder();
  std::string pattern = base + kFolderPrefix + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    // No private folder can be made: the base folder serves, with names
    // that are still created exclusively.
    g_folder = base;
    return g_folder;
  }
  g_folder = pattern + "/";
  // The lock file is made and locked under another name and only then
  // takes its own: another copy that looks at the folder in between finds
  // no lock file (a folder starting up) instead of a free one (a folder
  // whose copy has ended), and never takes this folder for stale.
  const std::string making = g_folder + kLockName + ".new";
  try {
    g_lock = std::make_unique<TFileStream>(making, fmCreate);
    if (::rename(making.c_str(), (g_folder + kLockName).c_str()) != 0) {
      g_lock.reset();
      ::unlink(making.c_str());
    }
  } catch (const Exception&) {
    g_lock.reset();
  }
  AdoptSafeCopies(base);
  return g_folder;
}

std::string MakeTempFileNameExt(const std::string& extension) { return MakeName("~Kst", extension); }

std::string MakeTempFileName(int32_t index) {
  static const char* const kExtensions[] = {".tmp", ".kad", ".rtf", ".bmp"};
  return MakeTempFileNameExt(index >= 0 && index <= 3 ? kExtensions[index] : ".tmp");
}

std::string MakeTempFileNameNoTilde(const std::string& extension) { return MakeName("Kst", extension); }

std::string MakeTempFolder() {
  const std::string folder = GetTempFolder();
  for (uint32_t n = 0;; ++n) {
    const std::string name = folder + "~Kst" + std::to_string(n);
    if (::mkdir(name.c_str(), 0700) == 0) return name + "/";
    if (errno != EEXIST || n > 100000) return name + "/";
  }
}

void CleanTempFiles() {
  std::error_code ec;
  const std::string base = BaseFolder();
  if (!g_folder.empty() && g_folder != base && OwnFolder(ExcludeTrailingBackslash(g_folder))) {
    if (SafeCopiesIn(g_folder).empty()) {
      fs::remove_all(fs::path(ExcludeTrailingBackslash(g_folder)), ec);
    } else {
      // Safe copies kept at the end of a session wait for the next start,
      // which takes them over once the lock is free; the rest goes.
      const std::vector<std::string> kept = SafeCopiesIn(g_folder);
      for (const auto& entry : fs::directory_iterator(fs::path(g_folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (name == kLockName || std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        fs::remove_all(entry.path(), ec);
      }
    }
  }
  g_lock.reset();
  g_folder.clear();
  // Folders of ended copies go, unless they still hold safe copies: those
  // wait for the next start to take them over.
  for (const std::string& folder : StaleFolders(base))
    if (SafeCopiesIn(folder).empty()) fs::remove_all(fs::path(ExcludeTrailingBackslash(folder)), ec);
}

bool TempFileUsable(const std::string& name) {
  const std::string path = GetTempFolder() + name;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(path.c_str());
  return true;
}
