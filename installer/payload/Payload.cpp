/*
 * Packs files into one compressed block and takes such a block apart again. For reading, the block
 * is inflated, either against a bound or against a size recorded beside it, and the result is
 * split into records. For building, the records are laid out one after another and then deflated.
 * The functions share no state, and a block that fails a check ends in EBadPayload instead of a
 * partial result.
 */
#include "installer/payload/Payload.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace installer {

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Assembles the bits from the last byte down, so the result does not depend on the machine's byte
// order or on the alignment of p.
double ReadDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Emits the lowest byte first: 300 in 4 bytes becomes 2C 01 00 00. Higher bytes that do not fit
// are dropped.
void AppendLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::vector<uint8_t> InflatePayload(const uint8_t* data, size_t size, size_t limit) {
  if (!data || size == 0) throw EBadPayload("the payload is missing");
  if (size > 0xFFFFFFFFu) throw EBadPayload("the payload is too large");
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EBadPayload("the payload cannot be inflated");
  // Declared only after inflateInit has succeeded, so the state is released on return and on each
  // throw below, and never for a failed start.
  struct TEnd {
    z_stream& Z;
    ~TEnd() { inflateEnd(&Z); }
  } end{z};
  // 1000 input bytes start with 5000 of output and 100 input bytes with 4096, unless limit is
  // smaller.
  std::vector<uint8_t> out(std::min(limit, std::max<size_t>(size * 5, 4096)));
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= limit) throw EBadPayload("the payload inflates to more than its limit");
      out.resize(std::min(limit, out.size() * 2));
    }
    // avail_out is a uInt, so one call is offered at most 1 GiB of room.
    const size_t room = std::min<size_t>(out.size() - produced, 0x40000000u);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(room);
    const int r = inflate(&z, Z_NO_FLUSH);
    // Counted before r is examined, because the call that ends the stream may also have produced
    // bytes.
    produced += room - z.avail_out;
    if (r == Z_STREAM_END) break;
    // There is room in the output here, so no progress with no input left means the stream stops
    // early. Z_OK with no input left just goes round once more.
    if (r == Z_BUF_ERROR && z.avail_in == 0) throw EBadPayload("the payload is truncated");
    if (r != Z_OK && r != Z_BUF_ERROR) throw EBadPayload("the payload's compressed data is damaged");
  }
  if (z.avail_in != 0) throw EBadPayload("the payload has data after its end");
  out.resize(produced);
  return out;
}

std::vector<uint8_t> InflatePayloadExact(const uint8_t* data, size_t size, uint64_t recorded) {
  if (!data || size == 0) throw EBadPayload("the payload is missing");
  if (size > 0xFFFFFFFFu) throw EBadPayload("the payload is too large");
  // Tested before the allocation below, so a wrong number cannot reserve a huge block. For 100
  // compressed bytes, 104231 / 1032 is 100 and passes, while 104232 / 1032 is 101 and is refused.
  if (recorded == 0 || recorded > kMaxInflatedPayload || recorded / 1032 > size)
    throw EBadPayload("the payload's recorded size is wrong");
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EBadPayload("the payload cannot be inflated");
  struct TEnd {
    z_stream& Z;
    ~TEnd() { inflateEnd(&Z); }
  } end{z};
  std::vector<uint8_t> out(static_cast<size_t>(recorded));
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int r = inflate(&z, Z_FINISH);
  if (r != Z_STREAM_END && z.avail_out == 0 && (r == Z_OK || r == Z_BUF_ERROR)) {
    // Full: the stream may still end here (its check value left), or it
    // holds more than was recorded.
    uint8_t probe = 0;
    // One spare byte separates the two cases: if it gets filled, there is more data than recorded;
    // if not, this call has only read the stream's end.
    z.next_out = &probe;
    z.avail_out = 1;
    r = inflate(&z, Z_FINISH);
    if (z.avail_out == 0) throw EBadPayload("the payload inflates to more than its recorded size");
  }
  if (r == Z_BUF_ERROR && z.avail_in == 0) throw EBadPayload("the payload is truncated");
  if (r != Z_STREAM_END) throw EBadPayload("the payload's compressed data is damaged");
  if (z.total_out != recorded) throw EBadPayload("the payload inflates to less than its recorded size");
  if (z.avail_in != 0) throw EBadPayload("the payload has data after its end");
  return out;
}

std::string RecordedPayloadSize(uint64_t size) {
  std::string out;
  AppendLE(out, size, 8);
  return out;
}

uint64_t ReadRecordedPayloadSize(const uint8_t* data, size_t size) {
  if (!data || size != 8) throw EBadPayload("the payload's recorded size is missing");
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | data[i];
  return v;
}

bool IsSafePayloadName(std::string_view name) {
  if (name.empty() || name.size() > 255 || !IsValidUtf8(name)) return false;
  size_t start = 0;
  for (;;) {
    // Without a further separator, end becomes the name's size and this is the last part. "a\"
    // yields "a" and then an empty part, so a trailing separator is refused, as are leading and
    // doubled ones.
    const size_t end = std::min(name.find('\\', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7F || c == '/' || c == ':') return false;
    if (end == name.size()) return true;
    start = end + 1;
  }
}

std::string PayloadNameToPath(std::string_view name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The records keep pointers into data, so that block must outlive them and stay unchanged.
std::vector<TPayloadRecord> SplitPayloadRecords(const uint8_t* data, size_t size) {
  std::vector<TPayloadRecord> records;
  size_t at = 0;
  while (at < size) {
    const size_t n = data[at];
    if (n == 0) throw EBadPayload("a file record of the payload has no name");
    // Compares with what is left instead of adding to at, so the sum cannot wrap. A record named
    // "a" with 3 data bytes takes 1 + 1 + 8 + 4 + 3 = 17 bytes.
    if (size - at < 1 + n + 8 + 4) throw EBadPayload("the payload's last file record is truncated");
    TPayloadRecord r;
    r.Name.assign(reinterpret_cast<const char*>(data + at + 1), n);
    if (!IsSafePayloadName(r.Name)) throw EBadPayload("the payload names a file outside the installation folder");
    r.Time = ReadDouble(data + at + 1 + n);
    r.Size = ReadU32(data + at + 1 + n + 8);
    at += 1 + n + 8 + 4;
    if (r.Size > size - at) throw EBadPayload("the payload's file \"" + r.Name + "\" is truncated");
    r.Data = data + at;
    at += r.Size;
    records.push_back(std::move(r));
  }
  return records;
}

std::string BuildPayloadRecords(const std::vector<TPayloadFile>& files) {
  std::string out;
  for (const TPayloadFile& f : files) {
    // The length field is one byte and the data size four, so names must have 1 to 255 bytes and
    // data must stay below 4 GiB.
    out += static_cast<char>(f.Name.size());
    out += f.Name;
    uint64_t bits;
    std::memcpy(&bits, &f.Time, sizeof bits);
    AppendLE(out, bits, 8);
    AppendLE(out, f.Data.size(), 4);
    out += f.Data;
  }
  return out;
}

std::string DeflatePayload(std::string_view records) {
  uLongf length = compressBound(static_cast<uLong>(records.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(records.data()),
                static_cast<uLong>(records.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EBadPayload("the payload cannot be compressed");
  // compress2 has replaced the upper bound in length with the real size.
  out.resize(length);
  return out;
}

}  // namespace installer
