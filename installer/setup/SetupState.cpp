/*
 * Holds the one state object the installer's parts share and the file helpers they write with.
 * Setup() hands out that object by reference, and MakeDirWithLog adds to the log inside it. Whole
 * files are read into memory and replaced through a temporary file, and the log is loaded and
 * saved through these two helpers.
 */
#include "installer/setup/SetupState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace installer {

namespace {

// Built on first use, so it does not depend on the order in which other globals are initialised.
TSetupState& State() {
  static TSetupState state;
  return state;
}

bool IsRealFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void TInstallLog::Clear() {
  FLines.clear();
  FSuspended = 0;
}

// The search is linear and compares whole lines. A line offered while suspended is lost, not kept
// for Resume.
void TInstallLog::Add(const std::string& line) {
  if (FSuspended > 0) return;
  if (std::find(FLines.begin(), FLines.end(), line) != FLines.end()) return;
  FLines.push_back(line);
}

// Adds to the lines already held instead of replacing them, and works even while adding is
// suspended. Blank lines and repeats are skipped.
bool TInstallLog::LoadFromFile(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && std::find(FLines.begin(), FLines.end(), line) == FLines.end()) FLines.push_back(line);
    start = end + 1;
  }
  return true;
}

bool TInstallLog::SaveToFile(const std::string& path) const {
  std::string text;
  for (const std::string& line : FLines) text += line + "\r\n";
  return WriteWholeFile(path, text.data(), text.size());
}

TSetupState& Setup() { return State(); }

void ResetSetupState() { State() = TSetupState(); }

// With only "/a" present, "/a/b/c" logs "Made Dir: /a/b" and then "Made Dir: /a/b/c". Folders that
// already exist are not logged.
bool MakeDirWithLog(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return false;
  if (IsRealFolder(f)) return true;
  struct stat st {};
  if (::lstat(f.c_str(), &st) == 0) return false;  // a file or a link is in the way
  const size_t slash = f.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirWithLog(f.substr(0, slash))) return false;
  // Another process may make the folder between the check and this call, so EEXIST is accepted if
  // a real folder is there now.
  if (::mkdir(f.c_str(), 0755) != 0 && !(errno == EEXIST && IsRealFolder(f))) return false;
  Setup().InstallLog.Add("Made Dir: " + f);
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, double mtimeUnix, unsigned mode) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  // The temporary file lies in the target's folder because rename works only within one file
  // system.
  std::string temp = (slash == std::string::npos ? std::string() : folder) + ".kst-setup-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      p += n, left -= static_cast<size_t>(n);
  }
  // mkstemp creates the file readable by its owner alone, so the wanted mode has to be set
  // explicitly.
  ok = ok && ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  if (ok && mtimeUnix >= 0) {
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is. Only the modification time is set, in whole seconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(std::floor(mtimeUnix));
    times[1].tv_nsec = 0;
    ok = ::futimens(fd, times) == 0;
  }
  // The calls stand before "&& ok" so that they run after a failure too; otherwise the descriptor
  // would stay open.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string data;
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // Assigned only after a complete read, so bytes is unchanged on failure.
  if (ok) bytes = std::move(data);
  return ok;
}

double LocalDateTimeToUnix(TDateTime dt) {
  int32_t y, mo, d, h, mi, s, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, mi, s, ms);
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // Lets mktime decide whether daylight saving time applied on that date.
  t.tm_isdst = -1;
  return static_cast<double>(std::mktime(&t)) + ms / 1000.0;
}

}  // namespace installer
