/*
 * Keeps the ranges end to end as plain records in the byte buffer inherited from TMemory, so item
 * n starts at byte n times the record size. Subtract and ShiftForReplace change ranges one by one
 * and then call Normalize, which sorts, merges and drops empties; ShiftForEdit leaves that step
 * out. Fragments come from a process-wide stack through AcquireFragment and return through
 * ReleaseFragment, with no locking around it. Code that reads item 0 or the last item relies on
 * there being at least one range.
 */
#include "document/model/text/CompoundFragment.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/List.h"

namespace {

constexpr int32_t RangeSize = sizeof(TTextRange);
// A released fragment keeps a buffer of up to eight ranges.
constexpr int32_t KeptFragmentCapacity = 256;

// Takes a 64-bit difference, so that two 32-bit values far apart cannot overflow before the sign
// is read.
int Sign(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Orders by start paragraph, start offset, end paragraph, end offset.
int CompareRanges(const TTextRange& a, const TTextRange& b) {
  if (int c = Sign(int64_t(a.Start.Pos.Par) - b.Start.Pos.Par)) return c;
  if (int c = Sign(int64_t(a.Start.Pos.Offset) - b.Start.Pos.Offset)) return c;
  if (int c = Sign(int64_t(a.End.Pos.Par) - b.End.Pos.Par)) return c;
  return Sign(int64_t(a.End.Pos.Offset) - b.End.Pos.Offset);
}

// Moves a position that lay after a change by the change of its paragraph
// (by = to - from): a position in from's paragraph goes to to's paragraph
// and its offset moves by the difference of the offsets; one in a later
// paragraph only moves by the difference of the paragraph indexes.
void MoveWith(TTextPos& p, const TTextPos& from, const TTextPos& to) {
  // The offset goes first, because the test needs the paragraph index from before the move. With
  // from (3,10) and to (2,4), position (3,15) becomes (2,9), while (5,7) becomes (4,7).
  if (p.Par == from.Par) p.Offset += to.Offset - from.Offset;
  p.Par += to.Par - from.Par;
}

// A stack: slots 0 to Counter - 1 own the free fragments, and the list's own count is only the
// room for them. Slots from Counter on may hold stale pointers and must not be read.
struct TFragmentPool {
  TList Free;
  int Counter = 0;
  TFragmentPool() { Free.SetCount(16384); }
  ~TFragmentPool() {
    for (int i = 0; i < Counter; ++i) delete static_cast<TCompoundFragment*>(Free.Items(i));
  }
};

TFragmentPool& Pool() {
  static TFragmentPool pool;
  return pool;
}

}  // namespace

TCompoundFragment::TCompoundFragment() {
  SetLength(RangeSize);
  std::memset(Data(), 0, RangeSize);
}

void TCompoundFragment::SetCount(int32_t n) { SetLength(n * RangeSize); }

void TCompoundFragment::Reset() {
  SetLength(RangeSize);
  std::memset(Data(), 0, RangeSize);
  Kind = fkOrdinary;
}

void TCompoundFragment::Add(int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  TTextRange r{};
  MakeRange(r, startPar, startOffset, endPar, endOffset);
  AppendBytes(&r, RangeSize);
  Kind = fkOrdinary;
}

void TCompoundFragment::Insert(int32_t n, const TTextRange& range) { InsertBytes(&range, n * RangeSize, RangeSize); }

void TCompoundFragment::Delete(int32_t n) { DeleteBytes(n * RangeSize, RangeSize); }

void TCompoundFragment::AppendItems(const TCompoundFragment& other) {
  if (other.Length()) AppendBytes(other.Data(), other.Length());
}

void TCompoundFragment::Assign(const TMemory& source) {
  // A source that is a plain buffer has no kind, so Kind then stays as it was.
  TMemory::Assign(source);
  if (const auto* f = dynamic_cast<const TCompoundFragment*>(&source)) Kind = f->Kind;
}

bool TCompoundFragment::Equals(const TCompoundFragment& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!RangesEqual(*GetItem(i), *other.GetItem(i))) return false;
  return true;
}

// Gives the outermost positions only when the ranges are in order, as after Normalize, and needs
// at least one range.
TTextRange TCompoundFragment::GetSpan() const {
  TTextRange r{};
  MakeRangeFromPositions(r, GetItem(0)->Start.Pos, Last()->End.Pos);
  return r;
}

int32_t TCompoundFragment::IndexOfContaining(const TTextRange& range) const {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TTextRange& item = *GetItem(i);
    // Equal ends count as contained. A range that spans two touching items is found in neither;
    // Normalize would first have to merge them.
    if (ComparePos(item.Start.Pos, range.Start.Pos) <= 0 && ComparePos(item.End.Pos, range.End.Pos) >= 0) return i;
  }
  return -1;
}

bool TCompoundFragment::ContainsAll(const TCompoundFragment& other) const {
  for (int32_t i = 0; i < other.Count(); ++i)
    if (IndexOfContaining(*other.GetItem(i)) < 0) return false;
  return true;
}

void TCompoundFragment::Normalize() {
  const int32_t count = Count();
  if (count > 1)
    SortWithCallbacks(
        0, count - 1, [this](int i, int j) { return CompareRanges(*GetItem(i), *GetItem(j)); },
        [this](int i, int j) { std::swap(*GetItem(i), *GetItem(j)); });
  // Ranges that overlap or touch become one.
  for (int32_t i = 0; i < Count(); ++i) {
    TTextRange& current = *GetItem(i);
    // The sort by start makes it enough to test the next item, and each deletion brings another
    // one to i + 1. Offsets 0-5, 5-9 and 7-8 become 0-9: the second extends the end to 9, the
    // third lies inside and is only deleted.
    while (i + 1 < Count() && ComparePos(GetItem(i + 1)->Start.Pos, current.End.Pos) <= 0) {
      if (ComparePos(GetItem(i + 1)->End.Pos, current.End.Pos) > 0) current.End.Pos = GetItem(i + 1)->End.Pos;
      Delete(i + 1);
    }
  }
  // Stops at one remaining range, so a set of nothing but empty ranges keeps its first as a caret.
  // Going backwards, a deletion moves only items already tested.
  for (int32_t i = Count() - 1; i >= 0 && Count() > 1; --i)
    if (IsEmptyRange(*GetItem(i))) Delete(i);
}

void TCompoundFragment::Subtract(const TCompoundFragment& other) {
  for (int32_t r = other.Count() - 1; r >= 0; --r) {
    const TTextRange cut = *other.GetItem(r);
    // Goes backwards, so the tails that Add appends are not met again for this cut, which they lie
    // behind; the next cut starts from the new count and does meet them.
    for (int32_t m = Count() - 1; m >= 0; --m) {
      TTextRange x;
      if (!IntersectRanges(&x, *GetItem(m), cut)) continue;
      TTextRange& item = *GetItem(m);
      // The cut takes the front of the item, or all of it; in that case the item becomes empty and
      // is left for Normalize.
      if (x.Start.Pos == item.Start.Pos) {
        item.Start.Pos = x.End.Pos;
      } else if (ComparePos(x.End.Pos, item.End.Pos) < 0) {
        // A cut inside the item splits it: 2-10 without 4-6 leaves 2-4 and the tail 6-10. The old
        // end is copied before it is overwritten, and item is not used after Add, which may move
        // the buffer. Add also makes a column selection ordinary.
        const TTextPos tailStart = x.End.Pos, tailEnd = item.End.Pos;
        item.End.Pos = x.Start.Pos;
        Add(tailStart.Par, tailStart.Offset, tailEnd.Par, tailEnd.Offset);
      } else {
        item.End.Pos = x.Start.Pos;
      }
    }
  }
  Normalize();
}

// Works in two steps, first taking the deleted text out, then putting the inserted text in. If 2-5
// is replaced by 2-4, a position at 7 goes to 4 and then to 6. The ranges are not normalised
// afterwards.
void TCompoundFragment::ShiftForEdit(const TTextRange& deleted, const TTextRange& inserted) {
  if (RangesEqual(deleted, inserted)) return;
  const TTextPos& dStart = deleted.Start.Pos;
  const TTextPos& dEnd = deleted.End.Pos;
  const TTextPos& iStart = inserted.Start.Pos;
  const TTextPos& iEnd = inserted.End.Pos;
  for (int32_t n = Count() - 1; n >= 0; --n) {
    TTextRange& item = *GetItem(n);
    // Read before the shift, since the deletion can collapse a range that was not empty. Such a
    // range still grows over the new text: 2-5 replaced by 2-4 ends as 2-4, not as a caret.
    const bool wasEmpty = IsEmptyRange(item);
    for (TTextPos* p : {&item.Start.Pos, &item.End.Pos}) {
      if (ComparePos(dStart, *p) <= 0 && ComparePos(*p, dEnd) < 0)
        *p = dStart;
      else if (ComparePos(*p, dEnd) >= 0)
        MoveWith(*p, dEnd, dStart);
    }
    // The start moves with the inserted text only when it lies after its
    // start; a caret at the insertion point stays before the new text.
    if (ComparePos(item.Start.Pos, iStart) > 0) MoveWith(item.Start.Pos, iStart, iEnd);
    if (wasEmpty) {
      item.End.Pos = item.Start.Pos;
      continue;
    }
    // Unlike the start, an end exactly at the insertion point moves too, so a range ending there
    // takes in the new text.
    if (ComparePos(item.End.Pos, iStart) >= 0) MoveWith(item.End.Pos, iStart, iEnd);
  }
}

void TCompoundFragment::ShiftForReplace(const TTextPos& pos, int32_t oldLength, int32_t newLength) {
  if (oldLength == newLength) return;
  for (int32_t n = 0; n < Count(); ++n) {
    TTextRange& item = *GetItem(n);
    for (TTextPos* p : {&item.Start.Pos, &item.End.Pos}) {
      if (p->Par != pos.Par || p->Offset <= pos.Offset) continue;
      // A position inside the replaced characters goes no further than the last new one, or to pos
      // when there is none. With pos 10, old length 5 and new length 2, offset 13 becomes 11,
      // while 15 is past the run and becomes 12.
      if (p->Offset < pos.Offset + oldLength)
        p->Offset = std::min(p->Offset, pos.Offset + std::max(newLength - 1, 0));
      else
        p->Offset += newLength - oldLength;
    }
  }
  Normalize();
}

bool IsCaretFragment(const TCompoundFragment* f) {
  return !f || (f->Count() == 1 && IsEmptyRange(*f->GetItem(0)));
}

bool PosInFragment(const TTextPos& p, const TCompoundFragment& f) {
  for (int32_t i = f.Count() - 1; i >= 0; --i)
    if (PosInRange(p, *f.GetItem(i))) return true;
  return false;
}

bool PosInFragmentInclusive(const TTextPos& p, const TCompoundFragment& f) {
  for (int32_t i = f.Count() - 1; i >= 0; --i)
    if (PosInRangeInclusive(p, *f.GetItem(i))) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Pool

TCompoundFragment* AcquireFragment() {
  TFragmentPool& pool = Pool();
  if (pool.Counter == 0) return new TCompoundFragment;
  auto* f = static_cast<TCompoundFragment*>(pool.Free.Items(--pool.Counter));
  // Reset restores the single zero range and the ordinary kind, since a released fragment keeps
  // its old content or has no range at all.
  f->Reset();
  return f;
}

void EnsureFragment(TCompoundFragment*& f) {
  if (!f) f = AcquireFragment();
}

TCompoundFragment* FragmentFromRange(const TTextRange& range) {
  TCompoundFragment* f = AcquireFragment();
  *f->GetItem(0) = range;
  return f;
}

TCompoundFragment* CloneFragment(const TCompoundFragment& source) {
  TCompoundFragment* f = AcquireFragment();
  f->Assign(source);
  return f;
}

void ReleaseFragment(TCompoundFragment* f) {
  if (!f) return;
  TFragmentPool& pool = Pool();
  if (f->Capacity() > KeptFragmentCapacity) f->SetLength(0);
  // Doubles the room when the stack is full, say from 32 to 64; the minimum of 32 covers a count
  // of zero.
  if (pool.Free.Count() == pool.Counter) pool.Free.SetCount(std::max(pool.Counter * 2, 32));
  pool.Free.SetItem(pool.Counter++, f);
}

void TrimFragmentPool() {
  TFragmentPool& pool = Pool();
  for (int i = 0; i < pool.Counter; ++i) delete static_cast<TCompoundFragment*>(pool.Free.Items(i));
  pool.Free.SetCount(32);
  // With the counter at zero, the pointers just deleted are out of reach, even where they remain
  // in the list.
  pool.Counter = 0;
}

int FreeFragmentCount() { return Pool().Counter; }
