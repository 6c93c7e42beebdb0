// Comparison of interface texts in any script.
#pragma once
#include <string_view>

// Case-insensitive equality of two UTF-8 texts (Unicode case folding).
bool AnsiSameText(std::string_view a, std::string_view b);
// Case-insensitive order of two UTF-8 texts (Unicode case folding, then
// code points): negative, 0 or positive.
int AnsiCompareText(std::string_view a, std::string_view b);
