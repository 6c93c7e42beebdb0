/*
 * Keeps the pointer to the dialogs in use, which is never null: an object that declines every
 * request stands in.
 */
#include "ui/commands/formatting/FormatDialogs.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TFormatDialogs g_none;
TFormatDialogs* g_dialogs = &g_none;

KST_SEAM("FormatDialogs", [] { return g_dialogs == &g_none; });

}  // namespace

TFormatDialogs& GetFormatDialogs() { return *g_dialogs; }
void SetFormatDialogs(TFormatDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }
