// The OpenDocument names the reader branches on: element names, attribute
// names and enumerated values, in one table sorted by byte value and
// searched by halving.  Entry 0 is the empty text and stands for "not in
// the table".  OdfKw gives the number of a name at compile time, so a
// switch over LookupOdfKeyword can name its cases by their text.
#pragma once
#include <iterator>
#include <string_view>

// clang-format off
inline constexpr std::string_view OdfKeywords[] = {
    "", "always", "center", "chapter", "char", "content:kdr", "dash", "dc:creator", "dc:date", "dc:description",
    "dc:subject", "dc:title", "document", "dot-dash", "dot-dot-dash", "dotted", "double", "draw:a", "draw:frame",
    "draw:g", "embossed", "end", "engraved", "fo:background-color", "fo:break-before", "fo:color", "fo:font-size",
    "fo:font-style", "fo:font-variant", "fo:font-weight", "fo:hyphenate", "fo:keep-together", "fo:keep-with-next",
    "fo:language", "fo:letter-spacing", "fo:line-height", "fo:margin-bottom", "fo:margin-left", "fo:margin-right",
    "fo:margin-top", "fo:orphans", "fo:page-height", "fo:page-width", "fo:text-align", "fo:text-indent",
    "fo:text-shadow", "fo:text-transform", "fo:widows", "justify", "long-dash", "meta:creation-date",
    "meta:initial-creator", "meta:keyword", "meta:print-date", "none", "normal", "nothing", "number:am-pm",
    "number:day", "number:day-of-week", "number:hours", "number:minutes", "number:month", "number:seconds",
    "number:text", "number:year", "page", "portrait", "right", "section", "small-caps", "solid", "space",
    "style:column", "style:column-sep", "style:columns", "style:default-style", "style:font-name",
    "style:font-relief", "style:letter-kerning", "style:line-height-at-least", "style:line-spacing",
    "style:num-format", "style:print-orientation", "style:style", "style:tab-stop", "style:tab-stop-distance",
    "style:tab-stops", "style:text-line-through-style", "style:text-line-through-type", "style:text-outline",
    "style:text-position", "style:text-scale", "style:text-underline-color", "style:text-underline-style",
    "style:use-window-font-color", "table:table", "table:table-cell", "table:table-column",
    "table:table-header-rows", "table:table-row", "text", "text:a", "text:author-initials", "text:author-name",
    "text:bibliography-mark", "text:bookmark", "text:bookmark-end", "text:bookmark-ref", "text:bookmark-start",
    "text:chapter", "text:character-count", "text:conditional-text", "text:creation-date", "text:creation-time",
    "text:creator", "text:date", "text:description", "text:drop-down", "text:editing-cycles",
    "text:editing-duration", "text:expression", "text:file-name", "text:footnotes-position", "text:h",
    "text:image-count", "text:index-body", "text:index-title", "text:initial-creator", "text:keywords",
    "text:line-break", "text:list", "text:list-header", "text:list-item", "text:list-level-style-bullet",
    "text:list-level-style-image", "text:list-level-style-number", "text:meta", "text:meta-field",
    "text:modification-date", "text:modification-time", "text:note", "text:note-ref", "text:numbered-paragraph",
    "text:object-count", "text:outline-level-style", "text:p", "text:page-continuation", "text:page-count",
    "text:page-number", "text:paragraph-count", "text:placeholder", "text:print-date", "text:print-time",
    "text:printed-by", "text:reference-ref", "text:ruby", "text:ruby-base", "text:s", "text:section",
    "text:sender-city",
    "text:sender-company", "text:sender-country", "text:sender-email", "text:sender-fax", "text:sender-firstname",
    "text:sender-initials", "text:sender-lastname", "text:sender-phone-private", "text:sender-phone-work",
    "text:sender-position", "text:sender-postal-code", "text:sender-state-or-province", "text:sender-street",
    "text:sender-title", "text:sequence", "text:sequence-ref", "text:span", "text:start-numbering-at",
    "text:start-value", "text:subject", "text:tab", "text:table-count", "text:table-index", "text:table-of-content",
    "text:template-name", "text:text-input", "text:time", "text:title", "text:user-defined", "text:user-field-get",
    "text:user-field-input", "text:variable-get", "text:variable-input", "text:variable-set", "text:word-count",
    "true", "uppercase", "wave", "zxx"};
// clang-format on
inline constexpr int OdfKeywordCount = static_cast<int>(std::size(OdfKeywords));

// The number of a name, 0 when the table does not hold it.
constexpr int LookupOdfKeyword(std::string_view name) {
  // The search starts at entry 1, so the empty text in entry 0 is not compared. An empty name
  // sorts before every entry, high sinks to 0 and the result is 0, the same as for an unknown
  // name.
  int low = 1, high = OdfKeywordCount - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    // One comparison gives all three outcomes. It orders by byte value and puts a prefix before
    // the longer name, the same order that OdfKeywordsSorted checks with the less-than operator.
    // Upper and lower case differ, so a name must match exactly.
    const int c = OdfKeywords[mid].compare(name);
    if (c == 0) return mid;
    // The entry sorts before the name, so it and all entries below it are ruled out. The other
    // branch drops mid and everything above it. Since mid itself goes each time, the range shrinks
    // on every pass and the loop ends.
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // No entry has this number as its match, so a switch over the result can leave unknown names to
  // its default case.
  return 0;
}

// The number of a name the table must hold (a compile-time error otherwise).
consteval int OdfKw(std::string_view name) {
  const int n = LookupOdfKeyword(name);
  // A consteval function runs only in the compiler, where reaching a throw makes the call invalid.
  // A misspelt case label therefore stops the build instead of silently becoming 0. The empty text
  // is refused as well.
  if (n == 0) throw "not an OpenDocument keyword";
  // The number is simply the position in the table and shifts when a name is inserted before it.
  // Code should name it through OdfKw and not store or write out the number.
  return n;
}

// Each pair of neighbours must be strictly ascending, so a name entered twice fails just like one
// in the wrong place. The hyphen sorts before letters, which is why "style:column-sep" stands
// before "style:columns".
constexpr bool OdfKeywordsSorted() {
  // The first pair compared is entries 1 and 2. Entry 0 is left out because the search does not
  // use it.
  for (int i = 2; i < OdfKeywordCount; ++i)
    if (!(OdfKeywords[i - 1] < OdfKeywords[i])) return false;
  return true;
}
// Halving an unsorted table could miss names that are present. This check turns a wrongly placed
// new name into a compile error rather than an element the reader does not recognise.
static_assert(OdfKeywordsSorted(), "the keyword table must be sorted by byte value");
