// The text buffer of a paragraph: UTF-16 characters (never 0 or 1) and
// 9-byte inline codes, one after the other without alignment.  A code is a
// 16-bit 0, the code byte, a 32-bit value and a 16-bit 1, all little-endian:
// the leading zero marks a code when scanning forwards, the trailing 1 when
// scanning backwards.  The same format carries several paragraphs in
// fragment buffers, where 0x1D ends a paragraph and may be followed by 0x1E
// and the 40-byte paragraph format of the paragraph it ends.
#pragma once
#include <cstdint>
#include <cstring>

#include "document/model/formats/FormatRecords.h"

class TMemory;

constexpr int32_t InlineCodeSize = 9;

// Code bytes.  0 to 22 change character property 0 to 22.
enum TInlineCodeKind : uint8_t {
  icFont = 0,
  icLastFormat = 22,
  icSpecialChar = 23,   // value: the character kind in the low byte
  icSectionBreak = 24,  // value: section handle; ends paragraph and section
  icCellEnd = 25,       // ends paragraph and cell
  icRowEnd = 26,        // value: table row handle
  icShape = 27,         // value: shape handle (inline shape or picture)
  icFieldStart = 28,    // value: field handle
  icFieldEnd = 29,      // value: field handle
};

inline bool IsFormatCode(uint8_t code) { return code <= icLastFormat; }
// Codes that count as one character.
inline bool IsObjectCode(uint8_t code) { return code >= icSpecialChar && code <= icShape; }
inline bool IsFieldMark(uint8_t code) { return code == icFieldStart || code == icFieldEnd; }

// Characters of plain text: the kinds of special characters and the
// characters that objects stand for.
constexpr char16_t chParMark = 2;
constexpr char16_t chSectionBreak = 3;
constexpr char16_t chCellEnd = 4;
constexpr char16_t chRowEnd = 5;
constexpr char16_t chColumnBreak = 6;
constexpr char16_t chLineBreak = 7;
constexpr char16_t chPageBreak = 8;
constexpr char16_t chTab = 9;
constexpr char16_t chShape = 10;
constexpr char16_t chNonBreakingSpace = 11;
constexpr char16_t chNonBreakingHyphen = 12;
constexpr char16_t chOptionalHyphen = 15;
constexpr char16_t chNoteReference = 16;
// Fragment buffers.
constexpr char16_t chParSeparator = 0x1D;
constexpr char16_t chParFormatFollows = 0x1E;

// The character an object code (23 to 27) stands for; for code 23 it is the
// kind byte of the value.
char16_t ObjectCodeChar(uint8_t code, int32_t value);
// The special-character kind that a typed or read Unicode character maps
// to, or 0 when it stays text.
char16_t SpecialKindOfChar(char16_t c);

// Reading a buffer.
inline bool IsCodeAt(const uint8_t* p) { return p[0] == 0 && p[1] == 0; }
inline uint8_t CodeAt(const uint8_t* p) { return p[2]; }
inline int32_t CodeValueAt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p + 3, 4);
  return v;
}
inline char16_t CharAt(const uint8_t* p) {
  char16_t c;
  std::memcpy(&c, p, 2);
  return c;
}
// True when an inline code ends just before p (at least 9 bytes after the
// start of the buffer).
inline bool CodeEndsAt(const uint8_t* p) { return p[-2] == 1 && p[-1] == 0; }
// The size of the item at p: 9 for a code, 2 for a character.
inline int32_t ItemSizeAt(const uint8_t* p) { return IsCodeAt(p) ? InlineCodeSize : 2; }
void WriteInlineCode(uint8_t* p, uint8_t code, int32_t value);

// The character format in force at a byte of a paragraph's text: the
// default followed through the format codes before it.
TCharFormat CharFormatAtByte(const TMemory& text, int32_t upTo);
// The formats at two bytes (first not behind second) in one walk, as
// CharFormatAtByte gives each.
// The format at byte upTo, given the format at the item boundary from
// before it: the format codes between them followed.
TCharFormat FollowCharFormat(const TMemory& text, TCharFormat format, int32_t from, int32_t upTo);
void CharFormatsAtBytes(const TMemory& text, int32_t first, int32_t second, TCharFormat& atFirst,
                        TCharFormat& atSecond);
void AppendFormatCode(TMemory& buffer, uint8_t code, int32_t value);
void InsertFormatCode(TMemory& buffer, int32_t offset, uint8_t code, int32_t value);
// Codes 0 to 22 for every defined property, in property order; with a base,
// only for the properties that differ from it.
void AppendCharFormatCodes(TMemory& buffer, const TCharFormat& format, const TCharFormat* base = nullptr);
// 0x1D, 0x1E and the paragraph format.
void AppendParBreakWithFormat(TMemory& buffer, const TParFormat& format);
