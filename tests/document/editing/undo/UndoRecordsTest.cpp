/*
 * Checks the record types one by one: what a record does to the text, and that undo and redo give
 * back the earlier and the later state. Most tests build a record and pass it to ExpectSwap, which
 * runs it as one operation, undoes it and redoes it, comparing snapshots. It leaves the document
 * in the redone state, so checks after it see the change, and a test that goes on with the same
 * document builds on it or undoes it first. Settings the text description does not show are
 * checked on the sections, fields or document directly.
 */
#include "document/editing/undo/UndoRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/editing/undo/InsDelOperation.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/TextCheckpointScope.h"

namespace undorecordstest {

namespace {

// A range from offset 1 to 3 of the first paragraph gives "0,1-0,3", so ranges can be compared and
// printed as text.
std::string Range(const TTextRange& r) {
  return std::to_string(r.Start.Pos.Par) + "," + std::to_string(r.Start.Pos.Offset) + "-" +
         std::to_string(r.End.Pos.Par) + "," + std::to_string(r.End.Pos.Offset);
}

// Runs a record as one operation and checks the result, then that undo
// gives back every byte and redo the result.
void ExpectSwap(TUndoTestDoc& d, TSubOperation* record, const std::string& after) {
  TDoc& doc = d.Doc();
  // The caller has already built the record from the document as it stands, so nothing may change
  // the document between building it and this call. The history takes the record over; tests read
  // its fields afterwards but do not delete it.
  const std::string before = Snapshot(doc);
  RunOperation(doc, [&] { Record(record); });
  EXPECT_EQ(d.T().DescribeAll(), after);
  const std::string changed = Snapshot(doc);
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == before) << d.T().DescribeAll();
  DocUndo(doc).Redo();
  EXPECT_TRUE(Snapshot(doc) == changed) << d.T().DescribeAll();
}

TEST(UndoRecords, ParagraphProperties) {
  TUndoTestDoc d("[left=5]a\nb\nc");
  TParFormat change = UndefinedParFormat();
  ParFormatSetProp(change, ppAlignment, 2);
  ParFormatSetProp(change, ppLeftIndent, 7);
  // Cleared first, so that finding the mode set at the end shows that changing paragraph formats
  // marks the list labels as stale.
  DocCore(d.Doc()).SetMode(mfListLabelsStale, false);
  ExpectSwap(d, TFormatParsOperation::ForRange(d.Doc(), 0, 1, change), "[left=7 align=2]a\n[left=7 align=2]b\nc");
  EXPECT_TRUE(DocCore(d.Doc()).Mode(mfListLabelsStale));
}

TEST(UndoRecords, CharacterFormatComesBackWithTheExactCodes) {
  // Offsets count characters, not codes. In the second case the "{b}" at the start of the range is
  // cut and "{b}" is put behind it, restoring the value there in front of the old "{/b}". In the
  // fourth, "h" had no size code, so its former value 24 is written out.
  const struct {
    const char* Name;
    const char* Doc;
    TTextPos Start, End;
    const char* Props;
    const char* After;
  } cases[] = {
      {"inside one paragraph", "abcdef", {0, 1}, {0, 3}, "b", "a{b}bc{/b}def"},
      {"codes inside are cut, codes behind stay", "a{b}bcd{/b}ef", {0, 1}, {0, 4}, "/b", "a{/b}bcd{b}{/b}ef"},
      {"other properties stay", "a{i}{size=30}bc", {0, 1}, {0, 3}, "size", "a{i}{size=20}bc{size=30}"},
      {"over three paragraphs",
       "ab{size=30}cd\nef\ngh",
       {0, 1},
       {2, 1},
       "size",
       "a{size=20}bcd\n{size=20}ef\n{size=20}g{size=24}h"},
      {"a row-end paragraph is skipped",
       "a{cell}\n{row}\nb",
       {0, 0},
       {2, 1},
       "b",
       "[table=1]{b}a{cell}\n[table=1]{row}\n{b}b{/b}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TCharFormat change = UndefinedCharFormat();
    // Only the named property is defined in the change, so the others in the range keep their
    // codes.
    if (std::string(c.Props) == "b") change[cpBold] = 1;
    if (std::string(c.Props) == "/b") change[cpBold] = 0;
    if (std::string(c.Props) == "size") change[cpSize] = 20;
    ExpectSwap(d, new TFormatFontOperation(d.Doc(), c.Start, c.End, change), c.After);
  }
}

// Tidying between a character format change and its undo drops codes the
// change put in (and others that repeat a value): the undo finds the part
// again by its characters and gives every character its format back, the
// fields their ranges, and the redo the changed formats, however the part
// lies (at the start or end of the paragraph, codes and marks on its
// edges, over paragraphs, in a paragraph with a checkpoint table and with
// typing after the change).
TEST(UndoRecords, CharacterFormatComesBackAfterTheCodesWereTidied) {
  // Lists the format of each character in turn, whatever codes produce it, so a tidied and an
  // untidied document compare equal when their characters look the same.
  const auto formats = [](TDoc& doc) {
    std::string out;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
      for (int32_t o = 0; o < DocCore(doc).GetParLength(p); ++o)
        AppendRaw(out, DocFormats(doc).GetCharFormatAt(MakePos(p, o)));
    return out;
  };
  const auto tidy = [](TDoc& doc) {
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Normalize();
  };
  // Every seventh piece has 4 characters and the others 5, which makes 43 * 4 + 257 * 5 = 1457.
  // The range 600 to 900 and the typing at 950 thus lie well inside, with many size codes before
  // and among them.
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += i % 7 ? "word " : "{size=30}big{size=24} ";
  const struct {
    const char* Name;
    std::string Doc;
    TTextPos Start, End;
    uint8_t Prop;
    int32_t Value;
    bool TypeAfter;
  } cases[] = {
      {"codes inside cut", "a{b}bcd{/b}e{b}{b}f", {0, 1}, {0, 4}, cpBold, 0, false},
      {"from the start, repeated codes before", "{size=30}{size=30}abc{size=30}d", {0, 0}, {0, 2}, cpSize, 20, false},
      {"up to the end", "ab{i}cd{i}", {0, 1}, {0, 5}, cpItalic, 0, false},
      {"marks on both edges", "a{<m}{i}bc{>m}{/i}d{i}e", {0, 1}, {0, 3}, cpItalic, 0, false},
      {"over paragraphs", "ab{size=30}cd\nef{size=30}\ngh", {0, 1}, {2, 1}, cpSize, 20, false},
      {"a long paragraph, typing after", longText, {0, 600}, {0, 900}, cpSize, 20, true},
  };
  for (const bool tables : {false, true}) {
    // The cases run twice, and in the second round the object exists before each document is built
    // and until after it is destroyed. In the first round the pointer is null.
    const std::unique_ptr<TAllTables> scope(tables ? new TAllTables : nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (tables ? " with tables" : ""));
      TUndoTestDoc d(c.Doc);
      TDoc& doc = d.Doc();
      const std::string before = formats(doc);
      // Only the case with the marks of m has a field, and its range must survive the tidying as
      // well.
      const bool field = c.Doc.find("{<m}") != std::string::npos;
      const std::string range = field ? Range(*DocFields(doc).GetFieldRangePtr(&d.T().Field("m"))) : "";
      TCharFormat change = UndefinedCharFormat();
      change[c.Prop] = c.Value;
      RunOperation(doc, [&] { Record(new TFormatFontOperation(doc, c.Start, c.End, change)); });
      // Tidied before the changed formats are noted, so undo no longer finds the codes where the
      // record left them.
      tidy(doc);
      const std::string changed = formats(doc);
      // A case that changed no format would pass the later comparisons without testing anything.
      EXPECT_TRUE(changed != before);
      if (c.TypeAfter) {
        // The typing lies behind the formatted part. It is tidied, undone and tidied once more, so
        // the paragraph's codes are reworked several times before the format change itself is
        // undone.
        RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, MakePos(0, 950), *d.Text("xyz"))); });
        tidy(doc);
        DocUndo(doc).Undo();
        tidy(doc);
      }
      DocUndo(doc).Undo();
      EXPECT_TRUE(formats(doc) == before);
      if (field) {
        EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&d.T().Field("m"))), range);
      }
      // The codes that undo put back must also survive tidying without any character changing its
      // format.
      tidy(doc);
      EXPECT_TRUE(formats(doc) == before);
      DocUndo(doc).Redo();
      EXPECT_TRUE(formats(doc) == changed);
    }
  }
}

TEST(UndoRecords, MovedParagraphsGoBackWithTheirMarksAndSections) {
  // The target is counted before the block is taken out: moving paragraphs 0 and 1 to 4 puts them
  // in front of "e". Moving 2 and 3 to 0 gives the same result from the other side. Target 5 is
  // behind "e", where the footnotes begin, yet the paragraph stays in the main text.
  const struct {
    const char* Name;
    int32_t First, Count, Target;
    const char* After;
  } cases[] = {
      {"down", 0, 2, 4, "c\nd{S2}\na{<m}x\nb{>m}{S1}\ne"},
      {"up", 2, 2, 0, "c\nd{S2}\na{<m}x\nb{>m}{S1}\ne"},
      {"to the end of the main text", 1, 1, 5, "a{<m}x\nc\nd{S2}\ne\nb{>m}{S1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d("a{<m}x\nb{>m}{S}\nc\nd{S}\ne\n#footnotes\nnote");
    TSection* s1 = DocSections(d.Doc()).GetSection(0);
    TSection* s2 = DocSections(d.Doc()).GetSection(1);
    // Section handles are known only once the document exists, so "{S1}" and "{S2}" stand in for
    // them in the table. Each is four characters long, the count replaced below.
    std::string after = c.After;
    for (auto [tag, s] : {std::pair{"{S1}", s1}, std::pair{"{S2}", s2}})
      after.replace(after.find(tag), 4, "{sect=" + std::to_string(s->Handle()) + "}");
    ExpectSwap(d, new TMoveParsOperation(d.Doc(), c.First, c.Count, c.Target), after + "\nnote");
    // The section list follows the breaks' order.
    DocSections(d.Doc()).UpdateSectionTable();
    // The order expected in the list is read from the expected text: the section whose handle
    // comes first there must be number 0.
    const bool s1First = after.find(std::to_string(s1->Handle())) < after.find(std::to_string(s2->Handle()));
    EXPECT_EQ(DocSections(d.Doc()).GetSection(0), s1First ? s1 : s2);
  }
}

TEST(UndoRecords, ParagraphsMovedToAnotherStoryChangeBothCountsAndGoBack) {
  // Paragraph numbers run on through the stories: 0 to 2 main, 3 and 4 footnotes, 5 endnotes.
  // Target 3 is both the end of the main text and the start of the footnotes, so the story
  // decides. In the second and third cases no text moves, only the border between the stories.
  const struct {
    const char* Name;
    int32_t First, Count, Target;
    uint8_t Story;
    const char* After;
    std::array<int32_t, 3> Counts;  // main, footnotes, endnotes
  } cases[] = {
      {"to the start of the footnotes", 1, 1, 3, stFootnotes, "a\nc\nb\nn1\nn2\ne1", {2, 3, 1}},
      {"to the end of the main text", 3, 2, 3, stMain, "a\nb\nc\nn1\nn2\ne1", {5, 0, 1}},
      {"from the endnotes to the end of the footnotes", 5, 1, 5, stFootnotes, "a\nb\nc\nn1\nn2\ne1", {3, 3, 0}},
      {"from the footnotes to the endnotes' end", 3, 1, 6, stEndnotes, "a\nb\nc\nn2\ne1\nn1", {3, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d("a\nb\nc\n#footnotes\nn1\nn2\n#endnotes\ne1");
    ExpectSwap(d, TMoveParsOperation::ToStory(d.Doc(), c.First, c.Count, c.Target, c.Story), c.After);
    // ExpectSwap ends with a redo, so these are the counts after the move. They add up to six in
    // each case, as paragraphs only change their story.
    EXPECT_EQ(DocCore(d.Doc()).StoryCounts[stMain], c.Counts[0]);
    EXPECT_EQ(DocCore(d.Doc()).StoryCounts[stFootnotes], c.Counts[1]);
    EXPECT_EQ(DocCore(d.Doc()).StoryCounts[stEndnotes], c.Counts[2]);
  }
}

TEST(UndoRecords, TextOfTheSameLengthAndBreakKinds) {
  {
    TUndoTestDoc d("ab{b}cd");
    // The two characters from offset 1 on are replaced one for one, and the bold code between them
    // keeps its place: "b" becomes "X" and "c" becomes "Y".
    ExpectSwap(d, new TFastReplaceTextOperation(d.Doc(), 0, 1, u"XY"), "aX{b}Yd");
  }
  {
    TUndoTestDoc d("ab{page}cd\nnext");
    // Here the single break character at offset 2 changes its kind; the text around it and the
    // next paragraph stay.
    ExpectSwap(d, new TFastReplaceTextOperation2(d.Doc(), 0, 2, chLineBreak), "ab{br}cd\nnext");
  }
  {
    TUndoTestDoc d("ab{page}cd\nnext");
    ExpectSwap(d, new TFastReplaceTextOperation2(d.Doc(), 0, 2, chCellEnd), "ab{cell}cd\nnext");
  }
}

TEST(UndoRecords, SortingReplaysItsExchanges) {
  {
    TUndoTestDoc d("first\npear\napple\nzoo\nfig\nlast");
    // Both ends of the range are included: paragraphs 1 to 4 are sorted, while "first" and "last"
    // stay outside.
    ExpectSwap(d, new TSortParsOperation(d.Doc(), 1, 4, 0), "first\napple\nfig\npear\nzoo\nlast");
  }
  {
    TUndoTestDoc d("b\nc\na");
    // The last argument 1 sorts downwards.
    ExpectSwap(d, new TSortParsOperation(d.Doc(), 0, 2, 1), "c\nb\na");
  }
  {
    // Redone, the recorded exchanges give the sorted order again without
    // comparing the texts (changed meanwhile here).
    TUndoTestDoc d("b\nc\na");
    TDoc& doc = d.Doc();
    RunOperation(doc, [&] { Record(new TSortParsOperation(doc, 0, 2, 0)); });
    DocUndo(doc).Undo();
    // The undone order is b, c, a, and "b" becomes "z". Replaying the exchanges puts "z" where "b"
    // had gone and gives a, z, c, whereas a fresh sort would give a, c, z.
    DocCore(doc).GetPar(0)->Text->Data()[0] = 'z';
    DocUndo(doc).Redo();
    EXPECT_EQ(d.T().DescribeAll(), "a\nz\nc");
  }
  {
    // Sections follow their breaks into the new order.
    TUndoTestDoc d("b{S}\na{S}\nc");
    TSection* first = DocSections(d.Doc()).GetSection(0);
    TSection* second = DocSections(d.Doc()).GetSection(1);
    const std::string text = d.T().DescribeAll();
    const std::string firstBreak = "{sect=" + std::to_string(first->Handle()) + "}";
    const std::string secondBreak = "{sect=" + std::to_string(second->Handle()) + "}";
    ExpectSwap(d, new TSortParsOperation(d.Doc(), 0, 1, 0), "a" + secondBreak + "\nb" + firstBreak + "\nc");
    EXPECT_EQ(DocSections(d.Doc()).GetSection(0), second);
    // The redo at the end of ExpectSwap left the sorted order, so this goes back to the original
    // one to check the section list as well.
    DocUndo(d.Doc()).Undo();
    EXPECT_EQ(DocSections(d.Doc()).GetSection(0), first);
    EXPECT_EQ(d.T().DescribeAll(), text);
  }
  {
    // Cell ends stay in their places.
    TUndoTestDoc d("b{cell}\na");
    // The texts change places but the cell end stays with the first paragraph. The table property
    // travels with "b", which shows up in the second paragraph of the result.
    ExpectSwap(d, new TSortParsOperation(d.Doc(), 0, 1, 0), "a{cell}\n[table=1]b");
  }
}

TEST(UndoRecords, SectionSettings) {
  TUndoTestDoc d("a{S}\nb");
  TDoc& doc = d.Doc();
  TSection* first = DocSections(doc).GetSection(0);
  TSection* last = DocSections(doc).GetSection(1);
  // None of the records below changes the text, so the same description is expected each time and
  // the settings are checked by hand.
  const std::string text = d.T().DescribeAll();

  ExpectSwap(d, new TChangeSectBreakOperation(doc, 0, sbOddPage), text);
  EXPECT_EQ(first->Props.BreakKind, sbOddPage);

  // With false the operation carries section properties, with true page numbers, each added
  // through its own method.
  TFormatSectOperation* columns = new TFormatSectOperation(doc, false);
  // A full copy is changed in one member, so the break kind set before is carried along and not
  // reset.
  TSectionProps props = first->Props;
  props.ColumnCount = 3;
  columns->Add(first, props);
  ExpectSwap(d, columns, text);
  EXPECT_EQ(first->Props.ColumnCount, 3);

  TFormatSectOperation* numbers = new TFormatSectOperation(doc, true);
  numbers->AddPageNumbers(last, 3, 7);
  ExpectSwap(d, numbers, text);
  EXPECT_EQ(last->PageNumberFormat, 3);
  EXPECT_EQ(last->PageNumberStart, 7);

  // Mirror margins and facing pages hold for every section.
  TChangePageParamsOperation* page = new TChangePageParamsOperation(doc);
  TPageParams params = first->PageParams;
  params.LeftMargin = 2000;
  // Added for the first section only, yet the last one is expected to have it too, unlike the left
  // margin.
  params.MirrorMargins = 1;
  page->Add(first, params);
  ExpectSwap(d, page, text);
  EXPECT_EQ(first->PageParams.LeftMargin, 2000);
  // The pixel value is worked out anew with the margin: 2000 / 15 is 133.3, kept as 133.
  EXPECT_EQ(first->PageParams.LeftMarginPx, 133);
  EXPECT_EQ(last->PageParams.MirrorMargins, 1);

  // Each section gets the other's formatting: the margin 2000 goes to the last one and the page
  // number format 3 to the first.
  ExpectSwap(d, new TExchangeSectFormattingOperation(doc, first, last), text);
  EXPECT_EQ(last->PageParams.LeftMargin, 2000);
  EXPECT_EQ(first->PageNumberFormat, 3);
  // Taken back so that the assignment below starts from two different sections again.
  DocUndo(doc).Undo();

  // Copies one way, from the first section to the last. The last one's own page number format is
  // overwritten and must be there again after the undo.
  TAssignSectOperation* assign = new TAssignSectOperation(doc, last, first);
  ExpectSwap(d, assign, text);
  EXPECT_EQ(last->PageParams.LeftMargin, 2000);
  EXPECT_EQ(last->Props.ColumnCount, 3);
  DocUndo(doc).Undo();
  EXPECT_EQ(last->PageNumberFormat, 3);

  // Note settings of the sections of a range; the endnote position is
  // document-wide.
  TFormatNotesOperation* notes = new TFormatNotesOperation(doc, 1, 1);
  TNoteSettings footnotes = last->Footnotes, endnotes = last->Endnotes;
  footnotes.NumberFormat = 2;
  endnotes.Position = 3;
  notes->Footnotes.push_back(footnotes);
  notes->Endnotes.push_back(endnotes);
  // Both reference formats are filled in from the document, and only the first is then changed to
  // bold.
  notes->Formats[0] = DocNotes(doc).NoteReferenceFormats[0];
  notes->Formats[0][cpBold] = 1;
  notes->Formats[1] = DocNotes(doc).NoteReferenceFormats[1];
  // Kept because the endnote position of the first section changes as well, although that section
  // is outside the range.
  const TNoteSettings firstEndnotes = first->Endnotes;
  ExpectSwap(d, notes, text);
  EXPECT_TRUE(notes->Changed);
  EXPECT_EQ(last->Footnotes.NumberFormat, 2);
  EXPECT_EQ(first->Endnotes.Position, 3);
  EXPECT_EQ(DocNotes(doc).NoteReferenceFormats[0][cpBold], 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(first->Endnotes.Position, firstEndnotes.Position);
  EXPECT_NE(DocNotes(doc).NoteReferenceFormats[0][cpBold], 1);
  DocUndo(doc).Redo();

  TField header(fkHeaderFooter);
  // One entry for each kind of header and footer; only the first kind gets a container.
  TField* const containers[HeaderFooterCount] = {&header, nullptr, nullptr, nullptr, nullptr, nullptr};
  ExpectSwap(d, new TChangeSectHeadersOperation(doc, last, containers), text);
  EXPECT_EQ(last->HeadersFooters[0], &header);
  // Takes the local field out of the section while it still exists, and at the same time checks
  // that the whole chain of records leads back to the settings at the start.
  DocUndo(doc).UndoAll();
  EXPECT_EQ(last->HeadersFooters[0], nullptr);
  EXPECT_EQ(first->PageParams.MirrorMargins, 0);
  EXPECT_EQ(first->Props.BreakKind, sbNextPage);
}

TEST(UndoRecords, FieldMarksGoBackInTheirOrderAmongOtherMarks) {
  {
    // A bookmark removed and put back, with other marks and codes at the
    // same places.
    TUndoTestDoc d("a{<x}{b}{<m}{<y}bc{>y}{>m}{/b}d");
    // The argument 1 takes the field's marks out, and 0, used further down, puts them in.
    TInsDelFieldOperation* record = new TInsDelFieldOperation(d.Doc(), 1, &d.T().Field("m"));
    record->StartPos = MakePos(0, 1);
    record->EndPos = MakePos(0, 3);
    ExpectSwap(d, record, "a{<x}{b}{<y}bc{>y}{/b}d");
    // The indexes are filled in when the marks are cut. In front of m's start stand the start of x
    // and the bold code, hence 2; in front of its end stands only the end of y, hence 1.
    EXPECT_EQ(record->StartMarkIndex, 2);
    EXPECT_EQ(record->EndMarkIndex, 1);
  }
  {
    // A mark behind every code at its place comes back behind every code,
    // also when the cut of a redone deletion leaves more codes in front of
    // it: it does not pass a link's start that came there with the text.
    TUndoTestDoc d("a{<h}{b}{<m}bc{>m}{/b}{>h}d");
    auto record = std::make_unique<TInsDelFieldOperation>(d.Doc(), 1, &d.T().Field("m"));
    record->MarkFlags = 1;
    record->StartPos = MakePos(0, 1);
    record->EndPos = MakePos(0, 3);
    // The record is used without the history. The same call works both ways: this one cuts the
    // marks and the next one puts them back.
    record->Undo();
    EXPECT_EQ(d.T().Describe(0), "a{<h}{b}bc{>m}{/b}{>h}d");
    uint8_t codes[2 * InlineCodeSize];
    WriteInlineCode(codes, cpItalic, 1);
    WriteInlineCode(codes + InlineCodeSize, cpItalic, 0);
    // Byte 2 is just behind the "a", as a character takes two bytes. With two more codes in front,
    // an index of 2 would put the mark before the start of h, so it must go by being behind the
    // codes there.
    DocCore(d.Doc()).GetPar(0)->Text->InsertBytes(codes, 2, sizeof codes);
    record->Undo();
    EXPECT_EQ(d.T().Describe(0), "a{i}{/i}{<h}{b}{<m}bc{>m}{/b}{>h}d");
  }
  {
    // A new field's marks go in after as many codes as their indexes say.
    TUndoTestDoc d("a{<x}bc\nde");
    TField field(fkField, 33);
    TInsDelFieldOperation* record = new TInsDelFieldOperation(d.Doc(), 0, &field);
    record->StartPos = MakePos(0, 1);
    // One code, the start of x, stays in front of the new mark. The end position has no other
    // codes, so its index is left alone.
    record->StartMarkIndex = 1;
    record->EndPos = MakePos(1, 1);
    const std::string handle = "#" + std::to_string(field.Handle());
    ExpectSwap(d, record, "a{<x}{<" + handle + "}bc\nd{>" + handle + "}e");
    // Takes the marks out again before the local field they refer to goes out of scope.
    DocUndo(d.Doc()).Undo();
  }
}

TEST(UndoRecords, FieldMarksKeepTheirNestingWhenTheCodesAroundThemWereTidied) {
  // Field m holds field x, their start marks meet behind a format code.
  // While m's marks are out the paragraph is tidied (marks go in front of
  // the format codes); m comes back outside x, not behind x's start.
  TUndoTestDoc d("a{b}{<m}{<x}bc{>x}{>m}d");
  TDoc& doc = d.Doc();
  auto* record = new TInsDelFieldOperation(doc, 1, &d.T().Field("m"));
  record->StartPos = MakePos(0, 1);
  record->EndPos = MakePos(0, 3);
  RunOperation(doc, [&] { Record(record); });
  EXPECT_EQ(d.T().DescribeAll(), "a{b}{<x}bc{>x}d");
  TPar& par = *DocCore(doc).GetPar(0);
  // Cleared so that Normalize does not take the paragraph as already tidied.
  par.Flags &= ~pfNormalized;
  par.Normalize();
  ASSERT_EQ(d.T().DescribeAll(), "a{<x}{b}bc{>x}d");
  // The start mark of m had index 1, behind the bold code. After tidying, index 1 lies behind the
  // start of x, which would put m's start inside x, so the place has to follow the nesting and not
  // the number.
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), "a{<m}{<x}{b}bc{>x}{>m}d");
  // Nothing tidied in between: the marks go back byte for byte.
  DocUndo(doc).Redo();
  DocUndo(doc).Undo();
  EXPECT_EQ(d.T().DescribeAll(), "a{<m}{<x}{b}bc{>x}{>m}d");
}

TEST(UndoRecords, TabsSwapTheDefaultDistanceAndFormatTheParagraphsOnce) {
  TUndoTestDoc d("a\nb\nc");
  TDoc& doc = d.Doc();
  // Set directly and not recorded, so 720 is the value undo has to return to.
  DocFormats(doc).DefaultTabInterval = 720;
  // The default distance becomes 360 and tab table 5 goes to paragraphs 1 and 2, both ends
  // included.
  ExpectSwap(d, new TFormatTabsOperation(doc, 360, 5, 1, 2), "a\n[tabs=5]b\n[tabs=5]c");
  EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 360);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 720);
  // Without a table only the distance changes.
  ExpectSwap(d, new TFormatTabsOperation(doc, 500, UndefinedProp, 0, 2), "a\nb\nc");
  EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 500);
}

TEST(UndoRecords, FieldsAndModes) {
  TUndoTestDoc d("a{<f:0:33}1{>f}");
  TDoc& doc = d.Doc();
  TField& field = d.T().Field("f");
  // Set outside any operation as the starting value. The two operations then change the code
  // alone, and the type together with the code, so each undo must return exactly one step.
  field.Code = u"PAGE";
  RunOperation(doc, [&] { Record(new TEditFieldOperation(doc, &field, u"NUMPAGES")); });
  RunOperation(doc, [&] { Record(new TChangeFieldPropsOperation(doc, &field, 26, u"DATE")); });
  EXPECT_EQ(field.Code, u"DATE");
  EXPECT_EQ(field.TypeId, 26);
  DocUndo(doc).Undo();
  EXPECT_EQ(field.Code, u"NUMPAGES");
  EXPECT_EQ(field.TypeId, 33);
  DocUndo(doc).Undo();
  EXPECT_EQ(field.Code, u"PAGE");
  DocUndo(doc).RedoAll();
  EXPECT_EQ(field.Code, u"DATE");

  // Added without being executed: undoing or redoing the operation ends
  // the overtype of a multiple selection.
  DocCore(doc).SetMode(mfOvertypeMultiSelection, true);
  // The steps that RunOperation otherwise does are written out: open, add, close, commit.
  // AddSubOperation lists the record without running it, so the mode is still set after the
  // commit.
  TOperation* operation = DocUndo(doc).BeginOperation(0);
  DocUndo(doc).AddSubOperation(new TDeactivate_OvertypeMulSelection_Operation(doc));
  DocUndo(doc).EndOperation();
  DocUndo(doc).CommitOperation(operation);
  EXPECT_TRUE(DocCore(doc).Mode(mfOvertypeMultiSelection));
  DocUndo(doc).Undo();
  EXPECT_FALSE(DocCore(doc).Mode(mfOvertypeMultiSelection));
  // Undo has ended the mode, so it is set again to show that redo ends it as well and does not
  // switch it back on.
  DocCore(doc).SetMode(mfOvertypeMultiSelection, true);
  DocUndo(doc).Redo();
  EXPECT_FALSE(DocCore(doc).Mode(mfOvertypeMultiSelection));
}

}  // namespace

}  // namespace undorecordstest
