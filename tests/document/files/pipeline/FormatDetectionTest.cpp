// Format detection on small files made by the test, both through
// DetectFileFormat and through the open pipeline.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace formatdetectiontest {

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string Utf16(std::u16string_view text, bool bigEndian, bool bom) {
  std::string out;
  auto unit = [&](char16_t u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  if (bom) unit(0xFEFF);
  for (char16_t c : text) unit(c);
  return out;
}

std::string WriteHeader() {
  std::string wri(256, '\0');
  wri[0] = '\x31';
  wri[1] = '\xBE';
  wri[5] = '\xAB';
  wri[0x60] = 1;
  return wri;
}

const std::string kDocxTypes =
    "<?xml version=\"1.0\"?><Types><Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
const std::string kDotxTypes =
    "<Types><Override "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/>"
    "</Types>";

struct TDetectionCase {
  const char* Name;
  std::string Bytes;
  TDocFormat Expected;
};

// The first half of a file, as a copy or a download broken off.
std::string CutShort(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

std::vector<TDetectionCase> DetectionCases() {
  const std::string encrypted = std::string("987D Ttcad") + std::string(49, 'x');
  const std::string docx = TTestZip()
                               .Add("[Content_Types].xml", kDocxTypes)
                               .Add("word/document.xml", "<w:document>" + std::string(400, 'x') + "</w:document>")
                               .Bytes();
  const std::string odt = TTestZip()
                              .Add("mimetype", "application/vnd.oasis.opendocument.text", false)
                              .Add("content.xml", std::string(400, 'x'))
                              .Bytes();
  const std::string epub =
      TTestZip().Add("mimetype", "application/epub+zip", false).Add("OEBPS/a.xhtml", std::string(400, 'x')).Bytes();
  return {
      {"rtf", "{\\rtf1\\ansi Hello}", dfRtf},
      {"rtf-any-extension.txt", "{\\rtf1 x}", dfRtf},
      {"rtf-upper-case", "{\\RTF1 x}", dfPlainText},
      {"rtf-too-short", "{\\rtf", dfPlainText},
      {"utf8", "Grüße, café\r\n", dfPlainText},
      {"utf16le-bom", Utf16(u"Hello", false, true), dfPlainText},
      {"utf16le", Utf16(u"Hello", false, false), dfPlainText},
      {"utf16be-bom", Utf16(u"Hello", true, true), dfPlainText},
      {"utf16be", Utf16(u"Hello", true, false), dfPlainText},
      {"cp1252", Bytes({'c', 'a', 'f', 0xE9, ' ', 0xE0, ' ', 'l', 'a'}), dfPlainText},
      {"zip-not-a-document", TTestZip().Add("readme.txt", "hello").Bytes(), dfPlainText},
      {"docx", TTestZip().Add("[Content_Types].xml", kDocxTypes).Add("word/document.xml", "<w/>").Bytes(), dfDocx},
      {"dotx", TTestZip().Add("[Content_Types].xml", kDotxTypes).Bytes(), dfDocx},
      {"odt", TTestZip().Add("mimetype", "application/vnd.oasis.opendocument.text", false).Bytes(), dfOdt},
      {"odt-mimetype-with-line-break",
       TTestZip().Add("mimetype", "application/vnd.oasis.opendocument.text\n", false).Bytes(), dfPlainText},
      {"encrypted-59-bytes", encrypted, dfEncrypted},
      {"encrypted-58-bytes", encrypted.substr(0, 58), dfPlainText},
      {"wri", WriteHeader(), dfWri},
      {"wri-size-not-multiple-of-128", WriteHeader() + "x", dfPlainText},
      // A known signature whose container cannot be read is never text.
      {"compound-file-with-a-bad-header",
       Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(1016, '\0'), dfRefused},
      {"compound-file-cut-in-its-header", Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + "abc", dfRefused},
      {"docx-cut-short", CutShort(docx), dfRefused},
      {"odt-cut-short", CutShort(odt), dfRefused},
      {"epub-cut-short", CutShort(epub), dfRefused},
      {"zip-cut-short", CutShort(TTestZip().Add("readme.txt", std::string(300, 'r')).Bytes()), dfRefused},
      {"docx-with-damaged-content-types",
       TTestZip()
           .Add({"[Content_Types].xml", kDocxTypes, true, 0, -1, 0x1234})
           .Add("word/document.xml", "<w/>")
           .Bytes(),
       dfRefused},
      {"odt-with-damaged-mimetype",
       TTestZip().Add({"mimetype", "application/vnd.oasis.opendocument.text", false, 0, -1, 0x1234}).Bytes(),
       dfRefused},
      {"empty", "", dfPlainText},
  };
}

TEST(FormatDetection, TableOfSmallFiles) {
  TTempFolders folders;
  for (const TDetectionCase& c : DetectionCases()) {
    SCOPED_TRACE(c.Name);
    const std::string path = folders.Path(c.Name);
    WriteFileBytes(path, c.Bytes);
    const auto before = std::filesystem::last_write_time(path);
    EXPECT_EQ(DetectFileFormat(path), c.Expected);
    // Detection changes nothing.
    EXPECT_EQ(ReadFileBytes(path), c.Bytes);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
  }
  EXPECT_EQ(DetectFileFormat(folders.Root()), dfRefused);
  EXPECT_EQ(DetectFileFormat(folders.Path("missing")), dfRefused);
}

TEST(FormatDetection, ThePipelineDetectsAndReportsTheFormat) {
  TTempFolders folders;
  for (const TDetectionCase& c : DetectionCases()) {
    SCOPED_TRACE(c.Name);
    const std::string path = folders.Path(c.Name);
    WriteFileBytes(path, c.Bytes);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).WholeDocument = true;
    TDocOpeningOptions options;
    options.FileName = path;
    TMessageBoxScript::Instance().Begin({idOK});
    const bool read = DocFiles(doc).LoadDocument(options);
    EXPECT_EQ(options.Format, c.Expected);
    // A damaged file is refused with a message that names it and says why;
    // it stays as it was.
    if (c.Expected == dfRefused) {
      const std::vector<TShownMessage>& shown = TMessageBoxScript::Instance().Shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].Text, "Document \"" + path + "\" cannot be opened.\rThe file is damaged or incomplete.");
      EXPECT_EQ(shown[0].Kind, mkError);
      EXPECT_EQ(ReadFileBytes(path), c.Bytes);
    }
    // Formats whose readers are not registered cannot be opened.
    const bool readable = c.Expected == dfRtf || c.Expected == dfPlainText;
    EXPECT_EQ(read, readable);
    if (read) {
      EXPECT_EQ(DocFiles(doc).Format, c.Expected);
    }
  }
}

// A compound file of 512-byte sectors: the allocation table in sector 0,
// the directory in sector 1 and a 4096-byte "WordDocument" stream from
// sector 2 on, beginning with a FIB of that identifier and nFib.
std::string CompoundWordFile(uint16_t ident, uint16_t nFib) {
  std::string file(512 * 11, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    file[at] = static_cast<char>(v & 0xFF);
    file[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  put16(0x1A, 3);
  put16(0x1C, 0xFFFE);
  put16(0x1E, 9);
  put16(0x20, 6);
  put32(0x2C, 1);           // one allocation-table sector
  put32(0x30, 1);           // the directory's first sector
  put32(0x38, 4096);        // mini-stream cutoff
  put32(0x3C, 0xFFFFFFFE);  // no mini table
  put32(0x44, 0xFFFFFFFE);  // no further table list
  for (int i = 0; i < 109; ++i) put32(0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  const size_t fat = 512;
  for (uint32_t i = 0; i < 128; ++i) put32(fat + 4 * i, 0xFFFFFFFF);
  put32(fat, 0xFFFFFFFD);
  put32(fat + 4, 0xFFFFFFFE);
  for (uint32_t i = 2; i < 9; ++i) put32(fat + 4 * i, i + 1);
  put32(fat + 4 * 9, 0xFFFFFFFE);
  const size_t dir = 1024;
  const std::u16string root = u"Root Entry", stream = u"WordDocument";
  for (size_t k = 0; k < root.size(); ++k) put16(dir + 2 * k, root[k]);
  put16(dir + 0x40, static_cast<uint32_t>((root.size() + 1) * 2));
  file[dir + 0x42] = 5;
  put32(dir + 0x74, 0xFFFFFFFE);
  for (size_t k = 0; k < stream.size(); ++k) put16(dir + 128 + 2 * k, stream[k]);
  put16(dir + 128 + 0x40, static_cast<uint32_t>((stream.size() + 1) * 2));
  file[dir + 128 + 0x42] = 2;
  put32(dir + 128 + 0x74, 2);
  put32(dir + 128 + 0x78, 4096);
  put16(1536, ident);
  put16(1538, nFib);
  return file;
}

// The same compound file with its stream under another name.
std::string OtherCompoundFile() {
  std::string file = CompoundWordFile(0xA5EC, 193);
  file[1024 + 128] = 'X';
  return file;
}

TEST(FormatDetection, WordBinaryDocuments) {
  TTempFolders folders;
  struct {
    std::string Bytes;
    TDocFormat Expected;
  } cases[] = {
      {CompoundWordFile(0xA5EC, 193), dfDoc},
      {CompoundWordFile(0xA5DC, 101), dfDoc},
      {CompoundWordFile(0xA5EC, 100), dfPlainText},  // very old versions are not read
      {CompoundWordFile(0x1234, 193), dfPlainText},
      {CompoundWordFile(0xA5EC, 193).substr(0, 512 * 4), dfRefused},  // cut inside the FIB: damaged
      {OtherCompoundFile(), dfPlainText},                             // a whole compound file of another kind
  };
  // Damaged tables: chains that loop, counts and sector numbers far past
  // the data.  Detection ends; the FIB is found only where its sectors can
  // still be reached.
  auto damaged = [](size_t at, uint32_t value) {
    std::string file = CompoundWordFile(0xA5EC, 193);
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<char>(value >> (8 * k) & 0xFF);
    return file;
  };
  // A file damaged where the FIB cannot be reached is refused, never read
  // as text.
  const std::pair<std::string, TDocFormat> hostile[] = {
      {damaged(512 + 4 * 1, 1), dfDoc},               // the directory chain points at itself
      {damaged(512 + 4 * 2, 2), dfRefused},           // so does the stream's
      {damaged(0x2C, 0xFFFFFFF0), dfDoc},             // a huge table count
      {damaged(0x30, 0x7FFFFFFF), dfRefused},         // the directory far past the end
      {damaged(1024 + 128 + 0x74, 5000), dfRefused},  // the stream far past the end
      {damaged(0x1E, 30), dfRefused},                 // a sector size shift out of range
  };
  for (const auto& [bytes, expected] : hostile) {
    const std::string path = folders.Path("damaged.doc");
    WriteFileBytes(path, bytes);
    EXPECT_EQ(DetectFileFormat(path), expected);
  }
  for (const auto& c : cases) {
    const std::string path = folders.Path("word.doc");
    WriteFileBytes(path, c.Bytes);
    EXPECT_EQ(DetectFileFormat(path), c.Expected);
    EXPECT_EQ(ReadFileBytes(path), c.Bytes);
  }
}

TEST(FormatDetection, CheckingAGivenFormat) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext rtf(doc, "{\\rtf1 x}");
  EXPECT_TRUE(CheckDocumentFormat(dfRtf, rtf));
  EXPECT_FALSE(CheckDocumentFormat(dfWri, rtf));
  EXPECT_TRUE(CheckDocumentFormat(dfPlainText, rtf));
  EXPECT_TRUE(CheckDocumentFormat(dfDetect, rtf));
  // The zip tests need the file: a memory block is never DOCX.
  TReaderContext zip(doc, TTestZip().Add("[Content_Types].xml", kDocxTypes).Bytes());
  EXPECT_FALSE(CheckDocumentFormat(dfDocx, zip));
}

}  // namespace

}  // namespace formatdetectiontest
