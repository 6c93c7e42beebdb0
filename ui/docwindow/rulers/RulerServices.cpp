/*
 * Keeps one unowned pointer to the rulers' command services, which points at a do-nothing object
 * until another is set.
 */
#include "ui/docwindow/rulers/RulerServices.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TRulerServices g_null;
TRulerServices* g_services = &g_null;

}  // namespace

void SetRulerServices(TRulerServices* services) { g_services = services ? services : &g_null; }
TRulerServices& GetRulerServices() { return *g_services; }
KST_SEAM("RulerServices", [] { return g_services == &g_null; });
