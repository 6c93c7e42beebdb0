// RTF written by another word processor: LibreOffice, when it is installed,
// converts small text fixtures to RTF, and the reader must find the same
// text in them.  Skipped when LibreOffice is absent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// The fixture mixes accents, Cyrillic, Greek, Japanese and the characters RTF itself uses as
// syntax, so the converter has to write escapes and the reader has to undo them.
TEST(RtfRealFiles, TextOfLibreOfficeRtf) {
  std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its RTF is skipped";

  TTempFolders folders;
  const std::string text =
      "Plain text in a first paragraph.\n"
      "Accents: caf\xC3\xA9, na\xC3\xAFve, \xC3\x85ngstr\xC3\xB6m; quotes \xE2\x80\x9Cthis\xE2\x80\x9D\n"
      "Cyrillic \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C and Greek \xCE\xB1\xCE\xB2\xCE\xB3\n"
      "Japanese \xE3\x81\x82\xE3\x81\x84 and symbols \xE2\x82\xAC \xE2\x80\x94 {braces} \\backslash\n";
  WriteFileBytes(folders.Path("sample.txt"), text);
  // LibreOffice gets a profile inside the temporary folder, so the run neither depends on the
  // user's settings nor collides with an instance that is already open on the usual profile.
  ASSERT_TRUE(
      RunProgramAndWait(office, {"--headless", "-env:UserInstallation=file://" + folders.Path("profile"),
                                 "--convert-to", "rtf", "--outdir", folders.Path("out"), folders.Path("sample.txt")}));
  const std::string rtf = ReadFileBytes(folders.Path("out/sample.rtf"));
  // Stops here when the conversion left no output, so that a converter problem is not mistaken for
  // a reader problem.
  ASSERT_FALSE(rtf.empty());

  TRtfRead read(rtf);
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  std::u16string got = read.Text();
  // Character 2 is the paragraph mark. Turning it into a line feed makes the text comparable with
  // the plain fixture. Line ends at the close are then stripped on both sides, because the number
  // of final empty paragraphs is not what is being tested.
  for (char16_t& c : got)
    if (c == 2) c = u'\n';
  while (!got.empty() && got.back() == u'\n') got.pop_back();
  std::u16string want = Utf8ToUtf16(text);
  while (!want.empty() && want.back() == u'\n') want.pop_back();
  // Compared as UTF-8 so that a mismatch prints as readable text.
  EXPECT_EQ(Utf16ToUtf8(got), Utf16ToUtf8(want));
}

// Styles, information, a bookmark, a footnote and a page field of a
// LibreOffice document come through its RTF.
TEST(RtfRealFiles, DestinationsOfLibreOfficeRtf) {
  std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its RTF is skipped";
  InitConstants(1024, 96, 1024);
  TTempFolders folders;
  // A flat XML document that keeps everything in one file. Its first paragraph has the style Quote
  // and a bookmark around the text; the second has a footnote and a page number field. Each of
  // these is looked for in the model below.
  const std::string fodt =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
      " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
      "<office:meta><dc:title>Fixture title</dc:title><meta:initial-creator>Ann Author</meta:initial-creator>"
      "</office:meta><office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Quote\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
      "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:styles>"
      "<office:body><office:text><text:p text:style-name=\"Quote\"><text:bookmark-start text:name=\"intro\"/>"
      "Intro text<text:bookmark-end text:name=\"intro\"/></text:p><text:p text:style-name=\"Standard\">Body"
      "<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
      "<text:note-body><text:p>The note text.</text:p></text:note-body></text:note> page "
      "<text:page-number text:select-page=\"current\">1</text:page-number></text:p></office:text></office:body>"
      "</office:document>";
  WriteFileBytes(folders.Path("sample.fodt"), fodt);
  ASSERT_TRUE(
      RunProgramAndWait(office, {"--headless", "-env:UserInstallation=file://" + folders.Path("profile"),
                                 "--convert-to", "rtf", "--outdir", folders.Path("out"), folders.Path("sample.fodt")}));
  const std::string rtf = ReadFileBytes(folders.Path("out/sample.rtf"));
  ASSERT_FALSE(rtf.empty());
  TRtfRead read(rtf);
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  EXPECT_EQ(DocInfo(doc).Properties.Title, u"Fixture title");
  EXPECT_EQ(DocInfo(doc).Properties.Author, u"Ann Author");
  const int32_t quote = DocFormats(doc).Styles->FindByName(u"Quote");
  // The index is used to fetch the style next, so a style that was not found must end the test
  // here.
  ASSERT_GT(quote, 0);
  EXPECT_EQ(DocFormats(doc).Styles->Style(quote)->CharFormat[cpBold], 1);
  // The paragraph must refer to the style itself; bold text alone would not prove that the link
  // came through.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), quote);
  // The fields by kind and type, with the text they hold.
  std::vector<std::string> fields;
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    const TMemory& text = *DocCore(doc).GetPar(i)->Text;
    // Moves by whole items, since a code takes more bytes than a character. Going byte by byte
    // could take part of a code's value for the start of another code.
    for (const uint8_t* p = text.Data(); p < text.Data() + text.Length(); p += ItemSizeAt(p)) {
      if (!IsCodeAt(p) || CodeAt(p) != icFieldStart) continue;
      const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
      ASSERT_NE(f, nullptr);
      // Builds entries such as "1:intro", the kind followed by the code. For fkField only the
      // first four characters are kept, because switches may follow the field name, so "PAGE" with
      // anything after it still matches "0:PAGE".
      fields.push_back(std::to_string(f->Kind) + ":" +
                       Utf16ToUtf8(f->Kind == fkField ? f->Code.substr(0, 4) : f->Code));
    }
  }
  EXPECT_NE(std::find(fields.begin(), fields.end(), "1:intro"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "0:PAGE"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "3:"), fields.end()) << "the note's reference";
  std::u16string notes;
  // GetStoryEnd gives the last paragraph of the story, not the one after it, hence the <=. The
  // text is joined and searched, as the note may hold more than its sentence, such as its own
  // number.
  for (int32_t i = DocCore(doc).StoryStart(stFootnotes); i <= DocCore(doc).GetStoryEnd(stFootnotes); ++i)
    notes += TParText(*DocCore(doc).GetPar(i)).Text;
  EXPECT_NE(notes.find(u"The note text."), std::u16string::npos);
}

}  // namespace
