// The commands that open the customisation dialogs: 642 "Hot Keys", 645
// and 646 "Customize toolbars".
#pragma once

void RegisterCustomizeCommands();
