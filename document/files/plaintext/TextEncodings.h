// Text encodings and line-break styles of plain-text files, and the tests
// that tell the encoding of bytes read from outside: byte order marks, a
// UTF-8 test and a guess among the Windows code pages 1250 to 1257 by
// letter statistics.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

using TTextEncoding = int32_t;
constexpr TTextEncoding teUndecided = -1;  // undecided, or the choice was cancelled
constexpr TTextEncoding teUtf8 = 0;
constexpr TTextEncoding teUtf8Bom = 1;
constexpr TTextEncoding teUtf16LE = 2;
constexpr TTextEncoding teUtf16BE = 3;
constexpr TTextEncoding teCp1250 = 4;  // 4 to 11: Windows-1250 to 1257
constexpr TTextEncoding teCp1252 = 6;
constexpr TTextEncoding teCp1257 = 11;
constexpr int TextEncodingCount = 12;

using TLineBreakStyle = uint8_t;
constexpr TLineBreakStyle lbCrLf = 0, lbCr = 1, lbLf = 2, lbLfCr = 3;
constexpr int LineBreakStyleCount = 4;

inline bool IsCodePageEncoding(TTextEncoding e) { return e >= teCp1250 && e <= teCp1257; }
inline bool IsUtf16Encoding(TTextEncoding e) { return e == teUtf16LE || e == teUtf16BE; }
// The Windows code page of encodings 4 to 11 (id + 1246).
inline int CodePageOfEncoding(TTextEncoding e) { return e + 1246; }
// The interface name of an encoding ("UTF-8 (without BOM)", ...), empty
// for other values.
std::string TextEncodingName(TTextEncoding e);
// The interface name of a line-break style ("CR / LF", "LF only", ...):
// its line of the interface text of the four; "" for another value.
std::string LineBreakStyleName(int style);
// The byte order mark written for an encoding (none for 0 and 4 to 11).
std::string_view ByteOrderMark(TTextEncoding e);

// Walks the bytes as UTF-8 by its structure: a byte below 0x80 is one
// character, a lead byte 110xxxxx needs one continuation byte, 1110xxxx two,
// 11110xxx three; any other byte where a character begins fails.  A
// sequence cut off by the end of the bytes passes (the bytes may be the
// first block of a longer file).  Overlong forms and surrogate values pass
// here; decoding replaces them.
bool IsValidUtf8Block(std::string_view bytes);
// The letter score of the bytes in a code page (encoding 4 to 11): the sum
// of the letter weights of the bytes at or above the page's base, divided
// by the number of bytes from "A" (65) up; 0 when there are none.
int32_t ScoreCodePage(TTextEncoding encoding, std::string_view bytes);
// The code page whose score is highest (the highest id first on ties); a
// default code-page encoding with the same score wins, else Windows-1252
// when it has the best score.
TTextEncoding GuessCodePage(std::string_view bytes, TTextEncoding defaultEncoding);
// The encoding of text bytes by their start: a UTF-8 byte order mark
// (bomLength 3), valid UTF-8, a UTF-16 byte order mark when the count is
// even (bomLength 2), else the code-page guess.
TTextEncoding DetectTextEncoding(std::string_view bytes, TTextEncoding defaultEncoding, size_t& bomLength);

// Decodes the character at pos into a code point and moves pos past it;
// false at the end of the bytes.  UTF-8 that is malformed (a byte that
// cannot begin a sequence, a missing continuation byte, an overlong form, a
// surrogate value or a value above U+10FFFF) gives U+FFFD and moves past
// the bytes that belong to the bad sequence; an odd last byte of UTF-16 and
// an unpaired surrogate give U+FFFD.  Code pages go through the page's
// table.
bool DecodeTextChar(std::string_view bytes, size_t& pos, TTextEncoding encoding, char32_t& ch);

// Encodes one character (a full code point; surrogate pairs joined by the
// caller) and appends its bytes.  A character that a code page lacks
// becomes "?", the code pages' default character.
void EncodeTextChar(std::string& out, char32_t ch, TTextEncoding encoding);
