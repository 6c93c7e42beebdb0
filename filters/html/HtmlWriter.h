// The HTML writer: a document as one HTML 5 page in UTF-8, or, for the
// clipboard, as a fragment between the "StartFragment" and "EndFragment"
// comments.  It writes the main text, then the footnotes and endnotes;
// paragraph and character formats as inline CSS against one common p rule;
// list labels as text; tables as HTML tables; pictures and horizontal
// rules as img and hr elements; characters of symbol fonts as small PNG
// pictures; links, bookmarks and notes as anchors.  Headers and footers
// are not written.
//
// Pictures go into a folder "<page name>_files" beside the page, each file
// created exclusively (an existing file is never overwritten); for a save
// to memory into a private temporary folder, referenced by file address.
// The units: HtmlWriter.cpp (page, paragraphs, runs, fields),
// HtmlFormatCss.cpp (formats as CSS, escaping), HtmlWriterObjects.cpp
// (tables, pictures, horizontal rules, symbol pictures).
#pragma once
#include <map>
#include <string>
#include <vector>

class TDoc;
class TShape;
class TWriterContext;

// Writes the context's document as HTML: 0 when written, 2 when an error
// stopped it.  A save whose flags hold sfFragment writes the clipboard
// fragment.
[[nodiscard]] int WriteHtml(TWriterContext& context);

// Registers the writer with the save pipeline for HTML (saving flag
// sfHtml).
void RegisterHtmlWriter();

// The address a link of the document points to in the page: a fragment
// ("#name") as it is; an address with the scheme http, https, mailto, ftp
// or file as it is; a web address without a scheme with "http://" in
// front, a mail address with "mailto:"; any other text without a scheme a file path, made absolute
// against the page's folder and then relative to the document's folder
// (when it has one).  An address with any other scheme ("javascript:",
// "data:", ...) gives an empty text: no link is written.
std::string HtmlLinkTarget(const std::string& address, const std::string& pageFolder,
                           const std::string& documentFolder);

// What a Save As Web Page lends the writer for one save: the page's own
// title, keywords and author (in place of the document's properties) and
// the image-name list: every picture of the page named in advance, its
// file created exclusively under that name (relative to the page's folder,
// "/" between folders).  A picture used more than once (a picture bullet)
// is written once.  Pictures only the writer finds (the characters of
// symbol fonts drawn as pictures, a shape the list missed) are named while
// the page is written, by the same rules, after the names given in
// advance, and added to the list.  A clipboard copy's page (a fragment)
// takes a setup too.
struct THtmlPageSetup {
  std::u16string Title, Keywords, Author;
  // The images folder relative to the page's folder: empty, or a folder
  // name with a trailing "/".
  std::string ImagesFolder;
  std::vector<std::string> Names;
  std::map<const TShape*, int32_t> ShapeNames;  // index into Names
  int32_t BackgroundName = -1;                  // the background picture's, -1 none
  // A clipboard copy's tick count (milliseconds, top bit clear), written in
  // front of every number so that the pictures of one copy never pass for
  // those of another; -1 for a page.
  int64_t ClipTick = -1;
  // The number the next name tries.
  int32_t NextNumber = 1;
};
// Lends a setup to the writer (null takes it back); the caller keeps it,
// and the writer adds the names it makes to its list.
void SetHtmlPageSetup(THtmlPageSetup* setup);
// Lends the writer a page setup for the life of the object.
class THtmlPageSetupScope {
 public:
  explicit THtmlPageSetupScope(THtmlPageSetup& setup) { SetHtmlPageSetup(&setup); }
  ~THtmlPageSetupScope() { SetHtmlPageSetup(nullptr); }
  THtmlPageSetupScope(const THtmlPageSetupScope&) = delete;
  THtmlPageSetupScope& operator=(const THtmlPageSetupScope&) = delete;
};

// Names the pictures of a page about to be written into pageFolder (with a
// trailing "/"): the background picture first (when its file exists), then
// for each paragraph of the main text, footnotes and endnotes the picture
// bullet of its list label, the floating shapes anchored in it and its
// inline pictures, each picture once.  Starts the list afresh (number 1);
// the setup's images folder and clip tick are kept.
void AssignWebImageNames(TDoc& doc, const std::string& pageFolder, const std::string& backgroundPicture,
                         THtmlPageSetup& setup);
// The next name of the list: the images folder, "Img" (interface text 283)
// with the clip tick (when there is one) and the running number as six
// digits, and the extension (with its dot); a name whose file already
// exists under pageFolder is skipped.  Adds it and gives its index.
int32_t NextWebImageName(THtmlPageSetup& setup, const std::string& pageFolder, const std::string& extension);
// The extension a shape's picture is written with: ".jpg" for JPEG, ".svg"
// for SVG, ".png" for every other kind (drawn as PNG).
std::string WebImageExtension(const TShape& shape);
// The images folder of a page kept apart from it: the page's file name
// without its extension in "%s_files/" (interface text 1831), with a
// trailing "/".
std::string WebImagesFolderOf(const std::string& page);
// True for a file name that AssignWebImageNames makes for a page ("Img",
// six digits, an extension of letters and digits).
bool IsWebImageName(const std::string& fileName);
