/*
 * Keeps one replaceable callback that opens a scroll bar's menu; the function-local static is
 * constructed on first use, whatever the static initialisation order.
 */
#include "ui/docwindow/form/ScrollBarMenus.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
TScrollBarMenuShower& Shower() {
  static TScrollBarMenuShower shower;
  return shower;
}
}  // namespace

void SetScrollBarMenuShower(TScrollBarMenuShower shower) { Shower() = std::move(shower); }
KST_SEAM("ScrollBarMenus", [] { return !Shower(); });

bool ShowScrollBarMenu(bool vertical, TPoint screen) {
  if (!Shower()) return false;
  Shower()(vertical, screen);
  return true;
}
