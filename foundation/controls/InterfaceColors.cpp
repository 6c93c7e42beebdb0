/*
 * Builds a mode's colour set from its surface colour and holds the current set; a light mode
 * changes just Surface and Panel from the struct's defaults.
 */
#include "foundation/controls/InterfaceColors.h"

#include <algorithm>

TInterfaceColors InterfaceColors;

TInterfaceColors MakeInterfaceColors(TColor surface, bool dark) {
  TInterfaceColors c;
  c.Surface = surface & 0xFFFFFF;
  c.Dark = dark;
  auto panelChannel = [dark](uint8_t v) -> uint8_t {
    if (!dark) return static_cast<uint8_t>(v * 9 / 10);
    // A dark channel gains a fifth, at most 48: 100 becomes 120.
    return static_cast<uint8_t>(std::min(255, v + std::min(48, v * 2 / 10)));
  };
  c.Panel = RGBColor(panelChannel(GetRValue(surface)), panelChannel(GetGValue(surface)), panelChannel(GetBValue(surface)));
  if (dark) {
    c.Text = 0xF0F0F0;
    c.Dimmed = 0xC0C0C0;
    c.HighlightText = 0x000000;
    c.Highlight = 0xF7DFC8;
    c.Link = 0xFFC0A0;
    c.HotLink = 0xD0D0FF;
    c.Dimmed2 = 0xC0C0C0;
    c.Frame = 0x606060;
  }
  return c;
}
