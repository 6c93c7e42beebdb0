// The tick count and every fixed wait go through one clock, so tests can
// replace it with a clock they move by hand.
#pragma once
#include <cstdint>

class TClock {
 public:
  virtual ~TClock() = default;
  // Milliseconds since an arbitrary start; wraps at 2^32.
  virtual uint32_t TickCount() = 0;
  // Waits the given milliseconds.
  virtual void Sleep(uint32_t ms) = 0;
  // True for a clock whose time only moves when told to.
  virtual bool IsManual() const { return false; }
  // Seconds since 1970 (UTC): the wall clock that the ages of files are
  // measured against.
  virtual int64_t UnixTime();
};

// A clock for tests: time moves only through Advance and Sleep.
class TManualClock : public TClock {
 public:
  explicit TManualClock(uint32_t start = 1000) : Now(start) {}
  uint32_t TickCount() override { return Now; }
  void Sleep(uint32_t ms) override { Now += ms; }
  bool IsManual() const override { return true; }
  // The wall clock moves with the tick count, from UnixBase at tick 0.
  int64_t UnixTime() override { return UnixBase + Now / 1000; }
  void Advance(uint32_t ms) { Now += ms; }
  uint32_t Now;
  int64_t UnixBase = 1700000000;
};

uint32_t GetTickCount();
void SleepMs(uint32_t ms);
TClock& CurrentClock();
// The current clock's wall time (seconds since 1970, UTC).
int64_t CurrentUnixTime();
// Installs a clock (nullptr puts the system clock back); returns the old one.
TClock* SetClock(TClock* clock);
