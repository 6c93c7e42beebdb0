// Feeds arbitrary bytes to the find and replace pattern compiler and the
// search engine (tests/support/SearchFuzzInput.h): a pattern compiles or is
// refused with a message, and a search through a small document ends,
// within its bound on the work, with matches inside the document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/SearchFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)RunSearchFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
