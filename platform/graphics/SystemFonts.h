// The system's interface fonts.
#pragma once
#include <cstdint>
#include <string>

struct TSystemFontInfo {
  std::string FaceName;  // UTF-8
  int32_t PointSize = 9;
};

// The font the system uses for message boxes and dialogs.
TSystemFontInfo SystemMessageFont();
