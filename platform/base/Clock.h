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
};

// A clock for tests: time moves only through Advance and Sleep.
class TManualClock : public TClock {
 public:
  explicit TManualClock(uint32_t start = 1000) : Now(start) {}
  uint32_t TickCount() override { return Now; }
  void Sleep(uint32_t ms) override { Now += ms; }
  bool IsManual() const override { return true; }
  void Advance(uint32_t ms) { Now += ms; }
  uint32_t Now;
};

uint32_t GetTickCount();
void SleepMs(uint32_t ms);
TClock& CurrentClock();
// Installs a clock (nullptr puts the system clock back); returns the old one.
TClock* SetClock(TClock* clock);
