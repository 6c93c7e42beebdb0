#include "services/printing/PageRanges.h"

#include <algorithm>
#include <string>

namespace {

// A whole number of decimal digits; 0 for anything else or a number that
// does not fit.
int32_t WholeNumber(std::string_view s) {
  if (s.empty() || s.size() > 10) return 0;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

}  // namespace

bool ParsePageRanges(std::string_view text, int32_t pageCount, std::vector<TPageRange>& ranges) {
  ranges.clear();
  // The edit gives at most 1024 characters.
  text = text.substr(0, 1024);
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t') compact += c == ';' ? ',' : c;
  if (compact.empty()) return true;
  std::vector<std::string_view> parts;
  std::string_view rest = compact;
  while (true) {
    const size_t comma = rest.find(',');
    parts.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // A separator at the very end closes the last part and adds none.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (std::string_view part : parts) {
    const size_t dash = part.find('-');
    const int32_t first = WholeNumber(part.substr(0, dash));
    const int32_t last = dash == std::string_view::npos ? first : WholeNumber(part.substr(dash + 1));
    if (first < 1 || first > last || last > pageCount) {
      ranges.clear();
      return false;
    }
    ranges.push_back(TPageRange{first - 1, last - 1});
  }
  return true;
}

std::vector<int32_t> BuildPrintPageList(const std::vector<TPageRange>& ranges, uint8_t subset, bool reverse) {
  std::vector<int32_t> list;
  for (const TPageRange& r : ranges)
    for (int32_t p = r.First; p <= r.Last; ++p) {
      // Page numbers 1, 3, 5... are the even indexes.
      if (subset == psOddPages && p % 2 != 0) continue;
      if (subset == psEvenPages && p % 2 == 0) continue;
      list.push_back(p);
    }
  if (reverse) std::reverse(list.begin(), list.end());
  return list;
}
