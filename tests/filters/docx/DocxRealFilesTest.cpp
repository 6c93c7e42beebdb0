// DOCX written by another word processor: LibreOffice, when it is
// installed, rewrites the tests' own small fixtures as DOCX, and the reader
// must find in its files the text that LibreOffice itself finds there.
// Skipped when LibreOffice is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxReader.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "filters/registry/FilterReaders.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/filters/docx/DocxTestSupport.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestSupport.h"

namespace docxrealfilestest {

using namespace docxtest;

namespace {

// Stands in for the code that takes the pictures the DOCX reader comes upon: it keeps a copy of
// each in the order of the calls and answers 0 for all of them, so the test can look at the
// pictures once the reading is over.
class TRecordingInserter : public TDocxPictureInserter {
 public:
  uint32_t InsertPicture(TReaderContext&, const TDocxPicture& picture) override {
    Pictures.push_back(picture);
    return 0;
  }
  std::vector<TDocxPicture> Pictures;
};

// Builds a PNG of 2 x 2 pixels with 8 bits a channel in RGB. A row is 7 bytes: one filter byte of
// 0, then two pixels of 3 bytes, red and green.
std::string SmallPng() {
  using namespace pngtest;
  std::string raw;
  // The length 7 must be given, because the row begins with a zero byte and a string made from the
  // bare literal would end there.
  for (int y = 0; y < 2; ++y) raw += std::string("\0\xFF\0\0\0\xFF\0", 7);
  return Signature() + Ihdr(2, 2, 8, 2) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
}

// The lines of a text, trimmed, without empty ones.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> out;
  std::u16string line;
  // Trims the collected line at both ends and stores it only if something is left. A line of
  // blanks alone is emptied by the first loop, so start stays 0, equal to the size, and nothing is
  // added. The line is cleared either way, ready for the next one.
  auto flush = [&] {
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
    if (start < line.size()) out.push_back(line.substr(start));
    line.clear();
  };
  // Cell, row and section ends break lines just as paragraph marks do, so each table cell gives a
  // line of its own. chTab becomes a plain tab, which flush trims at the ends and keeps inside the
  // line. Any other code below 0x20 is dropped without breaking the line.
  for (char16_t c : text) {
    if (c == u'\n' || c == u'\r' || c == chParMark || c == chCellEnd || c == chRowEnd || c == chSectionBreak)
      flush();
    else if (c == chTab)
      line += u'\t';
    else if (c >= 0x20)
      line += c;
  }
  // The last line may have no break after it, and without this call it would be lost.
  flush();
  return out;
}

std::u16string StoryText(const TDoc& doc, int story) {
  std::u16string out;
  const int first = DocCore(doc).StoryStart(story);
  // The paragraphs of a story lie one after another from StoryStart, StoryCounts[story] of them.
  // Nothing is put between their texts, so Lines can split the result only at break characters
  // that the texts themselves hold.
  for (int i = first; i < first + DocCore(doc).StoryCounts[story]; ++i) out += TParText(*DocCore(doc).GetPar(i)).Text;
  return out;
}

TEST(DocxRealFiles, TextOfLibreOfficeDocx) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its DOCX is skipped";
  InitCharClasses();
  InitConstants(1024, 96, 1024);

  TDocxPackage pkg;
  pkg.Styles =
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>";
  pkg.Numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
      "<w:lvlText w:val=\"\xE2\x80\xA2\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
      "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  pkg.Footnotes =
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> A "
      "note.</w:t></w:r></w:p></w:footnote>";
  pkg.Header = Par("Running head");
  // The target is relative to the word folder, while the member added below carries its full path
  // in the package. The body refers to the picture by the id rIdPic.
  pkg.Rels = {{"rIdPic", "image", "media/dot.png"}};
  pkg.Overrides = {};
  pkg.Members.push_back({"word/media/dot.png", SmallPng()});
  // Eight paragraphs of the body carry text: the title, the mixed line, two list items, three
  // table cells and the end. The one with the picture has none. The mixed line is split over
  // several runs, which must join into one line, and holds UTF-8 characters of two and three
  // bytes.
  pkg.Body =
      Par("A title", "<w:pStyle w:val=\"Heading1\"/>") +
      "<w:p><w:r><w:t xml:space=\"preserve\">Plain, </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r>"
      "<w:r><w:t xml:space=\"preserve\"> and caf\xC3\xA9 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C \xCE\xB1\xCE\xB2 "
      "\xE2\x82\xAC</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
      Par("First item", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
      Par("Second item", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>" +
      Par("Merged across") + "</w:tc></w:tr><w:tr><w:tc>" + Par("Left cell") + "</w:tc><w:tc>" + Par("Right cell") +
      "</w:tc></w:tr></w:tbl>" +
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"dot\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
      "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"dot\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
      "<a:blip r:embed=\"rIdPic\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>" +
      Par("The end.") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/></w:sectPr>";

  TTempFolders folders;
  WriteFileBytes(folders.Path("fixture.docx"), pkg.Bytes());
  // A profile of its own in the temporary folder keeps the conversion apart from the user's
  // settings and from a LibreOffice that is already running.
  const std::string profile = "-env:UserInstallation=file://" + folders.Path("profile");
  // The result has the same file name as the source, so it must go to another folder.
  ASSERT_TRUE(RunProgramAndWait(office, {"--headless", profile, "--convert-to", "docx", "--outdir", folders.Path("out"),
                                         folders.Path("fixture.docx")}));
  // The text is taken from the DOCX that LibreOffice has just written, not from the fixture, so
  // this must run second. Both sides of the comparison then come from the same file. UTF8 is named
  // in the filter because the result is decoded as such below.
  ASSERT_TRUE(RunProgramAndWait(office, {"--headless", profile, "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                                         folders.Path("out"), folders.Path("out/fixture.docx")}));
  const std::string written = ReadFileBytes(folders.Path("out/fixture.docx"));
  ASSERT_FALSE(written.empty());
  std::string text = ReadFileBytes(folders.Path("out/fixture.txt"));
  // A byte order mark would decode to U+FEFF, which Lines keeps as text because it is above 0x20.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  const std::vector<std::u16string> theirs = Lines(Utf8ToUtf16(text));

  TRecordingInserter inserter;
  SetDocxPictureInserter(&inserter);
  TDocxRead read(written);
  // The inserter is a local object, so it is unregistered right after the reading and before the
  // next ASSERT, which could leave the test and let the registered pointer outlive it.
  SetDocxPictureInserter(nullptr);
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  const std::vector<std::u16string> ours = Lines(StoryText(*read.Doc, stMain));

  // LibreOffice's text adds list labels and note numbers around the text
  // of each line; the text itself must be the same, line by line.
  ASSERT_EQ(ours.size(), theirs.size()) << text;
  // The search goes one way: text that only LibreOffice has, such as a bullet before "First item",
  // passes, while anything extra on our side fails. The equal sizes asserted above make theirs[i]
  // a valid index.
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_NE(theirs[i].find(ours[i]), std::u16string::npos) << Utf16ToUtf8(ours[i]) << " / " << Utf16ToUtf8(theirs[i]);
  // Notes and headers are stories of their own, so the comparison of the main text does not cover
  // them.
  EXPECT_NE(Utf16ToUtf8(StoryText(*read.Doc, stFootnotes)).find("A note."), std::string::npos);
  EXPECT_NE(Utf16ToUtf8(StoryText(*read.Doc, stHeadersFooters)).find("Running head"), std::string::npos);
  ASSERT_EQ(inserter.Pictures.size(), 1u);
  // Only the start of the PNG signature is compared, not the pixels.
  EXPECT_EQ(inserter.Pictures[0].Data.substr(0, 4), "\x89PNG");
}

// Opens a file through the open pipeline with the filters registered.
TDocPtr OpenThroughPipeline(const std::string& path) {
  RegisterFilterReaders();
  TDocPtr doc(NewHeadlessDoc());
  TMessageBoxScript::Instance().Begin();
  // Both flags must be set before LoadDocument runs.
  DocFiles(*doc).NoSharingQuestion = true;
  DocFiles(*doc).NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  const bool loaded = DocFiles(*doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  // A failed load gives a null pointer instead of a partly filled document, so the caller has to
  // test for it.
  if (!loaded) doc.reset();
  return doc;
}

// LibreOffice rewrites a DOCX with an inline picture at twice its size and a
// floating one at its own size as DOCX, OpenDocument and HTML; each opens
// with both pictures as shapes of the document at those sizes (the
// floating one stays floating in DOCX).
TEST(DocxRealFiles, PicturesOfLibreOfficeFilesBecomeShapes) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its pictures is skipped";
  InitCharClasses();
  InitConstants(1024, 96, 1024);
  // 48 x 24 pixels: 720 x 360 twips.
  const std::string png = pngtest::Build(pngtest::Noise(48, 24, 8, 2), false);
  // Gives one run with the picture, cx by cy in EMU. The size is written both in the extent and in
  // the shape's own transform, from one string so that they agree. Each call needs a different id.
  auto drawing = [](bool floating, int cx, int cy, int id) {
    const std::string size = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    const std::string graphic =
        "<wp:docPr id=\"" + std::to_string(id) + "\" name=\"p" + std::to_string(id) +
        "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"" +
        std::to_string(id) +
        "\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
        size + "/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic>";
    if (!floating)
      return "<w:r><w:drawing><wp:inline><wp:extent " + size + "/>" + graphic + "</wp:inline></w:drawing></w:r>";
    // The floating form is anchored 914400 EMU, one inch, to the right of its column and level
    // with its paragraph, with text wrapped on both sides.
    return "<w:r><w:drawing><wp:anchor simplePos=\"0\" relativeHeight=\"2\" behindDoc=\"0\" locked=\"0\" "
           "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\">"
           "<wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
           "<wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent " +
           size + "/><wp:wrapSquare wrapText=\"bothSides\"/>" + graphic + "</wp:anchor></w:drawing></w:r>";
  };
  TDocxPackage pkg;
  pkg.Rels = {{"rIdPic", "image", "media/pic.png"}};
  pkg.Members.push_back({"word/media/pic.png", png});
  // A twip is 635 EMU, so 914400 x 457200 is 1440 x 720 twips, twice the natural size, and 457200
  // x 228600 is 720 x 360, the natural size. Both drawings embed the same rIdPic.
  pkg.Body = "<w:p><w:r><w:t>Inline</w:t></w:r>" + drawing(false, 914400, 457200, 1) + "</w:p><w:p>" +
             drawing(true, 457200, 228600, 2) + "<w:r><w:t>Floating</w:t></w:r></w:p>";
  TTempFolders folders;
  WriteFileBytes(folders.Path("pictures.docx"), pkg.Bytes());
  const std::string profile = "-env:UserInstallation=file://" + folders.Path("profile");
  // Each format is converted from the same source into its own folder, so no result builds on
  // another.
  for (const char* format : {"docx", "odt", "html"}) {
    SCOPED_TRACE(format);
    const std::string out = folders.Path(std::string("out-") + format);
    ASSERT_TRUE(RunProgramAndWait(
        office, {"--headless", profile, "--convert-to", format, "--outdir", out, folders.Path("pictures.docx")}));
    TDocPtr doc = OpenThroughPipeline(out + "/pictures." + format);
    ASSERT_NE(doc, nullptr);
    // These pointers only borrow the shapes, which belong to the document, and are good only
    // within this pass of the loop.
    std::vector<TShape*> pictures;
    for (const auto& shape : DocObjects(*doc).Shapes)
      if (shape->Picture->Kind == gkPng) pictures.push_back(shape.get());
    ASSERT_EQ(pictures.size(), 2u);
    // Twice the natural size, then the natural size.
    std::sort(pictures.begin(), pictures.end(),
              [](const TShape* a, const TShape* b) { return a->GetScale().cx > b->GetScale().cx; });
    for (size_t i = 0; i < 2; ++i) {
      const TSize scale = pictures[i]->GetScale();
      // The sort puts the larger picture first, so i = 0 expects 200 percent and i = 1 expects
      // 100.
      const int32_t expected = 100 * static_cast<int32_t>(2 - i);
      // The stored width is the unscaled one: 720 twips at 200 percent gives 1440, at 100 percent
      // 720. The tolerance of 15 twips is one pixel of this picture, 720 / 48.
      EXPECT_NEAR(int64_t(pictures[i]->Props.PictureWidth) * scale.cx / 100, 720 * (2 - int(i)), 15) << i;
      EXPECT_NEAR(scale.cx, expected, 2) << i;
      EXPECT_NEAR(scale.cy, expected, 2) << i;
    }
    // The comparison needs a std::string, since == on two char pointers would compare addresses.
    // After the sort, index 0 is the inline picture and index 1 the floating one.
    if (std::string(format) == "docx") {
      EXPECT_FALSE(pictures[0]->IsFloating());
      EXPECT_TRUE(pictures[1]->IsFloating());
      EXPECT_NE(pictures[1]->AnchorField, nullptr);
    }
  }
}

}  // namespace

}  // namespace docxrealfilestest
