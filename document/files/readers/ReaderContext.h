// The state that every reader of one load shares: the input (a private,
// padded copy read through a bounded reader), the target document and its
// current paragraph, the pending tab table and border set, the formats the
// reader starts from, and what the file says about the document that the
// document model keeps nowhere yet (the open pipeline takes it from here).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "foundation/core/BoundedReader.h"

class TDoc;
class TPar;
class TFileStream;
class TUnpackedZip;
class TAutoList;
struct TListLevel;
struct TDocOpeningOptions;

// Zero bytes after the copied input: the readers' look-ahead of a few bytes
// never leaves the buffer, even where it does not ask the bounded reader.
constexpr size_t ReaderInputPadding = 16;

// Document settings read from a file.
struct TReadDocSettings {
  int32_t DefaultLanguage = 0;     // language for new text, 0 none
  bool ClipboardDocument = false;  // the file is the clipboard document
  bool ShapeSelection = false;     // the content is a selection of floating shapes
  int32_t TableSelectionKind = 255;
  int32_t WritingTargetKind = -1;  // -1 no target
  int32_t WritingTargetAmount = 0;
  int32_t WritingTargetBase = 0;
  bool HasTables = false;
  bool HasCollapsedHeadings = false;
  int32_t DefaultWidowControl = 0;
  // Hyphenation: -1 where the file says nothing.
  int32_t HyphenateAuto = -1;
  int32_t HyphenateCaps = -1;
  int32_t HyphenateConsecutive = -1;
  int32_t HyphenationZone = -1;
  // Statistics of the document information.
  int32_t Pages = 0, Words = 0, Chars = 0, CharsWithSpaces = 0, Version = 0;
};

class TReaderContext {
 public:
  // The input is copied (followed by ReaderInputPadding zero bytes); the
  // bounded reader covers the input only.
  TReaderContext(TDoc& doc, std::string_view input);
  // Takes a buffer that already holds the input of the size given followed
  // by ReaderInputPadding zero bytes (a file read into it), without a copy.
  TReaderContext(TDoc& doc, std::vector<uint8_t>&& paddedInput, size_t size);
  ~TReaderContext();
  TReaderContext(const TReaderContext&) = delete;
  TReaderContext& operator=(const TReaderContext&) = delete;

  // Replaces the input (a reader that decodes its file and reads the
  // result, such as the reader of encrypted documents); the old copy is
  // wiped.  The input is wiped again when the context ends.
  void ReplaceInput(std::string_view input);

  TDoc& Doc;
  TBoundedReader In;
  // The paragraph that receives text: the document's last paragraph.
  TPar* CurrentPar;
  // The caret position the file gives (paragraph, offset), -1 when none.
  int32_t CaretPar = -1;
  int32_t CaretOffset = -1;
  TCharFormat DefaultCharFormat;
  TParFormat DefaultParFormat;
  // Tab stops read for the current paragraph, with the kind and leader
  // of the next one.
  TTabTable PendingTabs;
  uint8_t PendingTabKind = 0;
  uint8_t PendingTabLeader = 0;
  TBorderSet PendingBorders;
  TReadDocSettings Settings;
  // Options of the load: collapsed headings are kept only when the user
  // has them saved in documents.
  bool KeepCollapsedHeadings = false;
  // The message of the error that ended a read.
  std::string Error;
  // A reader that could read the file only in part (and kept what it read)
  // sets this, with the reason in Error: the load then warns and makes
  // sure the cut document is not saved over the file unknowingly.
  bool Incomplete = false;
  // The file carries the signature of a container the readers know (a
  // compound file, a zip archive) but the container cannot be read: the
  // load refuses it as damaged or incomplete, never reading it as text.
  bool Damaged = false;

  // ---- The load that the open pipeline runs (TDoc::LoadDocument); a
  // reader run on its own leaves these as they are.
  // The whole input, and its first block (at most FirstBlockSize bytes),
  // which encoding and format tests look at.
  static constexpr size_t FirstBlockSize = 32768;
  std::string_view Input() const { return std::string_view(reinterpret_cast<const char*>(FInput.data()), FSize); }
  std::string_view FirstBlock() const { return Input().substr(0, FirstBlockSize); }
  TDocOpeningOptions* Options = nullptr;
  // The file the input was read from (file sources; nil for memory
  // blocks), the path actually opened (the file or its temporary copy) and
  // the temporary copy, deleted at the end of the load.
  std::unique_ptr<TFileStream> File;
  std::string OpenedPath;
  std::string TempCopyPath;
  // The Word binary test: 0 not run, 1 a Word document, 2 not one.
  uint8_t DocTestState = 0;
  // The zip archive the zip tests opened (once per load).
  std::unique_ptr<TUnpackedZip> Zip;
  bool ZipTried = false;
  // The format a safe copy records for the document it was made of
  // (0x80000000: none).
  int32_t RecordedFormat = INT32_MIN;
  // The default template of the format, for plain text and Write files
  // (the plain-text reader starts its paragraphs with the template's first
  // formats); nil for the others.
  TDoc* TemplateDocument = nullptr;
  // A reader that stores complete style formats clears this.
  bool StylesRelative = true;
  // The RTF reader sets this when the file holds a list table.
  bool ListTableRead = false;
  // List levels whose picture bullet is the picture of that number in the
  // file's "_PictureBullets" bookmark (formats that keep the pictures
  // there); the open pipeline gives them their pictures.
  struct TPendingPictureBullet {
    TListLevel* Level;
    int32_t Number;
  };
  std::vector<TPendingPictureBullet> PendingPictureBullets;
  // Numbering that files without a list table give each numbered
  // paragraph on its own (old RTF paragraph numbering): one simple list
  // per paragraph, with the texts around the number and whether the number
  // shows the numbers of the levels above.  The open pipeline merges them
  // into lists (FixListsAfterLoad).
  struct TParagraphNumbering {
    TAutoList* List;
    int32_t Level;
    std::u16string Before;
    std::u16string After;
    bool IncludePrevious = false;
  };
  std::vector<TParagraphNumbering> ParagraphNumberings;
  // The file's "Footnote Reference" and "Endnote Reference" character
  // styles: their formats, and the number that the text's character-style
  // codes carry for them (NoCharStyleId when the reader writes none).
  static constexpr int32_t NoCharStyleId = INT32_MIN;
  struct TNoteReferenceStyle {
    bool Found = false;
    int32_t Id = NoCharStyleId;
    TCharFormat Format{};
  };
  TNoteReferenceStyle NoteReferenceStyles[2];

 private:
  std::vector<uint8_t> FInput;
  size_t FSize = 0;
};
