/*
 * Holds one shared set of metrics, filled from the monitor on first use; MeasureMonitor replaces
 * its two rectangles and leaves the other values alone.
 */
#include "foundation/controls/ScreenMetrics.h"

#include "platform/system/SystemInfo.h"

TScreenMetrics& ScreenMetrics() {
  static TScreenMetrics m = [] {
    TScreenMetrics v;
    v.MonitorRect = GetMonitorRect();
    v.WorkArea = GetMonitorWorkArea();
    return v;
  }();
  return m;
}

void MeasureMonitor(const TControl* control) {
  TScreenMetrics& m = ScreenMetrics();
  m.MonitorRect = GetMonitorRect(control);
  m.WorkArea = GetMonitorWorkArea(control);
}
