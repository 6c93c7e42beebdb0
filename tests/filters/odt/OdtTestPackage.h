// OpenDocument text packages made by the tests, and loading them through
// the open pipeline.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "filters/registry/FilterReaders.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

// The parts of a package; empty parts are left out of it.
struct TOdtTestPackage {
  // What goes inside "office:text", and inside "office:automatic-styles" of
  // content.xml.
  std::string Body;
  std::string AutomaticStyles;
  // Inside "office:styles", "office:automatic-styles" and
  // "office:master-styles" of styles.xml; no styles.xml when all are empty.
  std::string Styles;
  std::string StylesAutomatic;
  std::string MasterStyles;
  // Goes into both content.xml and styles.xml, and once into the flat file. Font faces alone do
  // not bring a styles.xml into the package.
  std::string FontFaces;
  std::string Settings;  // the whole member
  std::string Meta;      // inside "office:meta"
  // Member name and data, added as they stand after the fixed parts. FlatXml does not use them,
  // nor Settings, Meta or WithContent.
  std::vector<std::pair<std::string, std::string>> Extra;
  // When false, Bytes writes no content.xml, so Body and AutomaticStyles go nowhere. A test can
  // then put its own content.xml in Extra.
  bool WithContent = true;

  // Starts with a space so that it can follow an element name directly. Fragments may use these
  // prefixes without declaring them; Settings is written without this wrapper and has to declare
  // its own.
  static constexpr const char* kNamespaces =
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
      " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
      " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
      " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
      " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"";

  // The fragments are pasted in unescaped, so a caller must write "&amp;" for an ampersand in
  // text. A Body of "<text:p>A</text:p>" ends up as the only child of "office:text".
  std::string ContentXml() const {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content") + kNamespaces +
           "><office:font-face-decls>" + FontFaces + "</office:font-face-decls><office:automatic-styles>" +
           AutomaticStyles + "</office:automatic-styles><office:body><office:text>" + Body +
           "</office:text></office:body></office:document-content>";
  }
  std::string StylesXml() const {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles") + kNamespaces +
           "><office:font-face-decls>" + FontFaces + "</office:font-face-decls><office:styles>" + Styles +
           "</office:styles><office:automatic-styles>" + StylesAutomatic +
           "</office:automatic-styles><office:master-styles>" + MasterStyles +
           "</office:master-styles></office:document-styles>";
  }
  // The same document as one flat XML file (".fodt"), for LibreOffice to
  // turn into a package of its own making.  The automatic styles of both
  // parts share one element there.
  std::string FlatXml() const {
    // StylesAutomatic comes before AutomaticStyles in the shared element, so a style name used in
    // both, harmless across two package parts, would appear twice here.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document") + kNamespaces +
           " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:font-face-decls>" +
           FontFaces + "</office:font-face-decls><office:styles>" + Styles +
           "</office:styles><office:automatic-styles>" + StylesAutomatic + AutomaticStyles +
           "</office:automatic-styles><office:master-styles>" + MasterStyles +
           "</office:master-styles><office:body><office:text>" + Body +
           "</office:text></office:body></office:document>";
  }
  std::string Bytes() const {
    TTestZip zip;
    // OpenDocument expects this member first in the archive and uncompressed, so it has to stay
    // ahead of the other Add calls.
    zip.Add("mimetype", "application/vnd.oasis.opendocument.text", false);
    if (WithContent) zip.Add("content.xml", ContentXml());
    if (!Styles.empty() || !StylesAutomatic.empty() || !MasterStyles.empty()) zip.Add("styles.xml", StylesXml());
    if (!Settings.empty()) zip.Add("settings.xml", Settings);
    if (!Meta.empty())
      zip.Add("meta.xml", std::string("<office:document-meta") + kNamespaces + "><office:meta>" + Meta +
                              "</office:meta></office:document-meta>");
    for (const auto& [name, data] : Extra) zip.Add(name, data);
    return zip.Bytes();
  }
};

// A document loaded from a file through the open pipeline, without
// questions.
struct TOdtLoad {
  // Created by the member initializer, before either constructor body runs, because LoadFile
  // dereferences it.
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  bool Loaded = false;
  // Texts of the message boxes in the order the script lists them, collected whether or not the
  // load succeeded.
  std::vector<std::string> Messages;

  // The bytes are written out unchecked, so a test can pass a damaged package; another name gives
  // the file a different extension.
  TOdtLoad(const TTempFolders& tmp, const std::string& bytes, const std::string& name = "test.odt") {
    const std::string path = tmp.Path(name);
    WriteFileBytes(path, bytes);
    LoadFile(path);
  }
  explicit TOdtLoad(const std::string& path) { LoadFile(path); }

  // Both constructors end here. A further call would load into the same Doc, overwrite Loaded and
  // append to Messages.
  void LoadFile(const std::string& path) {
    RegisterFilterReaders();
    // The script is one shared instance, so Begin and End must enclose the load and two loads
    // should not overlap.
    TMessageBoxScript::Instance().Begin();
    TDocFiles& files = DocFiles(*Doc);
    // These flags belong to the document's own TDocFiles, not to the options, and must be set
    // before LoadDocument runs.
    files.NoSharingQuestion = true;
    files.NoFormatQuestion = true;
    files.WholeDocument = true;
    TDocOpeningOptions options;
    options.FileName = path;
    Loaded = files.LoadDocument(options);
    // Copied before End, so Messages does not depend on what the script keeps afterwards.
    for (const auto& shown : TMessageBoxScript::Instance().Shown()) Messages.push_back(shown.Text);
    TMessageBoxScript::Instance().End();
  }
};
