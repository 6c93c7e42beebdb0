// Small pictures for tests that need real picture bytes.
#pragma once
#include <cstdint>
#include <string>

#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"

// A red 24-bit PNG picture of the size.
inline std::string RedPngBytes(int32_t w, int32_t h) {
  TPNGImage png;
  png.SetSize(w, h);
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Fill(clRed);
  TMemoryStream s;
  png.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}
