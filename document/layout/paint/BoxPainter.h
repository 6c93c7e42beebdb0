// Painting one page tree: cell shading and selection, the lines of every
// line box, table borders and gridlines, note separators, column rules and
// the page view's margin shading and text boundaries.  The paint-pass byte
// of the document says which layers a call paints (see LinePainter.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

class TBox;
class TCanvas;
class TCompoundFragment;
class TDoc;
class TPage;

// Paints a box with its top-left corner at (x, y) device pixels.  With a
// fragment (a partial repaint) only the lines its ranges meet are painted,
// with up to four lines before and after each, and the bands of those lines
// go to the document's update rectangles; a page whose shapes lie behind
// the text or are drawn as selected paints whole.
void PaintBox(TBox& box, TCanvas& dc, int32_t x, int32_t y, const TCompoundFragment* fragment);

// View option flags the box painter reads: gridlines (0x04), white space
// hidden (0x08), text boundaries (0x20).
constexpr uint32_t vfGridlines = 0x04;
constexpr uint32_t vfHideWhiteSpace = 0x08;
constexpr uint32_t vfTextBoundaries = 0x20;

// The cell's left and right edges in twips (the previous entry's right edge
// or the row's left, and its own); (0x3fffffff, 0x3fffffff) for a row end.
TPoint GetCellXBounds(const TBox& cell);

// Paints a whole page into a bitmap canvas at (x, y): the page colour, then
// the page's tree with every pass.  For tools and previews of pages.
void PaintPageAt(TPage& page, TCanvas& dc, int32_t x, int32_t y);

// The label of a page's header (footer) area while headers and footers are
// edited: "Header", or the first-page, odd-page or even-page kind, with the
// section's number when the document has several; sameAsPrevious tells
// whether the area shows an earlier section's container.
std::string HeaderFooterLabel(TPage& page, bool footer, bool& sameAsPrevious);
