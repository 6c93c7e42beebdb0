#include "platform/system/FileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

TFileOpenResult OpenFileShared(const std::string& path, uint32_t mode, std::unique_ptr<TFileStream>& out) {
  out.reset();
  // Find out first whether the system lets us open the file at all, and
  // why not; the stream then adds the lock of the share mode.
  const int flags = ((mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY) return TFileOpenResult::AccessDenied;
    return TFileOpenResult::Failed;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return TFileOpenResult::Failed;
  try {
    out = std::make_unique<TFileStream>(path, mode);
  } catch (const EFOpenError&) {
    return TFileOpenResult::SharingViolation;
  }
  return TFileOpenResult::Opened;
}

bool CopyFileInto(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(65536);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok && ::truncate(to.c_str(), 0) != 0) ok = false;
  return ok;
}

bool IsReadableRegularFile(const std::string& path) {
  struct stat st {};
  // Asked before any open: opening a FIFO for reading waits for a writer.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // The name may have changed hands since it was asked about.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && ::flock(fd, LOCK_SH | LOCK_NB) != 0) ok = false;
  ::close(fd);
  return ok;
}
