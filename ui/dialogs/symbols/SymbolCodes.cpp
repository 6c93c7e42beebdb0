/*
 * Turns symbol codes into text and back for the code box, the stored favourites and the clip file
 * names, and holds the table of special characters. A favourite line goes through the same decimal
 * parser as the code box and then a narrower range check. Both clip name builders end in the same
 * replacement of forbidden characters. The base of the code box is not kept here but as a bit of
 * the general options.
 */
#include "ui/dialogs/symbols/SymbolCodes.h"

#include <cstdio>

#include "foundation/TextIds.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr uint32_t kHexCodesFlag = 0x100000;

// The command ids are those of the insert commands of the edit family.
constexpr TSpecSymbol kSpecSymbols[SpecSymbolCount] = {
    {u'\u2014', 3011, txtSpecLongDash},
    {u'\u2013', 3012, txtSpecShortDash},
    {u'-', 3008, txtSpecNbHyphen},
    {u'-', 3009, txtSpecOptHyphen},
    {u' ', 3007, txtSpecNbSpace},
    {u' ', 3025, txtSpecEmSpace},
    {u' ', 3026, txtSpecEnSpace},
    {u' ', 3027, txtSpecQuarterEmSpace},
    {u'\u00A9', 3004, txtSpecCopyright},
    {u'\u00AE', 3005, txtSpecRegistered},
    {u'\u2122', 3006, txtSpecTrademark},
    {u'\u00A7', 3023, txtSpecSection},
    {u'\u00B6', 3024, txtSpecParagraph},
    {u'\u2026', 3010, txtSpecDots},
    {u'\u2018', 3014, txtSpecLeftQuote},
    {u'\u2019', 3015, txtSpecRightQuote},
    {u'\u201C', 3016, txtSpecLeftDoubleQuote},
    {u'\u201D', 3017, txtSpecRightDoubleQuote},
    {u'\u00AB', 3018, txtSpecLeftFrenchQuote},
    {u'\u00BB', 3019, txtSpecRightFrenchQuote},
    {u'\u201E', 3020, txtSpecLeftGermanQuote},
    {u'\u201C', 3021, txtSpecRightGermanQuote},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool SymbolCodesInHex() { return (GeneralOptions.Flags & kHexCodesFlag) != 0; }

void SetSymbolCodesInHex(bool hex) {
  if (hex)
    GeneralOptions.Flags |= kHexCodesFlag;
  else
    GeneralOptions.Flags &= ~kHexCodesFlag;
}

// Hexadecimal is padded to four digits and decimal is not: 169 gives "00a9" or "169".
std::string FormatSymbolCode(int32_t code, bool hex) {
  char text[16];
  std::snprintf(text, sizeof text, hex ? "%.4x" : "%d", hex ? static_cast<unsigned>(code) : code);
  return text;
}

int32_t ParseSymbolCode(std::string_view text, bool hex) {
  constexpr int32_t bad = static_cast<int32_t>(0x80000000);
  text = Trim(text);
  if (text.empty()) return bad;
  if (hex) {
    for (char c : text)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return bad;
    return ParseHex(text);
  }
  // Nine digits give 999999999 at most, so the sum below cannot overflow an int32_t. Leading zeros
  // count towards the nine.
  if (text.size() > 9) return bad;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return bad;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string FavouriteSymbolLine(const std::u16string& font, int32_t code) {
  return Utf16ToUtf8(font) + "\t" + std::to_string(code);
}

bool ParseFavouriteSymbolLine(std::string_view line, std::u16string& font, int32_t& code) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos) return false;
  if (tab == 0) return false;
  const int32_t value = ParseSymbolCode(line.substr(tab + 1), false);
  // The parser's 0x80000000 for a bad number is negative, so this check refuses it too. The
  // outputs are written after the last check: a refused line leaves font and code as they were.
  if (value < 32 || value > 65535) return false;
  font = Utf8ToUtf16(line.substr(0, tab));
  code = value;
  return true;
}

std::string SymbolSpecialsName() { return Txt(txtSymbolSpecials); }

const TSpecSymbol& SpecSymbol(int index) { return kSpecSymbols[index]; }
std::string SpecSymbolName(int index) { return Txt(static_cast<uint16_t>(kSpecSymbols[index].NameText)); }

std::string SafeClipFileName(std::string_view name) {
  // The characters the Clip Library refuses in a clip name.
  static constexpr std::string_view forbidden = "\"*/:<>?[\\]{|}";
  // Works byte by byte. The unsigned cast keeps the bytes of UTF-8 sequences, 128 and above, from
  // counting as control characters where char is signed.
  std::string out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos) c = '_';
  return out;
}

std::string SpecialCharacterClipName(std::string_view name) { return SafeClipFileName(std::string(name) + ".rtf"); }

std::string SymbolClipName(const std::u16string& font, int32_t code) {
  char number[24];
  // The code is padded to five digits: 169 in Arial gives "Arial (#00169).rtf".
  std::snprintf(number, sizeof number, " (#%.5d)", code);
  return SafeClipFileName(Utf16ToUtf8(font) + number + ".rtf");
}
