/*
 * Checks that a typed view over a TList hands out its items as pointers of the item's own type,
 * follows later changes to the list, and treats a null list as an empty one.
 */
#include "foundation/core/ListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace listviewtest {

namespace {

struct TItem {
  int Id;
};

TEST(ListView, IndexesAndWalksTheItemsAsTypedPointers) {
  TItem a{1}, b{2}, c{3};
  TList list;
  for (TItem* item : {&a, &b, &c}) list.Add(item);
  const TListView<TItem> view(list);
  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(view[1], &b);
  EXPECT_EQ(view.First(), &a);
  EXPECT_EQ(view.Last(), &c);
  EXPECT_EQ(view.IndexOf(&c), 2);
  std::vector<int> ids;
  for (TItem* item : view) ids.push_back(item->Id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  // The standard algorithms work on it, and it sees later changes.
  EXPECT_EQ(*std::find_if(view.begin(), view.end(), [](const TItem* i) { return i->Id == 2; }), &b);
  // The view was made before this call, so it passes only if it reads the list afresh: with item 0
  // gone, b and c remain.
  list.Delete(0);
  EXPECT_EQ(std::vector<TItem*>(view.begin(), view.end()), (std::vector<TItem*>{&b, &c}));
  EXPECT_EQ(view.end() - view.begin(), 2);
}

TEST(ListView, ANilListIsEmpty) {
  const TListView<TItem> view(static_cast<const TList*>(nullptr));
  EXPECT_TRUE(view.Empty());
  EXPECT_EQ(view.IndexOf(nullptr), -1);
  int walked = 0;
  for ([[maybe_unused]] TItem* item : view) ++walked;
  EXPECT_EQ(walked, 0);
}

}  // namespace

}  // namespace listviewtest
