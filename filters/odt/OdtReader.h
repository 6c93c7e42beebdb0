// The OpenDocument text reader: reads "content.xml", "styles.xml",
// "settings.xml" and "meta.xml" of an OpenDocument text package into the
// document of a load.  Text with its character and paragraph formats,
// named and automatic styles, sections with their page layouts, columns,
// headers and footers, footnotes and endnotes, fields, bookmarks and
// hyperlinks are built in the document; tables of the main text are read
// as tables (column widths, spans, header rows, cell borders and
// backgrounds), tables nested in them and tables of other stories as their
// cells' paragraphs.  Lists and pictures are read into the structures below and
// handed to the sinks that the lists and shapes subsystems register.
//
// Outside input: members are read through the zip reader (names that are
// absolute or step outside the package are never listed), each XML member
// at most OdtMaxMemberSize bytes; elements nest at most XmlMaxDepth deep;
// expanded spaces, pictures and their sizes are limited.  Whatever the
// reader does not know it skips.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"

class TDoc;
class TReaderContext;

// The largest XML member the reader unpacks.
constexpr uint64_t OdtMaxMemberSize = uint64_t(256) << 20;
// The largest picture member it extracts, and how many pictures it takes.
constexpr uint64_t OdtMaxPictureSize = uint64_t(64) << 20;
constexpr int32_t OdtMaxPictures = 4096;
// Spaces that "text:s" elements may add in one document, all told (beyond
// it each gives one space).
constexpr int64_t OdtMaxExpandedSpaces = int64_t(1) << 22;

// Reads the context's package into its document.  True when the document
// was read; a package that could be read only in part still gives true and
// sets context.Incomplete with the reason in context.Error (the open
// pipeline then warns the user and keeps the original file from being
// overwritten unknowingly).  False only when the input is no zip archive.
[[nodiscard]] bool ReadOdt(TReaderContext& context);

// ---- Lists

// One level of a list definition.
struct TOdtListLevel {
  bool Defined = false;
  // Word's numbering types: 0 decimal, 1 upper Roman, 2 lower Roman, 3
  // upper letters, 4 lower letters, 23 bullet, 255 none.
  int32_t NumberingType = 255;
  // The label: literal text with the placeholders of levels 0 to 8 as the
  // characters 0 to 8.
  std::u16string LevelText;
  int32_t StartAt = 1;
  // Formats of the label and of the paragraph (indents), undefined where
  // the file says nothing.
  TCharFormat CharFormat;
  TParFormat ParFormat;
  uint8_t FollowChar = 0;  // 0 tab, 1 space, 2 nothing
  uint8_t LabelAlign = 0;  // 0 left, 1 centre, 2 right
  bool OlderPositionMode = false;
  // A picture bullet: the temporary file it was extracted to (deleted when
  // the reader ends) and its label size in half-points.
  std::string PictureFile;
  // The height the file shows the picture at ("fo:height" of the level's
  // properties), twips; 0 when it gives none.
  int32_t PictureHeight = 0;
};

// A list read from the file.
struct TOdtList {
  std::u16string Id;         // "xml:id"
  std::u16string StyleName;  // the list style's name
  std::array<TOdtListLevel, 9> Levels;
  // The handle the list sink gave (0: none), stored in ppList.
  int32_t Handle = 0;
};

// The lists subsystem makes a document list from each list read and
// returns its handle; until one is registered paragraphs keep no list
// (their indents are applied all the same).
class TOdtListSink {
 public:
  virtual ~TOdtListSink() = default;
  virtual int32_t AddList(TDoc& doc, const TOdtList& list) = 0;
};
void SetOdtListSink(TOdtListSink* sink);

// ---- Pictures

// A picture of a frame: the temporary file its member was extracted to
// (deleted when the reader ends) and the frame's size; a frame anchored to
// its paragraph, a character or the page floats, with the wrap and place
// its graphic style gives (in the terms of TShapeProps).
struct TOdtPicture {
  std::string File;
  int32_t WidthTwips = 0;
  int32_t HeightTwips = 0;
  bool Floating = false;
  bool InHeaderFooter = false;
  int32_t WrapKind = 0, WrapSide = 0;
  bool BehindText = false;
  // Alignment (0 by the offset, else 1 left/top, 2 centre, 3 right/bottom)
  // and what the place counts from (horizontally 0 margin, 1 page, 2 column,
  // 3 character; vertically 0 margin, 1 page, 2 paragraph, 3 line).
  int32_t AlignH = 0, AlignV = 0, RelativeH = 2, RelativeV = 2;
  int32_t Left = 0, Top = 0;  // twips
  // The distances the text keeps, twips.
  int32_t DistLeft = 0, DistTop = 0, DistRight = 0, DistBottom = 0;
};

// The shapes subsystem loads the picture and appends an inline object code
// holding it to the context's current paragraph, scaled to the frame (100
// times frame size over natural size, limited to 1..1000 percent); until
// one is registered pictures are dropped.
class TOdtPictureInserter {
 public:
  virtual ~TOdtPictureInserter() = default;
  virtual void InsertPicture(TReaderContext& context, const TOdtPicture& picture) = 0;
};
void SetOdtPictureInserter(TOdtPictureInserter* inserter);

// The extension a temporary file for a package member gets: the member
// name's extension when it is 1 to 8 ASCII letters or digits (in lower
// case), else ".bin".  Nothing else of the member name reaches a file name.
std::string OdtTempExtension(std::string_view memberName);
