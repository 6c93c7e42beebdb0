/*
 * Does small jobs on regions, rectangles and points, mostly by handing them to the platform's
 * calls. Rectangles exclude their right and bottom edges, which is why a single pixel is one unit
 * wide and high.
 */
#include "foundation/core/Geometry.h"

#include <algorithm>
#include <cmath>

#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"

void AddPixelToRegion(int32_t x, int32_t y, TRegion& region) { region.Unite(Rect(x, y, x + 1, y + 1)); }
void AddRectToRegion(const TRect& rect, TRegion& region) { region.Unite(rect); }
void ExcludeRectFromRegion(const TRect& rect, TRegion& region) { region.Subtract(rect); }

bool IntersectRectInPlace(TRect& rect, const TRect& other) {
  rect.Left = std::max(rect.Left, other.Left);
  rect.Right = std::min(rect.Right, other.Right);
  if (rect.Right <= rect.Left) return false;
  rect.Top = std::max(rect.Top, other.Top);
  rect.Bottom = std::min(rect.Bottom, other.Bottom);
  return rect.Bottom > rect.Top;
}

bool PointsEqual(const TPoint& a, const TPoint& b) { return a.X == b.X && a.Y == b.Y; }

bool PointNearSegment(const TPoint& p, const TPoint& a, const TPoint& b, double tolerance) {
  // Widened before subtracting, so distant 32-bit coordinates cannot overflow.
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  // Point a stays the nearest one when the projection falls before it or the segment has no
  // length.
  double nx = a.X, ny = a.Y;
  if (len2 > 0) {
    // The fraction of the way from a to b: for a (0,0), b (10,0) and p (4,3) it is 0.4, so the
    // nearest point is (4,0) and the distance 3.
    const double u = ((double(p.X) - a.X) * dx + (double(p.Y) - a.Y) * dy) / len2;
    if (u > 1) {
      nx = b.X;
      ny = b.Y;
    } else if (u >= 0) {
      nx = a.X + u * dx;
      ny = a.Y + u * dy;
    }
  }
  return std::hypot(p.X - nx, p.Y - ny) <= tolerance;
}

TRect WorkspaceToScreenRect(const TRect& rect) {
  const TRect& work = ScreenMetrics().WorkArea;
  const TRect& monitor = ScreenMetrics().MonitorRect;
  // With a 40-pixel bar docked at the monitor's top, dy is 40 and a saved top of 0 becomes 40.
  const int32_t dx = work.Left - monitor.Left, dy = work.Top - monitor.Top;
  return Rect(rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy);
}

void GetCursorPosition(TPoint& point) { point = GetCursorPos(); }

int32_t ScalePercent(int32_t value, int32_t percent) { return MulDiv(value, percent, 100); }
