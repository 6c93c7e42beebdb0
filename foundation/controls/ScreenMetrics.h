// The monitor that holds the main window and the further interface metrics
// of previews and message boxes.  Start-up measures the monitor (the
// primary one before the main window exists); the main window keeps it
// current when it moves.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

struct TScreenMetrics {
  TRect MonitorRect{0, 0, 1024, 768};
  TRect WorkArea{0, 0, 1024, 768};
  // Underline previews.
  int32_t SingleUnderlineHeight = 1;
  int32_t ThickUnderlineHeight = 2;
  int32_t DottedMarkWidth = 2;
  int32_t DoubleWaveGap = 3;
  // Sizes of the picture wrapping and position samples.
  int32_t WrapSampleSize = 64;
  int32_t PositionSampleWidth = 48;
  int32_t PositionSampleHeight = 64;
};

// Measured from the primary monitor on first use.
TScreenMetrics& ScreenMetrics();
// Measures the monitor of the control's window (the primary one for null).
void MeasureMonitor(const class TControl* control = nullptr);
