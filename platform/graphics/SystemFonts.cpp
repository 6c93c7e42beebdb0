#include "platform/graphics/SystemFonts.h"

#include <cmath>
#include <cstdlib>

#include "platform/system/SystemInfo.h"

TSystemFontInfo SystemMessageFont() {
  // The same font as the message boxes, in points.
  const TFontSpec f = GetMessageFont();
  TSystemFontInfo info;
  info.FaceName = f.Name;
  const int32_t dpi = GetScreenDpi();
  info.PointSize = static_cast<int32_t>(std::lround(std::abs(f.Height) * 72.0 / (dpi > 0 ? dpi : 96)));
  if (info.PointSize <= 0) info.PointSize = 9;
  return info;
}
