// The growable byte buffer of the program, and the pool of reusable
// buffers for temporary work.  Lengths run from 0 to 2^30 bytes; the block
// grows in powers of two of at least 64 bytes and never shrinks except to
// nothing when the length becomes 0.  Bytes added by growing are undefined.
// Multi-byte values are appended little-endian and unaligned.
//
// Every write moves the buffer's version, unique in the process, and a
// change window, once a reader starts one, records which bytes may differ
// since it was started, so that an index kept beside a buffer (the
// checkpoint tables of paragraph texts, for one) is never used for another
// content and can be mended rather than made again.  A buffer is used by
// one thread at a time (asking for its version may draw one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Object.h"

class TMemoryStream;

class TMemory : public TObject {
 public:
  static constexpr int32_t MaxLength = 1 << 30;

  TMemory();
  ~TMemory() override;
  TMemory(const TMemory&) = delete;
  TMemory& operator=(const TMemory&) = delete;

  // The bytes; null while the buffer owns no block (capacity 0).  The
  // writable pointer counts as a write of every byte: read through a const
  // buffer (or ConstData), and write through the pointer before anything
  // derived from the buffer is asked again.
  uint8_t* Data() {
    NoteWrite(0, 0);
    return FData;
  }
  const uint8_t* Data() const { return FData; }
  const uint8_t* ConstData() const { return FData; }
  int32_t Length() const { return FLength; }
  int32_t Capacity() const { return FCapacity; }
  std::string_view AsStringView() const {
    return FLength ? std::string_view(reinterpret_cast<const char*>(FData), static_cast<size_t>(FLength)) : std::string_view();
  }

  // Sets the length; raises EOutOfMemory (leaving the buffer as it was) when
  // the block cannot grow or n lies outside 0 to 2^30.
  TMemory* SetLength(int32_t n);
  // Sets the length to n only when it is smaller.
  void EnsureLength(int32_t n);
  // Grows the length by n and returns the n new (undefined) bytes.
  uint8_t* Reserve(int32_t n);
  // Takes a block from std::malloc as the data, length = capacity = size.
  void Attach(void* block, int32_t size);
  // Moves the bytes into a block of exactly their size and gives the
  // roomier block, emptied, to heir, which must own none: a writer that
  // fills one buffer after another writes them all in one block instead of
  // growing each by doubling.  An empty buffer gives its block away and
  // owns none.  Nothing happens when the block is already exact, heir owns
  // a block, or the smaller block cannot be had.
  void FitPassingBlockTo(TMemory& heir);
  // The two buffers exchange their bytes (the blocks change hands); both
  // count as written.
  void Exchange(TMemory& other);
  // A new buffer holding a copy of this one.
  TMemory* Clone() const;

  virtual void Assign(const TMemory& source);
  void AssignString(std::string_view s);
  void AssignWideString(std::u16string_view s);
  void AssignBytes(const void* source, int32_t count);

  void AppendByte(uint8_t b);
  void AppendWord(uint16_t w);
  void AppendDword(uint32_t d);
  void AppendCR() { AppendByte(13); }
  void AppendTwoCR() { AppendWord(13 | (13 << 8)); }
  void AppendWordByte(uint16_t w, uint8_t b);
  void AppendTwoWords(uint16_t a, uint16_t b) { AppendDword(a + b * 65536u); }
  void AppendByteDword(uint8_t b, uint32_t d);
  void AppendDwordByte(uint32_t d, uint8_t b);
  void AppendTwoDwords(uint32_t a, uint32_t b);
  void AppendMemory(const TMemory& other);
  void AppendString(std::string_view s);
  void AppendPChar(const char* p);
  void AppendWideString(std::u16string_view s);
  void AppendBytes(const void* source, int32_t count);

  // Inserts count bytes at position (0 to the length).
  void InsertBytes(const void* source, int32_t position, int32_t count);
  // Removes count bytes at position.
  void DeleteBytes(int32_t position, int32_t count);

  // Reads a whole file (others may read and write it meanwhile); raises
  // EFOpenError / EReadError.
  void LoadFromFile(const std::string& path);
  // Writes the bytes to a file, replacing it safely; raises EFCreateError
  // when it cannot be created and EWriteError when not every byte was
  // written (the old file then stays as it was).
  void SaveToFile(const std::string& path) const;

  // ---- Change tracking.  The version names the content: every member
  // that may change a byte or the length moves it, and no two contents of
  // any buffers of the process ever have the same version (never 0).  A
  // version is drawn when it is asked for after a write, so writes cost a
  // store and buffers nobody asks about draw none.
  uint64_t Version() const { return FVersion ? FVersion : DrawVersion(); }
  // Since the version Since: the first From bytes and the last KeptTail
  // bytes (moved with the length) are as they were then.  A buffer keeps a
  // window only once a reader started one; before that Since is 0 and
  // nothing is known to be kept.
  struct TChangeWindow {
    uint64_t Since;
    int32_t From;
    int32_t KeptTail;
  };
  TChangeWindow ChangeWindow() const { return FWindow ? *FWindow : TChangeWindow{0, 0, 0}; }
  // Starts a window at the present version.  The content does not change:
  // a reader keeping an index does this when the index is current.
  void StartChangeWindow() const;

 private:
  friend TMemory* AcquirePooledMemory();
  friend TMemory* AcquirePooledMemorySized(int32_t n);
  // Any byte from `from` on may change, except the last keptTail bytes,
  // which move with the length.
  void NoteWrite(int32_t from, int32_t keptTail) {
    FVersion = 0;
    if (FWindow) {
      if (from < FWindow->From) FWindow->From = from;
      if (keptTail < FWindow->KeptTail) FWindow->KeptTail = keptTail;
    }
  }
  uint64_t DrawVersion() const;
  // SetLength without noting a write.
  void Resize(int32_t n);
  uint8_t* FData = nullptr;
  int32_t FLength = 0;
  int32_t FCapacity = 0;
  // 0 after a write, until the next version is drawn.
  mutable uint64_t FVersion = 0;
  mutable TChangeWindow* FWindow = nullptr;
};

TMemory* NewMemory();
TMemory* NewMemorySized(int32_t n);
TMemory* NewMemoryFromWideString(std::u16string_view s);
TMemory* NewMemoryFromFile(const std::string& path);
TMemoryStream* NewMemoryStream();

// The buffer pool, used last-in, first-out.  A buffer the pool makes starts
// with a 64 KB block; buffers above 4 MB are not kept.
TMemory* AcquirePooledMemory();
// A pooled buffer of length n (contents undefined), preferring one whose
// block is already large enough.
TMemory* AcquirePooledMemorySized(int32_t n);
// Nothing for nil.  The caller must not use the buffer afterwards.
void ReleasePooledMemory(TMemory* buffer);
int PooledMemoryCount();
