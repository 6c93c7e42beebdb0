// The Tools menu's commands that run today: word count and statistics,
// the spelling commands of the Tools and spelling menus (show the next
// misspelling, Ignore All, Clear Ignored Words, add to the user
// dictionary, spelling as you type and its underlines).  The spellcheck
// dialog and the commands that open it are proofing's windows
// (ui/proofing/ProofingCommands.h); the commands whose dialog or service is
// not part of the program (the AutoCorrect dialogs, the options, the
// thesaurus, hyphenation) are not run here and stay unavailable.
#pragma once

// Adds them to the file family (the start-up does this).
void RegisterToolsCommands();
void UnregisterToolsCommands();
