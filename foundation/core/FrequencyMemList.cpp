/*
 * Keeps two pooled lists in step: the weight at an index belongs to the record copy at the same
 * index. Add looks for an equal record by comparing bytes, so padding inside a record counts too,
 * and the search time grows with the number of distinct records.
 */
#include "foundation/core/FrequencyMemList.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/core/List.h"
#include "platform/base/SysUtils.h"

TFrequencyMemList::TFrequencyMemList(int32_t recordSize)
    : FRecords(AcquireList()), FWeights(AcquireList()), FRecordSize(recordSize < 0 ? 0 : recordSize) {}

TFrequencyMemList::~TFrequencyMemList() {
  // Must precede the release, which takes back the list but does not free the record copies.
  FreeMemBlocks(FRecords);
  ReleaseList(FRecords);
  ReleaseList(FWeights);
}

int TFrequencyMemList::IndexOf(const void* record) const {
  for (int i = FRecords->Count() - 1; i >= 0; --i)
    if (std::memcmp(FRecords->Items(i), record, static_cast<size_t>(FRecordSize)) == 0) return i;
  return -1;
}

void TFrequencyMemList::Add(const void* record, int32_t weight) {
  const int i = IndexOf(record);
  if (i >= 0) {
    // Totals stop at the largest 32-bit value instead of wrapping round.
    const int64_t sum = static_cast<int64_t>(FWeights->IntItem(i)) + weight;
    const int32_t total = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
    FWeights->SetIntItem(i, total);
    if (total > FHeaviestWeight) {
      FHeaviestWeight = total;
      FHeaviestIndex = i;
    }
    return;
  }
  // At least one byte, because malloc(0) may return null and would pass for a lack of memory.
  void* copy = std::malloc(FRecordSize > 0 ? static_cast<size_t>(FRecordSize) : 1);
  if (!copy) throw EOutOfMemory();
  std::memcpy(copy, record, static_cast<size_t>(FRecordSize));
  try {
    FRecords->Add(copy);
    FWeights->AddInt(weight);
  } catch (...) {
    // When only the weight failed to go in, the record is taken out again, so both lists keep
    // equal counts.
    if (FRecords->Count() > FWeights->Count()) FRecords->DropLast();
    std::free(copy);
    throw;
  }
  if (weight > FHeaviestWeight) {
    FHeaviestWeight = weight;
    FHeaviestIndex = FRecords->Count() - 1;
  }
}

int TFrequencyMemList::Count() const { return FRecords->Count(); }

const void* TFrequencyMemList::Record(int index) const { return FRecords->Items(index); }

int32_t TFrequencyMemList::Weight(int index) const { return FWeights->IntItem(index); }
