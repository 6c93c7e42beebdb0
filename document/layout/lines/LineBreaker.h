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
#include <cstdint>

#include "document/model/formats/FormatRecords.h"
#include "platform/base/Object.h"

class TDoc;
class TLine;
class TSharedFont;

// Where the scan of a paragraph's text buffer stands: the next byte and the
// bytes that remain.  TLine::Layout advances it past the line.
struct TLineCursor {
  uint8_t* P = nullptr;
  int32_t Remaining = 0;
};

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
