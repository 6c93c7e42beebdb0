// Character classes of the text-handling code: sets of spaces, quotes,
// dashes, delimiters and the like, the word-delimiter test with its
// per-character cache, the CJK test of line breaking and the mapping of
// control characters to the internal special characters.  The sets are
// built by InitConstants (Constant.h).  Codes below 0x20 in the sets used
// on document text are the internal characters of paragraph text (0x09 tab,
// 0x0B non-breaking space, 0x0C non-breaking hyphen, 0x0F optional hyphen,
// 0x02 to 0x08 inline objects and breaks).
#pragma once
#include <cstdint>

#include "foundation/core/List.h"

extern TCharSetW SpaceChars;
extern TCharSetW BlankChars;
extern TCharSetW NoBreakSpaceChars;
extern TCharSetW QuoteChars;
extern TCharSetW DashChars;
extern TCharSetW DelimiterChars;
extern TCharSetW CodeOrSpaceChars;
extern TCharSetW ObjectCodeChars;
extern TCharSetW NameForbiddenChars;
extern TCharSetW EmailDelimiterChars;
extern TCharSetW LayoutCodeChars;
extern TCharSetW UrlChars;
extern TCharSetW UrlTrimChars;
extern TCharSetW SpellJoinChars;

// Builds the sets and resets the word-delimiter cache.
void InitCharClasses();

// 1 when c separates words, else 0: in e-mail mode whether c is in
// EmailDelimiterChars, otherwise the cached class of c (letters and digits
// of any script are not delimiters).
uint8_t IsWordDelimiter(char16_t c);
bool IsWordDelimiterNotSpace(char16_t c);
// Overwrites the cached class of c (value 0 or 1).
void SetCharDelimiterClass(char16_t c, uint8_t value);
// 0: the apostrophes U+0027, U+0060, U+2018 and U+2019 are part of words;
// 1: they separate words; 2: as the general option that makes apostrophes
// separate words says.
void SetApostropheIsDelimiter(int mode);
// The general options register a reader of their apostrophe option; until
// then apostrophes are part of words.
using TApostropheOptionReader = bool (*)();
void RegisterApostropheOptionReader(TApostropheOptionReader reader);
// The e-mail address search switches e-mail mode on around its word search.
void SetEmailDelimiterMode(bool on);
bool EmailDelimiterMode();

// True for the characters between which a line may break anywhere.
bool IsCJKChar(char16_t c);
// The internal special character for a control or special character met
// in plain text (tab, breaks, hyphens, non-breaking space), else 0.
char16_t MapCharToInternalCode(char16_t c);
