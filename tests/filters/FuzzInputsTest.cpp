// The RTF, XML, OpenDocument, DOCX, HTML, Word binary, Windows Write and clipboard fuzz targets' seed files and every
// input that once crashed one of those readers, replayed as the targets run them: each reads, or fails with the
// reader's own errors, never with a crash or another error.  The seeds are sound and must read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/Document.h"
#include "filters/odt/OdtModelSinks.h"
#include "filters/odt/OdtReader.h"
#include "filters/docx/DocxPictures.h"
#include "filters/docx/DocxReader.h"
#include "filters/html/HtmlObjects.h"
#include "filters/html/HtmlReader.h"
#include "filters/doc/WordReader.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"
#include "filters/xml/XML.h"
#include "platform/system/Clipboard.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/Constant.h"
#include "filters/registry/FilterReaders.h"
#include "tests/support/ClipboardFuzzInput.h"
#include "tests/support/OdtFuzzPackage.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace fs = std::filesystem;

namespace {

bool ReplayRtf(const std::string& bytes) {
  // As the target: the field names known, the field index walked.
  static const bool constants = (InitConstants(1024, 96, 1024), true);
  (void)constants;
  TDoc doc;
  TReaderContext context(doc, bytes);
  const bool read = ReadRtf(context);
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    TTextRange range;
    doc.GetFieldRange(doc.GetField(i), range);
  }
  return read;
}

bool ReplayXml(const std::string& bytes) {
  CreateXmlAttributeStore();
  bool read = false;
  try {
    TXML* root = ParseXml(bytes);
    if (root) {
      std::string written;
      WriteXmlTree(root, written);
      ReleaseXmlTree(root);
    }
    read = true;
  } catch (const EBadInput&) {
  }
  FreeXmlAttributeStore();
  return read;
}

// A package read in part still reads: only a package that is no zip
// archive fails.
bool ReplayOdt(const std::string& bytes) {
  TDoc doc;
  TReaderContext context(doc, OdtFuzzPackage(bytes));
  return ReadOdt(context);
}

// As the DOCX fuzz target: a zip is the package, any other input the
// package's parts in text form, separated by lines "--part--".
bool ReplayDocx(const std::string& bytes) {
  std::string package = bytes;
  if (bytes.rfind("PK\x03\x04", 0) != 0) {
    static const char* const kParts[] = {"document", "styles", "numbering", "footnotes", "header1"};
    static const char* const kTypes[] = {"document.main+xml", "styles+xml", "numbering+xml", "footnotes+xml",
                                         "header+xml"};
    TTestZip zip;
    std::string types = "<Types>", rels = "<Relationships>";
    size_t start = 0;
    for (int i = 0; i < 5 && start <= bytes.size(); ++i) {
      size_t end = bytes.find("\n--part--\n", start);
      if (end == std::string::npos) end = bytes.size();
      const std::string name = std::string(kParts[i]) + ".xml";
      zip.Add("word/" + name, bytes.substr(start, end - start), false);
      types += "<Override PartName=\"/word/" + name +
               "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." + kTypes[i] + "\"/>";
      rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Target=\"" + name + "\"/>";
      start = end + 10;
    }
    zip.Add("[Content_Types].xml", types + "</Types>", false);
    zip.Add("word/_rels/document.xml.rels", rels + "</Relationships>", false);
    package = zip.Bytes();
  }
  TDoc doc;
  TReaderContext context(doc, package);
  return ReadDocx(context);
}

// As the target does: the bytes as clipboard data, and as a page when they
// carry no header.
bool ReplayHtml(const std::string& bytes) {
  bool read = true;
  for (const std::string& data : {bytes, HtmlFormatFromHtml(bytes)}) {
    TDoc doc;
    TReaderContext context(doc, data);
    read = ReadHtml(context) && read;
    if (bytes.compare(0, 8, "Version:") == 0) break;
  }
  return read;
}

// An encrypted document tells the user; the script answers.
bool ReplayDoc(const std::string& bytes) {
  TDoc doc;
  TReaderContext context(doc, bytes);
  TMessageBoxScript::Instance().Begin();
  const bool read = ReadWordDoc(context);
  TMessageBoxScript::Instance().End();
  return read;
}

bool ReplayWri(const std::string& bytes) {
  TDoc doc;
  TReaderContext context(doc, bytes);
  (void)IsWriDocument(bytes);
  return ReadWri(context, false);
}

// Pictures, lines and lists go to the document model, as in the program
// and the fuzz targets.
void RegisterModelSinks() {
  RegisterDocxPictures();
  RegisterHtmlObjects();
  RegisterOdtModelSinks();
  RegisterWriPictures();
}

// As the target: the items pasted as a drop's data into a new document.
bool ReplayClipboard(const std::string& bytes) {
  RegisterFilterReaders();
  return PasteClipboardFuzzInput(bytes);
}

struct TReader {
  const char* Name;
  bool (*Replay)(const std::string& bytes);
};
const TReader kReaders[] = {
    {"rtf", ReplayRtf},   {"xml", ReplayXml}, {"odt", ReplayOdt}, {"docx", ReplayDocx},
    {"html", ReplayHtml}, {"doc", ReplayDoc}, {"wri", ReplayWri}, {"clipboard", ReplayClipboard}};

TEST(FuzzInputs, EverySeedReads) {
  RegisterModelSinks();
  for (const TReader& r : kReaders) {
    const std::vector<std::string> seeds = FilesInFolder(SourceDir() + "/tools/fuzz/seeds/" + r.Name);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << r.Name;
    for (const std::string& f : seeds) {
      bool read = false;
      EXPECT_NO_THROW(read = r.Replay(ReadFileBytes(f))) << f;
      EXPECT_TRUE(read) << f;
    }
  }
}

TEST(FuzzInputs, InputsThatOnceCrashedAReaderReadOrFailCleanly) {
  RegisterModelSinks();
  for (const TReader& r : kReaders)
    for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/" + r.Name))
      EXPECT_NO_THROW(r.Replay(ReadFileBytes(f))) << f;
}

}  // namespace
