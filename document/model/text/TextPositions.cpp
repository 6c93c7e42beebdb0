/*
 * Builds, orders and combines ranges of text by paragraph and offset, keeping no state. ComparePos
 * supplies the order behind the containment, intersection and difference functions. The builders
 * neither check nor swap their ends, so the caller passes the start first; in a reversed range
 * PosInRange finds no position.
 */
#include "document/model/text/TextPositions.h"

TTextPos MakePos(int32_t par, int32_t offset) { return TTextPos{par, offset}; }

TTextPos MakeParStartPos(int32_t par) { return TTextPos{par, 0}; }

// Zeroes the page and line words too, which MakeRange leaves alone.
void ClearRange(TTextRange& r) { r = TTextRange{}; }

void MakeRange(TTextRange& r, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  r.Start.Pos = TTextPos{startPar, startOffset};
  r.End.Pos = TTextPos{endPar, endOffset};
}

void MakeParRange(TTextRange& r, int32_t par, int32_t startOffset, int32_t endOffset) {
  MakeRange(r, par, startOffset, par, endOffset);
}

void MakeEmptyRange(TTextRange& r, int32_t par, int32_t offset) { MakeRange(r, par, offset, par, offset); }

void MakeCharRange(TTextRange& r, int32_t par, int32_t offset) { MakeRange(r, par, offset, par, offset + 1); }

void MakeRangeFromPositions(TTextRange& r, const TTextPos& start, const TTextPos& end) {
  r.Start.Pos = start;
  r.End.Pos = end;
}

// The end stays in the run's paragraph: offset 4 with length 3 gives 4 to 7.
void RunToRange(TTextRange& r, const TTextRun& run) {
  const TTextPos& s = run.Start.Pos;
  MakeRange(r, s.Par, s.Offset, s.Par, s.Offset + run.Length);
}

int ComparePos(const TTextPos& a, const TTextPos& b) {
  if (a.Par != b.Par) return a.Par < b.Par ? -1 : 1;
  if (a.Offset != b.Offset) return a.Offset < b.Offset ? -1 : 1;
  return 0;
}

bool IsEmptyRange(const TTextRange& r) { return r.Start.Pos == r.End.Pos; }

bool RangesEqual(const TTextRange& a, const TTextRange& b) {
  return a.Start.Pos == b.Start.Pos && a.End.Pos == b.End.Pos;
}

bool PosInRange(const TTextPos& p, const TTextRange& r) {
  return ComparePos(r.Start.Pos, p) <= 0 && ComparePos(p, r.End.Pos) < 0;
}

bool PosInRangeInclusive(const TTextPos& p, const TTextRange& r) {
  return ComparePos(r.Start.Pos, p) <= 0 && ComparePos(p, r.End.Pos) <= 0;
}

bool IntersectRanges(TTextRange* out, const TTextRange& a, const TTextRange& b) {
  // The later start (a's on a tie) and the earlier end (b's on a tie).
  const TTextPos& start = ComparePos(b.Start.Pos, a.Start.Pos) > 0 ? b.Start.Pos : a.Start.Pos;
  const TTextPos& end = ComparePos(a.End.Pos, b.End.Pos) < 0 ? a.End.Pos : b.End.Pos;
  const bool overlap = ComparePos(start, end) < 0;
  if (out) {
    // Copied first because start and end refer into a or b, which out may alias; the reset below
    // would wipe them.
    const TTextPos s = start, e = end;
    *out = TTextRange{};
    out->Start.Pos = s;
    out->End.Pos = e;
  }
  return overlap;
}

int RangeSymmetricDifference(TTextRange& out1, TTextRange& out2, const TTextRange& a, const TTextRange& b) {
  const bool aEmpty = IsEmptyRange(a), bEmpty = IsEmptyRange(b);
  // Neither output is written when the result is 0.
  if ((aEmpty && bEmpty) || RangesEqual(a, b)) return 0;
  if (aEmpty) {
    out1 = b;
    return 1;
  }
  if (bEmpty) {
    out1 = a;
    return 1;
  }
  // F starts first (a on a tie), S is the other.
  const bool aFirst = ComparePos(a.Start.Pos, b.Start.Pos) <= 0;
  // Copies, so out1 and out2 may be the caller's a and b.
  const TTextRange f = aFirst ? a : b;
  const TTextRange s = aFirst ? b : a;
  out1 = f;
  out2 = s;
  // With a shared start only the stretch between the two ends differs; out2 keeps a copy of s that
  // the result 1 leaves uncounted.
  if (f.Start.Pos == s.Start.Pos) {
    if (ComparePos(f.End.Pos, s.End.Pos) <= 0)
      MakeRangeFromPositions(out1, f.End.Pos, s.End.Pos);
    else
      MakeRangeFromPositions(out1, s.End.Pos, f.End.Pos);
    return 1;
  }
  if (f.End.Pos == s.End.Pos) {
    MakeRangeFromPositions(out1, f.Start.Pos, s.Start.Pos);
    return 1;
  }
  // The overlap is cut out: 2 to 8 against 5 to 12 leaves 2 to 5 and 8 to 12. Ranges that lie
  // apart or only touch stay whole, as copied above.
  if (ComparePos(f.End.Pos, s.Start.Pos) > 0) {
    MakeRangeFromPositions(out1, f.Start.Pos, s.Start.Pos);
    if (ComparePos(f.End.Pos, s.End.Pos) <= 0)
      MakeRangeFromPositions(out2, f.End.Pos, s.End.Pos);
    else
      MakeRangeFromPositions(out2, s.End.Pos, f.End.Pos);
  }
  return 2;
}
