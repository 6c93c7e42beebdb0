// TDoc::LoadDocument: the one way a document is filled from a file or a
// memory block.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "document/editing/text/TextEditing.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoad.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/formats/Styles.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locale.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"

namespace {

// The optional question about a file in use.
constexpr uint8_t OptFileInUseMakeCopy = 0;

// A file opened for a load, with its temporary copy; the copy is deleted
// when the load ends, whatever the outcome.
struct TOpenedSource {
  std::unique_ptr<TFileStream> File;
  std::string OpenedPath;
  std::string TempCopy;
  bool ReadOnly = false;
  bool AsCopy = false;
  ~TOpenedSource() { DeleteTempCopy(); }
  void DeleteTempCopy() {
    if (TempCopy.empty()) return;
    File.reset();
    ::unlink(TempCopy.c_str());
    TempCopy.clear();
  }
};

bool Retry(uint16_t text, const std::string& path) {
  return ShowMessageBoxFmt(Txt(text), path, mkError, mbRetryCancel) == idRetry;
}

// Copies the file to a new temporary file and opens the copy; asks to retry
// when the copy fails.
bool MakeTempCopyOfSource(const std::string& path, TOpenedSource& source) {
  for (;;) {
    std::string copy;
    try {
      copy = MakeTempFileNameExt(".tmp");
    } catch (...) {
      copy.clear();
    }
    if (!copy.empty() && CopyFileInto(path, copy)) {
      source.TempCopy = copy;
      if (OpenFileShared(copy, fmOpenReadWrite | fmShareDenyWrite, source.File) == TFileOpenResult::Opened) {
        source.OpenedPath = copy;
        source.AsCopy = true;
        return true;
      }
      source.DeleteTempCopy();
    } else if (!copy.empty()) {
      ::unlink(copy.c_str());
    }
    if (!Retry(txtErrorMakingCopy, path)) return false;
  }
}

// Opens the document's file, asking about sharing and access problems.
// A file another program holds: read through a copy, after the question
// unless the document or the dispatcher says not to ask.
bool CopyFileInUse(TDoc& doc, const std::string& path, TOpenedSource& source) {
  if (!DocFiles(doc).NoSharingQuestion && !(DocDispFlags() & ddfCopyFileInUse) &&
      ShowOptionalMessageFmtW(Txt(txtOptFileInUseMakeCopy), Utf8ToUtf16(path), mkConfirm, OptFileInUseMakeCopy) !=
          idYes)
    return false;
  return MakeTempCopyOfSource(path, source);
}

// A file opened read-only because writing it was refused although the file
// itself is not read-only: the user is told later which files the program
// was denied (security software may be holding them).
void NoteDeniedFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IWUSR)) return;
  std::vector<std::string>& denied = GetDocDispatcher().DeniedFiles;
  if (std::find(denied.begin(), denied.end(), path) == denied.end()) denied.push_back(path);
}

bool OpenSourceFile(TDoc& doc, const std::string& path, TOpenedSource& source) {
  const bool readOnly = (DocDispFlags() & ddfOpenReadOnly) != 0;
  for (;;) {
    const uint32_t mode = (readOnly ? fmOpenRead : fmOpenReadWrite) | fmShareDenyWrite;
    TFileOpenResult result = OpenFileShared(path, mode, source.File);
    if (result == TFileOpenResult::Opened) {
      source.OpenedPath = path;
      source.ReadOnly = readOnly;
      return true;
    }
    if (result == TFileOpenResult::SharingViolation) {
      return CopyFileInUse(doc, path, source);
    }
    if (result == TFileOpenResult::AccessDenied && !readOnly) {
      result = OpenFileShared(path, fmOpenRead | fmShareDenyWrite, source.File);
      if (result == TFileOpenResult::Opened) {
        source.OpenedPath = path;
        source.ReadOnly = true;
        NoteDeniedFile(path);
        return true;
      }
      if (result == TFileOpenResult::SharingViolation) {
        return CopyFileInUse(doc, path, source);
      }
    }
    if (!Retry(txtCannotOpenFile, path)) return false;
  }
}

// Reads the whole file into a buffer with room for the reader's padding
// after it (so the reader takes it without a copy); false (after the
// message) when a read fails.
bool ReadSourceBytes(TFileStream& file, const std::string& name, std::vector<uint8_t>& bytes, size_t& size) {
  try {
    const int64_t length = file.Size();
    if (length < 0 || length > std::numeric_limits<int32_t>::max()) throw EReadError("file too large");
    size = static_cast<size_t>(length);
    bytes.assign(size + ReaderInputPadding, 0);
    file.SetPosition(0);
    file.ReadBuffer(bytes.data(), size);
    return true;
  } catch (...) {
    ShowMessageBoxFmt(Txt(txtErrorReadingFile), name, mkError, mbOK);
    return false;
  }
}

// The format to read: detected, or the given one when the data has it
// (asking whether to detect when it has not).
TDocFormat ResolveFormat(TDoc& doc, TReaderContext& context, TDocFormat format, const std::string& name) {
  // A damaged container is refused with the reason, whatever format was
  // asked for.
  auto refuseDamaged = [&] {
    ShowMessageBoxFmt(Txt(txtFileDamaged), name, mkError, mbOK);
    return dfRefused;
  };
  if (AsksForDetection(format)) {
    const TDocFormat detected = DetectDocumentFormat(context);
    return detected == dfRefused && context.Damaged ? refuseDamaged() : detected;
  }
  if (CheckDocumentFormat(format, context)) return format;
  if (HasDamagedContainer(context)) return refuseDamaged();
  if (DocFiles(doc).NoFormatQuestion) return dfRefused;
  if (ShowMessageBoxFmt(Txt(txtNotValidFileInFormat), {name, DocFormatInterfaceName(format)}, mkConfirm, mbYesNo) !=
      idYes)
    return dfRefused;
  const TDocFormat detected = DetectDocumentFormat(context);
  return detected == dfRefused && context.Damaged ? refuseDamaged() : detected;
}

// The decimal separator of number formatting is "." while a reader runs.
class TDecimalPointScope {
 public:
  TDecimalPointScope() : FSaved(FormatSettings()) {
    TFormatSettings point = FSaved;
    point.DecimalSeparator = ".";
    SetFormatSettings(point);
  }
  ~TDecimalPointScope() { SetFormatSettings(FSaved); }
  TDecimalPointScope(const TDecimalPointScope&) = delete;
  TDecimalPointScope& operator=(const TDecimalPointScope&) = delete;

 private:
  TFormatSettings FSaved;
};

// Clears the loading flag on every path.
class TLoadingScope {
 public:
  explicit TLoadingScope(TDoc& doc) : FDoc(doc) { DocFiles(doc).Loading = true; }
  ~TLoadingScope() { DocFiles(FDoc).Loading = false; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  TDoc& FDoc;
};

// The default template a plain-text or Write load takes its formats from,
// freed (unless it is an open document) when the load ends.
class TTemplateScope {
 public:
  explicit TTemplateScope(TReaderContext& context) : FContext(context) {}
  ~TTemplateScope() {
    if (FContext.TemplateDocument) FreeTemplateDocument(FContext.TemplateDocument);
    FContext.TemplateDocument = nullptr;
  }
  TTemplateScope(const TTemplateScope&) = delete;
  TTemplateScope& operator=(const TTemplateScope&) = delete;

  void Take(TDoc& doc, const std::string& name) {
    TDoc* source = LoadTemplateDocument(name);
    if (!source) return;
    FContext.TemplateDocument = source;
    DocFormats(doc).Styles->Assign(*DocFormats(*source).Styles);
    if (DocSections(doc).SectionCount() > 0 && DocSections(*source).SectionCount() > 0)
      DocSections(doc).GetSection(0)->AssignFormat(*DocSections(*source).GetSection(0));
    DocView(doc).FitMode = DocView(*source).FitMode;
    DocZoom(doc).Zoom = DocZoom(*source).Zoom;
  }

 private:
  TReaderContext& FContext;
};

}  // namespace

void InitMemoryOpeningOptions(TDocOpeningOptions& options, const void* data, int32_t size, const std::string& name) {
  options = TDocOpeningOptions{};
  options.Source = osMemory;
  options.Format = dfRtf;
  options.FileName = name;
  options.Data = static_cast<const uint8_t*>(data);
  options.Size = size;
}

bool TDocFiles::LoadDocument(TDocOpeningOptions& options) {
  TDoc& doc = Doc();
  TLoadingScope loading(doc);
  if (DocState(doc).Window) WholeDocument = true;
  const bool fromFile = options.Source == osFile;
  TOpenedSource source;
  std::vector<uint8_t> bytes;
  size_t size = 0;
  if (fromFile) {
    if (!OpenSourceFile(doc, options.FileName, source)) return false;
    if (!ReadSourceBytes(*source.File, options.FileName, bytes, size)) return false;
  } else {
    if (options.Size < 0 || (options.Size > 0 && !options.Data)) return false;
    size = static_cast<size_t>(options.Size);
    const uint8_t* data = options.Data;
    bytes.reserve(size + ReaderInputPadding);
    bytes.assign(data, data + size);
  }

  TReaderContext context(doc, std::move(bytes), size);
  context.Options = &options;
  // Collapsed headings come back from a file only when the user has them
  // saved in documents (the writers write them under the same condition).
  context.KeepCollapsedHeadings = EditOptions.ColH == 0;
  TDocFormat format = options.Format;
  if (fromFile) {
    context.File = std::move(source.File);
    context.OpenedPath = source.OpenedPath;
    context.TempCopyPath = source.TempCopy;
    format = ResolveFormat(doc, context, format, options.FileName);
    options.Format = format;
    if (format == dfRefused) return false;
  }
  if (IsDocumentFormat(format)) Format = format;
  if (source.ReadOnly) SetMode(mfReadOnly, true);
  OpenedAsCopy = source.AsCopy;

  // Plain text and Write files take the styles, page setup and zoom of
  // their format's default template (not a template being read itself);
  // the plain-text reader starts its paragraphs with its first formats.
  TTemplateScope templateDocument(context);
  if (fromFile && (format == dfWri || (format >= dfPlainText && format != dfHtml)) &&
      !IsInTemplatesFolder(options.FileName))
    templateDocument.Take(doc, GetDefaultTemplateName(format == dfWri ? dfWri : dfPlainText));

  // The reader (which may replace the input with what it decoded).
  const int64_t inputSize = static_cast<int64_t>(context.Input().size());
  bool result = false;
  if (TDocumentReader reader = DocumentReaderOf(format)) {
    TDecimalPointScope decimalPoint;
    try {
      result = reader(context);
    } catch (...) {
      result = false;
    }
  }
  context.Zip.reset();
  if (!result) {
    context.File.reset();
    if (!LoadCancelled)
      ShowMessageBoxFmt(Txt(context.Damaged ? txtFileDamaged : txtErrorOpeningDocument), options.FileName, mkError,
                        mbOK);
    LoadCancelled = false;
    return false;
  }
  options.ShapeSelection = context.Settings.ShapeSelection;
  options.TableSelectionKind = context.Settings.TableSelectionKind;
  // The writing target the file carries.
  const TReadDocSettings& carried = context.Settings;
  if (carried.WritingTargetKind >= 0 && carried.WritingTargetKind <= 2 && carried.WritingTargetAmount > 0) {
    DocInfo(doc).WritingTargetUnit = static_cast<uint8_t>(carried.WritingTargetKind);
    DocInfo(doc).WritingTargetAmount = carried.WritingTargetAmount;
    DocInfo(doc).WritingTargetBase = carried.WritingTargetBase;
    DocInfo(doc).WritingTargetProgress = 0;
  }
  // The hyphenation settings the file gives; values out of range are
  // passed over.
  if (carried.HyphenateAuto >= 0) DocFormats(doc).HyphSettings.Automatic = carried.HyphenateAuto != 0;
  if (carried.HyphenateCaps >= 0) DocFormats(doc).HyphSettings.Capitals = carried.HyphenateCaps != 0;
  if (carried.HyphenationZone >= 0 && carried.HyphenationZone <= 31680)
    DocFormats(doc).HyphSettings.Zone = carried.HyphenationZone;
  if (carried.HyphenateConsecutive >= 0 && carried.HyphenateConsecutive <= 32767)
    DocFormats(doc).HyphSettings.Limit = carried.HyphenateConsecutive;
  // The language the user chose for new text, which only this program's
  // own RTF words carry (the other formats' default language is the
  // document's, not a choice for new text).
  if ((format == dfRtf || format == dfEncrypted) && carried.DefaultLanguage > 0)
    TypingStateOf(doc).DefaultLanguage = carried.DefaultLanguage;

  if (fromFile) {
    // A safe copy being restored keeps the name of the document it was
    // made of (read from the copy); anything else takes the file's path.
    if (!SafeCopyRestore || FilePath.empty()) FilePath = options.FileName;
    SizeAtOpen = inputSize;
    if (Mode(mfReadOnly) || OpenedAsCopy || IsRemovableDrive(context.OpenedPath)) {
      context.File.reset();
      if (OpenedAsCopy) SizeAtOpen = 0;
    } else {
      FileHandle = std::move(context.File);
    }
    if (CreationTime == 0) CreationTime = GetFileCreationTime(options.FileName);
  }

  NormalizeAfterLoad(context, format);
  // The layout and the editing code rely on the model's structure: what a
  // damaged file broke is mended, and a document that cannot be mended is
  // not opened.
  TModelCheckOptions check;
  check.Repair = true;
  check.OpenFinalRow = (DocDispFlags() & ddfInternalPaste) && !(DocDispFlags() & ddfLoadingTemplate);
  if (!CheckDocumentModel(doc, check).Sound()) {
    FileHandle.reset();
    ShowMessageBoxFmt(Txt(txtErrorOpeningDocument), options.FileName, mkError, mbOK);
    return false;
  }
  // Tables in one form, once their structure is sound; the table commands
  // know the document has some whichever reader read them.
  if (HasTables || context.Settings.HasTables) {
    HasTables = true;
    NormalizeTablesAfterLoad(context);
  }
  FitParagraphTexts(doc);
  // A document read in part is never saved over its file unknowingly:
  // saving asks for a name, and a window tells the user.
  LoadIncomplete = context.Incomplete;
  if (context.Incomplete) {
    SetMode(mfNeverSaved, true);
    if (DocState(doc).Window) ShowMessageBoxFmt(Txt(txtDocumentReadInPart), options.FileName, mkWarning, mbOK);
  }
  int32_t caretPar = 0, caretOffset = 0;
  if ((LoadSaveOptions.Flags & lsKeepCaret) && context.CaretPar >= 0) {
    caretPar = context.CaretPar;
    caretOffset = context.CaretOffset;
    ClampLoadedCaret(context, caretPar, caretOffset);
  }
  // Layout state.  Page measures are limited for every document, also
  // for those without a window that are paginated for previews.
  for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i)
    ClampPageParams(DocSections(doc).GetSection(i)->PageParams);
  GetDocViewService().ResetPagination(doc);
  if (!DocState(doc).Window) {
    SetMode(mfNoWindow, true);
    DocView(doc).SetZoom(DocZoom(doc).Zoom);
  } else {
    // The initial layout: no scrolling or repaint while the zoom is set.
    for (int flag : {mfInterfaceRefresh, mfPaginationComplete}) SetMode(flag, false);
    for (int flag : {mfNoWindowUpdate, mfKeepScrollState, mfNoZoomRepaint, mfNoWindow}) SetMode(flag, true);
    if (!NoViewDefaults) {
      int32_t zoom = ViewOptions.DefZoom;
      if (zoom >= 1 && zoom <= 9) zoom = 0;
      if (zoom > 0) {
        DocZoom(doc).Zoom = std::min(zoom, MaxZoom);
        DocView(doc).FitMode = zfNone;
      } else if (zoom < 0) {
        DocView(doc).FitMode = static_cast<uint8_t>(std::min(-zoom, int32_t(zfTwoPages)));
      }
      DocView(doc).SetZoom(DocZoom(doc).Zoom);
    }
    for (int flag : {mfNotScrolledYet, mfInterfaceRefresh, mfFirstIdlePending}) SetMode(flag, true);
    for (int flag : {mfNoWindowUpdate, mfKeepScrollState, mfNoZoomRepaint, mfNoWindow}) SetMode(flag, false);
  }
  DocSelection(doc).Caret = TCaretPos{};
  DocSelection(doc).Caret.Pos = TTextPos{caretPar, caretOffset};
  return true;
}
