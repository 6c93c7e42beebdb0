// Regions (sets of pixels made of rectangles), smooth bitmap resizing and
// the pointer position.
#pragma once
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/base/Types.h"

class TRegion {
 public:
  TRegion();
  explicit TRegion(const TRect& r);
  ~TRegion();
  TRegion(const TRegion& other);
  TRegion& operator=(const TRegion& other);
  void Unite(const TRect& r);
  void Subtract(const TRect& r);
  bool Contains(int32_t x, int32_t y) const;
  bool Empty() const;
  TRect BoundingRect() const;
  // The region as non-overlapping rectangles.
  std::vector<TRect> Rects() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The bitmap resized to width x height with smooth (filtered) scaling.
TBitmap SmoothResizeBitmap(const TBitmap& source, int32_t width, int32_t height);

// The mouse pointer in screen coordinates.
TPoint GetCursorPos();
