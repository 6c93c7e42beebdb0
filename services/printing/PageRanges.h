// The pages a print run prints: the ranges typed in the Print dialog
// ("5,1-3" prints 5, 1, 2, 3) and the ordered page list made from them.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Pages first to last, 0-based.
struct TPageRange {
  int32_t First = 0;
  int32_t Last = 0;
  bool operator==(const TPageRange&) const = default;
};

// Which pages of the ranges print.
enum TPrintSubset : uint8_t { psAllPages = 0, psOddPages = 1, psEvenPages = 2 };

// Reads a range text: blanks are dropped, "," and ";" separate parts, a
// part is a page or "first-last" (1-based), each within 1..pageCount with
// first <= last.  A part that is not a whole number (a number too large
// for one included) reads as 0 and so is invalid; one separator may end the
// text.  False at the first invalid part; an empty text gives no ranges.
bool ParsePageRanges(std::string_view text, int32_t pageCount, std::vector<TPageRange>& ranges);

// The pages of the ranges in their order (neither sorted nor merged), only
// odd or even page numbers when asked, reversed at the end when asked.
std::vector<int32_t> BuildPrintPageList(const std::vector<TPageRange>& ranges, uint8_t subset, bool reverse);
