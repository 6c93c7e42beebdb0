// Spelling as the user types: the step of the main window's spelling timer,
// the pending word just typed, the repaint of the marks, and the services
// through which the lower layers reach spelling (the paint of the marks,
// the pending word, the foundation's questions).
#pragma once
#include <cstdint>

class TDoc;

// Background checking waits this long for the word just typed.
constexpr uint32_t PendingWordDelayMs = 5000;

// One step of background spelling on a document (normally the active one):
// the pending word once old enough, the checked paragraphs passed quickly,
// then one slice of about 10 ms; the final state (2 clean, 3 text without
// spellchecker, 4 misspellings) at the end of the text.  Nothing unless
// spelling as the user types is on and the document can be checked.
void BackgroundSpellStep(TDoc& doc);
// When the next step on the document has something to do, in milliseconds
// from now: 0 at once (text left to check, a restart due), the rest of the
// wait of a pending word when only that word is left, -1 when nothing is
// left until an edit or an option change starts the check again.
int32_t BackgroundSpellDueMs(TDoc& doc);
// Repaints the document's visible pages so that the marks are drawn anew
// (nothing while spelling has not started).
void RepaintSpelling(TDoc& doc);
// Registers spelling with the lower layers and the start-up tables.
void InstallSpelling();
