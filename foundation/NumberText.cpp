/*
 * Turns list numbers into Roman or letter texts and reads Roman numerals back, without keeping any
 * state.
 */
#include "foundation/NumberText.h"

#include <cstdint>

namespace {

int RomanValue(char c) {
  switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
  }
}

// One decimal digit d with the letters of one, five and ten of its place.
void AppendRomanDigit(std::string& s, int d, char one, char five, char ten) {
  // Nine and four are written as a subtraction, so in the units place 9 gives "IX" and 4 gives
  // "IV".
  if (d == 9) {
    s += one;
    s += ten;
  } else if (d >= 5) {
    s += five;
    s.append(static_cast<size_t>(d - 5), one);
  } else if (d == 4) {
    s += one;
    s += five;
  } else {
    s.append(static_cast<size_t>(d), one);
  }
}

}  // namespace

std::string RomanNumberText(int32_t n) {
  if (n <= 0) return "";
  std::string s(static_cast<size_t>(n / 1000), 'M');
  n %= 1000;
  AppendRomanDigit(s, n / 100, 'C', 'D', 'M');
  AppendRomanDigit(s, n / 10 % 10, 'X', 'L', 'C');
  AppendRomanDigit(s, n % 10, 'I', 'V', 'X');
  return s;
}

std::string LetterNumberText(int32_t n) {
  if (n <= 0) return "";
  // For 28 the count is 27 / 26 + 1 = 2 and the letter is 'A' + 1, giving "BB".
  return std::string(static_cast<size_t>((n - 1) / 26 + 1), static_cast<char>('A' + (n - 1) % 26));
}

int32_t ParseRomanText(std::string_view text, int32_t def) {
  int64_t total = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = RomanValue(text[i]);
    if (!v) return def;
    const int next = i + 1 < text.size() ? RomanValue(text[i + 1]) : 0;
    if (i + 1 < text.size() && !next) return def;
    // A smaller letter before a greater one uses up both: "XIV" adds 10, then 5 - 1, giving 14.
    // The order is not checked further, so "IIX" reads as 10.
    if (next > v) {
      total += next - v;
      ++i;
    } else {
      total += v;
    }
    if (total > INT32_MAX) return def;
  }
  return static_cast<int32_t>(total);
}
