// Feeds arbitrary bytes to the installer's payload reader: inflated with a
// small limit and split into records, whose names must be safe and whose
// data must lie inside the inflated block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "installer/payload/Payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace installer;
  try {
    const std::vector<uint8_t> inflated = InflatePayload(data, size, 1 << 24);
    for (const TPayloadRecord& r : SplitPayloadRecords(inflated.data(), inflated.size()))
      if (!IsSafePayloadName(r.Name) || r.Data + r.Size > inflated.data() + inflated.size()) std::abort();
  } catch (const EBadPayload&) {
  }
  // The same bytes as records that were never compressed.
  try {
    for (const TPayloadRecord& r : SplitPayloadRecords(data, size))
      if (!IsSafePayloadName(r.Name) || r.Data + r.Size > data + size) std::abort();
  } catch (const EBadPayload&) {
  }
  return 0;
}
