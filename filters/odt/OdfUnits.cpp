/*
 * Turns the text of OpenDocument attributes into twips, whole numbers and document colours. Length
 * text is first split into a number and a unit, and the conversion then multiplies by the unit's
 * factor and rounds through one shared function, so a caller can look at the unit before it
 * converts. No state is kept between calls, and text that cannot be read gives zero or the
 * automatic colour, not an error.
 */
#include "filters/odt/OdfUnits.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "document/model/formats/FormatRecords.h"
#include "foundation/core/NumberFormat.h"

namespace {

struct TUnitName {
  std::u16string_view Name;
  TOdfUnit Unit;
};
constexpr TUnitName kUnits[] = {{u"pt", ouPoint},      {u"in", ouInch}, {u"cm", ouCentimetre}, {u"%", ouPercent},
                                {u"mm", ouMillimetre}, {u"pc", ouPica}, {u"px", ouPixel}};

// Twips per unit.
double TwipsPer(TOdfUnit unit) {
  switch (unit) {
    case ouPoint: return 20.0;
    case ouInch: return 1440.0;
    case ouCentimetre: return 1440.0 / 2.54;
    case ouMillimetre: return 144.0 / 2.54;
    case ouPica: return 240.0;
    case ouPixel: return 15.0;
    // Percentages and bare numbers pass through unscaled, so "94%" gives 94.
    default: return 1.0;
  }
}

}  // namespace

int32_t RoundOdfNumber(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483647.0) return -INT32_MAX;  // never the undefined marker
  return static_cast<int32_t>(r);
}

TOdfLength ParseOdfLength(std::u16string_view text) {
  TOdfLength length;
  // "2.54cm" splits after four characters into 2.54 and "cm", which later converts to 1440 twips.
  size_t n = 0;
  while (n < text.size() && n < 64 && ((text[n] >= u'0' && text[n] <= u'9') || text[n] == u'-' || text[n] == u'.')) ++n;
  std::string number;
  for (size_t i = 0; i < n; ++i) number += static_cast<char>(text[i]);
  if (!number.empty()) {
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() && std::isfinite(value)) {
      length.Valid = true;
      length.Value = value;
    }
  }
  const std::u16string_view unit = text.substr(n);
  for (const TUnitName& u : kUnits)
    if (unit == u.Name) length.Unit = u.Unit;
  return length;
}

int32_t OdfLengthToTwips(const TOdfLength& length) {
  if (!length.Valid) return 0;
  return RoundOdfNumber(length.Value * TwipsPer(length.Unit));
}

int32_t OdfLengthToTwips(std::u16string_view text) { return OdfLengthToTwips(ParseOdfLength(text)); }

int32_t ReadOdfColor(std::u16string_view text) {
  if (text.size() < 2) return AutoColor;
  std::string hex;
  for (char16_t c : text.substr(1, 8)) hex += c < 128 ? static_cast<char>(c) : '?';
  const int32_t rgb = ParseHex(hex);
  if (rgb == int32_t(0x80000000) || hex.empty()) return AutoColor;
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return AutoColor;
  // Red and blue change places and green stays: "#ff8000" is read as 0xFF8000 and returned as
  // 0x0080FF.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
