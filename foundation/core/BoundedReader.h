// The reader every file, clipboard and package reader builds on: reads from
// a byte range that it never leaves.  Each read checks the bytes left and
// throws EReadError (with the offset) on data that ends early; counts and
// lengths taken from the data are checked against what is left before
// anything is allocated for them; nesting of groups, elements or records is
// counted against a limit.  The bytes stay the caller's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/SysUtils.h"

// Malformed outside input: data that ends early, a length past the end, an
// offset out of range, nesting beyond the limit.
class EBadInput : public EReadError {
 public:
  EBadInput(std::string message, size_t offset);
  size_t Offset;
};

class TBoundedReader {
 public:
  static constexpr int32_t DefaultMaxDepth = 1000;

  TBoundedReader() = default;
  TBoundedReader(const void* data, size_t size) : FData(static_cast<const uint8_t*>(data)), FSize(size) {}
  explicit TBoundedReader(std::string_view bytes) : TBoundedReader(bytes.data(), bytes.size()) {}

  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }
  size_t Position() const { return FPos; }
  size_t Left() const { return FSize - FPos; }
  bool AtEnd() const { return FPos >= FSize; }
  bool Has(size_t n) const { return n <= Left(); }

  // Moves to an absolute offset (at most Size()).
  void Seek(size_t offset);
  void Skip(size_t n);
  // The next byte without taking it; -1 at the end.
  int Peek() const { return FPos < FSize ? FData[FPos] : -1; }

  uint8_t U8();
  uint16_t U16LE();
  uint32_t U32LE();
  uint64_t U64LE();
  uint16_t U16BE();
  uint32_t U32BE();
  int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
  int32_t I32LE() { return static_cast<int32_t>(U32LE()); }

  // n bytes from the current position, taken; throws when fewer are left.
  const uint8_t* Block(size_t n);
  void Read(void* target, size_t n);
  std::string String(size_t n);
  // A count read from the data, for items of itemSize bytes each: throws
  // when count items cannot fit in the bytes left, so a hostile count never
  // sizes an allocation.
  size_t CheckCount(uint64_t count, size_t itemSize) const;

  // A reader over length bytes at offset of this range (checked); its
  // positions count from offset; it shares the depth limit.
  TBoundedReader Sub(size_t offset, size_t length) const;

  // Nesting: Enter throws past the limit; Leave undoes one Enter.  TLevel
  // does both for a scope.
  void SetMaxDepth(int32_t depth) { FMaxDepth = depth; }
  int32_t MaxDepth() const { return FMaxDepth; }
  int32_t Depth() const { return FDepth; }
  bool CanEnter() const { return FDepth < FMaxDepth; }
  void Enter();
  void Leave();
  class TLevel {
   public:
    explicit TLevel(TBoundedReader& r) : FReader(r) { r.Enter(); }
    ~TLevel() { FReader.Leave(); }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

   private:
    TBoundedReader& FReader;
  };

  [[noreturn]] void Fail(const std::string& what) const;

 private:
  void Need(size_t n) const {
    if (n > FSize - FPos) Fail("data ends early");
  }
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FPos = 0;
  size_t FBase = 0;  // offset of this range in the outermost one, for messages
  int32_t FDepth = 0;
  int32_t FMaxDepth = DefaultMaxDepth;
};
