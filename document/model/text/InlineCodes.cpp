/*
 * Writes the nine-byte inline codes and paragraph breaks of text buffers, and works out the
 * character format at a byte by applying format codes in order, a later code replacing an earlier
 * one for the same property. Lookups from the start of a text go through FindFormatAtByte;
 * FollowCharFormat continues from a format already known.
 */
#include "document/model/text/InlineCodes.h"

#include <algorithm>

#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/Memory.h"

namespace {

// The characters of the objects of codes 24 to 27.
const char16_t ObjectChars[4] = {chSectionBreak, chCellEnd, chRowEnd, chShape};

}  // namespace

char16_t ObjectCodeChar(uint8_t code, int32_t value) {
  if (code == icSpecialChar) return static_cast<char16_t>(value & 0xFF);
  // The table starts at code 24, so code 25 reads entry 1, the cell end. Format codes and field
  // marks give 0.
  if (code >= icSectionBreak && code <= icShape) return ObjectChars[code - icSectionBreak];
  return 0;
}

// Results must not be passed in again, because the two numberings overlap: 0x2011 gives 12, and 12
// as input gives chPageBreak.
char16_t SpecialKindOfChar(char16_t c) {
  switch (c) {
    case 9:
      return chTab;
    case 11:
      return chLineBreak;
    case 12:
      return chPageBreak;
    case 15:
      return chColumnBreak;
    case 16:
    case 0x2011:
      return chNonBreakingHyphen;
    case 31:
    case 0x00AD:
      return chOptionalHyphen;
    case 0x00A0:
      return chNonBreakingSpace;
    default:
      return 0;
  }
}

void WriteInlineCode(uint8_t* p, uint8_t code, int32_t value) {
  p[0] = 0;
  p[1] = 0;
  p[2] = code;
  // The value starts at an odd byte of the code, so it is copied and not stored through an int32_t
  // pointer.
  std::memcpy(p + 3, &value, 4);
  p[7] = 1;
  p[8] = 0;
}

void AppendFormatCode(TMemory& buffer, uint8_t code, int32_t value) {
  WriteInlineCode(buffer.Reserve(InlineCodeSize), code, value);
}

void InsertFormatCode(TMemory& buffer, int32_t offset, uint8_t code, int32_t value) {
  uint8_t bytes[InlineCodeSize];
  WriteInlineCode(bytes, code, value);
  buffer.InsertBytes(bytes, offset, InlineCodeSize);
}

void AppendCharFormatCodes(TMemory& buffer, const TCharFormat& format, const TCharFormat* base) {
  for (int n = 0; n < CharPropCount; ++n) {
    if (format[n] == UndefinedProp) continue;
    // A skipped property relies on the base being in force where the codes are placed.
    if (base && (*base)[n] == format[n]) continue;
    AppendFormatCode(buffer, static_cast<uint8_t>(n), format[n]);
  }
}

void AppendParBreakWithFormat(TMemory& buffer, const TParFormat& format) {
  buffer.AppendWord(chParSeparator);
  buffer.AppendWord(chParFormatFollows);
  buffer.AppendBytes(format.Bytes, sizeof format.Bytes);
}

namespace {

// Follows the format codes from byte at up to upTo; the byte reached.
int32_t FollowFormatCodes(const TMemory& text, int32_t at, int32_t upTo, TCharFormat& f) {
  const uint8_t* p = text.Data();
  for (; at < upTo && at < text.Length(); at += ItemSizeAt(p + at))
    if (IsCodeAt(p + at) && IsFormatCode(CodeAt(p + at))) f[CodeAt(p + at)] = CodeValueAt(p + at);
  // Can lie past upTo: a code at byte 4 with upTo 6 is applied whole, and 13 is returned.
  return at;
}

}  // namespace

TCharFormat CharFormatAtByte(const TMemory& text, int32_t upTo) { return FindFormatAtByte(text, upTo); }

TCharFormat FollowCharFormat(const TMemory& text, TCharFormat format, int32_t from, int32_t upTo) {
  // The walk must begin at an item boundary, or the bytes inside a code would be read as
  // characters.
  FollowFormatCodes(text, std::max(from, 0), upTo, format);
  return format;
}

void CharFormatsAtBytes(const TMemory& text, int32_t first, int32_t second, TCharFormat& atFirst,
                        TCharFormat& atSecond) {
  // A first byte inside an item takes that item in, and so does a second
  // byte behind it; a second byte before the first has the first's format.
  atFirst = FindFormatAtByte(text, first);
  atSecond = second > first ? FindFormatAtByte(text, second) : atFirst;
}
