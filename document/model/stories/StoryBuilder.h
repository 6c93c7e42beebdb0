// How a reader gives a document its headers, footers and notes.  A reader
// fills the main text first, paragraph after paragraph at the end of the
// paragraph list; the other stories follow it in the list, so their
// paragraphs wait here until the main text is complete and Commit puts
// them at the ends of their stories, in the order they were handed over.
//
// A note is a reference in the text (a field of kind 3 around the note's
// mark) linked both ways with a body (a field of kind 2 around the note's
// paragraphs in the footnote or endnote story).  A header or footer is a
// container (a field of kind 5 around its paragraphs in the header and
// footer story) that a section holds in one of its six slots.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

class TDoc;
class TField;
class TPar;
class TSection;

class TStoryBuilder {
 public:
  explicit TStoryBuilder(TDoc& doc);
  // Frees the paragraphs that were never committed.
  ~TStoryBuilder();
  TStoryBuilder(const TStoryBuilder&) = delete;
  TStoryBuilder& operator=(const TStoryBuilder&) = delete;

  // A new container in the section's slot (hfEvenHeader .. hfFirstFooter)
  // around the paragraphs (new paragraphs of the document, in no list; the
  // builder takes them): its start mark before the first one's text, its
  // end mark behind the last one's paragraph mark, which is appended when
  // the last paragraph does not end with one.  No paragraphs give one
  // empty paragraph.  A container the slot held before stays in the story
  // unused.
  TField* AddHeaderFooter(TSection& section, int slot, std::vector<TPar*> pars);

  // Appends the reference of a new footnote (or endnote) to the end of the
  // paragraph's text: its start mark, the mark, its end mark.  An empty
  // custom mark gives the automatic note number (the special character 16)
  // and flags the reference as numbered automatically.  The body is made
  // and linked at once; its text comes with AddNoteBody.
  TField* AddNoteReference(TPar& par, bool endnote, std::u16string_view customMark = {});
  // The same around the last character of the paragraph, which the reader
  // appended already (the end mark goes at the paragraph's end):
  // flagged automatic when that character is the note-number character.
  // A SYMBOL field whose end mark follows that character is enclosed
  // whole.
  TField* MarkNoteReference(TPar& par, bool endnote);
  // The text of the reference's body: the body's start mark before the
  // first paragraph's text, its end mark behind the last one's paragraph
  // mark (appended when missing); no paragraphs give one empty paragraph.
  // The paragraphs go to the end of the footnote or
  // endnote story at Commit.  Returns the body.
  TField* AddNoteBody(TField& reference, std::vector<TPar*> pars);

  // Puts the waiting paragraphs at the ends of their stories (footnotes,
  // endnotes, headers and footers) and numbers the notes.  A reference
  // whose body never got text gets one empty paragraph.
  void Commit();

 private:
  TField* NewNote(bool endnote, bool automatic);
  void Wrap(TField& field, std::vector<TPar*>& pars);

  TDoc& FDoc;
  std::vector<TPar*> FPending[3];  // footnotes, endnotes, headers and footers
  std::vector<TField*> FBodiesWithoutText;
};
