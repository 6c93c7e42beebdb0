// The dialogs some object commands run: the Footnote and Endnote dialog
// and the Drop Cap dialog belong to the dialogs, which the program
// registers here at start-up.  While one is missing its commands stay
// unavailable.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/stories/NoteOptions.h"

class TDoc;

// What the Footnote and Endnote dialog edits: the note to insert, the
// formats of the two reference marks, the footnote and endnote settings
// and the scope they go to.
struct TNoteDialogRequest {
  TInsertNote_Options Options;
  TCharFormat MarkFormats[2]{};
  TNoteSettings Settings[2]{};
  uint8_t Scope = 0;
};
// Answers of the note dialog.
constexpr int ndrInsert = 0, ndrCancel = 1, ndrApply = 2;

// noteOptions: the settings only, without the note to insert.
using TNoteDialogRunner = int (*)(TDoc& doc, TNoteDialogRequest& request, bool noteOptions);
// True on OK, with the settings and the font (empty: the letters' own).
using TDropCapDialogRunner = bool (*)(TDropCapSettings& settings, std::u16string& fontName);

// nil takes a dialog away again.
void SetNoteDialogRunner(TNoteDialogRunner runner);
void SetDropCapDialogRunner(TDropCapDialogRunner runner);
