// The word-completion commands: its options with the list of typed words
// and phrases (863) and Add to Vizav Eriz (864).
#pragma once
#include <cstdint>
#include <string>

class TDoc;
class TSpellchecker;

void RegisterWordCompletionCommands();
void UnregisterWordCompletionCommands();

// Adds a text to the spellchecker's collected words and phrases as command
// 864 does: an entry there already gets its count raised (and the spelling
// with fewer capitals); a new all-lowercase text is added as it is, others
// in the case the dictionaries give them.  Leading blanks are removed,
// empty texts skipped; false for a text of 64 or more characters.
bool AddTextToVizavEriz(TSpellchecker& checker, std::u16string text, int32_t language);
// The name of a language as the messages and captions show it.
std::string CompletionLanguageName(int32_t language);
