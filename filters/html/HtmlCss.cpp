/*
 * Turns CSS text of an HTML page into data the reader can apply. Style sheet text is cut by
 * ParseCssRules into selector and declaration pairs; a declaration block, from a rule or
 * elsewhere, goes through ParseCssDeclarations, which finds property numbers with
 * LookupCssProperty. Selectors are tested against an element by CssSelectorMatches, while
 * SplitCssValue and ParseCssNumber take the stored values apart. The functions keep no state
 * between calls: results are appended to the caller's vectors or returned. Unreadable input is
 * reported by no error, just by a missing entry, -1, false or Valid 0.
 */
#include "filters/html/HtmlCss.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "filters/xml/XML.h"
#include "platform/base/SysUtils.h"

namespace {

// The order is a contract twice over: LookupCssProperty searches it by binary search in strcmp
// order, and an index here is the THtmlCssProp value. A new name has to go in at its sorted place,
// with its enumerator at the same position. A name too few would leave a null pointer at the end,
// which strcmp can't take.
constexpr std::array<const char*, CssPropCount> kPropNames = {"background",
                                                              "background-color",
                                                              "border",
                                                              "border-bottom",
                                                              "border-bottom-color",
                                                              "border-bottom-style",
                                                              "border-bottom-width",
                                                              "border-color",
                                                              "border-left",
                                                              "border-left-color",
                                                              "border-left-style",
                                                              "border-left-width",
                                                              "border-right",
                                                              "border-right-color",
                                                              "border-right-style",
                                                              "border-right-width",
                                                              "border-style",
                                                              "border-top",
                                                              "border-top-color",
                                                              "border-top-style",
                                                              "border-top-width",
                                                              "border-width",
                                                              "color",
                                                              "float",
                                                              "font",
                                                              "font-family",
                                                              "font-size",
                                                              "font-style",
                                                              "font-variant",
                                                              "font-weight",
                                                              "height",
                                                              "line-height",
                                                              "list-style",
                                                              "list-style-type",
                                                              "margin",
                                                              "margin-bottom",
                                                              "margin-left",
                                                              "margin-right",
                                                              "margin-top",
                                                              "padding",
                                                              "padding-bottom",
                                                              "padding-left",
                                                              "padding-right",
                                                              "padding-top",
                                                              "quotes",
                                                              "text-align",
                                                              "text-decoration",
                                                              "text-decoration-color",
                                                              "text-decoration-line",
                                                              "text-decoration-style",
                                                              "text-indent",
                                                              "text-transform",
                                                              "vertical-align",
                                                              "width"};

// Control characters count as blank along with the space; the no-break space (0xA0) does not and
// stays in the text.
bool IsBlank(char16_t c) { return c < 33; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The casts matter where char is signed: without them bytes from 0x80 up would be negative, so
// below 33, and would be trimmed away as blanks.
std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) < 33) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) < 33) s.remove_suffix(1);
  return s;
}

}  // namespace

int32_t LookupCssProperty(std::string_view name) {
  const std::string lower = LowerCaseAscii(name);
  // lower_bound gives the first name not less than the one sought, which need not be equal:
  // "colour" lands on "float". The comparison after it turns such a near hit into -1, and the test
  // against end() covers names behind "width".
  const auto it = std::lower_bound(kPropNames.begin(), kPropNames.end(), lower,
                                   [](const char* a, const std::string& b) { return std::strcmp(a, b.c_str()) < 0; });
  if (it != kPropNames.end() && lower == *it) return static_cast<int32_t>(it - kPropNames.begin());
  return -1;
}

// Scans the block once from left to right. "Color : red ; foo:1" gives the name "Color" and the
// value "red", stored under cssColor, then "foo", which has no number and is dropped. Repeated
// properties are appended again in source order, so which one wins is left to the user of the
// list.
void ParseCssDeclarations(std::u16string_view block, std::vector<TCssEntry>& out, size_t maxEntries) {
  size_t i = 0;
  const size_t n = block.size();
  while (i < n) {
    while (i < n && IsBlank(block[i])) ++i;
    if (i >= n) break;
    std::string name;
    while (i < n && block[i] != u' ' && block[i] != u':' && block[i] != u';') {
      if (block[i] < 256) name.push_back(static_cast<char>(block[i]));
      ++i;
    }
    while (i < n && block[i] == u' ') ++i;
    // The colon is optional: "color red" is read like "color:red". A piece without a name, as in
    // ";;", gives an empty name that the lookup answers with -1.
    if (i < n && block[i] == u':') ++i;
    while (i < n && block[i] == u' ') ++i;
    const size_t start = i;
    while (i < n && block[i] != u';') ++i;
    std::u16string_view value = block.substr(start, i - start);
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
    // Stepping over the semicolon is what guarantees progress: a round that starts on ";" reads an
    // empty name and an empty value and would otherwise repeat forever.
    if (i < n) ++i;  // the ";"
    const int32_t prop = LookupCssProperty(name);
    // The limit counts what out already held, so several blocks read into one vector share it.
    // Once it is reached the rest is still scanned but not stored.
    if (prop >= 0 && out.size() < maxEntries)
      out.push_back({static_cast<int16_t>(prop), std::u16string(value), {}, {}});
  }
}

// Pairs the text before a "{" with the text up to the next "}". "p {color:red} b{}" yields one
// rule, "p" with "color:red"; the second has no declarations and is dropped. As with the
// declarations, maxRules includes rules that were in the vector before the call.
void ParseCssRules(std::u16string_view text, std::vector<TCssRule>& rules, size_t maxRules) {
  size_t i = 0;
  while (i < text.size() && rules.size() < maxRules) {
    const size_t open = text.find(u'{', i);
    if (open == std::u16string_view::npos) break;
    const size_t close = text.find(u'}', open + 1);
    // A block without its "}" runs to the end of the text. Either way end is at least open + 1, so
    // the length computed for the declarations can't wrap below zero.
    const size_t end = close == std::u16string_view::npos ? text.size() : close;
    const std::u16string_view selectors = Trim(text.substr(i, open - i));
    const std::u16string_view declarations = Trim(text.substr(open + 1, end - open - 1));
    if (!selectors.empty() && !declarations.empty())
      rules.push_back({NarrowCssText(selectors), std::u16string(declarations)});
    // After an unclosed block this is one past the size of the text; the loop condition stops
    // there before find or substr sees the value.
    i = end + 1;
  }
}

// The forms are tried in a fixed order: "*", then "#", then a dot, then a plain name. Because "#"
// comes first, a dot in "#a.b" belongs to the id. A comma is not handled here, so a selector group
// has to be split before the call.
bool CssSelectorMatches(std::string_view selector, const TXML& element) {
  selector = TrimAscii(selector);
  if (selector.empty() || selector.find(' ') != std::string_view::npos) return false;
  if (selector == "*") return true;
  if (selector.front() == '#') {
    std::string id;
    return element.GetAttr("id", id) && SameText(id, selector.substr(1));
  }
  if (const size_t dot = selector.find('.'); dot != std::string_view::npos) {
    const std::string_view name = selector.substr(0, dot);
    const std::string_view wanted = selector.substr(dot + 1);
    // An empty name, as in ".note", accepts any element; "p.note" goes on only for a p element.
    if (!name.empty() && !SameText(name, element.Name)) return false;
    std::string classes;
    if (!element.GetAttr("class", classes)) return false;
    size_t from = 0;
    // Walks the blank-separated words of the class attribute. For "a  b" the words are "a", an
    // empty one between the two spaces, and "b"; the test to > from skips the empty one. The last
    // word ends at the size of the text, after which from is size + 1 and the loop ends.
    while (from <= classes.size()) {
      size_t to = classes.find(' ', from);
      if (to == std::string::npos) to = classes.size();
      if (to > from && SameText(std::string_view(classes).substr(from, to - from), wanted)) return true;
      from = to + 1;
    }
    return false;
  }
  return SameText(selector, element.Name);
}

// The text has to start with the number: a leading blank or "+" leaves it empty and the result at
// its defaults, with Valid 0. For "-.5px" the number becomes "-0.5", the unit cuPx at 15 twips,
// and the product -7.5 is rounded to the even -8.
TCSS_NumAttrVal ParseCssNumber(std::string_view text, int32_t fontSize, int32_t rootSize) {
  TCSS_NumAttrVal v;
  size_t i = 0;
  while (i < text.size() && (text[i] == '-' || text[i] == '.' || (text[i] >= '0' && text[i] <= '9'))) ++i;
  std::string number(text.substr(0, i));
  const size_t sign = !number.empty() && number[0] == '-' ? 1 : 0;
  // Puts the missing zero before a leading point and after a minus sign, so ".5" is converted as
  // "0.5".
  if (number.size() > sign && number[sign] == '.') number.insert(sign, "0");
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The scan above accepts signs and points anywhere, so the conversion must also have used up the
  // whole number: "1-2" and "1.2.3" stop early and are rejected.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return v;
  v.Valid = 1;
  v.Number = value;
  // The unit is all the text behind the number. "12 px" therefore has the unit " px", which is
  // cuOther and gets no Twips, although Valid stays 1.
  v.UnitText = LowerCaseAscii(text.substr(i));
  static constexpr std::pair<std::string_view, uint8_t> kUnits[] = {{"%", cuPercent}, {"cm", cuCm}, {"em", cuEm},
                                                                    {"in", cuIn},     {"mm", cuMm}, {"pc", cuPc},
                                                                    {"pt", cuPt},     {"px", cuPx}, {"rem", cuRem}};
  // A bare number counts as pixels: "12" gives 12 * 15 = 180 twips.
  v.UnitIndex = v.UnitText.empty() ? cuPx : cuOther;
  for (const auto& [name, index] : kUnits)
    if (v.UnitText == name) v.UnitIndex = index;
  // Twips per unit, from 1440 to the inch and 20 to the point. A half-point is 10 twips, so with
  // fontSize 24 (12 points) "1.5em" is 1.5 * 240 = 360.
  double perUnit = 0;
  switch (v.UnitIndex) {
    case cuCm: perUnit = 144000.0 / 254; break;
    case cuEm: perUnit = fontSize * 10.0; break;
    case cuIn: perUnit = 1440; break;
    case cuMm: perUnit = 14400.0 / 254; break;
    case cuPc: perUnit = 240; break;
    case cuPt: perUnit = 20; break;
    case cuPx: perUnit = 1440.0 / 96; break;
    case cuRem: perUnit = rootSize * 10.0; break;
    // Percentages and unknown units return here with Number set and Twips still INT32_MIN; what
    // they relate to is for the caller to know.
    default: return v;
  }
  // The clamp has to come before the cast, since converting a double outside the range of int32_t
  // is undefined. It also keeps a real length from ever being INT32_MIN, the mark for none.
  const double twips = std::nearbyint(value * perUnit);
  // Lengths beyond any page are kept at the limit of the field.
  v.Twips = static_cast<int32_t>(std::clamp(twips, -1e9, 1e9));
  return v;
}

// One pass with two states, inside quotes and the depth of parentheses, in which a space is
// ordinary text. "1px solid rgb(0, 0, 0)" gives three words, the last with its spaces. A quote or
// parenthesis left open makes the rest of the value one word.
std::vector<std::u16string> SplitCssValue(std::u16string_view value) {
  std::vector<std::u16string> words;
  std::u16string word;
  bool quoted = false;
  int depth = 0;
  auto flush = [&] {
    if (word.empty()) return;
    // The quotes must be the first and last characters of the word: "Times New Roman" followed
    // directly by a comma keeps them. An empty pair of quotes is kept as it is, so it still shows
    // up as a word.
    if (word.size() > 2 && word.front() == u'"' && word.back() == u'"') word = word.substr(1, word.size() - 2);
    words.push_back(std::move(word));
    // The moved-from string has an unspecified content; clearing it makes the next word start
    // empty.
    word.clear();
  };
  for (char16_t c : value) {
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && c == u'(') {
      // Parentheses inside quotes are not counted, and a ")" without an open "(" is plain text, so
      // depth does not go below zero.
      ++depth;
    } else if (!quoted && c == u')' && depth > 0) {
      --depth;
    } else if (!quoted && depth == 0 && c == u' ') {
      flush();
      continue;
    }
    word.push_back(c);
  }
  // The last word has no space after it to flush it.
  flush();
  return words;
}

std::u16string LowerCssText(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}

std::string NarrowCssText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}
