/*
 * Takes integers, blocks and strings from a byte range while moving one position forward. Reads
 * check the bytes left before they move, so one that throws leaves the position unchanged.
 */
#include "foundation/core/BoundedReader.h"

#include <cstring>

EBadInput::EBadInput(std::string message, size_t offset)
    : EReadError(std::move(message) + " at offset " + std::to_string(offset)), Offset(offset) {}

// Adding FBase makes the offset count from the outermost range: position 4 in a Sub taken at 100
// reports 104.
void TBoundedReader::Fail(const std::string& what) const { throw EBadInput(what, FBase + FPos); }

void TBoundedReader::Seek(size_t offset) {
  if (offset > FSize) Fail("offset " + std::to_string(offset) + " past the end");
  FPos = offset;
}

void TBoundedReader::Skip(size_t n) {
  Need(n);
  FPos += n;
}

uint8_t TBoundedReader::U8() {
  Need(1);
  return FData[FPos++];
}

uint16_t TBoundedReader::U16LE() {
  Need(2);
  const uint8_t* p = FData + FPos;
  FPos += 2;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t TBoundedReader::U32LE() {
  Need(4);
  const uint8_t* p = FData + FPos;
  FPos += 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t TBoundedReader::U64LE() {
  // Checks all eight bytes first, so that with five left the low half is not consumed before the
  // throw.
  Need(8);
  const uint64_t low = U32LE();
  return low | uint64_t(U32LE()) << 32;
}

uint16_t TBoundedReader::U16BE() {
  Need(2);
  const uint8_t* p = FData + FPos;
  FPos += 2;
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t TBoundedReader::U32BE() {
  Need(4);
  const uint8_t* p = FData + FPos;
  FPos += 4;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

const uint8_t* TBoundedReader::Block(size_t n) {
  Need(n);
  const uint8_t* p = FData + FPos;
  FPos += n;
  return p;
}

void TBoundedReader::Read(void* target, size_t n) {
  const uint8_t* p = Block(n);
  // memcpy must not get null pointers even for zero bytes.
  if (n) std::memcpy(target, p, n);
}

std::string TBoundedReader::String(size_t n) {
  const uint8_t* p = Block(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

size_t TBoundedReader::CheckCount(uint64_t count, size_t itemSize) const {
  // Dividing avoids an overflowing product: 10 bytes left and 4-byte items give room for 2. Item
  // size 0 sets no limit.
  const uint64_t room = itemSize ? Left() / itemSize : UINT64_MAX;
  if (count > room) Fail("a count of " + std::to_string(count) + " does not fit the data left");
  return static_cast<size_t>(count);
}

TBoundedReader TBoundedReader::Sub(size_t offset, size_t length) const {
  // Subtracting after the first test cannot wrap, while offset + length could.
  if (offset > FSize || length > FSize - offset)
    Fail("range of " + std::to_string(length) + " bytes at " + std::to_string(offset) + " past the end");
  TBoundedReader sub(FData + offset, length);
  sub.FBase = FBase + offset;
  sub.FMaxDepth = FMaxDepth;
  // The depth is copied, so later Enter calls on either reader do not count in the other.
  sub.FDepth = FDepth;
  return sub;
}

void TBoundedReader::Enter() {
  if (FDepth >= FMaxDepth) Fail("nesting deeper than " + std::to_string(FMaxDepth));
  ++FDepth;
}

void TBoundedReader::Leave() {
  if (FDepth > 0) --FDepth;
}
