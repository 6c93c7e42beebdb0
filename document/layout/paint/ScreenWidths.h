// The screen widths of a paragraph's characters.  Layout positions are
// computed with fonts at 16 times their size and do not match what the
// screen draws at the zoom; each line is therefore measured again at the
// zoom, and every width is nudged by a pixel where needed so that the drawn
// text stays within about a pixel of its layout position.  The widths live
// in the paragraph, keyed by the zoom.
#pragma once
#include <cstdint>

class TDoc;
class TLine;
class TPar;

// Lines of plain characters are measured at the zoom without the line
// breaker (on by default); off, every line goes through the breaker, which
// gives the same widths (tests compare the two).
void SetPlainScreenMeasuring(bool on);
// The zoom key of the cached widths: zoom | (second zoom << 16).
int32_t ScreenZoomKey(const TDoc& doc);
// Makes the line's screen widths valid (nothing when they are).
void FitScreenWidths(TLine& line);
// The x of the line's start in pixels at the zoom, to which GetCharX adds
// the fitted widths; 0 without x positions.
int32_t LineStartPixel(const TLine& line);
// Frees the paragraph's widths; its lines are measured again when painted.
void FreeScreenWidths(TPar& par);
// The fitted width in pixels at the zoom of character n of the line (made
// valid first).
int32_t ScreenWidthOf(TLine& line, int32_t n);
// The fitted widths of characters first .. first + count - 1 of the line into
// out, as ScreenWidthOf gives them one at a time (the widths made valid once).
void ScreenWidthsOf(TLine& line, int32_t first, int32_t count, int32_t* out);
