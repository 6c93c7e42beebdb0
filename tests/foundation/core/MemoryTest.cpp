/*
 * Checks a growable byte buffer together with the pool that recycles such buffers. The tests
 * follow a block through its life: it grows by powers of two, is edited in place, handed to
 * another buffer, saved, pooled and freed at length zero. Failures are provoked with real process
 * limits, and a buffer or file must then be as it was before. The last tests cover the version
 * number and the change window, by which a reader learns what was written since a known state. The
 * pool and the process limits are shared by the whole process, so the tests that touch them
 * restore them.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Copies by length and not up to a zero byte, so contents with embedded zeros compare in full and
// the copy outlives later edits.
std::string Bytes(const TMemory& m) { return std::string(m.AsStringView()); }

TEST(Memory, GrowsInPowersOfTwoOfAtLeast64) {
  struct TCase {
    int32_t Start;  // length set first (0: a new buffer)
    int32_t Length;
    int32_t Capacity;
  };
  // A length of 64 just fits the smallest block, while 65 needs 128. In {100, 10, 128} the first
  // length took a block of 128 and the shorter one keeps it.
  const TCase cases[] = {
      {0, 1, 64}, {0, 64, 64}, {0, 65, 128}, {0, 65536, 65536}, {0, 65537, 131072}, {100, 10, 128}, {128, 129, 256},
  };
  for (const TCase& c : cases) {
    TMemory m;
    if (c.Start) m.SetLength(c.Start);
    m.SetLength(c.Length);
    EXPECT_EQ(m.Length(), c.Length) << c.Start << " -> " << c.Length;
    EXPECT_EQ(m.Capacity(), c.Capacity) << c.Start << " -> " << c.Length;
  }
}

TEST(Memory, LengthZeroFreesTheBlock) {
  TMemory m;
  m.SetLength(10);
  m.SetLength(0);
  EXPECT_EQ(m.Capacity(), 0);
  EXPECT_EQ(m.Data(), nullptr);
  m.AppendByte(7);
  EXPECT_EQ(m.Capacity(), 64);
  EXPECT_EQ(Bytes(m), "\x07");
  // Deleting the last byte goes the same way as SetLength(0): the block is freed, not kept for
  // reuse.
  m.DeleteBytes(0, 1);
  EXPECT_EQ(m.Length(), 0);
  EXPECT_EQ(m.Capacity(), 0);
  // EnsureLength never shrinks.
  m.SetLength(20);
  m.EnsureLength(5);
  EXPECT_EQ(m.Length(), 20);
  m.EnsureLength(70);
  EXPECT_EQ(m.Length(), 70);
}

TEST(Memory, AppendsLittleEndianValues) {
  struct TCase {
    const char* Name;
    std::function<void(TMemory&)> Append;
    std::string Expected;
  };
  // Expected texts that contain zero bytes are built with an explicit length, since a plain
  // literal would end at the first zero.
  const TCase cases[] = {
      {"byte", [](TMemory& m) { m.AppendByte(0xAB); }, "\xAB"},
      {"word", [](TMemory& m) { m.AppendWord(0x1234); }, std::string("\x34\x12")},
      {"dword", [](TMemory& m) { m.AppendDword(0x12345678); }, "\x78\x56\x34\x12"},
      {"CR", [](TMemory& m) { m.AppendCR(); }, "\r"},
      {"two CR", [](TMemory& m) { m.AppendTwoCR(); }, "\r\r"},
      {"word byte", [](TMemory& m) { m.AppendWordByte(0x0201, 3); }, "\x01\x02\x03"},
      {"two words", [](TMemory& m) { m.AppendTwoWords(1, 2); }, std::string("\x01\x00\x02\x00", 4)},
      {"byte dword", [](TMemory& m) { m.AppendByteDword(9, 0x04030201); }, "\x09\x01\x02\x03\x04"},
      {"dword byte", [](TMemory& m) { m.AppendDwordByte(0x04030201, 9); }, "\x01\x02\x03\x04\x09"},
      {"two dwords", [](TMemory& m) { m.AppendTwoDwords(0x04030201, 0x08070605); }, "\x01\x02\x03\x04\x05\x06\x07\x08"},
      {"string", [](TMemory& m) { m.AppendString("h\xC3\xA9"); }, "h\xC3\xA9"},
      {"pchar", [](TMemory& m) { m.AppendPChar("abc"); }, "abc"},
      {"wide string", [](TMemory& m) { m.AppendWideString(u"A\u00E9"); }, std::string("A\x00\xE9\x00", 4)},
      {"bytes", [](TMemory& m) { m.AppendBytes("xyz", 2); }, "xy"},
  };
  for (const TCase& c : cases) {
    // Both on an empty buffer (growth) and on a buffer with room.
    for (int32_t start : {0, 30}) {
      TMemory m;
      // With 30 bytes used, the longest case adds 8 and still fits the block of 64, so this round
      // appends without growing; a start of 0 has to allocate first.
      m.SetLength(start);
      if (start > 0) std::memset(m.Data(), '-', static_cast<size_t>(start));  // an empty buffer has no data
      c.Append(m);
      EXPECT_EQ(Bytes(m), std::string(static_cast<size_t>(start), '-') + c.Expected) << c.Name << " after " << start;
    }
  }
}

TEST(Memory, AppendsAcrossTheEndOfTheBlock) {
  TMemory m;
  for (int i = 0; i < 300; ++i) m.AppendDword(static_cast<uint32_t>(i));
  ASSERT_EQ(m.Length(), 1200);
  // 300 values of 4 bytes make 1200, which is more than 1024, so the block has doubled up to 2048.
  EXPECT_EQ(m.Capacity(), 2048);
  for (int i = 0; i < 300; ++i) {
    uint32_t v;
    std::memcpy(&v, m.Data() + i * 4, 4);
    ASSERT_EQ(v, static_cast<uint32_t>(i));
  }
  // Reserve lengthens the buffer and returns the start of the new bytes, for the caller to fill.
  // The next growth may move the block, so the pointer is good only until then.
  uint8_t* tail = m.Reserve(3);
  EXPECT_EQ(m.Length(), 1203);
  EXPECT_EQ(tail, m.Data() + 1200);
}

TEST(Memory, AppendsAndInsertsItsOwnBytes) {
  TMemory m;
  m.SetLength(64);
  for (int i = 0; i < 64; ++i) m.Data()[i] = static_cast<uint8_t>(i);
  const std::string before = Bytes(m);
  // The source is the buffer itself and its 64 bytes fill the block, so the copy must not read
  // through an address taken before the growth.
  m.AppendMemory(m);  // the block moves while growing
  EXPECT_EQ(Bytes(m), before + before);
  TMemory n;
  n.AssignString(before);
  ASSERT_EQ(n.Capacity(), 64);
  // The same trap with a bare pointer into the middle: 64 + 50 bytes need a block of 128, and the
  // source has to be found again in the new one.
  n.AppendBytes(n.Data() + 10, 50);
  EXPECT_EQ(Bytes(n), before + before.substr(10, 50));
  m.SetLength(4);
  // Here the block has room and nothing moves, but opening the gap at 2 shifts bytes 2 and 3 to 6
  // and 7. The source 0 1 2 3 straddles the gap, and the inserted bytes must be those from before
  // the shift.
  m.InsertBytes(m.Data(), 2, 4);
  EXPECT_EQ(Bytes(m), std::string("\x00\x01\x00\x01\x02\x03\x02\x03", 8));
}

TEST(Memory, InsertsAndDeletesBytes) {
  struct TCase {
    int32_t Position;
    const char* Expected;
  };
  // Position 3 equals the length and is valid: the insertion then works as an append.
  for (const TCase& c : {TCase{0, "xyabc"}, TCase{1, "axybc"}, TCase{3, "abcxy"}}) {
    TMemory m;
    m.AssignString("abc");
    m.InsertBytes("xy", c.Position, 2);
    EXPECT_EQ(Bytes(m), c.Expected) << c.Position;
  }
  TMemory m;
  m.AssignString("abcdef");
  m.DeleteBytes(1, 2);
  EXPECT_EQ(Bytes(m), "adef");
  m.DeleteBytes(3, 1);
  EXPECT_EQ(Bytes(m), "ade");
  m.DeleteBytes(0, m.Length());
  EXPECT_EQ(m.Length(), 0);
  EXPECT_EQ(m.Capacity(), 0);
}

// A chain of buffers written one after another through one block: each
// keeps its bytes in a block of their size, an empty one passes the block
// on and owns none.
TEST(Memory, FitsAndPassesItsBlockOn) {
  TMemory first, second, third;
  first.AssignString("hello");
  const uint8_t* block = first.ConstData();
  // The five bytes go to a block of exactly 5, and the roomy block of 64 changes owner. The second
  // buffer starts empty but can be written without an allocation.
  first.FitPassingBlockTo(second);
  EXPECT_EQ(Bytes(first), "hello");
  EXPECT_EQ(first.Capacity(), 5);
  EXPECT_EQ(second.ConstData(), block);
  EXPECT_EQ(second.Length(), 0);
  EXPECT_EQ(second.Capacity(), 64);
  second.AppendString("world");  // written into the block it was given
  EXPECT_EQ(second.ConstData(), block);
  EXPECT_EQ(Bytes(second), "world");

  TMemory none;  // owns no block: nothing to give
  none.FitPassingBlockTo(third);
  EXPECT_EQ(third.Capacity(), 0);

  // An empty buffer that holds a block gives it on.
  TMemory giver, taker;
  giver.AssignString("abc");
  block = giver.ConstData();
  giver.FitPassingBlockTo(taker);
  TMemory next;
  // The taker has length 0 but owns the block, so it passes the block itself on and is left with
  // none.
  taker.FitPassingBlockTo(next);
  EXPECT_EQ(taker.Capacity(), 0);
  EXPECT_EQ(taker.ConstData(), nullptr);
  EXPECT_EQ(next.ConstData(), block);
  EXPECT_EQ(next.Capacity(), 64);

  // Nothing moves when the block is exact already or the heir owns one.
  TMemory exact, heir;
  exact.AssignString(std::string(64, 'e'));
  // 64 bytes in a block of 64 leave no spare room, so there is nothing to gain by moving them.
  exact.FitPassingBlockTo(heir);
  EXPECT_EQ(exact.Capacity(), 64);
  EXPECT_EQ(heir.Capacity(), 0);
  TMemory roomy, owner;
  roomy.AssignString("roomy");
  owner.AssignString("own");
  const uint8_t* roomyBlock = roomy.ConstData();
  // The heir's own contents would be lost if it took the block, so both buffers stay as they are.
  roomy.FitPassingBlockTo(owner);
  EXPECT_EQ(roomy.ConstData(), roomyBlock);
  EXPECT_EQ(roomy.Capacity(), 64);
  EXPECT_EQ(Bytes(owner), "own");
}

TEST(Memory, ExchangesBlocks) {
  TMemory a, b;
  a.AssignString(std::string(100, 'a'));
  b.AssignString("b");
  const uint8_t* blockA = a.ConstData();
  const uint64_t versionA = a.Version(), versionB = b.Version();
  // The blocks change hands with their length and capacity and no bytes are copied, which is why b
  // now shows the address that a had.
  a.Exchange(b);
  EXPECT_EQ(Bytes(a), "b");
  EXPECT_EQ(Bytes(b), std::string(100, 'a'));
  EXPECT_EQ(b.ConstData(), blockA);
  EXPECT_EQ(b.Capacity(), 128);
  EXPECT_NE(a.Version(), versionA);  // both count as written
  EXPECT_NE(b.Version(), versionB);
  TMemory none;
  // Exchanging with a buffer that owns nothing moves the block over and leaves the other side
  // empty.
  none.Exchange(a);
  EXPECT_EQ(Bytes(none), "b");
  EXPECT_EQ(a.Capacity(), 0);
}

TEST(Memory, ReplacesItsContents) {
  TMemory m;
  m.AssignString("hello world");
  // Clone and the New functions below return a raw pointer that the caller owns, hence the
  // unique_ptr around each.
  std::unique_ptr<TMemory> copy(m.Clone());
  EXPECT_EQ(Bytes(*copy), "hello world");
  EXPECT_NE(copy->Data(), m.Data());
  copy->AssignBytes("xy", 2);
  EXPECT_EQ(Bytes(*copy), "xy");
  EXPECT_EQ(copy->Capacity(), 64);  // the block never shrinks but to nothing
  m.Assign(*copy);
  EXPECT_EQ(Bytes(m), "xy");
  m.AssignWideString(u"\u20AC");
  EXPECT_EQ(Bytes(m), "\xAC\x20");
  // The euro sign is stored as AC 20, so the second byte is 0x20, a space. The source overlaps the
  // target, and the byte must survive being moved to the front.
  m.AssignBytes(m.Data() + 1, 1);  // a source inside the buffer itself
  EXPECT_EQ(Bytes(m), " ");
  m.AssignString("");
  EXPECT_EQ(m.Capacity(), 0);

  std::unique_ptr<TMemory> wide(NewMemoryFromWideString(u"ab"));
  EXPECT_EQ(Bytes(*wide), std::string("a\0b\0", 4));
  std::unique_ptr<TMemory> sized(NewMemorySized(100));
  EXPECT_EQ(sized->Length(), 100);
  EXPECT_EQ(sized->Capacity(), 128);
  std::unique_ptr<TMemory> empty(NewMemory());
  EXPECT_EQ(empty->Capacity(), 0);
  std::unique_ptr<TMemoryStream> stream(NewMemoryStream());
  EXPECT_EQ(stream->Size(), 0);
}

TEST(Memory, TakesOverAnAttachedBlock) {
  TMemory m;
  m.AssignString("old");
  auto* block = static_cast<uint8_t*>(std::malloc(100));
  std::memset(block, 'z', 100);
  // From here the buffer owns the block, so the test never frees it. The capacity is the given
  // 100, not rounded up; only the next growth, to 101 bytes, returns to powers of two.
  m.Attach(block, 100);
  EXPECT_EQ(m.Length(), 100);
  EXPECT_EQ(m.Capacity(), 100);
  EXPECT_EQ(m.Data(), block);
  m.AppendByte('!');
  EXPECT_EQ(m.Capacity(), 128);
  EXPECT_EQ(Bytes(m), std::string(100, 'z') + "!");
}

TEST(Memory, ALengthOutOfRangeLeavesTheBufferAsItWas) {
  TMemory m;
  m.AssignString("keep");
  EXPECT_THROW(m.SetLength(TMemory::MaxLength + 1), EOutOfMemory);
  EXPECT_THROW(m.SetLength(-1), EOutOfMemory);
  // The amount alone is within the limit, but with the four bytes already there the total is not.
  // The check has to come before any change to length or block.
  EXPECT_THROW(m.Reserve(TMemory::MaxLength), EOutOfMemory);
  EXPECT_EQ(Bytes(m), "keep");
  EXPECT_EQ(m.Capacity(), 64);
}

// Limits the address space of the process for the life of the object, so
// that a large allocation fails for real.
class TScopedAddressSpaceLimit {
 public:
  explicit TScopedAddressSpaceLimit(size_t headroom) {
    getrlimit(RLIMIT_AS, &FOld);
    // The first number in statm is the size of the address space in pages. Times the page size it
    // gives the bytes in use now, and the headroom is added on top.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit = FOld;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    FActive = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~TScopedAddressSpaceLimit() { setrlimit(RLIMIT_AS, &FOld); }
  bool Active() const { return FActive; }

 private:
  rlimit FOld{};
  bool FActive = false;
};

TEST(Memory, AFailedAllocationLeavesTheBufferConsistent) {
  if (kAddressSanitizer) GTEST_SKIP() << "a failed allocation ends a process under AddressSanitizer";
  TMemory m;
  // 1 << 20 is a power of two, so the block is exactly full and the append after the failure has
  // to grow it.
  m.SetLength(1 << 20);
  std::memset(m.Data(), 'q', 1 << 20);
  TList list;
  for (int i = 0; i < 6; ++i) list.AddInt(i);
  // Results are only noted while the limit is in force and checked after the inner scope has
  // lifted it, so that the test framework's own allocations do not run into it.
  bool memoryFailed = false, listFailed = false;
  {
    TScopedAddressSpaceLimit limit(64u << 20);
    if (!limit.Active()) GTEST_SKIP() << "cannot limit the address space here";
    try {
      m.SetLength(TMemory::MaxLength);
    } catch (const EOutOfMemory&) {
      memoryFailed = true;
    }
    try {
      // Even at one byte each, 1 << 27 items would take 128 MB, twice the headroom of 64 MB.
      list.SetCount(1 << 27);
    } catch (const EOutOfMemory&) {
      listFailed = true;
    }
  }
  EXPECT_TRUE(memoryFailed);
  EXPECT_EQ(m.Length(), 1 << 20);
  EXPECT_EQ(m.Capacity(), 1 << 20);
  EXPECT_EQ(m.Data()[(1 << 20) - 1], 'q');
  m.AppendByte('!');  // still usable
  EXPECT_EQ(m.Length(), (1 << 20) + 1);
  EXPECT_TRUE(listFailed);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.IntItem(5), 5);
}

TEST(Memory, SavesAndLoadsFiles) {
  TTempFolders folders;
  const std::string path = folders.Path("data.bin");
  TMemory m;
  // The count of 5 carries the zero byte and the line ending through; the file must hold them
  // untranslated.
  m.AssignBytes("a\0b\r\n", 5);
  m.SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), std::string("a\0b\r\n", 5));
  std::unique_ptr<TMemory> loaded(NewMemoryFromFile(path));
  EXPECT_EQ(Bytes(*loaded), std::string("a\0b\r\n", 5));

  WriteFileBytes(path, "");
  // Loading replaces the contents, and an empty file acts like length 0: the block held before is
  // freed.
  loaded->LoadFromFile(path);
  EXPECT_EQ(loaded->Length(), 0);
  EXPECT_EQ(loaded->Capacity(), 0);

  EXPECT_THROW(loaded->LoadFromFile(folders.Path("missing.bin")), EFOpenError);
  EXPECT_THROW(m.SaveToFile(folders.Path("no/such/folder/x.bin")), EFCreateError);
}

TEST(Memory, AShortWriteRaisesTheWriteErrorAndKeepsTheOldFile) {
  TTempFolders folders;
  const std::string path = folders.Path("short.bin");
  WriteFileBytes(path, "old contents");
  TMemory m;
  m.SetLength(4096);
  std::memset(m.Data(), 'n', 4096);
  // The file size limit cuts the write short.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  limit.rlim_cur = 100;
  // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with an error that SaveToFile can report.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) GTEST_SKIP() << "cannot limit the file size here";
  bool raised = false;
  try {
    m.SaveToFile(path);
  } catch (const EWriteError&) {
    raised = true;
  }
  // The limit covers every file the process writes, so it is lifted before anything is checked or
  // reported. The signal handler comes back only after that.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  // The old file has to survive a write that stops partway, so the target must not be truncated
  // before the new bytes are complete.
  EXPECT_EQ(ReadFileBytes(path), "old contents");
}

class MemoryPool : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override { Drain(); }
  // The pool outlives a single test, and the counts below hold only if it starts empty. The count
  // is tested first because acquiring from an empty pool makes a new buffer, so a loop on the
  // result would never end. An acquired buffer belongs to the caller, who deletes it.
  static void Drain() {
    while (PooledMemoryCount() > 0) delete AcquirePooledMemory();
  }
};

TEST_F(MemoryPool, MakesBuffersOf64KBAndReusesTheLastReleased) {
  TMemory* a = AcquirePooledMemory();
  EXPECT_EQ(a->Length(), 0);
  EXPECT_EQ(a->Capacity(), 65536);
  TMemory* b = AcquirePooledMemory();
  a->AssignString("kept");
  ReleasePooledMemory(a);
  ReleasePooledMemory(b);
  // A null pointer is ignored and not counted. The pool works as a stack: b went in last and comes
  // out first.
  ReleasePooledMemory(nullptr);
  EXPECT_EQ(PooledMemoryCount(), 2);
  EXPECT_EQ(AcquirePooledMemory(), b);
  TMemory* again = AcquirePooledMemory();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->Length(), 0);  // the length is reset, the block stays
  EXPECT_EQ(again->Capacity(), 65536);
  // The old bytes are still in the block beyond the length, so a user of a pooled buffer must not
  // expect zeros.
  EXPECT_EQ(std::memcmp(again->Data(), "kept", 4), 0);
  delete a;
  delete b;
}

TEST_F(MemoryPool, KeepsBlocksOfUpTo4MB) {
  TMemory* at4 = NewMemorySized(4 * 1024 * 1024);
  // One byte over 4 MB rounds up to a block of 8 MB. The capacity decides, so this buffer is not
  // pooled; the release still ends the test's ownership, and only at4 is deleted below.
  TMemory* above = NewMemorySized(4 * 1024 * 1024 + 1);
  ASSERT_EQ(above->Capacity(), 8 * 1024 * 1024);
  ReleasePooledMemory(above);
  EXPECT_EQ(PooledMemoryCount(), 0);
  ReleasePooledMemory(at4);
  EXPECT_EQ(PooledMemoryCount(), 1);
  EXPECT_EQ(AcquirePooledMemory(), at4);
  delete at4;
}

TEST_F(MemoryPool, PrefersAPooledBufferThatIsLargeEnough) {
  TMemory* small = NewMemorySized(65536);
  TMemory* large = NewMemorySized(131072);
  ReleasePooledMemory(small);
  ReleasePooledMemory(large);
  // The small buffer holds 65536 bytes and would have to grow, while the large one takes 100000 as
  // it is. The small one stays in the pool for the steps below.
  TMemory* got = AcquirePooledMemorySized(100000);
  EXPECT_EQ(got, large);
  EXPECT_EQ(got->Length(), 100000);
  EXPECT_EQ(PooledMemoryCount(), 1);
  delete got;

  // The search runs from the last released buffer, leaving the others in
  // their order.
  TMemory* big2 = NewMemorySized(131072);
  TMemory* tiny = NewMemorySized(64);
  ReleasePooledMemory(big2);
  ReleasePooledMemory(tiny);
  EXPECT_EQ(AcquirePooledMemorySized(65536), big2);  // tiny too small: small and big2 fit, big2 is later
  // Taking big2 out of the middle leaves small and tiny in order, so tiny is still the last
  // released.
  EXPECT_EQ(AcquirePooledMemory(), tiny);
  delete big2;
  delete tiny;

  // Nothing large enough: the last buffer grows.
  got = AcquirePooledMemorySized(100000);
  // Only small is left. The same object comes back with its block grown from 65536 to 131072.
  EXPECT_EQ(got, small);
  EXPECT_EQ(got->Capacity(), 131072);
  EXPECT_EQ(got->Length(), 100000);
  delete got;
}

}  // namespace

// Every member that may change the bytes moves the version, and the change
// window since the version before holds every changed byte: the bytes
// before From and the last KeptTail bytes are those of before.  Edits in
// place keep the window to what they touched.
TEST(Memory, EveryWriteMovesTheVersionAndTheWindowHoldsTheChange) {
  // Each case starts from 100 bytes. An insert at 40 keeps 40 bytes in front and 60 behind;
  // deleting 5 at 30 keeps 30 and 65. A writable pointer from Data() hides which byte is written,
  // so the window then has to cover the whole buffer.
  const struct {
    const char* Name;
    std::function<void(TMemory&)> Write;
    int32_t From;      // -1: not checked exactly
    int32_t KeptTail;  // -1: not checked exactly
  } cases[] = {
      {"insert", [](TMemory& m) { m.InsertBytes("xy", 40, 2); }, 40, 60},
      {"insert at the end", [](TMemory& m) { m.InsertBytes("xy", 100, 2); }, 100, 0},
      {"delete", [](TMemory& m) { m.DeleteBytes(30, 5); }, 30, 65},
      {"append byte", [](TMemory& m) { m.AppendByte(7); }, 100, 0},
      {"append word", [](TMemory& m) { m.AppendWord(7); }, 100, 0},
      {"append dword", [](TMemory& m) { m.AppendDword(7); }, 100, 0},
      {"append bytes", [](TMemory& m) { m.AppendBytes("abc", 3); }, 100, 0},
      {"append own bytes", [](TMemory& m) { m.AppendBytes(m.Data() + 10, 20); }, -1, -1},
      {"reserve", [](TMemory& m) { m.Reserve(5)[0] = 1; }, 100, 0},
      {"shorter", [](TMemory& m) { m.SetLength(60); }, 60, 0},
      {"ensure length", [](TMemory& m) { m.EnsureLength(130); }, 100, 0},
      {"assign", [](TMemory& m) { m.AssignString("hello"); }, 0, 0},
      {"assign other",
       [](TMemory& m) {
         TMemory other;
         other.AppendString("0123");
         m.Assign(other);
       },
       0, 0},
      {"attach", [](TMemory& m) { m.Attach(std::calloc(8, 1), 8); }, 0, 0},
      {"written through the pointer", [](TMemory& m) { m.Data()[55] = 0xEE; }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemory m;
    // The values 0 to 99 are all different, so a byte that ends up one place off shows in the
    // comparison.
    for (int i = 0; i < 100; ++i) m.AppendByte(static_cast<uint8_t>(i));
    const std::vector<uint8_t> before(m.ConstData(), m.ConstData() + m.Length());
    // The window opens at the current version, and the snapshot above is taken through ConstData,
    // which does not count as a write.
    m.StartChangeWindow();
    const uint64_t version = m.Version();
    c.Write(m);
    EXPECT_GT(m.Version(), version);
    const TMemory::TChangeWindow w = m.ChangeWindow();
    EXPECT_EQ(w.Since, version);
    if (c.From >= 0) {
      EXPECT_EQ(w.From, c.From);
    }
    if (c.KeptTail >= 0) {
      EXPECT_EQ(w.KeptTail, c.KeptTail);
    }
    // The kept tail is counted from the end of each state, as the length may differ. After the
    // insert, byte 101 of 102 is compared with byte 99 of 100. The minimum keeps the index inside
    // the shorter state.
    const int32_t length = m.Length(), old = static_cast<int32_t>(before.size());
    for (int32_t i = 0; i < std::min({w.From, length, old}); ++i) ASSERT_EQ(m.ConstData()[i], before[i]) << i;
    for (int32_t i = 1; i <= std::min({w.KeptTail, length, old}); ++i)
      ASSERT_EQ(m.ConstData()[length - i], before[old - i]) << i;
  }
}

// Reading through a const buffer is no write; no two contents of any
// buffers share a version, the same bytes in two buffers included.
TEST(Memory, ReadsKeepTheVersionAndVersionsNeverRepeat) {
  TMemory a, b;
  a.AppendString("text");
  const uint64_t version = a.Version();
  // The const reference selects the reading overload of Data(); the same call on a itself would
  // count as a write.
  const TMemory& view = a;
  EXPECT_EQ(view.Data()[0], 't');
  EXPECT_EQ(a.ConstData()[1], 'e');
  EXPECT_EQ(std::unique_ptr<TMemory>(a.Clone())->Length(), 4);
  EXPECT_EQ(a.Version(), version);

  // insert() reports false in second for a value already in the set, so each check below fails on
  // a repeated version.
  std::set<uint64_t> seen{a.Version()};
  EXPECT_NE(a.Version(), 0u);
  EXPECT_TRUE(seen.insert(b.Version()).second) << "an empty buffer";
  b.AppendString("text");
  EXPECT_TRUE(seen.insert(b.Version()).second) << "the same bytes as another buffer";
  a.AppendByte('s');
  // The bytes are "text" again, but the version must not return to the earlier value, or a reader
  // would miss that writes took place.
  a.SetLength(4);
  EXPECT_TRUE(seen.insert(a.Version()).second) << "the same bytes again";
  for (int i = 0; i < 3; ++i) {
    // Each round frees its buffer, and the next may get the same address. Versions must therefore
    // not depend on the address or restart with a new object.
    auto fresh = std::make_unique<TMemory>();
    fresh->AppendString("text");
    EXPECT_TRUE(seen.insert(fresh->Version()).second) << "a buffer where a freed one was, round " << i;
  }
}

// A buffer keeps a window only once it is started: before that nothing is
// known to be kept, whatever was written.
TEST(Memory, AWindowTellsNothingUntilStarted) {
  TMemory m;
  m.AppendString("0123456789");
  m.InsertBytes("x", 5, 1);
  TMemory::TChangeWindow w = m.ChangeWindow();
  EXPECT_EQ(w.Since, 0u);
  EXPECT_EQ(w.From, 0);
  EXPECT_EQ(w.KeptTail, 0);
  m.StartChangeWindow();
  w = m.ChangeWindow();
  EXPECT_EQ(w.Since, m.Version());
  // A window just started has seen no write, and From at MaxLength says that all bytes in front
  // are kept, whatever the length.
  EXPECT_EQ(w.From, TMemory::MaxLength);
  // The buffer holds 01234x56789, and removing the x keeps five bytes on either side. Since stays
  // at the start while the version moves on, which is how a reader sees that there was a change.
  m.DeleteBytes(5, 1);
  w = m.ChangeWindow();
  EXPECT_NE(w.Since, m.Version());
  EXPECT_EQ(w.From, 5);
  EXPECT_EQ(w.KeptTail, 5);
}
