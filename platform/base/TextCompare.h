// Comparison of interface texts in any script.
#pragma once
#include <string>
#include <string_view>

// Case-insensitive equality of two UTF-8 texts (Unicode case folding).
bool AnsiSameText(std::string_view a, std::string_view b);
// Case-insensitive order of two UTF-8 texts (Unicode case folding, then
// code points): negative, 0 or positive.
int AnsiCompareText(std::string_view a, std::string_view b);
// The case-folded text (Unicode simple case folding, as the comparisons
// above use it): two texts the comparisons find equal fold to equal texts,
// so the folded text can key a hashed set.
std::u16string FoldCaseText(std::u16string_view text);
