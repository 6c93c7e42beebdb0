// What the clipboard and the paste code need of the layers above the
// editing layer: reading outside content into a carrier document through
// the open pipeline (RTF, plain text, HTML and files of any format) and
// writing a range of a document in a clipboard format through the save
// pipeline.  The filters register the implementation at start-up; until
// then nothing is read and nothing is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"

class TDoc;

// Formats of a read or a write (the document formats of the pipelines).
constexpr int32_t cdRtf = 0, cdText = 6, cdDetect = 7, cdHtml = 0xF000;

struct TClipReadRequest {
  int32_t Format = cdRtf;
  // A memory block, or (FromFile) the file named by FileName.
  std::string_view Data;
  bool FromFile = false;
  std::string FileName;
  // What the paste target lends an HTML read.
  TCharFormat BaseFormat{};
  int32_t TextWidth = 12240;
  int32_t TextHeight = 15840;
  bool NoTables = false;
  bool HeaderFooter = false;
  // The bookmark names of the paste target: a bookmark of the content that
  // bears one of them is renamed.
  std::vector<std::u16string> ReservedBookmarkNames;
};

struct TClipReadResult {
  int32_t ParCount = 0;
  int32_t FormatUsed = -1;
  // What the content says of itself (RTF of this program).
  bool ShapeSelection = false;
  int32_t TableSelectionKind = 255;
};

class TClipDocumentIo {
 public:
  virtual ~TClipDocumentIo() = default;
  // Fills the carrier (a fresh headless document); false when nothing was
  // read.
  virtual bool Read(TDoc& carrier, const TClipReadRequest& request, TClipReadResult& result) = 0;
  // The bytes of the range in the format: RTF (with the table selection
  // type when it is 0 or more), UTF-16 plain text with CR LF breaks, or the
  // HTML page with its fragment markers (picture files go into the
  // folder given); empty when nothing was written.
  virtual std::string Write(TDoc& doc, const TTextRange& range, int32_t format, int32_t tableSelectionType,
                            const std::string& htmlFolder) = 0;
};

// Nil puts the default back (reads nothing, writes nothing).
void SetClipDocumentIo(TClipDocumentIo* io);
TClipDocumentIo& ClipDocumentIo();
