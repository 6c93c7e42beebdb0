// The options of one load (TDoc::LoadDocument): where the document comes
// from and in which format, and what the load gives back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/files/pipeline/DocFormats.h"

constexpr uint8_t osFile = 0;    // the file named by FileName
constexpr uint8_t osMemory = 1;  // the memory block Data, Size

struct TDocOpeningOptions {
  uint8_t Source = osFile;
  // The format to read; a value that asks for detection detects it.  On
  // return: the format used, or dfRefused.
  TDocFormat Format = dfDetect;
  // The full path of the file; for a memory block only the name used in
  // messages.
  std::string FileName;
  const uint8_t* Data = nullptr;
  int32_t Size = 0;
  // On success: the number of paragraphs read, less one when the final
  // paragraph mark was dropped.
  int32_t ParCount = 0;
  // On success: what the content says of itself (RTF of this program's
  // clipboard: a selection of floating shapes only, the table selection
  // type of the copy, 255 none).
  bool ShapeSelection = false;
  int32_t TableSelectionKind = 255;
  // Bookmark names the content must not bring along (those of the document
  // it is pasted into): a bookmark of such a name is renamed.
  std::vector<std::u16string> ReservedBookmarkNames;
};

// Options for reading a memory block: source 1, format RTF.
void InitMemoryOpeningOptions(TDocOpeningOptions& options, const void* data, int32_t size,
                              const std::string& name = std::string());
