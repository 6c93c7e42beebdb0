// Format detection on small files made by the test, both through
// DetectFileFormat and through the open pipeline.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/Document.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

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

std::vector<TDetectionCase> DetectionCases() {
  const std::string encrypted = std::string("987D Ttcad") + std::string(49, 'x');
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
      {"compound-file-without-word-stream",
       Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) + std::string(1016, '\0'), dfPlainText},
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
    TDoc doc;
    doc.WholeDocument = true;
    TDocOpeningOptions options;
    options.FileName = path;
    const bool read = doc.LoadDocument(options);
    EXPECT_EQ(options.Format, c.Expected);
    // Formats whose readers are not registered cannot be opened.
    const bool readable = c.Expected == dfRtf || c.Expected == dfPlainText;
    EXPECT_EQ(read, readable);
    if (read) EXPECT_EQ(doc.Format, c.Expected);
  }
}

TEST(FormatDetection, CheckingAGivenFormat) {
  TDoc doc;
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
