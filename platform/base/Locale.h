// The user's locale as the program uses it: the number separators, and the
// character classes of the national-language functions.
#pragma once
#include <string>
#include <string_view>

struct TFormatSettings {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  std::string ListSeparator = ",";
};

// The separators of the user's locale, read from the system on first use.
const TFormatSettings& FormatSettings();
// Replaces them (tests, and a change of the user's locale).
void SetFormatSettings(const TFormatSettings& settings);

// True for a letter or digit of any script (combining marks count as part
// of the letters they follow).
bool IsCharAlphaNumericW(char16_t c);
// True for a letter of any script (combining marks count as part of the
// letters they follow); digits are not letters.
bool IsCharAlphaW(char16_t c);

// Compares two texts as the language's locale sorts them (localeName such
// as "fr-FR"; empty for the user's locale); negative, 0 or positive.
int CompareTextForLocale(std::string_view localeName, std::u16string_view a, std::u16string_view b,
                         bool ignoreCase);
