// Adds up the weights of equal fixed-size records and keeps track of the
// heaviest: the writers that look for the most used format use it.
#pragma once
#include <cstdint>

#include "platform/base/Object.h"

class TList;

class TFrequencyMemList : public TObject {
 public:
  // Records are compared and copied as recordSize bytes.
  explicit TFrequencyMemList(int32_t recordSize);
  ~TFrequencyMemList() override;
  TFrequencyMemList(const TFrequencyMemList&) = delete;
  TFrequencyMemList& operator=(const TFrequencyMemList&) = delete;

  // Adds the weight to an equal record, or a copy of the record with it.
  // Ties keep the record that reached the weight first.
  void Add(const void* record, int32_t weight);
  // Index of an equal record, searching from the last; -1 when absent.
  int IndexOf(const void* record) const;

  int Count() const;
  const void* Record(int index) const;
  int32_t Weight(int index) const;
  int32_t RecordSize() const { return FRecordSize; }
  // The largest total weight so far (0 at start) and the index of the
  // record that reached it (-1 while none did).
  int32_t HeaviestWeight() const { return FHeaviestWeight; }
  int HeaviestIndex() const { return FHeaviestIndex; }

 private:
  TList* FRecords;
  TList* FWeights;
  int32_t FRecordSize;
  int32_t FHeaviestWeight = 0;
  int FHeaviestIndex = -1;
};
