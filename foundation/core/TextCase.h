// Case-insensitive comparison of UTF-16 texts, code unit by code unit of
// their lowercase forms (the order of the spelling lexicons).
#pragma once
#include <string_view>

int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool SameNoCase(std::u16string_view a, std::u16string_view b);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);
