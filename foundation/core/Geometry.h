// Rectangle, region and point helpers shared by painting and hit testing.
#pragma once
#include <cstdint>

#include "platform/graphics/GdiExtras.h"
#include "platform/base/Types.h"

void AddPixelToRegion(int32_t x, int32_t y, TRegion& region);
void AddRectToRegion(const TRect& rect, TRegion& region);
void ExcludeRectFromRegion(const TRect& rect, TRegion& region);
// Clips rect to other; false when the result is empty.  When the width is
// already empty the vertical step is skipped (top and bottom unchanged).
bool IntersectRectInPlace(TRect& rect, const TRect& other);
bool PointsEqual(const TPoint& a, const TPoint& b);
// Whether the point lies within tolerance (Euclidean) of the segment a-b.
bool PointNearSegment(const TPoint& point, const TPoint& a, const TPoint& b, double tolerance);
// From work-area to screen coordinates (window positions are saved so).
TRect WorkspaceToScreenRect(const TRect& rect);
void GetCursorPosition(TPoint& point);
// value x percent / 100, rounded.
int32_t ScalePercent(int32_t value, int32_t percent);
