// The spelling context menu of the document window: a right click on a
// misspelt word (with spelling as you type and its underlines on) opens
// the word's suggestions, the spelling commands and the recent languages;
// a word in a language without spellchecker opens the menu that says so.
// Built afresh for every opening from "MSPLTWRD", "MSPLTWRD_NOSUGG" or
// "NOSPELLCHECKER".
#pragma once
#include <cstdint>
#include <string>

class TDoc;
class TPopupMenu;

// The tags of the items added at run time: minus (suggestion index + 1)
// for a suggestion, minus the language id for a language.
constexpr intptr_t SuggestionTag(size_t index) { return -static_cast<intptr_t>(index) - 1; }

// True when the caret is on a misspelt word or on a word whose language
// has no spellchecker; the spellcheck manager's word record then describes
// it.
bool IsCaretOnMisspelling(TDoc& doc);
// The menu of the last right click on a misspelling (null: none yet).
TPopupMenu* SpellingContextMenu();
// The suggestion item's handler: the word under the menu is replaced by
// the suggestion as one undoable step.
void ReplaceBySuggestion(size_t index);

// Registers the menu with the document windows (the start-up does this).
void RegisterSpellingMenu();
void UnregisterSpellingMenu();
