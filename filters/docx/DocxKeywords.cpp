/*
 * Maps WordprocessingML element names and attribute values to small numbers and back, and builds
 * the schema, content type and relationship strings that go with them. A number is the 1-based
 * position in one of two sorted tables, so 0 means "not found". Lookups take the first letter's
 * range from an index, then run a binary search inside it; the reverse functions read the tables
 * directly. The index is shared, built once and only read afterwards.
 */
#include "filters/docx/DocxKeywords.h"

#include "filters/xml/XML.h"

namespace {

// Sorted by byte value (capitals before small letters).
// clang-format off
constexpr const char* kElements[] = {
    "autoHyphenation", "b", "bookmarkEnd", "bookmarkStart", "br", "caps", "col", "color", "cols", "contextualSpacing",
    "defaultTabStop", "doNotHyphenateCaps", "docDefaults", "drawing", "dstrike", "emboss", "endnotePr", "endnoteRef",
    "endnoteReference", "evenAndOddHeaders", "fldChar", "fldSimple", "footerReference", "footnotePr", "footnoteRef",
    "footnoteReference", "framePr", "headerReference", "highlight", "hyperlink", "hyphenationZone", "i", "imprint",
    "ind", "instrText", "isLgl", "jc", "keepLines", "keepNext", "kern", "kerning", "lang", "lnNumType", "lvl",
    "lvlJc", "lvlPicBulletId", "lvlRestart", "lvlText", "mirrorMargins", "noBreakHyphen", "noEndnote", "noProof",
    "numFmt", "numPr", "numRestart", "numStart", "numStyleLink", "object", "outline", "outlineLvl", "p", "pBdr",
    "pPr", "pStyle", "pageBreakBefore", "pgMar", "pgNum", "pgNumType", "pgSz", "pict", "pos", "position", "ptab", "r",
    "rFonts", "rPr", "rStyle", "sectPr", "shadow", "shd", "smallCaps", "softHyphen", "spacing", "start", "strike",
    "style", "suff", "suppressAutoHyphens", "suppressLineNumbers", "sym", "sz", "t", "tab", "tabs", "tbl", "tc",
    "titlePg", "tr", "trPr", "type", "u", "vertAlign", "w", "widowControl", "zoom"
};
// An entry's position is its number, so inserting a name shifts the number of each later one.
// Out-of-order entries would make the binary search miss names.
constexpr const char* kValues[] = {
    "bar", "begin", "beneathText", "bestFit", "both", "bullet", "cardinalText", "center", "character", "chicago",
    "clear", "column", "continuous", "decimal", "decimalZero", "default", "docEnd", "dot", "eachPage", "eachSect",
    "end", "even", "evenPage", "first", "fullPage", "heavy", "hyphen", "left", "lowerLetter", "lowerRoman",
    "middleDot", "none", "nothing", "numbering", "oddPage", "ordinal", "ordinalText", "page", "pageBottom",
    "paragraph", "right", "sectEnd", "separate", "space", "subscript", "superscript", "textFit", "textWrapping",
    "underscore", "upperLetter", "upperRoman"
};
// clang-format on
static_assert(sizeof(kElements) / sizeof(kElements[0]) == WmlElementCount);
static_assert(sizeof(kValues) / sizeof(kValues[0]) == WmlValueCount);

// Per table and letter "a" to "z": the numbers of the first and the last
// entry that begin with it; first 0 and last 255 (an empty range) for a
// letter without entries.
struct TLetterIndex {
  uint8_t First[26];
  uint8_t Last[26];
};

// Entry numbers must stay below 255, because that value marks an empty range in a uint8_t.
void BuildIndex(const char* const* table, int count, TLetterIndex& index) {
  for (int c = 0; c < 26; ++c) {
    index.First[c] = 0;
    index.Last[c] = 255;
  }
  // Walking backwards, the first hit for a letter fixes Last, while First is overwritten until the
  // lowest number remains. For "d" in kValues this gives 14 ("decimal") to 18 ("dot").
  for (int n = count; n >= 1; --n) {
    const int c = table[n - 1][0] - 'a';
    if (c < 0 || c >= 26) continue;
    index.First[c] = static_cast<uint8_t>(n);
    if (index.Last[c] == 255) index.Last[c] = static_cast<uint8_t>(n);
  }
}

struct TKeywordIndexes {
  TLetterIndex Elements;
  TLetterIndex Values;
  TKeywordIndexes() {
    BuildIndex(kElements, WmlElementCount, Elements);
    BuildIndex(kValues, WmlValueCount, Values);
  }
};

const TKeywordIndexes& Indexes() {
  // Built on the first call; C++ makes this initialization thread-safe.
  static const TKeywordIndexes indexes;
  return indexes;
}

// Binary search of text in the letter's range of the table.
int Search(const char* const* table, const TLetterIndex& index, std::string_view text) {
  if (text.empty() || text[0] < 'a' || text[0] > 'z') return 0;
  const int c = text[0] - 'a';
  // 255 stands for "none" (-1 as a signed byte): the range is empty.
  if (index.First[c] == 0 || index.Last[c] == 255) return 0;
  int lower = index.First[c], upper = index.Last[c];
  // Looking up "dot" in kValues probes 16 ("default"), then 17 ("docEnd"), then matches at 18.
  while (lower <= upper) {
    const int probe = (lower + upper) / 2;
    // Numbers start at 1, array slots at 0. The comparison is case-sensitive, and a prefix sorts
    // before longer names.
    const int cmp = std::string_view(table[probe - 1]).compare(text);
    if (cmp == 0) return probe;
    if (cmp < 0)
      lower = probe + 1;
    else
      upper = probe - 1;
  }
  return 0;
}

constexpr std::string_view kSchemaHost = "http://schemas.openxmlformats.org";

}  // namespace

// Optional warm-up: it moves the cost of building away from the first lookup, which would
// otherwise trigger it.
void BuildDocxKeywordIndex() { (void)Indexes(); }

int LookupWmlElementName(std::string_view name) {
  // Needs the literal prefix "w:" plus at least one character; another prefix gives 0.
  if (name.size() < 3 || name[0] != 'w' || name[1] != ':') return 0;
  return Search(kElements, Indexes().Elements, name.substr(2));
}

int LookupWmlElement(const TXML* node) { return node ? LookupWmlElementName(node->Name) : 0; }

int LookupWmlValue(std::string_view value) { return Search(kValues, Indexes().Values, value); }

// Returns the name without "w:", and an empty view for 0 or any number out of range.
std::string_view WmlElementName(int number) {
  return number >= 1 && number <= WmlElementCount ? kElements[number - 1] : "";
}

std::string_view WmlValueName(int number) { return number >= 1 && number <= WmlValueCount ? kValues[number - 1] : ""; }

// No separator is inserted, so path must bring its own leading slash.
std::string BuildSchemaUri(std::string_view path) { return std::string(kSchemaHost) + std::string(path); }

std::string BuildWmlContentType(std::string_view kind) {
  return "application/vnd.openxmlformats-officedocument.wordprocessingml." + std::string(kind) + "+xml";
}

std::string BuildRelationshipType(std::string_view kind) {
  return BuildSchemaUri("/officeDocument/2006/relationships/") + std::string(kind);
}
