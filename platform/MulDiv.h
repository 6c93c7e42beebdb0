// The system's multiply-divide: a * b / c computed in 64 bits and rounded
// to the nearest integer, halves away from zero; -1 when c is 0.
#pragma once
#include <cstdint>

inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p / c;
  const int64_t r = p % c;
  const int64_t r2 = (r < 0 ? -r : r) * 2;
  const int64_t cc = c < 0 ? -static_cast<int64_t>(c) : c;
  if (r2 >= cc) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int32_t>(q);
}
