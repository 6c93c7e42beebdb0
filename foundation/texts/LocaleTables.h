// Locale names and Windows locale ids, the ANSI code page of a character,
// and the Mac Roman character set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A locale id for a text: decimal digits are read as the number; a name
// like "en-US" is looked up in the locale table; a two-letter language with
// an unknown region gives the language's primary id plus 1024; 0 when
// nothing matches.
uint32_t LocaleNameToLcid(std::string_view text);
// The table's name of a locale id, or its decimal number.
std::string LcidToLocaleName(uint32_t lcid);
// Every locale name of the table, in the table's order (for tests).
size_t LocaleTableSize();
std::string_view LocaleTableName(size_t index);

// The Windows ANSI code page that holds the character: 1 (1250 Central
// European), 2 (1251 Cyrillic), 3 (1252 Western), 4 (1253 Greek), 5 (1254
// Turkish), 6 (1255 Hebrew), 7 (1256 Arabic), 8 (1257 Baltic), 0 none.
int32_t CharCodePageGroup(uint32_t ch);

// The Unicode character of a Mac Roman byte.
char16_t MacRomanToUnicode(uint8_t byte);
std::u16string MacRomanToUnicode(std::string_view bytes);
// Mac Roman bytes to Windows-1252; characters that code page lacks become
// "?".  Source and destination may be the same buffer.
void MacRomanToAnsi(const uint8_t* source, uint8_t* destination, size_t count);
