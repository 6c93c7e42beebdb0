/*
 * Holds the current status bar service behind a pointer that is never null, so callers need no
 * check.
 */
#include "ui/commands/statusbar/StatusBarServices.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

NullStatusBarServices gNullStatusBarServices;
TStatusBarServices* gStatusBarServices = &gNullStatusBarServices;

}  // namespace

KST_SEAM("StatusBarServices", [] { return gStatusBarServices == &gNullStatusBarServices; });

TStatusBarServices& GetStatusBarServices() { return *gStatusBarServices; }

// Keeps only the pointer: the service must outlive its registration, and the replaced one is not
// deleted.
void SetStatusBarServices(TStatusBarServices* services) {
  gStatusBarServices = services ? services : &gNullStatusBarServices;
}
