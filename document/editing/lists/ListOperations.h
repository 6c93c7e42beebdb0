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

#include <memory>
#include <string>

class TAutoList;
class TStyleList;

// The list format dialog, which the dialogs layer registers.  It edits a
// copy of a list definition (nil in: the style has none; nil out: the list
// is removed) and the level, with a preview that names the style (its
// index in styles; -1 for none) and the caption given; true on OK.
// target: in, the document list the style uses now (nil: none); out, the
// document list that takes the new definition in place (the style's own
// list, or the list of another style it is now associated with), or nil
// when the definition becomes a new list of the document.  Until one is
// registered the dialog answers Cancel.
using TListFormatDialog = bool (*)(TDoc& doc, std::unique_ptr<TAutoList>& list, int32_t& level,
                                   const std::string& caption, const TStyleList* styles, int32_t style,
                                   TAutoList*& target);
void SetListFormatDialog(TListFormatDialog dialog);
// The registered dialog; nil while there is none.
TListFormatDialog GetListFormatDialog();

class TPar;
// The font a paragraph's first character is shown in, for telling a typed
// symbol-font bullet: the font of the codes before it or, when the
// paragraph starts with a SYMBOL field that names a font, that font.
int32_t LeadingCharFont(const TPar& par);
