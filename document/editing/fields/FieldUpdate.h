// Field results: what each field type the program computes shows (document
// properties, dates, page and section numbers, page and note references,
// style references, counts, the file's name and size), and the update run
// that writes them between the fields' marks as undoable changes.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/objects/Field.h"

class TCompoundFragment;
class TDoc;
class TField;

// The types whose results are computed, those that depend on pages, and
// the counting ones.
TFieldTypeSet UpdatableFieldTypes();
TFieldTypeSet PageDependentFieldTypes();

// The result a field of a computed type shows now ("(None)" never: the
// update run puts that in for an empty result).
std::u16string ComputeFieldResult(TDoc& doc, TField& field);

// Recomputes the kind-0 fields of the types in the set that overlap the
// fragment's ranges (or the one range); nil for both: the selection, or
// the caret's field.
void UpdateFields(TDoc& doc, const TCompoundFragment* fragment, const TTextRange* range, const TFieldTypeSet& types);

// Puts a new result between a field's marks, recorded: in place when both
// texts are letters and digits of one length, else by replacing the text
// with the marks taken out and put back around the new text.  The new text
// takes the format of the old one's first character, or the format given.
void ReplaceFieldResult(TDoc& doc, TField* field, const std::u16string& text, const TCharFormat* format = nullptr);

// The note reference that a NOTEREF field names through its bookmark; nil
// for an unknown bookmark.
TField* FindReferencedNote(TDoc& doc, const TField& field);

// Brings the fields of a header or footer range up to date for a page
// (0-based) while the pages are laid out: page numbers show that page's,
// the section fields that page's section.  No undo step is recorded (the
// paragraphs written keep their text as the records left it:
// TDocUndo::LayoutRewrites); the range's end moves with the results, to the
// end of its paragraph.
void UpdatePageFieldsForLayout(TDoc& doc, int32_t page, TTextRange& range);
// Makes pagination bring header and footer fields up to date through
// UpdatePageFieldsForLayout (done at start-up).
void InstallPageFieldService();

// The 1-based page that shows a position (laying its paragraph out first),
// 0 when it is on no page.
int32_t PageOfTextPos(TDoc& doc, const TTextPos& pos);
// A 1-based page as the page numbering of the section that holds the
// position shows it (restarts counted), in the section's number format.
std::u16string PageNumberTextAt(TDoc& doc, const TTextPos& pos, int32_t page);
