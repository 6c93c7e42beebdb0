// The pointer tools of the document window, commands 700 to 706: Easy Hand
// (701), Format Brush (702), Magnifying Glass (703), Highlight (704), Font
// color (705) and "Pick new format from document" (706); 700 goes back to
// the normal pointer.  Choosing the tool that is on switches it off.
#pragma once

void RegisterPointerToolCommands();
