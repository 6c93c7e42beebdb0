// The RTF control words that the reader and the writer share: one sorted
// table (authored in RtfKeywords.def) whose positions are the keyword
// indexes, named constants for them (kw_par, kw_row, ...), the lookup of a
// scanned word, the scanner of one control word with its parameter, and
// the hexadecimal helpers (also used by the settings store).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TBoundedReader;

enum TRtfKeyword : int16_t {
#define RTF_KEYWORD(name, destination) kw_##name,
#include "document/files/rtf/RtfKeywords.def"
#undef RTF_KEYWORD
  RtfKeywordCount
};

// The words in index order (lowercase ASCII, 1 to 19 characters; only
// "private1" holds a digit, so the scanner never finds it).
extern const std::string_view RtfKeywordTable[RtfKeywordCount];
// True for the words that begin a destination group.
bool IsRtfDestination(int index);
// A word as RTF files spell it: the table keeps every word in lower case,
// but a few are written with capitals ("trwWidth").
std::string_view RtfKeywordSpelling(int index);

// The keyword index of a word of lowercase letters a to z (or of one of the
// few words spelt with capitals, in that spelling), -1 when the table does
// not hold it.  Words of one or two letters cost one table read;
// longer words compare only the words of the same first two letters and
// length.
int LookupRtfKeyword(std::string_view word);

// The longest name the scanner keeps; longer names are no table word.
constexpr int MaxRtfWordLength = 32;
// Parameters are limited to this magnitude: more digits are clamped, never
// wrapped to a small number.
constexpr int32_t MaxRtfParam = INT32_MAX;

// One scanned control word.
struct TRtfToken {
  char Name[MaxRtfWordLength + 1] = {};
  int Length = 0;       // letters in the name (may exceed MaxRtfWordLength)
  int Index = -1;       // keyword index, -1 when unknown
  int ParamDigits = 0;  // bytes of the parameter: "-" and digits
  int32_t Param = 0;    // 0 without digits; clamped to +-MaxRtfParam
  bool HasParam() const { return ParamDigits > 0; }
  // The parameter, or 1 when the word has none (the rule that \b means \b1).
  int32_t ParamOrOne() const { return HasParam() ? Param : 1; }
  std::string_view Word() const { return std::string_view(Name, Length > MaxRtfWordLength ? 0 : Length); }
};

inline bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Scans the control word whose first letter is at the reader's position:
// letters folded to lowercase, an optional "-" and digits, and one space
// after them, which belongs to the word.  The reader is left after the word.
// Only letters of the name need the data: a parameter cut by the end of the
// data ends there.
void ScanRtfControlWord(TBoundedReader& in, TRtfToken& token);

// Converts up to count pairs of hexadecimal digits (either case) from text
// into bytes, taking them from the front of text.  Stops before a pair whose
// first character is not a hexadecimal digit or that is incomplete.  Returns
// the number of bytes written.
size_t HexToBytes(std::string_view& text, uint8_t* out, size_t count);
// Two lowercase hexadecimal digits per byte, high nibble first.
std::string BytesToHex(const uint8_t* bytes, size_t count);
// The value of a hexadecimal digit, -1 for any other byte.
int HexDigitValue(int c);
