// Where inserted page numbers go: the remembered choice of the Insert Page
// Numbers dialog, kept as three bytes in the general options ("InsPgNum").
#pragma once
#include <cstdint>

struct TPageNumberPlacement {
  uint8_t Position = 1;   // 0 top of page (header), 1 bottom of page (footer)
  uint8_t Alignment = 2;  // 0 left, 1 centre, 2 right, 3 inside, 4 outside
  uint8_t FirstPage = 1;  // 1: a number on the first page too
};
static_assert(sizeof(TPageNumberPlacement) == 3);

// The stored bytes; a byte outside its range reads as its default.
TPageNumberPlacement ReadPageNumberPlacement(const uint8_t (&stored)[3]);
void WritePageNumberPlacement(const TPageNumberPlacement& placement, uint8_t (&stored)[3]);
