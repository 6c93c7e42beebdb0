// One user action, one undo step: the insertion dialogs run several
// operations (a bookmark, then the field; a field code, then its text) and
// join what they recorded afterwards.
#pragma once
#include <cstdint>

class TDoc;

// Every undo step recorded after the undo index `before` is chained to the
// one before it, so that one Undo takes them all back; with a name index
// (not 255) each of them is named by it.  False when nothing was recorded.
bool JoinStepsSince(TDoc& doc, int32_t before, uint8_t nameIndex = 255);
