// Feeds arbitrary bytes to the JPEG reader.
#include <cstddef>
#include <cstdint>

#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/RasterBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TJPEGImage jpeg;
  TPointerStream s(data, size);
  try {
    jpeg.LoadFromStream(s);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
