// The commands on one or all documents as a set: Close and Delete (the files
// go to the desktop's trash), Save as Zip and sending by e-mail, plain or
// zipped.  A document that is saved and unchanged goes as its own file;
// any other is written to a copy in the private temporary folder first.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/statistics/DocStatistics.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/saving/SaveCommands.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "filters/zip/ZipWriter.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Memory.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/FileList.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "ui/commands/files/FileCommands.h"
#include "ui/commands/files/internal/FileCommandParts.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t seSendByEmail = 2120;

struct TPreparedFile {
  std::string Path;
  std::string Name;  // the name the receiver sees
  bool Temporary = false;
};

// Removes the copies written for the occasion.
void DeleteTemporaryCopies(const std::vector<TPreparedFile>& files) {
  for (const TPreparedFile& f : files)
    if (f.Temporary) std::remove(f.Path.c_str());
}

// The document's own file when it is saved, unchanged and held; else a
// copy in its format in the temporary folder.  False when a copy could not
// be written (the copies made so far are removed).
bool PrepareDocumentFiles(const std::vector<TDoc*>& documents, std::vector<TPreparedFile>& files) {
  files.clear();
  for (TDoc* doc : documents) {
    TPreparedFile file;
    file.Name = FileNameOf(DocFiles(*doc).FilePath);
    if (!DocState(*doc).Modified && DocFiles(*doc).FileHandle && !DocFiles(*doc).OpenedAsCopy &&
        !DocCore(*doc).Mode(mfNeverSaved) && FileExists(DocFiles(*doc).FilePath)) {
      file.Path = DocFiles(*doc).FilePath;
    } else {
      const std::string extension = DocFormatExtension(DocFiles(*doc).Format);
      file.Path = GetTempFolder() + file.Name;
      if (FileExists(file.Path)) file.Path = MakeTempFileNameExt(extension);
      file.Temporary = true;
      if (file.Path.empty() || DocFiles(*doc).SaveCopyToPath(file.Path, 0) != scSaved) {
        if (!file.Path.empty()) std::remove(file.Path.c_str());
        DeleteTemporaryCopies(files);
        files.clear();
        return false;
      }
    }
    files.push_back(std::move(file));
  }
  return true;
}

// Writes the documents into a zip archive, each under its file name; no
// archive is left when that fails.
bool ZipDocuments(const std::vector<TDoc*>& documents, const std::string& path) {
  std::vector<TPreparedFile> files;
  if (!PrepareDocumentFiles(documents, files)) return false;
  TZipFile zip;
  bool ok = zip.Open(path);
  for (size_t i = 0; ok && i < files.size(); ++i) ok = zip.AddFile(files[i].Path, files[i].Name);
  if (!zip.Finish()) ok = false;
  DeleteTemporaryCopies(files);
  if (!ok) std::remove(path.c_str());
  return ok;
}

// A display name already used by an earlier file gets " (n)" before its
// extension, with the lowest free n.
std::string UniqueDisplayName(const std::string& name, const std::vector<std::string>& used) {
  if (std::find(used.begin(), used.end(), name) == used.end()) return name;
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  for (int n = 1;; ++n) {
    const std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (std::find(used.begin(), used.end(), candidate) == used.end()) return candidate;
  }
}

// Copies a file into a new file of that path, made exclusively.
bool CopyToNewFile(const std::string& from, const std::string& to) {
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return CopyFileInto(from, to);
}

// Copies the files into a new temporary folder under their display names
// and hands them to the mail client.
void SendFilesByEmail(const std::vector<TPreparedFile>& files) {
  const std::string folder = MakeTempFolder();
  std::vector<std::string> used, paths;
  std::string listing;
  for (const TPreparedFile& f : files) {
    const std::string name = UniqueDisplayName(f.Name, used);
    used.push_back(name);
    const std::string copy = folder + name;
    if (folder.empty() || !CopyToNewFile(f.Path, copy)) {
      ErrorMsg(Txt(txtErrorLaunchingMail));
      return;
    }
    paths.push_back(copy);
    listing += copy + "\n";
  }
  std::string subject;
  for (const std::string& name : used) subject += (subject.empty() ? "" : ", ") + name;
  switch (DesktopSendFiles(paths, subject, listing)) {
    case TMailHandOver::mhAttached: break;
    case TMailHandOver::mhListedOnly: InfoMsgFmt(Txt(txtMailWithoutAttachments), listing); break;
    case TMailHandOver::mhFailed: ErrorMsg(Txt(txtErrorLaunchingMail)); break;
  }
}

void SendDocumentsByEmail(const std::vector<TDoc*>& documents) {
  std::vector<TPreparedFile> files;
  if (!PrepareDocumentFiles(documents, files)) return;
  SendFilesByEmail(files);
  DeleteTemporaryCopies(files);
}

void SendDocumentsZipped(const std::vector<TDoc*>& documents) {
  const std::string name = ZipNameFor(documents);
  std::string path = GetTempFolder() + name;
  if (FileExists(path)) path = MakeTempFileNameExt(".zip");
  if (path.empty() || !ZipDocuments(documents, path)) return;
  SendFilesByEmail({{path, name, true}});
  std::remove(path.c_str());
}

void SaveDocumentsAsZip(const std::vector<TDoc*>& documents) {
  if (documents.empty()) return;
  TSaveDialog dialog(nullptr);
  dialog.Filter = std::string(Txt(txtZipFilesFilter)) + "|*.zip";
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
  dialog.FileName = Utf8ToUtf16(ZipNameFor(documents));
  dialog.FolderSlot = kSaveFolderSlot;
  if (!dialog.Execute()) return;
  const std::string target = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
  if (!ZipDocuments(documents, target)) ErrorMsgFmtW(Txt(txtCannotWriteZip), Utf8ToUtf16(target));
}

void RemoveFromList(TFileList& list, const std::string& path) {
  const int index = list.IndexOf(path);
  if (index >= 0) list.Delete(index);
}

void CloseAndDeleteDocuments(const std::vector<TDoc*>& candidates) {
  std::vector<std::pair<std::string, TDoc*>> entries;
  for (TDoc* doc : DeletableDocuments(candidates)) entries.emplace_back(DocFiles(*doc).FilePath, doc);
  std::sort(entries.begin(), entries.end());
  std::string names;
  for (const auto& e : entries) names += (names.empty() ? "" : "\r") + e.first;
  if (ShowMessageBoxFmt(Txt(txtCloseAndDeleteQuestion), names, mkConfirm, mbYesNo) != idYes) return;
  TDocDispatcher& dispatcher = GetDocDispatcher();
  std::string failed;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    dispatcher.CloseDocument(it->second, true);
    // To the desktop's trash, from where the user can restore it.
    if (MoveToTrash(it->first) && !FileExists(it->first)) {
      RemoveFromList(RecentFileLists().RecentDocs, it->first);
      RemoveFromList(RecentFileLists().RecentlyClosed, it->first);
    } else {
      failed = it->first + (failed.empty() ? "" : "\r") + failed;
    }
  }
  if (!failed.empty()) WarningMsgFmt(Txt(txtCannotDeleteDocuments), failed);
}

std::vector<TDoc*> AllDocuments() { return GetDocDispatcher().OpenDocuments(); }

class TDocumentSetCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdCloseAndDelete:
      case cmdSaveDocumentAsZip:
      case cmdSaveAllAsZip:
      case cmdSendByEmail:
      case cmdSendDocumentByEmailZipped:
      case cmdSendAllDocumentsByEmail:
      case cmdSendAllDocumentsByEmailZipped: return true;
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    std::vector<TDoc*> target;
    if (doc) target.push_back(doc);
    if (id == cmdSendByEmail || id == cmdSendDocumentByEmailZipped || id == cmdSendAllDocumentsByEmail ||
        id == cmdSendAllDocumentsByEmailZipped)
      FireSoundEvent(seSendByEmail);
    switch (id) {
      case cmdCloseAndDelete:
        if (doc) CloseAndDeleteDocuments(target);
        break;
      case cmdSaveDocumentAsZip: SaveDocumentsAsZip(target); break;
      case cmdSaveAllAsZip: SaveDocumentsAsZip(AllDocuments()); break;
      case cmdSendByEmail:
        if (doc) SendDocumentsByEmail(target);
        break;
      case cmdSendDocumentByEmailZipped:
        if (doc) SendDocumentsZipped(target);
        break;
      case cmdSendAllDocumentsByEmail: SendDocumentsByEmail(AllDocuments()); break;
      case cmdSendAllDocumentsByEmailZipped: SendDocumentsZipped(AllDocuments()); break;
      default: break;
    }
    MarkUiDirty();
  }
};

TDocumentSetCommands g_documentSets;

// The document bar's selection made read-only, or writable when every
// selected document is read-only already; special documents keep theirs.
void SwitchSelectedReadOnly(const std::vector<TDoc*>& selected) {
  const bool readOnly = GetCommandChecked(cmdDocumentsReadOnly) != 1;
  for (TDoc* doc : selected) {
    if (GetDocumentHost().IsVedovoRuda(*doc) || DocCore(*doc).Mode(mfReadOnly) == readOnly) continue;
    SetDocumentReadOnly(*doc, readOnly);
  }
}

// A new document holding the text of the documents in order: the main text
// of each, its notes coming along, pasted as RTF.  The new document starts
// without undo steps.
void CombineDocuments(const std::vector<TDoc*>& documents) {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  if (!dispatcher.NewDocument(std::string(), DefaultDocumentFormat(), false)) return;
  TDoc* target = GetActiveDoc();
  if (!target) return;
  for (TDoc* doc : documents) {
    if (doc == target) continue;
    const int32_t last = std::max(0, DocCore(*doc).GetStoryEnd(stMain));
    TTextRange range{};
    range.End.Pos = MakePos(last, DocCore(*doc).GetParLength(last));
    const std::string rtf = ClipDocumentIo().Write(*doc, range, cdRtf, -1, std::string());
    if (rtf.empty()) continue;
    std::unique_ptr<TMemory> memory(NewMemory());
    memory->AssignString(rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Mode = pmPaste;
    paste.Memory = memory.get();
    DocState(*target).DoDataOperation(ocPasteData, &paste);
  }
  DocUndo(*target).ClearUndoList();
  UpdateUiNow();
}

// The commands of the document bar's menu on the documents selected there.
class TDocumentBarCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id >= cmdSelectAllDocuments && id <= cmdDocumentsReadOnly && id != cmdSaveAsProject;
  }
  void Execute(TCommandId id, const void*) override {
    TDocDispatcher& dispatcher = GetDocDispatcher();
    // A copy: closing documents changes the list.
    const std::vector<TDoc*> selected = dispatcher.SelectedDocuments;
    if (id == cmdDocumentsSendByEmail || id == cmdDocumentsSendByEmailZipped) FireSoundEvent(seSendByEmail);
    switch (id) {
      case cmdSelectAllDocuments: dispatcher.SelectedDocuments = dispatcher.OpenDocuments(); break;
      case cmdDeselectAll: dispatcher.SelectedDocuments.clear(); break;
      case cmdDocumentsSaveAsZip: SaveDocumentsAsZip(selected); break;
      case cmdDocumentsSendByEmail: SendDocumentsByEmail(selected); break;
      case cmdDocumentsSendByEmailZipped: SendDocumentsZipped(selected); break;
      case cmdCombine: CombineDocuments(selected); break;
      case cmdDocumentsWordCount: DocumentsStatistics(selected); break;
      case cmdClose:
        if (CloseDocuments(selected, nullptr)) AskToCloseProject();
        break;
      case cmdDocumentsCloseAndDelete: CloseAndDeleteDocuments(selected); break;
      case cmdDocumentsReadOnly: SwitchSelectedReadOnly(selected); break;
      default: break;
    }
    PendingWork(pwDocBarRebuild) = 1;
    MarkUiDirty();
  }
};

TDocumentBarCommands g_documentBar;

}  // namespace

std::vector<TDoc*> DeletableDocuments(const std::vector<TDoc*>& candidates) {
  std::vector<TDoc*> result;
  for (TDoc* doc : candidates)
    if (FileExists(DocFiles(*doc).FilePath) && !DocCore(*doc).Mode(mfNeverSaved) && !DocState(*doc).IsReadOnly() &&
        !DocFiles(*doc).OpenedAsCopy && !DocCore(*doc).Mode(mfRestoredFromSafeCopy) &&
        !GetDocumentHost().IsVedovoRuda(*doc))
      result.push_back(doc);
  return result;
}

std::string ZipNameFor(const std::vector<TDoc*>& documents) {
  if (documents.size() == 1) return ChangeFileExtension(FileNameOf(DocFiles(*documents[0]).FilePath), ".zip");
  return std::to_string(documents.size()) + "_files.zip";
}

void RegisterDocumentSetCommands() {
  AddCommandFamilyPart(TCommandFamily::File, &g_documentSets);
  AddCommandFamilyPart(TCommandFamily::File, &g_documentBar);
}

void UnregisterDocumentSetCommands() {
  RemoveCommandFamilyPart(TCommandFamily::File, &g_documentSets);
  RemoveCommandFamilyPart(TCommandFamily::File, &g_documentBar);
}
