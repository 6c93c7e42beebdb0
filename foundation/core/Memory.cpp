/*
 * Implements a growable byte buffer on malloc blocks, the tracking of its changes, and a pool that
 * reuses buffers. Appending, inserting and assigning end in SetLength or Resize, which obtain the
 * block, while NoteWrite clears the version and narrows the change window. A new version is drawn
 * from a process-wide counter only when somebody asks for it. Sources that lie inside the buffer
 * itself are handled apart, because growing may move the block under them. The pool hands out its
 * latest buffer first and resets length and version at that moment, not on release.
 */
#include "foundation/core/Memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/core/List.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// A length grown by delta, or EOutOfMemory when it leaves the range.
int32_t GrownLength(int32_t length, int64_t delta) {
  // Added in 64 bits, since two valid int32 lengths can sum to 2^31. A negative delta is refused
  // with the same exception.
  const int64_t n = static_cast<int64_t>(length) + delta;
  if (delta < 0 || n > TMemory::MaxLength) throw EOutOfMemory();
  return static_cast<int32_t>(n);
}

int32_t CheckedSize(size_t size) {
  if (size > static_cast<size_t>(TMemory::MaxLength)) throw EOutOfMemory();
  return static_cast<int32_t>(size);
}

// True when p points into the block of m (a source that moves when m grows).
bool PointsInto(const TMemory& m, const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Tests against the capacity rather than the length, as bytes beyond the length move with the
  // block too.
  return m.Capacity() > 0 && b >= m.Data() && b < m.Data() + m.Capacity();
}

std::atomic<uint64_t> LastVersion{0};

}  // namespace

// A buffer with its 24 bytes of block and lengths, its version and its
// window fits malloc's 48-byte chunk: documents hold one per paragraph.
static_assert(sizeof(TMemory) <= 40);

TMemory::TMemory() = default;

// The block must go back through std::free, because Resize obtains it from std::malloc or
// std::realloc and Attach takes malloc blocks.
TMemory::~TMemory() {
  if (FCapacity > 0) std::free(FData);
  delete FWindow;
}

uint64_t TMemory::DrawVersion() const {
  // fetch_add returns the old count, so adding 1 makes the first version 1 and leaves 0 free to
  // mean "not drawn". Relaxed order is enough, as only uniqueness matters.
  FVersion = LastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
  return FVersion;
}

// MaxLength in both fields stands for "nothing changed yet": NoteWrite only ever lowers them. The
// window is allocated at the first call and reused by later ones.
void TMemory::StartChangeWindow() const {
  if (!FWindow) FWindow = new TChangeWindow{};
  *FWindow = TChangeWindow{Version(), MaxLength, MaxLength};
}

TMemory* TMemory::SetLength(int32_t n) {
  if (n == FLength) return this;
  const int32_t old = FLength;
  Resize(n);
  // Noted after Resize, so a failed growth leaves version and window alone. Bytes below the
  // shorter length are unchanged; no tail is claimed as kept.
  NoteWrite(std::min(old, n), 0);
  return this;
}

void TMemory::Resize(int32_t n) {
  if (n == FLength) return;
  if (n < 0 || n > MaxLength) throw EOutOfMemory();
  if (n == 0) {
    if (FCapacity > 0) std::free(FData);
    FData = nullptr;
    FCapacity = 0;
    FLength = 0;
    return;
  }
  if (n > FCapacity) {
    // Doubles from 64 until n fits, so a length of 100 gets a block of 128. MaxLength is itself a
    // power of two, which keeps c from passing 2^30 and overflowing.
    int32_t c = 64;
    while (c < n) c *= 2;
    // Allocated before the length changes, so a failure leaves the buffer
    // as it was.
    void* block = FCapacity == 0 ? std::malloc(static_cast<size_t>(c)) : std::realloc(FData, static_cast<size_t>(c));
    if (!block) throw EOutOfMemory();
    FData = static_cast<uint8_t*>(block);
    FCapacity = c;
  }
  FLength = n;
}

void TMemory::EnsureLength(int32_t n) {
  if (FLength < n) SetLength(n);
}

uint8_t* TMemory::Reserve(int32_t n) {
  const int32_t old = FLength;
  SetLength(GrownLength(old, n));
  return FData + old;
}

// Ownership passes in every case: with a size of 0 or less the block is freed at once and the
// buffer ends up empty.
void TMemory::Attach(void* block, int32_t size) {
  NoteWrite(0, 0);
  if (FCapacity > 0) std::free(FData);
  FData = nullptr;
  FLength = FCapacity = 0;
  if (size <= 0) {
    std::free(block);
    return;
  }
  FData = static_cast<uint8_t*>(block);
  FLength = FCapacity = size;
}

void TMemory::FitPassingBlockTo(TMemory& heir) {
  if (FCapacity == FLength || heir.FCapacity != 0 || &heir == this) return;
  void* fitted = nullptr;
  if (FLength > 0) {
    // The exact block is obtained before either buffer is touched, so a failure here leaves both
    // as they were. With 100 bytes in a 65536-byte block, this buffer ends with capacity 100 and
    // heir with capacity 65536 and length 0.
    fitted = std::malloc(static_cast<size_t>(FLength));
    if (!fitted) return;
    std::memcpy(fitted, FData, static_cast<size_t>(FLength));
  }
  heir.NoteWrite(0, 0);
  heir.FData = FData;
  heir.FCapacity = FCapacity;
  heir.FLength = 0;
  NoteWrite(0, 0);
  FData = static_cast<uint8_t*>(fitted);
  FCapacity = FLength;
}

void TMemory::Exchange(TMemory& other) {
  if (&other == this) return;
  // Versions and windows are not exchanged with the blocks: each object stays the one its readers
  // follow, and both are marked as wholly rewritten.
  NoteWrite(0, 0);
  other.NoteWrite(0, 0);
  std::swap(FData, other.FData);
  std::swap(FLength, other.FLength);
  std::swap(FCapacity, other.FCapacity);
}

// The caller owns the result, which is a plain TMemory even when this object is of a derived
// class.
TMemory* TMemory::Clone() const {
  auto* m = new TMemory;
  try {
    m->Assign(*this);
  } catch (...) {
    delete m;
    throw;
  }
  return m;
}

void TMemory::Assign(const TMemory& source) {
  if (&source == this) return;
  AssignBytes(source.FData, source.FLength);
}

void TMemory::AssignString(std::string_view s) { AssignBytes(s.data(), CheckedSize(s.size())); }

void TMemory::AssignWideString(std::u16string_view s) {
  AssignBytes(s.data(), CheckedSize(s.size() * 2));
}

void TMemory::AssignBytes(const void* source, int32_t count) {
  // Needed although SetLength notes writes as well: it returns early when the length stays the
  // same and otherwise reports the leading bytes as unchanged.
  NoteWrite(0, 0);
  if (count > 0 && PointsInto(*this, source)) {
    // The source lies in this buffer: keep the bytes in place.
    const auto offset = static_cast<size_t>(static_cast<const uint8_t*>(source) - FData);
    std::memmove(FData, FData + offset, static_cast<size_t>(count));
    SetLength(count);
    return;
  }
  SetLength(count);
  if (count > 0) std::memcpy(FData, source, static_cast<size_t>(count));
}

// With room in the block, the byte is stored without going through SetLength, and only the part
// from the old length on is noted. The slow path leaves the noting to SetLength.
void TMemory::AppendByte(uint8_t b) {
  if (FLength < FCapacity) {
    NoteWrite(FLength, 0);
    FData[FLength++] = b;
    return;
  }
  SetLength(GrownLength(FLength, 1));
  FData[FLength - 1] = b;
}

void TMemory::AppendWord(uint16_t w) {
  // Split by shifts, so the stored order is little-endian whatever the byte order of the machine.
  const uint8_t bytes[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
  if (FLength + 2 <= FCapacity) {
    NoteWrite(FLength, 0);
    std::memcpy(FData + FLength, bytes, 2);
    FLength += 2;
    return;
  }
  SetLength(GrownLength(FLength, 2));
  std::memcpy(FData + FLength - 2, bytes, 2);
}

void TMemory::AppendDword(uint32_t d) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
                            static_cast<uint8_t>(d >> 24)};
  if (FLength + 4 <= FCapacity) {
    NoteWrite(FLength, 0);
    std::memcpy(FData + FLength, bytes, 4);
    FLength += 4;
    return;
  }
  SetLength(GrownLength(FLength, 4));
  std::memcpy(FData + FLength - 4, bytes, 4);
}

void TMemory::AppendWordByte(uint16_t w, uint8_t b) {
  uint8_t* p = Reserve(3);
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = b;
}

void TMemory::AppendByteDword(uint8_t b, uint32_t d) {
  uint8_t* p = Reserve(5);
  p[0] = b;
  for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<uint8_t>(d >> (8 * i));
}

void TMemory::AppendDwordByte(uint32_t d, uint8_t b) {
  uint8_t* p = Reserve(5);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(d >> (8 * i));
  p[4] = b;
}

void TMemory::AppendTwoDwords(uint32_t a, uint32_t b) {
  uint8_t* p = Reserve(8);
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(a >> (8 * i));
    p[4 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
}

void TMemory::AppendMemory(const TMemory& other) {
  const int32_t n = other.FLength;  // read first: other may be this buffer
  if (n == 0) return;
  const int32_t old = FLength;
  SetLength(GrownLength(old, n));
  std::memcpy(FData + old, other.FData, static_cast<size_t>(n));
}

void TMemory::AppendString(std::string_view s) { AppendBytes(s.data(), CheckedSize(s.size())); }

void TMemory::AppendPChar(const char* p) {
  if (p) AppendBytes(p, CheckedSize(std::strlen(p)));
}

void TMemory::AppendWideString(std::u16string_view s) { AppendBytes(s.data(), CheckedSize(s.size() * 2)); }

void TMemory::AppendBytes(const void* source, int32_t count) {
  if (count <= 0) return;
  if (PointsInto(*this, source)) {
    // Reserve may free the block that source points into, so the bytes are copied out first. The
    // copy lies outside the buffer, so the nested call takes the direct path.
    const std::vector<uint8_t> copy(static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
    AppendBytes(copy.data(), count);
    return;
  }
  uint8_t* p = Reserve(count);
  std::memcpy(p, source, static_cast<size_t>(count));
}

void TMemory::InsertBytes(const void* source, int32_t position, int32_t count) {
  if (count <= 0) return;
  if (PointsInto(*this, source)) {
    const std::vector<uint8_t> copy(static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
    InsertBytes(copy.data(), position, count);
    return;
  }
  const int32_t old = FLength;
  // Resize instead of SetLength, which would record that no tail was kept. Inserting 3 bytes at 4
  // into 10 notes From 4 and a kept tail of 6; those six bytes move from 4 to 7. The position must
  // not exceed the old length.
  Resize(GrownLength(old, count));
  NoteWrite(position, std::max(0, old - position));
  if (position < old)
    std::memmove(FData + position + count, FData + position, static_cast<size_t>(old - position));
  std::memcpy(FData + position, source, static_cast<size_t>(count));
}

void TMemory::DeleteBytes(int32_t position, int32_t count) {
  if (count <= 0) return;
  const int32_t tail = FLength - position - count;
  NoteWrite(position, std::max(0, tail));
  // The tail moves down before the length shrinks, because Resize frees the block when nothing is
  // left. Deleting 3 bytes at 4 from 10 moves bytes 7 to 9 down to 4.
  if (tail > 0) std::memmove(FData + position, FData + position + count, static_cast<size_t>(tail));
  Resize(FLength - count);
}

void TMemory::LoadFromFile(const std::string& path) {
  TFileStream file(path, fmOpenRead | fmShareDenyNone);
  const int64_t size = file.Size();
  if (size < 0 || size > MaxLength) throw EOutOfMemory();
  SetLength(static_cast<int32_t>(size));
  // SetLength alone would report the old leading bytes as kept, or nothing at all if the file has
  // the old length.
  NoteWrite(0, 0);
  if (size > 0) file.ReadBuffer(FData, static_cast<size_t>(size));
}

void TMemory::SaveToFile(const std::string& path) const {
  SaveFileAtomically(path, FData, static_cast<size_t>(FLength));
}

TMemory* NewMemory() { return new TMemory; }

TMemory* NewMemorySized(int32_t n) {
  // The smart pointer frees the buffer if setting the length throws; release then hands it to the
  // caller, who owns it.
  std::unique_ptr<TMemory> m(new TMemory);
  m->SetLength(n);
  return m.release();
}

TMemory* NewMemoryFromWideString(std::u16string_view s) {
  std::unique_ptr<TMemory> m(new TMemory);
  m->AssignWideString(s);
  return m.release();
}

TMemory* NewMemoryFromFile(const std::string& path) {
  std::unique_ptr<TMemory> m(new TMemory);
  m->LoadFromFile(path);
  return m.release();
}

TMemoryStream* NewMemoryStream() { return new TMemoryStream; }

// ---------------------------------------------------------------- buffer pool

namespace {

constexpr int32_t kPoolBlock = 65536;
constexpr int32_t kPoolKeepLimit = 4 * 1024 * 1024;

TList& MemoryPool() {
  static TList* pool = new TList;  // lives until the program ends
  return *pool;
}

}  // namespace

TMemory* AcquirePooledMemory() {
  TList& pool = MemoryPool();
  TMemory* m;
  if (pool.Count() > 0) {
    m = static_cast<TMemory*>(pool.Last());
    pool.DropLast();
  } else {
    std::unique_ptr<TMemory> fresh(new TMemory);
    fresh->SetLength(kPoolBlock);
    m = fresh.release();
  }
  // Set directly, since SetLength(0) would free the block that the pool exists to keep.
  m->FLength = 0;
  m->NoteWrite(0, 0);
  return m;
}

TMemory* AcquirePooledMemorySized(int32_t n) {
  if (n < 0 || n > TMemory::MaxLength) throw EOutOfMemory();
  TList& pool = MemoryPool();
  // Looks from the most recently released buffer back and takes the first that is large enough. If
  // none is, the last one is grown, or a new one made when the pool is empty.
  for (int i = pool.Count() - 1; i >= 0; --i) {
    auto* m = static_cast<TMemory*>(pool.Items(i));
    if (m->Capacity() >= n) {
      pool.Delete(i);
      m->FLength = n;
      m->NoteWrite(0, 0);
      return m;
    }
  }
  TMemory* m = AcquirePooledMemory();
  try {
    m->SetLength(n);
  } catch (...) {
    // A failed growth leaves the buffer intact, so it returns to the pool instead of leaking.
    ReleasePooledMemory(m);
    throw;
  }
  return m;
}

void ReleasePooledMemory(TMemory* buffer) {
  if (!buffer) return;
  // Compares the block, not the length, so a large block with little in it is freed as well.
  // Exactly 4 MB is still kept.
  if (buffer->Capacity() > kPoolKeepLimit) {
    delete buffer;
    return;
  }
  MemoryPool().Add(buffer);
}

int PooledMemoryCount() { return MemoryPool().Count(); }
