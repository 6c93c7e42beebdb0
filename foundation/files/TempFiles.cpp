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

uint32_t g_counter = 0;

std::string TempBase() {
  std::string base = IsPortableCopy() ? GetProgramFolder(3) + "Temp/"
                                      : IncludeTrailingBackslash(CanonicalPath(GetSpecialFolder(TSpecialFolder::sfTemp)));
  CreateDirectoryPath(base);
  if (!DirectoryExists(base)) base = IncludeTrailingBackslash(GetSpecialFolder(TSpecialFolder::sfDocuments));
  return base;
}

// Safe copies outlive the system's start (which clears its temporary
// folder): they are kept in the user's state folder, of this profile only,
// or beside a portable copy.
std::string SafeCopyBase() {
  std::string base = IsPortableCopy() ? GetProgramFolder(3) + "Temp/SafeCopies/"
                                      : GetSpecialFolder(TSpecialFolder::sfState) + "kestrane/safe-copies/";
  CreateDirectoryPath(base);
  ::chmod(base.c_str(), 0700);
  return DirectoryExists(base) ? IncludeTrailingBackslash(CanonicalPath(base)) : TempBase();
}

// A folder of ours: a real folder (not a link) owned by this user.
bool OwnFolder(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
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

// A folder of the running copy inside a base folder ("~Kst-" and six random
// characters, mode 0700), locked while the copy runs so that other copies
// can tell a live folder from one left by a copy that ended.
class TRunFolder {
 public:
  // A folder that takes over safe copies takes those of ended copies when it
  // is made.
  TRunFolder(std::string (*base)(), bool takesSafeCopies) : FBase(base), FTakesSafeCopies(takesSafeCopies) {}

  std::string Get() {
    if (!FFolder.empty() && OwnFolder(ExcludeTrailingBackslash(FFolder))) return FFolder;
    FLock.reset();
    const std::string base = FBase();
    std::string pattern = base + kFolderPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      // No private folder can be made: the base folder serves, with names
      // that are still created exclusively.
      FFolder = base;
      return FFolder;
    }
    FFolder = pattern + "/";
    // The lock file is made and locked under another name and only then
    // takes its own: another copy that looks at the folder in between finds
    // no lock file (a folder starting up) instead of a free one (a folder
    // whose copy has ended), and never takes this folder for stale.
    const std::string making = FFolder + kLockName + ".new";
    try {
      FLock = std::make_unique<TFileStream>(making, fmCreate);
      if (::rename(making.c_str(), (FFolder + kLockName).c_str()) != 0) {
        FLock.reset();
        ::unlink(making.c_str());
      }
    } catch (const Exception&) {
      FLock.reset();
    }
    if (FTakesSafeCopies) AdoptSafeCopies(base);
    return FFolder;
  }

  // A new file "<prefix><n><extension>" in the folder, created empty and
  // exclusively.
  std::string MakeName(const char* prefix, const std::string& extension) {
    const std::string folder = Get();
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

  // Removes the folder with everything in it but the safe copies it holds
  // (they wait for the next start, which takes them over once the lock is
  // free), and the folders of ended copies that hold none.
  void Clean() {
    std::error_code ec;
    const std::string base = FBase();
    if (!FFolder.empty() && FFolder != base && OwnFolder(ExcludeTrailingBackslash(FFolder))) {
      const std::vector<std::string> kept = SafeCopiesIn(FFolder);
      if (kept.empty()) {
        fs::remove_all(fs::path(ExcludeTrailingBackslash(FFolder)), ec);
      } else {
        for (const auto& entry : fs::directory_iterator(fs::path(FFolder), ec)) {
          const std::string name = entry.path().filename().string();
          if (name == kLockName || std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
          fs::remove_all(entry.path(), ec);
        }
      }
    }
    FLock.reset();
    FFolder.clear();
    for (const std::string& folder : StaleFolders(base))
      if (SafeCopiesIn(folder).empty()) fs::remove_all(fs::path(ExcludeTrailingBackslash(folder)), ec);
  }

 private:
  // The folders of other copies of this user whose lock is free: those
  // copies have ended.  A folder without a lock file may be starting up and
  // is left alone.
  std::vector<std::string> StaleFolders(const std::string& base) const {
    std::vector<std::string> stale;
    DIR* d = ::opendir(base.c_str());
    if (!d) return stale;
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind(kFolderPrefix, 0) != 0) continue;
      const std::string folder = base + name + "/";
      if (folder == FFolder || !OwnFolder(base + name)) continue;
      struct stat st {};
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

  // Moves the safe copies of ended copies into this folder under new names.
  void AdoptSafeCopies(const std::string& base) {
    for (const std::string& folder : StaleFolders(base)) {
      for (const std::string& name : SafeCopiesIn(folder)) {
        for (int tries = 0; tries < 100000; ++tries) {
          const std::string target = FFolder + "~Kst" + std::to_string(g_counter++) + ".kad";
          if (::link((folder + name).c_str(), target.c_str()) == 0) {
            ::unlink((folder + name).c_str());
            break;
          }
          if (errno != EEXIST) break;
        }
      }
    }
  }

  std::string (*FBase)();
  bool FTakesSafeCopies;
  std::string FFolder;
  std::unique_ptr<TFileStream> FLock;
};

TRunFolder g_temp(&TempBase, false);
TRunFolder g_safeCopies(&SafeCopyBase, true);

}  // namespace

std::string GetTempFolder() { return g_temp.Get(); }

std::string MakeTempFileNameExt(const std::string& extension) { return g_temp.MakeName("~Kst", extension); }

std::string MakeTempFileName(int32_t index) {
  static const char* const kExtensions[] = {".tmp", ".kad", ".rtf", ".bmp"};
  return MakeTempFileNameExt(index >= 0 && index <= 3 ? kExtensions[index] : ".tmp");
}

std::string MakeTempFileNameNoTilde(const std::string& extension) { return g_temp.MakeName("Kst", extension); }

std::string MakeTempFolder() {
  const std::string folder = GetTempFolder();
  for (uint32_t n = 0;; ++n) {
    const std::string name = folder + "~Kst" + std::to_string(n);
    if (::mkdir(name.c_str(), 0700) == 0) return name + "/";
    if (errno != EEXIST || n > 100000) return name + "/";
  }
}

std::string GetSafeCopyFolder() { return g_safeCopies.Get(); }

std::string MakeSafeCopyFileName() { return g_safeCopies.MakeName("~Kst", ".kad"); }

void CleanTempFiles() {
  g_temp.Clean();
  g_safeCopies.Clean();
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
