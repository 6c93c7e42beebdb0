// The commands of the language data: Hyphenation (870), Toggle automatic
// hyphenation (875) and Thesaurus (880, Shift+F7), Language (12440: the
// selection's language from the language chooser) and Clear Language
// History (12600); with them the layout's
// hyphenator, the settings of the hyphenation exceptions and the
// thesaurus's start-up.
#pragma once

// The start-up does this.
void RegisterLanguageDataCommands();
void UnregisterLanguageDataCommands();
