// Positions and ranges in a document.  A position is a paragraph index into
// the document's one flat paragraph list (all stories) and a character
// offset inside that paragraph; every inline object counts as one
// character, format codes and field marks as none.  A located position
// (TCaretPos) also carries the page and the line that hold it.  A range runs
// from its start to its exclusive end; a range whose two positions are equal
// is empty and stands for a caret.
#pragma once
#include <cstdint>

constexpr int32_t MaxInt = 2147483647;
// Line index of a position that is not located in the layout yet.
constexpr int32_t LineNotLocated = MaxInt;

struct TTextPos {
  int32_t Par = 0;
  int32_t Offset = 0;
  bool operator==(const TTextPos&) const = default;
};
static_assert(sizeof(TTextPos) == 8);

struct TCaretPos {
  TTextPos Pos;
  // Page that holds the position's line, once located.
  int32_t Page = 0;
  // Line of the paragraph that holds the position; on input to locating,
  // the preference at a wrap point (LineNotLocated: the later line, 0: the
  // earlier one).
  int32_t Line = 0;
};
static_assert(sizeof(TCaretPos) == 16);

struct TTextRange {
  TCaretPos Start;
  TCaretPos End;
};
static_assert(sizeof(TTextRange) == 32);

// A run of characters inside one paragraph (word and sentence searches).
struct TTextRun {
  TCaretPos Start;
  int32_t Length = 0;
};
static_assert(sizeof(TTextRun) == 20);

TTextPos MakePos(int32_t par, int32_t offset);
TTextPos MakeParStartPos(int32_t par);

// The range constructors write the four position words only; the page and
// line words keep what they held.
void ClearRange(TTextRange& r);
void MakeRange(TTextRange& r, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset);
void MakeParRange(TTextRange& r, int32_t par, int32_t startOffset, int32_t endOffset);
void MakeEmptyRange(TTextRange& r, int32_t par, int32_t offset);
void MakeCharRange(TTextRange& r, int32_t par, int32_t offset);
void MakeRangeFromPositions(TTextRange& r, const TTextPos& start, const TTextPos& end);
void RunToRange(TTextRange& r, const TTextRun& run);

// -1, 0 or 1: by paragraph index, then by offset.
int ComparePos(const TTextPos& a, const TTextPos& b);
// a comes before b.
inline bool PosBefore(const TTextPos& a, const TTextPos& b) { return ComparePos(a, b) < 0; }
bool IsEmptyRange(const TTextRange& r);
// Both positions equal; page and line words are ignored.
bool RangesEqual(const TTextRange& a, const TTextRange& b);
// start <= p < end.
bool PosInRange(const TTextPos& p, const TTextRange& r);
// start <= p <= end.
bool PosInRangeInclusive(const TTextPos& p, const TTextRange& r);

// True when the ranges overlap (ranges that only touch, and empty ranges,
// never do).  When out is given it receives the intersection, with zeros in
// its page and line words, also when the result is false.
bool IntersectRanges(TTextRange* out, const TTextRange& a, const TTextRange& b);
// The parts covered by exactly one of a and b (the text whose highlighting
// changes when a selection changes from a to b): 0, 1 or 2 ranges written.
int RangeSymmetricDifference(TTextRange& out1, TTextRange& out2, const TTextRange& a, const TTextRange& b);
