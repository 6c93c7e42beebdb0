// One paste request (TDoc::PasteData) and what the paste code shares: the
// paste modes, the carrier document that outside content is read into and
// the merge of a carrier into the target (InsertDocument).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/CommandIds.h"

class TDoc;
class TMemory;

// Source kinds.
constexpr uint8_t psClipboard = 0, psFile = 1, psRtfBlock = 2, psCharacter = 3;
// Options: insert at the caret and leave the selection out of every
// decision (drag and drop); the data is not one range of whole words.
constexpr uint8_t poAtCaret = 1, poNotWholeWords = 2;
// Paste modes: the paste commands' ids and the modes the paste chooses.
constexpr int32_t pmPaste = cmdPaste, pmPlainText = cmdPasteFirstMode, pmNewRows = cmdPasteAsNewRows,
                  pmNewColumns = cmdPasteAsNewColumns, pmCells = cmdPasteCells, pmCellContents = cmdPasteLastMode,
                  pmTableOntoCells = 3390, pmTextOntoCells = 3391, pmSeveralRanges = 3392, pmBlock = 3399;
// The most lines a block paste places line by line; longer content is
// pasted as a whole.
constexpr int32_t MaxBlockLines = 10000;
// The most cells a table row holds.
constexpr int32_t MaxCellsPerRow = 63;

struct TPasteData {
  uint8_t Source = psClipboard;
  uint8_t Options = 0;
  int32_t Mode = pmPaste;
  // The clipboard format to use; 0 automatic.
  uint32_t Format = 0;
  // psFile: the file and the format to load it in (above 6: detect).
  std::string FileName;
  int32_t FileFormat = 7;
  // psRtfBlock: the RTF (not owned).
  const TMemory* Memory = nullptr;
  // psCharacter: the character and its font (empty: the typing font).
  char16_t Character = 0;
  std::u16string FontName;
};

// Moves the content of the source (a headless document a reader filled)
// into the target: the used styles (mapped by name; missing ones added),
// lists, sections, shapes and the objects the reader made; gives back the
// main text's first mainParCount paragraphs with their separators and
// formats, then the text of the next paragraph alone.  Runs inside an open
// operation of the target.
void InsertDocument(TDoc& target, TDoc& source, int32_t mainParCount, TMemory& fragment);

// Picture kinds of TDoc::LoadPictureFile; pkDetect reads the file's first
// bytes.
constexpr uint8_t pfkBmp = 0, pfkEmf = 1, pfkWmf = 2, pfkJpeg = 3, pfkGif = 4, pfkPng = 5, pfkSvg = 6, pfkDetect = 7,
                  pfkUnknown = 255;
// Flags of TDoc::LoadPictureFile.
constexpr uint8_t lpSilent = 1, lpKeepPng = 2, lpNoAspectLock = 4, lpFileInPlace = 8;
// The kind of a picture file by its (lower-cased) extension; 255 unknown.
uint8_t GetPictureFileType(const std::string& fileName);
// What the last paste found in its source: whether the content could be
// read at all, and whether its reader read it only in part.
struct TPasteReadOutcome {
  bool Read = false;
  bool Incomplete = false;
};
const TPasteReadOutcome& LastPasteReadOutcome();

// The kind the first bytes of a file show (PNG, GIF, JPEG); 255 none.
uint8_t PictureKindOfSignature(std::string_view head);
// True for a file name whose extension names a picture kind.
bool IsPictureFile(const std::string& fileName);
