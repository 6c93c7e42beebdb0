// An ordered set of text ranges kept in a byte buffer: the selection (also a
// multi-range or column selection) and any other set of ranges (to repaint,
// found by a search, of fields).  Fragments come from a pool and go back to
// it; a fragment in use always holds at least one range.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"
#include "foundation/core/Memory.h"

class TCompoundFragment : public TMemory {
 public:
  // A fragment holding one zero range, kind 0.  Use AcquireFragment.
  TCompoundFragment();

  enum TKind : uint8_t { fkOrdinary = 0, fkColumn = 1 };
  // 0 an ordinary set of ranges; 1 a column selection, one range per line
  // of the selected rectangle, in line order.
  uint8_t Kind = fkOrdinary;

  int32_t Count() const { return Length() / static_cast<int32_t>(sizeof(TTextRange)); }
  // New items are not cleared.
  void SetCount(int32_t n);
  // Range n; callers keep 0 <= n < Count().
  TTextRange* GetItem(int32_t n) { return reinterpret_cast<TTextRange*>(Data()) + n; }
  const TTextRange* GetItem(int32_t n) const { return reinterpret_cast<const TTextRange*>(Data()) + n; }
  TTextRange* Last() { return GetItem(Count() - 1); }
  const TTextRange* Last() const { return GetItem(Count() - 1); }

  // One zero range, kind 0 (the buffer is kept).
  void Reset();
  // Appends a range (page and line words zero); kind becomes 0.
  void Add(int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset);
  void Insert(int32_t n, const TTextRange& range);
  void Delete(int32_t n);
  // Appends every range of another fragment; the kind stays.
  void AppendItems(const TCompoundFragment& other);
  // Copies the ranges and, from a fragment, the kind.
  void Assign(const TMemory& source) override;
  // Same count and equal positions item by item.
  bool Equals(const TCompoundFragment& other) const;
  // From the first item's start to the last item's end.
  TTextRange GetSpan() const;
  // Index of the last range that contains the given one, -1 when none.
  int32_t IndexOfContaining(const TTextRange& range) const;
  // True when every range of other lies inside some range of this one.
  bool ContainsAll(const TCompoundFragment& other) const;

  // Sorts the ranges, merges those that overlap or touch and drops empty
  // ones (a single empty range stays: the fragment is then a caret).
  void Normalize();
  // Removes what the ranges of other cover, then normalises.
  void Subtract(const TCompoundFragment& other);
  // After the text of range deleted was replaced by the text of range
  // inserted (both starting at the same place).
  void ShiftForEdit(const TTextRange& deleted, const TTextRange& inserted);
  // After the oldLength characters at pos (inside one paragraph) became
  // newLength characters; then normalises.
  void ShiftForReplace(const TTextPos& pos, int32_t oldLength, int32_t newLength);
};

// True for nil, or for one range that is empty.
bool IsCaretFragment(const TCompoundFragment* f);
// PosInRange / PosInRangeInclusive for any range of the fragment.
bool PosInFragment(const TTextPos& p, const TCompoundFragment& f);
bool PosInFragmentInclusive(const TTextPos& p, const TCompoundFragment& f);

// The fragment pool.
TCompoundFragment* AcquireFragment();
// Acquires into a variable that is nil; leaves a fragment alone.
void EnsureFragment(TCompoundFragment*& f);
// An acquired fragment whose one range is a copy of the given one.
TCompoundFragment* FragmentFromRange(const TTextRange& range);
TCompoundFragment* CloneFragment(const TCompoundFragment& source);
// Gives a fragment back; the caller must not use it afterwards.
void ReleaseFragment(TCompoundFragment* f);
// Destroys every free fragment (under memory pressure).
void TrimFragmentPool();
int FreeFragmentCount();
