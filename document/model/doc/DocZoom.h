// What the unit conversions of the layout read of a document: its two zoom
// percentages and whether it is measuring a line zoomed for the screen.
// The document class derives from it, so a document pointer converts to it.
#pragma once
#include <cstdint>

struct TDocZoom {
  // The zoom and the second zoom in percent (100 for an unzoomed view).
  int32_t Zoom = 100;
  int32_t SecondZoom = 100;
  // Set only while the painter re-measures one line at the zoom.
  bool ZoomedMeasuring = false;
  // Set only while an existing line is measured again: the line breaker
  // then measures its characters without breaking.
  bool FixedMeasuring = false;
};
