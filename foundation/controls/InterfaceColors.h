// The colours the program's own controls paint with.  The colour mode
// recomputes them whenever a mode is applied; until then they hold the
// values of the light mode.
#pragma once
#include "platform/base/Types.h"

struct TInterfaceColors {
  TColor Surface = 0xFFFFFF;        // the interface colour of the mode
  TColor Text = 0x000000;
  TColor Dimmed = 0x808080;
  TColor HighlightText = 0xFFFFFF;
  TColor Highlight = 0xFF902A;
  TColor Link = 0xFF0000;
  TColor HotLink = 0x0000FF;
  TColor Dimmed2 = 0x808080;
  TColor Panel = 0xE5E5E5;          // the surface slightly darkened (lightened when dark)
  TColor Frame = 0xA0A0A0;          // the frame brush of the mode
  bool Dark = false;
};

// The colours of a light or dark mode with the given surface colour.
TInterfaceColors MakeInterfaceColors(TColor surface, bool dark);

extern TInterfaceColors InterfaceColors;
