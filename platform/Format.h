// The class library's text formatting: Format with "%s", "%d", "%x",
// "%0:s" style argument indexes, widths and precisions, and the locale's
// number separators.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One argument of Format: an integer or a UTF-8 text.
struct TFormatArg {
  enum TKind { fkInt, fkText };
  TKind Kind = fkInt;
  int64_t Int = 0;
  std::string Text;
  TFormatArg(int v) : Kind(fkInt), Int(v) {}
  TFormatArg(unsigned v) : Kind(fkInt), Int(v) {}
  TFormatArg(long v) : Kind(fkInt), Int(v) {}
  TFormatArg(long long v) : Kind(fkInt), Int(v) {}
  TFormatArg(unsigned long v) : Kind(fkInt), Int(static_cast<int64_t>(v)) {}
  TFormatArg(std::string v) : Kind(fkText), Text(std::move(v)) {}
  TFormatArg(std::string_view v) : Kind(fkText), Text(v) {}
  TFormatArg(const char* v) : Kind(fkText), Text(v ? v : "") {}
  TFormatArg(std::u16string_view v);
  TFormatArg(const std::u16string& v) : TFormatArg(std::u16string_view(v)) {}
};

// Formats like the class library: "%[index:][-][width][.precision]type" with
// the types d, u, x (hexadecimal), s and "%%" for a percent sign.  An index
// picks the argument and the following specifiers go on from there.  A
// specifier without its argument, or whose argument is of the other kind,
// still formats (missing arguments give an empty text, a number given to
// "%s" shows in decimal, a text given to "%d" shows as it is); an unknown
// specifier is copied as it stands.  Nothing throws.
std::string Format(std::string_view fmt, std::initializer_list<TFormatArg> args);
std::string Format(std::string_view fmt, const std::vector<TFormatArg>& args);

// Case-insensitive comparison of UTF-8 texts in any script.
bool AnsiSameText(std::string_view a, std::string_view b);

// The locale's number separators.  Read from the user's locale when first
// asked; tests and the settings may change them.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};
TFormatSettings& FormatSettings();
