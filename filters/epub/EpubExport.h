// EPUB export: a document written as an EPUB 2 book.  The book is a zip
// container whose first member is the stored "mimetype", a container file
// pointing at the OPF package document, an NCX table of contents, XHTML 1.1
// content files with their style sheets, the pictures and (optionally) font
// files.  The members are written into a private temporary folder and the
// folder zipped; the book is put in place only when every member was
// written.
//
// The export reads the document model directly.  It makes short-lived
// changes to the document (paragraph breaks around page breaks, rules and
// full-page pictures, a bookmark over the table of contents) inside one
// operation that it takes back on every path out, errors included.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TDoc;
class TShape;

// The book's metadata: eleven texts, an empty one is not given.
struct TEbookMetadata {
  std::u16string Title;        // dc:title, the NCX title ("TTL")
  std::u16string Author;       // dc:creator ("AUT")
  std::u16string Subject;      // "SUB"
  std::u16string Description;  // "DSC"
  std::u16string Publisher;    // "PBL"
  std::u16string Identifier;   // dc:identifier and dtb:uid ("IDN")
  std::u16string Coverage;     // "CVR"
  std::u16string Rights;       // "RHT"
  std::u16string Price;        // meta "price" ("PRC")
  std::u16string Date;         // dc:date ("DAT")
  std::u16string CustomData;   // raw markup inside metadata ("CUS")
};

// The eBook options the export reads.
struct TEbookOptions {
  bool SavePageMargins = false;          // "LoadSave" flags 0x400
  bool NumberNotesContinuously = false;  // 0x800
  bool EncloseNoteRefs = false;          // 0x1000
  int32_t MarginUnit = 2;                // 0 "%", 1 "in", 2 "cm", 3 "em", 4 "pt", 5 "px"
  std::string MarginLeft = "0.5", MarginRight = "0.5", MarginTop = "0.5", MarginBottom = "0.5";
  int32_t Fonts = 1;                  // 0 not saved, 1 saved but not embedded, 2 saved and embedded
  std::u16string FontsNeverEmbedded;  // names joined by "||"
  bool SaveManualLists = false;       // "General" FlagsDOff bit 0x80
  bool LimitTopicSize = true;         // "General" FlagsDOn bit 0x4000
};

// The options as the global option records hold them.
TEbookOptions EbookOptionsFromSettings();

// Writes the book at the path, replacing a file that is there.  The title
// must not be empty.  A picture or font file that cannot be saved, a
// member that cannot be written or a failed zipping raises an exception
// whose message says what failed; no book file is left then (a file that
// was at the path before stays as it was).  The document is as before on
// every path.
void ExportEpub(TDoc& doc, const std::string& bookPath, const TEbookMetadata& metadata,
                const TEbookOptions& options = EbookOptionsFromSettings());

// What one writing pass reports: soft splits, the total bytes of the
// content files and the bytes of the largest one.
struct TEpubPassResult {
  int32_t SoftSplits = 0;
  int64_t TotalBytes = 0;
  int64_t LargestBytes = 0;
};
// The size limits of the passes the last export wrote, in order
// (2,147,483,647 for no limit).
const std::vector<int32_t>& LastEpubPassLimits();

// A cover candidate: an inline picture outside tables that carries the
// full-page flag or is larger than 199 x 199 pixels at 96 dpi.
struct TAvailableCover {
  TShape* Picture = nullptr;
  int32_t Par = 0;
  int32_t Offset = 0;
  bool Chosen = false;
};
// At most ten candidates in document order (plus the one the
// "_ebook_cover" bookmark names when it is not among them), the chosen one
// marked.
std::vector<TAvailableCover> ListAvailableCovers(TDoc& doc);

// The ISO 639-1 code of a primary language id ("en" when unknown).
const char* EpubLanguageCode(int32_t primaryLanguage);
// The author as a file-as name ("Berg, Anna van").
std::u16string EpubFileAsName(std::u16string_view author);

// Tests: called after each content file a pass writes (its name), so that
// a test can make the export fail half-way.  Nil by default.
using TEpubProgressHook = void (*)(const std::string& fileName);
void SetEpubProgressHook(TEpubProgressHook hook);
