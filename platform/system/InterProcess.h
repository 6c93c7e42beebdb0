// Between running copies of the program of one user: private folders,
// advisory locks that end with their holder, and local sockets that carry
// one request and one answer per connection.
//
// Sockets and locks live in a private folder (mode 0700, owned by the user,
// not a link).  A connection from or to a process of another user is
// refused.  Requests and answers are frames: a 32-bit little-endian length,
// then that many bytes (at most kMaxLocalFrame).
#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t kMaxLocalFrame = 1u << 20;

// Creates the folder (mode 0700) when missing.  True when it is a real
// folder owned by this user and closed to everybody else afterwards; a
// folder of this user that others could enter is closed first.  A link or a
// folder of another user gives false.
bool EnsurePrivateFolder(const std::string& path);

// An advisory lock on a file (created with mode 0600 when missing; links
// are not followed).  The system drops it when the holder ends, also when
// it crashes.
class TFileLock {
 public:
  explicit TFileLock(std::string path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  // Takes the lock, exclusive or shared; without wait, false at once when
  // another holder keeps it from being taken.  Taking it again changes its
  // kind.
  bool Lock(bool exclusive, bool wait);
  void Unlock();
  bool Locked() const { return FLocked; }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
  int FFd = -1;
  bool FLocked = false;
};

// A listening socket.  Connections are served in the message loop on the
// main thread without ever waiting: each connection gathers its request
// frame in a buffer of its own as the bytes arrive, the handler gives the
// answer, the answer frame is sent as the peer takes it and the connection
// closed.  A bounded number of connections wait at once (the oldest goes
// when more arrive), each for a limited time, so silent peers hold up
// nobody.  A path too long for a socket address is reached through its
// folder.
struct TLocalServerImpl;
class TLocalServer {
 public:
  using THandler = std::function<std::string(const std::string& request)>;
  TLocalServer();
  ~TLocalServer();
  TLocalServer(const TLocalServer&) = delete;
  TLocalServer& operator=(const TLocalServer&) = delete;
  // Listens at the path (a socket left there by an ended process is
  // replaced); false when it cannot.
  bool Listen(const std::string& path, THandler handler);
  // Stops listening and removes the socket.
  void Close();
  bool Listening() const;
  const std::string& Path() const { return FPath; }
  // Serves the connections that are waiting (the message loop does this by
  // itself).
  void ServeWaiting();
  // Connections whose request or answer is still on its way.
  size_t PendingConnections() const;

 private:
  std::string FPath;
  std::unique_ptr<TLocalServerImpl> FImpl;
};

enum class TLocalCallResult {
  lcAnswered,  // the answer arrived
  lcNobody,    // nothing listens there (a socket left by an ended process)
  lcFailed,    // another user's socket, no answer in time, or a broken frame
};

// Connects, sends the request and waits at most timeoutMs for the answer.
TLocalCallResult LocalCall(const std::string& path, const std::string& request, std::string& answer,
                           uint32_t timeoutMs);
// True when a process of this user listens at the path (nothing is sent).
bool LocalSocketListening(const std::string& path);
// Removes a socket at the path that nothing listens at any more.
void RemoveStaleLocalSocket(const std::string& path);
// The sockets of this user in the folder whose names begin with the
// prefix, full paths, oldest first.
std::vector<std::string> ListLocalSockets(const std::string& folder, const std::string& prefix);
