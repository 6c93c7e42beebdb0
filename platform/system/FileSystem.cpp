/*
 * Answers questions about mounts by reading /proc/self/mountinfo afresh for each query and picking
 * the mount that holds the normalized path; mount roots, drive types and removability build on
 * that lookup. Whether a device is removable is then read from its place in /sys. The move to the
 * trash picks a trash folder on the file's own file system, reserves a name there with an
 * information file and then renames, so no file data is copied.
 */
#include "platform/system/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/system/Folders.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

struct TMount {
  std::string Point;
  std::string Type;
  std::string Source;
  unsigned Major = 0;
  unsigned Minor = 0;
};

// Undoes the octal escapes (\040 for a blank) of /proc/self/mountinfo.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Three more characters must follow the backslash; \040 is 32 in decimal and becomes a blank.
    // Anything that is not three octal digits is kept as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string oct = s.substr(i + 1, 3);
      if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(oct, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<TMount> ReadMounts() {
  std::vector<TMount> mounts;
  std::ifstream f("/proc/self/mountinfo");
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string id, parent, devno, root, point, opts, field;
    if (!(in >> id >> parent >> devno >> root >> point >> opts)) continue;
    // The number of optional fields before the lone "-" varies from line to line, so they are
    // skipped up to it; the type and the source follow.
    while (in >> field && field != "-") {
    }
    TMount m;
    in >> m.Type >> m.Source;
    m.Point = Unescape(point);
    m.Source = Unescape(m.Source);
    std::sscanf(devno.c_str(), "%u:%u", &m.Major, &m.Minor);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

// Makes the path absolute and resolves "." and ".." by text alone: links are not followed and the
// file need not exist. The trailing slash goes, so that the result compares cleanly with mount
// points.
std::string Normal(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) p = fs::path(path);
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The character after the prefix must be a slash: /mnt/a holds /mnt/a/x but not /mnt/ab.
bool UnderPoint(const std::string& path, const std::string& point) {
  if (point == "/") return true;
  return path.compare(0, point.size(), point) == 0 && (path.size() == point.size() || path[point.size()] == '/');
}

// The last (innermost, most recent) mount whose point holds the path.
bool FindMount(const std::string& path, TMount& found) {
  const std::string p = Normal(path);
  bool any = false;
  for (const TMount& m : ReadMounts()) {
    if (!UnderPoint(p, m.Point)) continue;
    // The >= lets a later line win a tie, since a mount on the same point hides the earlier one.
    if (!any || m.Point.size() >= found.Point.size()) {
      found = m;
      any = true;
    }
  }
  return any;
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream f(path);
  std::string s;
  std::getline(f, s);
  return s;
}

// Resolves the device's link in /sys, whose real path names the buses it hangs on, and then climbs
// from a partition to its disk for the flag. A device that cannot be resolved counts as not
// removable.
bool IsRemovableDevice(unsigned major, unsigned minor) {
  if (major == 0) return false;  // no block device behind it
  std::error_code ec;
  const fs::path dev = fs::canonical("/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor), ec);
  if (ec) return false;
  const std::string s = dev.string();
  if (s.find("/usb") != std::string::npos || s.find("/firewire") != std::string::npos ||
      s.find("ieee1394") != std::string::npos)
    return true;
  // A partition's "removable" flag lives with its disk.
  for (fs::path p = dev; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    if (fs::exists(p / "removable", ec)) return ReadSmallFile((p / "removable").string()) == "1";
    if (p.filename() == "block") break;
  }
  return false;
}

std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

// Percent-encodes a path for the "Path=" line of a trash information file.
std::string EncodeTrashPath(const std::string& s) { return PercentEncode(s, "/-_.~"); }

// The error of create_directories is left unread because lstat decides: the folder must exist,
// must not be a link and must belong to this user.
bool MakePrivateDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return true;
}

}  // namespace

bool GetFileTimesUnix(const std::string& path, int64_t& modified, int32_t& modifiedNs, int64_t& created,
                      int32_t& createdNs) {
  struct statx sx{};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MTIME | STATX_BTIME, &sx) != 0) return false;
  modified = sx.stx_mtime.tv_sec;
  modifiedNs = static_cast<int32_t>(sx.stx_mtime.tv_nsec);
  // The returned mask tells whether the file system supplied a creation time.
  if (sx.stx_mask & STATX_BTIME) {
    created = sx.stx_btime.tv_sec;
    createdNs = static_cast<int32_t>(sx.stx_btime.tv_nsec);
  } else {
    created = modified;
    createdNs = modifiedNs;
  }
  return true;
}

std::string MountRootOf(const std::string& path) {
  TMount m;
  return FindMount(path, m) ? m.Point : std::string("/");
}

int32_t DriveTypeOfMount(const std::string& path) {
  TMount m;
  if (!FindMount(path, m)) return DRIVE_NO_ROOT_DIR;
  // Type names are tested before the device, because network and memory file systems have no block
  // device and would otherwise end up as fixed.
  const std::string& t = m.Type;
  if (t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs" || t == "9p" || t == "afs" ||
      t == "fuse.sshfs" || t == "ncpfs")
    return DRIVE_REMOTE;
  if (t == "iso9660" || t == "udf") return DRIVE_CDROM;
  if (t == "tmpfs" || t == "ramfs") return DRIVE_RAMDISK;
  if (IsRemovableDevice(m.Major, m.Minor)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

bool IsRemovableMount(const std::string& path) {
  TMount m;
  return FindMount(path, m) && IsRemovableDevice(m.Major, m.Minor);
}

uint32_t AllocationUnitOf(const std::string& path) {
  struct statvfs sv{};
  if (::statvfs(path.c_str(), &sv) != 0) return 0;
  return static_cast<uint32_t>(sv.f_frsize ? sv.f_frsize : sv.f_bsize);
}

bool MoveToTrash(const std::string& path) {
  struct stat st{};
  // Normalizing gives the absolute path that the information file records, and removes the
  // trailing slash that would leave a folder without a file name further down.
  const std::string source = Normal(path);
  if (::lstat(source.c_str(), &st) != 0) return false;
  // The home trash serves files on its own file system; others use the
  // trash at the top of theirs.
  std::string dataHome = GetSpecialFolder(TSpecialFolder::sfAppData);
  std::string trash;
  struct stat home{};
  // A rename works only within one file system, hence the comparison of device numbers. When the
  // data folder cannot be queried, the trash at the mount's top is used.
  if (::stat(dataHome.c_str(), &home) == 0 && home.st_dev == st.st_dev) {
    trash = WithSlash(dataHome) + "Trash/";
  } else {
    const std::string top = MountRootOf(source);
    trash = WithSlash(top) + ".Trash-" + std::to_string(::getuid()) + "/";
  }
  if (!MakePrivateDir(trash + "files") || !MakePrivateDir(trash + "info")) return false;
  const std::string name = fs::path(source).filename().string();
  if (name.empty()) return false;
  // A free name: the info file is created exclusively, which reserves it.
  std::string entry;
  int fd = -1;
  // For notes.txt the names tried are notes.txt, notes.txt.1, notes.txt.2 and so on. A name
  // present in "files" is passed over even without an information file, because the rename could
  // replace that item. EEXIST leads to the next number; another error ends the search.
  for (int n = 0; n < 10000 && fd < 0; ++n) {
    entry = n == 0 ? name : name + "." + std::to_string(n);
    if (::access((trash + "files/" + entry).c_str(), F_OK) == 0) continue;
    fd = ::open((trash + "info/" + entry + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const time_t now = ::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
  const std::string info = "[Trash Info]\nPath=" + EncodeTrashPath(source) + "\nDeletionDate=" + date + "\n";
  const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
  ::close(fd);
  // The information file is written in full before the item moves. If either step fails it is
  // removed again, which frees the reserved name.
  if (!written || ::rename(source.c_str(), (trash + "files/" + entry).c_str()) != 0) {
    ::unlink((trash + "info/" + entry + ".trashinfo").c_str());
    return false;
  }
  return true;
}
