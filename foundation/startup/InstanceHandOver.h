// Running copies of the program of one user find each other here.
//
// A copy holds the instance lock for its whole run; a copy that starts
// while the lock is held by another one knows that another copy runs.  The
// main window of a copy listens at a local socket in the user's private
// runtime folder; other copies find it there and send it requests (restore,
// ping, open or print a file, ...), one request per connection, each
// answered before the sender goes on.  A copy started with documents while
// another one runs hands them over and ends.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Requests to a running copy.
enum : uint32_t {
  irRestore = 0,      // restore the application and bring it to the front
  irPing = 1,         // answer non-zero when requests are accepted
  irOpenFile = 2,     // open the file; answer non-zero when it was taken
  irPrintFile = 3,    // print the file; answer non-zero when it was taken
  irIsMinimized = 4,  // answer non-zero when minimised
  irMinimize = 5,     // minimise the application
  irIsTestCopy = 6,   // answer non-zero when started with "dls"
};
// The answer of a copy that understood a request but cannot serve it (it
// cannot print): the request is refused, never reported as done.
constexpr int64_t kRequestRefused = -1;

// The bit of the general flags "FlagsDOff" that asks for a new window for
// every start.
constexpr uint32_t kNewWindowEveryStart = 1u << 14;

// The folder of the lock files and sockets: "kestrane-<user id>" in the
// user's runtime folder, made private on first use; "" when it cannot be.
std::string InstanceFolder();

// Takes the instance lock at start-up and tells whether another copy held
// it; the lock is kept until ReleaseInstanceLock.
void AcquireInstanceLock();
void ReleaseInstanceLock();
// Another copy was running when this one started.
bool InstanceExisted();

// The receiving side: what the main window answers.  Codes other than the
// ones above are passed on too (and are answered 0 by convention).
class TInstanceRequestHandler {
 public:
  virtual ~TInstanceRequestHandler() = default;
  // The path is given for irOpenFile and irPrintFile.
  virtual int64_t HandleInstanceRequest(uint32_t code, const std::string& path) = 0;
};

// A copy without a main window answers nothing (0) to every request.
class NullInstanceRequestHandler : public TInstanceRequestHandler {
 public:
  int64_t HandleInstanceRequest(uint32_t, const std::string&) override { return 0; }
};

// Registers the handler (null puts the default back); the caller keeps it
// alive while it is registered.
void SetInstanceRequestHandler(TInstanceRequestHandler* handler);
TInstanceRequestHandler& GetInstanceRequestHandler();

// A socket in the instance folder that answers requests through a handler.
class TLocalServer;
class TInstanceListener {
 public:
  explicit TInstanceListener(TInstanceRequestHandler& handler);
  ~TInstanceListener();
  TInstanceListener(const TInstanceListener&) = delete;
  TInstanceListener& operator=(const TInstanceListener&) = delete;
  // Listens at "main-<name>" in the instance folder; false when it cannot.
  bool Start(const std::string& name);
  void Stop();
  bool Active() const;
  // The socket, as FindInstanceWindow gives it ("" when stopped).
  std::string Path() const;

 private:
  TInstanceRequestHandler& FHandler;
  std::unique_ptr<TLocalServer> FServer;
};

// Opens this copy's own socket, answered by the registered handler, so that
// other copies find it; the main window calls it once it exists and
// StopInstanceListener when it goes.  Requests to this copy's own window
// are answered directly, without the socket.
bool StartInstanceListener();
void StopInstanceListener();
bool InstanceListenerActive();

// A running copy as other copies see it: its socket.
using TInstanceWindow = std::string;

// Sends one request and gives the answer; 0 when the copy did not answer.
int64_t SendInstanceRequest(const TInstanceWindow& window, uint32_t code, const std::string& path = std::string());

// The first running copy that answers the mode's request non-zero (modes 0
// to 2 ping, mode 3 asks whether it is a test copy), oldest first; "" when
// none.  Sockets left by copies that ended are removed on the way.
TInstanceWindow FindInstanceWindow(int32_t mode);
// How many copies listen (nothing is sent; this copy's own main window
// counts when it exists).
int32_t CountInstanceWindows();

// Gives the command-line documents to a running copy; true when they were
// handed over (this copy then ends silently), or when the running copy
// refused to print them: the reason is then written to the standard error
// and the program's exit code is 1.  flagsDOff is the general
// flag word "FlagsDOff".  Documents the running copy refused or did not
// answer for stay on the command line and the result is false: this copy
// then starts and opens them itself.
bool HandOverToRunningInstance(uint32_t flagsDOff);
