// The list container of the program: a list of pointer-sized items (object
// pointers, raw memory blocks from std::malloc, or plain 32-bit integers
// widened with their sign).  Lists of up to four items keep them inside the
// object.  Temporary lists come from a pool (AcquireList / ReleaseList).
// TCharSetW is a sorted set of 16-bit character codes on the same storage.
// Index arguments are not checked in release builds: callers pass indices
// within the list (debug builds assert it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/base/Assert.h"
#include "platform/base/Object.h"

class TList : public TObject {
 public:
  TList() = default;
  ~TList() override;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Count() const { return FCount; }
  int Capacity() const { return FCapacity; }
  void* Items(int i) const {
    KST_ASSERT(i >= 0 && i < FCount);
    return FItems[i];
  }
  void* operator[](int i) const { return Items(i); }
  void SetItem(int i, void* item) {
    KST_ASSERT(i >= 0 && i < FCount);
    FItems[i] = item;
  }
  // The item storage (the inline slots for capacities 1 to 4).
  void** List() { return FItems; }
  void* const* List() const { return FItems; }
  bool UsesInlineSlots() const { return FItems == FInline; }

  // Integer items: stored widened with their sign, compared as signed
  // 32-bit values.
  static void* IntToItem(int32_t v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }
  static int32_t ItemToInt(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }
  int32_t IntItem(int i) const { return ItemToInt(Items(i)); }
  void SetIntItem(int i, int32_t v) { SetItem(i, IntToItem(v)); }
  int AddInt(int32_t v) { return Add(IntToItem(v)); }
  int IndexOfInt(int32_t v) const { return IndexOf(IntToItem(v)); }

  // Takes a block from std::malloc as the item storage: count = capacity =
  // size / sizeof(void*).  The list owns the block from then on.
  void AttachBuffer(void* block, size_t size);
  // count = size / 4; the block's 32-bit words are copied in as integers.
  void AssignFromBuffer(const void* block, size_t size);

  void SetCount(int n);
  void SetCapacity(int n);
  // Sets the count alone (n must not exceed the capacity): hides the tail
  // of a list for a search and restores it afterwards.
  void SetCountRaw(int n) {
    KST_ASSERT(n >= 0 && n <= FCapacity);
    FCount = n;
  }
  // Count 0 and capacity 0; the block is freed.
  void Clear();

  int Add(void* item);
  void AddUnique(void* item);
  void Insert(int index, void* item);
  // Opens a gap of n undefined items at index.
  void InsertGap(int index, int n);
  void Delete(int index);
  void DeleteRange(int index, int n);
  void DropLast() {
    KST_ASSERT(FCount > 0);
    SetCount(FCount - 1);
  }
  void* Last() const { return Items(FCount - 1); }
  // Deletes the last occurrence of the item, if any.
  void Remove(void* item);
  // Deletes every nil item.
  void Pack();
  void Exchange(int i, int j);
  void Assign(const TList& other);
  void AddList(const TList& other);
  // A pooled list holding a copy of this one (give it back with ReleaseList).
  TList* Clone() const;

  // Index of the last occurrence, -1 when absent.
  int IndexOf(const void* item) const;
  bool Contains(const void* item) const { return IndexOf(item) != -1; }
  // Binary search in a list sorted ascending as signed 32-bit integers.
  int IndexOfSorted(int32_t value) const;
  // Adds the value unless present, then sorts the whole list again.
  void AddSortedUnique(int32_t value);
  bool Equals(const TList& other) const;

  // Sorts by a comparison of two indices of this list (not stable).
  void Sort(const std::function<int(const TList& list, int i, int j)>& compare);
  void SortAsIntegers();

  // Freeing the items: each ends with count 0.  Items must be objects
  // (TObject), never nil; they are destroyed from the last to the first.
  void FreeItems();
  // For lists whose items are all of one class.
  void FreeItemsOfOneClass() { FreeItems(); }
  // Destroys the n items from index (last first), then deletes them.
  void FreeRange(int index, int n);
  void DeleteAndFree(int index);

 private:
  void* FInline[4] = {nullptr, nullptr, nullptr, nullptr};
  int FCapacity = 0;
  int FCount = 0;
  void** FItems = FInline;
};

// Orders two items as signed 32-bit integers.
int CompareItemsAsIntegers(const TList& list, int i, int j);

TList* NewList();
TList* NewListWithCount(int n);
// A new list over a block from std::malloc (see TList::AttachBuffer).
TList* NewListOverBuffer(void* block, size_t size);

// Nothing for nil; else destroys the items (all of one class) and the list.
void FreeListAndItems(TList* list);
// Frees every item as a block from std::malloc (nil items skipped); count 0.
void FreeMemBlocks(TList* list);
void FreeListAndMemBlocks(TList* list);

// Sorts the index range low..high (inclusive) of anything: compare(i, j)
// is negative, 0 or positive as element i sorts before, with or after
// element j; exchange(i, j) swaps two elements.  A quicksort, not stable.
void SortWithCallbacks(int low, int high, const std::function<int(int i, int j)>& compare,
                       const std::function<void(int i, int j)>& exchange);

// The list pool: lists for temporary work, used last-in, first-out.
// AcquireList gives a list with count 0; ReleaseList takes it back (a list
// of more than 8 slots is cleared first).  The caller must not use a list
// after releasing it, and releases only lists the pool gave (debug builds
// assert both).
TList* AcquireList();
void EnsureList(TList*& list);
void ReleaseList(TList* list);
// A list from the pool for the life of the object: given back on every
// path out.  It may also take over a pooled list that a routine returned
// (nil: none), and hand it on with Release.
class TPooledList {
 public:
  TPooledList() : FList(AcquireList()) {}
  explicit TPooledList(TList* pooled) : FList(pooled) {}
  ~TPooledList() { ReleaseList(FList); }
  TPooledList(const TPooledList&) = delete;
  TPooledList& operator=(const TPooledList&) = delete;
  TList* Get() const { return FList; }
  TList& operator*() const { return *FList; }
  TList* operator->() const { return FList; }
  // The caller owns the list from then on (give it back with ReleaseList).
  TList* Release() {
    TList* list = FList;
    FList = nullptr;
    return list;
  }

 private:
  TList* FList;
};

// Destroys every pooled list (the periodic memory check).
void ReleasePooledLists();
int PooledListCount();
// The number of slots of the pool's own list.
int ListPoolSlotCount();

// A set of 16-bit character codes, kept in ascending order.
class TCharSetW : public TList {
 public:
  TCharSetW() = default;
  // The n codes of a table already sorted ascending.
  TCharSetW(const uint16_t* table, int n);
  bool Contains(char16_t code) const { return IndexOfSorted(static_cast<int32_t>(static_cast<uint16_t>(code))) != -1; }
};

// A read-only view of a constant table of fixed-size values (32-bit words,
// 16-bit codes, ...), with the searches of TList in the table's own order.
template <typename T>
class TConstTableView {
 public:
  constexpr TConstTableView(const T* data, int count) : FData(data), FCount(count) {}
  template <size_t N>
  constexpr TConstTableView(const T (&table)[N]) : FData(table), FCount(static_cast<int>(N)) {}
  constexpr int Count() const { return FCount; }
  constexpr T operator[](int i) const { return FData[i]; }
  constexpr const T* begin() const { return FData; }
  constexpr const T* end() const { return FData + FCount; }
  // Index of the last occurrence, -1 when absent.
  int IndexOf(T value) const {
    for (int i = FCount - 1; i >= 0; --i)
      if (FData[i] == value) return i;
    return -1;
  }
  // Binary search in a table sorted ascending.
  int IndexOfSorted(T value) const {
    int lo = 0, hi = FCount - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (value < FData[mid])
        hi = mid - 1;
      else if (FData[mid] < value)
        lo = mid + 1;
      else
        return mid;
    }
    return -1;
  }

 private:
  const T* FData;
  int FCount;
};
