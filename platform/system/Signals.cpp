#include "platform/system/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "platform/input/App.h"

namespace {

int g_pipe[2] = {-1, -1};
TTerminationHandler g_handler;

// Only async-signal-safe work; errno is kept for the code the signal
// interrupted.
void OnSignal(int) {
  const int savedErrno = errno;
  const char b = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
  errno = savedErrno;
}

}  // namespace

void EndLoopOnTerminationSignals() {
  if (g_pipe[0] >= 0) return;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // The application object owns the notifier: it goes with the application.
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    RequestTermination();
  });
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

void SetTerminationHandler(TTerminationHandler handler) { g_handler = std::move(handler); }

void RequestTermination() {
  if (g_handler) {
    // A copy: the handler may replace itself.
    const TTerminationHandler handler = g_handler;
    handler();
  } else if (Application) {
    Application->Terminate();
  }
}
