// The spelling context menu of the document window: a right click on a
// misspelt word (with spelling as you type and its underlines on) opens
// the word's suggestions, the spelling commands and the recent languages;
// a word in a language without spellchecker opens the menu that says so.
// Built afresh for every opening from "MSPLTWRD", "MSPLTWRD_NOSUGG",
// "DBLDWRD" or "NOSPELLCHECKER"; the suggestions also go into the "Add to
// AutoCorrect" submenu, several user dictionaries make submenus, and a
// selection adds the clipboard commands.
#pragma once
#include <cstdint>
#include <string>

class TDoc;
class TPopupMenu;

// The tags of the items added at run time: minus (suggestion index + 1)
// for a suggestion, minus the language id for a language.
constexpr intptr_t SuggestionTag(size_t index) { return -static_cast<intptr_t>(index) - 1; }
// The tag of a suggestion's item in the "Add to AutoCorrect" submenu.
constexpr intptr_t AutoCorrectTag(size_t index) { return -static_cast<intptr_t>(index) - 1000000; }

// True when the caret is on a misspelt word or on a word whose language
// has no spellchecker; the spellcheck manager's word record then describes
// it.
bool IsCaretOnMisspelling(TDoc& doc);
// The menu of the last right click on a misspelling (null: none yet).
TPopupMenu* SpellingContextMenu();
// The suggestion item's handler: the word under the menu is replaced by
// the suggestion as one undoable step.
void ReplaceBySuggestion(size_t index);
// The "Add to AutoCorrect" item of a suggestion: the misspelt word gets an
// AutoCorrect entry of the word's language that replaces it by the
// suggestion, and is replaced here too.
void AddAutoCorrectSuggestion(size_t index);
// A user dictionary of the submenus (two or more dictionaries): the word
// is added to it, or (add false) its editor opens.
void DictionaryItemChosen(bool add, int32_t index);

// Registers the menu with the document windows (the start-up does this).
void RegisterSpellingMenu();
void UnregisterSpellingMenu();
