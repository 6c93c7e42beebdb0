// Feeds arbitrary bytes to the reader of the update list's published
// checksums: it must read them or refuse the list with its error, and every
// checksum it keeps must be a SHA-256 in lower-case hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/update/UpdateList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    for (const auto& [path, sha] : ReadPublishedChecksums(bytes)) {
      if (path.empty() || sha.size() != 64) std::abort();
      for (char c : sha)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
      for (char c : path)
        if (c >= 'A' && c <= 'Z') std::abort();
    }
  } catch (const EBadUpdateList&) {
  }
  return 0;
}
