// Word routines shared by the spelling code: apostrophes and quotes, the
// normal form of a dictionary word, number-like words, ligatures and the
// case shapes of words (all lowercase, all uppercase, capitalised, mixed).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The primary language of a language id.
constexpr int32_t PrimaryLanguage(int32_t lang) { return lang & 0x3FF; }
constexpr int32_t langEnglish = 9, langFrench = 12, langItalian = 16, langDutch = 19;
// Text with no language: never spellchecked.
constexpr int32_t langNone = 1024;

// French and Italian.
bool IsElisionLanguage(int32_t lang);
// U+0027, U+0060, U+00B4, U+2018, U+2019.
bool IsApostrophe(char16_t c);
// An apostrophe becomes U+0027, a double quote U+0022.
char16_t NormalizeQuoteChar(char16_t c);
std::u16string NormalizeQuotes(std::u16string_view text);
// In place: the non-breaking hyphen (12) becomes "-", every apostrophe
// U+0027; gives the word's first apostrophe (U+0027 when none).
char16_t NormalizeApostrophes(std::u16string& word);
// NormalizeApostrophes, and with strip the English and Dutch clitic ending
// ("'s", "'ll", ...) removed; English and French ligatures expanded last.
std::u16string NormalizeDictionaryWord(std::u16string_view word, int32_t lang, bool strip);
// Every character a digit, "-" or "."; or a digit in it and withDigits set
// (the option to ignore words with numbers).
bool IsNumberLike(std::u16string_view word, bool withDigits);
// Æ, æ, Œ, œ written as two letters ("Ae" at the start of an otherwise
// lowercase word).
std::u16string ExpandLigatures(std::u16string_view word);

std::u16string LowerCase(std::u16string_view text);
std::u16string UpperCase(std::u16string_view text);
bool IsAllLower(std::u16string_view text);
bool IsAllUpper(std::u16string_view text);
bool IsLowerChar(char16_t c);
bool IsUpperChar(char16_t c);
// A part (split at spaces, apostrophes and hyphens) of the word is
// capitalised: first character not lowercase, the rest all lowercase.
bool IsCapitalized(std::u16string_view word);
// A part holds lowercase and uppercase letters and begins lowercase or holds
// more than one capital.
bool HasMixedCase(std::u16string_view word);
// The first character uppercased.
std::u16string Capitalize(std::u16string_view word);
// The value of a Roman numeral in capitals (I V X L C D M), 0 when the text
// is not one.
int32_t RomanValue(std::u16string_view text);
// UTF-16 to Windows-1252 ("?" for what it cannot hold) and back.
std::string ToCp1252(std::u16string_view text);
std::u16string FromCp1252(std::string_view bytes);
