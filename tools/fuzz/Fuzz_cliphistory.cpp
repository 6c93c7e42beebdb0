// Feeds arbitrary bytes to the reader of the clipboard history's picture
// files; what reads is written and read again and turned into PNG.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/editing/clipboard/HistoryBitmap.h"
#include "foundation/core/BoundedReader.h"
#include "platform/graphics/Graphics.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const TBitmap bitmap = ReadHistoryBitmap(bytes);
    const std::string again = WriteHistoryBitmap(bitmap);
    (void)ReadHistoryBitmap(again);
    (void)PngFromHistoryBitmap(bytes);
  } catch (const EBadInput&) {
  }
  return 0;
}
