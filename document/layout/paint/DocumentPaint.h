// The pixel work of a document paint in the service bitmap: blending the
// highlight kinds (the selection and the other highlight sets) over the
// painted text, and greying what lies outside the Spotlight area.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class TServiceBitmap;

// The base colour of a highlight kind: the selection colour for kind 0; for
// kinds 1 to 3 each channel c becomes max(208, c + (255 - c) / 3).
TColor HighlightBaseColor(TColor selection, int kind);
// Blends a highlight kind into the rectangles (clipped to the bitmap), row
// by row: kind 0 every pixel, kind 1 the pixels where (x + y + the view
// origin's x and y) mod 6 is 0 or 1, kinds 2 and 3 those where it is odd.
// A channel p becomes min(255, base + 255 - p) on a dark base (r + g + b
// below 384), else max(0, base - (255 - p) * 2 / 3).
void BlendHighlightRects(TServiceBitmap& bitmap, const std::vector<TRect>& rects, TColor base, int kind);
// Greys every pixel of the clip rectangle's rows (limited to rows when
// given) outside the area: g = (r + g + b) * (6 - level) / 18, or with blur
// the sum S of r + g + b over the 11 pixels centred on it in its row
// (pixels beyond the clip count as white) as g = S * (6 - level) / 198.
void SpotlightDimBitmap(TServiceBitmap& bitmap, const TRect& area, int level, bool blur, const TRect* limit = nullptr);

// The unprintable edges of the default printer (twips: left, top, right,
// bottom) for a page of the size and orientation; false when no printer
// answers.  Pages of a document that clips to the printable area are
// painted without what lies on those edges.
using TPrintableAreaSource = bool (*)(int32_t width, int32_t height, uint8_t orientation, TRect& margins);
void SetPrintableAreaSource(TPrintableAreaSource source);
TPrintableAreaSource PrintableAreaSource();
// The part of a page painted at pixels that a printer with those edges
// prints (the page itself when the edges leave nothing).
TRect PrintablePartOfPage(const TRect& pixels, int32_t widthTwips, int32_t heightTwips, const TRect& margins);
