// Destinations of the RTF reader: the style sheet, the document
// information, fields, bookmarks, index entries, note separators, Unicode
// pairs, shapes and the private picture data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/readers/ReaderContext.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/DateTime.h"
#include "platform/base/Streams.h"
#include "tests/document/files/rtf/RtfPictureData.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace rtfdestinationstest {

namespace {

std::string Jpeg(int32_t w, int32_t h) {
  TBitmap bmp(w, h);
  bmp.Fill(clBlue);
  TJPEGImage jpeg;
  jpeg.Assign(bmp);
  TMemoryStream s;
  jpeg.SaveToStream(s);
  return Bytes(s);
}

// Appends the low bytes of v, least significant first: 0x464D4520 in four bytes becomes 20 45 4D
// 46. The count must not exceed 4, since a shift by 32 bits is undefined.
void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// An enhanced metafile of its header (a frame of width x height 0.01 mm, a
// 96 dpi reference device) and its end record.
std::string Emf(int32_t width, int32_t height) {
  // The end record is built first because the header stores the size of the whole file, 88 + 20 =
  // 108 bytes.
  std::string end, h;
  for (uint32_t v : {14u, 20u, 0u, 0u, 20u}) Put(end, v, 4);
  Put(h, 1, 4);
  // The header's own size must match what is put into h: 4 + 4, then 32 for the two rectangles,
  // four words of 4, two halves of 2 and seven words of 4 make 88. Adding a field means changing
  // this number too.
  Put(h, 88, 4);
  for (int32_t v : {0, 0, 95, 95, 0, 0, width, height}) Put(h, static_cast<uint32_t>(v), 4);
  Put(h, 0x464D4520, 4);
  Put(h, 0x10000, 4);
  Put(h, static_cast<uint32_t>(88 + end.size()), 4);
  Put(h, 2, 4);
  Put(h, 4, 2);
  Put(h, 0, 2);
  // The device is 960 pixels over 254 mm, which is 10 inches, and so gives the 96 dpi.
  for (int32_t v : {0, 0, 0, 960, 960, 254, 254}) Put(h, static_cast<uint32_t>(v), 4);
  return h + end;
}

// A zlib stream of count spaces, packed run by run (quick to make even for
// many megabytes).
std::string PackedSpaces(size_t count) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
  // One block of 64 KB is fed again and again, so the unpacked text is never held in memory whole.
  const std::string block(1 << 16, ' ');
  std::string out;
  char buffer[1 << 14];
  size_t left = count;
  int flush = Z_NO_FLUSH;
  do {
    const size_t n = std::min(left, block.size());
    left -= n;
    // The finish flag goes with the last block, which also ends the outer loop. A count of 0 still
    // makes one pass, with no input, and gives a valid empty stream.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // zlib declares next_in without const in its default build, but deflate does not write to its
    // input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    zs.avail_in = static_cast<uInt>(n);
    // A completely filled buffer means deflate may hold more output, so it is called again with a
    // fresh buffer. Space left over means that this block's input is used up.
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof buffer;
      deflate(&zs, flush);
      out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&zs);
  return out;
}

// The text of every paragraph joined by " / ": characters, "|" a paragraph
// mark, "#" a note mark, "{pic}" an inline picture; a field's marks as
// "[CODE|" and "]", a bookmark's as "[bm NAME|" and "]", a shape anchor's
// as "[anchor|" and "]", other fields' as "[kK|" and "]".
std::string Marks(TDoc& doc, int story = stMain) {
  std::string out;
  for (int32_t i = DocCore(doc).StoryStart(story); i <= DocCore(doc).GetStoryEnd(story); ++i) {
    // The separator depends on what was written so far, not on the index: empty paragraphs at the
    // start of a story leave no trace, while an empty last one shows as a trailing " / ".
    if (!out.empty()) out += " / ";
    const TPar& par = *DocCore(doc).GetPar(i);
    // Characters and codes take different numbers of bytes, so the loop must step by the item's
    // own size; a fixed step would land inside a code and read its value as text.
    for (const uint8_t* p = par.Text->Data(); p < par.Text->Data() + par.Text->Length(); p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        out += Utf16ToUtf8(std::u16string(1, CharAt(p)));
        continue;
      }
      const uint8_t code = CodeAt(p);
      if (IsFieldMark(code)) {
        const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
        // The end mark is tested before the field pointer, as "]" is the same for every kind and
        // does not need the field to be found.
        if (code == icFieldEnd) {
          out += "]";
        } else if (!f) {
          out += "[?|";
        } else if (f->Kind == fkField) {
          out += "[" + Utf16ToUtf8(f->Code) + "|";
        } else if (f->Kind == fkBookmark) {
          out += "[bm " + Utf16ToUtf8(f->Code) + "|";
        } else if (f->Kind == fkShapeAnchor) {
          out += "[anchor|";
        } else {
          out += "[k" + std::to_string(f->Kind) + "|";
        }
      } else if (code == icShape) {
        out += "{pic}";
      } else if (code == icSpecialChar) {
        // Codes that are neither field marks, shapes nor special characters, such as font or bold
        // changes, fall through and add nothing, so the strings compare structure and text but not
        // formatting.
        const char16_t kind = ObjectCodeChar(code, CodeValueAt(p));
        out += kind == chParMark ? "|" : kind == chNoteReference ? "#" : kind == chTab ? "\\t" : "?";
      }
    }
  }
  return out;
}

// Wraps a fragment in a document with Arial as f0 and Symbol as f1 and returns the main text as
// Marks writes it. The closing brace is added in any case, so a fragment with open groups has only
// its innermost one closed and the input ends inside the others.
std::string Read(const std::string& body) {
  TRtfRead read("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}" + body + "}");
  // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
  // function that returns a string.
  EXPECT_TRUE(read.Ok) << body << ": " << read.Context->Error;
  return Marks(*read.Doc);
}

struct TCase {
  std::string Rtf;
  std::string Expected;
};

// Field names come from the program's constants, made at start-up.
class RtfDestinations : public ::testing::Test {
 protected:
  void SetUp() override { InitConstants(1024, 96, 1024); }
};

// ---------------------------------------------------------------------------
// Style sheet

TEST_F(RtfDestinations, StylesheetBuildsTheDocumentStyles) {
  TRtfRead read(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
      "{\\stylesheet{\\ql\\fs24 Normal;}"
      "{\\s1\\sbasedon0\\snext0\\keepn\\b\\f1\\fs32\\tx720 heading 1;}"
      "{\\s2\\sbasedon222\\snext2\\li360 Quote;}"
      "{\\s3\\sbasedon4 Loop A;}{\\s4\\sbasedon3 Loop B;}"
      "{\\*\\cs10\\additive\\i Emphasis char;}"
      "{\\s5{\\*\\keycode \\shift\\ctrl\\fn5}Keyed;}"
      "{\\ds6 Section style;}"
      "{Nameless without number;}}"
      "\\pard\\s1 Title\\par\\pard\\s2 Body\\par\\pard\\s9 Unknown\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  TStyleList& styles = *DocFormats(doc).Styles;
  // Normal (changed, not added), heading 1, Quote, Loop A, Loop B, Keyed.
  ASSERT_EQ(styles.Count(), 6);
  const TStyle& normal = *styles.Style(0);
  EXPECT_EQ(normal.CharFormat[cpSize], 24);
  EXPECT_EQ(normal.BasedOn, NoStyle);
  const TStyle& heading = *styles.Style(1);
  EXPECT_EQ(heading.InternalName, u"Heading 1") << "the built-in name";
  EXPECT_EQ(heading.BuiltInId, 1);
  EXPECT_EQ(heading.BasedOn, 0);
  // Base and next style are stored as indexes after reading, so \sbasedon0 and \snext0 both lead
  // to Normal at index 0.
  EXPECT_EQ(heading.Next, 0);
  EXPECT_EQ(heading.CharFormat[cpBold], 1);
  EXPECT_EQ(heading.CharFormat[cpSize], 32);
  EXPECT_NE(heading.CharFormat[cpFont], normal.CharFormat[cpFont]);
  EXPECT_EQ(ParFormatGetProp(heading.ParFormat, ppKeepWithNext), 1);
  EXPECT_NE(ParFormatGetProp(heading.ParFormat, ppTabTable), UndefinedProp) << "the tab stop is kept";
  EXPECT_EQ(ParFormatGetProp(heading.ParFormat, ppStyle), 1);
  EXPECT_EQ(styles.Style(2)->BasedOn, NoStyle) << "based on 222: no base";
  EXPECT_EQ(styles.Style(2)->Next, 2);
  // Two styles based on each other: one of them has no base.
  EXPECT_TRUE(styles.Style(3)->BasedOn == NoStyle || styles.Style(4)->BasedOn == NoStyle);
  // The key number is 5 + 111 = 116 in the bits above the low byte, with the two modifier bits 1
  // and 4 below: 116 * 256 + 5 = 29701.
  EXPECT_EQ(styles.Style(5)->Shortcut, static_cast<int32_t>((5 + 111) << 8 | 1 | 4));
  // At this stage the styles still hold full formats. Making them relative to their bases belongs
  // to the open pipeline, which a later test goes through.
  EXPECT_FALSE(read.Context->StylesRelative);
  // Paragraphs name their styles by index; style words leave no codes in
  // the text.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), 2);
  // No style has number 9, so the third paragraph falls back to Normal at index 0.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppStyle), 0);
  const std::string dump = read.Dump();
  EXPECT_NE(dump.find("Title{par}\n"), std::string::npos) << dump;
  // Heading 1 is bold, yet its paragraph has no bold code: the formatting is reached through the
  // style index alone.
  EXPECT_EQ(dump.find("{b}"), std::string::npos) << dump;
}

TEST_F(RtfDestinations, StyleWordsStayInTheStyle) {
  // Break, section and row words in a style entry change nothing outside
  // it; a Macintosh font charset reads as ANSI.
  TRtfRead read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f5\\fcharset77 Mac Font;}}"
      "{\\stylesheet{Normal;}{\\s1\\sect\\par\\trowd\\cellx500\\qc Odd;}}\\f5 \\'e9\\par}");
  ASSERT_TRUE(read.Ok);
  // The section table is brought up to date before counting; a section break leaked from the style
  // entry would then show as a second section.
  DocSections(*read.Doc).UpdateSectionTable();
  EXPECT_EQ(DocSections(*read.Doc).SectionCount(), 1);
  ASSERT_EQ(DocFormats(*read.Doc).Styles->Count(), 2);
  EXPECT_EQ(DocFormats(*read.Doc).Styles->Style(1)->InternalName, u"Odd");
  // \qc stands after the break and row words in the entry, so finding it in the style shows that
  // those words neither ended the entry nor stopped its reading.
  EXPECT_EQ(ParFormatGetProp(DocFormats(*read.Doc).Styles->Style(1)->ParFormat, ppAlignment), 1);
  // Byte E9 gives é, C3 A9 in UTF-8, which is its ANSI meaning; the Macintosh character set would
  // give another letter.
  EXPECT_EQ(Marks(*read.Doc), "\xC3\xA9| / ");
}

TEST_F(RtfDestinations, StylesNameTheirListsByOverrideNumber) {
  TRtfRead read(
      "{\\rtf1{\\stylesheet{Normal;}{\\s1\\ls1\\ilvl0 List Para;}}"
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}\\pard\\s1 x\\par}");
  ASSERT_TRUE(read.Ok);
  ASSERT_EQ(DocFormats(*read.Doc).Styles->Count(), 2);
  ASSERT_EQ(DocLists(*read.Doc).AutoLists.size(), 1u);
  EXPECT_EQ(ParFormatGetProp(DocFormats(*read.Doc).Styles->Style(1)->ParFormat, ppList),
            static_cast<int32_t>(DocLists(*read.Doc).AutoLists[0]->Handle()));
}

// ---------------------------------------------------------------------------
// Document information

TEST_F(RtfDestinations, InformationGroupFillsTheDocumentProperties) {
  TRtfRead read(
      "{\\rtf1\\ansi\\ansicpg1252{\\info{\\title Caf\\'e9 \\u8364?}{\\subject Sub}{\\author Ann}{\\manager Boss}"
      "{\\company Firm}{\\category Cat}{\\keywords k1 k2}{\\doccomm Note;}{\\operator Bob}"
      "{\\creatim\\yr2021\\mo3\\dy4\\hr5\\min6\\sec7}{\\revtim\\yr2022\\mo1\\dy2}{\\printim\\yr2023\\mo12\\dy31\\hr23}"
      "{\\*\\company ignored twice}}x}");
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  const TDocProps& p = DocInfo(doc).Properties;
  EXPECT_EQ(p.Title, u"Caf\u00e9 \u20ac");
  EXPECT_EQ(p.Subject, u"Sub");
  EXPECT_EQ(p.Author, u"Ann");
  // The author and the last saver are each kept in two places, and the reader has to fill both.
  EXPECT_EQ(DocFiles(doc).Author, u"Ann");
  EXPECT_EQ(p.Manager, u"Boss");
  EXPECT_EQ(p.Category, u"Cat");
  EXPECT_EQ(p.Keywords, u"k1 k2");
  EXPECT_EQ(p.Comments, u"Note;");
  EXPECT_EQ(DocFiles(doc).LastSavedBy, u"Bob");
  EXPECT_EQ(p.Auto.LastSavedBy, u"Bob");
  // Dates are numbers of days with the time as a fraction, so date and time are added. A group
  // without time words, as \revtim here, means midnight, and missing minutes and seconds count as
  // 0.
  EXPECT_DOUBLE_EQ(DocFiles(doc).CreationTime, EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 0));
  EXPECT_DOUBLE_EQ(DocFiles(doc).LastSaveTime, EncodeDate(2022, 1, 2));
  EXPECT_DOUBLE_EQ(p.Auto.Printed, EncodeDate(2023, 12, 31) + EncodeTime(23, 0, 0, 0));
  // None of the information texts may reach the document's own text, whose dump is the single
  // letter after the group.
  EXPECT_EQ(read.Dump(), "x");
}

TEST_F(RtfDestinations, InvalidDateGivesTheCurrentTime) {
  TRtfRead read("{\\rtf1{\\info{\\creatim\\yr0\\mo13\\dy40}}x}");
  ASSERT_TRUE(read.Ok);
  // Year 0, month 13 and day 40 make no date. The current time cannot be predicted, so the test
  // asks only for a value well past zero.
  EXPECT_GT(DocFiles(*read.Doc).CreationTime, 1.0);
}

// A file names the path and format it was saved from only when it is a safe
// copy being restored: any other document, clipboard data or preview that
// carries the words must not choose where it is saved.
TEST_F(RtfDestinations, OriginalNameAndFormatOnlyForSafeCopies) {
  const std::string rtf = "{\\rtf1{\\info{\\*\\autosavedorigname /home/u/.bashrc}{\\*\\autosavedorigfmt DOCX}}x}";
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    // The path is set beforehand so that an unwanted replacement would show; an empty path would
    // not tell a kept value from one never written.
    DocFiles(doc).FilePath = "/home/u/Documents/a.rtf";
    TReaderContext context(doc, rtf);
    ASSERT_TRUE(ReadRtf(context));
    EXPECT_EQ(DocFiles(doc).FilePath, "/home/u/Documents/a.rtf");
    // INT32_MIN is the value for no recorded format. It is neither a format nor 0, which could be
    // mistaken for one.
    EXPECT_EQ(context.RecordedFormat, INT32_MIN);
  }
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    // The flag must be set before the reader runs, because it decides during reading whether the
    // two words count.
    DocFiles(doc).SafeCopyRestore = true;
    TReaderContext context(doc, rtf);
    ASSERT_TRUE(ReadRtf(context));
    EXPECT_EQ(DocFiles(doc).FilePath, "/home/u/.bashrc");
    EXPECT_EQ(context.RecordedFormat, 2);
  }
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).SafeCopyRestore = true;
    TReaderContext context(doc, "{\\rtf1{\\*\\autosavedorigfmt XYZ}x}");
    ASSERT_TRUE(ReadRtf(context));
    // 0x80000000 as a signed number is INT32_MIN again: an unknown format name leaves the same
    // value as no name at all, even when restoring. Here the word also stands outside the
    // information group.
    EXPECT_EQ(context.RecordedFormat, static_cast<int32_t>(0x80000000u));
  }
}

// ---------------------------------------------------------------------------
// Fields

TEST_F(RtfDestinations, FieldsWithInstructionsAndResults) {
  // Each pair gives a fragment and the text it must leave. In the expected text the part before
  // the bar is the stored instruction and the part after it the result, so "[PAGE|3]" is a PAGE
  // field showing 3.
  const TCase cases[] = {
      {"a{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}b", "a[PAGE|3]b"},
      // The name canonical, the French format word in English; words in
      // quotes stay.
      {"{\\field{\\*\\fldinst  page \\\\* Arabe }{\\fldrslt 1}}", "[PAGE \\* Arabic|1]"},
      {"{\\field{\\*\\fldinst date \\\\@ \"Arabe\"}{\\fldrslt d}}", "[DATE \\@ \"Arabe\"|d]"},
      {"{\\field{\\*\\fldinst = 2+3}{\\fldrslt 5}}", "[= 2+3|5]"},
      // The instruction in formatting groups, quotes as words.
      {"{\\field{\\*\\fldinst {\\b HYPERLINK} {\\ldblquote}x{\\rdblquote}}{\\fldrslt {\\ul go}}}",
       "[HYPERLINK \xE2\x80\x9Cx\xE2\x80\x9D|go]"},
      // Unknown first word: no field, the result stays as text.
      {"{\\field{\\*\\fldinst NOSUCH 1}{\\fldrslt text}}", "text"},
      {"{\\field{\\*\\fldinst }{\\fldrslt text}}", "text"},
      // An empty result: a question mark, nothing for XE.
      {"{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt }}", "[NUMPAGES|?]"},
      {"{\\field{\\*\\fldinst XE \"a\"}{\\fldrslt }}", "[XE \"a\"|]"},
      // A MACROBUTTON written with no result (another word processor's
      // placeholder) shows the text after the macro's name.
      {"{\\field{\\*\\fldinst MACROBUTTON  None Enter your text here }}",
       "[MACROBUTTON  None Enter your text here|Enter your text here]"},
      {"{\\field{\\*\\fldinst MACROBUTTON Go}{\\fldrslt }}", "[MACROBUTTON Go|?]"},
      // A private field without result vanishes, and so does an empty link.
      {"x{\\field{\\*\\fldinst PRIVATE data}{\\fldrslt }}y", "xy"},
      {"x{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt }}y", "xy"},
      // Fields nest in results; a field inside an instruction is skipped.
      {"{\\field{\\*\\fldinst IF 1 = 1 \"x\"}{\\fldrslt <{\\field{\\*\\fldinst PAGE}{\\fldrslt 2}}>}}",
       "[IF 1 = 1 \"x\"|<[PAGE|2]>]"},
      {"{\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}= 1}{\\fldrslt y}}", "[IF = 1|y]"},
      // A result ending with a paragraph mark: the end closes the paragraph.
      {"{\\field{\\*\\fldinst REF a}{\\fldrslt one\\par}}two", "[REF a|one|] / two"},
      // A cut file still ends its field.
      {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 3", "[PAGE|3]"},
      // Deleted text reads no field.
      {"{\\deleted{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}x", "x"},
  };
  // The cases are checked with EXPECT, so one failure does not hide the rest, and the fragment is
  // printed to tell them apart.
  for (const TCase& c : cases) EXPECT_EQ(Read(c.Rtf), c.Expected) << c.Rtf;
}

TEST_F(RtfDestinations, EmptySymbolFieldShowsItsCharacterInItsFont) {
  TRtfRead read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}x{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Courier New\"}{\\fldrslt }}y}");
  ASSERT_TRUE(read.Ok);
  EXPECT_EQ(Marks(*read.Doc), "x[SYMBOL 183 \\f \"Courier New\"|\xC2\xB7]y");
  // The character between a code for its font and one back.
  const TMemory& text = *DocCore(*read.Doc).GetPar(0)->Text;
  // Collects the values of the font codes in order. The last two are the switch to the symbol's
  // font and the switch back, whatever codes stand before them.
  std::vector<int32_t> fonts;
  for (const uint8_t* p = text.Data(); p < text.Data() + text.Length(); p += ItemSizeAt(p))
    if (IsCodeAt(p) && CodeAt(p) == cpFont) fonts.push_back(CodeValueAt(p));
  // Two entries must exist before the lines below index from the end of the list.
  ASSERT_GE(fonts.size(), 2u);
  EXPECT_NE(fonts[fonts.size() - 2], fonts.back());
  const TRegFont* courier = FindFontByName(u"Courier New", 1);
  ASSERT_NE(courier, nullptr);
  // The font named by the \f switch is not in the file's font table, so the reader has to register
  // it itself; the code then carries that font's handle.
  EXPECT_EQ(fonts[fonts.size() - 2], static_cast<int32_t>(courier->Handle));
}

TEST_F(RtfDestinations, PictureFieldsAndLinksAroundPictures) {
  TTempFolders folders;
  const std::string pict = "{\\pict\\pngblip " + Hex(Png(2, 2)) + "}";
  // A link without result after a picture takes the picture in.
  EXPECT_EQ(Read("a" + pict + "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt }}b"), "a[HYPERLINK \"u\"|{pic}]b");
  // The picture keeps its one character through the move: the paragraph
  // counts a, the picture and b (also when the file ends in the link).
  for (const char* rest : {"{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt }}b}", "{\\field{\\fldinst HYPERLINK"}) {
    TRtfRead moved(std::string("{\\rtf1 a") + pict + rest);
    ASSERT_TRUE(moved.Ok) << rest;
    const TPar& par = *DocCore(*moved.Doc).GetPar(0);
    EXPECT_TRUE(par.CheckText()) << rest;
    // With the b after the link the count is 3, and without it 2. Field marks are not counted as
    // characters, so wrapping the picture must leave the number alone; counting the moved picture
    // twice would give one more.
    EXPECT_EQ(par.CharCount, std::string(rest).back() == '}' ? 3 : 2) << rest;
  }
  // ... but not a picture that another link holds already.
  EXPECT_EQ(Read("{\\field{\\*\\fldinst HYPERLINK \"v\"}{\\fldrslt " + pict +
                 "}}{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt }}"),
            "[HYPERLINK \"v\"|{pic}]");
  // An included picture without result gets an inch-square placeholder.
  TRtfRead read("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"x.png\"}{\\fldrslt }}}");
  ASSERT_TRUE(read.Ok);
  EXPECT_EQ(Marks(*read.Doc), "[INCLUDEPICTURE \"x.png\"|{pic}]");
  ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u);
  // An inch is 1440 twips. The placeholder is a real PNG picture, so the field has something to
  // show even though x.png is not read.
  EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Props.PictureWidth, 1440);
  EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Picture->Kind, gkPng);
}

TEST_F(RtfDestinations, IndexEntriesBecomeEmptyXeFields) {
  // The entry's text becomes the quoted first argument, and \txe, \rxe, \yxe, \bxe and \ixe become
  // the switches \t, \r, \y, \b and \i. The bold and italic words stand before the term in the
  // file, yet their switches come last. Quotes inside a text are escaped, and an entry with no
  // text makes no field.
  const TCase cases[] = {
      {"a{\\xe {\\v Apple\\:Red}}b", "a[XE \"Apple:Red\"|]b"},
      {"{\\xe\\bxe\\ixe Term{\\txe see \"other\"}}", "[XE \"Term\" \\t \"see \\\"other\\\"\" \\b \\i|]"},
      {"{\\xe Term{\\rxe bm}\\yxe reading}", "[XE \"Term\" \\r \"bm\" \\y \"reading\"|]"},
      {"{\\xe {\\*\\bkmkstart x}}", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(Read(c.Rtf), c.Expected) << c.Rtf;
}

// ---------------------------------------------------------------------------
// Bookmarks

TEST_F(RtfDestinations, BookmarksMarkTheirText) {
  // An end that opens a new paragraph is moved back across the paragraph mark, so the mark lies
  // inside the bookmark: "[bm a|x|] / y". A bookmark still open when the input ends is closed
  // there, so starts and ends stay paired.
  const TCase cases[] = {
      {"a{\\*\\bkmkstart one}b{\\*\\bkmkend one}c", "a[bm one|b]c"},
      // The second bookmark of a name is dropped (names compare without
      // case), and so is its end.
      {"{\\*\\bkmkstart a}x{\\*\\bkmkend a} {\\*\\bkmkstart A}y{\\*\\bkmkend A}", "[bm a|x] y"},
      // An end at the start of a new paragraph closes the previous one ...
      {"{\\*\\bkmkstart a}x\\par {\\*\\bkmkend a}y", "[bm a|x|] / y"},
      // ... unless the bookmark began there.
      {"x\\par {\\*\\bkmkstart a}{\\*\\bkmkend a}y", "x| / [bm a|]y"},
      // An end without a start, and a bookmark never ended.
      {"{\\*\\bkmkend z}x{\\*\\bkmkstart b}y", "x[bm b|y]"},
      {"{\\*\\bkmkstart }x", "x"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Read(c.Rtf), c.Expected) << c.Rtf;
}

TEST_F(RtfDestinations, NoBookmarksOrIndexEntriesInHeaders) {
  TRtfRead read(
      "{\\rtf1{\\header {\\*\\bkmkstart h}Head{\\*\\bkmkend h}{\\xe X}"
      "{\\field{\\*\\fldinst XE \"y\"}{\\fldrslt }}{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}Body\\par}");
  ASSERT_TRUE(read.Ok);
  // The bookmark goes but its text Head stays, and both forms of index entry vanish without a
  // trace. The PAGE field is kept, so it is not fields in general that are refused. The outer k5
  // field encloses the header itself.
  EXPECT_EQ(Marks(*read.Doc, stHeadersFooters), "[k5|Head[PAGE|1]|]");
}

// ---------------------------------------------------------------------------
// Notes

TEST_F(RtfDestinations, NoteSeparatorsWithoutTheirCharacterAreSwitchedOff) {
  TRtfRead kept("{\\rtf1{\\*\\ftnsep {\\chftnsep}\\par}{\\*\\aftnsep \\chftnsepc\\par}x}");
  // The value is a set of bits: 1 for the footnote separator and 2 for the endnote separator. Both
  // hold a separator character here, the second one in its continuation form, and 1 + 2 = 3.
  EXPECT_EQ(DocNotes(*kept.Doc).NoteSeparators, 3);
  TRtfRead off("{\\rtf1{\\*\\ftnsep \\pard\\par}x}");
  // The footnote group has no separator character, so bit 1 is cleared. The endnote group is
  // absent, which is not the same as empty, and bit 2 stays set.
  EXPECT_EQ(DocNotes(*off.Doc).NoteSeparators, 2);
  TRtfRead both("{\\rtf1{\\*\\ftnsep \\par}{\\*\\aftnsep \\par}x}");
  EXPECT_EQ(DocNotes(*both.Doc).NoteSeparators, 0);
  // The paragraph marks inside the separator groups must not end up in the main text.
  EXPECT_EQ(both.Dump(), "x");
}

TEST_F(RtfDestinations, FootnoteEndingWithParagraphMarkKeepsAnEmptyLastParagraph) {
  TRtfRead read("{\\rtf1 a{\\chftn{\\footnote \\pard {\\chftn} Note\\par}}b\\par}");
  ASSERT_TRUE(read.Ok);
  EXPECT_EQ(Marks(*read.Doc), "a[k3|#]b| / ");
  // The file's \par ends the paragraph with the text, and the note's own closing mark then needs a
  // paragraph of its own. That is the lone bar after the separator, still inside the k2 field that
  // encloses the note.
  EXPECT_EQ(Marks(*read.Doc, stFootnotes), "[k2|# Note| / |]");
}

// ---------------------------------------------------------------------------
// Unicode pairs

TEST_F(RtfDestinations, UnicodePairsGiveTheirUnicodeForm) {
  const TCase cases[] = {
      {"a{\\upr{\\fs20 xyz}{\\*\\ud{\\fs20 \\u1488?b}}}c",
       "a\xD7\x90"
       "bc"},
      {"a{\\upr{xyz}}c", "ac"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Read(c.Rtf), c.Expected) << c.Rtf;
}

// ---------------------------------------------------------------------------
// Pictures and shapes

// Pictures of every kind without goal sizes get their pixel size times 15
// as their size in twips.
TEST_F(RtfDestinations, PicturesOfEveryKindTakeTheirPixelSize) {
  TTempFolders folders;
  struct TPictureCase {
    std::string Group;
    uint8_t Kind;
    int32_t Width, Height;
  };
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'><rect width='9' height='9'/></svg>";
  // The metafile's frame of 2540 x 1270 hundredths of a millimetre is 1 x 0.5 inch, so 96 x 48
  // pixels at 96 dpi. In the last two cases the private data gives both kind and size, not the 1 x
  // 1 PNG next to it. The factor 15 is 1440 twips per inch divided by 96.
  const TPictureCase cases[] = {
      {"{\\pict\\pngblip " + Hex(Png(7, 3)) + "}", gkPng, 7 * 15, 3 * 15},
      {"{\\pict\\jpegblip " + Hex(Jpeg(5, 9)) + "}", gkJpeg, 5 * 15, 9 * 15},
      {"{\\pict\\emfblip " + Hex(Emf(2540, 1270)) + "}", gkMetafile, 96 * 15, 48 * 15},
      {"{\\pict{\\*\\svgdata " + DeflateSettingsBlob(svg) + "}\\pngblip " + Hex(Png(1, 1)) + "}", gkSvg, 30 * 15,
       20 * 15},
      {"{\\pict{\\*\\jpegdata " + Hex(Jpeg(4, 4)) + "}\\pngblip " + Hex(Png(1, 1)) + "}", gkJpeg, 4 * 15, 4 * 15},
  };
  for (const TPictureCase& c : cases) {
    TRtfRead read("{\\rtf1 " + c.Group + "}");
    // Only the start of the group is printed, which names the picture kind; the hex data after it
    // would flood the log.
    ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u) << c.Group.substr(0, 30);
    const TShape& shape = *DocObjects(*read.Doc).Shapes[0];
    EXPECT_EQ(shape.Picture->Kind, c.Kind) << c.Group.substr(0, 30);
    EXPECT_EQ(shape.Props.PictureWidth, c.Width) << c.Group.substr(0, 30);
    EXPECT_EQ(shape.Props.PictureHeight, c.Height) << c.Group.substr(0, 30);
  }
}

TEST_F(RtfDestinations, PrivatePictureData) {
  TTempFolders folders;
  const std::string png = Png(4, 2);
  const std::string jpeg = Jpeg(6, 3);
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'><rect width='9' height='9'/></svg>";
  {
    // The JPEG data word gives the picture; the PNG blip stands in.
    TRtfRead read("{\\rtf1 {\\pict{\\*\\jpegdata " + Hex(jpeg) + "}\\pngblip " + Hex(png) + "}}");
    ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u);
    EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Picture->Kind, gkJpeg);
    // 6 is the width of the JPEG and 4 that of the PNG, so the size also tells which of the two
    // was used.
    EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Props.PictureWidth, 6 * 15);
  }
  {
    TRtfRead read("{\\rtf1 {\\pict{\\*\\svgdata " + DeflateSettingsBlob(svg) + "}\\pngblip " + Hex(png) + "}}");
    ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u);
    EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Picture->Kind, gkSvg);
    // The stored bytes are the SVG source itself, unpacked and otherwise unchanged, not a picture
    // drawn from it.
    EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Picture->ReadBytes(), svg);
  }
  {
    // Packed data that unpacks past the limit is dropped as soon as it
    // passes it; the PNG stands in.
    const std::string bomb = Hex(PackedSpaces(MaxRtfSvgSourceSize + 4096));
    // Makes sure that the input is really small for what it unpacks to, as the limit is meant to
    // act on the unpacked size and not on the length of the hex text.
    ASSERT_LT(bomb.size(), 200000u);
    TRtfRead read("{\\rtf1 {\\pict{\\*\\svgdata " + bomb + "}\\pngblip " + Hex(png) + "}}");
    ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u);
    EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Picture->Kind, gkPng);
    // Comparing the bytes as well as the kind shows that nothing of the dropped data got into the
    // picture that takes its place.
    EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Picture->ReadBytes(), png);
  }
}

TEST_F(RtfDestinations, ListPicturesBecomePictureBullets) {
  TTempFolders folders;
  const std::string png = Png(3, 3);
  TRtfRead read(
      "{\\rtf1{\\*\\listtable{\\*\\listpicture{\\pict\\pngblip\\picwgoal90\\pichgoal90 " + Hex(png) +
      "}}{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelpicture0{\\leveltext\\'01\\u8226 ?;}}\\listid1}"
      "{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelpicture7{\\leveltext\\'01\\u8226 ?;}}\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}\\pard\\ls1 x\\par}");
  ASSERT_TRUE(read.Ok);
  ASSERT_EQ(DocLists(*read.Doc).AutoLists.size(), 2u);
  // Level pictures are numbered from 0 in the order of the list picture table, so \levelpicture0
  // finds the only one. Number 7 lies past the end, and the second list keeps its bullet without a
  // picture.
  const TListLevel& level = DocLists(*read.Doc).AutoLists[0]->Levels[0];
  ASSERT_NE(level.Picture, nullptr);
  EXPECT_EQ(std::string(level.Picture->Data.begin(), level.Picture->Data.end()), png);
  // The width is the goal size in twips from the file; the 3 pixels of the image would give 45.
  EXPECT_EQ(level.Picture->Width, 90);
  EXPECT_EQ(DocLists(*read.Doc).AutoLists[1]->Levels[0].Picture, nullptr) << "no picture 7";
  EXPECT_EQ(Marks(*read.Doc), "x| / ") << "list pictures are not text";
}

TEST_F(RtfDestinations, PictureBulletSizesSurviveAWriteAndARead) {
  TTempFolders folders;
  const std::string png = Png(3, 3);
  // (size word, size read): a size outside 2 .. 2000 points is variable.
  const struct {
    // The word counts half points, so 4 and 4000 are the limits of 2 and 2000 points. 3 and 4001
    // lie just outside, and they, a negative number and a missing word all read as the variable
    // size.
    const char* Word;
    int32_t Read;
  } cases[] = {{"\\levelpicturesize48", 48},
               {"\\levelpicturesize4", 4},
               {"\\levelpicturesize4000", 4000},
               {"", VariablePictureSize},
               {"\\levelpicturesize3", VariablePictureSize},
               {"\\levelpicturesize4001", VariablePictureSize},
               {"\\levelpicturesize-8", VariablePictureSize}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    TRtfRead read("{\\rtf1{\\*\\listtable{\\*\\listpicture{\\pict\\pngblip\\picwgoal90\\pichgoal90 " + Hex(png) +
                  "}}{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelpicture0" + c.Word +
                  "{\\leveltext\\'01\\u8226 ?;}}\\listid1}}"
                  "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 x\\par}");
    ASSERT_TRUE(read.Ok);
    ASSERT_EQ(DocLists(*read.Doc).AutoLists.size(), 1u);
    EXPECT_EQ(DocLists(*read.Doc).AutoLists[0]->Levels[0].PictureSize, c.Read);
    const std::string rtf = WriteToMemory(*read.Doc);
    // Both sides are true or false: the word is written exactly when the size is fixed. A variable
    // size is expressed by leaving the word out, which the second reading has to turn back into
    // the same value.
    EXPECT_EQ(rtf.find("\\levelpicturesize") != std::string::npos, c.Read != VariablePictureSize) << rtf;
    TRtfRead again(rtf);
    ASSERT_TRUE(again.Ok);
    ASSERT_EQ(DocLists(*again.Doc).AutoLists.size(), 1u);
    const TListLevel& level = DocLists(*again.Doc).AutoLists[0]->Levels[0];
    ASSERT_NE(level.Picture, nullptr);
    EXPECT_EQ(level.PictureSize, c.Read);
    // Compares the two lists as a whole, so a property of the level other than the size that got
    // lost on the way is noticed too.
    EXPECT_TRUE(AutoListsEqual(*DocLists(*read.Doc).AutoLists[0], *DocLists(*again.Doc).AutoLists[0], 0));
  }
}

TEST_F(RtfDestinations, ShapesBecomeFloatingPicturesOrTheirText) {
  TTempFolders folders;
  const std::string png = Png(4, 4);
  // The group holds the picture twice: in the shape's pib property, and in \shprslt for readers
  // that do not know shapes. Taking both would give the document two pictures.
  const std::string frame =
      "{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom1640\\shpwr3\\shpwrk1\\shpz4"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn dxWrapDistLeft}{\\sv 5715}}"
      "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;3;(0,0);(21600,x);(21600,21600);(0,21600)}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal600\\pichgoal600 " +
      Hex(png) + "}}}}{\\shprslt {\\pict\\pngblip " + Hex(png) + "}}}";
  TRtfRead read("{\\rtf1 a" + frame + "b\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  EXPECT_EQ(Marks(doc), "a[anchor|]b| / ");
  ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u) << "the result picture is skipped";
  TShape& shape = *DocObjects(doc).Shapes[0];
  // \shpwr3 becomes no wrapping, while \shpwrk1 still sets the side, so each word is stored by
  // itself and neither cancels the other.
  EXPECT_EQ(shape.Props.WrapKind, wkNone);
  EXPECT_EQ(shape.Props.WrapSide, wsLeftOnly);
  EXPECT_EQ(shape.Props.ZOrder, 4);
  EXPECT_EQ(shape.Props.Position, (TRect{100, 200, 1540, 1640}));
  EXPECT_EQ(shape.Props.GetProp(spWrapDistLeft), 5715);
  // The list holds four points, and (21600,x) is no pair of numbers. It is left out and the other
  // three keep their order; the polygon is neither given up nor filled with a zero.
  EXPECT_EQ(shape.Props.WrapPolygon, (std::vector<TWrapPoint>{{0, 0}, {21600, 21600}, {0, 21600}}));
  // The picture's goal size of 600 twips is kept apart from the shape's frame, which is 1540 - 100
  // = 1440 wide.
  EXPECT_EQ(shape.Props.PictureWidth, 600);
  ASSERT_EQ(DocObjects(doc).FloatingShapes.size(), 1u);
  // Anchor and shape belong together by handle: the field in the text names the shape, and the
  // shape points back to that field.
  EXPECT_EQ(shape.AnchorField->Object, shape.Handle());

  // Without a wrap word the shape wraps square; inside a SHAPE field it is
  // inline.
  const std::string plain =
      "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + Hex(png) + "}}}}}";
  TRtfRead square("{\\rtf1 " + plain + "}");
  ASSERT_EQ(DocObjects(*square.Doc).Shapes.size(), 1u);
  EXPECT_EQ(DocObjects(*square.Doc).Shapes[0]->Props.WrapKind, wkSquare);
  TRtfRead inlined("{\\rtf1 {\\field{\\*\\fldinst SHAPE \\\\* MERGEFORMAT}{\\fldrslt " + plain + "}}}");
  // The same group that floats in the plain document becomes a character of the text here, so
  // there is no anchor field and the list of floating shapes stays empty.
  EXPECT_EQ(Marks(*inlined.Doc), "[SHAPE \\* MERGEFORMAT|{pic}]");
  ASSERT_EQ(DocObjects(*inlined.Doc).Shapes.size(), 1u);
  EXPECT_EQ(DocObjects(*inlined.Doc).Shapes[0]->Props.WrapKind, wkInline);
  EXPECT_TRUE(DocObjects(*inlined.Doc).FloatingShapes.empty());

  // A rectangle without a picture and a shape of another type are dropped;
  // a text box's text joins the text.
  EXPECT_EQ(Read("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}}b"), "ab");
  // Type 1 is dropped even with a picture in it, so the shape's type decides and not the presence
  // of picture data.
  EXPECT_EQ(Read("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + Hex(png) +
                 "}}}}}b"),
            "ab");
  // The box's text is put in where the shape stood and brings its paragraph mark along, which is
  // why b begins a new paragraph.
  EXPECT_EQ(Read("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Boxed\\par}}}b"), "aBoxed| / b");
  // Text counts only for type 202. A picture shape of type 75 without a picture leaves nothing,
  // not even the text it carries.
  EXPECT_EQ(Read("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}{\\shptxt Hidden}}}b"), "ab");
}

TEST_F(RtfDestinations, ShapesInNotesGiveInlinePictures) {
  TTempFolders folders;
  const std::string png = Png(2, 2);
  TRtfRead read(
      "{\\rtf1 a{\\footnote {\\chftn}{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv "
      "{\\pict\\pngblip " +
      Hex(png) + "}}}}}}b\\par}");
  ASSERT_TRUE(read.Ok);
  // The shape is of the type that floats in the main text, but in a footnote it turns into an
  // inline picture between the note's mark and its end, with no anchor.
  EXPECT_EQ(Marks(*read.Doc, stFootnotes), "[k2|#{pic}|]");
  EXPECT_TRUE(DocObjects(*read.Doc).FloatingShapes.empty());
}

TEST_F(RtfDestinations, HorizontalLinePictures) {
  TRtfRead read(
      "{\\rtf1 {\\pict{\\*\\picprop{\\sp{\\sn fHorizRule}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
      "{\\sp{\\sn pctHR}{\\sv 500}}}\\picwgoal9000\\pichgoal30\\wmetafile8 0102}}");
  ASSERT_TRUE(read.Ok);
  ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u);
  TShape& line = *DocObjects(*read.Doc).Shapes[0];
  EXPECT_TRUE(line.IsHorizontalRule());
  // The two bytes of metafile data make no picture. The rule is recognized by its fHorizRule
  // property, and the reader supplies a PNG for it.
  EXPECT_EQ(line.Picture->Kind, gkPng);
  EXPECT_EQ(line.Props.GetProp(spPctHR), 500);
  EXPECT_EQ(Marks(*read.Doc), "{pic}");
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(RtfDestinations, OverridesWithNewStartsCopyTheirList) {
  // Three overrides refer to one list. The first changes nothing, the second sets a new start, and
  // the third carries a level format without a word that switches it on.
  TRtfRead read(
      "{\\rtf1{\\*\\listtable{\\list\\listsimple1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
      "\\listid5}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}"
      "{\\listoverride\\listid5\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat7}\\ls2}"
      "{\\listoverride\\listid5{\\lfolevel{\\listlevel\\levelnfc4{\\leveltext\\'02\\'00);}}}\\ls3}}"
      "\\pard\\ls1 a\\par\\pard\\ls2 b\\par\\pard\\ls3 c\\par}");
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  ASSERT_EQ(DocLists(doc).AutoLists.size(), 2u);
  EXPECT_EQ(DocLists(doc).AutoLists[0]->Levels[0].StartNumber, 1);
  EXPECT_EQ(DocLists(doc).AutoLists[1]->Levels[0].StartNumber, 7);
  // The level text is built from pieces: a character of value 0 marks where level 0's number goes,
  // and a literal holding it would end there when converted. The copy keeps the text of its
  // source; the start number alone differs.
  EXPECT_EQ(DocLists(doc).AutoLists[1]->Levels[0].LevelText, std::u16string(1, 0) + u".");
  // Without a new start the third override shares the first list.
  EXPECT_EQ(DocLists(doc).AutoLists[0]->FileListNumbers, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppList),
            static_cast<int32_t>(DocLists(doc).AutoLists[1]->Handle()));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppList),
            static_cast<int32_t>(DocLists(doc).AutoLists[0]->Handle()));
}

TEST_F(RtfDestinations, OldStyleNumberingMakesSimpleLists) {
  TRtfRead read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f3 Symbol;}}\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnf3{\\pntxtb \\'b7}}"
      " one\\par\\pard{\\*\\pn\\pnlvl3\\pnstart4{\\pntxtb (}{\\pntxta )}} two\\par\\pard{\\*\\pn\\pnlvlblt} "
      "three\\par}");
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  ASSERT_EQ(DocLists(doc).AutoLists.size(), 2u) << "numbering without text makes no list";
  const TListLevel& bullet = DocLists(doc).AutoLists[0]->Levels[0];
  EXPECT_EQ(bullet.NumberType, ntBullet);
  EXPECT_EQ(bullet.LevelText, u"\u00b7");
  // The indent comes from the paragraph's own \li720, as the numbering group names none; it is
  // moved into the level of the list made for it.
  EXPECT_EQ(ParFormatGetProp(bullet.ParFormat, ppLeftIndent), 720);
  EXPECT_EQ(bullet.CharFormat[cpFont], static_cast<int32_t>(FindFontByName(u"Symbol", 1)->Handle));
  // \pnlvl3 counts from 1 and the levels from 0, so this is index 2, the same value as the
  // placeholder character between the brackets and the paragraph's list level below.
  const TListLevel& number = DocLists(doc).AutoLists[1]->Levels[2];
  EXPECT_EQ(number.StartNumber, 4);
  EXPECT_EQ(number.LevelText, std::u16string(u"(") + char16_t(2) + u")");
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppListLevel), 2);
}

}  // namespace

namespace {

// A document with every destination the reader builds something from.
std::string EveryDestination(const std::string& png) {
  // The tests below depend on the details of this text: two paragraph styles, one list, one
  // footnote, one header, an inline picture 300 twips wide, then a floating one. The pieces are
  // ordered so that one destination follows another directly, and a change here means changing the
  // expected strings as well.
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
         "{\\f1\\fswiss\\fcharset238 Arial CE;}{\\f2\\fnil\\fcharset2 Symbol;}}"
         "{\\colortbl;\\red255\\green0\\blue0;}"
         "{\\stylesheet{\\ql\\fs24 Normal;}{\\s1\\sbasedon0\\snext0\\b\\fs32 heading 1;}"
         "{\\*\\cs10\\additive Default Paragraph Font;}}"
         "{\\*\\listtable{\\list\\listsimple1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}\\fi-360\\li720}"
         "\\listid9}}{\\*\\listoverridetable{\\listoverride\\listid9\\ls1}}"
         "{\\info{\\title The title}{\\author Ann}{\\operator Bob}{\\creatim\\yr2020\\mo2\\dy3}}"
         "{\\*\\ftnsep \\chftnsep\\par}"
         "{\\header \\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
         "\\pard\\s1 {\\*\\bkmkstart intro}Intro{\\*\\bkmkend intro}\\par"
         "\\pard\\ls1 {\\cf1 Red} item{\\chftn{\\footnote \\pard {\\chftn} The note.}}\\par"
         "\\pard {\\f1 \\'b9}{\\upr{x}{\\*\\ud{\\u322?}}}"
         "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt }}"
         "{\\xe {\\v Entry}}{\\pict\\pngblip\\picwgoal300\\pichgoal300 " +
         Hex(png) +
         "}{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright600\\shpbottom600{\\sp{\\sn shapeType}{\\sv 75}}"
         "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
         Hex(png) +
         "}}}}}"
         "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Box\\par}}}"
         "{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result Obj}}\\par}";
}

}  // namespace

TEST_F(RtfDestinations, DocumentWithEveryDestination) {
  TTempFolders folders;
  const std::string png = Png(2, 2);
  TRtfRead read(EveryDestination(png));
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  EXPECT_EQ(Marks(doc),
            "[bm intro|Intro]| / Red item[k3|#]| / \xC4\x85\xC5\x82[SYMBOL 183 \\f \"Symbol\"|\xC2\xB7][XE \"Entry\"|]"
            "{pic}[anchor|]Box| / Obj| / ");
  EXPECT_EQ(Marks(doc, stFootnotes), "[k2|# The note.|]");
  EXPECT_EQ(Marks(doc, stHeadersFooters), "[k5|Page [PAGE|1]|]");
  // Styles, lists, information and pictures.
  ASSERT_EQ(DocFormats(doc).Styles->Count(), 2);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), 1);
  ASSERT_EQ(DocLists(doc).AutoLists.size(), 1u);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppList),
            static_cast<int32_t>(DocLists(doc).AutoLists[0]->Handle()));
  EXPECT_EQ(DocInfo(doc).Properties.Title, u"The title");
  EXPECT_EQ(DocFiles(doc).LastSavedBy, u"Bob");
  // The footnote separator holds its character and there is no endnote group, so both bits stay
  // set.
  EXPECT_EQ(DocNotes(doc).NoteSeparators, 3);
  ASSERT_EQ(DocObjects(doc).Shapes.size(), 2u);
  EXPECT_EQ(DocObjects(doc).Shapes[0]->Props.PictureWidth, 300);
  // The pictures are listed in the order of reading: first the one in the text, then the one from
  // the shape group. Only the second floats.
  EXPECT_FALSE(DocObjects(doc).Shapes[0]->IsFloating());
  EXPECT_TRUE(DocObjects(doc).Shapes[1]->IsFloating());
}

// The document cut at every length reads without a crash, and every field
// and bookmark that began also ends.
TEST_F(RtfDestinations, DestinationsCutAtEveryLength) {
  TTempFolders folders;
  // A 1 x 1 picture keeps the text short. The loop reads each prefix from its beginning, so the
  // work grows with the square of the length.
  const std::string rtf = EveryDestination(Png(1, 1));
  for (size_t n = 0; n <= rtf.size(); n += 1) {
    TRtfRead read(rtf.substr(0, n));
    ASSERT_TRUE(read.Ok) << n << ": " << read.Context->Error;
    int open = 0;
    // Runs over the paragraphs of all stories, not of the main text alone, so marks left open in
    // the header or the footnote are counted too.
    for (int32_t i = 0; i < DocCore(*read.Doc).ParCount(); ++i) {
      const TMemory& text = *DocCore(*read.Doc).GetPar(i)->Text;
      for (const uint8_t* p = text.Data(); p < text.Data() + text.Length(); p += ItemSizeAt(p))
        if (IsCodeAt(p) && IsFieldMark(CodeAt(p))) open += CodeAt(p) == icFieldStart ? 1 : -1;
    }
    // Starts add 1 and the other field marks subtract 1, so 0 means that they balance over the
    // document. The order and nesting of the marks are not checked here.
    EXPECT_EQ(open, 0) << n;
  }
}

TEST_F(RtfDestinations, DeeplyNestedFieldsAndShapes) {
  std::string fields, shapes;
  // The groups are never closed, so the reader meets 20,000 open levels and then the end of the
  // input. Reading each level by a nested call without a limit would exhaust the stack.
  for (int i = 0; i < 20000; ++i) fields += "{\\field{\\*\\fldinst PAGE}{\\fldrslt ";
  for (int i = 0; i < 20000; ++i) shapes += "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt ";
  // Groups deeper than the limit are stepped over whole; what comes before
  // them stays.
  for (const std::string& rtf :
       {"{\\rtf1 x" + fields + "y", "{\\rtf1 x" + shapes + "y", "{\\rtf1 x{\\xe " + std::string(20000, '{') + "y"}) {
    TRtfRead read(rtf);
    EXPECT_TRUE(read.Ok) << read.Context->Error;
    // The x before the nesting must survive; nothing is said about the y in the innermost group,
    // which lies below the limit.
    EXPECT_NE(Utf16ToUtf8(read.Text()).find('x'), std::string::npos);
  }
}

// Through the open pipeline: the styles end relative to their bases, and
// the field index finds the fields, bookmarks and notes the reader marked.
TEST_F(RtfDestinations, OpenedDocumentKeepsStylesFieldsAndBookmarks) {
  TTempFolders folders;
  const std::string rtf = EveryDestination(Png(2, 2));
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).WholeDocument = true;
  TDocOpeningOptions options;
  // The text is handed over as a pointer and a length without naming its format, which is checked
  // after loading. The string lives until the end of the test.
  InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()), "every");
  ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
  EXPECT_EQ(options.Format, dfRtf);
  TStyleList& styles = *DocFormats(doc).Styles;
  ASSERT_EQ(styles.Count(), 2);
  EXPECT_EQ(styles.Style(0)->BuiltInId, bsNormal);
  // Bold and size 32 differ from Normal, whose size is 24, so they remain in the heading after it
  // is made relative to its base.
  EXPECT_EQ(styles.Style(1)->CharFormat[cpBold], 1);
  EXPECT_EQ(styles.Style(1)->CharFormat[cpSize], 32);
  EXPECT_EQ(DocFields(doc).GetBookmarkNames(), std::vector<std::u16string>{u"intro"});
  // The name is searched in capitals, as bookmark names are compared without case.
  TField* bookmark = DocFields(doc).FindBookmark(u"INTRO");
  ASSERT_NE(bookmark, nullptr);
  TTextRange range;
  DocFields(doc).GetFieldRange(bookmark, range);
  EXPECT_EQ(range.Start.Pos.Par, 0);
  EXPECT_EQ(range.End.Pos.Par, 0);
  // Both ends lie in paragraph 0, and the distance of 5 is the length of Intro, so the range
  // leaves out the bookmark's own marks.
  EXPECT_EQ(range.End.Pos.Offset - range.Start.Pos.Offset, 5);
  std::vector<std::string> kinds;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    const TField& f = *DocFields(doc).GetField(i);
    // The type id is added for real fields alone, as it tells PAGE, SYMBOL and XE apart; the other
    // kinds are told by their number.
    kinds.push_back(std::to_string(f.Kind) + (f.Kind == fkField ? ":" + std::to_string(f.TypeId) : ""));
  }
  // Sorting makes the comparison independent of the index's order. The entries are strings, so
  // "0:33" comes before "0:4".
  std::sort(kinds.begin(), kinds.end());
  // The note's own mark stands in a note-number field (4).
  EXPECT_EQ(kinds, (std::vector<std::string>{"0:33", "0:4", "0:57", "1", "2", "3", "4", "5", "7"}));
  std::vector<TField*> notes;
  DocNotes(doc).ListNoteReferences(notes);
  EXPECT_EQ(notes.size(), 1u);
}

// What the reader builds, the writer writes so that it reads back the same.
TEST_F(RtfDestinations, DestinationsSurviveWritingAndReadingBack) {
  TTempFolders folders;
  TRtfRead first(EveryDestination(Png(2, 2)));
  ASSERT_TRUE(first.Ok);
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  // The range names the main text, yet the notes and headers have to be written with it, as the
  // loop below compares those stories too.
  options.Range = MainTextRange(*first.Doc);
  ASSERT_EQ(DocFiles(*first.Doc).SaveDocument(options), srWritten);
  TRtfRead second(std::string(memory.AsStringView()));
  ASSERT_TRUE(second.Ok) << second.Context->Error;
  // Marks does not show formatting, so this compares text, fields and pictures; the lines after it
  // cover information, styles and shapes by value or by number.
  for (int story : {stMain, stFootnotes, stHeadersFooters})
    EXPECT_EQ(Marks(*second.Doc, story), Marks(*first.Doc, story)) << story;
  EXPECT_EQ(DocFiles(*second.Doc).Author, u"Ann");
  // The date in the file has no time of day, so there is no fraction to be rounded and plain
  // equality is enough.
  EXPECT_EQ(DocFiles(*second.Doc).CreationTime, DocFiles(*first.Doc).CreationTime);
  EXPECT_EQ(DocFormats(*second.Doc).Styles->Count(), DocFormats(*first.Doc).Styles->Count());
  EXPECT_EQ(DocObjects(*second.Doc).Shapes.size(), DocObjects(*first.Doc).Shapes.size());
}

}  // namespace rtfdestinationstest
