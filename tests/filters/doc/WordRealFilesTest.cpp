// Word documents written by another word processor: LibreOffice, when it is
// installed, converts small fixtures to DOC; the reader must find in them
// the text LibreOffice itself reads from the same file, and the styles,
// formats and tables the fixtures hold.  Skipped when LibreOffice is absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "filters/doc/WordLists.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordStorage.h"
#include "filters/doc/WordStories.h"
#include "foundation/core/CharClasses.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestSupport.h"

namespace wordrealfilestest {

namespace {

// An empty Doc means the first conversion failed, and a filled Doc with an empty Text the second;
// the tests assert on these instead of getting an error code.
struct TConverted {
  std::string Doc;   // the DOC file LibreOffice wrote
  std::string Text;  // LibreOffice's own text of that DOC file, UTF-8
};

// Converts a fixture to DOC, then that DOC to text, both with LibreOffice.
TConverted Convert(const std::string& office, TTempFolders& folders, const std::string& name,
                   const std::string& content) {
  WriteFileBytes(folders.Path(name), content);
  // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
  // already open, which locks its profile.
  const std::string profile = "-env:UserInstallation=file://" + folders.Path("profile");
  TConverted out;
  if (!RunProgramAndWait(office, {"--headless", profile, "--convert-to", "doc:MS Word 97", "--outdir",
                                  folders.Path("doc"), folders.Path(name)}))
    return out;
  // LibreOffice names its output after the input without the extension, so "sample.html" becomes
  // "doc/sample.doc".
  const std::string stem = name.substr(0, name.rfind('.'));
  out.Doc = ReadFileBytes(folders.Path("doc/" + stem + ".doc"));
  // The text is made from the DOC file and not from the fixture, so whatever the first conversion
  // changed is the same on both sides of the comparison.
  if (!RunProgramAndWait(office, {"--headless", profile, "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                                  folders.Path("txt"), folders.Path("doc/" + stem + ".doc")}))
    return out;
  out.Text = ReadFileBytes(folders.Path("txt/" + stem + ".txt"));
  // The export may begin with the three-byte UTF-8 mark, which is not part of the text.
  if (out.Text.substr(0, 3) == "\xEF\xBB\xBF") out.Text.erase(0, 3);
  return out;
}

// The document's text as a plain-text export writes it: one line per
// paragraph and per table cell, tabs and no-break spaces as characters.
std::string PlainText(const TDoc& doc) {
  std::u16string out;
  for (char16_t c : DocumentText(doc)) {
    // Cell ends already give a line each, so the row end adds nothing; a line for it would put an
    // empty one after every row.
    switch (c) {
      case chParMark:
      case chCellEnd:
      case chSectionBreak:
      case chPageBreak: out += u'\n'; break;
      case chRowEnd: break;
      case chNonBreakingSpace: out += u'\u00A0'; break;
      default: out += c;
    }
  }
  // Line ends at the close are removed here and in Trimmed, so the two sides may differ in how
  // many they end with.
  std::string text = Utf16ToUtf8(out);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Carriage returns go everywhere and not just at the end, so that an export with CR LF line ends
// compares equal.
std::string Trimmed(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class WordRealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    // An empty path means LibreOffice was not found, and each test then skips itself before it
    // makes any files.
    Office = FindLibreOffice();
  }
  std::string Office;
};

TEST_F(WordRealFiles, TextStylesAndTablesOfLibreOfficeDocuments) {
  if (Office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its DOC files is skipped";
  TTempFolders folders;
  // The non-ASCII text is written as UTF-8 bytes and mixes accented Latin, Cyrillic and Greek with
  // curly quotes and a dash, so the text comparison covers several scripts in one paragraph.
  const std::string html =
      "<html><head><meta charset=\"utf-8\"></head><body>\n"
      "<h1>Heading One</h1>\n"
      "<p>Plain text with <b>bold</b> and <i>italic</i> words, caf\xC3\xA9, \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"
      " and \xCE\xB1\xCE\xB2\xCE\xB3; quotes \xE2\x80\x9Cthis\xE2\x80\x9D \xE2\x80\x94 dash.</p>\n"
      "<p style=\"text-align:center\">Centred text</p>\n"
      "<table border=\"1\"><tr><td>A1</td><td>B1</td><td>C1</td></tr>"
      "<tr><td>A2</td><td>B2 longer</td><td>C2</td></tr></table>\n"
      "<p>After the table&nbsp;with a no-break space and a\ttab.</p>\n"
      "</body></html>\n";
  const TConverted c = Convert(Office, folders, "sample.html", html);
  // Nothing can be compared without both results, so the test stops here with the step that
  // failed.
  ASSERT_FALSE(c.Doc.empty()) << "LibreOffice wrote no DOC file";
  ASSERT_FALSE(c.Text.empty()) << "LibreOffice wrote no text";

  const TDocPtr docOwner{NewHeadlessDoc()};

  TDoc& doc = *docOwner;
  TReaderContext context(doc, c.Doc);
  TMessageBoxScript::Instance().Begin();
  const bool ok = ReadWordDoc(context);
  TMessageBoxScript::Instance().End();
  ASSERT_TRUE(ok) << context.Error;
  EXPECT_EQ(PlainText(doc), Trimmed(c.Text));

  // The heading's style, the bold and italic runs, the centred paragraph
  // and a table of two rows of three cells.
  EXPECT_GE(DocFormats(doc).Styles->FindByBuiltInId(bsHeading1), 0);
  const std::string dump = DumpDocument(doc);
  // The word directly behind the format shows that the run starts at the right character, not
  // merely that some bold exists.
  EXPECT_NE(dump.find("{b}bold"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{i}italic"), std::string::npos) << dump;
  EXPECT_NE(dump.find("align=1"), std::string::npos) << dump;
  // The rows are counted because the checks inside the loop would pass unnoticed if no row end
  // were found.
  int rows = 0;
  for (int i = 0; i < DocCore(doc).ParCount(); ++i)
    if (GetParEndChar(*DocCore(doc).GetPar(i)) == chRowEnd) {
      ++rows;
      TTableRow* row = DocTables(doc).GetTableRow(i);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Def.CellCount(), 3);
      EXPECT_GT(row->Def.Cells[2].RightEdge, row->Def.Cells[0].RightEdge);
    }
  EXPECT_EQ(rows, 2);
}

TEST_F(WordRealFiles, SectionsPageBreaksAndFontsOfAnRtfSource) {
  if (Office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its DOC files is skipped";
  TTempFolders folders;
  // The bytes c6 e8 e7 ed fc are a Cyrillic word only through font f2 with character set 204. The
  // second section turns the page to 15840 by 12240, and \fs28 is a size in half-points.
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}{\\f2\\fcharset204 Arial;}}\n"
      "\\paperw12240\\paperh15840\\margl1440\\margr1440\n"
      "\\pard\\plain\\f1\\fs28 Arial heading text\\par\n"
      "\\pard\\plain First section\\tab with a tab\\par\n"
      "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\sbkpage\n"
      "\\pard\\plain {\\f2\\'c6\\'e8\\'e7\\'ed\\'fc} in Cyrillic\\par\n"
      "\\pard\\plain Before a page break\\page After the break\\par\n"
      "}\n";
  const TConverted c = Convert(Office, folders, "sections.rtf", rtf);
  ASSERT_FALSE(c.Doc.empty()) << "LibreOffice wrote no DOC file";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, c.Doc);
  TMessageBoxScript::Instance().Begin();
  const bool ok = ReadWordDoc(context);
  TMessageBoxScript::Instance().End();
  ASSERT_TRUE(ok) << context.Error;
  EXPECT_EQ(PlainText(doc), Trimmed(c.Text));
  // The landscape section starts on a new page.
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  // The kind of break belongs to the section it ends, so the second section's new-page start is
  // found on section 0.
  EXPECT_EQ(DocSections(doc).GetSection(0)->Props.BreakKind, sbNextPage);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.Orientation, 0);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.Orientation, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.PageWidth, 15840);
  const std::string dump = DumpDocument(doc);
  // The size stays in half-points from the source to the dump: 28 is 14 points.
  EXPECT_NE(dump.find("{size=28}"), std::string::npos) << dump;
}

TEST_F(WordRealFiles, NotesAndHeadersAreFoundWhereTheFileSays) {
  if (Office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its DOC files is skipped";
  TTempFolders folders;
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
      "{\\header \\pard\\plain Header text\\par}\n"
      "\\pard\\plain Main text{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} The note.}} goes on.\\par\n"
      "}\n";
  const TConverted c = Convert(Office, folders, "notes.rtf", rtf);
  ASSERT_FALSE(c.Doc.empty()) << "LibreOffice wrote no DOC file";
  // The note and header tables are first read from the raw streams, so that a failure further down
  // can be told from a file that holds something else.
  TWordStorage storage;
  ASSERT_TRUE(storage.Open(c.Doc));
  std::string main, table;
  ASSERT_TRUE(storage.ReadStream("WordDocument", main));
  // Bit 0x02 of the header byte at 0x0B says which of the two table streams belongs to the
  // document.
  ASSERT_TRUE(storage.ReadStream((static_cast<uint8_t>(main[0x0B]) & 0x02) ? "1Table" : "0Table", table));
  // Takes the position of an offset and length pair in the header and gives that part of the table
  // stream, or an empty view if it does not fit. The view points into table, which must outlive
  // it.
  auto pair = [&](size_t at) {
    auto get32 = [&](size_t p) {
      // Each char goes through uint8_t first; a signed char of 0x80 or more would otherwise spread
      // its sign into the higher bytes.
      return uint32_t(uint8_t(main[p])) | uint32_t(uint8_t(main[p + 1])) << 8 | uint32_t(uint8_t(main[p + 2])) << 16 |
             uint32_t(uint8_t(main[p + 3])) << 24;
    };
    const uint32_t fc = get32(at), lcb = get32(at + 4);
    // Subtracting the offset from the size cannot wrap once fc <= size is known, while fc + lcb
    // could.
    return fc <= table.size() && lcb <= table.size() - fc ? std::string_view(table).substr(fc, lcb)
                                                          : std::string_view();
  };
  // The reference follows "Main text"; the note's text and the header's
  // texts (six separators, then six per section) have their places.
  std::vector<int32_t> refs = ReadPlcCps(pair(0xAA), 2);
  // One note gives two CPs, its reference and the closing boundary. "Main text" has nine
  // characters, so the reference is at CP 9.
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0], 9);
  // The text table carries no data beside its CPs, hence the item size 0; one note gives three of
  // them.
  EXPECT_EQ(ReadPlcCps(pair(0xB2), 0).size(), 3u);
  // Six separators and six texts of the one section need 12 + 1 = 13 boundaries.
  EXPECT_GE(ReadPlcCps(pair(0xF2), 0).size(), 13u);
  // The main text holds the note's reference, the footnote story its text.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, c.Doc);
  ASSERT_TRUE(ReadWordDoc(context)) << context.Error;
  ASSERT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
  EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 2);
  TParText note(*DocCore(doc).GetPar(DocCore(doc).StoryStart(stFootnotes)));
  EXPECT_NE(std::u16string(note.Text).find(u"The note."), std::u16string::npos);
  TParText first(*DocCore(doc).GetPar(0));
  // The note's reference stays in the main text as the single character 0x10, and 0x02 is the
  // paragraph mark.
  EXPECT_EQ(std::u16string(first.Text), std::u16string(u"Main text\x10 goes on.\x02"));
  // The header is the section's, the first text of the header and footer
  // story, one paragraph without the text's closing empty one.
  ASSERT_NE(DocSections(doc).GetSection(0)->HeadersFooters[hfHeader], nullptr);
  ASSERT_GE(DocCore(doc).StoryCounts[stHeadersFooters], 1) << DumpDocument(doc);
  TParText header(*DocCore(doc).GetPar(DocCore(doc).StoryStart(stHeadersFooters)));
  EXPECT_EQ(std::u16string(header.Text), std::u16string(u"Header text\x02"));
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], nullptr);
}

TEST_F(WordRealFiles, ListTablesAndListIndents) {
  if (Office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its DOC files is skipped";
  TTempFolders folders;
  const std::string html =
      "<html><body><p>Before</p><ol><li>First item</li><li>Second item</li></ol>"
      "<ul><li>Bullet item</li></ul><p>After</p></body></html>\n";
  const TConverted c = Convert(Office, folders, "list.html", html);
  ASSERT_FALSE(c.Doc.empty()) << "LibreOffice wrote no DOC file";
  // The list tables as the file holds them.
  TWordStorage storage;
  ASSERT_TRUE(storage.Open(c.Doc));
  std::string main, table;
  ASSERT_TRUE(storage.ReadStream("WordDocument", main));
  const bool table1 = (static_cast<uint8_t>(main[0x0B]) & 0x02) != 0;
  ASSERT_TRUE(storage.ReadStream(table1 ? "1Table" : "0Table", table));
  auto get32 = [&](size_t at) {
    return uint32_t(uint8_t(main[at])) | uint32_t(uint8_t(main[at + 1])) << 8 | uint32_t(uint8_t(main[at + 2])) << 16 |
           uint32_t(uint8_t(main[at + 3])) << 24;
  };
  // The four values are the offset and length of the list definitions, then the offset and length
  // of the overrides.
  const TWordLists lists = ReadWordLists(table, get32(0x2E2), get32(0x2E6), get32(0x2EA), get32(0x2EE));
  bool numbered = false, bulleted = false;
  for (const TWordListDef& def : lists.Lists) {
    ASSERT_FALSE(def.Levels.empty());
    const TWordListLevel& level = def.Levels[0];
    // A zero character in a level's text stands for the number of level 0, so this is "1." in its
    // stored form. The length 2 is given because the string starts with a zero.
    if (level.Nfc == 0 && level.Text == std::u16string(u"\0.", 2)) numbered = true;
    // Number format 23 is the bullet, whose text is the bullet character itself.
    if (level.Nfc == 23 && level.Text.size() == 1) bulleted = true;
  }
  EXPECT_TRUE(numbered);
  EXPECT_TRUE(bulleted);
  ASSERT_GE(lists.Overrides.size(), 2u);
  // Paragraphs name an override and not a list, so each override must have found its list.
  for (const TWordListOverride& o : lists.Overrides) EXPECT_GE(o.List, 0);

  // The items take their level's indents.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, c.Doc);
  ASSERT_TRUE(ReadWordDoc(context)) << context.Error;
  // Paragraph 0 is "Before", 1 and 2 are the numbered items and 3 is the bullet item.
  ASSERT_GE(DocCore(doc).ParCount(), 4);
  EXPECT_GT(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppLeftIndent), 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), 0);
  // The items are in the document's lists, numbered and bulleted.
  EXPECT_GE(DocLists(doc).AutoListCount(), 2);
  EXPECT_EQ(DocLists(doc).GetParList(0), nullptr);
  ASSERT_NE(DocLists(doc).GetParList(1), nullptr);
  // Both numbered items must share one list, or the second would count from 1 again; the bullet
  // item has another.
  EXPECT_EQ(DocLists(doc).GetParList(1), DocLists(doc).GetParList(2));
  ASSERT_NE(DocLists(doc).GetParList(3), nullptr);
  EXPECT_NE(DocLists(doc).GetParList(3), DocLists(doc).GetParList(1));
  EXPECT_TRUE(DocLists(doc).GetParList(3)->IsBulletLevel(0));
  // A label depends on the items before it, so the labels are renumbered before they are read.
  DocLists(doc).RenumberListLabels();
  EXPECT_EQ(DocLists(doc).GetListLabelText(1), u"1. ");
  EXPECT_EQ(DocLists(doc).GetListLabelText(2), u"2. ");
}

TEST_F(WordRealFiles, FieldsBookmarksHeaderFieldsAndPictures) {
  if (Office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its DOC files is skipped";
  TTempFolders folders;
  // The PAGE field stands in the header, the TOC field and the bookmark in the main text, so
  // fields are looked for in more than one story.
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
      "{\\header \\pard\\plain Page {\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}\\par}\n"
      "\\pard\\plain{\\field{\\*\\fldinst TOC \\\\o \"1-3\" }{\\fldrslt Contents entry\\par}}\n"
      "\\pard\\plain\\s1 Heading\\par\n"
      "\\pard\\plain Some {\\*\\bkmkstart mark}marked{\\*\\bkmkend mark} text.\\par\n"
      "\\pard\\plain Picture: {\\pict\\pngblip\\picw4\\pich4\\picwgoal600\\pichgoal600 "
      "89504e470d0a1a0a0000000d4948445200000004000000040802000000269309290000001049444154789c63f8cfc000470cc471"
      "00ae930ff1d05f239e0000000049454e44ae426082}\\par\n"
      "}\n";
  const TConverted c = Convert(Office, folders, "fields.rtf", rtf);
  ASSERT_FALSE(c.Doc.empty()) << "LibreOffice wrote no DOC file";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, c.Doc);
  ASSERT_TRUE(ReadWordDoc(context)) << context.Error;
  const std::string dump = DumpDocument(doc);
  bool toc = false, page = false, mark = false;
  // The reader's objects are of several kinds, and the cast leaves only fields, which here include
  // bookmarks.
  for (const auto& object : DocFiles(doc).ReaderOwnedObjects) {
    const auto* field = dynamic_cast<const TField*>(object.get());
    if (!field) continue;
    // The closing brace belongs to the search text: without it handle 1 would also match the
    // marker of handle 12.
    const std::string handle = std::to_string(field->Handle()) + "}";
    EXPECT_NE(dump.find("{<#" + handle), std::string::npos) << dump;
    EXPECT_NE(dump.find("{>#" + handle), std::string::npos) << dump;
    // The type number and the code must agree; rfind from position 0 tests whether the code starts
    // with "TOC".
    if (field->Kind == fkField && field->TypeId == 13 && field->Code.rfind(u"TOC", 0) == 0) toc = true;
    if (field->Kind == fkField && field->TypeId == 33) page = true;
    if (field->Kind == fkBookmark && field->Code == u"mark") mark = true;
  }
  EXPECT_TRUE(toc) << dump;
  EXPECT_TRUE(page) << dump;
  EXPECT_TRUE(mark) << dump;
  // The field codes are not text; the picture is one inline shape.
  EXPECT_EQ(dump.find("PAGE"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("TOC"), std::string::npos) << dump;
  ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u) << dump;
  // The picture must keep its PNG kind and stand in the line, since the fixture gives it no
  // position of its own.
  EXPECT_EQ(DocObjects(doc).Shapes[0]->Picture->Kind, gkPng);
  EXPECT_FALSE(DocObjects(doc).Shapes[0]->IsFloating());
}

}  // namespace

}  // namespace wordrealfilestest
