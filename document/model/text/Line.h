// One laid-out line of a paragraph.  Paragraphs own their lines; the line
// breaker fills them and the box layout places them.
#pragma once
#include <cassert>
#include <cstdint>

#include "platform/base/Object.h"

class TCanvas;
class TCompoundFragment;
class TPar;
struct TTextRange;
class TMemory;
struct TLineCursor;
struct TWrapContext;

// Line flags.
constexpr uint32_t lfHyphenated = 0x1;
constexpr uint32_t lfPainting = 0x2;
constexpr uint32_t lfScaledShape = 0x4;
constexpr uint32_t lfHorizontalRule = 0x8;
constexpr uint32_t lfFieldShading = 0x10;
constexpr uint32_t lfSectionBreak = 0x20;
constexpr uint32_t lfHighlight = 0x40;
constexpr uint32_t lfBesideShapes = 0x80;
constexpr uint32_t lfRowStart = 0x100;
constexpr uint32_t lfFirstRow = 0x200;
constexpr uint32_t lfLastRow = 0x400;
constexpr uint32_t lfWrapPlaced = 0x800;
constexpr uint32_t lfSharedY = 0x1000;
constexpr uint32_t lfSharedYSecond = 0x2000;
constexpr uint32_t lfEndsWithPageBreak = 0x4000;
constexpr uint32_t lfScreenWidthsValid = 0x8000;
constexpr uint32_t lfDropCap = 0x10000;

// The x positions of a line: element 1 + n the x where character n begins
// (n = 0 the line's start, n = the line's count its end), document units.
// While the breaker fills them they are 32 bits with element 0 the room in
// bytes (Wide); Fit then packs them, in the smallest of three forms that
// holds them: groups of 16 positions, each a 16-bit distance from the lowest
// for its first position and one byte for each step from one position to
// the next (body text: every step a character's advance, within 255 units);
// else 16-bit distances from the lowest (most other lines: half the memory
// of 32 bits); else the 32-bit array cut to size.  The lowest is kept beside
// the packed forms.  A change other than moving every position leaves the
// byte form for the 16-bit one, and a change that leaves the packed range
// widens the array again.  The line passes its count of positions (Count +
// 1) to what changes them.
class TXPositions {
 public:
  TXPositions() = default;
  ~TXPositions() { Clear(); }
  TXPositions(const TXPositions&) = delete;
  TXPositions& operator=(const TXPositions&) = delete;

  explicit operator bool() const { return Bits != 0; }
  // Packed in 16 bits or in steps of a byte.
  bool Packed() const { return (Bits & 1) != 0; }
  bool PackedInSteps() const { return (Bits & 3) == 3; }
  // Element k (k >= 1 once packed).
  int32_t operator[](int32_t k) const {
    if (!Packed()) return reinterpret_cast<const int32_t*>(Bits)[k];
    assert(k >= 1);
    const auto* p = reinterpret_cast<const uint16_t*>(Bits & ~uintptr_t(3));
    const int32_t lowest = static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16);
    if (!PackedInSteps()) return lowest + p[1 + k];
    // Group g of position n: 2 bytes of distance, then 15 steps.
    const int32_t n = k - 1;
    const auto* group = reinterpret_cast<const uint8_t*>(p + 2) + (n >> 4) * StepGroupBytes;
    int32_t x = lowest + (group[0] | group[1] << 8);
    for (int32_t i = 2, end = 2 + (n & 15); i < end; ++i) x += group[i];
    return x;
  }
  // The 32-bit elements, to write while the array is not packed.
  int32_t* Wide() {
    assert(Bits && !Packed());
    return reinterpret_cast<int32_t*>(Bits);
  }
  // Room in bytes of the 32-bit elements, 0 when packed or absent.
  int32_t Room() const { return Bits && !Packed() ? reinterpret_cast<const int32_t*>(Bits)[0] : 0; }
  // Makes the array 32 bits with room for at least `bytes` (element 0
  // included), keeping the first `kept` positions: at least 320 bytes, and
  // grown by half at a time.
  void Reserve(int32_t bytes, int32_t kept);
  // Packs the `count` positions, or cuts 32-bit ones to exactly their room.
  void Fit(int32_t count);
  // Position n of `count` set to x / moved by delta for n in [first, last];
  // moving all of a packed array moves its lowest only.
  void Set(int32_t n, int32_t x, int32_t count);
  void Shift(int32_t first, int32_t last, int32_t delta, int32_t count);
  // Position n of `count` moved by delta(n) for n from first on, in order,
  // delta called once for each (Set one by one, without the call and the
  // form test per position): a packed array is widened at the first
  // position that leaves its range.
  template <class F>
  void ShiftEach(int32_t first, int32_t count, F&& delta);
  // Replaced by `count` positions.
  void Assign(const int32_t* xs, int32_t count);
  // Elements 1 to `count` into out, in one pass (element by element, a
  // form in steps adds up its group again for each).
  void CopyTo(int32_t* out, int32_t count) const;
  void Clear();
  // Bytes allocated for `count` positions.
  int32_t Bytes(int32_t count) const;

 private:
  // Bytes of a group of 16 positions packed in steps.
  static constexpr int32_t StepGroupBytes = 17;
  // Bytes of `count` positions packed in steps: the lowest, and for each
  // group of 16 a 16-bit distance and the steps to its other positions.
  static int32_t StepBytes(int32_t count);
  // Unpacks into exactly `count` 32-bit positions.
  void Widen(int32_t count);
  // Packs `count` positions (within 16 bits of the lowest) in steps when
  // `steps` (every step to a position that does not begin a group is 0 to
  // 255), else in 16 bits.
  void Pack(const int32_t* xs, int32_t count, int32_t lowest, bool steps);
  // A form in steps goes to 16 bits (before one position changes).
  void UnpackSteps(int32_t count);

  // The 32-bit array, or a packed one (the lowest in its first two uint16_t,
  // low half first, then the 16-bit distances, bits 0 set, or the groups of
  // steps, bits 0 and 1 set).
  uintptr_t Bits = 0;
};

template <class F>
void TXPositions::ShiftEach(int32_t first, int32_t count, F&& delta) {
  if (!Bits) return;
  int32_t n = first < 0 ? 0 : first;
  if (PackedInSteps() && n < count) UnpackSteps(count);
  if (Packed()) {
    auto* p = reinterpret_cast<uint16_t*>(Bits - 1);
    const int64_t lowest = static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16);
    for (; n < count; ++n) {
      const int32_t d = delta(n);
      if (d == 0) continue;
      const int64_t x = lowest + p[2 + n] + d;
      if (x - lowest < 0 || x - lowest > 0xFFFF) {
        Widen(count);
        reinterpret_cast<int32_t*>(Bits)[1 + n] = static_cast<int32_t>(x);
        ++n;
        break;
      }
      p[2 + n] = static_cast<uint16_t>(x - lowest);
    }
    if (Packed()) return;
  }
  auto* x = reinterpret_cast<int32_t*>(Bits);
  for (; n < count; ++n) x[1 + n] += delta(n);
}

// Not a TObject: lines live in the line pool and in lists of lines, never
// destroyed through a base (a line is made for every line of a laid-out
// document, so the record stays small).
class TLine {
 public:
  TLine() = default;
  ~TLine();
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  // The last character is a column, line or page break, or the line has
  // more than one character and the one before the last is a page break.
  bool EndsWithBreak() const;
  // The last character is a column or page break, or the one before the
  // last is a page break, or the last is a section break whose section
  // starts on a new page.
  bool EndsWithPageBreak() const;
  // One character, and it ends with a page break.
  bool IsOnlyPageBreak() const;
  // The x where character n of the line begins (n = 0 the line's start,
  // n = Count its end), document units.
  int32_t XBefore(int32_t n) const { return XArray ? XArray[1 + n] : 0; }
  // Sets or moves the x before character n (first..last), keeping the
  // array's form when the result fits it.
  void SetXBefore(int32_t n, int32_t x) { XArray.Set(n, x, Count + 1); }
  void ShiftX(int32_t first, int32_t last, int32_t delta) { XArray.Shift(first, last, delta, Count + 1); }

  // Defined by the layout (document/layout/lines/): breaks one line from
  // the cursor, which it advances past the line; the caller has set the
  // layout format to the format at the line's start.  With a wrap context
  // the line is placed in the row of line places that floating shapes
  // leave free; a byte length of 0 then means nothing could be placed.
  void Layout(TLineCursor& cursor, const char16_t* text, TWrapContext* wrap = nullptr);
  // Applies the paragraph's alignment to the x positions and sets the
  // height (twips).
  void ComputeMetrics(const char16_t* text);
  // The paragraph's space before and top border that this line carries,
  // twips.
  int32_t GetTopSpace() const;

  // Keeps the line inside its paragraph's text: a line laid out before the
  // text changed (until its page is laid out again) may count characters
  // or bytes past the end of the text, and what reads the line (painting,
  // hit-testing, the caret) reads no further than the text.  Cuts the
  // counts to what the text holds; false when nothing had to be cut.
  bool KeepInsidePar();

  // ---- Defined by the painter (document/layout/paint/).
  // Paints the line with its top left at (x, y) device pixels; mode bits 1
  // backgrounds and marks, 2 text, 4 what lies over the text.
  void Paint(TCanvas& dc, int32_t x, uint8_t mode, int32_t y);
  // The x before character n in pixels at 100 % zoom (the screen widths
  // made valid first).
  int32_t GetCharX(int32_t n);
  // The height in pixels at the zoom, at least 1.
  int32_t GetPixelHeight() const;
  // From the line's first character to its end, in its paragraph.
  void GetRange(TTextRange& range);
  // The indexes of the document selection's ranges that meet the line;
  // false when none does.
  bool GetSelectedRanges(int32_t& first, int32_t& last);
  // Only column and page breaks stand before the line's first character,
  // and the line is not one holding nothing but such a break.
  bool IsParStartLine() const;
  // The paragraph's non-empty list label is painted beside this line.
  bool HasListLabel() const;
  // The first and last line of the paragraph in the line's visual row.
  TLine* FirstOfRow();
  TLine* LastOfRow();
  // Appends the note bodies of the footnote (or endnote) references that
  // end on the line, merging a range that directly follows the previous.
  void CollectNoteRanges(bool endnotes, TCompoundFragment& fragment);

  // The paint's background spans, kept from its background pass for its
  // text pass and freed by its overlay pass (a table beside the lines: few
  // lines hold them at a time).
  TMemory& MakeBackgroundSpans();
  const TMemory* GetBackgroundSpans() const;
  void FreeBackgroundSpans();

  // The fields of the last footnote and endnote references that end in the
  // line, nil when none (kept in a table beside the lines, as the
  // background spans: few lines have one).
  void* FootnoteRef() const;
  void* EndnoteRef() const;
  void SetFootnoteRef(void* field);
  void SetEndnoteRef(void* field);
  void FreeNoteRefs();

  // Ordered by size: the record is 88 bytes, which malloc serves in 96 (a
  // line is made for every line of a laid-out document); what few lines
  // have lives in tables beside them, and the start in pixels is worked
  // out from the x positions when asked.
  TPar* Par = nullptr;
  // The box that holds the line, nil while not placed.
  void* Box = nullptr;
  // Element 1 the line's start x, element k + 1 the x after character k.
  TXPositions XArray;
  int32_t AvailableWidth = 0;
  // Index into the document's character-format table.  Every measure below
  // is 32 bits: a 1638-point character is more than 32767 document units
  // high, and a long session interns more than 32767 formats.
  int32_t StartFormat = 0;
  int32_t Ascent = 0;
  int32_t TextAscent = 0;
  int32_t Descent = 0;
  int32_t ByteOffset = 0;
  int32_t ByteLength = 0;
  int32_t Height = 0;
  int32_t Y = 0;
  int32_t FirstChar = 0;
  int32_t Count = 0;
  int32_t Index = 0;
  uint32_t Flags = 0;
  int32_t VisualRow = 0;
  int32_t LineNumber = 0;
  uint16_t IndexInBox = 0;
};

// The line pool.  AcquireLine gives a free line (made new when the pool is
// empty), reset to a fresh state; ReleaseLine takes a line its paragraph
// gives back, frees its x array and keeps it for reuse, up to KeptFreeLines
// lines (a line beyond them is destroyed).  A line that a box still lists
// is set aside instead, naming the box and no paragraph, until the box lets
// it go with ReleaseLineFromBox: no other paragraph gets it while the box
// lists it.  TrimLinePool destroys the lines kept.
constexpr int32_t KeptFreeLines = 4096;
TLine* AcquireLine();
// Gives the line's x array exactly the room of its characters, packed when
// it fits (the breaker grows it by half while it lays the line out).
void FitXArray(TLine& line);
void ReleaseLine(TLine* line);
// The box no longer lists the line: a line that names the box as its place
// no longer does, and one its paragraph gave back goes to the pool.
void ReleaseLineFromBox(TLine* line, const void* box);
void TrimLinePool();
int32_t LinePoolCount();
