// What the system knows of languages, by Windows language id (the id kept
// in documents and settings, such as 0x409): their display names, their
// ANSI code pages and the user's own language.
#pragma once
#include <cstdint>
#include <string>

// The English display name of a language id ("English (United States)");
// empty when the system knows no such language.
std::string LanguageDisplayName(uint32_t langId);
// The language's tag ("en-US"); empty when unknown.
std::string LanguageTag(uint32_t langId);
// The ANSI code page of a language; 0 when it has none (Unicode only) or is
// unknown.
uint32_t LanguageAnsiCodePage(uint32_t langId);
// The language of the user's default locale (0x409 when it cannot be told).
uint32_t UserDefaultLanguage();
