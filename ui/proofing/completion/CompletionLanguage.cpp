// The language names of the word-completion commands (kept apart from the
// spelling word routines, which name the no-language id differently).
#include "foundation/texts/LangManager.h"
#include "ui/proofing/completion/WordCompletionCommands.h"

std::string CompletionLanguageName(int32_t language) { return LanguageName(static_cast<uint32_t>(language)); }
