/*
 * Stores pointer-sized items either in four slots inside the object or in a malloc block, and the
 * capacity alone tells which: up to 4 means inline. Adding grows the storage through SetCapacity,
 * while deletions end in SetCount, which may give memory back, so a pointer from List() holds only
 * until the next change. Deleting drops the pointers; the Free routines also destroy what they
 * point to. Sorting works through index callbacks, and a pool, itself built on a list, keeps
 * released lists for AcquireList to hand out again.
 */
#include "foundation/core/List.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/base/SysUtils.h"

namespace {

// Items a block may hold: its byte size must stay far inside size_t and the
// count inside a signed 32-bit value.
constexpr int kMaxCapacity = 1 << 28;

}  // namespace

TList::~TList() {
  if (FCapacity > 4) std::free(FItems);
}

// Lowering the capacity below the count cuts off the last items without freeing them. Each branch
// must leave FItems and FCapacity agreeing on inline or heap storage, as the destructor decides by
// capacity alone.
void TList::SetCapacity(int n) {
  const int c = FCapacity;
  if (n == c) return;
  if (n < 0 || n > kMaxCapacity) throw EOutOfMemory();
  if (n == 0) {
    if (c > 4) std::free(FItems);
    FItems = FInline;
    FCapacity = 0;
  } else if (n <= 4) {
    if (c > 4) {
      void** block = FItems;
      std::memcpy(FInline, block, static_cast<size_t>(n) * sizeof(void*));
      std::free(block);
    }
    FItems = FInline;
    FCapacity = n;
  } else if (c <= 4) {
    auto* block = static_cast<void**>(std::malloc(static_cast<size_t>(n) * sizeof(void*)));
    if (!block) throw EOutOfMemory();
    if (c > 0) std::memcpy(block, FInline, static_cast<size_t>(c) * sizeof(void*));
    FItems = block;
    FCapacity = n;
  } else {
    int target = n;
    if (n > c) {
      // A heap block grows with room to spare, so that repeated adds seldom reallocate: from 100,
      // a request for 101 gets 100 + 25 = 125. The first move out of the inline slots and any
      // shrinking take exactly n.
      const int step = c < 8 ? 4 : c < 64 ? 16 : c / 4;
      if (c + step > target) target = c + step;
      if (target > kMaxCapacity) target = n;
    }
    // The block moves only when the allocation succeeded, so a failure
    // leaves the list as it was.
    auto* block = static_cast<void**>(std::realloc(FItems, static_cast<size_t>(target) * sizeof(void*)));
    if (!block) throw EOutOfMemory();
    FItems = block;
    FCapacity = target;
  }
  if (FCount > FCapacity) FCount = FCapacity;
}

// Slots gained by a larger count hold undefined values until the caller sets them. A smaller count
// shrinks the block only above 32 slots with at least a quarter unused: at capacity 100, count 75
// reallocates and 76 does not.
void TList::SetCount(int n) {
  if (n == FCount) return;
  if (n > FCapacity) {
    // Grown before the count changes: a failed allocation leaves the list
    // consistent.
    SetCapacity(n);
  } else if (n < FCapacity && FCapacity > 32 && n <= FCapacity - FCapacity / 4) {
    SetCapacity(n);
  }
  FCount = n;
}

void TList::Clear() {
  FCount = 0;
  SetCapacity(0);
}

void TList::AttachBuffer(void* block, size_t size) {
  const size_t n = size / sizeof(void*);
  // Checked before anything changes: on this throw the list keeps its items and the block still
  // belongs to the caller.
  if (n > static_cast<size_t>(kMaxCapacity)) throw EOutOfMemory();
  Clear();
  if (n <= 4) {
    // Small lists live in the inline slots.
    if (n > 0) std::memcpy(FInline, block, n * sizeof(void*));
    // The block was handed over, but capacities up to 4 count as inline, so nothing later would
    // free it.
    std::free(block);
    FItems = FInline;
  } else {
    FItems = static_cast<void**>(block);
  }
  FCapacity = FCount = static_cast<int>(n);
}

void TList::AssignFromBuffer(const void* block, size_t size) {
  const size_t n = size / 4;
  if (n > static_cast<size_t>(kMaxCapacity)) throw EOutOfMemory();
  SetCount(static_cast<int>(n));
  const auto* bytes = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < n; ++i) {
    int32_t v;
    // Copied as bytes, since the buffer need not be aligned for 32-bit words.
    std::memcpy(&v, bytes + i * 4, 4);
    FItems[i] = IntToItem(v);
  }
}

int TList::Add(void* item) {
  if (FCount == FCapacity) SetCapacity(FCount + 1);
  FItems[FCount] = item;
  return FCount++;
}

void TList::AddUnique(void* item) {
  if (IndexOf(item) == -1) Add(item);
}

void TList::Insert(int index, void* item) {
  InsertGap(index, 1);
  FItems[index] = item;
}

void TList::InsertGap(int index, int n) {
  if (n <= 0) return;
  KST_ASSERT(index >= 0 && index <= FCount);
  const int old = FCount;
  if (old + n > FCapacity) SetCapacity(old + n);
  FCount = old + n;
  if (index < old) std::memmove(FItems + index + n, FItems + index, static_cast<size_t>(old - index) * sizeof(void*));
}

void TList::Delete(int index) { DeleteRange(index, 1); }

void TList::DeleteRange(int index, int n) {
  if (n <= 0) return;
  KST_ASSERT(index >= 0 && index + n <= FCount);
  const int tail = FCount - index - n;
  if (tail > 0) std::memmove(FItems + index, FItems + index + n, static_cast<size_t>(tail) * sizeof(void*));
  SetCount(FCount - n);
}

void TList::Remove(void* item) {
  const int i = IndexOf(item);
  if (i >= 0) Delete(i);
}

void TList::Pack() {
  // Backwards, so that a deletion shifts only items already checked.
  for (int i = FCount - 1; i >= 0; --i)
    if (!FItems[i]) Delete(i);
}

void TList::Exchange(int i, int j) {
  KST_ASSERT(i >= 0 && i < FCount && j >= 0 && j < FCount);
  void* t = FItems[i];
  FItems[i] = FItems[j];
  FItems[j] = t;
}

void TList::Assign(const TList& other) {
  if (&other == this) return;
  SetCount(other.FCount);
  if (FCount > 0) std::memcpy(FItems, other.FItems, static_cast<size_t>(FCount) * sizeof(void*));
}

void TList::AddList(const TList& other) {
  const int n = other.FCount;  // read first: other may be this list
  if (n == 0) return;
  const int old = FCount;
  SetCount(old + n);
  // The source pointer is read after the growth: when other is this list, its block may have
  // moved, but its first n items are still in place.
  std::memcpy(FItems + old, other.FItems, static_cast<size_t>(n) * sizeof(void*));
}

TList* TList::Clone() const {
  TList* list = AcquireList();
  list->Assign(*this);
  return list;
}

int TList::IndexOf(const void* item) const {
  for (int i = FCount - 1; i >= 0; --i)
    if (FItems[i] == item) return i;
  return -1;
}

int TList::IndexOfSorted(int32_t value) const {
  int lo = 0, hi = FCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int32_t v = IntItem(mid);
    if (value < v)
      hi = mid - 1;
    else if (value > v)
      lo = mid + 1;
    else
      return mid;
  }
  return -1;
}

// The list must already be in ascending order, or the binary search may miss the value and add it
// twice.
void TList::AddSortedUnique(int32_t value) {
  if (IndexOfSorted(value) != -1) return;
  AddInt(value);
  SortAsIntegers();
}

// Compares the pointers themselves, so two objects with equal contents count as different.
bool TList::Equals(const TList& other) const {
  return FCount == other.FCount &&
         (FCount == 0 || std::memcmp(FItems, other.FItems, static_cast<size_t>(FCount) * sizeof(void*)) == 0);
}

void TList::Sort(const std::function<int(const TList& list, int i, int j)>& compare) {
  SortWithCallbacks(
      0, FCount - 1, [&](int i, int j) { return compare(*this, i, j); }, [this](int i, int j) { Exchange(i, j); });
}

void TList::SortAsIntegers() { Sort(CompareItemsAsIntegers); }

void TList::FreeItems() {
  for (int i = FCount - 1; i >= 0; --i) delete static_cast<TObject*>(FItems[i]);
  SetCount(0);
}

void TList::FreeRange(int index, int n) {
  if (n <= 0) return;
  KST_ASSERT(index >= 0 && index + n <= FCount);
  for (int i = index + n - 1; i >= index; --i) delete static_cast<TObject*>(FItems[i]);
  DeleteRange(index, n);
}

void TList::DeleteAndFree(int index) {
  KST_ASSERT(index >= 0 && index < FCount);
  delete static_cast<TObject*>(FItems[index]);
  Delete(index);
}

int CompareItemsAsIntegers(const TList& list, int i, int j) {
  const int32_t a = list.IntItem(i), b = list.IntItem(j);
  return a < b ? -1 : a > b ? 1 : 0;
}

TList* NewList() { return new TList; }

TList* NewListWithCount(int n) {
  auto* list = new TList;
  try {
    list->SetCount(n);
  } catch (...) {
    delete list;
    throw;
  }
  return list;
}

TList* NewListOverBuffer(void* block, size_t size) {
  auto* list = new TList;
  list->AttachBuffer(block, size);
  return list;
}

void FreeListAndItems(TList* list) {
  if (!list) return;
  list->FreeItemsOfOneClass();
  delete list;
}

void FreeMemBlocks(TList* list) {
  for (int i = list->Count() - 1; i >= 0; --i) std::free(list->Items(i));
  list->SetCount(0);
}

void FreeListAndMemBlocks(TList* list) {
  if (!list) return;
  FreeMemBlocks(list);
  delete list;
}

// The pivot is known only by index, as the elements are reached through callbacks alone. For 3, 1,
// 2 the pivot is index 1; exchanging 0 and 1 gives 1, 3, 2 and moves the pivot to index 0, then
// the remaining pair is ordered directly.
void SortWithCallbacks(int low, int high, const std::function<int(int i, int j)>& compare,
                       const std::function<void(int i, int j)>& exchange) {
  // Recursion goes into the smaller part first.
  while (low < high) {
    if (high == low + 1) {
      if (compare(low, high) > 0) exchange(low, high);
      return;
    }
    int i = low, j = high;
    int pivot = low + (high - low) / 2;
    do {
      while (compare(i, pivot) < 0) ++i;
      while (compare(j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) {
          // The pivot index follows its element.
          if (pivot == i)
            pivot = j;
          else if (pivot == j)
            pivot = i;
          exchange(i, j);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // The loop itself takes the larger part, so each recursive call gets at most half the range
    // and the depth stays logarithmic.
    if (j - low < high - i) {
      SortWithCallbacks(low, j, compare, exchange);
      low = i;
    } else {
      SortWithCallbacks(i, high, compare, exchange);
      high = j;
    }
  }
}

// ---------------------------------------------------------------- list pool

namespace {

// Slots serves as a stack: entries below Pooled are lists ready for reuse, those from Pooled on
// are leftovers or undefined and must not be read.
struct TListPool {
  TList Slots;
  int Pooled = 0;
#if KST_ASSERTIONS_LIVE
  // The lists handed out and not yet given back.
  std::unordered_set<const TList*> Lent;
#endif
  TListPool() { Slots.SetCount(16384); }
};

TListPool& Pool() {
  // Not destroyed at exit, so a list released by the destructor of a static object still finds the
  // pool.
  static TListPool* pool = new TListPool;  // lives until the program ends
  return *pool;
}

}  // namespace

TList* AcquireList() {
  TListPool& pool = Pool();
  TList* list;
  if (pool.Pooled == 0) {
    list = new TList;
  } else {
    list = static_cast<TList*>(pool.Slots.Items(--pool.Pooled));
    // Resets the count alone, so a small block kept at release is used again without a new
    // allocation.
    list->SetCountRaw(0);
  }
#if KST_ASSERTIONS_LIVE
  pool.Lent.insert(list);
#endif
  return list;
}

void EnsureList(TList*& list) {
  if (!list) list = AcquireList();
}

void ReleaseList(TList* list) {
  if (!list) return;
  TListPool& pool = Pool();
#if KST_ASSERTIONS_LIVE
  // A list the pool did not give, or one given back twice.
  KST_ASSERT(pool.Lent.erase(list) == 1);
#endif
  // Keeps large blocks from piling up in the pool. Clearing does not free the items, so their
  // owner must do that before the release.
  if (list->Capacity() > 8) list->Clear();
  if (pool.Slots.Count() <= pool.Pooled) pool.Slots.SetCount(pool.Pooled * 2 > 0 ? pool.Pooled * 2 : 32);
  pool.Slots.SetItem(pool.Pooled++, list);
}

void ReleasePooledLists() {
  TListPool& pool = Pool();
  // Cut to the live entries first, or the next line would delete stale pointers. Lists still lent
  // out are not touched.
  pool.Slots.SetCount(pool.Pooled);
  pool.Slots.FreeItemsOfOneClass();
  pool.Slots.SetCount(32);
  pool.Pooled = 0;
}

int PooledListCount() { return Pool().Pooled; }

int ListPoolSlotCount() { return Pool().Slots.Count(); }

// ---------------------------------------------------------------- TCharSetW

TCharSetW::TCharSetW(const uint16_t* table, int n) {
  SetCount(n);
  for (int i = 0; i < n; ++i) SetIntItem(i, table[i]);
}
