/*
 * Carries documents between the clipboard and the document model by driving the ordinary load and
 * save pipelines. Reading loads a file or a block of bytes into a carrier document, with the HTML
 * paste target lent to the HTML reader for the length of the load. Writing returns the copied
 * range as bytes: HTML goes through a page on disk that is read back and removed, while text and
 * RTF are saved to memory. Failures that the code catches end as false or an empty string, and the
 * one shared implementation must be installed before the editing layer can use it.
 */
#include "filters/clipboard/ClipboardIo.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "filters/html/HtmlReader.h"
#include "filters/html/HtmlWriter.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "platform/base/Streams.h"
#include "platform/system/FileAccess.h"

namespace fs = std::filesystem;

namespace {

// The largest HTML page read back from the clipboard folder.
constexpr uintmax_t MaxClipPageBytes = 64u << 20;

// Sets the HTML paste target for the life of the object.
class TPasteTargetScope {
 public:
  // The target is borrowed, so it must outlive this object. The destructor sets null and does not
  // restore an earlier target, so two scopes must not overlap.
  explicit TPasteTargetScope(const THtmlPasteTarget* target) { SetHtmlPasteTarget(target); }
  ~TPasteTargetScope() { SetHtmlPasteTarget(nullptr); }
  TPasteTargetScope(const TPasteTargetScope&) = delete;
  TPasteTargetScope& operator=(const TPasteTargetScope&) = delete;
};

// An empty string stands for every failure as well as for an empty file, so callers cannot tell
// these apart.
std::string ReadWholeFile(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  // The size is checked before the buffer is allocated, which caps the memory used at 64 MB
  // (67,108,864 bytes).
  if (ec || size == 0 || size > MaxClipPageBytes) return std::string();
  std::unique_ptr<TFileStream> file;
  if (OpenFileShared(path, fmOpenRead | fmShareDenyNone, file) != TFileOpenResult::Opened) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  try {
    file->ReadBuffer(bytes.data(), bytes.size());
  } catch (...) {
    return std::string();
  }
  return bytes;
}

class TFilterClipboardIo : public TClipDocumentIo {
 public:
  // The result is filled in only after a successful load; on false it is left as the caller passed
  // it.
  bool Read(TDoc& carrier, const TClipReadRequest& request, TClipReadResult& result) override {
    TDocOpeningOptions options;
    if (request.FromFile) {
      options.Source = osFile;
      options.FileName = request.FileName;
      // Of the formats above cdText only cdHtml is passed on as given; the others become dfDetect,
      // so the file's format is worked out during the load.
      options.Format = request.Format > cdText && request.Format != cdHtml ? dfDetect : TDocFormat(request.Format);
    } else {
      // The size is narrowed to a signed 32-bit number below, so larger data is turned away first,
      // before the carrier's flags are touched.
      if (request.Data.empty() || request.Data.size() > static_cast<size_t>(INT32_MAX)) return false;
      InitMemoryOpeningOptions(options, request.Data.data(), static_cast<int32_t>(request.Data.size()), "clipboard");
      options.Format = static_cast<TDocFormat>(request.Format);
      if (request.Format == cdText) DocFiles(carrier).TextIsUtf16 = true;
      // A clipboard read that fails is not reported: the paste falls back
      // or does nothing.
      DocFiles(carrier).LoadCancelled = true;
    }
    options.ReservedBookmarkNames = request.ReservedBookmarkNames;
    THtmlPasteTarget target;
    target.BaseFormat = request.BaseFormat;
    target.TextWidth = request.TextWidth;
    target.TextHeight = request.TextHeight;
    target.NoTables = request.NoTables;
    target.HeaderFooter = request.HeaderFooter;
    // Only data that came from the clipboard itself gets this restriction.
    target.NoLocalFiles = !request.FromFile;
    // Declared after the target so that it is destroyed first, on every return path; the reader is
    // never left pointing at a dead object.
    const TPasteTargetScope scope(request.FromFile ? nullptr : &target);
    bool read = false;
    try {
      read = DocFiles(carrier).LoadDocument(options);
    } catch (...) {
      read = false;
    }
    // Cleared whether the load succeeded, failed or threw, so that the flag does not outlast this
    // read.
    DocFiles(carrier).LoadCancelled = false;
    if (!read) return false;
    result.ParCount = options.ParCount;
    result.FormatUsed = static_cast<int32_t>(options.Format);
    result.ShapeSelection = options.ShapeSelection;
    result.TableSelectionKind = options.TableSelectionKind;
    return true;
  }

  std::string Write(TDoc& doc, const TTextRange& range, int32_t format, int32_t tableSelectionType,
                    const std::string& htmlFolder) override {
    TDocSavingOptions options;
    options.Range = range;
    options.Flags = sfCopy;
    if (format == cdHtml) {
      if (htmlFolder.empty()) return std::string();
      options.Destination = sdFile;
      options.Flags |= sfHtml | sfFragment;
      // The name is joined without a separator, so the folder must already end with one.
      options.FileName = htmlFolder + "clip.htm";
      options.Format = dfHtml;
      // The pictures are named as a web page's are, beside the page or in
      // its images folder, each number preceded by the tick count of this
      // copy; the page has no background.
      THtmlPageSetup setup;
      setup.Title = DocInfo(doc).Properties.Title;
      setup.Keywords = DocInfo(doc).Properties.Keywords;
      setup.Author = DocInfo(doc).Properties.Author;
      if (SaveAsWebOptions.SepFldr) setup.ImagesFolder = WebImagesFolderOf(options.FileName);
      setup.ClipTick = GetTickCount31();
      AssignWebImageNames(doc, htmlFolder, std::string(), setup);
      int saved = srFailed;
      {
        // The setup is lent just for the save; the inner block ends the loan before the page is
        // read back.
        const THtmlPageSetupScope lend(setup);
        saved = DocFiles(doc).SaveDocument(options);
      }
      if (saved != srWritten) return std::string();
      // The page has to be read before it is removed. Only the page is deleted here, and a failure
      // to delete it is ignored.
      std::string page = ReadWholeFile(options.FileName);
      std::error_code ec;
      fs::remove(options.FileName, ec);
      return page;
    }
    std::unique_ptr<TMemory> memory(NewMemory());
    options.Destination = sdMemory;
    options.Memory = memory.get();
    if (format == cdText) {
      options.Format = dfPlainText;
      options.Encoding = 2;  // UTF-16 little-endian
      options.LineBreakStyle = 0;
    } else {
      options.Format = dfRtf;
    }
    // The document's own text settings are put back after the save, even one that threw, so that a
    // copy does not change how the document is saved later.
    const uint8_t savedEncoding = DocFiles(doc).TextEncoding;
    const uint8_t savedBreaks = DocFiles(doc).LineBreakStyle;
    int result = srFailed;
    try {
      result = DocFiles(doc).SaveDocument(options);
    } catch (...) {
      result = srFailed;
    }
    DocFiles(doc).TextEncoding = savedEncoding;
    DocFiles(doc).LineBreakStyle = savedBreaks;
    if (result != srWritten) return std::string();
    std::string bytes(reinterpret_cast<const char*>(memory->Data()), static_cast<size_t>(memory->Length()));
    // The byte order mark is dropped from the text: FF FE 41 00 becomes 41 00.
    if (format == cdText && bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE)
      bytes.erase(0, 2);
    if (format == cdRtf && tableSelectionType >= 0) {
      // The table selection type of the copy, read back by a paste of it.
      const size_t header = bytes.find("\\rtf1");
      // The offset of 5 is the length of \rtf1, so type 2 turns \rtf1\ansi into
      // \rtf1\tblseltype2\ansi. A negative type adds nothing.
      if (header != std::string::npos) bytes.insert(header + 5, "\\tblseltype" + std::to_string(tableSelectionType));
    }
    return bytes;
  }
};

}  // namespace

void InstallClipboardIo() {
  // The static object lives until the program exits, so the pointer handed over stays valid, and
  // repeated calls register the same object.
  static TFilterClipboardIo io;
  SetClipDocumentIo(&io);
}
