// Feeds arbitrary bytes to the reader of the stored per-printer two-sided
// codes: what it reads must write back clean, and the clean text must read
// to the same codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/printing/TwoSidedCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string clean = TTwoSidedCodes::Parse(bytes).Join();
  if (TTwoSidedCodes::Parse(clean).Join() != clean) std::abort();
  (void)DecodeTwoSidedCode(bytes);
  return 0;
}
