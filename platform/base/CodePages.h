// Text in the system's 8-bit code pages (Windows-1250 to 1258, 874, and the
// double-byte pages 932, 936, 949, 950) converted to UTF-8.
#pragma once
#include <string>
#include <string_view>

// Bytes the code page cannot map become U+FFFD; an unknown code page is
// read as Windows-1252.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
