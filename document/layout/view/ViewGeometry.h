// Where a document's pages stand on its window's canvas: pages per row, the
// tops of the page rows, the canvas extent, the estimated places of pages
// not built yet, the scroll ranges, and the document width of the draft
// views.  The state belongs to the document (TDoc::Geometry); the TDoc
// members that compute it live in DocumentGeometry.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class TShape;
class TSharedFont;
class TKerningPairs;

// The document width of the draft views, twips: the margin left of the
// text, the width the content needs (tables and floating shapes included)
// and the text width.
struct TDocWidth {
  int32_t SideMargin;
  int32_t ContentWidth;
  int32_t TextWidth;
};
static_assert(sizeof(TDocWidth) == 12);

// A page's left and right margins (exchanged on odd page indexes when the
// section mirrors them), twips and pixels at the zoom.
struct TPageMargins {
  int32_t Left = 0, Right = 0;
  int32_t LeftPx = 0, RightPx = 0;
};

struct TViewGeometry {
  // The pixel top of every page row; rows past LastRow are stale.
  std::vector<int32_t> RowTops;
  int32_t LastRow = -1;
  int32_t PagesPerRow = 1;
  // 1 when the first page stands alone on the right of the first row.
  int32_t FirstSlotEmpty = 0;
  TSize Canvas{};
  // Canvas rectangles of page slots past the built pages, by page index
  // (entries below the built page count are unused).
  std::vector<TRect> Estimated;
  int32_t LastEstimated = -1;
  TDocWidth Width{};
  bool WidthChanged = false;
  // The scroll ranges the window shows: maximum and page of each bar.
  int32_t HScrollMax = 0, HScrollPage = 0;
  int32_t VScrollMax = 0, VScrollPage = 0;

  // What the window tells the painter (the selected shapes are the
  // document's own list): the first paragraph of the table under the mouse (-1 none), and while a
  // row or column insertion is hovered its kind (1 row, 2 column) and
  // marker square in canvas pixels.
  int32_t TableUnderMouse = -1;
  int32_t InsertHoverKind = 0;
  TRect InsertMarker{};
  // Where the anchor symbol of the selected shapes was last drawn, canvas
  // pixels (empty: none).
  TRect AnchorMarker{};
  // While the selected shapes or their anchor mark are dragged: the
  // paragraph and offset their anchor would go to, where the symbol stands
  // meanwhile (paragraph -1: at the shapes' own anchor).
  int32_t AnchorTargetPar = -1;
  int32_t AnchorTargetOffset = 0;
  // The shape whose wrap points the window edits (nil none; it counts
  // only while it is the one selected shape), and while one of its
  // vertices is dragged, the vertex (-e: a vertex added on edge e, edges
  // numbered from 1; INT32_MIN none) and its point in polygon units.
  TShape* WrapEditShape = nullptr;
  int32_t WrapDragVertex = INT32_MIN;
  TPoint WrapDragPoint{};

  // The paint in progress: the highlight kind being collected, the
  // extra highlight rectangles (frames of highlighted shapes), the update
  // rectangles of a partial repaint and the shapes drawn highlighted.
  bool Painting = false;
  bool Partial = false;
  int HighlightKind = 0;
  std::vector<TRect> ExtraHighlight;
  std::vector<TRect> UpdateRects;
  std::vector<const TShape*> HighlightedShapes;
  // A scheduled repaint: its due tick (the top bit clear).
  uint32_t RepaintDue = 0;
};

// Module values, pixels: the gap between pages and around them, the indent
// of the header and footer labels, and the width of a vertical scroll bar.
int32_t PageGap();
int32_t LabelIndent();
int32_t ScrollBarWidth();
// The size of the anchor symbol of selected shapes, pixels.
constexpr int32_t AnchorSymbolWidth = 14;
constexpr int32_t AnchorSymbolHeight = 16;

// Flags of TDoc::SelectFormatFont: the height at the document's zoom (else
// at 100 %), the kerning pairs loaded, the font of small capitals made,
// super- and subscript reduced to 80 %, the font selected into the
// measuring device context.
constexpr uint32_t sffZoomed = 1, sffKerning = 2, sffSmallCaps = 4, sffReduceScript = 8, sffSelect = 16;
// What TDoc::SelectFormatFont made: the font of the format and its size
// in half-points, the font of the small letters of small capitals (nil
// when none) and its size, and the kerning pairs (nil when none).
struct TFormatFont {
  TSharedFont* Font = nullptr;
  int32_t Size = 0;
  TSharedFont* SmallFont = nullptr;
  int32_t SmallSize = 0;
  TKerningPairs* Pairs = nullptr;
};
