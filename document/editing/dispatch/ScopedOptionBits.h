// Option bits switched for the length of one piece of work: the switched
// bits get their previous values back when the object goes, on every path
// out (an error included), so a temporary setting never stays behind or
// reaches the settings file.  Other bits of the word changed meanwhile are
// kept.
#pragma once
#include <cstdint>

class TScopedOptionBits {
 public:
  // Sets the bits of on and clears the bits of off in the word.
  TScopedOptionBits(uint32_t& word, uint32_t on, uint32_t off) : FWord(word), FSaved(word), FMask(on | off) {
    word = (word | on) & ~off;
  }
  ~TScopedOptionBits() { FWord = (FWord & ~FMask) | (FSaved & FMask); }
  TScopedOptionBits(const TScopedOptionBits&) = delete;
  TScopedOptionBits& operator=(const TScopedOptionBits&) = delete;

 private:
  uint32_t& FWord;
  uint32_t FSaved;
  uint32_t FMask;
};
