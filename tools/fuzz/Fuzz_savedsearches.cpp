// Feeds arbitrary bytes to the reader of the stored saved searches
// (tests/support/SavedSearchesFuzzInput.h): the value loads within its
// bounds, and what loaded is written and read back whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/SavedSearchesFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)RunSavedSearchesFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
