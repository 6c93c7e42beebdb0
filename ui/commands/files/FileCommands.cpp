/*
 * Carries out the File commands that create, open, save, close, back up and preview documents, and
 * clears the recent lists and writing times. One stateless executor is registered with the File
 * family: Handles names the ids it takes, and Execute looks up the target document and passes it
 * to a small helper or to a public function. The helpers work through the document dispatcher and
 * the document's facets, and the last used template and the remembered writing times live in
 * GeneralOptions. SetDocumentReadOnly, SaveAllDocuments and CloseDocuments also serve the document
 * set and project commands, so a change to them reaches beyond this executor.
 */
#include "ui/commands/files/FileCommands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/files/backup/BackupCopies.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/files/saving/SaveCommands.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/files/internal/FileCommandParts.h"
#include "ui/commands/forms/BatchConversionForm.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// Sound events of the file commands.
constexpr uint32_t seNewDocument = 2000, seOpenDocument = 2020, seCloseDocument = 2040, seSaveDocument = 2060,
                   sePrintPreview = 2100;

// The dialogs' folder slot of opened documents.
constexpr int8_t kOpenFolderSlot = 0;

TDoc* Target() { return GetCommandTargetDoc(); }

void NewDocument(int32_t format) {
  if (GetDocDispatcher().NewDocument(std::string(), format, false)) FireSoundEvent(seNewDocument);
}

// The chosen template is remembered before the document is made, so the choice stays even when
// creating the document fails. A cancelled choice changes nothing.
void NewDocumentFromTemplate() {
  std::string name = Utf16ToUtf8(GeneralOptions.DocTemplate);
  if (!ChooseDocumentTemplate(name)) return;
  GeneralOptions.DocTemplate = Utf8ToUtf16(name);
  if (GetDocDispatcher().NewDocument(name, dfDetect, true)) FireSoundEvent(seNewDocument);
}

// Opens the template file itself for editing, hence the full path in the templates folder;
// NewDocumentFromTemplate passes only the name and gets a new document.
void OpenDocumentTemplate() {
  std::string name = Utf16ToUtf8(GeneralOptions.DocTemplate);
  if (!ChooseDocumentTemplate(name)) return;
  GeneralOptions.DocTemplate = Utf8ToUtf16(name);
  if (GetDocDispatcher().OpenDocument(GetTemplatesFolder() + name, dfDetect, odNoRecentLists))
    FireSoundEvent(seOpenDocument);
}

void OpenDocumentsByDialog() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  // Checked before the dialog so that the user does not pick files that could not be opened
  // anyway.
  if (!dispatcher.CheckDocumentLimit()) return;
  std::unique_ptr<TOpenDialog> extended = NewFileDialog(false, TFileDialogKind::fdkDocuments);
  TOpenDialog& dialog = *extended;
  dialog.Filter = DocumentOpenFilter();
  // Filter indexes count from 1 and the named formats come first, so this selects the entry for
  // all documents that DocumentOpenFilter puts right after them.
  dialog.FilterIndex = DocFormatCount + 1;
  dialog.Options = ofHideReadOnly | ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  dialog.FolderSlot = kOpenFolderSlot;
  dialog.CheckBox = 1;
  if (!dialog.Execute()) return;
  // Turns the 1-based filter entry into a format id. With 5 named formats, entry 1 gives format 0
  // and entry 5 gives format 4, while entries 6 and 7 give 5 and 6, which lie past the named
  // formats and leave the format to be detected.
  const int32_t format = dialog.FilterIndex - 1;
  // This must stay a named object in this block: the flag has to hold for every file the loop
  // below opens.
  TDocDispFlagsScope readOnly(dialog.CheckBox ? ddfOpenReadOnly : 0);
  std::vector<std::string> files = dialog.Files;
  if (files.empty()) files.push_back(Utf16ToUtf8(dialog.FileName));
  for (const std::string& file : files) {
    // Asked again for each file, because every document opened brings the limit nearer; once it is
    // reached, the remaining files are left unopened.
    if (!dispatcher.CheckDocumentLimit()) break;
    // A project replaces the open documents with its own.
    const bool opened = IsProjectFile(file) ? dispatcher.OpenPath(MakeAbsolutePath(file))
                                            : dispatcher.OpenDocument(MakeAbsolutePath(file), format, 0);
    if (opened) FireSoundEvent(seOpenDocument);
  }
}

void ToggleReadOnly(TDoc& doc) { SetDocumentReadOnly(doc, !DocCore(doc).Mode(mfReadOnly)); }

// The folder is created on demand, so the command also works before the first backup was made.
// With no folder set, or one that cannot be created, nothing happens.
void ViewBackups() {
  const std::string folder = LoadSaveOptions.BackupFolder;
  if (folder.empty() || !CreateDirectoryPath(folder)) return;
  ShellOpen(folder);
}

void SaveToBackups(TDoc& doc) {
  // The file on disk can stand for the document only while the document is unchanged and its file
  // is held. Otherwise the present state is first written to a temporary file, and that becomes
  // the backup.
  if (DocState(doc).Modified || !DocFiles(doc).FileHandle) {
    const std::string temp = MakeTempFileName(0);
    if (temp.empty()) return;
    if (DocFiles(doc).SaveCopyToPath(temp, 0) == scSaved)
      (void)CreateBackupCopy(&doc, temp, bcIgnoreInterval | bcForce | bcMove);
    // Clears up after a failed save or a backup that left the file behind. If the file was moved
    // away, the call merely fails, and its result is ignored.
    std::remove(temp.c_str());
  } else {
    (void)CreateBackupCopy(&doc, std::string(), bcIgnoreInterval | bcForce);
  }
}

// The query comes first and a refusal ends the command. After CloseDocument the reference must not
// be used again. The project question comes last, since AskToCloseProject asks only when no
// document is left open.
void CloseActiveDocument(TDoc& doc) {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  if (!dispatcher.QueryCloseDocument(doc)) return;
  dispatcher.CloseDocument(&doc, false);
  FireSoundEvent(seCloseDocument);
  AskToCloseProject();
}

void CloseAllDocuments() {
  // Ctrl with Close All from the menu or a button keeps the target; the
  // same keys of a hot key close everything.
  constexpr uint32_t kCtrlDown = 4;
  const bool ctrl = (GetAsyncModifierState() & kCtrlDown) != 0;
  const THotKeyManager* hotKeys = GetHotKeyManager();
  // Without a target document this stays null, and everything closes even with Ctrl held. A
  // missing hot key manager counts as no hot key running.
  TDoc* keep = ctrl && !(hotKeys && hotKeys->ExecutingHotKey()) ? Target() : nullptr;
  // When a document was kept, AskToCloseProject finds it still open and asks nothing.
  if (CloseDocuments({}, keep)) AskToCloseProject();
}

// Print preview on or off; header and footer editing ends first.
void TogglePrintPreview(TDoc& doc) {
  if (!DocView(doc).PrintPreview && DocSections(doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
  DocView(doc).SetPrintPreview(!DocView(doc).PrintPreview);
  FireSoundEvent(sePrintPreview);
  UpdateUiNow();
}

// Handles and Execute must be kept in step: a new command needs its id in the first and a case in
// the second, or it is not taken up or does nothing.
class TFileCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdNew:
      case cmdNewFromTemplate:
      case cmdOpen:
      case cmdReadOnly:
      case cmdViewBackups:
      case cmdOpenContainingFolder:
      case cmdDocumentTemplates:
      case cmdCloseActive:
      case cmdCloseAll:
      case cmdSave:
      case cmdSaveAs:
      case cmdSaveCopyOfDocumentAs:
      case cmdSaveDocumentAsTemplate:
      case cmdSaveAll:
      case cmdBatchConversion:
      case cmdSaveToBackups:
      case cmdRemoveObsoleteRecent:
      case cmdRemoveAllRecent:
      case cmdRemoveObsoleteInsertedDocs:
      case cmdRemoveAllInsertedDocs:
      case cmdRemoveObsoleteInsertedPics:
      case cmdRemoveAllInsertedPics:
      case cmdRemoveObsoleteDocPaths:
      case cmdRemoveAllDocPaths:
      case cmdPrintPreview:
      case cmdClosePreview:
      case cmdResetWritingTime:
      case cmdResetAllWritingTimes:
      case cmdNewRtfDocument:
      case cmdNewDocDocument:
      case cmdNewDocxDocument:
      case cmdNewEncryptedDocument:
      case cmdNewTextDocument: return true;
      default: return false;
    }
  }

  void Execute(TCommandId id, const void*) override {
    // May be null, so each case that works on a single document tests it first.
    TDoc* doc = Target();
    TRecentFileLists& lists = RecentFileLists();
    switch (id) {
      case cmdNew: NewDocument(DefaultDocumentFormat()); break;
      case cmdNewFromTemplate: NewDocumentFromTemplate(); break;
      case cmdOpen: OpenDocumentsByDialog(); break;
      case cmdReadOnly:
        if (doc) ToggleReadOnly(*doc);
        break;
      case cmdViewBackups: ViewBackups(); break;
      case cmdOpenContainingFolder:
        if (doc) ShowInExplorer(DocFiles(*doc).FilePath);
        break;
      case cmdDocumentTemplates: OpenDocumentTemplate(); break;
      case cmdCloseActive:
        if (doc) CloseActiveDocument(*doc);
        break;
      case cmdCloseAll: CloseAllDocuments(); break;
      case cmdSave:
        // The sound is tied to scSaved, so a save that ends in another way stays silent; the other
        // save cases follow the same rule.
        if (doc && DocFiles(*doc).Save() == scSaved) FireSoundEvent(seSaveDocument);
        break;
      case cmdSaveAs:
        if (doc && DocFiles(*doc).SaveAs(DocFiles(*doc).FilePath, true) == scSaved) FireSoundEvent(seSaveDocument);
        break;
      case cmdSaveCopyOfDocumentAs:
        if (doc && DocFiles(*doc).SaveCopyAs() == scSaved) FireSoundEvent(seSaveDocument);
        break;
      case cmdSaveDocumentAsTemplate:
        if (doc && SaveAsTemplate(*doc) == scSaved) FireSoundEvent(seSaveDocument);
        break;
      // No sound here, because SaveAllDocuments fires it itself.
      case cmdSaveAll: (void)SaveAllDocuments(); break;
      case cmdBatchConversion: RunBatchConversion(); break;
      case cmdSaveToBackups:
        if (doc) SaveToBackups(*doc);
        break;
      case cmdRemoveObsoleteRecent: lists.RecentDocs.RemoveMissing(); break;
      case cmdRemoveAllRecent: lists.RecentDocs.Clear(); break;
      case cmdRemoveObsoleteInsertedDocs: lists.InsertDocs.RemoveMissing(); break;
      case cmdRemoveAllInsertedDocs: lists.InsertDocs.Clear(); break;
      case cmdRemoveObsoleteInsertedPics: lists.InsertPics.RemoveMissing(); break;
      case cmdRemoveAllInsertedPics: lists.InsertPics.Clear(); break;
      case cmdRemoveObsoleteDocPaths: lists.DocPaths.RemoveMissing(); break;
      case cmdRemoveAllDocPaths: lists.DocPaths.Clear(); break;
      case cmdResetWritingTime:
        if (doc) ResetWritingTime(*doc);
        break;
      case cmdResetAllWritingTimes: ResetAllWritingTimes(); break;
      case cmdPrintPreview:
      case cmdClosePreview:
        if (doc) TogglePrintPreview(*doc);
        break;
      default:
        // The ids for new documents run in the order of the format ids, so the distance from the
        // first is the format: cmdNewRtfDocument gives 0, the id after it 1. Inserting an id in
        // between would shift the formats that follow.
        if (id >= cmdNewRtfDocument && id <= cmdLastNewDocument) NewDocument(id - cmdNewRtfDocument);
        break;
    }
    MarkUiDirty();
  }
};

// Registered by address, so it has to outlive its registration; as a static object it does.
TFileCommands g_fileCommands;

}  // namespace

void SetDocumentReadOnly(TDoc& doc, bool readOnly) {
  DocCore(doc).SetMode(mfReadOnly, readOnly);
  DocFiles(doc).ReadOnlyByChoice = readOnly;
  // Dropped in both directions of the switch. As long as no handle is held, SaveToBackups writes a
  // temporary copy instead of relying on the file.
  DocFiles(doc).FileHandle.reset();
  struct stat st {};
  // Only a saved document whose file exists and lacks the owner's write bit is touched. The mask
  // 07777 removes the file type bits from st_mode: 0100444 becomes 0444, and with S_IWUSR (0200)
  // added the new mode is 0644. A failing chmod is ignored.
  if (!readOnly && !DocCore(doc).Mode(mfNeverSaved) && ::stat(DocFiles(doc).FilePath.c_str(), &st) == 0 &&
      !(st.st_mode & S_IWUSR))
    (void)::chmod(DocFiles(doc).FilePath.c_str(), (st.st_mode & 07777) | S_IWUSR);
  GetDocDispatcherHost().DocumentsChanged(&doc);
}

// Each entry is a label and a mask separated by bars; the extension .rtf gives "(*.rtf)|*.rtf|"
// after the format's name. The order is binding, because OpenDocumentsByDialog computes the format
// from the entry's position.
std::string DocumentOpenFilter() {
  std::string filter, all;
  for (int32_t format = 0; format < DocFormatCount; ++format) {
    const std::string mask = std::string("*") + DocFormatExtension(format);
    filter += DocFormatInterfaceName(format) + " (" + mask + ")|" + mask + "|";
    all += (all.empty() ? "" : ";") + mask;
  }
  // These extensions have no entry of their own and appear only in the mask for all documents. A
  // *.kdpr file picked there is opened as a project.
  all += ";*.htm;*.html;*.kdpr";
  return filter + Txt(txtAllDocumentsFilter) + "|" + all + "|" + Txt(txtAllFilesFilter) + "|*";
}

void ResetWritingTime(TDoc& doc) {
  DocInfo(doc).EditingTime = 0;
  DocInfo(doc).LastKeyStamp = 0;
  DocInfo(doc).KeyStrokes = 0;
  std::vector<TDocBlob>& entries = GeneralOptions.WritingData.Entries;
  // Removes every entry with this path, should there be several. A document without a path skips
  // the search.
  if (!DocFiles(doc).FilePath.empty())
    std::erase_if(entries, [&](const TDocBlob& e) { return e.Path == DocFiles(doc).FilePath; });
}

void ResetAllWritingTimes() {
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) {
    DocInfo(*doc).EditingTime = 0;
    DocInfo(*doc).LastKeyStamp = 0;
    DocInfo(*doc).KeyStrokes = 0;
  }
  TClipboardManager& clipboard = GetClipboardManager();
  // Tested first so that GetVedovoRuda is called only when it is loaded already; its document is
  // reset here in addition to the open ones.
  if (clipboard.VedovoRudaLoaded()) {
    TDoc& bank = clipboard.GetVedovoRuda().ClipDoc();
    DocInfo(bank).EditingTime = 0;
    DocInfo(bank).LastKeyStamp = 0;
    DocInfo(bank).KeyStrokes = 0;
  }
  GeneralOptions.WritingData.Entries.clear();
}

bool SaveAllDocuments() {
  bool saved = false;
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) {
    // An unchanged document is still saved if it was never saved, as it has no file yet.
    if (!DocState(*doc).Modified && !DocCore(*doc).Mode(mfNeverSaved)) continue;
    if (DocFiles(*doc).Save() != scSaved) return false;
    saved = true;
  }
  TClipboardManager& clipboard = GetClipboardManager();
  if (clipboard.VedovoRudaLoaded() && clipboard.GetVedovoRuda().Modified()) {
    if (DocFiles(clipboard.GetVedovoRuda().ClipDoc()).Save() != scSaved) return false;
    saved = true;
  }
  TDocDispatcher& dispatcher = GetDocDispatcher();
  // Written last and even when no document needed saving. A failure here returns false without the
  // sound, though documents may have been saved by then; a project written alone makes no sound
  // either.
  if (dispatcher.Project && !dispatcher.Project->Save(dispatcher.Project->Path)) return false;
  if (saved) FireSoundEvent(seSaveDocument);
  return true;
}

bool CloseDocuments(const std::vector<TDoc*>& list, TDoc* keep) {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  // A copy: closing changes the open list.
  const std::vector<TDoc*> documents = list.empty() ? dispatcher.OpenDocuments() : list;
  // All questions are asked before anything closes, so a refusal at the last document still leaves
  // the first one open. IsOpen comes before the pointer is used, because a document may have left
  // the open list since the copy was made.
  for (TDoc* doc : documents)
    if (doc != keep && dispatcher.IsOpen(doc) && !dispatcher.QueryCloseDocument(*doc)) return false;
  // Closes from the last document to the first, testing IsOpen again since each close changes the
  // open list.
  for (auto it = documents.rbegin(); it != documents.rend(); ++it)
    if (*it != keep && dispatcher.IsOpen(*it)) dispatcher.CloseDocument(*it, true);
  FireSoundEvent(seCloseDocument);
  UpdateUiNow();
  return true;
}

// Every part added here needs its counterpart in UnregisterFileCommands.
void RegisterFileCommands() {
  AddCommandFamilyPart(TCommandFamily::File, &g_fileCommands);
  RegisterDocumentSetCommands();
  RegisterProjectCommands();
  RegisterSelectionSaveCommands();
}

void UnregisterFileCommands() {
  RemoveCommandFamilyPart(TCommandFamily::File, &g_fileCommands);
  UnregisterDocumentSetCommands();
  UnregisterProjectCommands();
  UnregisterSelectionSaveCommands();
}
