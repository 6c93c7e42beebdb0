/*
 * Turns the bytes of a control word into a table index and a numeric parameter, and converts
 * between bytes and hexadecimal text. One word list is expanded several times, so names,
 * destination flags and enum constants share the same positions. While compiling, the list is
 * checked and an index over the first two letters is built from it. At run time ScanRtfControlWord
 * fills a token and passes its folded name to LookupRtfKeyword, which narrows the search through
 * that index.
 */
#include "document/files/rtf/RtfKeywords.h"

#include <array>

#include "foundation/core/BoundedReader.h"

const std::string_view RtfKeywordTable[RtfKeywordCount] = {
#define RTF_KEYWORD(name, destination) #name,
#include "document/files/rtf/RtfKeywords.def"
#undef RTF_KEYWORD
};

namespace {

// A constexpr copy of the names: the checks and the index below read them while compiling, which
// the merely const RtfKeywordTable does not allow.
constexpr std::string_view SortedWords[] = {
#define RTF_KEYWORD(name, destination) #name,
#include "document/files/rtf/RtfKeywords.def"
#undef RTF_KEYWORD
};

constexpr bool DestinationFlags[] = {
#define RTF_KEYWORD(name, destination) destination != 0,
#include "document/files/rtf/RtfKeywords.def"
#undef RTF_KEYWORD
};

// Digits count only from the third character on, so the first two are letters and give table
// positions from 0 to 25.
constexpr bool IsWordChar(char c, size_t at) { return (c >= 'a' && c <= 'z') || (at >= 2 && c >= '0' && c <= '9'); }

// Lowercase letters; a digit may follow the first two letters ("private1",
// which the scanner reads as "private" with a parameter).
constexpr bool IsLowerWord(std::string_view w) {
  if (w.empty() || w.size() > 19) return false;
  for (size_t i = 0; i < w.size(); ++i)
    if (!IsWordChar(w[i], i)) return false;
  return true;
}

constexpr bool TableIsSortedAndLower() {
  for (size_t i = 0; i < std::size(SortedWords); ++i) {
    if (!IsLowerWord(SortedWords[i])) return false;
    if (i > 0 && !(SortedWords[i - 1] < SortedWords[i])) return false;
  }
  return true;
}

// The list must stay in ascending byte order without repeats: the index
// structures below rely on it.
static_assert(TableIsSortedAndLower(), "RtfKeywords.def must be sorted, unique and lowercase");
static_assert(std::size(SortedWords) == RtfKeywordCount);
// Adding or removing a word stops the build until this number is changed too.
static_assert(RtfKeywordCount == 495);

// The index: the one-letter words by letter, and per pair of first letters
// the two-letter word and the range of longer words.
struct TPrefixEntry {
  int16_t Exact = -1;
  int16_t First = -1;
  int16_t Last = -1;
};

struct TKeywordIndex {
  std::array<int16_t, 26> Single{};
  std::array<TPrefixEntry, 26 * 26> Pairs{};
  // Sorting puts longer words with the same first two letters side by side, so First to Last spans
  // no others. "par" belongs to pair 15 * 26 + 0 = 390. An entry left at -1 means no such word.
  constexpr TKeywordIndex() {
    Single.fill(-1);
    for (int16_t i = 0; i < RtfKeywordCount; ++i) {
      const std::string_view w = SortedWords[i];
      if (w.size() == 1) {
        Single[w[0] - 'a'] = i;
        continue;
      }
      TPrefixEntry& e = Pairs[(w[0] - 'a') * 26 + (w[1] - 'a')];
      if (w.size() == 2) {
        e.Exact = i;
      } else {
        e.Last = i;
        if (e.First < 0) e.First = i;
      }
    }
  }
};

constexpr TKeywordIndex Index;

}  // namespace

// The range test lets callers pass -1, the index of an unknown word, and get false.
bool IsRtfDestination(int index) { return index >= 0 && index < RtfKeywordCount && DestinationFlags[index]; }

namespace {
// The words that RTF files spell with capitals, and their table form.
struct TMixedCaseWord {
  int Index;
  std::string_view Spelling;
};
constexpr TMixedCaseWord MixedCaseWords[] = {{kw_trftswidth, "trftsWidth"}, {kw_trwwidth, "trwWidth"}};
}  // namespace

std::string_view RtfKeywordSpelling(int index) {
  for (const TMixedCaseWord& w : MixedCaseWords)
    if (w.Index == index) return w.Spelling;
  return RtfKeywordTable[index];
}

int LookupRtfKeyword(std::string_view word) {
  // Words with capitals, empty ones and those over 19 characters end here, before their letters
  // are used as table positions.
  if (!IsLowerWord(word)) {
    for (const TMixedCaseWord& w : MixedCaseWords)
      if (w.Spelling == word) return w.Index;
    return -1;
  }
  if (word.size() == 1) return Index.Single[word[0] - 'a'];
  const TPrefixEntry& e = Index.Pairs[(word[0] - 'a') * 26 + (word[1] - 'a')];
  if (word.size() == 2) return e.Exact;
  if (e.First < 0) return -1;
  for (int i = e.First; i <= e.Last; ++i) {
    const std::string_view w = SortedWords[i];
    if (w.size() == word.size() && w.substr(2) == word.substr(2)) return i;
  }
  return -1;
}

void ScanRtfControlWord(TBoundedReader& in, TRtfToken& token) {
  token = TRtfToken();
  // Scanned in place and taken from the reader at once.
  const uint8_t* data = in.Data();
  const size_t size = in.Size();
  size_t pos = in.Position();
  while (pos < size && IsAsciiLetter(data[pos])) {
    if (token.Length < MaxRtfWordLength) token.Name[token.Length] = static_cast<char>(data[pos] | 0x20);
    // Counts on past the 32 letters kept, so an overlong name is still consumed whole and gets
    // index -1.
    ++token.Length;
    ++pos;
  }
  if (token.Length <= MaxRtfWordLength) token.Name[token.Length] = 0;
  token.Index = token.Length <= MaxRtfWordLength ? LookupRtfKeyword(token.Word()) : -1;
  bool negative = false;
  if (pos < size && data[pos] == '-') {
    negative = true;
    token.ParamDigits = 1;
    ++pos;
  }
  int64_t value = 0;
  while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
    // Growth stops once the limit is passed, so the value stays below 22 thousand million and fits
    // 64 bits, while further digits are still consumed.
    if (value <= MaxRtfParam) value = value * 10 + (data[pos] - '0');
    ++token.ParamDigits;
    ++pos;
  }
  if (value > MaxRtfParam) value = MaxRtfParam;
  token.Param = static_cast<int32_t>(negative ? -value : value);
  if (pos < size && data[pos] == ' ') ++pos;
  in.Skip(pos - in.Position());
}

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pair with either digit invalid stays in text whole: "4a6fz" with count 4 writes 0x4a and 0x6f,
// returns 2 and leaves "z". The caller provides room for count bytes.
size_t HexToBytes(std::string_view& text, uint8_t* out, size_t count) {
  size_t n = 0;
  while (n < count && text.size() >= 2) {
    const int hi = HexDigitValue(static_cast<uint8_t>(text[0]));
    const int lo = HexDigitValue(static_cast<uint8_t>(text[1]));
    if (hi < 0 || lo < 0) break;
    out[n++] = static_cast<uint8_t>(hi << 4 | lo);
    text.remove_prefix(2);
  }
  return n;
}

// The string gets its full size first, then byte i fills positions 2i and 2i + 1: 0x4a becomes
// "4a".
std::string BytesToHex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out(count * 2, '0');
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
  return out;
}
