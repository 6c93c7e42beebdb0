// Fix-ups after a read that bring what other programs write to the form
// this program keeps: paragraph numbering merged into lists, note marks
// in note-number fields with the file's note reference format, shape
// properties completed and z-orders renumbered, and included pictures
// resolved.
#pragma once
#include <cstdint>

class TReaderContext;
class TDocGraphic;

// Paragraph numbering read as one simple list per numbered paragraph (the
// reader's ParagraphNumberings) becomes one list per run of numbered
// paragraphs: a paragraph takes the list of the run it continues (its
// level copied in), runs with deeper levels become multi-level lists whose
// empty levels copy the level above, the level texts are built from the
// texts around the numbers, and equal bullet lists are merged.  Lists that
// are left without paragraphs are deleted.
void FixListsAfterLoad(TReaderContext& context);

// The file's "Footnote Reference" and "Endnote Reference" styles give the
// document's note reference formats, and the mark of each note in its
// note's text (the note-number character, or a run in the note reference
// style) stands in a note-number field, as the notes this program makes.
void FixNoteReferenceStyles(TReaderContext& context);

// Shape properties completed: a shape type (picture frame when none), a
// floating picture with a position, in-cell layout and behind-text flags
// that agree with its wrap, a wrap polygon without repeated points, and a
// locked aspect ratio for RTF pictures; shapes sorted (headers and footers
// first, then by z-order) and the z-orders of the visible floating shapes
// renumbered from 0 in each of the two groups.
void FixShapesAfterLoad(TReaderContext& context);

// INCLUDEPICTURE fields whose result holds a picture become that picture
// (the field goes, its result stays); one whose result holds no picture or
// a blank placeholder takes the picture from its address when the load may
// read it (see the definition); HYPERLINK fields in pasted content with a
// relative target are based on the address the content came from.
void FixPictureAndLinkFields(TReaderContext& context);

// True when every pixel row of the picture outside its middle third is
// white (the placeholder other programs leave for a picture they did not
// have); false for a picture that cannot be decoded.
bool IsBlankPicture(TDocGraphic& picture);
