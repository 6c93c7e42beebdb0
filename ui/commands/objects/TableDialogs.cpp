/*
 * Holds one shared pointer to the table dialogs; a null registration falls back to g_none, whose
 * calls do nothing.
 */
#include "ui/commands/objects/TableDialogs.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TTableDialogs g_none;
TTableDialogs* g_dialogs = &g_none;

KST_SEAM("TableDialogs", [] { return g_dialogs == &g_none; });

}  // namespace

TTableDialogs& GetTableDialogs() { return *g_dialogs; }
void SetTableDialogs(TTableDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }
