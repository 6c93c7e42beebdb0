// Characters entered by their numeric code: a leading "X" reads the code
// as hexadecimal; then "0" takes the byte in the keyboard layout's ANSI
// code page and "00" the UTF-16 code itself; without a prefix the code is
// a character of the OEM code page (437), 1 to 31 its glyphs.  Codes from
// 256 to 65533 are UTF-16 whatever the prefix.
#pragma once
#include <string>

// The character of a code; 0 when the code is not a number or out of range.
char16_t CharForCode(std::string code);
