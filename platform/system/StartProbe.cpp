/*
 * Decides once, at the first paint, whether to probe; later paints only test the stored flag.
 */
#include "platform/system/StartProbe.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long ClockNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

void NoteFirstPagePainted() {
  static const bool probing = std::getenv("KST_EXIT_AT_FIRST_PAGE") != nullptr;
  if (!probing) return;
  std::printf("first-page %lld %lld\n", ClockNs(CLOCK_MONOTONIC), ClockNs(CLOCK_PROCESS_CPUTIME_ID));
  // _exit flushes no stdio buffers, so the line must go out here.
  std::fflush(stdout);
  _exit(0);
}
