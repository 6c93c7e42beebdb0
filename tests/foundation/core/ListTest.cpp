/*
 * Checks the pointer list, its index-based sort, the pool of reusable lists, and the sorted sets
 * and table views. Most tests store small integers as pointers and compare the whole content after
 * an edit; those about ownership store objects that log their destruction. Capacities are checked
 * as exact numbers, so a change to the growth rule shows up in several tests. The pool is shared
 * by the whole program, so its tests empty it before and after, and a list taken from it has to be
 * given back exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <random>
#include <vector>

#include "foundation/core/List.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Makes an item out of a number. The tests store and compare such items but must not pass them to
// the methods that free.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<intptr_t> Items(const TList& list) {
  std::vector<intptr_t> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(reinterpret_cast<intptr_t>(list[i]));
  return v;
}

// The caller owns the list and deletes it. Items are added singly, so the capacity follows the
// growth rule: two items leave 2, six leave 9.
TList* ListOf(std::initializer_list<intptr_t> values) {
  auto* list = NewList();
  for (intptr_t v : values) list->Add(P(v));
  return list;
}

// An object that records its destruction.
std::vector<int>* gDestroyed = nullptr;
// Logs its id when destroyed, as long as gDestroyed points to a vector. A test has to clear that
// pointer before its vector goes out of scope.
struct TTracked : TObject {
  explicit TTracked(int id) : Id(id) {}
  ~TTracked() override {
    if (gDestroyed) gDestroyed->push_back(Id);
  }
  int Id;
};

// The same log for lists themselves, used to see the pool destroy what it holds.
struct TTrackedList : TList {
  explicit TTrackedList(int id) : Id(id) {}
  ~TTrackedList() override {
    if (gDestroyed) gDestroyed->push_back(Id);
  }
  int Id;
};

TEST(List, GrowsOneItemAtATimeThroughTheInlineSlotsThenByStep) {
  TList list;
  EXPECT_EQ(list.Capacity(), 0);
  // Four items fit in the inline slots. The fifth moves them to a block of 5, the sixth adds a
  // step of 4 to make 9, and the tenth adds 16 to make 25.
  const int expected[] = {1, 2, 3, 4, 5, 9, 9, 9, 9, 25};
  for (int i = 0; i < 10; ++i) {
    list.Add(P(i + 1));
    EXPECT_EQ(list.Capacity(), expected[i]) << "after " << i + 1 << " items";
    EXPECT_EQ(list.UsesInlineSlots(), i < 4) << "after " << i + 1 << " items";
  }
  // Further steps: 16 below 64, a quarter from there.
  std::vector<int> seen;
  while (list.Count() < 141) {
    list.Add(P(list.Count() + 1));
    if (seen.empty() || seen.back() != list.Capacity()) seen.push_back(list.Capacity());
  }
  // From 64 up the step is a quarter, rounded down: 73 + 18 = 91, 91 + 22 = 113, 113 + 28 = 141.
  EXPECT_EQ(seen, (std::vector<int>{25, 41, 57, 73, 91, 113, 141}));
  for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list[i], P(i + 1));
}

TEST(List, ShrinksOnlyBelowThreeQuartersOfALargeCapacity) {
  TList list;
  list.SetCapacity(100);
  list.SetCount(100);
  for (int i = 0; i < 100; ++i) list.SetItem(i, P(i));
  while (list.Count() > 76) {
    list.Delete(0);
    ASSERT_EQ(list.Capacity(), 100) << "count " << list.Count();
  }
  // The count reaches 75, three quarters of 100, and the capacity drops to the count in one go.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 75);
  EXPECT_EQ(list.Capacity(), 75);
  // Twenty-five items left from the front, so the one that was at index 25 is now first.
  EXPECT_EQ(list[0], P(25));
  EXPECT_EQ(list[74], P(99));

  // Capacities of 32 or less never shrink through the count.
  TList small;
  small.SetCapacity(32);
  small.SetCount(32);
  small.SetCount(0);
  EXPECT_EQ(small.Capacity(), 32);

  // Shrinking a block into the inline slots keeps the first items.
  TList back;
  for (int i = 0; i < 6; ++i) back.Add(P(i + 10));
  // A capacity below the count cuts the list: the last three of the six items are lost.
  back.SetCapacity(3);
  EXPECT_TRUE(back.UsesInlineSlots());
  EXPECT_EQ(Items(back), (std::vector<intptr_t>{10, 11, 12}));
  back.Clear();
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(back.Capacity(), 0);
}

TEST(List, EditsItemsInPlace) {
  struct TCase {
    const char* Name;
    void (*Edit)(TList&);
    std::vector<intptr_t> Expected;
  };
  const TCase cases[] = {
      {"insert at 0", [](TList& l) { l.Insert(0, P(9)); }, {9, 1, 2, 3, 4, 5}},
      {"insert at count", [](TList& l) { l.Insert(5, P(9)); }, {1, 2, 3, 4, 5, 9}},
      {"gap of two", [](TList& l) {
         l.InsertGap(1, 2);
         // Both slots of the gap are filled before anything reads them, so the test does not
         // depend on what InsertGap leaves there.
         l.SetItem(1, P(7));
         l.SetItem(2, P(8));
       }, {1, 7, 8, 2, 3, 4, 5}},
      {"delete", [](TList& l) { l.Delete(1); }, {1, 3, 4, 5}},
      {"delete range", [](TList& l) { l.DeleteRange(1, 3); }, {1, 5}},
      {"delete range of 0", [](TList& l) { l.DeleteRange(1, 0); }, {1, 2, 3, 4, 5}},
      {"drop last", [](TList& l) { l.DropLast(); }, {1, 2, 3, 4}},
      {"exchange", [](TList& l) { l.Exchange(0, 4); }, {5, 2, 3, 4, 1}},
      {"pack", [](TList& l) {
         l.SetItem(0, nullptr);
         l.SetItem(3, nullptr);
         l.Add(nullptr);
         // The list is nil, 2, 3, nil, 5, nil at this point. Packing closes the gaps and keeps the
         // order of the rest.
         l.Pack();
       }, {2, 3, 5}},
      {"add unique", [](TList& l) {
         // 3 is in the list already and is not added again; 6 is new and goes to the end.
         l.AddUnique(P(3));
         l.AddUnique(P(6));
       }, {1, 2, 3, 4, 5, 6}},
      {"add list to itself", [](TList& l) { l.AddList(l); }, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
  };
  for (const TCase& c : cases) {
    TList* list = ListOf({1, 2, 3, 4, 5});
    c.Edit(*list);
    EXPECT_EQ(Items(*list), c.Expected) << c.Name;
    delete list;
  }
}

TEST(List, SearchesFromTheEnd) {
  TList* list = ListOf({1, 2, 7, 3, 4, 7, 5});
  // 7 stands at 2 and at 5, and the search from the end finds 5. Remove uses the same order, so
  // the earlier 7 stays.
  EXPECT_EQ(list->IndexOf(P(7)), 5);
  EXPECT_TRUE(list->Contains(P(7)));
  list->Remove(P(7));
  EXPECT_EQ(Items(*list), (std::vector<intptr_t>{1, 2, 7, 3, 4, 5}));
  list->Remove(P(42));  // absent: nothing happens
  EXPECT_EQ(list->Count(), 6);
  EXPECT_EQ(list->IndexOf(P(42)), -1);
  EXPECT_EQ(list->Last(), P(5));
  delete list;
  TList empty;
  EXPECT_EQ(empty.IndexOf(nullptr), -1);
}

TEST(List, KeepsSortedSignedIntegers) {
  TList list;
  list.AddInt(3);
  list.AddInt(9);
  // The new value goes between 3 and 9. The list has to be in ascending order already, which the
  // two AddInt calls see to.
  list.AddSortedUnique(7);
  EXPECT_EQ(Items(list), (std::vector<intptr_t>{3, 7, 9}));
  list.AddSortedUnique(7);
  EXPECT_EQ(list.Count(), 3);

  // Signed order: 0x80000000 is the smallest value, stored with its sign.
  list.AddSortedUnique(static_cast<int32_t>(0x80000000u));
  list.AddSortedUnique(-1);
  EXPECT_EQ(list.IntItem(0), INT32_MIN);
  EXPECT_EQ(list.IntItem(1), -1);
  EXPECT_EQ(list.IndexOfSorted(INT32_MIN), 0);
  // The order is now INT32_MIN, -1, 3, 7, 9.
  EXPECT_EQ(list.IndexOfSorted(9), 4);
  EXPECT_EQ(list.IndexOfSorted(8), -1);
  EXPECT_EQ(list.IndexOfInt(-1), 1);

  // A hidden tail is not searched.
  list.SetCountRaw(2);
  EXPECT_EQ(list.IndexOfSorted(9), -1);
  // Lowering the raw count left the slots as they were, so raising it makes 3, 7 and 9 visible
  // again.
  list.SetCountRaw(5);
  EXPECT_EQ(list.IndexOfSorted(9), 4);
}

TEST(List, CopiesAndComparesItems) {
  TList* a = ListOf({1, 2, 3, 4, 5, 6});
  TList b;
  b.Assign(*a);
  EXPECT_TRUE(b.Equals(*a));
  b.SetItem(5, P(0));
  EXPECT_FALSE(b.Equals(*a));
  b.DropLast();
  EXPECT_FALSE(b.Equals(*a));
  TList* clone = a->Clone();
  EXPECT_TRUE(clone->Equals(*a));
  // The clone goes back to the pool, while the list made with NewList is deleted. A list the pool
  // did not give out must not be released to it.
  ReleaseList(clone);
  delete a;

  // 32-bit words from a buffer become signed integer items.
  const int32_t words[] = {5, -2, 0x7FFFFFFF, 0};
  TList fromWords;
  // 15 bytes hold three whole words; the remaining three bytes are ignored, so the final 0 is not
  // read.
  fromWords.AssignFromBuffer(words, sizeof(words) - 1);  // size / 4 words
  ASSERT_EQ(fromWords.Count(), 3);
  EXPECT_EQ(fromWords.IntItem(1), -2);
  EXPECT_EQ(fromWords.IntItem(2), 0x7FFFFFFF);
}

TEST(List, TakesOverABlockAsItsStorage) {
  // Allocated with malloc and not freed here, because the list takes ownership and may resize or
  // free the block.
  auto* block = static_cast<void**>(std::malloc(6 * sizeof(void*)));
  for (int i = 0; i < 6; ++i) block[i] = P(i + 1);
  // The three extra bytes do not make a whole slot, so the list still has six items.
  TList* list = NewListOverBuffer(block, 6 * sizeof(void*) + 3);
  EXPECT_EQ(list->Count(), 6);
  EXPECT_EQ(list->Capacity(), 6);
  EXPECT_EQ(list->List(), block);
  list->Add(P(7));  // grows the taken block
  // The taken block is full at 6, so the next item adds the step of 4.
  EXPECT_EQ(list->Capacity(), 10);
  EXPECT_EQ(Items(*list), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7}));
  delete list;

  // A block of four items or fewer moves into the inline slots.
  auto* small = static_cast<void**>(std::malloc(2 * sizeof(void*)));
  small[0] = P(8);
  small[1] = P(9);
  TList inlined;
  inlined.Add(P(1));
  // The attached items replace the 1 added before. The small block belongs to the list from here
  // on and must not be used again.
  inlined.AttachBuffer(small, 2 * sizeof(void*));
  EXPECT_TRUE(inlined.UsesInlineSlots());
  EXPECT_EQ(Items(inlined), (std::vector<intptr_t>{8, 9}));
}

TEST(List, SortsIndexRangesOfAnything) {
  // A fixed seed gives the same keys in every run, so a failure can be repeated.
  std::mt19937 random(7);
  // For 0 the range handed to the sort is 0 to -1, which has to count as empty.
  for (int n : {0, 1, 2, 3, 5, 16, 100, 1000}) {
    for (int range : {3, 1000000}) {
      std::vector<int> keys(static_cast<size_t>(n));
      std::vector<int> tags(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        // With a range of 3 nearly all keys are repeated, with a million few are. Keys below a
        // million also keep the subtraction in the compare callback from overflowing.
        keys[static_cast<size_t>(i)] = static_cast<int>(random() % static_cast<unsigned>(range));
        tags[static_cast<size_t>(i)] = i;
      }
      std::vector<int> expected = keys;
      std::sort(expected.begin(), expected.end());
      // Two parallel arrays sorted through index callbacks.
      SortWithCallbacks(
          0, n - 1,
          [&](int i, int j) { return keys[static_cast<size_t>(i)] - keys[static_cast<size_t>(j)]; },
          [&](int i, int j) {
            std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
            // The tag moves along with its key, as in a sort of two parallel columns.
            std::swap(tags[static_cast<size_t>(i)], tags[static_cast<size_t>(j)]);
          });
      ASSERT_EQ(keys, expected) << n << " " << range;
      std::vector<int> seenTags = tags;
      std::sort(seenTags.begin(), seenTags.end());
      // Every tag from 0 to n - 1 is still there once, so no swap lost or doubled an element.
      for (int i = 0; i < n; ++i) ASSERT_EQ(seenTags[static_cast<size_t>(i)], i);
    }
  }
  // Only the given range is touched.
  std::vector<int> v = {9, 8, 7, 6, 5};
  SortWithCallbacks(
      1, 3, [&](int i, int j) { return v[static_cast<size_t>(i)] - v[static_cast<size_t>(j)]; },
      [&](int i, int j) { std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]); });
  // Both ends of the range are included: 8, 7, 6 at indexes 1 to 3 are turned round, while 9 and 5
  // stay.
  EXPECT_EQ(v, (std::vector<int>{9, 6, 7, 8, 5}));
}

TEST(List, SortsItemsAsSignedIntegers) {
  TList list;
  // The extremes need a real comparison: 0x7FFFFFFF minus INT32_MIN does not fit in 32 bits. The
  // repeated -3 has to survive.
  for (int32_t v : {5, -3, INT32_MIN, 0x7FFFFFFF, 0, -3}) list.AddInt(v);
  list.SortAsIntegers();
  std::vector<int32_t> got;
  for (int i = 0; i < list.Count(); ++i) got.push_back(list.IntItem(i));
  EXPECT_EQ(got, (std::vector<int32_t>{INT32_MIN, -3, -3, 0, 5, 0x7FFFFFFF}));
}

TEST(List, FreesItsObjectsLastFirst) {
  std::vector<int> destroyed;
  gDestroyed = &destroyed;
  TList list;
  for (int i = 1; i <= 6; ++i) list.Add(new TTracked(i));
  // Start 1 and count 2 take the objects 2 and 3, and the later one is destroyed first.
  list.FreeRange(1, 2);
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2}));
  EXPECT_EQ(list.Count(), 4);
  list.FreeRange(0, 0);
  list.DeleteAndFree(0);
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
  list.FreeItems();
  // Objects 4, 5 and 6 were left, and they go from the back.
  EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(list.Count(), 0);

  destroyed.clear();
  TList* owned = NewList();
  owned->Add(new TTracked(1));
  owned->Add(new TTracked(2));
  FreeListAndItems(owned);
  FreeListAndItems(nullptr);
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
  // The vector ends with this test, so later destructors must not write to it.
  gDestroyed = nullptr;

  // Raw blocks, nil items skipped.
  TList* blocks = NewList();
  blocks->Add(std::malloc(10));
  blocks->Add(nullptr);
  blocks->Add(std::malloc(20));
  // Frees the blocks and empties the list but keeps the list object, which is used again just
  // below. FreeListAndMemBlocks ends the list as well.
  FreeMemBlocks(blocks);
  EXPECT_EQ(blocks->Count(), 0);
  blocks->Add(std::malloc(5));
  FreeListAndMemBlocks(blocks);
  FreeListAndMemBlocks(nullptr);
}

TEST(List, GrowthThatCannotBeAllocatedLeavesTheListAsItWas) {
  TList* list = ListOf({1, 2, 3, 4, 5, 6});
  EXPECT_THROW(list->SetCount(1 << 30), EOutOfMemory);
  EXPECT_THROW(list->InsertGap(0, 1 << 30), EOutOfMemory);
  // The failed calls changed neither items, count nor capacity, so a caller can catch the error
  // and go on with the list.
  EXPECT_EQ(Items(*list), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(list->Capacity(), 9);
  delete list;
}

// Empties the pool around each test, since lists left by another test would change the counts and
// the addresses handed out.
class ListPool : public ::testing::Test {
 protected:
  void SetUp() override { ReleasePooledLists(); }
  void TearDown() override {
    ReleasePooledLists();
    gDestroyed = nullptr;
  }
};

TEST_F(ListPool, HandsOutTheLastReleasedListWithCountZero) {
  TList* a = AcquireList();
  TList* b = AcquireList();
  EXPECT_NE(a, b);
  b->Add(P(1));
  ReleaseList(a);
  ReleaseList(b);
  EXPECT_EQ(PooledListCount(), 2);
  TList* again = AcquireList();
  // The pool works as a stack: b was released last and comes out first.
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->Count(), 0);
  EXPECT_EQ(again->Capacity(), 1);  // the storage stays
  TList* none = nullptr;
  // Only a null pointer gets a list from the pool; the second call below leaves the list it is
  // given alone.
  EnsureList(none);
  EXPECT_EQ(none, a);
  TList* kept = a;
  EnsureList(kept);
  EXPECT_EQ(kept, a);
  ReleaseList(a);
  ReleaseList(b);
}

TEST_F(ListPool, ClearsListsOfMoreThanEightSlotsOnRelease) {
  TList* big = AcquireList();
  // The ninth item finds the capacity at 9, past the limit of eight slots, so the release drops
  // the storage. The object itself stays in the pool and can still be examined.
  for (int i = 0; i < 9; ++i) big->Add(P(i));
  ASSERT_EQ(big->Capacity(), 9);
  ReleaseList(big);
  EXPECT_EQ(big->Capacity(), 0);

  TList* small = AcquireList();  // the same object again
  EXPECT_EQ(small, big);
  small->SetCapacity(8);
  small->SetCount(8);
  small->SetItem(7, P(77));
  ReleaseList(small);
  EXPECT_EQ(small->Capacity(), 8);
  // Read straight from the storage, as the count is 0 by now. Eight slots are within the limit, so
  // even the old item is still there.
  EXPECT_EQ(small->List()[7], P(77));
}

TEST_F(ListPool, ReleasingAllPooledListsDestroysThemAndStartsAgainSmall) {
  std::vector<int> destroyed;
  gDestroyed = &destroyed;
  TList* lists[3] = {new TTrackedList(1), new TTrackedList(2), new TTrackedList(3)};
  {
    // Lists the pool did not give: a fault of the caller that debug builds
    // assert; the pool takes them all the same.
    TCountedAssertions assertions;
    for (TList* l : lists) ReleaseList(l);
    EXPECT_EQ(assertions.Count(), TCountedAssertions::Expected(3));
  }
  EXPECT_EQ(ListPoolSlotCount(), 32);  // set up: the pool was emptied
  ReleasePooledLists();
  // Sorted first, so the test does not fix the order in which the pool destroys its lists.
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(PooledListCount(), 0);
  EXPECT_EQ(ListPoolSlotCount(), 32);
  TList* fresh = AcquireList();
  EXPECT_EQ(fresh->Capacity(), 0);

  // The slots double when full.
  std::vector<TList*> many;
  // 33 lists are one more than the 32 slots hold, so the last release doubles them to 64.
  for (int i = 0; i < 33; ++i) many.push_back(AcquireList());
  for (TList* l : many) ReleaseList(l);
  EXPECT_EQ(PooledListCount(), 33);
  EXPECT_EQ(ListPoolSlotCount(), 64);
  // Still outside the pool, so emptying the pool would not destroy it.
  delete fresh;
}

TEST_F(ListPool, AssertsOnAListGivenBackTwice) {
  TList* list = AcquireList();
  ReleaseList(list);
  {
    TCountedAssertions assertions;
    ReleaseList(list);
    EXPECT_EQ(assertions.Count(), TCountedAssertions::Expected(1));
  }
  // The pool holds it twice now: take both out and give it back once.
  EXPECT_EQ(AcquireList(), list);
  // Both entries have to come out before the list goes back once; otherwise the clean-up in
  // TearDown would destroy the same object twice.
  EXPECT_EQ(AcquireList(), list);
  ReleaseList(list);
  EXPECT_EQ(PooledListCount(), 1);
}

TEST_F(ListPool, APooledListHolderGivesTheListBackOnEveryPath) {
  TList* seen = nullptr;
  try {
    TPooledList list;
    // Keeps the address for the check after the holder is gone. The exception destroys the holder,
    // and that returns the list.
    seen = list.Get();
    list->Add(P(1));
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(PooledListCount(), 1);
  EXPECT_EQ(AcquireList(), seen);
  // A list handed on leaves the holder empty; one taken over goes back.
  TPooledList outer(seen);
  {
    // Release gives the list up without returning it to the pool. The inner holder returns it at
    // the end of the block, and the outer one has nothing left to return, so it is pooled once.
    TPooledList inner(outer.Release());
    EXPECT_EQ(outer.Get(), nullptr);
  }
  EXPECT_EQ(PooledListCount(), 1);
}

TEST(List, AssertsOnIndexesOutsideTheItems) {
  // Indexes inside the capacity but past the count, so that a release build
  // (which goes on) reads no memory outside the list.
  TList* list = ListOf({1, 2});
  ASSERT_EQ(list->Capacity(), 2);
  list->SetCapacity(4);
  TCountedAssertions assertions;
  const struct {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"Items", [&] { (void)list->Items(2); }},       {"operator[]", [&] { (void)(*list)[3]; }},
      {"SetItem", [&] { list->SetItem(2, P(9)); }},   {"IntItem", [&] { (void)list->IntItem(3); }},
      {"Insert", [&] { list->Insert(3, P(9)); }},     {"Exchange", [&] { list->Exchange(0, 2); }},
      {"SetCountRaw", [&] { list->SetCountRaw(5); }},
  };
  int expected = 0;
  for (const auto& c : cases) {
    // Restored before each case, because a call that goes on after its assertion can change the
    // count or the capacity.
    list->SetCount(2);
    list->SetCapacity(4);
    c.call();
    // The total grows by one for each case, so a call that asserts twice or not at all is found at
    // its own name.
    EXPECT_EQ(assertions.Count(), TCountedAssertions::Expected(++expected)) << c.name;
  }
  delete list;
}

TEST(CharSetW, FindsCodesWidenedWithoutSign) {
  // 0xFEFF widened with its sign would become -257 and upset the ascending order that the search
  // needs.
  const uint16_t table[] = {0x0020, 0x00A0, 0x3000, 0xFEFF};
  TCharSetW set(table, 4);
  for (char16_t c : {u'\u0020', u'\u00A0', u'\u3000', u'\uFEFF'}) EXPECT_TRUE(set.Contains(c)) << int(c);
  for (char16_t c : {u'\u0000', u'\u0021', u'\uFFFF'}) EXPECT_FALSE(set.Contains(c)) << int(c);

  // An empty set filled through list operations, then sorted.
  TCharSetW built(nullptr, 0);
  built.Assign(set);
  built.Insert(0, TList::IntToItem(0x0009));
  built.AddInt(0x0001);
  // The 9 was put in front and the 1 at the end, so the set is out of order until this call.
  built.SortAsIntegers();
  EXPECT_TRUE(built.Contains(u'\u0001'));
  EXPECT_TRUE(built.Contains(u'\uFEFF'));
}

TEST(ConstTableView, SearchesAConstantTableInItsOwnType) {
  static const uint32_t table[] = {1, 5, 0x80000000u, 0xFFFFFFFFu};
  // The view takes its size from the array type, so no count is passed.
  const TConstTableView<uint32_t> view(table);
  EXPECT_EQ(view.Count(), 4);
  EXPECT_EQ(view.IndexOfSorted(0xFFFFFFFFu), 3);  // unsigned order for an unsigned table
  EXPECT_EQ(view.IndexOfSorted(2), -1);
  EXPECT_EQ(view.IndexOf(5), 1);
  EXPECT_EQ(view[2], 0x80000000u);
}

}  // namespace
