// Filling the placeholders of an interface text: "%" [index ":"] ["-"]
// [width] ["." precision] type, with the types d (decimal), u (unsigned),
// x (hexadecimal, capitals), e, f, g, n (thousands grouped), m (money),
// p (pointer) and s (text); index, width and precision may be "*" (taken from
// the next argument); "%%" is one "%".
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class TFormatArg {
 public:
  enum TKind { akInteger, akUnsigned, akFloat, akText };
  TFormatArg(int v) : Kind(akInteger), Int(v) {}
  TFormatArg(long v) : Kind(akInteger), Int(v) {}
  TFormatArg(long long v) : Kind(akInteger), Int(v) {}
  TFormatArg(unsigned v) : Kind(akUnsigned), UInt(v) {}
  TFormatArg(unsigned long v) : Kind(akUnsigned), UInt(v) {}
  TFormatArg(unsigned long long v) : Kind(akUnsigned), UInt(v) {}
  TFormatArg(double v) : Kind(akFloat), Float(v) {}
  TFormatArg(const char* v) : Kind(akText), Text(v ? v : "") {}
  TFormatArg(std::string_view v) : Kind(akText), Text(v) {}
  TFormatArg(const std::string& v) : Kind(akText), Text(v) {}

  TKind Kind;
  int64_t Int = 0;
  uint64_t UInt = 0;
  double Float = 0;
  std::string_view Text;
};

// The pattern with its placeholders filled.  Never fails: a placeholder
// without its argument gives nothing, an argument of another kind is shown
// as well as it can be (a number for "%s", a text for "%d"), and anything
// that is not a valid placeholder stays as written.
std::string Format(std::string_view pattern, std::initializer_list<TFormatArg> args);

// The part of a "|"-separated interface text at an index (from 0); "" when
// the text has fewer parts.
std::string TextPart(std::string_view text, size_t index);

// True when two patterns take the same arguments: the same set of argument
// positions, each used as the same kind (integer, floating-point or text).
// A translated pattern is used only when this holds for it and the English
// one.
bool SamePlaceholders(std::string_view a, std::string_view b);
