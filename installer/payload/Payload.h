// The installer's payload "FILES": one zlib stream whose inflated data is a
// run of file records, back to back, up to its end:
//   name length (1 byte, 1..255), name (UTF-8, relative, "\" between
//   folders), time (8-byte little-endian double: local date-time of the last
//   write), size (32-bit little-endian), data (size bytes).
// The payload is outside input to the code that reads it: every length is
// checked against the data, the inflated size is bounded, and a name that
// could leave the folder it is written to is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace installer {

// A payload that cannot be read (damaged, truncated, too large or naming a
// path outside its folder).  The message says what is wrong.
class EBadPayload : public Exception {
  using Exception::Exception;
};

// The largest inflated payload accepted.
constexpr size_t kMaxInflatedPayload = size_t{1} << 30;

struct TPayloadRecord {
  std::string Name;  // as stored, "\" between folders
  TDateTime Time = 0;
  uint32_t Size = 0;
  const uint8_t* Data = nullptr;  // into the inflated block
};

// Inflates one whole zlib stream (nothing may follow it); the output starts
// at five times the input and grows as needed up to limit.
std::vector<uint8_t> InflatePayload(const uint8_t* data, size_t size, size_t limit = kMaxInflatedPayload);
// Inflates a payload whose inflated size the build recorded: exactly that
// much is allocated and the stream must fill it exactly; a stream that
// would give more stops there, one that gives less is refused, and so is a
// recorded size above the limit or beyond what the compressed bytes could
// hold (zlib's ratio is at most 1032 to 1).
std::vector<uint8_t> InflatePayloadExact(const uint8_t* data, size_t size, uint64_t recorded);
// Splits the inflated data into records pointing into it.
std::vector<TPayloadRecord> SplitPayloadRecords(const uint8_t* data, size_t size);
// A name is safe when it is valid UTF-8 and made of one or more non-empty
// parts separated by "\", none of them "." or "..", and holds no "/", no
// control character and no ":".
bool IsSafePayloadName(std::string_view name);
// The name with "/" between its folders.
std::string PayloadNameToPath(std::string_view name);

// Building a payload (the build's packer does the same; tests use these).
struct TPayloadFile {
  std::string Name;
  TDateTime Time = 0;
  std::string Data;
};
std::string BuildPayloadRecords(const std::vector<TPayloadFile>& files);
std::string DeflatePayload(std::string_view records);
// The recorded inflated size as the build stores it beside the payload
// (resource "FILES" "FILESIZE"): 8 bytes, little-endian.
std::string RecordedPayloadSize(uint64_t size);
uint64_t ReadRecordedPayloadSize(const uint8_t* data, size_t size);

}  // namespace installer
