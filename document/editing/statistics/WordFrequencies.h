// The table of word and phrase frequencies from which the overused-words
// report is made (kept in TDoc::WordFrequencyCache).
#pragma once
#include <functional>

class TDoc;

// Builds the document's word-frequency table, or keeps the one built at the
// same undo state.  While it works the progress bar of the main window runs
// and, now and then, poll is called (the report window processes its
// messages there); when poll returns false (Esc was pressed) the table is
// freed and the result is false.
[[nodiscard]] bool WordFrequencies(TDoc& doc, const std::function<bool()>& poll = {});
