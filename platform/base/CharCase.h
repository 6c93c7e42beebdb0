// Case mapping of single UTF-16 code units, as the system's ordinal
// comparison uses it (simple one-to-one mappings; surrogates stay).
#pragma once

char16_t UpperCaseChar16(char16_t c);
char16_t LowerCaseChar16(char16_t c);
