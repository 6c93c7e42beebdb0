// The Tools menu's commands that run today: word count and statistics,
// the spelling commands of the Tools and spelling menus (show the next
// misspelling, Ignore All, Clear Ignored Words, add to the user
// dictionary, spelling as you type and its underlines).  The commands
// whose dialog or service is not part of the program (the spellcheck and
// AutoCorrect dialogs, the options, hot-key and customisation dialogs, the
// thesaurus, hyphenation) are not run here and stay unavailable.
#pragma once

// Adds them to the file family (the start-up does this).
void RegisterToolsCommands();
void UnregisterToolsCommands();
