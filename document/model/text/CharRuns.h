#pragma once
// Runs of characters in a paragraph buffer (InlineCodes.h): the walks that
// only look for the next inline code step over a run several characters at
// a time.
#include <cstdint>
#include <cstring>

// The end of the run of characters that starts at p: the first inline code
// (a zero character) at an even distance from p before end, else the first
// even distance at or past end, exactly where a walk of two bytes at a time
// that stops at a code or at end stops.
inline const uint8_t* SkipCharRun(const uint8_t* p, const uint8_t* end) {
  // Four characters at a time while no 16-bit lane of the eight bytes is
  // zero (a lane is zero exactly when the test's bit of it is set, for
  // either byte order).
  constexpr uint64_t Ones = 0x0001000100010001ull, Highs = 0x8000800080008000ull;
  while (end - p >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if ((v - Ones) & ~v & Highs) break;
    p += 8;
  }
  while (p < end && !(p[0] == 0 && p[1] == 0)) p += 2;
  return p;
}
