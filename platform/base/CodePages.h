// Text in the system's 8-bit code pages (Windows-1250 to 1258, 874, the
// double-byte pages 932, 936, 949, 950, and Mac Roman as 10000) converted
// to UTF-8 or UTF-16.
#pragma once
#include <string>
#include <string_view>

constexpr int MacRomanCodePage = 10000;

// Bytes the code page cannot map become U+FFFD; an unknown code page is
// read as Windows-1252.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
// The same into UTF-16.  In the double-byte pages a lead byte and its trail
// byte make one character; a lead byte without its trail byte at the end of
// the bytes becomes U+FFFD.
std::u16string CodePageToUtf16(std::string_view bytes, int codePage);
// The same into out, whose room is used again (for a reader that decodes
// many short runs).
void CodePageToUtf16(std::string_view bytes, int codePage, std::u16string& out);
// True for the code pages the functions above decode as themselves.
bool IsKnownCodePage(int codePage);
bool IsDoubleByteCodePage(int codePage);
// The code page of a Windows font charset (0 ANSI 1252, 77 Mac 10000, 128
// Shift-JIS 932, 129 Hangul 949, 134 GB2312 936, 136 Big5 950, 161 Greek
// 1253, ... 238 Eastern European 1250); 0 for charsets without one (1
// default, 2 symbol, 255 OEM) and unknown values.
int CodePageOfCharset(int charset);
// The character of a byte in the OEM code page 437 (the DOS character set
// of zip names and of characters typed by their OEM code): bytes below 128
// are themselves.
char16_t Oem437Char(unsigned char byte);
