// Case mapping of single UTF-16 code units, as the system's ordinal
// comparison uses it (simple one-to-one mappings; surrogates stay).
#pragma once

char16_t UpperCaseChar16(char16_t c);
char16_t LowerCaseChar16(char16_t c);
// The first character of a character's canonical decomposition (the base
// letter of an accented letter); the character itself when it has none.
char16_t BaseLetterOf(char16_t c);
