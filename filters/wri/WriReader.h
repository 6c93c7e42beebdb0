// The Windows Write reader: text, fonts, character properties (font, size,
// bold, italic, underline, superscript, subscript) and paragraph properties
// (alignment, indents, line spacing, tab stops) of a .wri document.
// Running heads and OLE objects are left out; picture paragraphs go to the
// picture seam of the reader context's document.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TReaderContext;

// True for a Write document: the identification words, a size that is a
// whole number of 128-byte pages, and a page count or, when that is left
// 0, tables that lie inside the file in their order.
bool IsWriDocument(std::string_view bytes);

// Reads the context's input into its document (the empty document's last
// paragraph receives the first text).  False when the file is damaged; the
// context's Error then says why.  With propertiesOnly nothing is read.
[[nodiscard]] bool ReadWri(TReaderContext& context, bool propertiesOnly);

// A metafile picture of a Write document, handed to the picture seam.
struct TWriPicture {
  int32_t MappingMode = 0;  // low 4 bits of the file's mapping mode
  int32_t ExtentX = 0, ExtentY = 0;
  int32_t WidthTwips = 0, HeightTwips = 0;
  int32_t ScaleX = 100, ScaleY = 100;  // percent
  std::string Data;                    // the metafile bytes
};

// Where pictures go: the shapes subsystem registers an inserter that adds
// an inline picture to the current paragraph; until then pictures are
// dropped (nothing is inserted for them).
class TWriPictureInserter {
 public:
  virtual ~TWriPictureInserter() = default;
  virtual void InsertPicture(TReaderContext& context, const TWriPicture& picture) = 0;
};
void SetWriPictureInserter(TWriPictureInserter* inserter);
