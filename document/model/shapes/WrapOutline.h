// Text wrapping around a shape's outline: the wrap polygon turned into the
// band rectangles the layout flows text around, and the outline of a
// picture traced into a wrap polygon.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/shapes/ShapeProps.h"
#include "platform/base/Types.h"

class TBitmap;

// The polygon (1/21600 units, the default square when it has fewer than
// three points) scaled to a shape of the given size in units of 8 twips,
// filled by the winding rule and split into band rectangles, top to bottom
// and left to right; bands of the same edges (or within 4 units and at
// most 4 units high) merged into the band above.  For tight wrapping the
// gaps between two bands side by side are filled too.
std::vector<TRect> MakeWrapBands(const std::vector<TWrapPoint>& polygon, int32_t widthTwips, int32_t heightTwips,
                                 bool tight);

// The wrap polygon as the document window edits it: the polygon (the
// default square when it has fewer than three points) with point
// draggedIndex moved to dragged (1/21600 units), or for a negative index -n
// the dragged point inserted before point n; closed by repeating its first
// point and mapped onto the shape's rectangle (pixels).  Empty unless the
// wrap kind is tight or through.
std::vector<TPoint> GetShapeEditPolygon(const std::vector<TWrapPoint>& polygon, int32_t wrapKind,
                                        const TRect& pixelRect, int32_t draggedIndex, TWrapPoint dragged);

// Traces the outline of the ink (pixels darker than nearly white) of a
// picture into a wrap polygon in 1/21600 units; the default square when the
// outline collapses to two points or fewer.
std::vector<TWrapPoint> TraceBitmapOutline(const TBitmap& bitmap);
