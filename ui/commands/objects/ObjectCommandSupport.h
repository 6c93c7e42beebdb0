// What the object commands share: selecting, copying and deleting the
// ranges of a list of fields, and running several operations as one undo
// step.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class TDoc;
class TField;

// The fields' whole ranges become the selection, ordered by start and
// normalised; the caret moves to the first range unless it lies in the
// selection already, and the selection is scrolled into view.  Nothing for
// an empty list.
void SelectFieldRanges(TDoc& doc, const std::vector<TField*>& fields);
// The fields are selected quietly, copied, and the old selection comes back.
void CopyFieldRanges(TDoc& doc, const std::vector<TField*>& fields);
// The fields are selected, turned into text and the text deleted, as one
// undo step.  With a code, each field is first taken out by that
// operation (and the questions that follow it); without, the fields go
// with their text.  A selection that holds the end of a note text is
// refused with the note message.
void DeleteFieldRanges(TDoc& doc, const std::vector<TField*>& fields, uint8_t toTextCode = 0);

// Runs steps that each dispatch an operation: every step that records
// something after an earlier one recorded is chained to it, so that one
// undo takes the whole command back.  True when something was recorded.
bool RunAsOneStep(TDoc& doc, const std::vector<std::function<void()>>& steps);

// The fields of a kind and type (255: any type) that the selection touches
// or the caret lies in, in document order.
std::vector<TField*> FieldsOfSelection(TDoc& doc, uint8_t kind, uint8_t typeId);
