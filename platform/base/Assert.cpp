/*
 * Sends a failed assertion to one process-wide handler, or prints it and aborts when none is set.
 */
#include "platform/base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace {
TAssertHandler gHandler = nullptr;
}  // namespace

void AssertionFailed(const char* condition, const char* file, int line) {
  if (gHandler) {
    gHandler(condition, file, line);
    return;
  }
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

TAssertHandler SetAssertHandler(TAssertHandler handler) {
  // Returning the previous handler lets nested replacements be undone in reverse order.
  TAssertHandler previous = gHandler;
  gHandler = handler;
  return previous;
}
