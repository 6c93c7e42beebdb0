// Where floating shapes stand and how text goes around them: the placement
// of a shape on its page from its position properties and back, the wrap
// rectangle, the selection handles and resizing by a handle.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TShapeProps;

// What placement needs of the page and of the boxes around the anchor, all
// in twips.  Margins are those of the page side (left and right already
// exchanged on mirrored pages).
struct TPlacementFrame {
  int32_t PageWidth = 0, PageHeight = 0;
  int32_t MarginLeft = 0, MarginRight = 0;
  // The body top (the larger of the top margin and the header's bottom)
  // and the body's bottom margin; the section's own top and bottom margins.
  int32_t BodyTop = 0, BodyBottom = 0;
  int32_t MarginTop = 0, MarginBottom = 0;
  int32_t PageIndex = 0;
  bool InTable = false;
  bool DraftView = false;
  // The anchor lies in a header or footer area (a footer area).
  bool HeaderFooterArea = false;
  bool FooterArea = false;
  // The layout box of the anchor: its inner width and inner margins, and
  // the sum of the offsets of every box from it up to the page.
  int32_t BoxInnerWidth = 0;
  int32_t BoxInnerLeft = 0, BoxInnerTop = 0;
  int32_t BoxOffsetX = 0, BoxOffsetY = 0;
  // The anchor line's y in its paragraph, and the top of the anchor's box
  // (for shapes centred on the anchor).
  int32_t AnchorLineY = 0;
  int32_t AnchorBoxTop = 0;
  // Indents of the anchor paragraph.
  int32_t LeftIndent = 0, RightIndent = 0;
  // The column's left and right edge (draft views).
  int32_t ColumnLeft = 0, ColumnRight = 0;
};

// The references a shape is placed by after the page and view are taken
// into account (references 6 and 7 mapped, tables and draft views).
struct TPlacementRefs {
  int32_t PosH = 0, PosV = 0;
  int32_t RelH = 0, RelV = 0;
  // Draft views: the alignment chosen (1 left, 2 centre, 3 right), else 0.
  uint8_t ResolvedAlignment = 0;
};
TPlacementRefs ResolvePlacementRefs(const TRect& source, const TPlacementFrame& frame, const TShapeProps& props);

// The rectangle on the page of a shape whose stored offsets and size are
// source.
TRect ResolveShapePosition(const TRect& source, const TPlacementFrame& frame, const TShapeProps& props,
                           uint8_t* resolvedAlignment = nullptr);
// The inverse for the offset parts: a rectangle on the page back to the
// offsets stored for the shape's references (horizontal and vertical
// references 3 are stored as 2; in tables both become 2).
TRect StoreShapePosition(const TRect& placed, const TPlacementFrame& frame, TShapeProps& props);

// The rectangle text keeps out of, for the effective wrap kind: widened by
// the wrap distances, spanning the area for top and bottom, opened to the
// area's edge on the side without text.
TRect GetShapeWrapRect(const TRect& rect, int32_t areaWidth, int32_t wrapKind, const TShapeProps& props);

// Selection handles: numbered 1 top-left to 8 bottom-right; the corners
// always, the middles of the top and bottom when the rectangle is three
// handles wide, of the sides when it is three handles high.
constexpr int32_t ShapeHandleSize = 8;
struct TShapeHandles {
  uint32_t Mask = 0;   // bit n for handle n
  TRect Squares[9]{};  // by handle number; 0 unused
};
TShapeHandles GetShapeHandles(const TRect& pixelRect);

// The rectangle a drag of a handle gives: the dragged width and height
// over the rectangle's give the factors (the larger for both on a corner
// with a locked aspect); each side at least 72 twips.
TRect GetResizedShapeRect(const TRect& rect, int32_t handle, int32_t newWidth, int32_t newHeight, bool lockAspect);
