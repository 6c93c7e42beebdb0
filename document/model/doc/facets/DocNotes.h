// The notes facet of a document (see DocumentCore.h): footnotes and
// endnotes, whose references lie in the main text and whose bodies are
// note-body fields of the two note stories; their numbering and order, the
// reference formats and separators, and the note operations of the editing
// layer (document/editing/notes/), which run inside an open operation.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/doc/DocumentCore.h"

class TField;
struct TInsertNote_Options;
struct TNoteSettings;

class TDocNotes : public virtual TDocCore {
 public:
  // Notes: footnote and endnote texts are note-body fields.
  bool RangeSpansNote(const TTextRange& range);
  bool SelectionSpansNote();
  bool RangeCrossesNotes(const TTextRange& range);
  bool SelectionCrossesNotes();
  bool IsAtNoteEnd(const TTextPos& pos);
  // The note-body fields of story 1 (footnotes) or 2 (endnotes) in order.
  void ListNotes(std::vector<TField*>& list, int story);
  // The note references (kind 3) of the main text in text order.
  void ListNoteReferences(std::vector<TField*>& list);
  // Numbers the notes: every automatically numbered reference of a kind
  // gets the next number of its kind, formatted by its section's note
  // settings (start number, number format; restarting in sections that ask
  // for it), and the note-number fields of its body show the same text; a
  // reference with a custom mark keeps its text and the number before it.
  // True when a text changed.
  bool RenumberNotes();
  // The note-separator flags: 1 shows the line above the footnotes of a
  // page, 2 the one above endnotes.
  uint8_t NoteSeparators = 3;
  // A new note at the caret (a selection is deleted first) in the main
  // text: the reference, in the note kind's reference format, and a body of
  // one paragraph (its note number and a space) in the footnote or endnote
  // story, in the order of the references; the caret goes behind the space.
  // Nothing happens outside the main text.
  void InsertNote(const TInsertNote_Options& options);
  // The bodies (and their references) change kind: footnotes become
  // endnotes and endnotes footnotes, moving to the other note story.
  void ConvertNotes(const std::vector<TField*>& bodies);
  // The note settings of the sections the range reaches and the two
  // reference formats; the references and note numbers of a kind whose
  // format changes take the new one.  Records nothing when nothing
  // changes.
  void FormatNotes(const TTextRange& range, const TNoteSettings& footnotes, const TNoteSettings& endnotes,
                   const TCharFormat& footnoteFormat, const TCharFormat& endnoteFormat);
  void SetNoteSeparators(uint8_t flags);
  // Deletes a note: its reference with the mark and its body.
  void DeleteNote(TField* reference);
  // Moves the bodies of each note story into the order of their references.
  void SortNoteBodies();
  // Puts the note texts of both note stories in the order of their
  // references.
  void ReorderNotes();
  // Character formats of the "Footnote Reference" and "Endnote Reference"
  // styles.
  TCharFormat NoteReferenceFormats[2];

 protected:
  TDocNotes() = default;
  ~TDocNotes() = default;
};
