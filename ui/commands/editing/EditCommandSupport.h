// What the edit commands share: the smart cut-and-paste option, the
// deletion of the selection as the Delete key and Cut do it, the refusal
// to delete a note's last paragraph mark, and the copy to the clipboard.
#pragma once
#include <cstdint>

class TDoc;
struct TTextRange;

// The "Edit" option of smart cut and paste (spaces around words).
bool SmartEditing();

// The deletion flags (EditFlags.h) the edit commands pass: one range, smart
// spacing, smart spacing around whole words, forward, backward, by the
// Delete key.
constexpr uint32_t dcfOneRange = 0x02, dcfSmart = 0x40, dcfSmartWords = 0x80, dcfForward = 0x100, dcfBackward = 0x800,
                   dcfDeleteKey = 0x8000;

// The message that a note's last paragraph mark cannot be deleted; true
// when the range covers one (the message was shown).
bool RefuseNoteEnd(TDoc& doc, const TTextRange& range);

// Deletes the selection (every range) as one undoable step; the note
// message instead when a range covers the end of a note.  byDeleteKey: the
// Delete key (or Cut) asked for it.  True when the deletion ran.
bool DeleteSelectionOf(TDoc& doc, bool byDeleteKey);

// Copies the selection to the clipboard in every format; false, with the
// error message, when the clipboard could not be written.  sound: the copy
// sound (unless the Vedovo Ruda collects).
bool CopySelectionToClipboard(TDoc& doc, bool sound);

// Runs another command of the program by id when some part runs it and it
// is available now; false otherwise (the caller then does the plain thing
// itself).
bool RunOtherCommand(int32_t id);

struct TPasteData;
// Pastes as the paste commands do (one undoable step, the paste sound); when
// the source offered content that could not be read the user is told that
// nothing was pasted, and when it was read only in part, that what could
// be read was pasted.
void PasteWithReport(TDoc& doc, TPasteData& paste);
