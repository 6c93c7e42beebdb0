/*
 * Drives inserting, deleting, converting, numbering and formatting footnotes and endnotes on small
 * documents, and checks the result in both the main text and the note stories. Edits run inside
 * RunOperation, which gives one undo step, or null when nothing was recorded. The tests then
 * compare story text, reference numbers, character properties and caret, and several of them undo
 * and compare with a snapshot taken before the edit. A reference in the text and its body in a
 * note story are two linked fields, so many checks follow Link from one to the other. Paragraph
 * indexes run on from the main text into the note stories, which is why StoryStart can be used as
 * a paragraph number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/Constant.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/sections/StoryText.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/FakeDocServices.h"

namespace {

// With no mark given, CustomMark stays empty and the note gets an automatic number; a mark is
// shown in its place, both in the text and in the body.
TInsertNote_Options Footnote(std::u16string mark = {}) {
  TInsertNote_Options o;
  o.CustomMark = std::move(mark);
  o.Story = 1;
  return o;
}

// Differs from Footnote in the story number, which sends the body to the endnotes. CustomMark is
// left at its default, so these notes are numbered.
TInsertNote_Options Endnote() {
  TInsertNote_Options o;
  o.Story = 2;
  return o;
}

// An earlier insertion leaves the caret in the note body, so the whole caret is reset before the
// new position is set. The offset counts references already in the paragraph as characters. Each
// call is an undo step of its own.
void InsertNoteAt(TDoc& doc, int32_t par, int32_t offset, const TInsertNote_Options& options) {
  DocSelection(doc).Caret = TCaretPos{};
  DocSelection(doc).Caret.Pos = MakePos(par, offset);
  RunOperation(doc, [&] { DocNotes(doc).InsertNote(options); });
}

// The references of the main text with their numbers as text.
std::vector<std::u16string> Numbers(TDoc& doc) {
  // The list runs in text order and mixes both kinds of note, so a footnote, an endnote and a
  // footnote give "1", "i", "2".
  std::vector<TField*> references;
  DocNotes(doc).ListNoteReferences(references);
  std::vector<std::u16string> out;
  for (TField* r : references) out.push_back(r->Result);
  return out;
}

// The value of a character property in force at a character of a
// paragraph.
int32_t PropAtChar(TDoc& doc, int32_t par, int32_t index, int prop) {
  const TPar& p = *DocCore(doc).GetPar(par);
  const uint8_t* at = p.Text->Data();
  const uint8_t* end = at + p.Text->Length();
  // Text in front of the first code for this property has the default value, so the search starts
  // from it.
  int32_t value = GetDefaultCharFormat()[prop];
  for (int32_t chars = 0; at < end; at += ItemSizeAt(at)) {
    // Format codes take up no character position. A code for the wanted property replaces the
    // value for what follows; codes for other properties are passed over.
    if (IsCodeAt(at) && IsFormatCode(CodeAt(at))) {
      if (CodeAt(at) == prop) value = CodeValueAt(at);
      continue;
    }
    // Codes that are not objects, such as the ends of fields, are not counted, while object codes
    // count as one character like plain text.
    if (IsCodeAt(at) && !IsObjectCode(CodeAt(at))) continue;
    // The count is compared before it goes up, so index 0 is the first character. In "Hello", a
    // reference and " world", index 5 is the reference and index 6 the space behind it.
    if (chars++ == index) return value;
  }
  // An index behind the last character gives the value in force at the end of the paragraph.
  return value;
}

// The pointers lead to the document's own fields, so the caller must not free them. They can be
// kept across edits to see what became of a certain note.
std::vector<TField*> References(TDoc& doc) {
  std::vector<TField*> references;
  DocNotes(doc).ListNoteReferences(references);
  return references;
}

TEST(InsertNote, AReferenceInTheTextAndABodyInTheNoteStory) {
  // The host is declared before the document and is therefore destroyed after it.
  TFakeDocHost host;
  TUndoTestDoc d("Hello world");
  TDoc& doc = d.Doc();
  DocSelection(doc).Caret.Pos = MakePos(0, 5);
  const std::string before = Snapshot(doc);
  InsertNoteAt(doc, 0, 5, Footnote());
  // In the shown text "#" is the automatic number. The brackets marked 3 enclose the reference,
  // those marked 2 the whole body and those marked 4 the number inside the body.
  EXPECT_EQ(ShowStory(doc, stMain), "Hello<3#>3 world|");
  EXPECT_EQ(ShowStory(doc, stFootnotes), "<2<4#>4 |>2");
  const std::vector<TField*> refs = References(doc);
  // The check has to stop the test on failure, since the next lines read the first element.
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->Result, u"1");
  // Bit 0 of Flags is set for an automatic number and clear for a custom mark.
  EXPECT_EQ(refs[0]->Flags & 1, 1);
  // The reference and the body's number are superscript; the text behind
  // is not.
  EXPECT_EQ(PropAtChar(doc, 0, 5, cpScript), 1);
  EXPECT_NE(PropAtChar(doc, 0, 6, cpScript), 1);
  EXPECT_EQ(PropAtChar(doc, DocCore(doc).StoryStart(stFootnotes), 0, cpScript), 1);
  EXPECT_NE(PropAtChar(doc, DocCore(doc).StoryStart(stFootnotes), 1, cpScript), 1);
  // The caret stands behind the number and the space.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(DocCore(doc).StoryStart(stFootnotes), 2));
  const std::string after = Snapshot(doc);
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before);
  DocUndo(doc).Redo();
  EXPECT_TRUE(Snapshot(doc) == after);
}

TEST(InsertNote, ACustomMarkIsNotNumberedAndPutsTheCaretBehindIt) {
  TFakeDocHost host;
  TUndoTestDoc d("ab");
  TDoc& doc = d.Doc();
  InsertNoteAt(doc, 0, 1, Footnote(u"**"));
  EXPECT_EQ(ShowStory(doc, stMain), "a<3**>3b|");
  EXPECT_EQ(ShowStory(doc, stFootnotes), "<2<4**>4 |>2");
  EXPECT_EQ(References(doc)[0]->Flags & 1, 0);
  // The two characters of the mark and the space behind them put the caret at offset 3; an
  // automatic number counts as one character and gives 2.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(DocCore(doc).StoryStart(stFootnotes), 3));
}

TEST(InsertNote, ACustomMarkInAFontOfItsOwnIsASymbolFieldInThatFont) {
  TFakeDocHost host;
  InitConstants(1024, 96, 1024);
  TUndoTestDoc d("ab");
  TDoc& doc = d.Doc();
  DocSelection(doc).Caret.Pos = MakePos(0, 1);
  const std::string before = Snapshot(doc);
  TInsertNote_Options options = Footnote(u"\u00a7");
  options.MarkFont = u"Wingdings";
  InsertNoteAt(doc, 0, 1, options);
  // The mark is a field nested in the reference, shown with brackets marked 0, and not plain text
  // as a mark without a font is.
  EXPECT_EQ(ShowStory(doc, stMain), "a<3<0\xA7>0>3b|");
  EXPECT_EQ(ShowStory(doc, stFootnotes), "<2<4<0\xA7>0>4 |>2");
  const int32_t wingdings = FindFontByName(u"Wingdings", DEFAULT_CHARSET)->Handle;
  const int32_t text = PropAtChar(doc, 0, 0, cpFont);
  // If the text were already in this font, the checks that the font ends behind the mark would
  // prove nothing.
  ASSERT_NE(text, wingdings);
  // The mark is in the font, the text behind it in the text's font again.
  EXPECT_EQ(PropAtChar(doc, 0, 1, cpFont), wingdings);
  EXPECT_EQ(PropAtChar(doc, 0, 2, cpFont), text);
  EXPECT_EQ(PropAtChar(doc, DocCore(doc).StoryStart(stFootnotes), 0, cpFont), wingdings);
  EXPECT_NE(PropAtChar(doc, DocCore(doc).StoryStart(stFootnotes), 1, cpFont), wingdings);
  // The field of the reference's mark names the character and the font.
  const TPar& par = *DocCore(doc).GetPar(0);
  // Walks the paragraph item by item up to the first field start whose field is of kind fkField.
  // Starts that belong to other kinds are passed over.
  const TField* symbol = nullptr;
  for (const uint8_t* at = par.Text->Data(); at < par.Text->Data() + par.Text->Length() && !symbol;
       at += ItemSizeAt(at))
    if (IsCodeAt(at) && CodeAt(at) == icFieldStart)
      if (const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(at))); f && f->Kind == fkField)
        symbol = f;
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->TypeId, ftSymbol);
  EXPECT_EQ(symbol->Code, BuildSymbolField(0xA7, u"Wingdings"));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(DocCore(doc).StoryStart(stFootnotes), 2));
  DocUndo(doc).Undo();
  EXPECT_EQ(ShowStory(doc, stMain), "ab|");
  EXPECT_TRUE(Snapshot(doc) == before);
}

TEST(InsertNote, TheNoteTextStyleIsAddedWhenTheDocumentHasNone) {
  TFakeDocHost host;
  TUndoTestDoc d("ab");
  TDoc& doc = d.Doc();
  // A negative index means that no style has this built-in id. The test depends on the new
  // document lacking it.
  ASSERT_LT(DocFormats(doc).Styles->FindByBuiltInId(29), 0);
  const int32_t styles = DocFormats(doc).Styles->Count();
  InsertNoteAt(doc, 0, 1, Footnote());
  const int32_t style = DocFormats(doc).Styles->FindByBuiltInId(29);
  ASSERT_GE(style, 0);
  const int32_t added = DocFormats(doc).Styles->Count();
  // Only growth is checked, so the insertion may add more than one style. The exact count is kept
  // in added for the second note.
  EXPECT_GT(added, styles);
  // The first paragraph of the footnote story is the new body. Its size is compared in half
  // points, so 10 points read as 20.
  const int32_t body = DocCore(doc).StoryStart(stFootnotes);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(body)->Format, ppStyle), style);
  // The body's text is in the style's size (10 points).
  EXPECT_EQ(PropAtChar(doc, body, 1, cpSize), 20);
  // A second note finds the style.
  InsertNoteAt(doc, 0, 3, Footnote());
  EXPECT_EQ(DocFormats(doc).Styles->Count(), added);
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  // The style was added within the first insertion's step, so undoing both notes takes it away
  // again.
  EXPECT_LT(DocFormats(doc).Styles->FindByBuiltInId(29), 0);
  EXPECT_EQ(DocFormats(doc).Styles->Count(), styles);
}

// Paragraph 1 is the first one of the footnote story here. A null result shows that the refused
// insertion left no empty undo step.
TEST(InsertNote, OutsideTheMainTextNothingHappens) {
  TFakeDocHost host;
  TUndoTestDoc d("a\n#footnotes\nnote");
  TDoc& doc = d.Doc();
  DocSelection(doc).Caret = TCaretPos{};
  DocSelection(doc).Caret.Pos = MakePos(1, 1);
  EXPECT_EQ(RunOperation(doc, [&] { DocNotes(doc).InsertNote(Footnote()); }), nullptr);
}

TEST(InsertNote, ASelectionIsReplacedByTheReference) {
  TFakeDocHost host;
  TUndoTestDoc d("abcdef");
  TDoc& doc = d.Doc();
  // The range covers "bcd", offsets 1 up to 4, so "a" and "ef" remain around the reference.
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 1, 0, 4);
  const std::string before = Snapshot(doc);
  RunOperation(doc, [&] { DocNotes(doc).InsertNote(Endnote()); });
  EXPECT_EQ(ShowStory(doc, stMain), "a<3#>3ef|");
  EXPECT_EQ(ShowStory(doc, stEndnotes), "<2<4#>4 |>2");
  // Endnotes count in small Roman numerals by default.
  EXPECT_EQ(References(doc)[0]->Result, u"i");
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before);
}

TEST(NoteNumbering, BodiesAndNumbersFollowTheReferencesAfterInsertsMovesAndDeletes) {
  TFakeDocHost host;
  TUndoTestDoc d("first\nsecond\nthird");
  TDoc& doc = d.Doc();
  // The notes are inserted out of text order, the last paragraph first, so the numbers come out as
  // 1, 2, 3 only if later insertions renumber the earlier notes.
  InsertNoteAt(doc, 2, 5, Footnote());
  InsertNoteAt(doc, 0, 5, Footnote());
  InsertNoteAt(doc, 1, 6, Footnote());
  std::vector<TField*> refs = References(doc);
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(Numbers(doc), (std::vector<std::u16string>{u"1", u"2", u"3"}));
  // The bodies stand in the order of their references.
  std::vector<TField*> bodies;
  // The same vector is passed again further down without being cleared, so ListNotes has to
  // replace its contents and not append.
  DocNotes(doc).ListNotes(bodies, stFootnotes);
  EXPECT_EQ(bodies, (std::vector<TField*>{refs[0]->Link, refs[1]->Link, refs[2]->Link}));

  // The third paragraph moves to the top: its note becomes the first.
  RunOperation(doc, [&] {
    (new TMoveParsOperation(doc, 2, 1, 0))->ExecuteAndRecord();
    // The bodies take their order from the references, so they are sorted after the paragraph has
    // moved. Doing this within the same operation keeps text and notes in one undo step.
    DocNotes(doc).SortNoteBodies();
    (void)DocNotes(doc).RenumberNotes();
  });
  // The fields themselves survive the move, so the old pointers show the new order: the former
  // third reference now comes first.
  EXPECT_EQ(References(doc), (std::vector<TField*>{refs[2], refs[0], refs[1]}));
  EXPECT_EQ(refs[2]->Result, u"1");
  DocNotes(doc).ListNotes(bodies, stFootnotes);
  EXPECT_EQ(bodies, (std::vector<TField*>{refs[2]->Link, refs[0]->Link, refs[1]->Link}));

  // Deleting the middle note renumbers the last; undo brings both back.
  const std::string beforeDelete = Snapshot(doc);
  // After the move refs[0] is number 2 and refs[1] number 3, so the deletion has to turn the 3
  // into a 2.
  RunOperation(doc, [&] { DocNotes(doc).DeleteNote(refs[0]); });
  EXPECT_EQ(References(doc), (std::vector<TField*>{refs[2], refs[1]}));
  EXPECT_EQ(refs[1]->Result, u"2");
  DocNotes(doc).ListNotes(bodies, stFootnotes);
  EXPECT_EQ(bodies, (std::vector<TField*>{refs[2]->Link, refs[1]->Link}));
  EXPECT_EQ(ShowStory(doc, stMain), "third<3#>3| / first| / second<3#>3|");
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == beforeDelete);
  // The old pointers are read again after the undo, so deleting a note must keep its field object
  // and undo must bring back that same object.
  EXPECT_EQ(refs[1]->Result, u"3");
  EXPECT_EQ(refs[0]->Result, u"2");
}

TEST(NoteNumbering, FootnotesRestartingOnEachPageFollowTheLaidOutPages) {
  TFakeDocHost host;
  TLineLayoutService view;
  // Three paragraphs, one page each once laid out.
  TUndoTestDoc d(std::string(30, 'a') + "\n" + std::string(31, 'b') + "\n" + std::string(31, 'c'));
  TDoc& doc = d.Doc();
  InsertNoteAt(doc, 0, 1, Footnote());
  InsertNoteAt(doc, 0, 3, Footnote());
  InsertNoteAt(doc, 2, 1, Footnote());
  // The setting is written straight into the section, outside any operation, so the numbers stay
  // as they are until RenumberNotes is called.
  DocSections(doc).GetSection(0)->Footnotes.Restart = 2;
  // Not laid out yet: the numbers run on.
  (void)DocNotes(doc).RenumberNotes();
  EXPECT_EQ(Numbers(doc), (std::vector<std::u16string>{u"1", u"2", u"3"}));
  // Restarting needs to know the page of each reference, so the main text is laid out to its end
  // first.
  view.EnsureParLaidOut(doc, DocCore(doc).GetStoryEnd(stMain));
  // Pages count from 0, so the third paragraph is on page 2.
  ASSERT_EQ(view.PageOfLine(doc, *DocCore(doc).GetLine(2, 0)), 2);
  // The third number goes from 3 to 1 here, and the result reports that change.
  EXPECT_TRUE(DocNotes(doc).RenumberNotes());
  // The first two notes share the first paragraph and so its page; the third stands alone on the
  // last page and starts again at 1.
  EXPECT_EQ(Numbers(doc), (std::vector<std::u16string>{u"1", u"2", u"1"}));
  // The draft views have no pages to restart on.
  DocView(doc).ViewMode = vmDraft;
  (void)DocNotes(doc).RenumberNotes();
  EXPECT_EQ(Numbers(doc), (std::vector<std::u16string>{u"1", u"2", u"3"}));
}

TEST(ConvertNotes, AFootnoteBecomesAnEndnoteAndComesBackToItsPlace) {
  TFakeDocHost host;
  TUndoTestDoc d("one\ntwo\nthree");
  TDoc& doc = d.Doc();
  // Both note text styles exist before the conversion, with built-in id 43 for endnotes and 29 for
  // footnotes, so the body can be checked for taking the style of its new kind.
  const int32_t endStyle = DocFormats(doc).Styles->AddStyle();
  DocFormats(doc).Styles->Style(endStyle)->BuiltInId = 43;
  const int32_t footStyle = DocFormats(doc).Styles->AddStyle();
  DocFormats(doc).Styles->Style(footStyle)->BuiltInId = 29;
  InsertNoteAt(doc, 0, 3, Footnote());
  InsertNoteAt(doc, 1, 3, Footnote());
  InsertNoteAt(doc, 2, 5, Footnote());
  const std::vector<TField*> refs = References(doc);
  // ConvertNotes takes the bodies, not the references. The same body field is kept through both
  // conversions, which makes this pointer usable to the end.
  TField* middle = refs[1]->Link;
  const std::string before = Snapshot(doc);

  RunOperation(doc, [&] { DocNotes(doc).ConvertNotes({middle}); });
  EXPECT_EQ(middle->NoteClass, 1);
  // The counts are in paragraphs, and each body here is one paragraph long.
  EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 2);
  EXPECT_EQ(DocCore(doc).StoryCounts[stEndnotes], 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(DocCore(doc).StoryStart(stEndnotes))->Format, ppStyle), endStyle);
  // The two kinds are numbered apart, so the third reference drops from 3 to 2 when the middle one
  // leaves the footnotes.
  EXPECT_EQ(Numbers(doc), (std::vector<std::u16string>{u"1", u"i", u"2"}));
  // The caret goes to the main text, just in front of the converted note's reference behind "two".
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 3));

  // Converting back puts the body between the other two again.
  RunOperation(doc, [&] { DocNotes(doc).ConvertNotes({middle}); });
  EXPECT_EQ(middle->NoteClass, 0);
  std::vector<TField*> bodies;
  DocNotes(doc).ListNotes(bodies, stFootnotes);
  EXPECT_EQ(bodies, (std::vector<TField*>{refs[0]->Link, middle, refs[2]->Link}));
  // The converted body is the second of three one-paragraph footnotes, hence the offset of 1 from
  // the start of the story.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(DocCore(doc).StoryStart(stFootnotes) + 1)->Format, ppStyle),
            footStyle);
  EXPECT_EQ(Numbers(doc), (std::vector<std::u16string>{u"1", u"2", u"3"}));
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before);
}

TEST(FormatNotes, TheSettingsEverySectionHasRecordNothing) {
  TFakeDocHost host;
  // The mark {S} ends a section, so the document has two and the settings must reach both.
  TUndoTestDoc d("a{S}\nb");
  TDoc& doc = d.Doc();
  TTextRange all;
  DocText(doc).GetMainTextRange(all);
  const TNoteSettings f = DefaultFootnoteSettings(), e = DefaultEndnoteSettings();
  EXPECT_EQ(RunOperation(doc,
                         [&] {
                           // The reference formats, index 0 for footnotes and 1 for endnotes, are
                           // passed as they stand, so no argument differs from what the document
                           // has.
                           DocNotes(doc).FormatNotes(all, f, e, DocNotes(doc).NoteReferenceFormats[0],
                                                     DocNotes(doc).NoteReferenceFormats[1]);
                         }),
            nullptr);

  InsertNoteAt(doc, 1, 1, Footnote());
  TNoteSettings roman = f;
  // Format 1 gives capital Roman numerals. Together with the start at 4, the only footnote reads
  // "IV".
  roman.NumberFormat = 1;
  roman.StartNumber = 4;
  const std::string before = Snapshot(doc);
  ASSERT_NE(RunOperation(doc,
                         [&] {
                           DocNotes(doc).FormatNotes(all, roman, e, DocNotes(doc).NoteReferenceFormats[0],
                                                     DocNotes(doc).NoteReferenceFormats[1]);
                         }),
            nullptr);
  // One setting is read from each section, which shows that the range over the whole main text
  // changed both.
  EXPECT_EQ(DocSections(doc).GetSection(0)->Footnotes.NumberFormat, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->Footnotes.StartNumber, 4);
  EXPECT_EQ(References(doc)[0]->Result, u"IV");
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before);
  // The number is read from the reference itself, so undo must restore the shown text as well as
  // the section settings.
  EXPECT_EQ(References(doc)[0]->Result, u"1");
}

TEST(FormatNotes, ANewReferenceFormatReachesTheReferencesOfItsKind) {
  TFakeDocHost host;
  TUndoTestDoc d("abc");
  TDoc& doc = d.Doc();
  InsertNoteAt(doc, 0, 1, Footnote());
  InsertNoteAt(doc, 0, 3, Endnote());
  // Works on a copy of the current footnote format, so bold is the only property that differs.
  TCharFormat bold = DocNotes(doc).NoteReferenceFormats[0];
  bold[cpBold] = 1;
  TTextRange all;
  DocText(doc).GetMainTextRange(all);
  const std::string before = Snapshot(doc);
  RunOperation(doc, [&] {
    DocNotes(doc).FormatNotes(all, DefaultFootnoteSettings(), DefaultEndnoteSettings(), bold,
                              DocNotes(doc).NoteReferenceFormats[1]);
  });
  EXPECT_EQ(DocNotes(doc).NoteReferenceFormats[0][cpBold], 1);
  EXPECT_EQ(PropAtChar(doc, 0, 1, cpBold), 1);  // the footnote reference
  EXPECT_NE(PropAtChar(doc, 0, 4, cpBold), 1);  // the endnote reference
  EXPECT_NE(PropAtChar(doc, 0, 2, cpBold), 1);  // the text between
  // The number in the note's body takes the new format too, not just the reference in the text.
  EXPECT_EQ(PropAtChar(doc, DocCore(doc).StoryStart(stFootnotes), 0, cpBold), 1);
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before);
}

TEST(NoteSeparators, TheFlagsChangeAsOneUndoableStep) {
  TFakeDocHost host;
  TUndoTestDoc d("a");
  TDoc& doc = d.Doc();
  // A new document has the value 3, so setting 3 again records nothing.
  EXPECT_EQ(RunOperation(doc, [&] { DocNotes(doc).SetNoteSeparators(3); }), nullptr);
  // Going from 3 to 2 clears the lowest bit and leaves the other one set.
  RunOperation(doc, [&] { DocNotes(doc).SetNoteSeparators(2); });
  EXPECT_EQ(DocNotes(doc).NoteSeparators, 2);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocNotes(doc).NoteSeparators, 3);
}

}  // namespace
