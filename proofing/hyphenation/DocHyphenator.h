// The layout's hyphenator: a document's hyphenation settings and the
// hyphenation points of the word at a line end, by the patterns and
// exceptions of the word's language.
#pragma once
#include <cstdint>
#include <string>

class TDoc;
class TPar;

// Installs the hyphenator into the layout; Unregister takes it out again.
void RegisterDocHyphenator();
void UnregisterDocHyphenator();

// The longest word that is hyphenated.
constexpr int32_t MaxHyphenatedWordLength = 48;

// The word of a paragraph around character at (not starting before
// limit), with the language's rules applied to its ends and its language;
// false when there is none to hyphenate.
bool FindHyphenationWord(TDoc& doc, TPar& par, int32_t at, int32_t limit, int32_t& start, int32_t& end,
                         std::u16string& word, int32_t& language);
