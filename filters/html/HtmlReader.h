// The HTML reader: clipboard "HTML Format" data (a header of key lines
// such as "StartHTML:" and "SourceURL:", then the page) and HTML files
// become a document with text, character formats from tags and CSS,
// headings, lists, tables, links, bookmarks and pictures.
//
// The reader builds the tree of HtmlTree.h, collects the page's style
// sheet, works out the CSS properties of every element (defaults of the
// tag, matching style-sheet rules, HTML attributes, the inline style) and
// writes paragraphs, runs, table rows, lists and fields into the reader
// context's document.  Pictures and horizontal lines go to the sink below,
// which the shapes layer registers; until then they are left out.
//
// Safety: pictures are read from "data:" addresses, from local files only
// through host-less "file:" addresses (or the folder of the file being
// read), and from the web only over http or https, only when the loading
// option allows it, through the registered fetcher with a size and time
// limit; a fetched picture's temporary file gets a sanitised extension.
// Links keep only http, https, mailto and ftp addresses and "#" targets.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/formats/FormatRecords.h"

class TReaderContext;

// Reads the context's input: with the clipboard header when the data
// begins with "Version:", else (a file) the whole input as a page.  True
// when the reader ran to the end; clipboard data without "StartHTML:" (or
// with an offset outside the data) gives an empty document and true.  With
// the document opened for its properties only nothing is read.
[[nodiscard]] bool ReadHtml(TReaderContext& context);

// ---- What a paste target lends the reader (the editing layer sets it
// around a paste; nil: no target).
struct THtmlPasteTarget {
  TCharFormat BaseFormat{};   // font, size and language the page's text starts from
  int32_t TextWidth = 12240;  // twips available at the caret
  int32_t TextHeight = 15840;
  bool NoTables = false;      // the target takes no tables
  bool HeaderFooter = false;  // the target is a header or footer
  // Pasted data never makes the reader open local files (its addresses and
  // its "SourceURL:" base are the source program's, not ours).
  bool NoLocalFiles = false;
};
void SetHtmlPasteTarget(const THtmlPasteTarget* target);

// ---- Lists
constexpr int HtmlListLevels = 9;
constexpr int32_t HtmlNumberBullet = 23, HtmlNumberNone = 255;
struct THtmlListLevel {
  int32_t NumberType = INT32_MIN;  // the model's number types; INT32_MIN undefined
  std::u16string LevelText;        // a unit below 9 is the placeholder of that level's number
  std::u16string Font;             // the bullet's font, empty for numbers
  int32_t LeftIndent = 0;          // twips
  int32_t FirstIndent = 0;
};
struct THtmlList {
  THtmlListLevel Levels[HtmlListLevels];
};
class THtmlListSink {
 public:
  virtual ~THtmlListSink() = default;
  // A new list of the document: the handle paragraphs carry (0: none).
  virtual int32_t NewList(TReaderContext& context) = 0;
  // The list's levels once the page is read.
  virtual void DefineList(TReaderContext& context, int32_t handle, const THtmlList& list) = 0;
};
// Nil (the default): the reader makes the document's own list definitions
// (TAutoList).
void SetHtmlListSink(THtmlListSink* sink);

// ---- Pictures and horizontal lines
struct THtmlPicture {
  std::string Data;   // the picture file's bytes
  uint8_t Float = 0;  // 0 inline, 1 floating at the left, 3 at the right
  // The requested width and height: a length in twips, or a percentage of
  // the picture's own size (negative), or INT32_MIN for none.
  int32_t Width = INT32_MIN;
  int32_t Height = INT32_MIN;
  int32_t TextWidth = 12240;  // the area the picture must fit in, twips
  int32_t TextHeight = 15840;
};
// The horizontal and vertical scale (percent) of a picture of its own size
// (twips) as the page asks for it: a requested length as a percentage of
// the own size, one missing taking the other's value, both 100 without
// any; a picture larger than the text area is scaled down keeping its
// aspect, each scale at least 5.
void ComputeHtmlPictureScale(const THtmlPicture& picture, int32_t ownWidth, int32_t ownHeight, int32_t& scaleX,
                             int32_t& scaleY);
struct THtmlRule {
  uint32_t FillColor = 0x808080;
  int32_t WidthPercent = 1000;  // tenths of a percent; 0 when Width holds a length
  int32_t Width = 0;            // twips
  int32_t Height = 0;           // twips, 0 the default
  uint8_t Align = 1;            // 0 left, 1 centred, 2 right
};
class THtmlObjectSink {
 public:
  virtual ~THtmlObjectSink() = default;
  // Writes the picture at the end of the context's current paragraph (an
  // inline object, or a floating shape with its anchor); false when the
  // data is not a picture.
  virtual bool InsertPicture(TReaderContext& context, const THtmlPicture& picture) = 0;
  virtual void InsertHorizontalLine(TReaderContext& context, const THtmlRule& rule) = 0;
};
// Nil: pictures and horizontal lines are left out.  The filters register
// the document model's sink (HtmlObjects.h).
void SetHtmlObjectSink(THtmlObjectSink* sink);
THtmlObjectSink* GetHtmlObjectSink();

// ---- Pictures from the web
constexpr size_t HtmlMaxPictureBytes = size_t(32) << 20;
constexpr int32_t HtmlFetchTimeoutMs = 15000;
class THtmlWebFetcher {
 public:
  virtual ~THtmlWebFetcher() = default;
  // Fetches an http or https address into the target file, at most
  // maxBytes and within timeoutMs; false (and no file content to trust)
  // otherwise.
  virtual bool Fetch(const std::string& url, const std::string& targetPath, size_t maxBytes, int32_t timeoutMs) = 0;
};
// Nil: nothing is fetched from the web.
void SetHtmlWebFetcher(THtmlWebFetcher* fetcher);
// The bit of the "LoadSave" flags that lets pages fetch pictures from the
// web.
constexpr uint32_t LoadSaveWebPictures = 0x200;

// The extension a temporary picture file gets for an address: its path's
// extension when it is one to five ASCII letters or digits (lower case,
// with the dot), else ".tmp".
std::string SanitizedPictureExtension(std::string_view path);
// The link target kept for an address (after resolving it against the
// page's address): the address when its scheme is http, https, mailto or
// ftp, "" for every other scheme.  A "#" target is kept by the caller.
std::string AllowedLinkAddress(const std::string& address, const std::string& baseUrl);
