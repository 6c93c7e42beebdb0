/*
 * Sends ticks, waits and wall time through one replaceable pointer, which is never null because
 * SetClock puts the system clock in the place of a null.
 */
#include "platform/base/Clock.h"

#include <chrono>
#include <thread>

namespace {

class TSystemClock : public TClock {
 public:
  uint32_t TickCount() override {
    using namespace std::chrono;
    // The steady clock does not jump when the wall clock is set; the cast keeps the low 32 bits.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TSystemClock g_systemClock;
TClock* g_clock = &g_systemClock;

}  // namespace

uint32_t GetTickCount() { return g_clock->TickCount(); }
void SleepMs(uint32_t ms) { g_clock->Sleep(ms); }
TClock& CurrentClock() { return *g_clock; }
int64_t CurrentUnixTime() { return g_clock->UnixTime(); }

int64_t TClock::UnixTime() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

TClock* SetClock(TClock* clock) {
  TClock* old = g_clock;
  g_clock = clock ? clock : &g_systemClock;
  // The system clock is reported as null, so the result can be passed straight back to SetClock.
  return old == &g_systemClock ? nullptr : old;
}
