// The start-up work of the dispatcher: safe copies left by a run that did
// not end cleanly, the documents of the last run, the command line, the
// dialogs' folders and the empty start-up document.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"

namespace {

// Partial files of saves that a crash cut short are removed from the
// folders of the recent documents once they are an hour old (a save of
// another running copy is never that slow).
constexpr int64_t kSaveLeftoverAge = 3600;

void RemoveLeftoversOfRecentSaves() {
  std::vector<std::string> folders;
  const TFileList& recent = RecentFileLists().RecentDocs;
  for (int i = 0; i < recent.Count(); ++i) {
    const std::string folder = FolderOf(recent[i]);
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const std::string& folder : folders) (void)RemoveSaveLeftovers(folder, kSaveLeftoverAge);
}

// Sound events: safe copies found, and restored.
constexpr uint32_t FoundSafeCopiesSound = 2070, RestoredSafeCopiesSound = 2075;
// The optional message that offers to restore them.
constexpr uint8_t RestoreSafeCopiesMessage = 4;
// "LoadSave" flag: reopen the documents of the last run.
constexpr uint32_t lsReloadDocuments = 0x40;
// General flag: an empty document at start-up.
constexpr uint32_t goNewDocAtStartup = 0x1000000;
// "View" flag: the Vedovo Ruda was shown at exit.
constexpr uint32_t vfShowVedovoRuda = 0x10;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A strict decimal number (an optional minus and digits).
bool ParseInt(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int32_t>(number);
  return true;
}

// Opens one path with the read-only bit around it when the entry ends in
// "!r".
bool OpenEntry(TDocDispatcher& dispatcher, std::string entry) {
  const bool readOnly = EndsWith(entry, "!r");
  if (readOnly) entry.resize(entry.size() - 2);
  const std::string path = MakeAbsolutePath(DecodePortablePath(entry));
  if (path.empty()) return false;
  if (!readOnly) return dispatcher.OpenPath(path);
  const TDocDispFlagsScope scope(ddfOpenReadOnly);
  return dispatcher.OpenPath(path);
}

// The default folder of a dialog folder slot.  The save slot has none: until
// the user saves somewhere, save dialogs start in the user's Documents
// (SaveStartFolder).
std::string DefaultDocumentsFolder(int slot) {
  if (slot == kSaveFolderSlot) return {};
  const std::string data = IncludeTrailingBackslash(GetProgramFolder(4));
  if (slot == 0) return data;
  if (slot == 5) {
    const std::string pictures = GetSpecialFolder(TSpecialFolder::sfPictures);
    return pictures.empty() ? data : IncludeTrailingBackslash(pictures);
  }
  return data + "Documents/";
}

}  // namespace

bool TDocDispatcher::FindSafeCopies() {
  FoundSafeCopies.clear();
  const std::string folder = GetSafeCopyFolder();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (LowerCaseAscii(entry.path().extension().string()) != ".kad") continue;
    // Links and folders are never safe copies.
    struct stat info {};
    const std::string path = entry.path().string();
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (IsFileLocked(path)) continue;
    if (info.st_size == 0) {
      ::unlink(path.c_str());
      continue;
    }
    FoundSafeCopies.push_back(path);
  }
  return !FoundSafeCopies.empty();
}

bool TDocDispatcher::HasDocumentsToReload() const { return !DocsToReload.empty(); }

void TDocDispatcher::TakeReloadSettings() {
  DocsToReload.clear();
  PathToActivate.clear();
  WindowPlacements.clear();
  if (!(LoadSaveOptions.Flags & lsReloadDocuments)) return;
  DocsToReload = Utf16ToUtf8(LoadSaveOptions.DocsToReload);
  PathToActivate = LoadSaveOptions.ReloadDocToActivate;
  for (int i = 0; i < LoadSaveOptions.DocWndPlacement.Count(); ++i)
    WindowPlacements.push_back(LoadSaveOptions.DocWndPlacement[i]);
}

void TDocDispatcher::RestoreSafeCopies() {
  FilesNewerThanSafeCopies.clear();
  bool last = false;
  for (const std::string& path : FoundSafeCopies) last = OpenDocument(path, dfDetect, odRestoredSafeCopy);
  if (last) FireSoundEvent(RestoredSafeCopiesSound);
  // A file newer than its safe copy opens as it is, beside the copy, and
  // the user is told.
  const std::vector<std::string> newer = std::move(FilesNewerThanSafeCopies);
  FilesNewerThanSafeCopies.clear();
  for (const std::string& path : newer) {
    (void)OpenDocument(path, dfDetect, 0);
    InfoMsgFmt(Txt(txtSafeCopyOlderThanFile), path);
  }
}

void TDocDispatcher::ReopenLastDocuments() {
  const TDocDispFlagsScope reopening(ddfLeaveStatusText);
  size_t start = 0;
  while (start <= DocsToReload.size()) {
    size_t end = DocsToReload.find(';', start);
    if (end == std::string::npos) end = DocsToReload.size();
    const std::string entry = DocsToReload.substr(start, end - start);
    if (!entry.empty()) (void)OpenEntry(*this, entry);
    start = end + 1;
  }
  TDoc* active = PathToActivate.empty() ? nullptr : FindOpenDocument(PathToActivate, true);
  for (auto it = OpenDocuments().rbegin(); it != OpenDocuments().rend(); ++it) RestoreWindowPlacement(**it);
  if (active) {
    SuspendSounds();
    ActivateDocument(*active);
    ResumeSounds();
  } else {
    PathToActivate.clear();
  }
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::None, {});
}

void TDocDispatcher::RestoreWindowPlacement(TDoc& doc) {
  const int count = static_cast<int>(WindowPlacements.size());
  for (int i = 0; i < count; ++i) {
    if (WindowPlacements[static_cast<size_t>(i)] != DocFiles(doc).FilePath) continue;
    if (i >= count - 4) return;
    int32_t bounds[4];
    for (int k = 0; k < 4; ++k)
      if (!ParseInt(WindowPlacements[static_cast<size_t>(i + 1 + k)], bounds[k])) return;
    GetDocDispatcherHost().SetWindowBounds(doc, bounds[0], bounds[1], bounds[2], bounds[3]);
    return;
  }
}

void TDocDispatcher::OpenStartupDocuments() {
  const TDocDispFlagsScope startup(ddfStartupDocuments);
  RemoveLeftoversOfRecentSaves();
  EnsureDefaultTemplates();
  if (!FoundSafeCopies.empty()) {
    FireSoundEvent(FoundSafeCopiesSound);
    SuspendSounds();
    GetMainWindowService().MarkUiDirty();
    const uint16_t answer =
        ShowOptionalMessage(Format(Txt(txtOptRestoreSafeCopies), {static_cast<int32_t>(FoundSafeCopies.size())}),
                            mkConfirm, RestoreSafeCopiesMessage);
    ResumeSounds();
    if (answer == idYes) {
      RestoreSafeCopies();
    } else {
      for (auto it = FoundSafeCopies.rbegin(); it != FoundSafeCopies.rend(); ++it) ::unlink(it->c_str());
    }
  }
  FoundSafeCopies.clear();
  const uint8_t mode = StartMode();
  if (mode != smPrint) ReopenLastDocuments();
  if (mode == smOpen || mode == smPrint) {
    for (const std::string& file : CommandLineFiles()) {
      const std::string path = MakeAbsolutePath(file);
      if (!OpenPath(path)) break;
      PathToActivate = path;
    }
  }
  if (mode == smPrint) {
    for (TDoc* doc : std::vector<TDoc*>(OpenDocuments())) {
      ActivateDocument(*doc);
      GetDocDispatcherHost().ExecuteCommand(cmdPrintDocument, doc);
    }
    GetDocDispatcherHost().QuitAfterStartup();
  }
  // The dialogs' six last folders: a folder that is gone gives way to its
  // slot's default.
  std::array<std::string, kFolderSlotCount>& folders = DialogFolders();
  for (int slot = kFolderSlotCount - 1; slot >= 0; --slot) {
    const std::string folder = DecodePortablePath(folders[static_cast<size_t>(slot)]);
    folders[static_cast<size_t>(slot)] =
        !folder.empty() && DirectoryExists(folder) ? IncludeTrailingBackslash(folder) : DefaultDocumentsFolder(slot);
  }
  if (OpenDocuments().empty() && mode < smPrint && (GeneralOptions.Flags & goNewDocAtStartup) &&
      !HasSwitch(swNoNewDocument))
    (void)NewDocumentQuietly();
  if (OpenDocuments().empty()) GetDocDispatcherHost().DocumentsChanged(nullptr);
  if (ViewOptions.Flags & vfShowVedovoRuda) GetDocDispatcherHost().ShowVedovoRudaLater();
}
