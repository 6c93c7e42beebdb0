/*
 * Converts colours between TColor values and HTML or CSS text, and maps CSS underline keywords to
 * numeric kinds. For output, ColorToCss prefers a basic colour name and falls back to the hex form
 * of ColorToHexText. For input, ParseCssColor tries a hex value, then rgb(), then the table of
 * names. The two parsers report no failure: text they cannot read leaves the caller's variable as
 * it was, so the caller must give it a value first. The tables are constant, so the functions can
 * be called in any order.
 */
#include "filters/html/HtmlColors.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "foundation/core/NumberFormat.h"
#include "foundation/core/SystemCalls.h"

namespace {

struct TNamedColor {
  // Red is in the lowest byte and blue in the third, the reverse of CSS hex notation: "red" is
  // 0x0000FF and "blue" is 0xFF0000.
  TColor Value;
  const char* Name;
};

// The basic colours of HTML, searched in this order.
constexpr TNamedColor kBasicColors[] = {
    {0x000000, "black"},  {0x008000, "green"}, {0xC0C0C0, "silver"},  {0x00FF00, "lime"},
    {0x808080, "gray"},   {0x008080, "olive"}, {0xFFFFFF, "white"},   {0x00FFFF, "yellow"},
    {0x000080, "maroon"}, {0x800000, "navy"},  {0x0000FF, "red"},     {0xFF0000, "blue"},
    {0x800080, "purple"}, {0x808000, "teal"},  {0xFF00FF, "fuchsia"}, {0xFFFF00, "aqua"},
};

// The extended colour keywords of CSS in their "gray" spellings, less
// darkgoldenrod, in alphabetical order.
constexpr TNamedColor kNamedColors[] = {
    {0x00FFF8F0, "aliceblue"},
    {0x00D7EBFA, "antiquewhite"},
    {0x00FFFF00, "aqua"},
    {0x00D4FF7F, "aquamarine"},
    {0x00FFFFF0, "azure"},
    {0x00DCF5F5, "beige"},
    {0x00C4E4FF, "bisque"},
    {0x00000000, "black"},
    {0x00CDEBFF, "blanchedalmond"},
    {0x00FF0000, "blue"},
    {0x00E22B8A, "blueviolet"},
    {0x002A2AA5, "brown"},
    {0x0087B8DE, "burlywood"},
    {0x00A09E5F, "cadetblue"},
    {0x0000FF7F, "chartreuse"},
    {0x001E69D2, "chocolate"},
    {0x00507FFF, "coral"},
    {0x00ED9564, "cornflowerblue"},
    {0x00DCF8FF, "cornsilk"},
    {0x003C14DC, "crimson"},
    {0x00FFFF00, "cyan"},
    {0x008B0000, "darkblue"},
    {0x008B8B00, "darkcyan"},
    {0x00A9A9A9, "darkgray"},
    {0x00006400, "darkgreen"},
    {0x006BB7BD, "darkkhaki"},
    {0x008B008B, "darkmagenta"},
    {0x002F6B55, "darkolivegreen"},
    {0x00008CFF, "darkorange"},
    {0x00CC3299, "darkorchid"},
    {0x0000008B, "darkred"},
    {0x007A96E9, "darksalmon"},
    {0x008FBC8F, "darkseagreen"},
    {0x008B3D48, "darkslateblue"},
    {0x004F4F2F, "darkslategray"},
    {0x00D1CE00, "darkturquoise"},
    {0x00D30094, "darkviolet"},
    {0x009314FF, "deeppink"},
    {0x00FFBF00, "deepskyblue"},
    {0x00696969, "dimgray"},
    {0x00FF901E, "dodgerblue"},
    {0x002222B2, "firebrick"},
    {0x00F0FAFF, "floralwhite"},
    {0x00228B22, "forestgreen"},
    {0x00FF00FF, "fuchsia"},
    {0x00DCDCDC, "gainsboro"},
    {0x00FFF8F8, "ghostwhite"},
    {0x0000D7FF, "gold"},
    {0x0020A5DA, "goldenrod"},
    {0x00808080, "gray"},
    {0x00008000, "green"},
    {0x002FFFAD, "greenyellow"},
    {0x00F0FFF0, "honeydew"},
    {0x00B469FF, "hotpink"},
    {0x005C5CCD, "indianred"},
    {0x0082004B, "indigo"},
    {0x00F0FFFF, "ivory"},
    {0x008CE6F0, "khaki"},
    {0x00FAE6E6, "lavender"},
    {0x00F5F0FF, "lavenderblush"},
    {0x0000FC7C, "lawngreen"},
    {0x00CDFAFF, "lemonchiffon"},
    {0x00E6D8AD, "lightblue"},
    {0x008080F0, "lightcoral"},
    {0x00FFFFE0, "lightcyan"},
    {0x00D2FAFA, "lightgoldenrodyellow"},
    {0x00D3D3D3, "lightgray"},
    {0x0090EE90, "lightgreen"},
    {0x00C1B6FF, "lightpink"},
    {0x007AA0FF, "lightsalmon"},
    {0x00AAB220, "lightseagreen"},
    {0x00FACE87, "lightskyblue"},
    {0x00998877, "lightslategray"},
    {0x00DEC4B0, "lightsteelblue"},
    {0x00E0FFFF, "lightyellow"},
    {0x0000FF00, "lime"},
    {0x0032CD32, "limegreen"},
    {0x00E6F0FA, "linen"},
    {0x00FF00FF, "magenta"},
    {0x00000080, "maroon"},
    {0x00AACD66, "mediumaquamarine"},
    {0x00CD0000, "mediumblue"},
    {0x00D355BA, "mediumorchid"},
    {0x00DB7093, "mediumpurple"},
    {0x0071B33C, "mediumseagreen"},
    {0x00EE687B, "mediumslateblue"},
    {0x009AFA00, "mediumspringgreen"},
    {0x00CCD148, "mediumturquoise"},
    {0x008515C7, "mediumvioletred"},
    {0x00701919, "midnightblue"},
    {0x00FAFFF5, "mintcream"},
    {0x00E1E4FF, "mistyrose"},
    {0x00B5E4FF, "moccasin"},
    {0x00ADDEFF, "navajowhite"},
    {0x00800000, "navy"},
    {0x00E6F5FD, "oldlace"},
    {0x00008080, "olive"},
    {0x00238E6B, "olivedrab"},
    {0x0000A5FF, "orange"},
    {0x000045FF, "orangered"},
    {0x00D670DA, "orchid"},
    {0x00AAE8EE, "palegoldenrod"},
    {0x0098FB98, "palegreen"},
    {0x00EEEEAF, "paleturquoise"},
    {0x009370DB, "palevioletred"},
    {0x00D5EFFF, "papayawhip"},
    {0x00B9DAFF, "peachpuff"},
    {0x003F85CD, "peru"},
    {0x00CBC0FF, "pink"},
    {0x00DDA0DD, "plum"},
    {0x00E6E0B0, "powderblue"},
    {0x00800080, "purple"},
    {0x000000FF, "red"},
    {0x008F8FBC, "rosybrown"},
    {0x00E16941, "royalblue"},
    {0x0013458B, "saddlebrown"},
    {0x007280FA, "salmon"},
    {0x0060A4F4, "sandybrown"},
    {0x00578B2E, "seagreen"},
    {0x00EEF5FF, "seashell"},
    {0x002D52A0, "sienna"},
    {0x00C0C0C0, "silver"},
    {0x00EBCE87, "skyblue"},
    {0x00CD5A6A, "slateblue"},
    {0x00908070, "slategray"},
    {0x00FAFAFF, "snow"},
    {0x007FFF00, "springgreen"},
    {0x00B48246, "steelblue"},
    {0x008CB4D2, "tan"},
    {0x00808000, "teal"},
    {0x00D8BFD8, "thistle"},
    {0x004763FF, "tomato"},
    {0x00D0E040, "turquoise"},
    {0x00EE82EE, "violet"},
    {0x00B3DEF5, "wheat"},
    {0x00FFFFFF, "white"},
    {0x00F5F5F5, "whitesmoke"},
    {0x0000FFFF, "yellow"},
    {0x0032CD9A, "yellowgreen"},
};
// Fails the build when a row is added or lost by accident; change the number together with the
// table.
static_assert(sizeof(kNamedColors) / sizeof(kNamedColors[0]) == 139);

struct TUnderlineStyle {
  const char* Keyword;
  uint8_t Kind;
};
constexpr TUnderlineStyle kUnderlineStyles[] = {
    {"dashed", 7}, {"double", 3}, {"dotted", 4}, {"solid", 1}, {"wavy", 11},
};

// A decimal integer with an optional sign; -1 when unreadable.
int32_t ReadInt(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  // Either sign is consumed, but only a minus sets the flag, so "+5" reads as 5.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Reached by empty text and by a sign with no digits after it.
  if (i == s.size()) return -1;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
    // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
    if (v > INT32_MAX) return -1;
  }
  // The text "-1" gives the same result as unreadable text. ParseCssColor does not need to tell
  // them apart, as it refuses every negative number.
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace

std::string ColorToHexText(TColor color) {
  // Exactly fits "#", six hex digits and the terminating zero.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
  return buffer;
}

// Only the basic names are written. The value 0x00507FFF, which ParseCssColor knows as "coral",
// comes out as "#ff7f50".
std::string ColorToCss(TColor color) {
  for (const TNamedColor& c : kBasicColors)
    if (c.Value == color) return c.Name;
  return ColorToHexText(color);
}

void ParseCssColor(std::string_view text, TColor& color) {
  // Needs at least six characters after the "#". A short form such as "#fff" falls through to the
  // name table, matches nothing and leaves the colour alone.
  if (text.size() > 6 && text[0] == '#') {
    const int32_t v = ParseHex(text.substr(1));
    // This value is taken as the sign that the digits could not be read.
    if (v == static_cast<int32_t>(0x80000000)) return;
    // CSS puts red first, so the highest of the three bytes is red: "#ff7f50" gives 255, 127 and
    // 80, stored as 0x00507FFF.
    color = MakeRGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    return;
  }
  // Ten characters is the shortest complete form, as in "rgb(1,2,3)". The prefix must be in lower
  // case.
  if (text.size() > 9 && text.substr(0, 4) == "rgb(" && text.back() == ')') {
    // The parts below are views into this string, so it must stay alive and unchanged until they
    // have been read.
    std::string inner;
    for (char c : text.substr(4, text.size() - 5))
      if (c != ' ') inner.push_back(c);
    std::vector<std::string_view> parts;
    std::string_view rest = inner;
    for (;;) {
      const size_t comma = rest.find(',');
      // Without a further comma the length is npos, which takes the rest of the text. Nothing
      // between two commas yields an empty part, which ReadInt refuses.
      parts.push_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (parts.size() != 3) return;
    // A component stays -1 unless a value from 0 to 255 is read for it.
    int32_t rgb[3] = {-1, -1, -1};
    for (int i = 2; i >= 0; --i) {
      std::string_view part = parts[i];
      const bool percent = !part.empty() && part.back() == '%';
      if (percent) part.remove_suffix(1);
      int32_t n = ReadInt(part);
      // Percentages above 100 are capped, while plain numbers above 255 are refused: "150%" gives
      // 255 and "20%" gives 51, but "300" leaves the component at -1.
      if (percent && n >= 0) n = MulDiv(255, std::min(n, 100), 100);
      if (n >= 0 && n <= 255) rgb[i] = n;
    }
    // One bad component rejects the whole colour, so the caller never gets a partly changed value.
    if (rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0) return;
    color = MakeRGB(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
    return;
  }
  // Names must match exactly, including case, so "Red" is not found. No name occurs twice, so the
  // direction of the search does not affect the result.
  for (size_t i = std::size(kNamedColors); i-- > 0;)
    if (text == kNamedColors[i].Name) {
      color = kNamedColors[i].Value;
      return;
    }
}

// Compares the whole text with each keyword, case included: "wavy" stores 11, while "Wavy" or
// "wavy red" changes nothing.
void ParseCssUnderlineStyle(std::string_view text, uint8_t& kind) {
  for (size_t i = std::size(kUnderlineStyles); i-- > 0;)
    if (text == kUnderlineStyles[i].Keyword) {
      kind = kUnderlineStyles[i].Kind;
      return;
    }
}
