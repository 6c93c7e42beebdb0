/*
 * Translates between locale names and numeric ids, sorts characters into code page groups, and
 * converts Mac Roman bytes to Unicode and on to code page 1252. Everything rests on constant
 * tables that are sorted or checked when compiled, so the binary searches can rely on their order.
 * There is no changing state, and the functions can be called in any order.
 */
#include "foundation/texts/LocaleTables.h"
#include "platform/base/SysUtils.h"

#include <algorithm>
#include <array>

namespace {

// Name is a view of a string literal in the table, so it stays valid for the whole run.
struct TLocaleEntry {
  std::string_view Name;
  uint16_t Lcid;
};

// Compares byte by byte and with regard to case. Sorting and LocaleNameToLcid must share this
// comparison, or the binary search would miss entries.
constexpr bool NameLess(const TLocaleEntry& a, const TLocaleEntry& b) { return a.Name < b.Name; }

template <size_t N>
constexpr std::array<TLocaleEntry, N> SortedByName(std::array<TLocaleEntry, N> a) {
  std::sort(a.begin(), a.end(), NameLess);
  return a;
}

// Besides duplicates this catches a table declared larger than its list: the unfilled entries have
// empty names, which sort to the front and fail the test.
template <size_t N>
constexpr bool StrictlyAscending(const std::array<TLocaleEntry, N>& a) {
  for (size_t i = 0; i < N; ++i)
    if (a[i].Name.empty() || (i > 0 && !(a[i - 1].Name < a[i].Name))) return false;
  return true;
}

// Locale names and their ids; sorted by ordinal comparison when compiled,
// so the binary search below holds whatever order the list is written in.
constexpr auto kLocales = SortedByName(std::array<TLocaleEntry, 175>{{
    {"af-ZA", 0x0436}, {"am-ET", 0x045E}, {"ar-AE", 0x3801}, {"ar-BH", 0x3C01}, {"ar-DZ", 0x1401},
    {"ar-EG", 0x0C01}, {"ar-IQ", 0x0801}, {"ar-JO", 0x2C01}, {"ar-KW", 0x3401}, {"ar-LB", 0x3001},
    {"ar-LY", 0x1001}, {"ar-MA", 0x1801}, {"ar-OM", 0x2001}, {"ar-QA", 0x4001}, {"ar-SA", 0x0401},
    {"ar-SY", 0x2801}, {"ar-TN", 0x1C01}, {"ar-YE", 0x2401}, {"as-IN", 0x044D}, {"az-AZ-Cyrl", 0x082C},
    {"az-AZ-Latn", 0x042C}, {"be-BY", 0x0423}, {"ber-DZ", 0x085F}, {"bg-BG", 0x0402}, {"bn-IN", 0x0445},
    {"bo-BT", 0x0851}, {"bo-CN", 0x0451}, {"ca-AD", 0x0403}, {"cs-CZ", 0x0405}, {"cy-GB", 0x0452},
    {"da-DK", 0x0406}, {"de-AT", 0x0C07}, {"de-CH", 0x0807}, {"de-DE", 0x0407}, {"de-LI", 0x1407},
    {"de-LU", 0x1007}, {"div-MV", 0x0465}, {"el-GR", 0x0408}, {"en-AU", 0x0C09}, {"en-BZ", 0x2809},
    {"en-CA", 0x1009}, {"en-CB", 0x2409}, {"en-GB", 0x0809}, {"en-IE", 0x1809}, {"en-IN", 0x4009},
    {"en-JM", 0x2009}, {"en-MY", 0x4409}, {"en-NZ", 0x1409}, {"en-PH", 0x3409}, {"en-SG", 0x4809},
    {"en-TT", 0x2C09}, {"en-US", 0x0409}, {"en-ZA", 0x1C09}, {"en-ZW", 0x3009}, {"es-AR", 0x2C0A},
    {"es-BO", 0x400A}, {"es-CL", 0x340A}, {"es-CO", 0x240A}, {"es-CR", 0x140A}, {"es-DO", 0x1C0A},
    {"es-EC", 0x300A}, {"es-ES", 0x0C0A}, {"es-ES-ts", 0x040A}, {"es-GT", 0x100A}, {"es-HN", 0x480A},
    {"es-MX", 0x080A}, {"es-NI", 0x4C0A}, {"es-PA", 0x180A}, {"es-PE", 0x280A}, {"es-PR", 0x500A},
    {"es-PY", 0x3C0A}, {"es-SV", 0x440A}, {"es-US", 0x540A}, {"es-UY", 0x380A}, {"es-VE", 0x200A},
    {"et-EE", 0x0425}, {"eu-ES", 0x042D}, {"fa-IR", 0x0429}, {"fi-FI", 0x040B}, {"fil-PH", 0x0464},
    {"fo-FO", 0x0438}, {"fr-BE", 0x080C}, {"fr-CA", 0x0C0C}, {"fr-CH", 0x100C}, {"fr-FR", 0x040C},
    {"fr-LU", 0x140C}, {"fr-MC", 0x180C}, {"fy-NL", 0x0462}, {"ga-IE", 0x083C}, {"gl-ES", 0x0456},
    {"gu-IN", 0x0447}, {"ha-NG-Latn", 0x0468}, {"he-IL", 0x040D}, {"hi-IN", 0x0439}, {"hr-BA", 0x101A},
    {"hr-HR", 0x041A}, {"hu-HU", 0x040E}, {"hy-AM", 0x042B}, {"id-ID", 0x0421}, {"ii-CN", 0x0478},
    {"is-IS", 0x040F}, {"it-CH", 0x0810}, {"it-IT", 0x0410}, {"iu-CA-Cans", 0x045D}, {"ja-JP", 0x0411},
    {"ka-GE", 0x0437}, {"kk-KZ", 0x043F}, {"km-KH", 0x0453}, {"kn-IN", 0x044B}, {"kok-IN", 0x0457},
    {"ko-KR", 0x0412}, {"ky-KG", 0x0440}, {"la-Latn", 0x0476}, {"lo-LA", 0x0454}, {"lt-LT", 0x0427},
    {"lv-LV", 0x0426}, {"mi-NZ", 0x0481}, {"mk-MK", 0x042F}, {"ml-IN", 0x044C}, {"mn-MN", 0x0450},
    {"mr-IN", 0x044E}, {"ms-BN", 0x083E}, {"ms-MY", 0x043E}, {"mt-MT", 0x043A}, {"nb-NO", 0x0414},
    {"ne-NP", 0x0461}, {"nl-BE", 0x0813}, {"nl-NL", 0x0413}, {"nn-NO", 0x0814}, {"or-IN", 0x0448},
    {"pa-IN", 0x0446}, {"pl-PL", 0x0415}, {"ps-AF", 0x0463}, {"pt-BR", 0x0416}, {"pt-PT", 0x0816},
    {"quz-BO", 0x046B}, {"quz-EC", 0x086B}, {"quz-PE", 0x0C6B}, {"ro-RO", 0x0418}, {"ru-RU", 0x0419},
    {"sa-IN", 0x044F}, {"se-SE", 0x083B}, {"si-LK", 0x045B}, {"sk-SK", 0x041B}, {"sl-SI", 0x0424},
    {"sq-AL", 0x041C}, {"sr-SP-Cyrl", 0x0C1A}, {"sr-SP-Latn", 0x081A}, {"sv-FI", 0x081D}, {"sv-SE", 0x041D},
    {"sw-KE", 0x0441}, {"syr-SY", 0x045A}, {"ta-IN", 0x0449}, {"te-IN", 0x044A}, {"tg-TJ-Cyrl", 0x0428},
    {"th-TH", 0x041E}, {"tk-TM", 0x0442}, {"tn-ZA", 0x0432}, {"tr-TR", 0x041F}, {"tt-RU", 0x0444},
    {"ug-CN", 0x0480}, {"uk-UA", 0x0422}, {"ur-IN", 0x0820}, {"ur-PK", 0x0420}, {"uz-UZ-Cyrl", 0x0843},
    {"uz-UZ-Latn", 0x0443}, {"vi-VN", 0x042A}, {"xh-ZA", 0x0434}, {"yo-NG", 0x046A}, {"zh-CN", 0x0804},
    {"zh-HK", 0x0C04}, {"zh-MO", 0x1404}, {"zh-SG", 0x1004}, {"zh-TW", 0x0404}, {"zu-ZA", 0x0435},
}});
// When a locale is added, the array size above has to grow with it, or compilation stops: too many
// entries do not fit, and too few fail here.
static_assert(StrictlyAscending(kLocales), "locale names must be given and unique");

struct TLanguageCode {
  // The second letter weighs more, so entries are ordered by it first: "ca" (0x6163) comes before
  // "af" (0x6661).
  uint16_t Letters;  // first letter in the low byte, second in the high byte
  uint16_t PrimaryId;
};

// The array parameter takes exactly two letters and the closing zero, so a longer literal does not
// compile. "en" becomes 0x65 | 0x6E << 8 = 0x6E65.
constexpr TLanguageCode Lang(const char (&code)[3], uint16_t id) {
  return {static_cast<uint16_t>(static_cast<uint8_t>(code[0]) | (static_cast<uint8_t>(code[1]) << 8)), id};
}

template <size_t N>
constexpr std::array<TLanguageCode, N> SortedByLetters(std::array<TLanguageCode, N> a) {
  // Two codes may share a primary id, as "sh" and "hr" do with 0x1A, but the letters must be
  // unique for the search to have one answer. Keep the array size in step with the list, since
  // unfilled entries would be zero and sort first.
  std::sort(a.begin(), a.end(), [](const TLanguageCode& x, const TLanguageCode& y) { return x.Letters < y.Letters; });
  return a;
}

// ISO 639-1 codes and their primary language ids, ordered by the two
// letters read as a little-endian 16-bit value.
constexpr auto kLanguages = SortedByLetters(std::array<TLanguageCode, 71>{{
    Lang("ca", 0x03), Lang("da", 0x06), Lang("fa", 0x29), Lang("ja", 0x11), Lang("ka", 0x37), Lang("la", 0x76),
    Lang("sa", 0x4F), Lang("ta", 0x49), Lang("id", 0x21), Lang("sd", 0x59), Lang("be", 0x23), Lang("de", 0x07),
    Lang("he", 0x0D), Lang("ne", 0x61), Lang("te", 0x4A), Lang("af", 0x36), Lang("bg", 0x02), Lang("sh", 0x1A),
    Lang("th", 0x1E), Lang("zh", 0x04), Lang("fi", 0x0B), Lang("hi", 0x39), Lang("vi", 0x2A), Lang("kk", 0x3F),
    Lang("mk", 0x2F), Lang("sk", 0x1B), Lang("uk", 0x22), Lang("el", 0x08), Lang("gl", 0x56), Lang("ml", 0x4C),
    Lang("nl", 0x13), Lang("pl", 0x15), Lang("sl", 0x24), Lang("bn", 0x45), Lang("en", 0x09), Lang("kn", 0x4B),
    Lang("mn", 0x50), Lang("fo", 0x38), Lang("ko", 0x12), Lang("no", 0x14), Lang("ro", 0x18), Lang("sq", 0x1C),
    Lang("ar", 0x01), Lang("fr", 0x0C), Lang("hr", 0x1A), Lang("mr", 0x4E), Lang("or", 0x48), Lang("tr", 0x1F),
    Lang("ur", 0x20), Lang("as", 0x4D), Lang("cs", 0x05), Lang("es", 0x0A), Lang("is", 0x0F), Lang("ks", 0x60),
    Lang("ms", 0x3E), Lang("et", 0x25), Lang("it", 0x10), Lang("lt", 0x27), Lang("pt", 0x16), Lang("tt", 0x44),
    Lang("eu", 0x2D), Lang("gu", 0x47), Lang("hu", 0x0E), Lang("ru", 0x19), Lang("lv", 0x26), Lang("sv", 0x1D),
    Lang("sw", 0x41), Lang("hy", 0x2B), Lang("ky", 0x40), Lang("az", 0x2C), Lang("uz", 0x43),
}});

// Code page groups by ranges of code points.
struct TCharRange {
  // Both ends belong to the range, so a single character has First equal to Last.
  uint16_t First;
  uint16_t Last;
  // Never 0 in the table, as CharCodePageGroup returns 0 for a character in no range.
  uint8_t Group;
};

constexpr TCharRange kCodePageRanges[] = {
    {0, 255, 3}, {256, 257, 8}, {258, 263, 1}, {268, 271, 1}, {272, 272, 3}, {273, 273, 1}, {274, 275, 8},
    {278, 279, 8}, {280, 283, 1}, {286, 287, 5}, {290, 291, 8}, {298, 299, 8}, {302, 303, 8}, {304, 305, 5},
    {310, 311, 8}, {313, 314, 1}, {315, 316, 8}, {317, 318, 1}, {321, 324, 1}, {325, 326, 8}, {327, 328, 1},
    {332, 333, 8}, {336, 337, 1}, {338, 339, 3}, {340, 341, 1}, {342, 343, 8}, {344, 347, 1}, {350, 351, 1},
    {352, 353, 3}, {354, 357, 1}, {362, 363, 8}, {366, 369, 1}, {370, 371, 8}, {376, 376, 3}, {377, 380, 1},
    {381, 382, 3}, {393, 393, 3}, {401, 402, 3}, {699, 699, 1}, {710, 710, 3}, {711, 711, 1}, {713, 714, 3},
    {728, 729, 1}, {730, 730, 3}, {731, 731, 1}, {732, 732, 3}, {733, 733, 1}, {769, 769, 3}, {771, 771, 5},
    {772, 773, 3}, {774, 775, 1}, {776, 776, 3}, {778, 778, 3}, {780, 780, 1}, {781, 781, 4}, {782, 782, 5},
    {807, 807, 3}, {900, 902, 4}, {904, 906, 4}, {908, 908, 4}, {910, 974, 4}, {1025, 1036, 2}, {1038, 1103, 2},
    {1105, 1116, 2}, {1118, 1119, 2}, {1168, 1169, 2}, {1456, 1475, 6}, {1488, 1514, 6}, {1520, 1524, 6},
    {1548, 1548, 7}, {1563, 1563, 7}, {1567, 1567, 7}, {1569, 1594, 7}, {1600, 1618, 7}, {1657, 1657, 7},
    {1662, 1662, 7}, {1670, 1670, 7}, {1672, 1672, 7}, {1681, 1681, 7}, {1688, 1688, 7}, {1705, 1705, 7},
    {1711, 1711, 7}, {1722, 1722, 7}, {1726, 1726, 7}, {1729, 1729, 7}, {1740, 1740, 7}, {1746, 1746, 7},
    {8216, 8217, 3}, {8220, 8222, 3}, {8230, 8230, 3}, {8364, 8364, 3},
};

// The ranges must ascend without overlap, because CharCodePageGroup looks at one candidate only.
// Gaps are allowed: 264 to 267 lie between two ranges and belong to no group.
constexpr bool RangesAscending() {
  for (size_t i = 1; i < std::size(kCodePageRanges); ++i)
    if (kCodePageRanges[i].First <= kCodePageRanges[i - 1].Last) return false;
  return true;
}
static_assert(RangesAscending());

// Mac Roman bytes 128 to 255 as Unicode.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7,
};

// Below 0x80 and from 0xA0 to 0xFF the code page has the same values as Unicode. The 32 bytes
// between are searched one by one: the bullet U+2022 is found at index 21 and gives 0x95. A
// character the code page lacks, such as U+2260, becomes "?".
uint8_t UnicodeToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return static_cast<uint8_t>(0x80 + i);
  return '?';
}

// An empty text is not a number and gives false.
bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

}  // namespace

// Tries three readings in turn: a decimal id, an exact locale name, and the two-letter language
// before the dash. A result of 0 means the text was not understood, though the text "0" gives it
// as well.
uint32_t LocaleNameToLcid(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] >= '0' && text[0] <= '9') {
    // The length limit keeps std::stoull from throwing on overflow, as ten digits fit 64 bits
    // easily. Values above 0xFFFFFFFF, such as "9999999999", are then turned into 0.
    if (!AllDigits(text) || text.size() > 10) return 0;
    const uint64_t v = std::stoull(std::string(text));
    return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
  }
  const size_t dash = text.find('-');
  // A dash is required after at least two letters, so "en" alone and "x-foo" both give 0.
  if (dash == std::string_view::npos || dash < 2) return 0;
  // Finds the first name not less than the text, which is a match only when it is equal; the end
  // of the table has to be ruled out before it is read.
  const auto it = std::lower_bound(kLocales.begin(), kLocales.end(), TLocaleEntry{text, 0}, NameLess);
  if (it != kLocales.end() && it->Name == text) return it->Lcid;
  // Languages of three letters have no fallback: "fil-PH" is found above, but "fil-XX" gives 0.
  if (dash != 2) return 0;
  // Built in the same way as in Lang, so that the values can be compared.
  const uint16_t letters =
      static_cast<uint16_t>(static_cast<uint8_t>(text[0]) | (static_cast<uint8_t>(text[1]) << 8));
  const auto lang = std::lower_bound(kLanguages.begin(), kLanguages.end(), letters,
                                     [](const TLanguageCode& e, uint16_t v) { return e.Letters < v; });
  // Adding 1024 sets sublanguage 1. "de-XX" becomes 7 + 1024 = 1031, the id of "de-DE". The region
  // is lost, so "en-gb", which misses the exact match by its case, gives 1033, the id of "en-US".
  // For Spanish the result is 0x040A, listed as "es-ES-ts", not the 0x0C0A of "es-ES".
  if (lang != kLanguages.end() && lang->Letters == letters) return lang->PrimaryId + 1024u;
  return 0;
}

// Searches from the start, since the table is ordered by name and not by id. An unknown id is
// written in decimal, which LocaleNameToLcid reads back as the same number, so an id survives the
// round trip.
std::string LcidToLocaleName(uint32_t lcid) {
  for (const TLocaleEntry& e : kLocales)
    if (e.Lcid == lcid) return std::string(e.Name);
  return std::to_string(lcid);
}

size_t LocaleTableSize() { return kLocales.size(); }
// The index counts in sorted order, not in the order the list is written, and must be below
// LocaleTableSize, as it is not checked.
std::string_view LocaleTableName(size_t index) { return kLocales[index].Name; }

int32_t CharCodePageGroup(uint32_t ch) {
  // Finds the first range that starts after ch, which leaves the one before it as the only range
  // that can hold ch. For 269 that is 268 to 271 and the group is 1; for 265 it is 258 to 263,
  // which ends too early, so the result is 0.
  const auto it = std::upper_bound(std::begin(kCodePageRanges), std::end(kCodePageRanges), ch,
                                   [](uint32_t v, const TCharRange& r) { return v < r.First; });
  // Guards the step back below. The table starts at 0 now, so this matters only if its first range
  // is changed.
  if (it == std::begin(kCodePageRanges)) return 0;
  const TCharRange& r = *(it - 1);
  // Characters above the last range, including those beyond 0xFFFF, end up here with the last
  // range as candidate and give 0.
  return ch <= r.Last ? r.Group : 0;
}

// The lower half is plain ASCII, so the table holds only the upper 128 bytes: 0xA5 reads entry 37,
// the bullet U+2022.
char16_t MacRomanToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kMacRoman[byte - 0x80]; }

std::u16string MacRomanToUnicode(std::string_view bytes) {
  std::u16string out;
  // Each byte gives exactly one UTF-16 unit, so the length is known beforehand.
  out.reserve(bytes.size());
  for (char b : bytes) out += MacRomanToUnicode(static_cast<uint8_t>(b));
  return out;
}

// The destination needs room for count bytes. Each byte is read before the same position is
// written, so source and destination may be the same buffer. The way through Unicode turns Mac
// byte 0xA5 into 0x95, while 0xAD (U+2260) has no counterpart and becomes "?", so the conversion
// cannot always be undone.
void MacRomanToAnsi(const uint8_t* source, uint8_t* destination, size_t count) {
  for (size_t i = 0; i < count; ++i) destination[i] = UnicodeToCp1252(MacRomanToUnicode(source[i]));
}
