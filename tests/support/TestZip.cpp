/*
 * Writes a zip archive into one string. Add collects members; Bytes then goes through them once,
 * putting headers and data into the output and the matching directory records into a second
 * string, which is appended at the end. Members keep the order in which they were added, and
 * repeated names are not merged. Overridden values are written as given, so an archive can
 * contradict its own data.
 */
#include "tests/support/TestZip.h"

#include <zlib.h>

#include <stdexcept>

namespace {
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// Zip numbers are stored low byte first: 0x04034B50 becomes the bytes 50 4B 03 04, which begin
// with "PK".
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace

std::string DeflateRaw(const std::string& data) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without the zlib header and checksum, which is
  // the form zip members hold.
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete the
  // stream.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TTestZip& TTestZip::Add(const std::string& name, const std::string& data, bool deflate) {
  TTestZipMember m;
  m.Name = name;
  m.Data = data;
  m.Deflate = deflate;
  return Add(m);
}

TTestZip& TTestZip::Add(const TTestZipMember& m) {
  FMembers.push_back(m);
  return *this;
}

std::string TTestZip::Bytes() const {
  std::string out, central;
  for (const TTestZipMember& m : FMembers) {
    const std::string packed = m.Deflate ? DeflateRaw(m.Data) : m.Data;
    // The checksum covers the unpacked data, as zip requires. An override of 0 counts as a value;
    // only negative ones mean "compute it".
    const uint32_t crc = m.CrcOverride >= 0
                             ? static_cast<uint32_t>(m.CrcOverride)
                             : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.Data.data()),
                                                           static_cast<uInt>(m.Data.size())));
    const uint32_t size = m.SizeOverride >= 0 ? static_cast<uint32_t>(m.SizeOverride) : static_cast<uint32_t>(m.Data.size());
    // Method changes only the label. With Deflate true and Method 0, deflated bytes are marked as
    // stored.
    const uint16_t method = static_cast<uint16_t>(m.Method >= 0 ? m.Method : (m.Deflate ? 8 : 0));
    // Taken before the local header is written, because the directory record must point at the
    // start of that header.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, m.Flags);
    Put16(out, method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(packed.size()));
    Put32(out, size);
    Put16(out, static_cast<uint32_t>(m.Name.size()));
    Put16(out, 0);
    out += m.Name;
    out += packed;
    Put32(central, 0x02014B50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, m.Flags);
    Put16(central, method);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(packed.size()));
    Put32(central, size);
    Put16(central, static_cast<uint32_t>(m.Name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, offset);
    central += m.Name;
  }
  // Must be read before central is appended: it is where the directory begins.
  const uint32_t dirOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(FMembers.size()));
  Put16(out, static_cast<uint32_t>(FMembers.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, dirOffset);
  Put16(out, static_cast<uint32_t>(Comment.size()));
  out += Comment;
  return out;
}
