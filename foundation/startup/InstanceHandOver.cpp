#include "foundation/startup/InstanceHandOver.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "foundation/startup/CommandLine.h"
#include "foundation/startup/Startup.h"
#include "platform/base/Clock.h"
#include "platform/system/Folders.h"
#include "platform/system/InterProcess.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// How long a sender waits for one answer; while waiting for a copy to
// accept requests at all, each ping waits only briefly.
constexpr uint32_t kAnswerTimeoutMs = 5000;
constexpr uint32_t kPingTimeoutMs = 100;
// Sockets of main windows are named "main-<process id>".
const char* const kSocketPrefix = "main-";

std::unique_ptr<TFileLock> g_instanceLock;
bool g_instanceExisted = false;
NullInstanceRequestHandler g_nullHandler;
TInstanceRequestHandler* g_handler = &g_nullHandler;

// Answers the requests of other copies for this copy's main window.
class TRegisteredHandler : public TInstanceRequestHandler {
 public:
  int64_t HandleInstanceRequest(uint32_t code, const std::string& path) override {
    return g_handler->HandleInstanceRequest(code, path);
  }
};
TRegisteredHandler g_registered;
std::unique_ptr<TInstanceListener> g_listener;

std::string EncodeRequest(uint32_t code, const std::string& path) {
  std::string r(4, '\0');
  for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
  return r + path;
}

std::string EncodeAnswer(int64_t value) {
  std::string a(8, '\0');
  for (int i = 0; i < 8; ++i) a[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
  return a;
}

int64_t DecodeAnswer(const std::string& a) {
  if (a.size() != 8) return 0;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(a[static_cast<size_t>(i)]);
  return static_cast<int64_t>(v);
}

std::string ServeRequest(TInstanceRequestHandler& handler, const std::string& request) {
  if (request.size() < 4) return EncodeAnswer(0);
  uint32_t code = 0;
  for (int i = 3; i >= 0; --i) code = (code << 8) | static_cast<uint8_t>(request[static_cast<size_t>(i)]);
  return EncodeAnswer(handler.HandleInstanceRequest(code, request.substr(4)));
}

// This copy's own main window is asked directly, as it cannot answer its
// socket while this thread waits.
bool IsOwnWindow(const std::string& socket) { return g_listener && socket == g_listener->Path(); }

}  // namespace

std::string InstanceFolder() {
  const std::string folder = GetSpecialFolder(TSpecialFolder::sfRuntime) + "kestrane-" + std::to_string(::geteuid());
  return EnsurePrivateFolder(folder) ? folder + "/" : std::string();
}

void AcquireInstanceLock() {
  ReleaseInstanceLock();
  g_instanceExisted = false;
  const std::string folder = InstanceFolder();
  if (folder.empty()) return;
  // The gate keeps the test and the change of the lock's kind together, so
  // that two copies starting at once cannot both find themselves alone.
  TFileLock gate(folder + "gate.lock");
  if (!gate.Lock(true, true)) return;
  auto lock = std::make_unique<TFileLock>(folder + "instance.lock");
  g_instanceExisted = !lock->Lock(true, false);
  if (lock->Lock(false, true)) g_instanceLock = std::move(lock);
}

void ReleaseInstanceLock() { g_instanceLock.reset(); }

bool InstanceExisted() { return g_instanceExisted; }

void SetInstanceRequestHandler(TInstanceRequestHandler* handler) { g_handler = handler ? handler : &g_nullHandler; }
KST_SEAM("InstanceRequestHandler", [] { return g_handler == &g_nullHandler; });

TInstanceRequestHandler& GetInstanceRequestHandler() { return *g_handler; }

TInstanceListener::TInstanceListener(TInstanceRequestHandler& handler) : FHandler(handler) {}

TInstanceListener::~TInstanceListener() = default;

bool TInstanceListener::Start(const std::string& name) {
  Stop();
  const std::string folder = InstanceFolder();
  if (folder.empty()) return false;
  auto server = std::make_unique<TLocalServer>();
  if (!server->Listen(folder + kSocketPrefix + name,
                      [this](const std::string& request) { return ServeRequest(FHandler, request); }))
    return false;
  FServer = std::move(server);
  return true;
}

void TInstanceListener::Stop() { FServer.reset(); }

bool TInstanceListener::Active() const { return FServer && FServer->Listening(); }

std::string TInstanceListener::Path() const { return FServer ? FServer->Path() : std::string(); }

bool StartInstanceListener() {
  if (g_listener) return true;
  auto listener = std::make_unique<TInstanceListener>(g_registered);
  if (!listener->Start(std::to_string(::getpid()))) return false;
  g_listener = std::move(listener);
  return true;
}

void StopInstanceListener() { g_listener.reset(); }

bool InstanceListenerActive() { return g_listener && g_listener->Active(); }

int64_t SendInstanceRequest(const TInstanceWindow& window, uint32_t code, const std::string& path) {
  if (IsOwnWindow(window)) return g_handler->HandleInstanceRequest(code, path);
  std::string answer;
  if (LocalCall(window, EncodeRequest(code, path), answer, kAnswerTimeoutMs) != TLocalCallResult::lcAnswered)
    return 0;
  return DecodeAnswer(answer);
}

namespace {

TInstanceWindow FindWindow(int32_t mode, uint32_t timeoutMs) {
  const std::string folder = InstanceFolder();
  if (folder.empty()) return TInstanceWindow();
  const uint32_t code = mode == 3 ? irIsTestCopy : irPing;
  for (const std::string& socket : ListLocalSockets(folder, kSocketPrefix)) {
    if (IsOwnWindow(socket)) {
      if (g_handler->HandleInstanceRequest(code, std::string()) != 0) return socket;
      continue;
    }
    std::string answer;
    switch (LocalCall(socket, EncodeRequest(code, std::string()), answer, timeoutMs)) {
      case TLocalCallResult::lcAnswered:
        if (DecodeAnswer(answer) != 0) return socket;
        break;
      case TLocalCallResult::lcNobody: RemoveStaleLocalSocket(socket); break;
      case TLocalCallResult::lcFailed: break;
    }
  }
  return TInstanceWindow();
}

}  // namespace

TInstanceWindow FindInstanceWindow(int32_t mode) { return FindWindow(mode, kAnswerTimeoutMs); }

int32_t CountInstanceWindows() {
  const std::string folder = InstanceFolder();
  if (folder.empty()) return 0;
  int32_t n = 0;
  for (const std::string& socket : ListLocalSockets(folder, kSocketPrefix)) {
    if (IsOwnWindow(socket) || LocalSocketListening(socket))
      ++n;
  }
  return n;
}

bool HandOverToRunningInstance(uint32_t flagsDOff) {
  if (!InstanceExisted()) return false;
  // A copy with settings of its own always runs by itself.
  if (HasSwitch(swDontLoadSettings) || HasSwitch(swSettingsFile)) return false;
  int32_t mode;
  switch (StartMode()) {
    case smNoFiles:
      if (flagsDOff & kNewWindowEveryStart) return false;
      mode = 0;
      break;
    case smOpen: mode = 1; break;
    default:
      // A copy that prints to a named printer or without the print dialog
      // prints by itself.
      if (!PrinterName().empty() || HasSwitch(swNoPrintDialog)) return false;
      mode = 2;
      break;
  }
  const std::string folder = InstanceFolder();
  if (folder.empty()) return false;

  // Copies started together hand over one after another.
  TFileLock handOver(folder + "handover.lock");
  for (int i = 0; i < 51 && !handOver.Lock(true, false); ++i) SleepMs(100);

  // Wait for a running copy to accept requests.
  bool accepting = false;
  for (int i = 0; i < 31 && !accepting; ++i) {
    if (i > 0) SleepMs(100);
    accepting = !FindWindow(0, kPingTimeoutMs).empty();
  }
  if (!accepting) return false;  // a copy that does not answer: start as if alone

  const TInstanceWindow target = FindInstanceWindow(mode);
  if (target.empty()) return false;
  SendInstanceRequest(target, irRestore);
  // A file the running copy refuses (or does not answer for) is not lost:
  // this copy opens it itself.
  std::vector<std::string> refused;
  bool unserved = false;
  for (const std::string& file : CommandLineFiles()) {
    const int64_t answer = SendInstanceRequest(target, mode == 2 ? irPrintFile : irOpenFile, file);
    if (answer == kRequestRefused) {
      // The running copy cannot print: nothing is printed, and the user
      // who asked is told so.
      std::fprintf(stderr, "kdr: \"%s\" was not printed: printing is not available in this version of the program.\n",
                   file.c_str());
      unserved = true;
    } else if (answer == 0) {
      refused.push_back(file);
    }
  }
  if (unserved) {
    SetProgramExitCode(1);
    return true;
  }
  if (refused.empty()) return true;
  KeepCommandLineFiles(std::move(refused));
  return false;
}
