// The sizes the desktop gives to scroll bars, check marks, drags, the text
// caret, menus and the interface fonts, in pixels as the desktop reports
// them (the program applies its own interface scale).  Needs the
// application object.
#pragma once
#include <cstdint>

struct TDesktopMetrics {
  int32_t VScrollWidth = 17;   // width of a vertical scroll bar
  int32_t HScrollHeight = 17;  // height of a horizontal scroll bar
  int32_t CheckMarkWidth = 15;
  int32_t CheckMarkHeight = 15;
  int32_t DragWidth = 4;  // the pointer moves this far before a drag starts
  int32_t DragHeight = 4;
  int32_t CaretWidth = 1;  // 0 or less when the desktop does not tell
};

TDesktopMetrics GetDesktopMetrics();

// The menu bar and the interface fonts: measuring them reads the toolkit's
// font database, so they are asked for apart, when wanted.
struct TDesktopTextMetrics {
  int32_t MenuBarHeight = 20;
  // Cell heights of the interface fonts.
  int32_t MenuFontHeight = 15;
  int32_t CaptionFontHeight = 15;
  int32_t StatusFontHeight = 15;
  int32_t MessageFontHeight = 15;
};

TDesktopTextMetrics GetDesktopTextMetrics();
