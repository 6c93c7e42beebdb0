// Feeds arbitrary bytes to the reader of word-completion caches (".cache"
// beside a spellchecker's descriptor) and looks up what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "proofing/completion/VizavErizData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TVizavErizList collected, accepted;
  if (ReadVizavErizCache(bytes, collected, accepted)) {
    (void)collected.Find(u"word");
    (void)accepted.LowerBound(u"a");
  }
  return 0;
}
