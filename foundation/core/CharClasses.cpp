/*
 * Expands constant code ranges into the shared character sets and answers word-delimiter queries
 * from a packed cache. InitCharClasses has to run first: it fills the sets, then marks the whole
 * cache unknown and seeds it from the finished delimiter set. IsWordDelimiter works out a class
 * still unknown on first request and stores it. The setters write into the same cache, so running
 * InitCharClasses again discards what they set.
 */
#include "foundation/core/CharClasses.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "platform/base/Locale.h"

TCharSetW SpaceChars;
TCharSetW BlankChars;
TCharSetW NoBreakSpaceChars;
TCharSetW QuoteChars;
TCharSetW DashChars;
TCharSetW DelimiterChars;
TCharSetW CodeOrSpaceChars;
TCharSetW ObjectCodeChars;
TCharSetW NameForbiddenChars;
TCharSetW EmailDelimiterChars;
TCharSetW LayoutCodeChars;
TCharSetW UrlChars;
TCharSetW UrlTrimChars;
TCharSetW SpellJoinChars;

namespace {

struct TRange {
  uint16_t First;
  uint16_t Last;
};

// The constant tables of the sets, as ranges of codes in ascending order.
constexpr TRange kSpace[] = {{0x000B, 0x000B}, {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
                             {0x2000, 0x200B}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
                             {0xFEFF, 0xFEFF}};
constexpr TRange kNoBreakSpace[] = {{0x000B, 0x000B}, {0x00A0, 0x00A0}, {0x202F, 0x202F}, {0xFEFF, 0xFEFF}};
constexpr TRange kQuote[] = {{0x0022, 0x0022}, {0x0027, 0x0027}, {0x0060, 0x0060}, {0x00AB, 0x00AB},
                             {0x00BB, 0x00BB}, {0x2018, 0x2019}, {0x201C, 0x201E}};
constexpr TRange kDash[] = {{0x000C, 0x000C}, {0x000F, 0x000F}, {0x002D, 0x002D}, {0x2010, 0x2011}, {0x2013, 0x2015}};
constexpr TRange kDelimiter[] = {
    {0x0002, 0x000A}, {0x000C, 0x000C}, {0x0010, 0x0010}, {0x0021, 0x0025}, {0x0028, 0x002F}, {0x003A, 0x0040},
    {0x005B, 0x005F}, {0x007B, 0x007E}, {0x00A1, 0x00A1}, {0x00A3, 0x00A3}, {0x00A9, 0x00A9}, {0x00AB, 0x00AB},
    {0x00AE, 0x00AE}, {0x00B0, 0x00B0}, {0x00BB, 0x00BB}, {0x00BF, 0x00BF}, {0x2011, 0x2011}, {0x2013, 0x2014},
    {0x201C, 0x201E}, {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2122, 0x2122}};
constexpr TRange kCode[] = {{0x0002, 0x0009}};
constexpr TRange kObjectCode[] = {{0x0002, 0x0008}};
constexpr TRange kNameForbidden[] = {{0x0022, 0x0022}, {0x002A, 0x002A}, {0x002F, 0x002F}, {0x003A, 0x003A},
                                     {0x003C, 0x003C}, {0x003E, 0x003F}, {0x005B, 0x005D}, {0x007B, 0x007D}};
constexpr TRange kLayoutCode[] = {{0x0002, 0x0002}, {0x0004, 0x0005}, {0x000B, 0x000C},
                                  {0x000F, 0x000F}, {0x0020, 0x0020}, {0x00A0, 0x00A0}};
constexpr TRange kUrl[] = {{0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x005D}, {0x005F, 0x005F}, {0x007E, 0x007E}};
constexpr TRange kUrlTrim[] = {{0x0021, 0x0022}, {0x0025, 0x0026}, {0x0028, 0x0029}, {0x002B, 0x002E},
                               {0x003A, 0x003C}, {0x003E, 0x0040}, {0x005D, 0x005D}};
constexpr TRange kSpellJoin[] = {{0x0021, 0x0022}, {0x0027, 0x0029}, {0x002C, 0x002C}, {0x002E, 0x002E},
                                 {0x003A, 0x003B}, {0x003F, 0x003F}, {0x0060, 0x0060}, {0x00AB, 0x00AB},
                                 {0x00BB, 0x00BB}, {0x2018, 0x2019}, {0x201C, 0x201E}};

template <size_t N>
void Fill(TCharSetW& set, const TRange (&ranges)[N]) {
  std::vector<uint16_t> codes;
  // Both ends belong to a range, so {0x2018, 0x2019} gives two codes. The counter is wider than
  // the codes, so a range ending at 0xFFFF would still terminate.
  for (const TRange& r : ranges)
    for (uint32_t c = r.First; c <= r.Last; ++c) codes.push_back(static_cast<uint16_t>(c));
  set.Clear();
  TCharSetW built(codes.data(), static_cast<int>(codes.size()));
  set.Assign(built);
}

// The word-delimiter cache: 2 bits per UTF-16 code unit; 0 not a delimiter,
// 1 a delimiter, 3 not yet known.
std::array<uint8_t, 16384>& DelimiterCache() {
  // 16384 bytes of four classes each cover all 65536 code units. Filling with 0xFF sets every
  // 2-bit class to 3, unknown.
  static std::array<uint8_t, 16384> cache = [] {
    std::array<uint8_t, 16384> c;
    c.fill(0xFF);
    return c;
  }();
  return cache;
}

void StoreClass(char16_t c, uint8_t value) {
  // The upper 14 bits of c choose the byte and the lower two the pair of bits in it: 0x0041 goes
  // to byte 0x10, shift 2. Only that pair is replaced; the three neighbours keep their classes.
  uint8_t& byte = DelimiterCache()[c >> 2];
  const int shift = 2 * (c & 3);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((value & 3) << shift));
}

bool NoApostropheOption() { return false; }

TApostropheOptionReader gApostropheOption = NoApostropheOption;
bool gEmailMode = false;

}  // namespace

void InitCharClasses() {
  Fill(SpaceChars, kSpace);
  BlankChars.Assign(SpaceChars);
  // The tab goes in front because it is below 0x000B, the smallest space code, so the list stays
  // ascending without a sort.
  BlankChars.Insert(0, TList::IntToItem(0x0009));
  Fill(NoBreakSpaceChars, kNoBreakSpace);
  Fill(QuoteChars, kQuote);
  Fill(DashChars, kDash);
  Fill(DelimiterChars, kDelimiter);
  // Space codes fall between the delimiter codes, so the merged list has to be sorted again.
  DelimiterChars.AddList(SpaceChars);
  DelimiterChars.SortAsIntegers();
  Fill(CodeOrSpaceChars, kCode);
  CodeOrSpaceChars.AddList(SpaceChars);
  CodeOrSpaceChars.SortAsIntegers();
  Fill(ObjectCodeChars, kObjectCode);
  Fill(NameForbiddenChars, kNameForbidden);
  // Opens 32 places at the front for the control codes 0 to 31. They are all below 0x0022, the
  // first code of the table, so the order holds.
  NameForbiddenChars.InsertGap(0, 32);
  for (int c = 0; c < 32; ++c) NameForbiddenChars.SetIntItem(c, c);
  // Neither '@' nor '.' is in the two source lists, so in e-mail mode an address such as name@host
  // stays one word.
  EmailDelimiterChars.Clear();
  EmailDelimiterChars.AddList(NameForbiddenChars);
  EmailDelimiterChars.AddList(SpaceChars);
  EmailDelimiterChars.SortAsIntegers();
  Fill(LayoutCodeChars, kLayoutCode);
  Fill(UrlChars, kUrl);
  // The table holds only punctuation; ASCII letters and digits are added here.
  for (int b = 0; b < 256; ++b)
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) UrlChars.AddInt(b);
  UrlChars.SortAsIntegers();
  Fill(UrlTrimChars, kUrlTrim);
  Fill(SpellJoinChars, kSpellJoin);

  // Must follow the building of DelimiterChars, which seeds the cache. The exceptions below come
  // last so that they override the seeded or computed classes.
  DelimiterCache().fill(0xFF);
  for (int i = 0; i < DelimiterChars.Count(); ++i) StoreClass(static_cast<char16_t>(DelimiterChars.IntItem(i)), 1);
  StoreClass(0x000F, 0);  // the optional hyphen stays inside words
  // Superscript digits, the masculine ordinal and the fractions.
  for (char16_t c : {u'\u00B2', u'\u00B3', u'\u00B9', u'\u00BA', u'\u00BC', u'\u00BD', u'\u00BE'}) StoreClass(c, 1);
  gEmailMode = false;
}

uint8_t IsWordDelimiter(char16_t c) {
  // This mode bypasses the cache, so classes set through the setters have no effect while it is
  // on.
  if (gEmailMode) return EmailDelimiterChars.Contains(c) ? 1 : 0;
  const uint8_t value = (DelimiterCache()[c >> 2] >> (2 * (c & 3))) & 3;
  if (value != 3) return value;
  const uint8_t computed = IsCharAlphaNumericW(c) ? 0 : 1;
  StoreClass(c, computed);
  return computed;
}

bool IsWordDelimiterNotSpace(char16_t c) { return IsWordDelimiter(c) && !SpaceChars.Contains(c); }

// Any nonzero value is stored as 1, so a caller cannot write 3 and turn the class back to unknown.
void SetCharDelimiterClass(char16_t c, uint8_t value) { StoreClass(c, value ? 1 : 0); }

// Call it after InitCharClasses, which resets these four classes to unknown. Mode 2 reads the
// option once, at this call, so a later change of the option needs another call.
void SetApostropheIsDelimiter(int mode) {
  const uint8_t value = mode == 2 ? (gApostropheOption() ? 1 : 0) : mode ? 1 : 0;
  for (char16_t c : {u'\u0027', u'\u0060', u'\u2018', u'\u2019'}) StoreClass(c, value);
}

void RegisterApostropheOptionReader(TApostropheOptionReader reader) {
  // A null reader restores the default, so the pointer can be called without a test.
  gApostropheOption = reader ? reader : NoApostropheOption;
}

void SetEmailDelimiterMode(bool on) { gEmailMode = on; }

bool EmailDelimiterMode() { return gEmailMode; }

bool IsCJKChar(char16_t c) {
  // Hangul syllables (from 0xAC00), fullwidth forms (from 0xFF00) and surrogates lie outside these
  // ranges and give false.
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F);
}

// Apply it only once to a character, because results are also valid inputs: U+00A0 gives 11, and
// 11 (0x000B) would then give 7.
char16_t MapCharToInternalCode(char16_t c) {
  switch (c) {
    case 0x0009: return 9;
    case 0x000B: return 7;
    case 0x000C: return 8;
    case 0x000F: return 6;
    case 0x0010:
    case 0x2011:
      return 12;
    case 0x001F:
    case 0x00AD:
      return 15;
    case 0x00A0: return 11;
    default: return 0;
  }
}
