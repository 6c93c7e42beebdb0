// Formats described in words: the defined properties of a character and a
// paragraph format as one line of short items ("font: Arial, bold, left
// indent: 1.27 cm"), for the reveal-formatting pane and its hints, the
// description of what a search looks for and the description of a style.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct TCharFormat;
struct TParFormat;

// Options of DescribeFormat.
constexpr uint32_t dfDefaultFont = 1;    // an undefined font or size is the document default's
constexpr uint32_t dfNegatives = 2;      // absent states are named too ("not strike", "no tab stops")
constexpr uint32_t dfSwatches = 4;       // colour names carry the hypertext colour-swatch mark
constexpr uint32_t dfNoBreakSpaces = 8;  // names and measurements do not break across lines

// The items of every defined property of the records given (either may be
// nil), joined by the separator; empty when nothing is defined.
std::string DescribeFormat(const TCharFormat* charFormat, const TParFormat* parFormat, std::string_view separator,
                           uint32_t options);
