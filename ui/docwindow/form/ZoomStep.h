// The value record of the zoom step command (206200), which the magnifying
// glass fills: zoom in or out by a step keeping one window point in place.
#pragma once
#include <cstdint>

constexpr int32_t kZoomStepNoPage = static_cast<int32_t>(0x80000000u);

struct TZoomStepRecord {
  uint8_t ZoomIn = 1;
  // The window point that stays in place, relative to the document area's
  // top-left.
  int32_t X = 0, Y = 0;
  // The page under the point (kZoomStepNoPage when none) and the same point
  // in document pixels, relative to that page (to the document without one).
  int32_t Page = kZoomStepNoPage;
  int32_t DocX = 0, DocY = 0;
  // In percent points.
  int32_t Step = 25;
};
