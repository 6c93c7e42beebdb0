/*
 * Lets running copies of the program talk over Unix domain sockets and exclude each other with
 * file locks. A connection carries one length-prefixed request and one answer, but the two ends
 * work differently. LocalCall blocks its thread in poll until a deadline, while the server reads
 * and writes without blocking and relies on Qt socket notifiers to be called again. On the server,
 * control runs from ServeWaiting, which accepts, through Serve, which gathers the request and
 * calls the handler, to Write and End. Both ends check the peer's user before any frame is
 * exchanged.
 */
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

// Connections waiting for their request are served side by side, each
// with its own buffer; at most this many wait at once (beyond, the oldest
// goes), and none longer than its lifetime.
constexpr size_t kMaxPendingConnections = 32;
// The age is tested in ServeWaiting whenever a connection is accepted, and it counts from Since,
// not from the last byte received.
constexpr int kConnectionLifetimeMs = 10000;

// A socket address for a path.  A path too long for the address is reached
// through a descriptor of its folder ("/proc/self/fd/<n>/<name>"), which the
// address must outlive.
struct TSocketAddress {
  sockaddr_un Addr{};
  // Stays -1 for a path that fits. Otherwise the folder must stay open until connect or bind has
  // resolved the path through it.
  int FolderFd = -1;
  TSocketAddress() = default;
  // A copy would close the same folder descriptor a second time.
  TSocketAddress(const TSocketAddress&) = delete;
  TSocketAddress& operator=(const TSocketAddress&) = delete;
  ~TSocketAddress() {
    if (FolderFd >= 0) ::close(FolderFd);
  }
  bool Set(const std::string& path) {
    std::memset(&Addr, 0, sizeof Addr);
    Addr.sun_family = AF_UNIX;
    if (path.empty()) return false;
    // The comparison is strict so that one zero byte from the memset remains as terminator: Linux
    // gives sun_path 108 bytes, so 107 characters still fit directly.
    if (path.size() < sizeof Addr.sun_path) {
      std::memcpy(Addr.sun_path, path.data(), path.size());
      return true;
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) return false;
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    // O_PATH needs no read permission on the folder, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    FolderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (FolderFd < 0) return false;
    // The slash stays with the name: descriptor 7 and the name app.sock give
    // /proc/self/fd/7/app.sock. The folder's length no longer counts, but a name that is itself
    // too long still fails below.
    const std::string shortPath = "/proc/self/fd/" + std::to_string(FolderFd) + path.substr(slash);
    if (shortPath.size() >= sizeof Addr.sun_path) return false;
    std::memcpy(Addr.sun_path, shortPath.data(), shortPath.size());
    return true;
  }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&Addr); }
};

// Clamped at 0 because poll takes a negative time-out as waiting without end. With 0, poll still
// reports data that is already there.
int MillisecondsLeft(TSteady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly n bytes before the deadline.
bool ReadExact(int fd, void* buffer, size_t n, TSteady::time_point deadline) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    // The remaining time is worked out anew on each turn, so signals and small pieces do not
    // extend the deadline.
    const int ready = ::poll(&pfd, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A count of 0 means the peer closed before all n bytes came, which is a failure here.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The socket from Connect blocks, so a large send can wait inside the call. The send time-out set
// there ends that wait with a partial count or EAGAIN, and the loop then looks at the deadline
// again.
bool WriteExact(int fd, const void* buffer, size_t n, TSteady::time_point deadline) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (n > 0) {
    pollfd pfd{fd, POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Without MSG_NOSIGNAL a peer that has already closed would raise SIGPIPE, which ends the
    // process by default.
    const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// The length is put together byte by byte, so the host's byte order does not matter: 2C 01 00 00
// is 300. It is checked before the buffer is allocated, and a length of 0 is a valid, empty frame.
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
  // Refused before the header goes out, so the peer does not see the start of a frame that cannot
  // follow.
  if (frame.size() > kMaxLocalFrame) return false;
  const auto length = static_cast<uint32_t>(frame.size());
  const uint8_t head[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
  return WriteExact(fd, head, 4, deadline) && WriteExact(fd, frame.data(), frame.size(), deadline);
}

// The credentials come from the kernel and not from anything the peer sends. They are compared
// with the effective user of this process.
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

// cNobody is kept apart from cFailed because it is the one result on which RemoveStaleLocalSocket
// deletes the socket file.
enum class TConnect { cOk, cNobody, cFailed };

// On cOk the caller owns fd and must close it; on any other result it is already closed and set to
// -1.
TConnect Connect(const std::string& path, int& fd, uint32_t timeoutMs) {
  fd = -1;
  TSocketAddress addr;
  if (!addr.Set(path)) return TConnect::cFailed;
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return TConnect::cFailed;
  // A full backlog makes connect wait; the send time-out bounds that wait.
  timeval tv{static_cast<time_t>(timeoutMs / 1000), static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::connect(fd, addr.Get(), sizeof addr.Addr) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    fd = -1;
    // ENOENT means there is no file, ECONNREFUSED a socket file whose listener is gone. A wait
    // that timed out on a full backlog counts as cFailed, since somebody may still be there.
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
  // An entry that already exists is judged by lstat below, so two copies starting together can
  // both succeed. Only the last level is created; the parent must exist.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // 077 selects the rights of group and others: 0755 leaves 055 and is narrowed to 0700, while
  // 0700 leaves 0 and needs no change.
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
    // Opened by the first Lock and kept until destruction, because flock belongs to the open file:
    // a second open would count as another holder, even inside this process.
    FFd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFd < 0) return false;
  }
  const int op = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  int r;
  do {
    // A signal can interrupt a waiting flock; the wait is then resumed instead of being reported
    // as a failure.
    r = ::flock(FFd, op);
  } while (r != 0 && errno == EINTR);
  if (r == 0) FLocked = true;
  return r == 0;
}

// The descriptor stays open for the next Lock, and the file stays on disk: removing it could leave
// two processes locking different files under one name.
void TFileLock::Unlock() {
  if (FFd >= 0 && FLocked) ::flock(FFd, LOCK_UN);
  FLocked = false;
}

// ---------------------------------------------------------------- TLocalServer

namespace {

// One connection of a server: the request is gathered without blocking as
// it arrives, then the answer is sent the same way.
struct TServedConnection {
  int Fd = -1;
  TSteady::time_point Since;
  std::string In;
  // Tells Serve which phase the connection is in: empty while the request is read, filled once the
  // answer is ready. Even an empty answer fills it with the four length bytes.
  std::string Out;
  size_t Sent = 0;
  bool Done = false;
  std::unique_ptr<QSocketNotifier> Notifier;
};

}  // namespace

struct TLocalServerImpl {
  int Fd = -1;
  // Identifies the socket file made by Listen, so that Close does not remove one that another
  // process has since put at the same path.
  ino_t Inode = 0;
  TLocalServer::THandler Handler;
  std::unique_ptr<QSocketNotifier> Notifier;
  // Entries are shared so that the connection being served survives when its handler closes the
  // server and this list is cleared.
  std::vector<std::shared_ptr<TServedConnection>> Connections;
  // Expires with the server (a handler may close or free it).
  std::shared_ptr<int> Alive = std::make_shared<int>(0);

  // Ends a connection.  Its notifier may be the one being served, so it is
  // only switched off here and freed by DropEnded.
  static void End(TServedConnection& c) {
    // A second call must do nothing, since the descriptor number may by then belong to another
    // file.
    if (c.Done) return;
    c.Done = true;
    if (c.Notifier) c.Notifier->setEnabled(false);
    ::close(c.Fd);
    c.Fd = -1;
  }
  void DropEnded() {
    std::erase_if(Connections, [](const std::shared_ptr<TServedConnection>& c) { return c->Done; });
  }
  void Watch(const std::shared_ptr<TServedConnection>& c, QSocketNotifier::Type type) {
    c->Notifier = std::make_unique<QSocketNotifier>(c->Fd, type);
    // A strong pointer would form a ring: the connection owns the notifier, whose slot would then
    // own the connection.
    std::weak_ptr<TServedConnection> weak = c;
    QObject::connect(c->Notifier.get(), &QSocketNotifier::activated, [this, weak] {
      if (auto conn = weak.lock()) Serve(conn);
    });
  }
  void Serve(std::shared_ptr<TServedConnection> conn);
  void Write(const std::shared_ptr<TServedConnection>& conn);
};

// Called again for each activation until the connection ends. The pointer is taken by value, so
// this call holds its own reference while the handler runs.
void TLocalServerImpl::Serve(std::shared_ptr<TServedConnection> conn) {
  TServedConnection& c = *conn;
  if (c.Done) return;
  if (!c.Out.empty()) {
    Write(conn);
    return;
  }
  char buffer[16384];
  while (true) {
    const ssize_t got = ::recv(c.Fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    // Nothing more has arrived yet. The part received stays in In, and the notifier calls again
    // when more comes.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      End(c);
      return;
    }
    c.In.append(buffer, static_cast<size_t>(got));
    if (c.In.size() < 4) continue;
    const auto* h = reinterpret_cast<const uint8_t*>(c.In.data());
    const uint32_t length = uint32_t(h[0]) | (uint32_t(h[1]) << 8) | (uint32_t(h[2]) << 16) | (uint32_t(h[3]) << 24);
    // Bytes beyond the one request end the connection: with a length of 5, 9 bytes are complete
    // and 10 are too many.
    if (length > kMaxLocalFrame || c.In.size() > 4 + size_t(length)) {
      End(c);
      return;
    }
    if (c.In.size() == 4 + size_t(length)) break;
  }
  std::string answer;
  // The handler may close or free this server; keep what is needed.
  const std::weak_ptr<int> alive = Alive;
  try {
    // A copy is called, because Close sets Handler to null and would otherwise destroy the
    // function while it is running.
    TLocalServer::THandler handler = Handler;
    if (!handler) {
      End(c);
      return;
    }
    answer = handler(c.In.substr(4));
  } catch (...) {
    // Exceptions must not travel into Qt's event loop. The peer sees the connection close, which
    // LocalCall reports as lcFailed.
    End(c);
    return;
  }
  // The server object is gone here, so no member may be touched; End is static and the connection
  // is held by conn.
  if (alive.expired()) {
    End(c);
    return;
  }
  if (c.Done || answer.size() > kMaxLocalFrame) {
    End(c);
    return;
  }
  const auto length = static_cast<uint32_t>(answer.size());
  c.Out.assign({char(length & 0xFF), char((length >> 8) & 0xFF), char((length >> 16) & 0xFF), char(length >> 24)});
  c.Out += answer;
  c.In.clear();
  // The request is complete. Left on, the read notifier would keep firing if the peer closed while
  // the answer is still being sent.
  c.Notifier->setEnabled(false);
  Write(conn);
}

// Sends what the socket takes now. When its buffer is full, a write notifier leads back through
// Serve, and sending goes on at Sent. End follows both a complete answer and a failed send.
void TLocalServerImpl::Write(const std::shared_ptr<TServedConnection>& conn) {
  TServedConnection& c = *conn;
  while (c.Sent < c.Out.size()) {
    const ssize_t put = ::send(c.Fd, c.Out.data() + c.Sent, c.Out.size() - c.Sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!c.Notifier || c.Notifier->type() != QSocketNotifier::Write) {
        // The old notifier may be the one being served: keep it until the
        // connection goes.
        auto old = std::move(c.Notifier);
        Watch(conn, QSocketNotifier::Write);
        if (old) {
          auto holder = std::make_shared<TServedConnection>();
          // Marked as done, so the holder is not counted or served, and the next DropEnded frees
          // the old notifier with it.
          holder->Done = true;
          holder->Notifier = std::move(old);
          Connections.push_back(std::move(holder));
        }
      }
      return;
    }
    if (put <= 0) break;
    c.Sent += static_cast<size_t>(put);
  }
  End(c);
}

TLocalServer::TLocalServer() : FImpl(std::make_unique<TLocalServerImpl>()) {}

TLocalServer::~TLocalServer() { Close(); }

bool TLocalServer::Listen(const std::string& path, THandler handler) {
  // The former socket is given up first, even if listening at the new path then fails.
  Close();
  TSocketAddress addr;
  if (!addr.Set(path)) return false;
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a socket of this user that nothing listens at any more goes.
    if (!IsOwnSocket(path) || LocalSocketListening(path)) return false;
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (::bind(fd, addr.Get(), sizeof addr.Addr) != 0 || ::listen(fd, 16) != 0) {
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
  for (auto& c : FImpl->Connections) TLocalServerImpl::End(*c);
  FImpl->Connections.clear();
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

// Ended entries stay in the list until DropEnded runs, so they are left out of the count.
size_t TLocalServer::PendingConnections() const {
  return static_cast<size_t>(
      std::count_if(FImpl->Connections.begin(), FImpl->Connections.end(), [](const auto& c) { return !c->Done; }));
}

void TLocalServer::ServeWaiting() {
  FImpl->DropEnded();
  while (FImpl->Fd >= 0) {
    // The listening socket does not block: once no connection is left, accept4 fails with EAGAIN
    // and the loop ends.
    const int conn = ::accept4(FImpl->Fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (conn < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (!PeerIsThisUser(conn)) {
      ::close(conn);
      continue;
    }
    // Connections that stay silent are dropped: the ones past their
    // lifetime, and the oldest when too many wait.
    const auto now = TSteady::now();
    auto& list = FImpl->Connections;
    for (auto& c : list)
      if (!c->Done && now - c->Since > std::chrono::milliseconds(kConnectionLifetimeMs)) TLocalServerImpl::End(*c);
    FImpl->DropEnded();
    // Room is made before the new entry is added. New connections go to the back, so the front is
    // the oldest; with 32 waiting, that one ends.
    while (list.size() >= kMaxPendingConnections) {
      TLocalServerImpl::End(*list.front());
      list.erase(list.begin());
    }
    auto c = std::make_shared<TServedConnection>();
    c->Fd = conn;
    c->Since = now;
    FImpl->Watch(c, QSocketNotifier::Read);
    list.push_back(std::move(c));
  }
  // Whatever has arrived is served at once.
  std::vector<std::shared_ptr<TServedConnection>> waiting;
  // A copy of the list is walked, because Serve can append to Connections and a handler can clear
  // it.
  for (auto& c : FImpl->Connections)
    if (!c->Done) waiting.push_back(c);
  const std::weak_ptr<int> alive = FImpl->Alive;
  for (auto& c : waiting) {
    // The order matters: FImpl may be read only after alive has shown that the server still
    // exists.
    if (alive.expired() || FImpl->Fd < 0) break;
    FImpl->Serve(c);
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
  // Covers sending and receiving together. The wait for the connection was bounded separately
  // inside Connect.
  const auto deadline = TSteady::now() + std::chrono::milliseconds(timeoutMs);
  const bool ok = WriteFrame(fd, request, deadline) && ReadFrame(fd, answer, deadline);
  ::close(fd);
  // A body that was cut short has already sized and partly filled the string, so it is emptied.
  if (!ok) answer.clear();
  return ok ? TLocalCallResult::lcAnswered : TLocalCallResult::lcFailed;
}

// Connects and closes without sending. A server of this kind then reads the end of the stream and
// drops the connection without calling its handler.
bool LocalSocketListening(const std::string& path) {
  int fd = -1;
  if (Connect(path, fd, 1000) != TConnect::cOk) return false;
  ::close(fd);
  return true;
}

void RemoveStaleLocalSocket(const std::string& path) {
  if (!IsOwnSocket(path)) return;
  int fd = -1;
  // A time-out or a peer of another user leaves the file alone; only a missing listener lets it
  // go.
  if (Connect(path, fd, 1000) == TConnect::cNobody) ::unlink(path.c_str());
  if (fd >= 0) ::close(fd);
}

// Whether anything still listens is not tested, so sockets left by ended processes are listed too.
// A folder that cannot be opened gives an empty list.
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
      // Seconds and nanoseconds become one number for sorting: 3 s and 5 ns give 3000000005.
      entries.push_back({static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, path});
    }
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    // Equal times fall back to the path, which keeps the order the same from call to call.
    return a.Time != b.Time ? a.Time < b.Time : a.Path < b.Path;
  });
  std::vector<std::string> paths;
  for (TEntry& e : entries) paths.push_back(std::move(e.Path));
  return paths;
}
