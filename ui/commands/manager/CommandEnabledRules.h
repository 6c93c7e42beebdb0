// The enabled rules of the command ranges.  Each answers true or false and
// leaves the reason of a refusal it knows on the current level of the
// reason stack (CommandState.h).  They read the target document
// (GetCommandTargetDoc) and the program's state.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/core/CommandId.h"

class TDoc;
class TTableRow;
class TField;

// Ids below 200000: sets the reason to 0, then the rule of the id's range.
bool IsRangeCommandEnabled(TCommandId id);
// Ids from 200000 up.
bool IsDropDownCommandEnabled(TCommandId id);

// The document has a locked fragment (a locked range that is not empty).
bool HasLockedFragments(TDoc& doc);
// The rows of the selection (or the caret's row), in order, each once.
std::vector<TTableRow*> SelectedTableRows(TDoc& doc);

// The fields of a kind (and type; 255 any) that the selection touches, or
// that the caret lies in.
std::vector<TField*> TouchedFields(TDoc& doc, uint8_t kind, uint8_t typeId);
// The footnotes and endnotes the selection touches: a note reference in the
// selection, and the note whose text holds the caret or the selection's
// start.
void TouchedNotes(TDoc& doc, int& footnotes, int& endnotes);
