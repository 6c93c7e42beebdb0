// Lengths, percentages and colours as OpenDocument attributes write them.
#pragma once
#include <cstdint>
#include <string_view>

// The units a length may carry.  Every other unit, and none, is ouNone.
enum TOdfUnit : uint8_t {
  ouNone = 0,
  ouPoint = 1,
  ouInch = 2,
  ouCentimetre = 3,
  ouPercent = 4,
  ouMillimetre = 5,
  ouPica = 6,
  ouPixel = 7,
};

struct TOdfLength {
  bool Valid = false;  // a number was read
  double Value = 0;
  TOdfUnit Unit = ouNone;
};

// The leading run of digits, "-" and "." read as a decimal number; the
// rest, matched exactly, is the unit.
TOdfLength ParseOdfLength(std::u16string_view text);
// A length in twips, rounded to the nearest and limited to what 32 bits
// hold: points, inches, centimetres, millimetres (56.69 twips each), picas
// and pixels (15 twips each) converted; a percentage or a bare number
// gives the rounded number itself.
int32_t OdfLengthToTwips(const TOdfLength& length);
int32_t OdfLengthToTwips(std::u16string_view text);
// "#rrggbb" as a colour of the document model (red in the low byte);
// automatic when the text holds no hexadecimal number.
int32_t ReadOdfColor(std::u16string_view text);
// A number rounded to the nearest and limited to 32 bits (NaN gives 0).
int32_t RoundOdfNumber(double value);
