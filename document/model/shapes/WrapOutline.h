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

// Traces the outline of the ink (pixels darker than nearly white) of a
// picture into a wrap polygon in 1/21600 units; the default square when the
// outline collapses to two points or fewer.
std::vector<TWrapPoint> TraceBitmapOutline(const TBitmap& bitmap);
