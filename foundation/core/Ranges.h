// Whether a number (a command id, an index) lies in the closed range
// first..last.
#pragma once
#include <cstdint>

constexpr bool InRange(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }
