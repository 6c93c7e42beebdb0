#include "platform/system/InterProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using TSteady = std::chrono::steady_clock;

// How long a served connection may take to deliver its request.
constexpr int kServeTimeoutMs = 2000;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

int MillisecondsLeft(TSteady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly n bytes before the deadline.
bool ReadExact(int fd, void* buffer, size_t n, TSteady::time_point deadline) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteExact(int fd, const void* buffer, size_t n, TSteady::time_point deadline) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (n > 0) {
    pollfd pfd{fd, POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

bool ReadFrame(int fd, std::string& frame, TSteady::time_point deadline) {
  uint8_t head[4];
  if (!ReadExact(fd, head, 4, deadline)) return false;
  const uint32_t length = uint32_t(head[0]) | (uint32_t(head[1]) << 8) | (uint32_t(head[2]) << 16) |
                          (uint32_t(head[3]) << 24);
  if (length > kMaxLocalFrame) return false;
  frame.assign(length, '\0');
  return length == 0 || ReadExact(fd, frame.data(), length, deadline);
}

bool WriteFrame(int fd, const std::string& frame, TSteady::time_point deadline) {
  if (frame.size() > kMaxLocalFrame) return false;
  const auto length = static_cast<uint32_t>(frame.size());
  const uint8_t head[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
  return WriteExact(fd, head, 4, deadline) && WriteExact(fd, frame.data(), frame.size(), deadline);
}

bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
         cred.uid == ::geteuid();
}

// A socket file of this user (not a link).
bool IsOwnSocket(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

enum class TConnect { cOk, cNobody, cFailed };

TConnect Connect(const std::string& path, int& fd, uint32_t timeoutMs) {
  fd = -1;
  sockaddr_un addr{};
  if (!MakeAddress(path, addr)) return TConnect::cFailed;
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return TConnect::cFailed;
  // A full backlog makes connect wait; the send time-out bounds that wait.
  timeval tv{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int err = errno;
    ::close(fd);
    fd = -1;
    return err == ENOENT || err == ECONNREFUSED ? TConnect::cNobody : TConnect::cFailed;
  }
  if (!PeerIsThisUser(fd)) {
    ::close(fd);
    fd = -1;
    return TConnect::cFailed;
  }
  return TConnect::cOk;
}

}  // namespace

// ---------------------------------------------------------------- folders

bool EnsurePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// ---------------------------------------------------------------- TFileLock

TFileLock::TFileLock(std::string path) : FPath(std::move(path)) {}

TFileLock::~TFileLock() {
  Unlock();
  if (FFd >= 0) ::close(FFd);
}

bool TFileLock::Lock(bool exclusive, bool wait) {
  if (FFd < 0) {
    FFd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFd < 0) return false;
  }
  const int op = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  int r;
  do {
    r = ::flock(FFd, op);
  } while (r != 0 && errno == EINTR);
  if (r == 0) FLocked = true;
  return r == 0;
}

void TFileLock::Unlock() {
  if (FFd >= 0 && FLocked) ::flock(FFd, LOCK_UN);
  FLocked = false;
}

// ---------------------------------------------------------------- TLocalServer

struct TLocalServerImpl {
  int Fd = -1;
  ino_t Inode = 0;
  TLocalServer::THandler Handler;
  std::unique_ptr<QSocketNotifier> Notifier;
};

TLocalServer::TLocalServer() : FImpl(std::make_unique<TLocalServerImpl>()) {}

TLocalServer::~TLocalServer() { Close(); }

bool TLocalServer::Listen(const std::string& path, THandler handler) {
  Close();
  sockaddr_un addr{};
  if (!MakeAddress(path, addr)) return false;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a socket of this user that nothing listens at any more goes.
    if (!IsOwnSocket(path) || LocalSocketListening(path)) return false;
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return false;
  }
  ::chmod(path.c_str(), 0600);
  if (::lstat(path.c_str(), &st) == 0) FImpl->Inode = st.st_ino;
  FImpl->Fd = fd;
  FImpl->Handler = std::move(handler);
  FPath = path;
  FImpl->Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(FImpl->Notifier.get(), &QSocketNotifier::activated, [this] { ServeWaiting(); });
  return true;
}

void TLocalServer::Close() {
  FImpl->Notifier.reset();
  if (FImpl->Fd >= 0) {
    ::close(FImpl->Fd);
    FImpl->Fd = -1;
    // Remove the socket only when it is still the one made here.
    struct stat st{};
    if (::lstat(FPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == FImpl->Inode)
      ::unlink(FPath.c_str());
  }
  FImpl->Handler = nullptr;
  FPath.clear();
}

bool TLocalServer::Listening() const { return FImpl->Fd >= 0; }

void TLocalServer::ServeWaiting() {
  while (FImpl->Fd >= 0) {
    const int conn = ::accept4(FImpl->Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (PeerIsThisUser(conn)) {
      const auto deadline = TSteady::now() + std::chrono::milliseconds(kServeTimeoutMs);
      std::string request;
      if (ReadFrame(conn, request, deadline)) {
        std::string answer;
        bool answered = false;
        try {
          // The handler may close this server; keep what is needed.
          THandler handler = FImpl->Handler;
          if (handler) {
            answer = handler(request);
            answered = true;
          }
        } catch (...) {
          answered = false;
        }
        if (answered) WriteFrame(conn, answer, deadline);
      }
    }
    ::close(conn);
  }
}

// ---------------------------------------------------------------- clients

TLocalCallResult LocalCall(const std::string& path, const std::string& request, std::string& answer,
                           uint32_t timeoutMs) {
  answer.clear();
  int fd = -1;
  switch (Connect(path, fd, timeoutMs)) {
    case TConnect::cNobody: return TLocalCallResult::lcNobody;
    case TConnect::cFailed: return TLocalCallResult::lcFailed;
    case TConnect::cOk: break;
  }
  const auto deadline = TSteady::now() + std::chrono::milliseconds(timeoutMs);
  const bool ok = WriteFrame(fd, request, deadline) && ReadFrame(fd, answer, deadline);
  ::close(fd);
  if (!ok) answer.clear();
  return ok ? TLocalCallResult::lcAnswered : TLocalCallResult::lcFailed;
}

bool LocalSocketListening(const std::string& path) {
  int fd = -1;
  if (Connect(path, fd, 1000) != TConnect::cOk) return false;
  ::close(fd);
  return true;
}

void RemoveStaleLocalSocket(const std::string& path) {
  if (!IsOwnSocket(path)) return;
  int fd = -1;
  if (Connect(path, fd, 1000) == TConnect::cNobody) ::unlink(path.c_str());
  if (fd >= 0) ::close(fd);
}

std::vector<std::string> ListLocalSockets(const std::string& folder, const std::string& prefix) {
  struct TEntry {
    int64_t Time;
    std::string Path;
  };
  std::vector<TEntry> entries;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  if (DIR* dir = ::opendir(base.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string path = base + name;
      struct stat st{};
      if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) continue;
      entries.push_back({static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, path});
    }
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.Time != b.Time ? a.Time < b.Time : a.Path < b.Path;
  });
  std::vector<std::string> paths;
  for (TEntry& e : entries) paths.push_back(std::move(e.Path));
  return paths;
}
