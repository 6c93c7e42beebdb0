// Small DOCX packages written by the tests with the in-memory zip writer,
// and reading them into a document.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "filters/docx/DocxReader.h"
#include "tests/support/TestZip.h"

namespace docxtest {

// Root binds this URI to the prefix w in every part it builds, so the XML fragments in the tests
// can write w:p or w:r without declaring anything themselves.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash because Bytes appends a short kind directly: "footer" becomes the full
// relationship type ending in /relationships/footer.
constexpr const char* kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Ends in a dot for the same reason: with "styles+xml" appended it is the whole content type of
// the styles part.
constexpr const char* kTypePrefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// One Relationship element of the main part. Type holds only the last word, such as "endnotes",
// since Bytes puts kRelTypes in front, and the strings go into the XML unescaped.
struct TRel {
  std::string Id, Type, Target;
  bool External = false;
};

// A package: the body (inside w:body) and the optional parts.  Each part
// that is not empty gets its content-type override and its relationship.
struct TDocxPackage {
  std::string Body;
  std::string Styles;                   // inside w:styles
  std::string Numbering;                // inside w:numbering
  std::string Settings;                 // inside w:settings
  std::string Footnotes;                // inside w:footnotes
  std::string Header;                   // inside w:hdr; relationship "rIdHdr", file word/header1.xml
  std::vector<TRel> Rels;               // more relationships of the main part
  std::vector<TTestZipMember> Members;  // more members
  // More content-type overrides: part name ("/word/x.xml") and the kind
  // after the WordprocessingML prefix ("styles+xml") or a whole content
  // type ("application/...").
  std::vector<std::pair<std::string, std::string>> Overrides;
  std::string MainType = "document.main+xml";  // "": no override for the main part
  // When false, [Content_Types].xml is left out of the package altogether, so MainType and
  // Overrides then have no effect on the bytes.
  bool ContentTypes = true;

  // Wraps a fragment in a complete part with the root element w:name. The fragment is pasted in as
  // it stands, so it must already be escaped XML and may use only the prefixes declared here or
  // ones it declares itself.
  static std::string Root(const std::string& name, const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:") + name + " xmlns:w=\"" +
           kW + "\" xmlns:r=\"" + kR +
           "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
           " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
           inner + "</w:" + name + ">";
  }

  // Collects the content types and the main part's relationships in two strings while the parts
  // are added. Both lists can be closed and stored only after the last part, override and
  // relationship has been appended.
  std::string Bytes() const {
    TTestZip zip;
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Keeps the three entries of a part in step: its override, its relationship and its zip
    // member. A part added through Members gets only the member, so a test must fill Overrides and
    // Rels for it as well.
    auto part = [&](const std::string& file, const std::string& kind, const std::string& relKind, const std::string& id,
                    const std::string& content) {
      types += "<Override PartName=\"/word/" + file + "\" ContentType=\"" + kTypePrefix + kind + "\"/>";
      rels += "<Relationship Id=\"" + id + "\" Type=\"" + kRelTypes + relKind + "\" Target=\"" + file + "\"/>";
      zip.Add("word/" + file, content);
    };
    if (!MainType.empty())
      types +=
          "<Override PartName=\"/word/document.xml\" ContentType=\"" + std::string(kTypePrefix) + MainType + "\"/>";
    if (!Styles.empty()) part("styles.xml", "styles+xml", "styles", "rIdStyles", Root("styles", Styles));
    if (!Numbering.empty()) part("numbering.xml", "numbering+xml", "numbering", "rIdNum", Root("numbering", Numbering));
    if (!Settings.empty()) part("settings.xml", "settings+xml", "settings", "rIdSet", Root("settings", Settings));
    if (!Footnotes.empty()) part("footnotes.xml", "footnotes+xml", "footnotes", "rIdFn", Root("footnotes", Footnotes));
    if (!Header.empty()) part("header1.xml", "header+xml", "header", "rIdHdr", Root("hdr", Header));
    // A kind that starts with "application/" is used unchanged, and another one gets the prefix.
    // "footer+xml" is therefore completed, while "application/xml" stays as it is.
    for (const auto& [name, kind] : Overrides)
      types += "<Override PartName=\"" + name + "\" ContentType=\"" +
               (kind.rfind("application/", 0) == 0 ? kind : kTypePrefix + kind) + "\"/>";
    for (const TRel& r : Rels)
      rels += "<Relationship Id=\"" + r.Id + "\" Type=\"" + kRelTypes + r.Type + "\" Target=\"" + r.Target + "\"" +
              (r.External ? " TargetMode=\"External\"" : "") + "/>";
    types += "</Types>";
    rels += "</Relationships>";
    if (ContentTypes) zip.Add("[Content_Types].xml", types);
    zip.Add("_rels/.rels",
            "<?xml version=\"1.0\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>");
    zip.Add("word/document.xml", Root("document", "<w:body>" + Body + "</w:body>"));
    zip.Add("word/_rels/document.xml.rels", rels);
    // Extra members come after the generated ones and are written as given, for instance the
    // relationships of a part other than the main one.
    for (const TTestZipMember& m : Members) zip.Add(m);
    return zip.Bytes();
  }
};

// Reads a package from memory the way the open pipeline runs the reader.
struct TDocxRead {
  // Doc has to exist before Context, which is built on a reference to it. Declaring Doc first also
  // means that Context is destroyed before the document it refers to.
  explicit TDocxRead(const std::string& bytes) : Doc(NewHeadlessDoc()) {
    Context = std::make_unique<TReaderContext>(*Doc, bytes);
    Ok = ReadDocx(*Context);
  }
  TDocPtr Doc;
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
};

// Builds a paragraph with a single run. The text must be escaped by the caller, empty properties
// leave their element out, and xml:space="preserve" keeps spaces at either end of the text.
inline std::string Par(const std::string& text, const std::string& pPr = "", const std::string& rPr = "") {
  return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + "<w:r>" +
         (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r></w:p>";
}

}  // namespace docxtest
