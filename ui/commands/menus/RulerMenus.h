// The rulers' services from the command layer: their menus from the menu
// resources "RULER" and "VRULER", and the commands their double clicks run.
#pragma once

void RegisterRulerServices();
