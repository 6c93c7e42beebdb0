#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/system/Signals.h"

namespace {

// Raises SIGHUP until the handler's pipe is full (its write then fails with
// EAGAIN), and exits with 0 when errno is still what the interrupted code
// had set.
[[noreturn]] void RaiseWithAFullPipe() {
  EndLoopOnTerminationSignals();
  for (int i = 0; i < 100000; ++i) std::raise(SIGHUP);
  errno = EDOM;
  std::raise(SIGHUP);
  std::_Exit(errno == EDOM ? 0 : 1);
}

TEST(TerminationSignals, TheHandlerKeepsErrno) { EXPECT_EXIT(RaiseWithAFullPipe(), testing::ExitedWithCode(0), ""); }

}  // namespace
