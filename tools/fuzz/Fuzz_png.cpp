// Feeds arbitrary bytes to the PNG reader, and saves what it reads.
#include <cstddef>
#include <cstdint>

#include "document/layout/pictures/PNG.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPNGImage png;
  TPointerStream s(data, size);
  try {
    png.LoadFromStream(s);
  } catch (const EAbort&) {
    return 0;
  }
  TMemoryStream out;
  png.SaveToStream(out);
  out.SetPosition(0);
  TPNGImage again;
  again.LoadFromStream(out);
  return 0;
}
