// The RTF, XML, OpenDocument, DOCX, HTML, Word binary, Windows Write and clipboard fuzz targets' seed files and every
// input that once crashed one of those readers, replayed as the targets run them: each reads, or fails with the
// reader's own errors, never with a crash or another error.  The seeds are sound and must read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/PostLoad.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/managers/FontManager.h"
#include "filters/doc/WordReader.h"
#include "filters/docx/DocxPictures.h"
#include "filters/docx/DocxReader.h"
#include "filters/html/HtmlObjects.h"
#include "filters/html/HtmlReader.h"
#include "filters/odt/OdtModelSinks.h"
#include "filters/odt/OdtReader.h"
#include "filters/registry/FilterReaders.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"
#include "filters/xml/XML.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/Constant.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ClipboardFuzzInput.h"
#include "tests/support/OdtFuzzPackage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace fs = std::filesystem;

namespace {

// What a test does with each document read (nothing unless set).
std::function<void(TReaderContext&, TDocFormat)>& AfterRead() {
  static std::function<void(TReaderContext&, TDocFormat)> after;
  return after;
}

bool Finish(TReaderContext& context, TDocFormat format, bool read) {
  if (read && AfterRead()) AfterRead()(context, format);
  return read;
}

bool ReplayRtf(const std::string& bytes) {
  // As the target: the field names known, the field index walked.
  static const bool constants = (InitConstants(1024, 96, 1024), true);
  (void)constants;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, bytes);
  const bool read = ReadRtf(context);
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TTextRange range;
    DocFields(doc).GetFieldRange(DocFields(doc).GetField(i), range);
  }
  return Finish(context, dfRtf, read);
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
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, OdtFuzzPackage(bytes));
  return Finish(context, dfOdt, ReadOdt(context));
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
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, package);
  return Finish(context, dfDocx, ReadDocx(context));
}

// As the target does: the bytes as clipboard data, and as a page when they
// carry no header.
bool ReplayHtml(const std::string& bytes) {
  bool read = true;
  for (const std::string& data : {bytes, HtmlFormatFromHtml(bytes)}) {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TReaderContext context(doc, data);
    read = Finish(context, dfHtml, ReadHtml(context)) && read;
    if (bytes.compare(0, 8, "Version:") == 0) break;
  }
  return read;
}

// An encrypted document tells the user; the script answers.
bool ReplayDoc(const std::string& bytes) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, bytes);
  TMessageBoxScript::Instance().Begin();
  const bool read = ReadWordDoc(context);
  TMessageBoxScript::Instance().End();
  return Finish(context, dfDoc, read);
}

bool ReplayWri(const std::string& bytes) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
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

// Every seed and every input that once crashed a reader, brought to the
// normal form of an opened document, passes the model check (mended where
// needed) and lays out.
TEST(FuzzInputs, EveryReadDocumentPassesTheModelCheckAndLaysOut) {
  RegisterModelSinks();
  TFontManager fonts;  // the layout measures text
  std::string current;
  AfterRead() = [&current](TReaderContext& context, TDocFormat format) {
    DocFiles(context.Doc).WholeDocument = true;
    NormalizeAfterLoad(context, format);
    TModelCheckOptions repair;
    repair.Repair = true;
    const TModelCheckReport mended = CheckDocumentModel(context.Doc, repair);
    EXPECT_TRUE(mended.Sound()) << current << ": " << mended.Describe();
    EXPECT_TRUE(CheckDocumentModel(context.Doc).Sound()) << current;
    // The layout places the whole document and ends.  (The replay reads
    // the field positions before the clean-up removes the empty last
    // paragraph: notes behind it were once sought at stale places and
    // never placed.)
    Paginate(context.Doc, 0, 2000);
    EXPECT_LT(GetPageCount(context.Doc), 2000) << current;
    EXPECT_TRUE(IsPaginationComplete(context.Doc)) << current;
  };
  for (const TReader& r : kReaders) {
    if (r.Replay == ReplayXml || r.Replay == ReplayClipboard) continue;
    for (const char* folder : {"/tools/fuzz/seeds/", "/tools/fuzz/crashes/"})
      for (const std::string& f : FilesInFolder(SourceDir() + folder + r.Name)) {
        current = f;
        EXPECT_NO_THROW(r.Replay(ReadFileBytes(f))) << f;
      }
  }
  AfterRead() = nullptr;
}

}  // namespace
