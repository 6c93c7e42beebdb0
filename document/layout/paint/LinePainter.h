// Painting one laid-out line (TLine::Paint): the paragraph's shading and
// borders, highlights and field shading, the text runs with their effects
// and underlines, formatting marks, break labels, list labels, tab leaders,
// bar tabs, the selection rectangles and the spelling marks.  Text is drawn
// at whole pixels from the paragraph's fitted screen widths, or through the
// glyph-run renderer at the exact layout positions.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TCanvas;
class TDoc;
struct TCharFormat;
class TLine;

// Paint-mode bits.
constexpr uint8_t pmBackground = 1, pmText = 2, pmOverlay = 4, pmAll = 7;

// Bits of the general option flags "FlagsDOn" the painter reads: spaces
// shown as middle dots (0x4), the paragraph-property marker (0x8).
constexpr uint32_t fdSpaceDots = 0x4;
constexpr uint32_t fdParPropertyMarker = 0x8;
// Bit of the view option flags: formatting marks (special symbols) shown.
constexpr uint32_t vfSpecialSymbols = 0x40;

// True when the glyph-run renderer is available, the text-rendering setting
// asks for it (3 or 4) and the document is not a preview or sample.
bool UseDirectWrite(const TDoc& doc);
// The page is painted as it prints: in print preview, or on a print job's
// sheet.  Formatting marks and field shading stay off paper, and hidden
// pictures are drawn.
bool PaintsAsPrinted(const TDoc& doc, const TCanvas& dc);
// Formatting marks are shown for the document on the canvas (never as
// printed).
bool MarksShown(const TDoc& doc, const TCanvas& dc);
// One frame of the typed-character animation: the character c in the
// format at size (half-points) and colour, centred over cell and not above
// minTop; false (nothing drawn) when it does not fit area.
bool DrawAnimationChar(TDoc& doc, TCanvas& dc, char16_t c, const TCharFormat& format, int32_t size, TColor color,
                       const TRect& cell, const TRect& area, int32_t minTop);

// Where the box that holds a line lies, as the box painter knows it: its
// left edge and width in pixels and, inside a table cell, the cell's
// rectangle that painting is clipped to.
struct TLineBoxGeometry {
  int32_t PixelLeft = 0;
  int32_t PixelWidth = 0;
  bool InCell = false;
  TRect CellClip{};
};
// The box painter answers for the lines it paints; without an answer a line
// stands in a box at 0 as wide as its available width and right indent.
using TLineBoxQuery = bool (*)(const TLine& line, TLineBoxGeometry& geometry);
void SetLineBoxQuery(TLineBoxQuery query);

// The spelling marks need the proofing subsystem: whether background
// checking is on, and checking a paragraph now.  The default checks
// nothing and reports checking off.
class TPaintSpellingService {
 public:
  virtual ~TPaintSpellingService() = default;
  virtual bool BackgroundCheckingOn() { return false; }
  // Checks the paragraphs first..last of the document and stores their
  // misspellings in them.
  virtual void CheckParagraphs(TDoc& /*doc*/, int32_t /*first*/, int32_t /*last*/) {}
  // Checks the characters from..to of one paragraph (a line about to be
  // drawn) and stores their misspellings in it.
  virtual void CheckLine(TDoc& /*doc*/, int32_t /*par*/, int32_t /*from*/, int32_t /*to*/) {}
};
void SetPaintSpellingService(TPaintSpellingService* service);  // nil: the default
TPaintSpellingService& GetPaintSpellingService();

// The spelling-mark setting "SCUL": colour in the low 24 bits (default red),
// style 0 to 4 in the high byte (default 2); the blend divisor of the
// mark's end pixels by style (1: the ends are not drawn).
TColor SpellMarkColor();
int SpellMarkStyle();
int SpellMarkDivisor(int style);
