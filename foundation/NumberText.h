// Stateless list-number texts used by the number edits: Roman numerals and
// letter numbering.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Upper-case Roman numerals; empty for n <= 0.  1999 gives "MCMXCIX".
std::string RomanNumberText(int32_t n);
// "A" + (n - 1) mod 26 written (n - 1) div 26 + 1 times; empty for n <= 0.
std::string LetterNumberText(int32_t n);
// Upper-case Roman numerals read left to right (a letter before a greater
// one adds the difference); any other character gives def, "" gives 0.
int32_t ParseRomanText(std::string_view text, int32_t def);
