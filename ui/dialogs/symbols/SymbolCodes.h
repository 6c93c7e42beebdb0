// The small rules of the symbol window: how codes are written and read, the
// lines of the favourite symbols, the special characters and the names of
// symbol clips.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The code box shows hexadecimal (a bit of the general option flags).
bool SymbolCodesInHex();
void SetSymbolCodesInHex(bool hex);
// "%.4x" (four lower-case digits at least) or "%d".
std::string FormatSymbolCode(int32_t code, bool hex);
// The code of a typed text: hexadecimal digits or a decimal number;
// 0x80000000 when it is not a number.
int32_t ParseSymbolCode(std::string_view text, bool hex);

// A favourite line: a font name, a tab and the decimal code.  A line is
// taken only when it splits at the tab into exactly two parts, the font is
// not empty and the code is from 32 to 65535.
std::string FavouriteSymbolLine(const std::u16string& font, int32_t code);
bool ParseFavouriteSymbolLine(std::string_view line, std::u16string& font, int32_t& code);

// The name of the item of the characters outside every Unicode block.
std::string SymbolSpecialsName();

// The special characters: the glyph shown, the command that inserts the
// character and the text id of the name.
struct TSpecSymbol {
  char16_t Code;
  int32_t Command;
  int32_t NameText;
};
constexpr int SpecSymbolCount = 22;
const TSpecSymbol& SpecSymbol(int index);
std::string SpecSymbolName(int index);

// File names of clips in the Clip Library's "Symbols" folder: a special
// character's name, or "font (#code)"; every character a clip name may not
// hold (path separators, control characters, the rest of the Clip
// Library's set) becomes "_", so that the name stays inside the folder.
std::string SpecialCharacterClipName(std::string_view name);
std::string SymbolClipName(const std::u16string& font, int32_t code);
std::string SafeClipFileName(std::string_view name);
