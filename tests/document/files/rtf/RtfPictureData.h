// Picture data for RTF tests: bytes as the hex text of a picture group, and
// small PNG pictures of one colour.
#pragma once
#include <cstdint>
#include <string>

#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"
#include "tests/support/TestPictures.h"

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += digits[uint8_t(c) >> 4];
    out += digits[uint8_t(c) & 15];
  }
  return out;
}

inline std::string Bytes(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// A red 24-bit PNG picture of the size.
inline std::string Png(int32_t w, int32_t h) { return RedPngBytes(w, h); }
