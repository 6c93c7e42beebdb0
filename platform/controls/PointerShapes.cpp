#include "platform/controls/PointerShapes.h"

#include <QCursor>
#include <QWidget>

#include "platform/controls/Controls.h"
#include "platform/qt/Host.h"

namespace {

Qt::CursorShape ShapeOf(int32_t shape) {
  switch (shape) {
    case 2: return Qt::SizeBDiagCursor;
    case 3: return Qt::SizeVerCursor;
    case 4: return Qt::SizeFDiagCursor;
    case 5: return Qt::SizeHorCursor;
    case 6: return Qt::WaitCursor;
    case 7:
    case 62: return Qt::ForbiddenCursor;  // a wrap point that Ctrl+click removes
    case 8: return Qt::PointingHandCursor;
    case 9:
    case 10:
    case 57: return Qt::IBeamCursor;
    case 19: return Qt::ClosedHandCursor;
    case 18: return Qt::OpenHandCursor;
    case 54: return Qt::SplitVCursor;    // a row's bottom border
    case 55: return Qt::SplitHCursor;    // a column border
    case 56:                             // a table's move handle
    case 58:                             // a shape to pick up
    case 59: return Qt::SizeAllCursor;   // a shape being moved
    case 60: return Qt::DragLinkCursor;  // an anchor being moved
    case 61:
    case 63: return Qt::CrossCursor;  // a wrap polygon's edge and vertex
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

void SetPointerShape(TControl& control, int32_t shape) {
  TWidgetHost* host = control.Host();
  if (!host || !host->Widget) return;
  if (shape <= 0)
    host->Widget->unsetCursor();
  else
    host->Widget->setCursor(ShapeOf(shape));
}
