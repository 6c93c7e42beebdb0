// The Word 97 writer's notes, headers and footers, fields, bookmarks, drop
// caps, pictures and drawings: round trips through the Word reader, the
// bytes of the tables where the reader does not look, and LibreOffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/layout/pictures/JPEG.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "filters/doc/EscherRecords.h"
#include "foundation/core/Constant.h"
#include "foundation/files/ZipReader.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "tests/filters/doc/WordWriterSupport.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace wordwriterstoriestest {

namespace {

using namespace wordwritertest;

// Most tests here save a document in memory and check the result in two ways: by raw offsets into
// the written streams, and by reading the file back. The raw checks matter because the writer and
// reader could share a mistake that a round trip would not show.
class WordWriterStories : public WordWriter {
 protected:
  // The field names, which the reader needs for a field without a type.
  void SetUp() override {
    WordWriter::SetUp();
    InitConstants(1920, 96, 1920);
  }
  // Needed by the LibreOffice test, which must hand a real file to another program and collect its
  // output. The other tests in this file stay in memory.
  TTempFolders FFolders;
};

// FIB offsets of the story lengths.
constexpr size_t CcpText = 76, CcpFtn = 80, CcpHdd = 84, CcpEdn = 96;
// Indexes of fc/lcb pairs.
constexpr int PlcffndRef = 2, PlcffndTxt = 3, PlcfHdd = 11, PlcfFldMom = 16, PlcfFldHdr = 17, SttbfBkmk = 21,
              PlcfBkf = 22, PlcfBkl = 23, PlcSpaMom = 40, PlcSpaHdr = 41, PlcfendRef = 46, DggInfo = 50;

// The 32-bit values of a structure.
std::vector<uint32_t> Longs(std::string_view s, size_t count) {
  // Reading stops at the end of the bytes, so a large count such as 100 means "all there are".
  // Where descriptors follow the CPs, the count must cover the CPs alone, or descriptor bytes come
  // back as numbers.
  std::vector<uint32_t> out;
  for (size_t i = 0; i < count && 4 * i + 4 <= s.size(); ++i) out.push_back(Long(s, 4 * i));
  return out;
}

// The characters of the written text (8-bit or 16-bit by the piece).
std::u16string WrittenText(const TWrittenDoc& w) {
  // The text runs from 0x600 up to the file position stored at FIB offset 28, so it holds all
  // stories one after another, not just the main text.
  const uint32_t fcMac = Long(w.Main, 28);
  // Offset 15 holds for a CLX with a single piece: one type byte, four bytes of size, two CPs of
  // four bytes, then two bytes of the piece descriptor before its fc. A second piece would add a
  // CP and move the fc. Bit 0x40000000 of the fc marks 8-bit text.
  const bool compressed = (Long(w.Structure(33), 15) & 0x40000000) != 0;
  std::u16string text;
  for (uint32_t at = 0x600; at < fcMac; at += compressed ? 1 : 2)
    text += compressed ? char16_t(uint8_t(w.Main[at])) : char16_t(Word(w.Main, at));
  return text;
}

// The bookmark names of a written file.
std::vector<std::u16string> BookmarkNames(const TWrittenDoc& w) {
  // The table starts with six bytes, with the count at offset 2. Each name is a 16-bit length and
  // that many 16-bit characters, so "mine" takes 2 + 2 * 4 = 10 bytes.
  const std::string_view sttb = w.Structure(SttbfBkmk);
  std::vector<std::u16string> names;
  size_t at = 6;
  for (size_t n = 0; n < Word(sttb, 2) && at + 2 <= sttb.size(); ++n) {
    const size_t length = Word(sttb, at);
    std::u16string name;
    for (size_t i = 0; i < length; ++i) name += char16_t(Word(sttb, at + 2 + 2 * i));
    names.push_back(name);
    at += 2 + 2 * length;
  }
  return names;
}

// Builds a sprm as it lies in the file, low byte first, so 0x6A03 becomes 03 6A. With an empty
// operand it gives just a 16-bit value, which tests also use to search for an opcode or for plain
// numbers.
std::string Sprm(uint16_t sprm, std::initializer_list<uint8_t> operand) {
  std::string s;
  s += char(sprm & 0xFF);
  s += char(sprm >> 8);
  for (const uint8_t b : operand) s += char(b);
  return s;
}

// Flattens a story to its visible characters, with "|" for each paragraph mark. Other codes, such
// as field, bookmark and picture codes, leave no trace, so two stories can compare equal here
// although their codes differ. The paragraph at GetStoryEnd belongs to the story, hence the
// inclusive loop.
std::u16string StoryText(const TDoc& doc, int story) {
  std::u16string text;
  for (int32_t p = DocCore(doc).StoryStart(story); p <= DocCore(doc).GetStoryEnd(story); ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    const uint8_t* q = par.Text->Data();
    // Items differ in length, characters and codes alike, so the walk has to step by the size of
    // the current item.
    for (const uint8_t* e = q + par.Text->Length(); q < e; q += ItemSizeAt(q))
      if (!IsCodeAt(q))
        text += CharAt(q);
      else if (CodeAt(q) == icSpecialChar && (CodeValueAt(q) & 0xFF) == chParMark)
        text += u'|';
  }
  return text;
}

// Each case is read from RTF, saved as DOC and read again, and the normalized forms must match.
TEST_F(WordWriterStories, HeadersFieldsAndBookmarksComeBackThroughTheReader) {
  struct TCase {
    const char* Name;
    const char* Rtf;
  };
  const std::vector<TCase> cases = {
      {"header and footer", "{\\rtf1\\ansi{\\header\\pard Head\\par}{\\footer\\pard Foot {\\b bold}\\par}Body\\par}"},
      {"headers of two sections",
       "{\\rtf1\\ansi\\titlepg{\\header\\pard One\\par}{\\headerf\\pard First page\\par}first\\par\\sect\\sectd"
       "{\\header\\pard Two\\par second\\par}second\\par}"},
      {"a field in a header",
       "{\\rtf1\\ansi{\\footer\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}Body\\par}"},
      {"fields",
       "{\\rtf1\\ansi a{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b {\\field{\\*\\fldinst HYPERLINK "
       "\"http://example.com/\"}{\\fldrslt {\\ul link}}} c\\par}"},
      {"a field over two paragraphs",
       "{\\rtf1\\ansi a{\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt one\\par two}} b\\par}"},
      {"bookmarks",
       "{\\rtf1\\ansi{\\*\\bkmkstart one}first\\par sec{\\*\\bkmkend one}ond {\\*\\bkmkstart point}{\\*\\bkmkend "
       "point}x{\\*\\bkmkstart a}y{\\*\\bkmkstart b}z{\\*\\bkmkend a}w{\\*\\bkmkend b}\\par}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRtfRead source(c.Rtf);
    ASSERT_TRUE(source.Ok);
    // Taken before saving, so that the last check of the loop also catches a save that changes the
    // source document.
    const std::string want = Normalized(*source.Doc);
    TWordReadBack back(SaveToMemory(*source.Doc));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(Normalized(*back.Doc), want);
    EXPECT_EQ(Normalized(*source.Doc), want) << "the document is as before";
  }
}

// Checks the note tables by exact CPs. The main text is "One", a mark at 3, " two", a mark at 8, "
// three", a mark at 15, then a full stop and the paragraph mark, 18 characters in all.
TEST_F(WordWriterStories, NotesComeBackInTheirStories) {
  TRtfRead source(
      "{\\rtf1\\ansi One{\\chftn{\\footnote\\pard{\\chftn} First note.}} two{\\chftn{\\footnote\\ftnalt\\pard"
      "{\\chftn} An endnote.}} three{\\chftn{\\footnote\\pard{\\chftn} Second {\\i note}.\\par Its second "
      "paragraph.}}.\\par}");
  ASSERT_TRUE(source.Ok);
  const TWrittenDoc w(SaveToMemory(*source.Doc));
  ASSERT_TRUE(w.Ok);
  // The stories follow each other: main text, footnotes, endnotes, and one
  // more paragraph mark.
  const uint32_t text = Long(w.Main, CcpText), ftn = Long(w.Main, CcpFtn), edn = Long(w.Main, CcpEdn);
  // With no headers and the separator lines shown as usual, the header story stays empty even
  // though notes are written.
  EXPECT_EQ(Long(w.Main, CcpHdd), 0u);
  EXPECT_EQ(WrittenText(w).size(), text + ftn + edn + 1);
  // Every note opens with the character 2 in place of its number, and one more paragraph mark
  // closes the whole footnote story. The length stored in the FIB includes that closing mark.
  EXPECT_EQ(WrittenText(w).substr(text, ftn), u"\x02 First note.\r\x02 Second note.\rIts second paragraph.\r\r");
  EXPECT_EQ(WrittenText(w).substr(text + ftn, edn), u"\x02 An endnote.\r\r");
  // References: their CPs, the end, and "numbered automatically" for each.
  const std::string_view refs = w.Structure(PlcffndRef);
  // Two footnotes need three CPs of four bytes and two descriptors of two bytes, 16 bytes
  // together. The endnote has a table of its own and must not be counted here.
  ASSERT_EQ(refs.size(), 3u * 4 + 2 * 2);
  EXPECT_EQ(Longs(refs, 3), (std::vector<uint32_t>{3, 15, text + ftn + 1}));
  // Offset 12 is the first descriptor, right behind the three CPs.
  EXPECT_EQ(Word(refs, 12), 1);
  // These CPs count from the start of the footnote story. The first note takes 14 characters with
  // its mark, so the second starts at 14. The entry ftn - 1 is where the story's closing paragraph
  // mark stands.
  EXPECT_EQ(Longs(w.Structure(PlcffndTxt), 4), (std::vector<uint32_t>{0, 14, ftn - 1, ftn + 2}));
  EXPECT_EQ(Longs(w.Structure(PlcfendRef), 1), (std::vector<uint32_t>{8}));

  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(StoryText(*back.Doc, stMain), StoryText(*source.Doc, stMain));
  // The reader shows a note's number by itself, not as a character.
  EXPECT_EQ(StoryText(*back.Doc, stFootnotes), u" First note.| Second note.|Its second paragraph.|");
  EXPECT_EQ(StoryText(*back.Doc, stEndnotes), u" An endnote.|");
  std::vector<TField*> references;
  DocNotes(*back.Doc).ListNoteReferences(references);
  // References are expected in text order whatever their kind, so the endnote that stands between
  // the two footnotes is number 1.
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(references[1]->Link->NoteClass, 1) << "the second reference is the endnote";
}

TEST_F(WordWriterStories, OtherStoriesAreWrittenOnlyWhenThereIsSomethingToShow) {
  {
    SCOPED_TRACE("no notes, no headers, separator lines shown");
    TRtfRead source("{\\rtf1\\ansi Just text\\par}");
    const TWrittenDoc w(SaveToMemory(*source.Doc));
    for (const size_t ccp : {CcpFtn, CcpHdd, CcpEdn}) EXPECT_EQ(Long(w.Main, ccp), 0u);
    EXPECT_EQ(WrittenText(w), u"Just text\r") << "no extra paragraph mark";
    EXPECT_EQ(w.Lcb(PlcfHdd), 0u);
  }
  {
    SCOPED_TRACE("no separator lines");
    TRtfRead source("{\\rtf1\\ansi Just text\\par}");
    // Value 0 turns the separator lines off. A file without a header story means that they are
    // shown, so the writer must now store empty separators, and the header story appears although
    // the document has no headers.
    DocNotes(*source.Doc).NoteSeparators = 0;
    const TWrittenDoc w(SaveToMemory(*source.Doc));
    // Two empty paragraphs for each of the six separators, six empty texts
    // of the one section and the story's closing mark.
    EXPECT_EQ(Long(w.Main, CcpHdd), 13u);
    // This table has CPs and no descriptors, so reading as many values as there are is correct.
    // The repeated 12s are the section's six empty texts, each with no length.
    EXPECT_EQ(Longs(w.Structure(PlcfHdd), 100),
              (std::vector<uint32_t>{0, 2, 4, 6, 8, 10, 12, 12, 12, 12, 12, 12, 12, 13}));
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(DocNotes(*back.Doc).NoteSeparators, 0);
    EXPECT_EQ(StoryText(*back.Doc, stMain), u"Just text|");
  }
}

// A text of no length makes a section take over the text of the section before it. An empty header
// therefore has to be written when it replaces an earlier one, and can be dropped in the first
// section, where there is nothing to replace.
TEST_F(WordWriterStories, EmptyHeadersAreWrittenOnlyWhereTheyOverrideAnEarlierSection) {
  TRtfRead source(
      "{\\rtf1\\ansi{\\header\\pard\\par}{\\footer\\pard Foot\\par}first\\par\\sect\\sectd{\\header\\pard\\par}"
      "second\\par}");
  ASSERT_TRUE(source.Ok);
  ASSERT_EQ(DocSections(*source.Doc).SectionCount(), 2);
  const TWrittenDoc w(SaveToMemory(*source.Doc));
  // Seven starts, then the ends of the six texts of each section.
  const std::vector<uint32_t> hdd = Longs(w.Structure(PlcfHdd), 100);
  ASSERT_EQ(hdd.size(), 7u + 12 + 1);
  // The six separators come first, then six texts for each section. For section 1 and slot 1 the
  // length is hdd[14] - hdd[13]. In these checks slot 1 is the header and slot 3 the footer.
  auto length = [&](size_t section, size_t slot) {
    return hdd[6 + 6 * section + slot + 1] - hdd[6 + 6 * section + slot];
  };
  EXPECT_EQ(length(0, 1), 0u) << "the first section's empty header is left out";
  EXPECT_EQ(length(0, 3), 6u) << "\"Foot\", its mark and the text's closing mark";
  EXPECT_EQ(length(1, 1), 2u) << "the second section's empty header overrides the first one's";
  // The second section defines no footer, so its text has no length and the footer "Foot" carries
  // on.
  EXPECT_EQ(length(1, 3), 0u);
}

// Positions in the range count characters and not field codes: a, 3, b, 4, c and the mark make
// six. A range may therefore cut through a field, and the written marks must still pair up for the
// reader.
TEST_F(WordWriterStories, FieldMarksFollowTheRange) {
  TTestDoc source("a{<f:0:33}3{>f}b{<g:0:33}4{>g}c");
  source.Field("f").Code = u"PAGE";
  source.Field("g").Code = u"PAGE";
  struct TCase {
    const char* Name;
    int32_t From, To;
    std::u16string Text;
    size_t FieldMarks;
  };
  const std::vector<TCase> cases = {
      {"whole", 0, 6,
       u"a\x13 PAGE \x14"
       u"3\x15"
       u"b\x13 PAGE \x14"
       u"4\x15"
       u"c\r",
       6},
      {"starting inside the first field: no end mark for it", 1, 6,
       u"3b\x13 PAGE \x14"
       u"4\x15"
       u"c\r",
       3},
      {"ending inside the second field: its end where the range ends", 0, 4,
       u"a\x13 PAGE \x14"
       u"3\x15"
       u"b\x13 PAGE \x14"
       u"4\x15\r",
       6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemory memory;
    TDocSavingOptions options;
    options.Destination = sdMemory;
    options.Memory = &memory;
    options.Format = dfDoc;
    options.Range.Start.Pos = {0, c.From};
    options.Range.End.Pos = {0, c.To};
    ASSERT_EQ(DocFiles(source.Doc()).SaveDocument(options), srWritten);
    const TWrittenDoc w{std::string(memory.AsStringView())};
    EXPECT_EQ(WrittenText(w), c.Text);
    // A table of n marks has n + 1 CPs of four bytes and n descriptors of two bytes. Six marks
    // give 28 + 12 = 40 bytes, and three marks give 16 + 6 = 22.
    EXPECT_EQ(w.Lcb(PlcfFldMom), 4 * (c.FieldMarks + 1) + 2 * c.FieldMarks);
    TWordReadBack back(w.File);
    EXPECT_TRUE(back.Ok);
  }
  // The descriptors: start with the type, separator, end.
  const TWrittenDoc w(SaveToMemory(source.Doc()));
  const std::string_view plc = w.Structure(PlcfFldMom);
  // The CPs point at the marks 0x13, 0x14 and 0x15 of both fields: 1, 8 and 10, then 12, 19 and
  // 21. The last one, 24, is the length of the text.
  EXPECT_EQ(Longs(plc, 7), (std::vector<uint32_t>{1, 8, 10, 12, 19, 21, 24}));
  // Descriptors start at byte 28, behind seven CPs. The low byte is the mark 0x13 and the high
  // byte 0x21 is 33, the field type given in the source string.
  EXPECT_EQ(Word(plc, 28), 0x2113);
  EXPECT_EQ(Word(plc, 30), 0xFF94);
  EXPECT_EQ(Word(plc, 32), 0x8095);
}

// The file's text must end with a paragraph mark, so a field end that comes after the last mark
// needs another mark behind it. The test checks that this extra mark starts a paragraph run of its
// own.
TEST_F(WordWriterStories, FieldEndsBehindTheLastMarkGetAParagraphMarkOfTheirOwn) {
  // The field's end mark stands behind the paragraph mark that ends the
  // document's text.
  TTestDoc source("a{<f:0:33}3{par}{>f}");
  source.Field("f").Code = u"PAGE";
  const TWrittenDoc w(SaveToMemory(source.Doc()));
  EXPECT_EQ(WrittenText(w),
            u"a\x13 PAGE \x14"
            u"3\r\x15\r");
  // The first paragraph ends at its own mark; the field's end belongs to
  // the added one.
  const std::string_view bin = w.Structure(13);
  const std::string_view page = std::string_view(w.Main).substr(Long(bin, 8) * 512, 512);
  ASSERT_EQ(uint8_t(page[511]), 2);
  // The page lists where the runs start and where the last one ends. "a", the field's start, code
  // and separator, "3" and the mark are 11 bytes of 8-bit text. The field end and the added mark
  // are two more.
  EXPECT_EQ(Longs(page, 3), (std::vector<uint32_t>{0x600, 0x600 + 11, 0x600 + 13}));
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(DocFields(*back.Doc).FieldCount(), 1);

  // From inside the field its end is not written, and the paragraph keeps
  // its mark.
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfDoc;
  // Position 1 is behind the field's start mark. Without a start in the range, an end mark would
  // close nothing, so neither the end nor the extra paragraph mark may appear.
  options.Range.Start.Pos = {0, 1};
  options.Range.End.Pos = {0, 3};
  ASSERT_EQ(DocFiles(source.Doc()).SaveDocument(options), srWritten);
  const TWrittenDoc inside{std::string(memory.AsStringView())};
  EXPECT_EQ(WrittenText(inside), u"3\r");
  const std::string_view insideBin = inside.Structure(13);
  const std::string_view insidePage = std::string_view(inside.Main).substr(Long(insideBin, 8) * 512, 512);
  ASSERT_EQ(uint8_t(insidePage[511]), 1);
  // One run of two bytes, the character "3" and its mark.
  EXPECT_EQ(Long(insidePage, 4), 0x600u + 2);
}

// An index entry has a code but no result, so its text shows a start and an end mark with no
// separator between them. It must also stay out of the field table, unlike the PAGE fields above.
TEST_F(WordWriterStories, IndexEntriesAreHiddenAndInNoFieldTable) {
  TTestDoc source("word{<x:0:4}{>x} more");
  source.Field("x").Code = u"XE \"word\"";
  const TWrittenDoc w(SaveToMemory(source.Doc()));
  EXPECT_EQ(WrittenText(w), u"word\x13 XE \"word\" \x15 more\r");
  EXPECT_EQ(w.Lcb(PlcfFldMom), 0u);
  // The mark and the code are hidden as field code (field vanish), the
  // marks are special characters.
  const std::string vanish = Sprm(0x0802, {1}), special = Sprm(0x0855, {1});
  // Character property pages lie in the main stream, so the sprms can be searched for there. Both
  // orders of the two sprms are expected.
  EXPECT_NE(w.Main.find(vanish + special), std::string::npos);
  EXPECT_NE(w.Main.find(special + vanish), std::string::npos);
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  std::string read = Normalized(*back.Doc);
  while (!read.empty() && read.back() == '\n') read.pop_back();
  EXPECT_EQ(read, Normalized(source.Doc()));
}

// The text is stored in one width for the whole piece. One character that 8-bit text cannot hold
// is enough to make all of it 16-bit, and that includes characters of field codes, which are not
// part of the document's paragraphs text.
TEST_F(WordWriterStories, AFieldCodeOutsideWindows1252MakesTheTextWide) {
  TTestDoc source("a{<f:0:64}x{>f}b");
  source.Field("f").Code = u"REF \u03A9";
  const TWrittenDoc w(SaveToMemory(source.Doc()));
  EXPECT_EQ(Long(w.Structure(33), 15) & 0x40000000, 0u) << "16-bit text";
  EXPECT_EQ(WrittenText(w),
            u"a\x13 REF \u03A9 \x14x\x15"
            u"b\r");
}

TEST_F(WordWriterStories, PrivateBookmarksKeepTheCaretAndCollapsedHeadings) {
  const uint32_t flags = LoadSaveOptions.Flags;
  LoadSaveOptions.Flags |= lsKeepCaret;
  struct TCase {
    const char* Name;
    TTextPos Caret;
    std::vector<std::u16string> Names;
  };
  // Paragraphs 0 and 2 are the collapsed headings. The first one gets number 1, number 2 is taken
  // by the document's own bookmark, and so the second heading gets 3. The caret's name holds its
  // paragraph and character, and a caret at the very start gets no bookmark.
  const std::vector<TCase> cases = {
      {"caret in the text", {1, 2}, {u"_collapsedh_1", u"_collapsedh_2", u"mine", u"_collapsedh_3", u"_CursorPos_1_2"}},
      {"caret at the very start", {0, 0}, {u"_collapsedh_1", u"_collapsedh_2", u"mine", u"_collapsedh_3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The document's own "_collapsedh_2" makes the counter skip that name.
    TTestDoc source("Heading\n{<_collapsedh_2}x{>_collapsedh_2}{<mine}body{>mine}\nHeading two\nend");
    // Both paragraphs need an outline level as well as the collapsed property to count as
    // collapsed headings.
    for (const int par : {0, 2}) {
      ParFormatSetProp(source.Par(par).Format, ppCollapsed, 1);
      ParFormatSetProp(source.Par(par).Format, ppOutlineLevel, 0);
    }
    source.Field("_collapsedh_2").Code = u"_collapsedh_2";
    source.Field("mine").Code = u"mine";
    DocSelection(source.Doc()).Caret.Pos = c.Caret;
    // Saving puts the caret's bookmark into the last paragraph for a while, so the full
    // description is compared before and after.
    const std::string before = source.DescribeAll();
    const TWrittenDoc w(SaveToMemory(source.Doc()));
    EXPECT_EQ(BookmarkNames(w), c.Names);
    EXPECT_EQ(source.DescribeAll(), before) << "the last paragraph is restored";
    // The caret's bookmark is empty, before the last character.
    if (c.Names.size() == 5) {
      EXPECT_EQ(Long(w.Structure(PlcfBkf), 16), Long(w.Structure(PlcfBkl), 16));
      // The paragraphs take 8, 6, 12 and 4 characters with their marks, 30 in all, so the last
      // mark is at CP 29. The caret's place is carried by the bookmark's name and not by this CP.
      EXPECT_EQ(Long(w.Structure(PlcfBkf), 16), 29u);
    }
  }
  {
    // Adding the caret's bookmark changes the last paragraph during the save. If the range did not
    // follow that change, the end of the last section could fall outside it and its header would
    // be lost.
    SCOPED_TRACE("the range keeps its end: the last section's header is written");
    TRtfRead source("{\\rtf1\\ansi{\\header\\pard Head}Body\\par}");
    ASSERT_TRUE(source.Ok);
    DocSelection(*source.Doc).Caret.Pos = {0, 2};
    const TWrittenDoc w(SaveToMemory(*source.Doc));
    EXPECT_EQ(BookmarkNames(w), (std::vector<std::u16string>{u"_CursorPos_0_2"}));
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(StoryText(*back.Doc, stHeadersFooters), u"Head|");
  }
  LoadSaveOptions.Flags = flags;
}

// The format has no drop cap inside a paragraph, so the letter is split off as a framed paragraph.
// The split must share out the paragraph's properties: the page break goes to the letter alone,
// while the indent applies to the letter too.
TEST_F(WordWriterStories, ADropCapBecomesAFramedParagraphOfItsOwn) {
  TTestDoc source("[pagebreak=1 left=360]{<dc:8}W{>dc}ord by word\nnext");
  TField& dropCap = source.Field("dc");
  dropCap.NoteClass = 1;  // dropped
  dropCap.Number = 3;     // lines
  dropCap.Scratch = 144;  // distance
  // This value comes back as the line spacing of the letter's paragraph, as the check of
  // ppLineSpacing below shows.
  dropCap.Object = static_cast<uint32_t>(-720);
  const TWrittenDoc w(SaveToMemory(source.Doc()));
  EXPECT_EQ(WrittenText(w), u"W\rord by word\rnext\r");
  // The second sprm packs the kind into the low three bits and the number of lines above them: 1 |
  // 3 << 3 is 25. The third holds the distance of 144.
  EXPECT_NE(w.Main.find(Sprm(0x261B, {0x20}) + Sprm(0x442C, {1 | 3 << 3, 0}) + Sprm(0x842F, {144, 0})),
            std::string::npos);
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  // The 19 characters are the three expected paragraphs with their marks. The cut leaves out
  // whatever the reader adds behind them.
  EXPECT_EQ(StoryText(*back.Doc, stMain).substr(0, 19), u"W|ord by word|next|");
  const TParFormat& letter = DocCore(*back.Doc).GetPar(0)->Format;
  // The letter must stay on the page of the text it belongs to.
  EXPECT_EQ(ParFormatGetProp(letter, ppKeepWithNext), 1);
  EXPECT_EQ(ParFormatGetProp(letter, ppPageBreakBefore), 1);
  EXPECT_EQ(ParFormatGetProp(letter, ppLineSpacing), -720);
  EXPECT_EQ(ParFormatGetProp(letter, ppLeftIndent), 360);
  const int32_t rest = ParFormatGetProp(DocCore(*back.Doc).GetPar(1)->Format, ppPageBreakBefore);
  EXPECT_TRUE(rest == UndefinedProp || rest == 0) << "the page break moved to the drop cap";
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures and drawings

namespace {

// Gives a picture with two colours in turn, so that the encoders get more than a single plain
// area.
TBitmap Checkers(int32_t w, int32_t h) {
  TBitmap bmp(w, h);
  bmp.PixelFormat = TPixelFormat::pf24bit;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bmp.SetPixel(x, y, (x + y) % 2 ? clRed : clBlue);
  return bmp;
}

std::string StreamBytes(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::string PngBytes(int32_t w, int32_t h) {
  TPNGImage png;
  // Assigning through the base class replaces just the bitmap part. The object stays a TPNGImage,
  // so SaveToStream still writes PNG.
  static_cast<TBitmap&>(png) = Checkers(w, h);
  TMemoryStream s;
  png.SaveToStream(s);
  return StreamBytes(s);
}

std::string JpegBytes(int32_t w, int32_t h) {
  TJPEGImage jpeg;
  jpeg.Assign(Checkers(w, h));
  TMemoryStream s;
  jpeg.SaveToStream(s);
  return StreamBytes(s);
}

// A vector picture for the case where the writer cannot store the source bytes as they are and has
// to write a PNG rendition.
const char* const Svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"4\"><rect width=\"8\" height=\"4\" "
    "fill=\"red\"/></svg>";

// Sizes are in twips. Zero, the default, means that the caller gives no size.
TShape* NewPicture(TDoc& doc, std::string_view bytes, int32_t width = 0, int32_t height = 0) {
  TPictureSource source;
  source.Bytes = bytes;
  source.WidthTwips = width;
  source.HeightTwips = height;
  return NewPictureShape(doc, source);
}

// Puts an inline code before a paragraph's last character.
void InsertBeforeMark(TPar& par, uint8_t code, uint32_t value, bool counts) {
  // The offset is taken while CharCount still has its old value. A picture takes up a character of
  // the paragraph and must be counted, while field codes do not. Since each call inserts directly
  // before the last character, codes added one after another keep the order of the calls.
  InsertFormatCode(*par.Text, par.CharToOffset(par.CharCount - 1), code, static_cast<int32_t>(value));
  if (counts) ++par.CharCount;
  par.TextChanged();
}

// Anchors a floating picture before a paragraph's last character.
TShape* AnchorFloating(TDoc& doc, int32_t par, std::string_view bytes, int32_t wrap) {
  // Builds a shape with fixed placement values that the tests look for later, and ties it to an
  // anchor field. The rectangle is 1440 wide and 720 high.
  TShape* shape = NewPicture(doc, bytes);
  shape->Props.WrapKind = wrap;
  shape->Props.WrapSide = wsLeftOnly;
  shape->Props.Position = {100, 200, 1540, 920};
  shape->Props.SetProp(spPosRelH, 1);
  shape->Props.SetProp(spPosRelV, 2);
  TField* anchor = NewFieldOfKind(fkShapeAnchor);
  // The document takes over the new field here, so it lives as long as the document, which refers
  // to it by handle.
  DocFiles(doc).ReaderOwnedObjects.emplace_back(anchor);
  // The link is needed both ways: the field names the shape by handle, and the shape points back
  // to its field.
  anchor->Object = shape->Handle();
  shape->AnchorField = anchor;
  // The anchor is an empty field, its start directly followed by its end. Neither is counted, so
  // the paragraph's character positions stay as they were, although the written text gets a
  // character 8 there.
  InsertBeforeMark(*DocCore(doc).GetPar(par), icFieldStart, anchor->Handle(), false);
  InsertBeforeMark(*DocCore(doc).GetPar(par), icFieldEnd, anchor->Handle(), false);
  return shape;
}

// The picture record of an inline picture in the Data stream, by the
// picture location of the character run (sprm 0x6A03) met n-th.
std::string_view InlineRecord(const TWrittenDoc& w, size_t n = 0) {
  // Counts from 0. After each hit the search moves past the two opcode bytes, so on leaving the
  // loop the position is that of the operand, the record's offset in the Data stream. The record's
  // first four bytes give its full length. With too few hits the result is empty.
  size_t at = 0;
  for (size_t i = 0; i <= n; ++i) {
    at = w.Main.find(Sprm(0x6A03, {}), at);
    if (at == std::string::npos) return {};
    at += 2;
  }
  const uint32_t fc = Long(w.Main, at);
  return std::string_view(w.Data).substr(fc, Long(w.Data, fc));
}

TEST_F(WordWriterStories, InlinePicturesComeBackWithTheirBytes) {
  const std::string png = PngBytes(4, 2), jpeg = JpegBytes(4, 4);
  struct TCase {
    const char* Name;
    std::string Bytes;
    uint8_t Kind;
    bool SameBytes;
  };
  const std::vector<TCase> cases = {
      {"PNG", png, gkPng, true},
      {"JPEG keeps its bytes", jpeg, gkJpeg, true},
      {"SVG as its PNG rendition", Svg, gkPng, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocCore(doc).GetPar(0)->AppendText(u"ab");
    DocCore(doc).GetPar(0)->AppendCode(icSpecialChar, chParMark);
    TShape* shape = NewPicture(doc, c.Bytes);
    // The two scales differ so that a mix-up of width and height would show.
    shape->Props.ScaleX = 50;
    shape->Props.ScaleY = 200;
    InsertBeforeMark(*DocCore(doc).GetPar(0), icShape, shape->Handle(), true);
    const TWrittenDoc w(SaveToMemory(doc));
    EXPECT_EQ(WrittenText(w), u"ab\x01\r");
    EXPECT_EQ(Word(w.Main, 10) & 0x0008, 0x0008) << "fHasPic";
    EXPECT_FALSE(w.Data.empty());
    EXPECT_EQ(w.Lcb(DggInfo), 0u) << "inline pictures need no drawing group";
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    ASSERT_EQ(DocObjects(*back.Doc).Shapes.size(), 1u);
    const TShape& read = *DocObjects(*back.Doc).Shapes[0];
    EXPECT_FALSE(read.IsFloating());
    ASSERT_TRUE(read.Picture);
    EXPECT_EQ(read.Picture->Kind, c.Kind);
    // The SVG is redrawn as PNG on saving, so its kind can be checked but not its bytes.
    if (c.SameBytes) {
      EXPECT_EQ(read.Picture->ReadBytes(), c.Bytes);
    }
    EXPECT_EQ(read.Props.ScaleX, 50);
    EXPECT_EQ(read.Props.ScaleY, 200);
    EXPECT_EQ(read.Props.PictureWidth, shape->Props.PictureWidth);
  }
}

TEST_F(WordWriterStories, APictureRecordCountsTheBytesBehindItsHeader) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocCore(doc).GetPar(0)->AppendCode(icSpecialChar, chParMark);
  const std::string png = PngBytes(3, 3);
  TShape* shape = NewPicture(doc, png);
  InsertBeforeMark(*DocCore(doc).GetPar(0), icShape, shape->Handle(), true);
  const TWrittenDoc w(SaveToMemory(doc));
  const std::string_view record = InlineRecord(w);
  // The picture description, the shape (its atom, three properties, its
  // anchor), the picture entry and the picture record.
  ASSERT_EQ(record.size(), 68 + (8 + 16 + 8 + 6 * 3 + 12) + (8 + 36) + (8 + 17) + png.size());
  TEscherRecord records(0, 0);
  ReadEscherRecords(record.substr(68), records);
  ASSERT_EQ(records.ChildCount(), 2);
  const TEscherRecord& entry = *records.Child(1);
  EXPECT_EQ(entry.Type, ertBse);
  // The length of a record leaves out its own header of 8 bytes. For the entry that gives 36 fixed
  // bytes, the picture record's header of 8, then 17 bytes and the image, so 61 more than the
  // image. The size inside the entry does count the picture record's header: 8 + 17 = 25.
  EXPECT_EQ(entry.Length, png.size() + 61);
  EXPECT_EQ(Long(entry.Body, 20), png.size() + 25) << "the entry's size of its picture record";
  const std::string_view blip = std::string_view(entry.Body).substr(36);
  EXPECT_EQ(Word(blip, 0), 0x6E00);
  EXPECT_EQ(Word(blip, 2), 0xF01E);
  EXPECT_EQ(Long(blip, 4), png.size() + 17) << "identifier, tag and image";
  EXPECT_EQ(blip.substr(25), png);
}

TEST_F(WordWriterStories, LargePicturesAndRulesKeepTheGoalSizeInItsLimits) {
  {
    SCOPED_TRACE("a picture 40000 x 20000 twips");
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocCore(doc).GetPar(0)->AppendCode(icSpecialChar, chParMark);
    TShape* shape = NewPicture(doc, PngBytes(2, 1), 40000, 20000);
    InsertBeforeMark(*DocCore(doc).GetPar(0), icShape, shape->Handle(), true);
    const TWrittenDoc w(SaveToMemory(doc));
    const std::string_view picf = InlineRecord(w);
    // The goal size stops at 31680 twips, and the height shrinks by the same factor: 20000 * 31680
    // / 40000 = 15840. The scale in thousandths makes up for it: 1000 * 40000 / 31680 is 1262.6,
    // rounded to 1263.
    EXPECT_EQ(Word(picf, 28), 31680);
    EXPECT_EQ(Word(picf, 30), 15840);
    EXPECT_EQ(Word(picf, 32), 1263);
    EXPECT_EQ(Word(picf, 34), 1263);
  }
  struct TCase {
    int32_t Height, Goal;
  };
  // The rule's height is used as the goal height from 2 to 31680. Outside these limits, as with 1
  // and 40000, the goal falls back to the picture's own height of 30.
  for (const TCase c : {TCase{1, 30}, TCase{2, 2}, TCase{31680, 31680}, TCase{40000, 30}}) {
    SCOPED_TRACE(c.Height);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocCore(doc).GetPar(0)->AppendCode(icSpecialChar, chParMark);
    TShape* rule = NewPicture(doc, PngBytes(1, 1), 9000, 30);
    InitHorizontalLineProps(rule->Props);
    rule->Props.SetProp(spHeightHR, c.Height);
    InsertBeforeMark(*DocCore(doc).GetPar(0), icShape, rule->Handle(), true);
    const TWrittenDoc w(SaveToMemory(doc));
    const std::string_view picf = InlineRecord(w);
    EXPECT_EQ(Word(picf, 28), 9000);
    EXPECT_EQ(Word(picf, 30), c.Goal);
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    ASSERT_EQ(DocObjects(*back.Doc).Shapes.size(), 1u);
    EXPECT_TRUE(DocObjects(*back.Doc).Shapes[0]->IsHorizontalRule());
    // Even a height that did not fit the goal field must come back exactly, so it cannot be read
    // from the goal height alone.
    EXPECT_EQ(DocObjects(*back.Doc).Shapes[0]->Props.GetProp(spHeightHR), c.Height);
  }
}

TEST_F(WordWriterStories, FloatingPicturesComeBackAtTheirAnchors) {
  TRtfRead source("{\\rtf1\\ansi{\\header\\pard Head\\par}Before\\par After\\par}");
  ASSERT_TRUE(source.Ok);
  TDoc& doc = *source.Doc;
  const std::string png = PngBytes(4, 4), jpeg = JpegBytes(4, 4);
  TShape* square = AnchorFloating(doc, 0, png, wkSquare);
  square->Props.WrapPolygon = {{0, 0}, {21600, 0}, {21600, 10800}, {0, 21600}};
  TShape* behind = AnchorFloating(doc, 1, jpeg, wkNone);
  behind->Props.SetProp(spBehindDocument, 1);
  const TWrittenDoc w(SaveToMemory(doc));
  EXPECT_EQ(WrittenText(w).substr(0, Long(w.Main, CcpText)), u"Before\x08\rAfter\x08\r");
  // "Before" puts its anchor at 6. The second paragraph starts at 8 and "After" puts the next one
  // at 13. The closing CP is the length of all the text, header story included.
  EXPECT_EQ(Longs(w.Structure(PlcSpaMom), 3), (std::vector<uint32_t>{6, 13, uint32_t(WrittenText(w).size())}));
  EXPECT_EQ(w.Lcb(PlcSpaHdr), 0u);
  // Three CPs take 12 bytes, and then each shape has an entry of 26 bytes: its id, the four sides
  // of its rectangle and, at byte 20, the flags. The second shape's flags are therefore at 26 +
  // 20.
  const std::string_view spa = w.Structure(PlcSpaMom).substr(12);
  EXPECT_EQ(Long(spa, 0), 1026u);
  EXPECT_EQ(Longs(spa.substr(4), 4), (std::vector<uint32_t>{100, 200, 1540, 920}));
  // The flags pack the horizontal reference from bit 1, the vertical one from bit 3, the wrapping
  // from bit 5 and the side from bit 9. The values 1 and 2 are those set in AnchorFloating.
  EXPECT_EQ(Word(spa, 20), 1 << 1 | 2 << 3 | wkSquare << 5 | wsLeftOnly << 9);
  EXPECT_EQ(Word(spa, 26 + 20) & 0x4000, 0x4000) << "behind the text";

  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  ASSERT_EQ(DocObjects(*back.Doc).Shapes.size(), 2u);
  for (size_t n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const TShape& read = *DocObjects(*back.Doc).Shapes[n];
    EXPECT_TRUE(read.IsFloating());
    EXPECT_EQ(read.Props.WrapKind, n == 0 ? wkSquare : wkNone);
    EXPECT_EQ(read.Props.Position, (TRect{100, 200, 1540, 920}));
    EXPECT_EQ(read.Picture->Kind, n == 0 ? gkPng : gkJpeg);
    EXPECT_EQ(read.Picture->ReadBytes(), n == 0 ? png : jpeg);
  }
  // Written with its first vertex repeated at its end, read as it was.
  const std::string_view info = w.Structure(DggInfo);
  // The polygon has four points, and the repeated first one makes five. Each vertex takes 8 bytes.
  const std::string vertices = Sprm(5, {}) + Sprm(5, {}) + Sprm(8, {});  // count, count, size
  EXPECT_NE(info.find(vertices), std::string::npos);
  EXPECT_EQ(DocObjects(*back.Doc).Shapes[0]->Props.WrapPolygon, square->Props.WrapPolygon);
  EXPECT_EQ(DocObjects(*back.Doc).Shapes[1]->Props.GetProp(spBehindDocument), 1);
  EXPECT_EQ(StoryText(*back.Doc, stMain), StoryText(doc, stMain));
}

TEST_F(WordWriterStories, HeaderShapesHaveADrawingOfTheirOwn) {
  struct TCase {
    const char* Name;
    bool HeaderShape;
  };
  for (const TCase c : {TCase{"main text only", false}, TCase{"with a header shape", true}}) {
    SCOPED_TRACE(c.Name);
    TRtfRead source("{\\rtf1\\ansi{\\header\\pard Head\\par}Body\\par}");
    ASSERT_TRUE(source.Ok);
    TDoc& doc = *source.Doc;
    AnchorFloating(doc, 0, PngBytes(2, 2), wkSquare);
    if (c.HeaderShape) AnchorFloating(doc, DocCore(doc).StoryStart(stHeadersFooters), PngBytes(3, 3), wkTopBottom);
    const TWrittenDoc w(SaveToMemory(doc));
    TEscherRecord root(0, 0);
    std::string_view info = w.Structure(DggInfo);
    // The drawing group, then per drawing its byte and its container.
    ReadEscherRecords(info.substr(0, 8 + Long(info, 4)), root);
    const TEscherRecord* dgg = root.FindChild(ertDgg, true);
    ASSERT_TRUE(dgg);
    EXPECT_EQ(Long(dgg->Body, 4), c.HeaderShape ? 3u : 2u);
    info.remove_prefix(8 + Long(info, 4));
    std::vector<std::pair<int, int>> drawings;  // byte, drawing id
    while (!info.empty()) {
      const int byte = uint8_t(info[0]);
      info.remove_prefix(1);
      TEscherRecord dg(0, 0);
      ReadEscherRecords(info.substr(0, 8 + Long(info, 4)), dg);
      const TEscherRecord* fdg = dg.FindChild(ertDg, true);
      ASSERT_TRUE(fdg);
      drawings.emplace_back(byte, fdg->Instance());
      info.remove_prefix(8 + Long(info, 4));
    }
    // The main text's drawing comes first in the file in both cases, but its id is 2 once the
    // header has a drawing, which then takes id 1.
    if (c.HeaderShape)
      EXPECT_EQ(drawings, (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));
    else
      EXPECT_EQ(drawings, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(w.Lcb(PlcSpaHdr) != 0, c.HeaderShape);
    if (c.HeaderShape) {
      // One shape means two CPs, so its id is at byte 8.
      EXPECT_EQ(Long(w.Structure(PlcSpaHdr), 8), 2049u) << "the header shape's id";
    }
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(DocObjects(*back.Doc).Shapes.size(), c.HeaderShape ? 2u : 1u);
  }
}

// The format keeps bullet pictures as hidden characters in the text, held by a bookmark. The
// writer has to add them for the save and leave the document itself unchanged.
TEST_F(WordWriterStories, PictureBulletsAreHiddenPicturesInTheirBookmark) {
  TRtfRead source(
      "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc23\\levelstartat1"
      "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
      "\\pard\\ls1\\fi-360\\li720 one\\par\\pard plain\\par}");
  ASSERT_TRUE(source.Ok);
  TDoc& doc = *source.Doc;
  ASSERT_FALSE(DocLists(doc).AutoLists.empty());
  TShape* picture = NewPicture(doc, PngBytes(2, 2));
  auto bullet = std::make_shared<TPictureBullet>();
  bullet->Shape = picture->Handle();
  DocLists(doc).AutoLists[0]->Levels[0].Picture = bullet;
  const std::u16string before = DocumentText(doc);
  const TWrittenDoc w(SaveToMemory(doc));
  EXPECT_EQ(BookmarkNames(w), (std::vector<std::u16string>{u"_PictureBullets"}));
  EXPECT_EQ(WrittenText(w), u"one\rplain\x01\r") << "inside the bookmark before the last mark";
  // "one" and its mark take 0 to 3 and "plain" takes 4 to 8, so the picture's character is at 9
  // and the bookmark ends at 10, before the last mark.
  EXPECT_EQ(Longs(w.Structure(PlcfBkf), 1), (std::vector<uint32_t>{9}));
  EXPECT_EQ(Longs(w.Structure(PlcfBkl), 1), (std::vector<uint32_t>{10}));
  EXPECT_NE(w.Main.find(Sprm(0x0855, {1}) + Sprm(0x083C, {1})), std::string::npos) << "hidden";
  // The level names its picture: number 0, flag 1.
  EXPECT_NE(w.Table.find(Sprm(0x6887, {0, 0, 0, 0}) + Sprm(0x4888, {1, 0})), std::string::npos);
  EXPECT_EQ(DocumentText(doc), before) << "the document is as before";
  EXPECT_TRUE(picture->Flags & 0x10);
}

// A fixed picture-bullet size is the label's font size with the picture's
// auto size off, and comes back as the fixed size; a picture that follows
// the text keeps auto size and the label's own font size.
TEST_F(WordWriterStories, PictureBulletSizesComeBack) {
  struct TCase {
    int32_t PictureSize, LabelSize;
    uint8_t Flags;
    int32_t WrittenSize, ReadPictureSize, ReadLabelSize;
  } const cases[] = {
      {72, UndefinedProp, 3, 72, 72, UndefinedProp},
      {72, 20, 3, 72, 72, UndefinedProp},  // the fixed size wins over the label's
      {VariablePictureSize, 20, 1, 20, VariablePictureSize, 20},
      {VariablePictureSize, UndefinedProp, 1, UndefinedProp, VariablePictureSize, UndefinedProp},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.PictureSize);
    SCOPED_TRACE(t.LabelSize);
    TRtfRead source(
        "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc23\\levelstartat1"
        "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "\\pard\\ls1\\fi-360\\li720 one\\par}");
    ASSERT_TRUE(source.Ok);
    TDoc& doc = *source.Doc;
    ASSERT_FALSE(DocLists(doc).AutoLists.empty());
    auto bullet = std::make_shared<TPictureBullet>();
    bullet->Shape = NewPicture(doc, PngBytes(2, 2))->Handle();
    TListLevel& level = DocLists(doc).AutoLists[0]->Levels[0];
    level.Picture = bullet;
    level.PictureSize = t.PictureSize;
    level.CharFormat[cpSize] = t.LabelSize;
    const TWrittenDoc w(SaveToMemory(doc));
    EXPECT_NE(w.Table.find(Sprm(0x4888, {t.Flags, 0})), std::string::npos);
    if (t.WrittenSize == UndefinedProp) {
      // These are the bytes of opcode 0x4A43 as they lie in the file. With neither size given, no
      // font size may be written at all.
      EXPECT_EQ(w.Table.find(std::string("\x43\x4A", 2)), std::string::npos);
    } else {
      const auto size = static_cast<uint8_t>(t.WrittenSize);
      // The size must stand directly before the picture number, which ties it to this level's
      // properties and not to some other size in the table stream.
      EXPECT_NE(w.Table.find(Sprm(0x4A43, {size, 0}) + Sprm(0x6887, {0, 0, 0, 0})), std::string::npos);
    }
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    ASSERT_FALSE(DocLists(*back.Doc).AutoLists.empty());
    const TListLevel& read = DocLists(*back.Doc).AutoLists[0]->Levels[0];
    EXPECT_EQ(read.PictureSize, t.ReadPictureSize);
    EXPECT_EQ(read.CharFormat[cpSize], t.ReadLabelSize);
  }
}

// An outside reader checks what the project's own reader might take wrongly in the same way as the
// writer. The document mixes all kinds of content so that one slow conversion covers them.
TEST_F(WordWriterStories, LibreOfficeReadsNotesHeadersFieldsPicturesAndDropCaps) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of the written DOC is skipped";
  TRtfRead source(
      "{\\rtf1\\ansi{\\header\\pard Header text\\par}{\\footer\\pard Footer text\\par}Body{\\chftn{\\footnote"
      "\\pard{\\chftn} Note text.\\par}} with {\\*\\bkmkstart place}a bookmark{\\*\\bkmkend place} and "
      "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt a link}}.\\par Word by word\\par}");
  ASSERT_TRUE(source.Ok);
  TShape* shape = NewPicture(*source.Doc, PngBytes(4, 4));
  InsertBeforeMark(*DocCore(*source.Doc).GetPar(0), icShape, shape->Handle(), true);
  AnchorFloating(*source.Doc, 0, JpegBytes(4, 4), wkSquare);
  // A drop cap of three lines over the second paragraph's first letter.
  TField* dropCap = NewFieldOfKind(fkDropCap);
  DocFiles(*source.Doc).ReaderOwnedObjects.emplace_back(dropCap);
  dropCap->NoteClass = 1;
  dropCap->Number = 3;
  dropCap->Object = static_cast<uint32_t>(-720);
  TPar& second = *DocCore(*source.Doc).GetPar(1);
  // The end code goes in first, while the offset behind the first letter still fits the text.
  // Inserting the start code at 0 moves everything after it.
  InsertFormatCode(*second.Text, second.OffsetAfterChar(0), icFieldEnd, static_cast<int32_t>(dropCap->Handle()));
  InsertFormatCode(*second.Text, 0, icFieldStart, static_cast<int32_t>(dropCap->Handle()));
  second.TextChanged();
  const std::string path = FFolders.Path("check.doc");
  TDocSavingOptions options;
  options.FileName = path;
  options.Format = dfDoc;
  options.Range = MainTextRange(*source.Doc);
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(options), srWritten);
  // The run gets a user profile in the temporary folder, so it neither touches the user's settings
  // nor hands the job to a LibreOffice that is already open.
  ASSERT_TRUE(RunProgramAndWait(office, {"--headless", "-env:UserInstallation=file://" + FFolders.Path("profile"),
                                         "--convert-to", "odt", "--outdir", FFolders.Path("out"), path}));
  // What LibreOffice made of it, as OpenDocument: the body and notes in the
  // content, headers and footers with the page styles.
  TFileStream file(FFolders.Path("out/check.odt"), fmOpenRead);
  TUnpackedZip zip(file, "/");
  std::string content, styles;
  ASSERT_TRUE(zip.ExtractToMemory("/content.xml", content));
  ASSERT_TRUE(zip.ExtractToMemory("/styles.xml", styles));
  EXPECT_NE(styles.find("Header text"), std::string::npos);
  EXPECT_NE(styles.find("Footer text"), std::string::npos);
  // Each string stands for one feature: the note, the bookmark, the link, both picture formats and
  // the drop cap with its three lines. A failure prints the string that is absent.
  for (const char* want : {"<text:note ", "Note text.", "text:name=\"place\"", "http://example.com/", "a link",
                           "image/png", "image/jpeg", "<style:drop-cap style:lines=\"3\""})
    EXPECT_NE(content.find(want), std::string::npos) << want;
}

}  // namespace

}  // namespace wordwriterstoriestest
