// The line breaker: TLine::Layout consumes the characters and inline codes
// of a paragraph's text buffer until the line is full, measuring each with
// the layout font of its character format (fonts made at 16 times their
// size, so advances are document units), and records the x after every
// character; TLine::ComputeMetrics then aligns the line and sets its
// height.  The layout format (the character format in force while
// scanning, size and kerning threshold in document units) and the font
// selected for it are module state: the layout runs on the main thread
// only.
#pragma once
#include <climits>
#include <cstdint>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"

class TDoc;
class TLine;
class TSharedFont;

// Where the scan of a paragraph's text buffer stands: the next byte and the
// bytes that remain.  TLine::Layout advances it past the line.
struct TLineCursor {
  uint8_t* P = nullptr;
  int32_t Remaining = 0;
};

// What the box layout gives the paragraph layout when floating shapes cut
// into the text area; every measure in twips, box coordinates.
struct TWrapContext {
  // Rectangles that text must avoid.
  std::vector<TRect> Exclusions;
  // Top of the current row.
  int32_t Y = 0;
  // One place for each line of the current row placed so far.
  std::vector<TRect> LinePlaces;
  // After a failed fit: where a new line of the row could start (MaxInt
  // when the row cannot continue at this y).
  int32_t NextX = INT32_MAX;
  // Where the row starts and the right limit of the text area.
  int32_t Left = 0;
  int32_t Right = 0;
  // The height the current row needs so far.
  int32_t BandHeight = 0;
  // Width of the current line's place.
  int32_t PlaceWidth = 1;
  // The height a line needs when a free place is searched.
  int32_t MinHeight = 1;
  // The row was moved right by an exclusion.
  bool RowMoved = false;
};

// True when two rectangles share an area.
inline bool RectsMeet(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Makes a format in half-points the layout format (size and kerning
// threshold converted to document units) and asks for its font.
void SetLayoutFormat(TDoc& doc, const TCharFormat& format);
// The same for a format already in document units (an entry of the
// document's character-format table).
void SetLayoutFormatInUnits(TDoc& doc, const TCharFormat& format);
const TCharFormat& LayoutFormat();
// Applies the format codes between p and end to the layout format.
void ApplyLayoutFormatCodes(TDoc& doc, const uint8_t* p, const uint8_t* end);
// Selects the layout font of the layout format (when it changed) and gives
// it.
TSharedFont* SelectLayoutFont();
// Forgets the selected fonts (the font cache may have been trimmed).
void ForgetLayoutFonts();

// The user locale's decimal separator that decimal tabs align on.
char16_t LayoutDecimalSeparator();

// The breaker places a run of plain characters that only their widths
// concern in one step (on by default); off, every character goes through
// the general steps, which give the same lines (tests compare the two).
void SetPlainRunSteps(bool on);

// Bits of the general option flags "FlagsDOn" that justification reads:
// non-breaking spaces stretch too (0x1); lines ending with a line break are
// justified (0x2).
constexpr uint32_t jfStretchNoBreakSpaces = 0x1;
constexpr uint32_t jfJustifyLineBreaks = 0x2;

// Number of characters before the first zero character among the first
// byteCount / 2 characters of a buffer.
int32_t PlainRunLength(const uint8_t* buffer, int32_t byteCount);

// The place of a line in the page layout, saved before its paragraph is
// broken again so that an unchanged line can take it back.
class TPaginatedLineInfo : public TObject {
 public:
  explicit TPaginatedLineInfo(const TLine& line);
  // Writes box, index in box, y and line number back and adds the saved
  // flags of the band and row bits (0x80 to 0x800).
  static void Restore(const TPaginatedLineInfo& info, TLine& line);

  void* Box = nullptr;
  int32_t Y = 0;
  uint16_t IndexInBox = 0;
  uint16_t Flags = 0;
  int32_t Height = 0;
  int32_t LineNumber = 0;
};
