/*
 * Checks a list that keeps one copy of each distinct record and adds up the weights given for it,
 * while tracking the heaviest entry.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/core/FrequencyMemList.h"

namespace {

// Four characters and a 32-bit integer leave no padding, so comparing the raw bytes compares just
// the two fields.
struct TRecord {
  char Name[4];
  int32_t Value;
};

TEST(FrequencyMemList, AddsUpTheWeightsOfEqualRecords) {
  const TRecord a = {"A", 1}, b = {"B", 1};
  TFrequencyMemList list(sizeof(TRecord));
  EXPECT_EQ(list.HeaviestWeight(), 0);
  EXPECT_EQ(list.HeaviestIndex(), -1);
  list.Add(&a, 5);
  list.Add(&b, 5);
  EXPECT_EQ(list.HeaviestIndex(), 0);  // a tie keeps the first
  list.Add(&a, 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Weight(0), 6);
  EXPECT_EQ(list.HeaviestWeight(), 6);
  EXPECT_EQ(list.HeaviestIndex(), 0);
  list.Add(&b, 2);
  // B now weighs 5 + 2 = 7 and passes A, which stands at 6.
  EXPECT_EQ(list.HeaviestWeight(), 7);
  EXPECT_EQ(list.HeaviestIndex(), 1);
}

TEST(FrequencyMemList, KeepsCopiesComparedByteForByte) {
  TRecord r = {"X", 7};
  TFrequencyMemList list(sizeof(TRecord));
  list.Add(&r, 3);
  r.Value = 8;  // the list holds its own copy
  EXPECT_EQ(list.IndexOf(&r), -1);
  list.Add(&r, 4);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.HeaviestIndex(), 1);
  r.Value = 7;
  EXPECT_EQ(list.IndexOf(&r), 0);
  EXPECT_EQ(static_cast<const TRecord*>(list.Record(0))->Value, 7);

  // Only the record size is compared.
  TFrequencyMemList prefix(2);
  // With a record size of 2, both texts count as "ab" and share an entry.
  prefix.Add("abX", 1);
  prefix.Add("abY", 1);
  EXPECT_EQ(prefix.Count(), 1);
  EXPECT_EQ(prefix.Weight(0), 2);
  // Weights never wrap round.
  prefix.Add("ab", INT32_MAX);
  // The entry weighed 2 already, so the sum stops at the largest value.
  EXPECT_EQ(prefix.Weight(0), INT32_MAX);
}

}  // namespace
