// Feeds the DOCX reader.  An input that begins like a zip archive is read as
// the package itself; any other input is a package in text form, its parts
// separated by lines "--part--" (document, styles, numbering, footnotes,
// header), so that the fuzzer mutates the XML instead of checksums.  The
// document the reader built is walked afterwards.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxPictures.h"
#include "filters/docx/DocxReader.h"
#include "foundation/core/Constant.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A zip of stored members.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out, directory;
  for (const auto& [name, data] : members) {
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::string fields;
    Put16(fields, 20);  // version
    Put16(fields, 0);   // flags
    Put16(fields, 0);   // stored
    Put32(fields, 0);   // time and date
    Put32(fields, crc);
    Put32(fields, static_cast<uint32_t>(data.size()));
    Put32(fields, static_cast<uint32_t>(data.size()));
    Put16(fields, static_cast<uint32_t>(name.size()));
    Put16(fields, 0);
    out += "PK\x03\x04" + fields + name + data;
    directory += "PK\x01\x02";
    Put16(directory, 20);
    directory += fields;
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += name;
  }
  const uint32_t start = static_cast<uint32_t>(out.size());
  out += directory;
  out += "PK\x05\x06";
  Put32(out, 0);
  Put16(out, static_cast<uint32_t>(members.size()));
  Put16(out, static_cast<uint32_t>(members.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, start);
  Put16(out, 0);
  return out;
}

std::string PackageFromText(std::string_view text) {
  static const char* const kParts[] = {"document", "styles", "numbering", "footnotes", "header1"};
  static const char* const kTypes[] = {"document.main+xml", "styles+xml", "numbering+xml", "footnotes+xml",
                                       "header+xml"};
  const std::string prefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  std::vector<std::pair<std::string, std::string>> members;
  std::string types = "<Types>", rels = "<Relationships>";
  size_t start = 0;
  for (int i = 0; i < 5 && start <= text.size(); ++i) {
    size_t end = text.find("\n--part--\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string name = std::string(kParts[i]) + ".xml";
    members.emplace_back("word/" + name, std::string(text.substr(start, end - start)));
    types += "<Override PartName=\"/word/" + name + "\" ContentType=\"" + prefix + kTypes[i] + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Target=\"" + name + "\"/>";
    start = end + 10;
  }
  members.emplace_back("[Content_Types].xml", types + "</Types>");
  members.emplace_back("word/_rels/document.xml.rels", rels + "</Relationships>");
  return StoredZip(members);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The field names, as the program has them from its start.
  static const bool initialised = [] {
    InitConstants(1024, 96, 1024);
    // Pictures become shapes, as in the program.
    RegisterDocxPictures();
    return true;
  }();
  (void)initialised;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string bytes =
      input.substr(0, 4) == std::string_view("PK\x03\x04", 4) ? std::string(input) : PackageFromText(input);
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, bytes);
  (void)ReadDocx(context);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    TParText text(par);
    (void)GetParEndChar(par);
  }
  return 0;
}
