/*
 * Swaps the hyperlink services behind one pointer; a reference fetched before a swap still means
 * the old object, so fetch it anew.
 */
#include "foundation/seams/HyperlinkServices.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullHyperlinkServices g_null;
THyperlinkServices* g_services = &g_null;
}  // namespace

void RegisterHyperlinkServices(THyperlinkServices* services) { g_services = services ? services : &g_null; }
KST_SEAM("HyperlinkServices", [] { return g_services == &g_null; });
THyperlinkServices& GetHyperlinkServices() { return *g_services; }
