// The list operations of the document (TDoc::ApplyList and the others of
// operation codes 51 to 58, declared in Document.h).  They run inside an
// operation named "Lists" and change the document only through undo
// records: paragraph formats, text, the character formats of paragraph
// marks, the list definitions (ListUndoRecords.h) and the lists of styles.
#pragma once
#include <cstdint>

class TDoc;

// The name index of the operations' undo step ("Lists").
constexpr uint8_t opnLists = 57;

// The list format dialog of a style: the dialogs layer registers it; until
// then editing a style's list format does nothing.
using TStyleListFormatEditor = void (*)(TDoc& doc, int32_t style);
void SetStyleListFormatEditor(TStyleListFormatEditor editor);
