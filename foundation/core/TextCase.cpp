/*
 * Compares texts without regard to case: CompareNoCase sets the order, and the other three reduce
 * to it after a length check.
 */
#include "foundation/core/TextCase.h"

#include <algorithm>

#include "platform/base/CharCase.h"

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = LowerCaseChar16(a[i]), y = LowerCaseChar16(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameNoCase(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && !CompareNoCase(a, b); }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  // The length check must come first: the subtraction would wrap for a suffix longer than the
  // text. An empty suffix matches.
  return text.size() >= suffix.size() && SameNoCase(text.substr(text.size() - suffix.size()), suffix);
}
