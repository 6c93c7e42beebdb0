// Conversions between numbers and text shared by list numbering, field
// results, number edits, the settings file and statistics.  Texts are UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The integer with its thousands grouped by a space: 1234567 gives
// "1 234 567".
std::string FormatNumberGrouped(int64_t n);

// Multi-line setting values: "||" stands for a line break (CR LF).  In a
// run of three bars the last two form the pair.
std::string PipesToLineBreaks(std::string_view text);
std::u16string PipesToLineBreaksW(std::u16string_view text);
std::string LineBreaksToPipes(std::string_view text);
std::u16string LineBreaksToPipesW(std::u16string_view text);

// At most 8 hexadecimal digits, read from the right up to the first other
// character; 0x80000000 for an empty or too long text and for a value with
// its top bit set.
int32_t ParseHex(std::string_view text);

// "A" .. "Z", then "AA", "BB", ...; empty for n <= 0.
std::string LetterNumber(int32_t n);
// Upper-case Roman numerals; empty for n <= 0.
std::string RomanNumber(int32_t n);
// Upper-case Roman numerals (no check of the form); the default for any
// other character, 0 for an empty text.
int32_t ParseRoman(std::string_view text, int32_t defaultValue);

// Languages are primary language numbers (the low 10 bits of a language
// id): 3 Catalan, 5 Czech, 6 Danish, 7 German, 9 English, 10 Spanish,
// 11 Finnish, 12 French, 16 Italian, 19 Dutch, 20 Norwegian,
// 22 Portuguese, 29 Swedish.

// The decimal number followed by the ordinal suffix of a primary language.
std::string FormatOrdinal(int32_t n, int primaryLanguage);
// The number in words in German, English, Spanish or French (English for
// any other language), its first letter upper-cased.  Outside the ranges
// the words cover (German and Spanish 0 to 99,999, French 0 to 999,999,
// English from 0) the decimal number is given; English gives an empty text
// for a negative number.
std::string CardinalWords(int32_t n, int primaryLanguage);
std::string OrdinalWords(int32_t n, int primaryLanguage);

// Replaces a standard Base64 text by the bytes it encodes; a malformed text
// becomes empty.
void Base64DecodeInPlace(std::string& text);

// Every "," and "." replaced by the decimal separator of the user's locale.
std::string UseLocaleDecimalSeparator(std::string_view text);
