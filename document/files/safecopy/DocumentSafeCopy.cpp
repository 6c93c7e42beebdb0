// Safe copies: the crash-recovery copy of a modified document, in the
// running copy's private safe-copy folder (mode 0700) of the user's state
// folder, created exclusively with mode 0600.  Every rewrite goes to a new file that replaces the
// earlier copy only once it was written whole, so a failed rewrite keeps
// the earlier copy.
#include <unistd.h>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"

namespace {

// The sound event of a safe copy ("Safeguard of a document").
constexpr uint32_t SafeCopySound = 2065;

// Sets the safe-copy and saving flags for the duration of a write.
class TSafeCopyScope {
 public:
  explicit TSafeCopyScope(TDoc& doc) : FDoc(doc) {
    DocFiles(doc).WritingSafeCopy = true;
    DocCore(doc).SetMode(mfSaving, true);
  }
  ~TSafeCopyScope() {
    DocFiles(FDoc).WritingSafeCopy = false;
    DocCore(FDoc).SetMode(mfSaving, false);
  }
  TSafeCopyScope(const TSafeCopyScope&) = delete;
  TSafeCopyScope& operator=(const TSafeCopyScope&) = delete;

 private:
  TDoc& FDoc;
};

// A new, empty safe-copy file; asks Retry / Cancel when none can be made.
bool MakeSafeCopyFile(std::string& path) {
  for (;;) {
    try {
      path = MakeSafeCopyFileName();
    } catch (const Exception&) {
      path.clear();
    }
    if (!path.empty() && ::access(path.c_str(), W_OK) == 0) return true;
    if (ShowFileAccessError(Utf8ToUtf16(path), 0) != idRetry) {
      path.clear();
      return false;
    }
  }
}

}  // namespace

void TDocFiles::WriteSafeCopy() {
  TDoc& doc = Doc();
  if (Mode(mfSaving) || Loading || !Mode(mfChangedSinceSafeCopy)) return;
  if (!DocState(doc).Modified && !SafeCopyExists) return;
  if (GetDocumentHost().IsVedovoRuda(doc)) return;
  const bool first = !SafeCopyExists || SafeCopyPath.empty();
  if (first) {
    std::string path;
    if (!MakeSafeCopyFile(path)) return;
    SafeCopyPath = path;
  }

  const TRtfBinaryData binary;
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = SafeCopyPath;
  options.Range = MainTextRange(doc);
  options.Format = Format == dfEncrypted && !Password.empty() ? dfEncrypted : dfRtf;
  options.Flags = sfCopy;
  int result = srFailed;
  {
    const TSafeCopyScope scope(doc);
    result = SaveDocument(options);
  }
  if (result == srWritten) {
    SafeCopyExists = true;
    SetMode(mfChangedSinceSafeCopy, false);
    DocUndo(doc).SafeCopyUndoIndex = DocUndo(doc).UndoIndex;
    FireSoundEvent(SafeCopySound);
    // Held open (others may read) while the document is open.
    std::unique_ptr<TFileStream> handle;
    SafeCopyHandle.reset();
    if (OpenFileShared(SafeCopyPath, fmOpenReadWrite | fmShareDenyWrite, handle) == TFileOpenResult::Opened)
      SafeCopyHandle = std::move(handle);
  } else if (first) {
    // A first copy that failed is removed; an earlier copy stays as it was.
    ::unlink(SafeCopyPath.c_str());
    SafeCopyPath.clear();
    SafeCopyHandle.reset();
  }
  GetMainWindowService().MarkUiDirty();
}

void TDocFiles::RemoveSafeCopy() {
  SafeCopyHandle.reset();
  if (!SafeCopyPath.empty()) ::unlink(SafeCopyPath.c_str());
  SafeCopyPath.clear();
  DocUndo(Doc()).SafeCopyUndoIndex = NoUndoIndex;
  SafeCopyExists = false;
}
