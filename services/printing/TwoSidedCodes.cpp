/*
 * Converts between the stored option text and a list of printer codes. Parse reads the text into a
 * list, Find and Set work on it by exact name, and Join writes it back in list order. Set inserts
 * at the front, which keeps the latest printer first.
 */
#include "services/printing/TwoSidedCodes.h"

#include <algorithm>

TTwoSidedCode DecodeTwoSidedCode(std::string_view text) {
  if (text.size() != 3) return {};
  for (char c : text)
    if (c < '0' || c > '9') return {};
  TTwoSidedCode code{static_cast<uint8_t>(text[0] - '0'), static_cast<uint8_t>(text[1] - '0'),
                     static_cast<uint8_t>(text[2] - '0')};
  // One digit out of range voids the whole code, so "104" reads as "000".
  if (code.Duplex > 1 || code.Binding > 1 || code.Feed > 3) return {};
  return code;
}

std::string EncodeTwoSidedCode(const TTwoSidedCode& code) {
  std::string s(3, '0');
  // Clamping keeps each field to one digit that DecodeTwoSidedCode accepts.
  s[0] = static_cast<char>('0' + std::min<uint8_t>(code.Duplex, 1));
  s[1] = static_cast<char>('0' + std::min<uint8_t>(code.Binding, 1));
  s[2] = static_cast<char>('0' + std::min<uint8_t>(code.Feed, 3));
  return s;
}

TTwoSidedCodes TTwoSidedCodes::Parse(std::string_view stored) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The condition only keeps an empty text from yielding a line; otherwise the loop ends at the
  // last separator.
  while (!stored.empty()) {
    const size_t bar = stored.find("||", start);
    lines.emplace_back(stored.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 2;
  }
  TTwoSidedCodes codes;
  for (size_t i = 0; i < lines.size(); i += 2) {
    const std::string& name = lines[i];
    // A name ending in "|" would not read back from the stored text.
    if (name.empty() || name.back() == '|') continue;
    TTwoSidedCode unused;
    if (codes.Find(name, unused)) continue;
    // "A||100||B" gives A the code 100, and B, with no line after it, 000.
    codes.FItems.emplace_back(name, i + 1 < lines.size() ? DecodeTwoSidedCode(lines[i + 1]) : TTwoSidedCode{});
  }
  return codes;
}

std::string TTwoSidedCodes::Join() const {
  std::string s;
  for (const auto& [name, code] : FItems) {
    if (!s.empty()) s += "||";
    s += name + "||" + EncodeTwoSidedCode(code);
  }
  return s;
}

bool TTwoSidedCodes::Find(const std::string& printer, TTwoSidedCode& code) const {
  for (const auto& [name, c] : FItems)
    if (name == printer) {
      code = c;
      return true;
    }
  return false;
}

void TTwoSidedCodes::Set(const std::string& printer, const TTwoSidedCode& code) {
  FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [&](const auto& item) { return item.first == printer; }),
               FItems.end());
  FItems.insert(FItems.begin(), {printer, code});
}
