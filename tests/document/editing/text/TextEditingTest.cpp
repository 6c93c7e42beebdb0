// Text insertion, typing, deleting and replacing: the text before and after
// each edit, and undo bringing back every byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/lists/AutoList.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace texteditingtest {

namespace {

// Edits small documents through DocText and checks the text, the fields, the sections and what
// undo and redo make of them. ExpectEdit is the common path, and RunBoundaryCases feeds it tables
// of cases whose lambdas place a caret, a range or a selection and edit there. Tests whose result
// holds field codes, notes or section data run the operation themselves and read those objects.
// Two settings reach beyond a single document, the overtype mode and the punctuation rules source,
// so the tests that change them set them back at their end.
TTextPos Pos(int32_t par, int32_t offset) { return MakePos(par, offset); }

// Runs an edit as one operation, checks the text it leaves, then that undo
// brings back every byte and redo the edit's result.
void ExpectEdit(TUndoTestDoc& d, const std::function<void(TDoc&)>& edit, const std::string& after) {
  TDoc& doc = d.Doc();
  // Paragraphs in their normal form, as the layout leaves them.
  DocFields(doc).RebuildFieldIndex();
  // Two records of the state before: the snapshot for the byte comparison and the description,
  // which is readable when a check fails.
  const std::string before = Snapshot(doc);
  const std::string described = d.T().DescribeAll();
  TOperation* op = RunOperation(doc, [&] { edit(doc); });
  EXPECT_EQ(d.T().DescribeAll(), after);
  // An edit that records nothing must also have changed nothing, so the expected text has to equal
  // the description taken before. Undo is then skipped, as this edit left it no step.
  if (!op) {
    EXPECT_EQ(described, after) << "nothing was recorded";
    return;
  }
  const std::string edited = Snapshot(doc);
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), described);
  // The last bytes of the snapshot, as many as one text position takes, are left out of the
  // comparison. EXPECT_TRUE around the comparison keeps a failure from printing raw bytes.
  EXPECT_TRUE(Snapshot(doc).substr(0, before.size() - sizeof(TTextPos)) ==
              before.substr(0, before.size() - sizeof(TTextPos)));
  // Redo is compared by description, and the document is left in its edited state. Callers that
  // look at it afterwards see the edit applied and can undo it once more.
  DocUndo(doc).Redo();
  EXPECT_EQ(d.T().DescribeAll(), after);
}

std::unique_ptr<TMemory> Units(std::u16string_view text) {
  // The unique_ptr takes over the raw pointer at once, so the buffer is released if the append
  // throws and otherwise belongs to the caller.
  std::unique_ptr<TMemory> m(NewMemory());
  m->AppendWideString(text);
  return m;
}

class TextEditing : public ::testing::Test {
 protected:
  TFakeDocHost Host;
  TInstalledTableEditor Editor;
};

// ---------------------------------------------------------------- plain text

TEST_F(TextEditing, PlainTextBreaksParagraphsAtEachLineEnd) {
  const struct {
    const char* Name;
    // The control character case is written as two literals because a hex escape takes in as many
    // hex digits as follow it: a "b" directly behind \x1b would become part of the number.
    std::u16string Text;
    const char* After;
  } cases[] = {
      // CR LF and LF CR count once, two CRs twice.
      {"pairs and doubles", u"a\r\nb\n\rc\r\rd", "a\nb\nc\n\nd"},
      {"special characters", u"x\ty\u00a0z\u00ad", "x{tab}y{nbsp}z{opthy}"},
      {"control characters are dropped",
       u"a\x01\x02\x1b"
       u"b",
       "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d("");
    // The document starts as one empty paragraph, so the description afterwards consists of the
    // typed text alone.
    DocSelection(d.Doc()).PlaceCaretAt(Pos(0, 0), 0);
    ExpectEdit(
        d, [&](TDoc& doc) { DocText(doc).TypeText(c.Text, 0); }, c.After);
  }
}

TEST_F(TextEditing, APageBreakInACellBecomesALineBreakUnlessTableBreaksAreAllowed) {
  // The same form feed at the same place gives {br} without the flag and {page} with it. The table
  // has to stay whole in both cases.
  for (const auto& [flags, after] : {std::pair<uint32_t, const char*>{0, "[table=1]a{br}b{cell}"},
                                     std::pair<uint32_t, const char*>{ipAllowTableBreaks, "[table=1]a{page}b{cell}"}}) {
    TUndoTestDoc d("ab{cell}\n{row 0 1000}\nafter");
    DocSelection(d.Doc()).PlaceCaretAt(Pos(0, 1), 0);
    // Inserted plain text takes the document's typing format, as the font test below shows, so
    // that format is fetched for this position before the direct call to InsertPlainText.
    DocFormats(d.Doc()).GetTypingFormat(Pos(0, 1), true);
    // The flag is copied into a capture of its own because a lambda could not capture a structured
    // binding before C++20.
    ExpectEdit(
        d, [&, f = flags](TDoc& doc) { DocText(doc).InsertPlainText(u"\f", Pos(0, 1), f); },
        std::string(after) + "\n[table=1]{row}\nafter");
  }
}

// The section-break escape is the program's own: in text from outside a
// zero unit is dropped and the text stays aligned; the program's escape
// makes a section of a valid kind only.
TEST_F(TextEditing, TheSectionBreakEscapeIsHonouredOnlyInTheProgramsOwnText) {
  {
    TUndoTestDoc d("ab");
    TDoc& doc = d.Doc();
    DocFormats(doc).GetTypingFormat(Pos(0, 1), true);
    // The number is remembered and compared afterwards, so the check does not depend on how many
    // sections a new document counts.
    const int32_t sections = DocSections(doc).SectionCount();
    // Typed or pasted text that holds the escape's units: a page break, the
    // zero and the kind unit dropped, the rest read unit by unit.
    const std::u16string typed(u"x\f\0\x01yz", 6);
    // The flag is the same as in the next block; what differs is the argument. A string is treated
    // as text from outside even with the flag set, while the memory buffer below has its escape
    // carried out.
    ExpectEdit(
        d, [&](TDoc& doc) { DocText(doc).InsertPlainText(typed, Pos(0, 1), ipSectionBreakEscapes); }, "ax{page}yzb");
    EXPECT_EQ(DocSections(doc).SectionCount(), sections);
  }
  {
    TUndoTestDoc d("ab");
    TDoc& doc = d.Doc();
    DocFormats(doc).GetTypingFormat(Pos(0, 1), true);
    std::unique_ptr<TMemory> text = Units(u"x");
    AppendSectionBreakEscape(*text, sbNextPage);
    // Two bytes, the letter and a zero, make one UTF-16 unit in little-endian order. The explicit
    // length leaves out the literal's own terminator.
    text->AppendBytes("y\0", 2);
    RunOperation(doc, [&] { DocText(doc).InsertPlainText(*text, Pos(0, 1), ipSectionBreakEscapes); });
    // The section table is brought up to date before sections are counted, here and again after
    // the undo.
    DocSections(doc).UpdateSectionTable();
    ASSERT_EQ(DocSections(doc).SectionCount(), 2);
    // The kind is found on section 0, the one the new break ends.
    EXPECT_EQ(DocSections(doc).GetSection(0)->Props.BreakKind, sbNextPage);
    // Seven characters are enough to show "ax" followed by a section mark; the rest of the mark's
    // description is not compared.
    EXPECT_EQ(d.T().Describe(0).substr(0, 7), "ax{sect");
    EXPECT_EQ(d.T().Describe(1), "yb");
    DocUndo(doc).Undo();
    DocSections(doc).UpdateSectionTable();
    EXPECT_EQ(DocSections(doc).SectionCount(), 1);
    EXPECT_EQ(d.T().DescribeAll(), "ab");
  }
  {
    // A kind beyond the last section kind makes no section.
    TUndoTestDoc d("ab");
    TDoc& doc = d.Doc();
    DocFormats(doc).GetTypingFormat(Pos(0, 1), true);
    std::unique_ptr<TMemory> text(NewMemory());
    // A kind of 200 leaves the escape's page break as an ordinary one and the section count at 1.
    // The "y" behind the escape still arrives as a letter, so the reading stayed aligned on whole
    // units.
    AppendSectionBreakEscape(*text, 200);
    text->AppendBytes("y\0", 2);
    RunOperation(doc, [&] { DocText(doc).InsertPlainText(*text, Pos(0, 1), ipSectionBreakEscapes); });
    EXPECT_EQ(DocSections(doc).SectionCount(), 1);
    EXPECT_EQ(d.T().DescribeAll(), "a{page}yb");
  }
}

// ---------------------------------------------------------------- boundaries

struct TBoundaryCase {
  const char* Name;
  // A plain pointer that is not copied: a text built at run time must live until RunBoundaryCases
  // returns.
  const char* Doc;
  // Takes the test document rather than the TDoc, because some edits also build fragments with it.
  std::function<void(TUndoTestDoc&)> Edit;
  const char* After;
};

void RunBoundaryCases(const std::vector<TBoundaryCase>& cases) {
  for (const TBoundaryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a document of its own, so no case sees what an earlier one left behind.
    TUndoTestDoc d(c.Doc);
    ExpectEdit(
        d, [&](TDoc&) { c.Edit(d); }, c.After);
  }
}

// Typing goes to the caret, so the caret is placed first. The placement runs inside the operation
// when a case calls this.
void TypeAt(TUndoTestDoc& d, const TTextPos& at, std::u16string_view text, uint32_t flags = 0) {
  DocSelection(d.Doc()).PlaceCaretAt(at, 0);
  DocText(d.Doc()).TypeText(text, flags);
}

void Delete(TUndoTestDoc& d, const TTextPos& start, const TTextPos& end, uint32_t flags = 0) {
  // The range is passed outright, so a case needs neither a caret nor a selection.
  DocText(d.Doc()).DeleteSelection(nullptr, start, end, flags);
}

// Paragraph 0 is the cell, with its end mark at offset 2, paragraph 1 is the row end and paragraph
// 2 the text after the table. The positions in the cases count on this layout.
const char* const Cell = "ab{cell}\n{row 0 1000}\nafter";
// Here paragraphs 0 and 1 are cells, paragraph 2 is the row end and paragraph 3 the text after.
const char* const TwoCells = "ab{cell}\ncd{cell}\n{row 0 1000 2000}\nafter";

TEST_F(TextEditing, TypingAndDeletingAtCellEnds) {
  // Typing on a row end must not put text into the row end's own paragraph. It goes to the
  // paragraph after the table, or into the last cell if the story ends there. Ranges that cut
  // through a cell's end take nothing, since removing that mark would change the number of cells
  // in the row.
  RunBoundaryCases({
      {"typing at the end of a cell's text stays in the cell", Cell,
       [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 2), u"X"); }, "[table=1]abX{cell}\n[table=1]{row}\nafter"},
      {"a range that starts past a paragraph's mark takes nothing of it", "ab\ncd\nef",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 3), Pos(1, 0)); }, "ab\ncd\nef"},
      {"... and from the next paragraph what the range holds", "ab\ncd\nef",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 3), Pos(1, 1)); }, "ab\nd\nef"},
      {"typing at a row end goes to the paragraph after the table", Cell,
       [](TUndoTestDoc& d) { TypeAt(d, Pos(1, 0), u"X\rY"); }, "[table=1]ab{cell}\n[table=1]{row}\nX\nYafter"},
      {"typing at the row end that ends the story goes into the last cell", "x\nab{cell}\n{row 0 1000}",
       [](TUndoTestDoc& d) { TypeAt(d, Pos(2, 0), u"X\rY"); }, "x\n[table=1]abX\n[table=1]Y{cell}\n[table=1]{row}"},
      {"... also when the notes' text follows the main text", "x\nab{cell}\n{row 0 1000}\n#footnotes\nnote",
       [](TUndoTestDoc& d) { TypeAt(d, Pos(2, 0), u"X"); }, "x\n[table=1]abX{cell}\n[table=1]{row}\nnote"},
      {"... and behind that row end's mark", "x\nab{cell}\n{row 0 1000}\n#footnotes\nnote",
       [](TUndoTestDoc& d) { TypeAt(d, Pos(2, 1), u"X"); }, "x\n[table=1]abX{cell}\n[table=1]{row}\nnote"},
      {"typing over a selection from a table to behind the story's last mark goes before that mark", Cell,
       [](TUndoTestDoc& d) {
         // From the row end to offset 6 of "after", which is one past its five letters and so
         // behind its mark. The selected text stays, and X goes in at offset 5.
         DocSelection(d.Doc()).SetSelection(1, 0, 2, 6, 0);
         DocText(d.Doc()).TypeText(u"X", 0);
       },
       "[table=1]ab{cell}\n[table=1]{row}\nafterX"},
      {"Delete over a cell's end mark takes nothing", Cell, [](TUndoTestDoc& d) { Delete(d, Pos(0, 2), Pos(0, 3)); },
       "[table=1]ab{cell}\n[table=1]{row}\nafter"},
      {"a range from a cell into the next cell takes nothing", TwoCells,
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(1, 1)); },
       "[table=1]ab{cell}\n[table=1]cd{cell}\n[table=1]{row}\nafter"},
      {"from the middle of a paragraph into a table nothing goes", "before\nab{cell}\n{row 0 1000}",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 3), Pos(1, 1)); }, "before\n[table=1]ab{cell}\n[table=1]{row}"},
      {"whole cells are emptied and the table stays", TwoCells,
       [](TUndoTestDoc& d) {
         // The mode lasts as long as this named object, which is until the lambda ends. Without
         // it, the case above with a range from one cell into the next takes nothing.
         TPushedMode user(DocCore(d.Doc()), mfDeleteCellContents);
         // The second cell's mark is at offset 2, so offset 3 takes in both cells whole. Their
         // text goes, while the marks and the row end stay.
         Delete(d, Pos(0, 0), Pos(1, 3));
       },
       "[table=1]{cell}\n[table=1]{cell}\n[table=1]{row}\nafter"},
      {"a whole table goes with the paragraphs around it under the user deletion", "x\nab{cell}\n{row 0 1000}\ny",
       [](TUndoTestDoc& d) {
         TPushedMode user(DocCore(d.Doc()), mfDeleteCellContents);
         // The range ends at the start of "y", so the paragraph before the table and the table go
         // whole and nothing of "y" is touched.
         Delete(d, Pos(0, 0), Pos(3, 0), dfAllowStoryEnd);
       },
       "y"},
  });
}

// Whole table rows typed over a selection that reaches into a table (as a
// paste of rows types them) go in as rows: never into a cell's text, which
// would leave rows with more or fewer cells than their definitions.
void TypeRowsOver(TUndoTestDoc& d, const TTextPos& start, const TTextPos& end) {
  DocSelection(d.Doc()).SetSelection(start.Par, start.Offset, end.Par, end.Offset, 0);
  // The caret is set to the end of the selection so that the two agree when the rows are typed.
  DocSelection(d.Doc()).Caret.Pos = DocSelection(d.Doc()).Selection->Last()->End.Pos;
  // The fragment holds one full row: two cells and a row end with edges for two cells. The buffer
  // is owned here and stays alive during the call.
  const std::unique_ptr<TMemory> rows = d.Text("[table=1]s0{cell}\n[table=1]s1{cell}\n[table=1]{row 0 1000 2000}\n");
  DocText(d.Doc()).TypeFragment(*rows, 3, 0);
}

TEST_F(TextEditing, RowsTypedOverASelectionReachingIntoATableGoInAsRows) {
  // Paragraphs 1 to 3 are the first row and 4 to 6 the second. The selection used below runs from
  // inside "before" into the first cell, so the new row belongs in front of paragraph 4.
  const char* const twoRows =
      "before\nt0{cell}\nt1{cell}\n{row 0 1000 2000}\nu0{cell}\nu1{cell}\n{row 0 1000 2000}\nafter";
  // The table ends the main text, so there is no paragraph behind it that could take the new row.
  const char* const endingTheText = "before\nt0{cell}\nt1{cell}\n{row 0 1000 2000}";
  // A named string, because the case keeps the pointer from c_str() and uses it while the cases
  // run.
  const std::string withNotes = std::string(endingTheText) + "\n#footnotes\nnote";
  // The selected part of "before" and of the first cell stays in each case. Taking it out would
  // join a plain paragraph to a cell.
  RunBoundaryCases({
      {"from the text before into the first row: before the row after it", twoRows,
       [](TUndoTestDoc& d) { TypeRowsOver(d, Pos(0, 2), Pos(1, 1)); },
       "before\n[table=1]t0{cell}\n[table=1]t1{cell}\n[table=1]{row}\n[table=1]s0{cell}\n[table=1]s1{cell}\n"
       "[table=1]{row}\n[table=1]u0{cell}\n[table=1]u1{cell}\n[table=1]{row}\nafter"},
      {"into the last row of a table that ends the text: behind that row", endingTheText,
       [](TUndoTestDoc& d) { TypeRowsOver(d, Pos(0, 2), Pos(1, 1)); },
       "before\n[table=1]t0{cell}\n[table=1]t1{cell}\n[table=1]{row}\n[table=1]s0{cell}\n[table=1]s1{cell}\n"
       "[table=1]{row}"},
      {"... also when the notes' text follows the main text", withNotes.c_str(),
       [](TUndoTestDoc& d) { TypeRowsOver(d, Pos(0, 2), Pos(1, 1)); },
       "before\n[table=1]t0{cell}\n[table=1]t1{cell}\n[table=1]{row}\n[table=1]s0{cell}\n[table=1]s1{cell}\n"
       "[table=1]{row}\nnote"},
  });
}

TEST_F(TextEditing, TypingAndDeletingAtFieldMarks) {
  // Marks take up no offset. In "a{<k}bc{>k}d" the letters are at 0 to 3, so offset 2 is between
  // "b" and "c", and offset 3 is where the end mark stands. Bookmarks, written without numbers
  // here, survive the loss of their text as an empty pair, while the fields written with numbers
  // go once their text is gone.
  RunBoundaryCases({
      {"typing behind a field stays outside it", "a{<k}bc{>k}d", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 3), u"X"); },
       "a{<k}bc{>k}Xd"},
      {"typing inside a field goes into it", "a{<k}bc{>k}d", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 2), u"X"); },
       "a{<k}bXc{>k}d"},
      // One mark inside the range: it moves to the range's start, so the
      // field keeps both marks.
      {"a range over a field's end keeps the end mark", "a{<k}bc{>k}de",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 2), Pos(0, 4)); }, "a{<k}b{>k}e"},
      {"a range over a field's start keeps the start mark", "ab{<k}cd{>k}e",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(0, 3)); }, "a{<k}d{>k}e"},
      {"a bookmark whose text goes stays, empty", "a{<k}bc{>k}d",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(0, 3)); }, "a{<k}{>k}d"},
      // The range's other edge brings the field's other mark to the place
      // the moved mark goes to: the start mark stays in front.
      {"a bookmark from inside the range to its end", "ab{<k}c{>k}d",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(0, 3)); }, "a{<k}{>k}d"},
      {"a bookmark from the range's start to inside it", "a{<k}bc{>k}de",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(0, 4)); }, "a{<k}{>k}e"},
      {"typing over a bookmark's start up to its end", "ab{<k}cd{>k}e",
       [](TUndoTestDoc& d) { DocText(d.Doc()).ReplaceRange(Pos(0, 1), Pos(0, 4), u"X", 0); }, "a{<k}{>k}Xe"},
      {"a field whose text goes goes too", "a{<f:0:32}bc{>f}d",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(0, 3)); }, "ad"},
      // Typing over a selection: a field that it cuts keeps both marks, and
      // one whose text goes whole goes, as by the Delete key (it lost the
      // mark inside the selection and kept the one at its edge).
      {"typing over a field's end", "a{<f:0:32}bc{>f}de",
       [](TUndoTestDoc& d) { DocText(d.Doc()).ReplaceRange(Pos(0, 2), Pos(0, 4), u"X", 0); }, "a{<f}b{>f}Xe"},
      {"typing over fields from the start of one to the end of the next", "{<f:0:32}ab{>f}\n{<g:0:32}cd{>g}e",
       [](TUndoTestDoc& d) { DocText(d.Doc()).ReplaceRange(Pos(0, 0), Pos(1, 2), u"X", 0); }, "Xe"},
      // The story's last paragraphs deleted whole take the marks before
      // their first character along: a field's end there moves to the end
      // of the paragraph that stays, a field wholly inside goes.
      {"the last paragraph, holding a field's end alone", "a{<f:0:32}b\n{>f}",
       [](TUndoTestDoc& d) { Delete(d, Pos(1, 0), Pos(1, 1), dfAllowStoryEnd); }, "a{<f}b{>f}"},
      {"the last two paragraphs, from a bookmark's end", "a{<k}b\n{>k}c\n{<f:0:32}d{>f}",
       [](TUndoTestDoc& d) { Delete(d, Pos(1, 0), Pos(2, 2), dfAllowStoryEnd); }, "a{<k}b{>k}"},
  });
}

TEST_F(TextEditing, AHyperlinkWhoseTextIsItsAddressFollowsTheEditedText) {
  const struct {
    const char* Name;
    // Written into the field after the document is built, so the same visible text can be paired
    // with an address that matches it or one that does not.
    std::u16string Code;
    std::function<void(TUndoTestDoc&)> Edit;
    std::u16string CodeAfter;
  } cases[] = {
      {"typing inside it", u"HYPERLINK \"ab.org\"", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 2), u"c"); },
       u"HYPERLINK \"abc.org\""},
      {"deleting inside it, with a screen tip equal to the address", u"HYPERLINK \"ab.org\" \\o \"ab.org\"",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(0, 2)); }, u"HYPERLINK \"a.org\" \\o \"a.org\""},
      {"a link whose text differs keeps its address", u"HYPERLINK \"other.org\"",
       [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 3), u"c"); }, u"HYPERLINK \"other.org\""},
      {"typing behind it changes nothing", u"HYPERLINK \"ab.org\"", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 7), u"c"); },
       u"HYPERLINK \"ab.org\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // "ab.org" takes offsets 0 to 5 and the space offset 6, so typing at 7 is outside the link.
    // Typing "c" at 2 makes the text "abc.org", and the code follows because it held the old text
    // as its address.
    TUndoTestDoc d("{<h:0:88}ab.org{>h} x");
    // The reference is read again after the edit and after the undo, so both must leave this field
    // object in place.
    TField& link = d.T().Field("h");
    link.Code = c.Code;
    RunOperation(d.Doc(), [&] { c.Edit(d); });
    EXPECT_EQ(link.Code, c.CodeAfter);
    DocUndo(d.Doc()).Undo();
    // The code is a property of the field and not part of the text, so undo has to bring it back
    // separately.
    EXPECT_EQ(link.Code, c.Code);
  }
}

TEST_F(TextEditing, DeletingANoteReferenceDeletesItsTextAndUndoBringsBothBack) {
  TUndoTestDoc d("one two");
  TDoc& doc = d.Doc();
  // The later position comes first: a reference put in at 3 would push the end of the text, offset
  // 7, further on.
  for (int32_t at : {7, 3}) {
    DocSelection(doc).PlaceCaretAt(Pos(0, at), 0);
    RunOperation(doc, [&] { DocNotes(doc).InsertNote(TInsertNote_Options{}); });
  }
  ASSERT_EQ(DocCore(doc).StoryCounts[stFootnotes], 2);
  // Paragraphs in their normal form, as the layout leaves them.
  DocFields(doc).RebuildFieldIndex();
  // Taken after the notes are in, so the undo below is measured against the document with both
  // notes.
  const std::string before = Snapshot(doc);
  const std::string described = d.T().DescribeAll();
  // "one" and its reference go; the second note stays.
  RunOperation(doc, [&] { DocText(doc).DeleteSelection(nullptr, Pos(0, 0), Pos(0, 4), 0); });
  // The range 0 to 4 covers the three letters of "one" and the reference at offset 3, which takes
  // one character. One note body has to go with it.
  EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
  std::vector<TField*> refs;
  DocNotes(doc).ListNoteReferences(refs);
  ASSERT_EQ(refs.size(), 1u);
  std::vector<TField*> bodies;
  DocNotes(doc).ListNotes(bodies, stFootnotes);
  ASSERT_EQ(bodies.size(), 1u);
  // The remaining body must be the one the remaining reference links to. The counts alone would
  // also be right if the wrong note had been deleted.
  EXPECT_EQ(bodies[0], refs[0]->Link);
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), described);
  EXPECT_TRUE(Snapshot(doc).substr(0, before.size() - 8) == before.substr(0, before.size() - 8));
  EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 2);
}

TEST_F(TextEditing, DeletingASectionBreakHandsTheHeadersToTheSectionThatStays) {
  // The section break is at offset 3 of paragraph 0, so the range from there to the start of
  // paragraph 1 holds the break and nothing else.
  TUndoTestDoc d("one{S}\ntwo");
  TDoc& doc = d.Doc();
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  // Both sections are held by pointer across deletion and undo. The checks at the end rely on undo
  // bringing back the same section object, not a copy.
  TSection* first = DocSections(doc).GetSection(0);
  TSection* last = DocSections(doc).GetSection(1);
  TField* header = DocFields(doc).NewStoryField(fkHeaderFooter);
  // The first section gets a header and the last one none, so the last has a free place to take it
  // over.
  first->HeadersFooters[0] = header;
  ExpectEdit(
      d, [&](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, Pos(0, 3), Pos(1, 0), 0); }, "onetwo");
  // ExpectEdit ends with a redo, so the break is deleted at this point and the header has moved to
  // the section that stays.
  EXPECT_EQ(last->HeadersFooters[0], header);
  // Undoes the redone deletion. The header must return to the first section and the last one must
  // be without it again, not share it.
  DocUndo(doc).Undo();
  EXPECT_EQ(first->HeadersFooters[0], header);
  EXPECT_EQ(last->HeadersFooters[0], nullptr);
}

TEST_F(TextEditing, TheHeaderTextOfASectionThatGoesGoesWithIt) {
  TUndoTestDoc d("one{S}\ntwo\n#headers\n{<h0:5}head zero{>h0}\n{<h1:5}head one{>h1}");
  TDoc& doc = d.Doc();
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  // Both sections have their own header here, so the one of the section that goes is not handed
  // on. Its text "head zero" disappears from the header story and "head one" stays.
  DocSections(doc).GetSection(0)->HeadersFooters[0] = &d.T().Field("h0");
  DocSections(doc).GetSection(1)->HeadersFooters[0] = &d.T().Field("h1");
  ExpectEdit(
      d, [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, Pos(0, 3), Pos(1, 0), 0); },
      "onetwo\n{<h1}head one{>h1}");
}

// Select All and Delete: the deletion over the whole story clears the fields
// it left empty, in the story it emptied only.  The page fields of headers
// and footers it did not empty keep their marks, and undo and redo go
// exactly.
TEST_F(TextEditing, AWholeStoryDeletionClearsOnlyTheFieldsItEmptied) {
  // The emptied mark takes the default character format (its font is the
  // default font's handle, which depends on the fonts registered so far).
  const std::string reset =
      "{font=" + std::to_string(GetDefaultCharFormat()[cpFont]) +
      "}{size=24}{/b}{/i}{/strike}{/dstrike}{ul=0}{ulcolor=0xFF000000}{cstyle=-1}{/smallcaps}{/caps}"
      "{/shadow}{/outline}{/emboss}{/engrave}{color=0xFF000000}{highlight=0xFF000000}{script=0}{scale=100}"
      "{spacing=0}{offset=0}{kern=0}{lang=1033}";
  // Paragraph 1 is a header with plain text, and paragraph 2 is one that holds two fields inside
  // its own marks. The second is where a clearing of fields that went too far would show.
  const char* const headers = "one\n#headers\n{<h0:5}head{>h0}\n{<h1:5}Page {<p:0:33}1{>p} of {<n:0:26}2{>n}{>h1}";
  // The description of paragraph 2 if nothing in it was touched. The numbers in the opening marks
  // are input and do not appear in a description.
  const std::string footer = "\n{<h1}Page {<p}1{>p} of {<n}2{>n}{>h1}";
  const struct {
    const char* Title;
    const char* Text;
    bool EditHeader;  // the first header is edited
    int32_t Caret, FromPar, ToPar, ToOffset;
    std::string After;
  } cases[] = {
      {"the edited header", headers, true, 1, 1, 1, 5, "one\n{<h0}{>h0}" + reset + footer},
      {"the whole header story, none edited", headers, false, 1, 1, 2, 30, "one\n{<h0}{>h0}" + reset + footer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    TUndoTestDoc d(c.Text);
    TDoc& doc = d.Doc();
    DocSections(doc).UpdateSectionTable();
    DocSections(doc).GetSection(0)->HeadersFooters[0] = &d.T().Field("h0");
    DocSections(doc).GetSection(0)->HeadersFooters[1] = &d.T().Field("h1");
    // The field being edited is set for the first case; the second runs with none set and a range
    // reaching over both header paragraphs, and still only h0 may be emptied.
    if (c.EditHeader) DocSections(doc).EditedHeaderFooter = &d.T().Field("h0");
    DocSelection(doc).PlaceCaretAt(Pos(c.Caret, 1), 0);
    ExpectEdit(
        d,
        [&](TDoc& doc) {
          // The mode ends with the lambda, before ExpectEdit undoes and redoes the deletion. Both
          // therefore have to work from what was recorded and not from the mode.
          TPushedMode wholeStory(DocCore(doc), mfWholeStoryDeletion);
          // "head" has four letters, so offset 5 in the first case lies behind the paragraph's
          // mark.
          DocText(doc).DeleteSelection(nullptr, Pos(c.FromPar, 0), Pos(c.ToPar, c.ToOffset), 0);
        },
        c.After);
  }
}

TEST_F(TextEditing, DeletionKeepsTheStoryEndAndTheFirstParagraphsFormat) {
  // "three" has five letters and its mark at offset 5, so a range to offset 6 takes in the story's
  // last mark. With dfAllowStoryEnd, paragraphs 1 and 2 go whole and "one" is left; without it the
  // mark stays as an empty paragraph behind "one".
  RunBoundaryCases({
      {"select all and delete leaves one empty paragraph", "one\ntwo\nthree",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 0), Pos(2, 6), dfAllowStoryEnd); }, ""},
      {"a join keeps the first paragraph's format", "[align=1]one\n[align=2]two",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 1), Pos(1, 1)); }, "[align=1]owo"},
      {"whole trailing paragraphs go with the story's last mark", "one\ntwo\nthree",
       [](TUndoTestDoc& d) { Delete(d, Pos(1, 0), Pos(2, 6), dfAllowStoryEnd); }, "one"},
      {"without the story-end flag the last mark stays", "one\ntwo\nthree",
       [](TUndoTestDoc& d) { Delete(d, Pos(1, 0), Pos(2, 6)); }, "one\n"},
  });
}

// A range that runs on from the main text into the notes after it (a
// selection set by a caller, not by the window's keys) deletes the main
// text's part only: the notes' paragraphs never join the text.
TEST_F(TextEditing, ADeletionFromTheMainTextStopsAtItsEnd) {
  // The notes are whole in each expected text. A range from inside "two" leaves its "t", one from
  // the paragraph's start takes the paragraph, and one over the whole main text leaves an empty
  // paragraph in front of the notes.
  const char* const doc = "one\ntwo\n#footnotes\nnote one\nnote two";
  RunBoundaryCases({
      {"from inside the text into a note", doc, [](TUndoTestDoc& d) { Delete(d, Pos(1, 1), Pos(3, 4)); },
       "one\nt\nnote one\nnote two"},
      {"from a paragraph's start, to the story end", doc,
       [](TUndoTestDoc& d) { Delete(d, Pos(1, 0), Pos(4, 2), dfAllowStoryEnd); }, "one\nnote one\nnote two"},
      {"the whole text, past the notes' end", doc,
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 0), Pos(4, 8), dfAllowStoryEnd); }, "\nnote one\nnote two"},
  });
}

TEST_F(TextEditing, OvertypeReplacesTheNextCharacterButNeverTheMark) {
  // A setting outside the document, so it applies to each case below until it is set back.
  OvertypeMode = 1;
  RunBoundaryCases({
      {"a letter", "abc", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 1), u"X"); }, "aXc"},
      {"at the end of the paragraph", "abc", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 3), u"X"); }, "abcX"},
      {"Enter does not overwrite", "abc", [](TUndoTestDoc& d) { TypeAt(d, Pos(0, 1), u"\r"); }, "a\nbc"},
  });
  // Set back so that later tests insert again instead of overwriting.
  OvertypeMode = 0;
}

TEST_F(TextEditing, OvertypingAMultipleSelectionLeavesAMarkerWhereEachRangeWas) {
  TUndoTestDoc d("one two three");
  TDoc& doc = d.Doc();
  DocSelection(doc).PlaceCaretAt(Pos(0, 13), 0);
  DocSelection(doc).Selection->Reset();
  // Range 0 is still there after Reset and is overwritten with "one"; the second range, "three",
  // is added behind it.
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 3);
  DocSelection(doc).Selection->Add(0, 8, 0, 13);
  RunOperation(doc, [&] { DocText(doc).BeginMultiOvertype(); });
  // The field handles of the markers vary; the places of their marks not.
  EXPECT_EQ(std::regex_replace(d.T().DescribeAll(), std::regex("#[0-9]+"), "#"), "{<#}{>#} two {<#}{>#}");
  // Each marker is noted with its code and its start, in the order of the field index, which is
  // rebuilt first because the operation has added fields.
  std::vector<std::pair<std::u16string, TTextPos>> markers;
  DocFields(doc).RebuildFieldIndex();
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkBookmark && DocFields(doc).GetField(i)->Flags == 6)
      markers.emplace_back(DocFields(doc).GetField(i)->Code, DocFields(doc).GetField(i)->Range.Start.Pos);
  // Asserted before the two elements are read.
  ASSERT_EQ(markers.size(), 2u);
  // The code is the unit 1 followed by the number of the range as a digit. The literal is split so
  // that the digit is not read as part of the hex escape.
  EXPECT_EQ(markers[0], std::make_pair(std::u16string(u"\x01"
                                                      u"0"),
                                       Pos(0, 0)));
  // Both words are gone and marks take no offset, so the text is " two " with five characters, and
  // the second marker stands at its end.
  EXPECT_EQ(markers[1], std::make_pair(std::u16string(u"\x01"
                                                      u"1"),
                                       Pos(0, 5)));
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), "one two three");
}

// ---------------------------------------------------------------- smart spacing

class TTestRules : public TPunctuationRulesSource {
 public:
  // Gives the same rules for any argument, and null until a test sets them.
  const TPunctuationRules* RulesOf(int32_t) override { return Rules; }
  // Not owned: the rules must outlive the time this source is installed.
  const TPunctuationRules* Rules = nullptr;
};

TEST_F(TextEditing, SmartSpacingGivesTheEdgesTheSpacesThePunctuationAsksFor) {
  // Each case looks at the two sides of an edge. "new" at offset 4 already has a space before it
  // and gets one behind. Taking "word" out of "a word here" leaves two spaces together, of which
  // one goes.
  RunBoundaryCases({
      {"a word pasted in front of another word", "foo bar",
       [](TUndoTestDoc& d) {
         DocFormats(d.Doc()).GetTypingFormat(Pos(0, 4), true);
         DocText(d.Doc()).InsertPlainText(u"new", Pos(0, 4), ifSmartSpaces);
       },
       "foo new bar"},
      {"a word deleted between two spaces leaves one", "a word here",
       [](TUndoTestDoc& d) { Delete(d, Pos(0, 2), Pos(0, 6), ifSmartSpaces); }, "a here"},
      {"a space after an opening bracket goes", "see ( word)",
       [](TUndoTestDoc& d) {
         // Offset 5 is just behind the bracket in "see ( word)", so the space to be removed lies
         // after the position and is counted in RemovedAfter.
         TSpaceFixResult r;
         DocText(d.Doc()).FixSpacesAt(Pos(0, 5), r);
         EXPECT_EQ(r.RemovedAfter, 1);
       },
       "see (word)"},
      {"no space inside a time", "at 10:30",
       [](TUndoTestDoc& d) {
         // The colon is at offset 5, so the two calls look at the places behind it and in front of
         // it. The later one goes first, so a change there would not shift the other.
         TSpaceFixResult r;
         DocText(d.Doc()).FixSpacesAt(Pos(0, 6), r);
         DocText(d.Doc()).FixSpacesAt(Pos(0, 5), r);
       },
       "at 10:30"},
      {"none at a field mark", "a{<k}b{>k}",
       [](TUndoTestDoc& d) {
         // Offsets 1 and 2 are the places of the start and the end mark. A letter stands on both
         // sides of the first, and still no space is put in.
         TSpaceFixResult r;
         DocText(d.Doc()).FixSpacesAt(Pos(0, 1), r);
         DocText(d.Doc()).FixSpacesAt(Pos(0, 2), r);
       },
       "a{<k}b{>k}"},
  });
}

TEST_F(TextEditing, TwoSpacesAfterASentenceStayWhereTheLanguageAllowsThem) {
  TPunctuationRules rules;
  TTestRules source;
  source.Rules = &rules;
  // The installed source is a local object that points to another local, so it has to be removed
  // before this test returns.
  SetPunctuationRulesSource(&source);
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    // The "x" is at offset 6 and the space behind it at 7. Deleting both leaves the two spaces
    // after the full stop directly before "Next", and the option decides whether one of them goes.
    TUndoTestDoc d("End.  x Next");
    // The rules of no set but the double-space option.
    rules.AllowDoubleSpace = allow;
    ExpectEdit(
        d, [](TDoc& doc) { DocText(doc).DeleteSelection(nullptr, Pos(0, 6), Pos(0, 8), ifSmartSpaces); },
        allow ? "End.  Next" : "End. Next");
  }
  // Taken out before source and rules go out of scope.
  SetPunctuationRulesSource(nullptr);
}

TEST_F(TextEditing, NeighbourClassesMapQuotesAndTellTimesApart) {
  const TPunctuationRules* defaults = nullptr;
  TUndoTestDoc d("x");
  TDoc& doc = d.Doc();
  // Before and After are the classes of what stands on either side of the offset. The start of the
  // text counts as an opening and its end as a closing, so a word at either edge needs no space
  // there.
  const struct {
    std::u16string Text;
    int32_t Offset;
    uint8_t Before, After;
  } cases[] = {
      {u"ab", 0, ncOpening, ncWord},     {u"a b", 2, ncSpace, ncWord},     {u"ab", 2, ncWord, ncClosing},
      {u"(a", 1, ncOpening, ncWord},     {u"a)", 1, ncWord, ncClosing},    {u"\"a", 1, ncOpening, ncWord},
      {u"a\" b", 2, ncClosing, ncSpace}, {u"10:30", 3, ncOpening, ncWord}, {u"10:30", 2, ncWord, ncClosing},
      {u"a:b", 2, ncClosing, ncWord},    {u"a&b", 1, ncWord, ncSymbol},
  };
  // A colon between digits reads as an opening from behind and a closing from in front, so no
  // space is asked for on either side. In "a:b" the same colon is a closing from behind. A quote
  // is an opening before a word and a closing after one.
  for (const auto& c : cases) {
    // The units are narrowed to char one by one, which works because the case texts are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()) + " at " + std::to_string(c.Offset));
    // The text is passed in, so the classes come from the case and not from the "x" in the
    // document.
    const TPunctuationContext p = DocText(doc).GetPunctuationContext(0, c.Offset, c.Text, defaults);
    EXPECT_EQ(p.Before, c.Before);
    EXPECT_EQ(p.After, c.After);
  }
}

// ---------------------------------------------------------------- fonts

TEST_F(TextEditing, ACharacterTheFontLacksTakesAFontThatHasItAndTheFontComesBack) {
  TFontManager manager;
  TRegFont* arial = FindFontByName(u"Arial", DEFAULT_CHARSET);
  TRegFont* dejaVu = FindFontByName(u"DejaVu Sans", DEFAULT_CHARSET);
  // The pointers are tested before Available is read through one of them. The test needs both
  // fonts to be known and DejaVu Sans to be present.
  ASSERT_TRUE(arial && dejaVu && dejaVu->Available);
  // The premise of the test: Arial lacks the character and DejaVu Sans has it. If either did not
  // hold, no change of font could be expected.
  ASSERT_FALSE(manager.FontHasChar(u"Arial", 0x2603));
  ASSERT_TRUE(manager.FontHasChar(u"DejaVu Sans", 0x2603));
  // The codes are put together from the handles found at run time, since the description names
  // fonts by handle.
  const std::string dejaVuCode = "{font=" + std::to_string(dejaVu->Handle) + "}";
  const std::string arialCode = "{font=" + std::to_string(arial->Handle) + "}";
  TUndoTestDoc d("x\n" + dejaVuCode + "y");
  TDoc& doc = d.Doc();
  DocFormats(doc).TypingFormat = GetDefaultCharFormat();
  // The typing format decides the font of the inserted text, so "a" and "b" should come out in
  // Arial whatever "x" has.
  DocFormats(doc).TypingFormat[cpFont] = arial->Handle;
  // The font changes three times: to DejaVu Sans for the one character Arial lacks, back to Arial
  // for "b", and to the default font for the paragraph's end, which the insertion did not touch.
  ExpectEdit(
      d, [](TDoc& doc) { DocText(doc).InsertPlainText(u"a\u2603b", Pos(0, 1), 0); },
      "x" + arialCode + "a" + dejaVuCode + "\u2603" + arialCode + "b{font=" + std::to_string(DefaultFontHandle()) +
          "}\n" + dejaVuCode + "y");
  // No fallback when asked for none.
  TUndoTestDoc plain("x");
  DocFormats(plain.Doc()).TypingFormat = DocFormats(doc).TypingFormat;
  // With ipNoFontFallback the character keeps Arial even though that font cannot show it.
  ExpectEdit(
      plain, [](TDoc& doc) { DocText(doc).InsertPlainText(u"\u2603", Pos(0, 1), ipNoFontFallback); },
      "x" + arialCode + "\u2603{font=" + std::to_string(DefaultFontHandle()) + "}");
}

}  // namespace

// Backspace at the start of a paragraph after an empty list item joins it
// to the item: the paragraph takes the item's format.  The first cell of a
// table keeps its own: the item before the table goes and the cell stays in
// its table (it took the item's format, which has no table level, and left
// the table with its cell end).
TEST_F(TextEditing, BackspaceAfterAnEmptyListItemCarriesTheListButNotIntoATable) {
  struct TCase {
    const char* Name;
    const char* Doc;
    const char* After;  // "L" stands for the list's handle
  };
  const TCase cases[] = {
      {"an ordinary paragraph joins the list", "\nab\nafter", "[list=L]ab\nafter"},
      {"a table's first cell stays in its table", "\nab{cell}\n{row 0 1000}\nafter",
       "[table=1]ab{cell}\n[table=1]{row}\nafter"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    TAutoList* list = DocLists(doc).AddAutoList(std::make_unique<TAutoList>());
    // The list is set on the empty paragraph 0 alone, so a list on the following paragraph
    // afterwards can only have come from the join.
    DocLists(doc).SetParList(0, list, 0);
    // The handle is known only once the list exists. The replacement takes each capital L in the
    // text, so an expected text may use that letter for nothing else.
    const std::string after = std::regex_replace(c.After, std::regex("L"), std::to_string(list->Handle()));
    // The range from the start of paragraph 0 to the start of paragraph 1 holds just the empty
    // item's mark. The flag asks for the item's format to be carried over to the paragraph that
    // follows.
    ExpectEdit(
        d, [](TDoc& edited) { DocText(edited).DeleteSelection(nullptr, Pos(0, 0), Pos(1, 0), dfListFormatCarry); },
        after);
    // The description compares text and formats; this also checks the document model as a whole,
    // which matters for the table case, where a cell end outside its table would break the
    // structure.
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
  }
}

}  // namespace texteditingtest
