/*
 * Keeps the current menu provider as a bare pointer, not owned, so a registered provider must
 * outlive its registration.
 */
#include "ui/docwindow/form/DocContextMenu.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
NullDocContextMenu gNullMenu;
TDocContextMenu* gMenu = &gNullMenu;
}  // namespace

void SetDocContextMenu(TDocContextMenu* menu) { gMenu = menu ? menu : &gNullMenu; }
KST_SEAM("DocContextMenu", [] { return gMenu == &gNullMenu; });
TDocContextMenu& GetDocContextMenu() { return *gMenu; }
