// The spelling commands that open proofing's windows: Spellcheck (800, F7)
// with its dialog, Edit Dictionary (817) and the spellcheck of the word at
// the caret (822).
#pragma once

// Adds them to the file family (the start-up does this).
void RegisterProofingCommands();
void UnregisterProofingCommands();
// Command 800 on a document: the pending word checked, then the run with
// the spellcheck dialog.
void SpellcheckWithDialog(class TDoc& doc, bool singleWord = false);
