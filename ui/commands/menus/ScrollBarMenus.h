// The document window's scroll bars open their menus from the menu
// resources "VSCRLBAR" and "HSCRLBAR".
#pragma once

void RegisterScrollBarMenus();
