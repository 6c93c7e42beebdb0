// The DOCX reader: an Office Open XML word-processing package (a document
// or a template) read through the open pipeline into the document being
// loaded.  The package's parts are found through "[Content_Types].xml" and
// the relationships; settings, properties, numbering, styles, notes,
// headers and footers are read, then the body: paragraphs with their
// character and paragraph formats, tables, sections, fields, bookmarks,
// hyperlinks and pictures.  Unknown elements are walked into for their
// content; missing optional parts leave the defaults.
//
// Limits on outside input: every part and picture is unpacked only up to a
// size limit (a member that claims more is not read), elements nest at most
// as deep as the XML parser allows and are read to a fixed depth, a row takes at most 63 cells (the rest
// of its cells are read as paragraphs of its last cell), and no member name
// ever becomes part of a file path.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TReaderContext;

// The largest part (XML) and the largest picture member read.
constexpr uint64_t MaxDocxPartSize = uint64_t(64) << 20;
constexpr uint64_t MaxDocxPictureSize = uint64_t(64) << 20;
// The most parts parsed in one read (headers, footers and notes parts
// referenced by many sections are parsed once each).
constexpr int MaxDocxParts = 512;
// Elements nested deeper than this in the body, a note or a header are not
// read.
constexpr int MaxDocxElementDepth = 400;

// Reads the package of the context (the zip the format detection opened,
// else the context's file or input) into its document.  False when the
// package has no content types or no main part, or when reading stopped on
// an error (the context's Error then says why).
[[nodiscard]] bool ReadDocx(TReaderContext& context);

// A picture of the package, handed to the picture seam.
struct TDocxPicture {
  std::string Data;       // the member's bytes
  std::string Extension;  // of the member name, lower case, letters and digits only ("png"), may be empty
  bool Floating = false;
  // The size in the text (914400 per inch), 0 where not given: the inserter
  // scales the picture's natural size to it (1 to 1000 percent).
  int32_t WidthEmu = 0, HeightEmu = 0;
  bool LockAspectRatio = false;
  // Floating pictures.
  bool BehindText = false;
  bool LayoutInCell = false;
  int32_t StackingOrder = 0;
  uint8_t WrapKind = 2;            // 1 top and bottom, 2 square, 3 none, 4 tight, 5 through
  uint8_t WrapSide = 0;            // 1 both, 2 left, 3 right, 4 the larger side
  uint8_t AlignH = 0, AlignV = 0;  // 0: offset
  uint8_t RelativeH = 0, RelativeV = 0;
  int32_t Left = INT32_MIN, Top = INT32_MIN;                         // twips, INT32_MIN undefined
  int32_t DistLeft = 0, DistTop = 0, DistRight = 0, DistBottom = 0;  // EMU
  // The wrap polygon's points (21600 each way), at most MaxDocxWrapPoints.
  std::vector<std::pair<int32_t, int32_t>> WrapPolygon;
};
constexpr size_t MaxDocxWrapPoints = 4096;

// Where pictures go: an inserter makes a shape of the picture and returns
// its handle (0: none made); the reader writes it into the text (inline) or
// anchors it there (floating).  Without one pictures are dropped; the
// filters register the document model's (DocxPictures.h).
class TDocxPictureInserter {
 public:
  virtual ~TDocxPictureInserter() = default;
  virtual uint32_t InsertPicture(TReaderContext& context, const TDocxPicture& picture) = 0;
};
void SetDocxPictureInserter(TDocxPictureInserter* inserter);
TDocxPictureInserter* GetDocxPictureInserter();
