/*
 * Turns a scheme's slots into fixed-width hexadecimal text and back; a slot's place in the text is
 * its index, so no slot numbers are written.
 */
#include "foundation/settings/ColorScheme.h"

#include "platform/base/SysUtils.h"

#include <cstdio>

namespace {

}  // namespace

std::string ColorSchemeToText(const TColorScheme& scheme) {
  int last = -1;
  // Finding the last set slot first keeps trailing unset slots out: with only slots 0 and 2 set,
  // last is 2 and the text has 24 characters.
  for (int i = 0; i < ColorSchemeSlots; ++i)
    if (scheme.Slots[i] != TColorScheme::NotSet) last = i;
  std::string out;
  char buf[9];
  for (int i = 0; i <= last; ++i) {
    std::snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(scheme.Slots[i]));
    out += buf;
  }
  return out;
}

void ColorSchemeFromText(TColorScheme& scheme, std::string_view text) {
  scheme.Clear();
  const size_t groups = std::min<size_t>(ColorSchemeSlots, text.size() / 8);
  for (size_t i = 0; i < groups; ++i) {
    uint32_t v = 0;
    bool ok = true;
    for (size_t k = 0; k < 8; ++k) {
      const int d = HexDigitValue(text[i * 8 + k]);
      if (d < 0) ok = false;
      v = (v << 4) | uint32_t(d & 15);
    }
    if (ok) scheme.Slots[i] = static_cast<int32_t>(v);
  }
}
