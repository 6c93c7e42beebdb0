/*
 * Builds, serialises, parses and searches trees of drawing records. A writer adds children and
 * properties to a root and then calls Write, which works out each length from the finished
 * subtree. Reading goes the other way: each header is checked against the bytes left in its
 * parent, containers recurse and other records keep their bytes in Body.
 */
#include "filters/doc/EscherRecords.h"

#include <cstring>

#include "foundation/core/BoundedReader.h"
#include "foundation/core/Memory.h"

TEscherRecord::TEscherRecord(uint16_t versionAndInstance, uint16_t type)
    : VersionAndInstance(versionAndInstance), Type(type) {}

TEscherRecord::~TEscherRecord() = default;

// The returned pointer stays valid as more siblings are added, because the list holds owning
// pointers and not the records themselves.
TEscherRecord* TEscherRecord::AddChild(uint16_t versionAndInstance, uint16_t type) {
  FChildren.push_back(std::make_unique<TEscherRecord>(versionAndInstance, type));
  return FChildren.back().get();
}

void TEscherRecord::AddProperty(uint16_t id, uint32_t value) {
  char bytes[6];
  bytes[0] = static_cast<char>(id & 0xFF);
  bytes[1] = static_cast<char>(id >> 8);
  for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<char>(value >> (8 * i) & 0xFF);
  Body.append(bytes, 6);
  // The old version is overwritten and the count goes up by one: from instance 0 the header word
  // becomes 0x0013, then 0x0023 after a second property.
  VersionAndInstance = static_cast<uint16_t>(((Instance() + 1) << 4) | 3);
}

uint32_t TEscherRecord::TotalSize() const {
  uint64_t size = 8 + Body.size();
  for (const auto& child : FChildren) size += child->TotalSize();
  return static_cast<uint32_t>(size);
}

void TEscherRecord::Write(std::string& out) {
  // The length leaves out the record's own header. A container whose one child has a 6-byte body
  // totals 8 + 14 = 22 and stores 14.
  Length = TotalSize() - 8;
  const uint8_t header[8] = {static_cast<uint8_t>(VersionAndInstance & 0xFF),
                             static_cast<uint8_t>(VersionAndInstance >> 8),
                             static_cast<uint8_t>(Type & 0xFF),
                             static_cast<uint8_t>(Type >> 8),
                             static_cast<uint8_t>(Length & 0xFF),
                             static_cast<uint8_t>(Length >> 8 & 0xFF),
                             static_cast<uint8_t>(Length >> 16 & 0xFF),
                             static_cast<uint8_t>(Length >> 24)};
  out.append(reinterpret_cast<const char*>(header), 8);
  out += Body;
  for (auto& child : FChildren) child->Write(out);
}

void TEscherRecord::Write(TMemory& out) {
  std::string bytes;
  Write(bytes);
  if (!bytes.empty()) std::memcpy(out.Reserve(static_cast<int32_t>(bytes.size())), bytes.data(), bytes.size());
}

TEscherRecord* TEscherRecord::FindChild(uint16_t type, bool deep) const {
  for (const auto& child : FChildren) {
    // A child is tested before its descendants, and its whole subtree before the next sibling, so
    // a deep search returns the first match in file order.
    if (child->Type == type) return child.get();
    if (deep)
      if (TEscherRecord* found = child->FindChild(type, true)) return found;
  }
  return nullptr;
}

namespace {

void ReadRecordsInto(TBoundedReader& in, TEscherRecord& parent, size_t base) {
  while (!in.AtEnd()) {
    // Padding shorter than a header after the last record is tolerated.
    if (in.Left() < 8) {
      in.Skip(in.Left());
      break;
    }
    const size_t at = in.Position();
    const uint16_t verInst = in.U16LE();
    const uint16_t type = in.U16LE();
    const uint32_t length = in.U32LE();
    // This must come before the body is touched: both branches below take length bytes on trust.
    if (length > in.Left()) in.Fail("drawing record runs past its container");
    TEscherRecord* record = parent.AddChild(verInst, type);
    record->Length = length;
    record->Offset = base + at;
    const size_t bodyAt = in.Position();
    if (record->IsContainer()) {
      TBoundedReader::TLevel level(in);
      TBoundedReader body = in.Sub(bodyAt, length);
      // Positions in the sub-reader start from 0 again, so the base moves to the body's start to
      // keep Offset relative to the whole stream.
      ReadRecordsInto(body, *record, base + bodyAt);
    } else {
      record->Body.assign(reinterpret_cast<const char*>(in.Data() + bodyAt), length);
    }
    // Neither branch has moved this reader past the body, so the step to the next sibling is made
    // here for both.
    in.Skip(length);
  }
}

}  // namespace

void ReadEscherRecords(std::string_view data, TEscherRecord& root, size_t offset) {
  TBoundedReader in(data);
  in.SetMaxDepth(MaxEscherDepth);
  ReadRecordsInto(in, root, offset);
}

bool EscherPropertyValue(const TEscherRecord& opt, uint16_t id, uint32_t& value) {
  const size_t count = opt.Instance();
  // Both limits matter: the instance may claim more entries than the body holds. With an instance
  // of 5 and a 12-byte body, only two entries are examined.
  for (size_t i = 0; i < count && 6 * i + 6 <= opt.Body.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(opt.Body.data()) + 6 * i;
    const uint16_t pid = static_cast<uint16_t>(p[0] | p[1] << 8);
    // The top two bits of a stored id are flags and are ignored, so 0x4104 matches a search for
    // 0x0104. On a miss, value is left unchanged.
    if ((pid & 0x3FFF) != id) continue;
    value = uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24;
    return true;
  }
  return false;
}
