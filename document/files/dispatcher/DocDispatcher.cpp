/*
 * Keeps the list of documents that have a window, and carries each one from loading to closing.
 * Opening and creating both build the document under a TDocPtr and hand it over through
 * AddToOpenList, which puts it into FOpen before activating it, since activation ignores documents
 * outside that list. FActivation holds the order of use with the latest at the back, and
 * CloseDocument takes the next active document from there. Windows are reached through g_host, the
 * active document through GetActiveDoc and SetActiveDoc. The Vedovo Ruda document is listed like
 * the others but belongs to the clipboard manager, so closing it saves and hides it instead of
 * freeing it.
 */
#include "document/files/dispatcher/DocDispatcher.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/plaintext/PlainTextReader.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/files/security/EncryptionManager.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/shapes/DocGraphic.h"
#include "foundation/CommandIds.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

TDocDispatcherHost g_nullHost;
// Never null: SetDocDispatcherHost puts g_nullHost back when it is given null, so callers use it
// unchecked. The pointer does not own the host, which must live until another one is set.
TDocDispatcherHost* g_host = &g_nullHost;

std::unique_ptr<TDocDispatcher> g_dispatcher;

// General option bits: a new document at start-up; the templates window
// when a document is created.
constexpr uint32_t goNewDocAtStartup = 0x1000000, goShowTemplates = 0x2000000;

// The extension with its dot, lower-cased; empty when the name has none.
std::string LowerExtensionOf(const std::string& path) {
  // The dot is looked for in the file name alone, so a dot in a folder does not count:
  // "docs.v2/README" gives an empty string, "Report.DOCX" gives ".docx".
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : LowerCaseAscii(name.substr(dot));
}

// The comparison is exact, so both sides must be lower-case and carry the dot, as LowerExtensionOf
// returns them.
bool OneOf(const std::string& extension, std::initializer_list<const char*> list) {
  for (const char* item : list)
    if (extension == item) return true;
  return false;
}

bool IsUntitled(const TDoc& doc) { return DocCore(doc).Mode(mfNeverSaved); }

// A list that was never made counts as empty.
bool UndoListEmpty(const TDoc& doc) { return !DocUndo(doc).UndoList || DocUndo(doc).UndoList->Count() == 0; }

// The view mode a new document starts in.
uint8_t InitialViewMode(bool plainText) {
  const TGlobalDynamicOptions& options = LiveOptions();
  return plainText ? options.NewDocViewModeTxt : options.NewDocViewMode;
}

}  // namespace

KST_SEAM("DocDispatcherHost", [] { return g_host == &g_nullHost; });

void SetDocDispatcherHost(TDocDispatcherHost* host) { g_host = host ? host : &g_nullHost; }
TDocDispatcherHost& GetDocDispatcherHost() { return *g_host; }

TDocDispatcher& GetDocDispatcher() {
  if (!g_dispatcher) g_dispatcher = std::make_unique<TDocDispatcher>();
  return *g_dispatcher;
}

void CreateDocDispatcher() { GetDocDispatcher(); }

// reset() clears the pointer before the destructor runs, so DocDispatcherExists() is already false
// while the documents close and the picture provider below returns an empty list.
void FreeDocDispatcher() { g_dispatcher.reset(); }

bool DocDispatcherExists() { return g_dispatcher != nullptr; }

// ---------------------------------------------------------------- life

TDocDispatcher::TDocDispatcher() = default;

// The provider looks up the dispatcher at each call and checks that it exists first, so asking for
// the pictures' documents does not create one.
void InstallDocumentDispatcher() {
  // The pictures of the open documents share one memory budget.
  SetPictureDocumentsProvider(
      [] { return DocDispatcherExists() ? GetDocDispatcher().OpenDocuments() : std::vector<TDoc*>{}; });
  RegisterReloadSettings();
}

TDocDispatcher::~TDocDispatcher() {
  // CloseDocument changes FOpen itself, so the loop reads the back again each round instead of
  // iterating. The extra pop makes sure each round shortens the list.
  while (!FOpen.empty()) {
    TDoc* doc = FOpen.back();
    CloseDocument(doc, true);
    // The Vedovo Ruda document stays with its owner, out of the list.
    if (!FOpen.empty() && FOpen.back() == doc) FOpen.pop_back();
  }
  // FOpen is empty by now, so this drops whatever document is still marked active.
  if (GetActiveDoc() && !IsOpen(GetActiveDoc())) SetActiveDoc(nullptr);
}

// ---------------------------------------------------------------- finding

bool TDocDispatcher::CheckDocumentLimit() const {
  // With MaxOpenDocuments at 100, a list of 99 still admits one more and a list of 100 does not,
  // unless ddfNoDocumentLimit is set.
  if (static_cast<int32_t>(FOpen.size()) < MaxOpenDocuments || (DocDispFlags() & ddfNoDocumentLimit)) return true;
  InfoMsgFmtInt(Txt(txtTooManyDocuments), MaxOpenDocuments);
  return false;
}

// Paths are compared exactly, case included, after the drive letter is expanded. Pass makeAbsolute
// as false only for a path already in the form FilePath uses, as OpenPicture does with a name
// built from one.
TDoc* TDocDispatcher::FindOpenDocument(const std::string& path, bool makeAbsolute) const {
  std::string wanted = makeAbsolute ? MakeAbsolutePath(path) : path;
  ExpandDriveLetter(wanted);
  for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it)
    if (DocFiles(*(*it)).FilePath == wanted) return *it;
  return nullptr;
}

TDoc* TDocDispatcher::FindDocumentBySerial(int32_t serial) const {
  for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it)
    if (DocState(*(*it)).Serial == serial) return *it;
  return nullptr;
}

// Compares pointers only and never looks into the document; null is not open.
bool TDocDispatcher::IsOpen(const TDoc* doc) const {
  return doc && std::find(FOpen.begin(), FOpen.end(), doc) != FOpen.end();
}

int TDocDispatcher::CompareOpenDocumentsByName(int i, int j) const {
  const TDoc* a = FOpen[static_cast<size_t>(j)];
  const TDoc* b = FOpen[static_cast<size_t>(i)];
  const std::string x = LowerCaseAscii(FileNameOf(DocFiles(*a).FilePath));
  const std::string y = LowerCaseAscii(FileNameOf(DocFiles(*b).FilePath));
  if (x != y) return x < y ? -1 : 1;
  // Ties by the order in which the documents were made.
  return DocState(*a).Serial < DocState(*b).Serial ? -1 : DocState(*a).Serial > DocState(*b).Serial ? 1 : 0;
}

// The index counts positions after the document has been taken out: moving A to 2 in A B C D
// leaves B C D and gives B C A D. A larger index is cut to the end of the list, and a document
// that is not open is ignored.
void TDocDispatcher::MoveOpenDocument(TDoc& doc, size_t index) {
  const auto it = std::find(FOpen.begin(), FOpen.end(), &doc);
  if (it == FOpen.end()) return;
  FOpen.erase(it);
  FOpen.insert(FOpen.begin() + static_cast<std::ptrdiff_t>(std::min(index, FOpen.size())), &doc);
}

// Reorders FOpen itself, so afterwards its front and back no longer tell which document is the
// oldest or newest.
void TDocDispatcher::SortOpenDocumentsByName() {
  std::stable_sort(FOpen.begin(), FOpen.end(), [](const TDoc* a, const TDoc* b) {
    const std::string x = LowerCaseAscii(FileNameOf(DocFiles(*a).FilePath));
    const std::string y = LowerCaseAscii(FileNameOf(DocFiles(*b).FilePath));
    if (x != y) return x < y;
    return DocState(*a).Serial < DocState(*b).Serial;
  });
}

void TDocDispatcher::RefreshAllLayouts() {
  for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it) DocView(*(*it)).RefreshLayout();
}

// ---------------------------------------------------------------- activation

void TDocDispatcher::DocumentActivated(TDoc& doc) {
  // A window may report a document that is not listed or has left the list; letting it in would
  // leave a pointer in FActivation that closing does not clear.
  if (!IsOpen(&doc)) return;
  SetActiveDoc(&doc);
  // Removing before appending keeps each document in the list at most once, with the latest at the
  // back, where CloseDocument looks for a successor.
  FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), &doc), FActivation.end());
  FActivation.push_back(&doc);
}

// The lists are updated before the host is called, so they are right even with a host that has no
// windows. A window reporting its activation back through DocumentActivated only repeats the same
// step.
void TDocDispatcher::ActivateDocument(TDoc& doc) {
  if (!IsOpen(&doc)) return;
  DocumentActivated(doc);
  g_host->ActivateWindow(doc);
}

// ---------------------------------------------------------------- opening

void TDocDispatcher::NoteRecent(const std::string& path) {
  TRecentFileLists& lists = RecentFileLists();
  lists.RecentDocs.AddRecent(path);
  const std::string folder = FolderOf(path);
  if (!folder.empty()) lists.DocPaths.AddRecent(folder);
}

bool TDocDispatcher::OpenPath(const std::string& path) {
  // Projects skip the limit here because the open documents close before the project's own open.
  if (!IsProjectFile(path) && !CheckDocumentLimit()) return false;
  std::string expanded = path;
  ExpandDriveLetter(expanded);
  if (IsPictureFile(expanded)) return OpenPicture(expanded);
  if (IsProjectFile(expanded)) return OpenProjectFile(expanded);
  const bool opened = OpenDocument(expanded, dfDetect, (DocDispFlags() & ddfLeaveStatusText) ? odNoRecentLists : 0);
  ResetRememberedTextEncoding();
  return opened;
}

// The picture is pasted from its file into a fresh document, which is then made to look untouched
// and named after the picture. Returns false only when no document could be made; the result of
// the paste is not checked.
bool TDocDispatcher::OpenPicture(const std::string& path) {
  TDoc* doc = NewDocumentQuietly();
  if (!doc) return false;
  g_host->ExecuteCommand(cmdAlignCenter, doc);         // centred
  g_host->ExecuteCommand(cmdCenterHorizontally, doc);  // the document window centred horizontally
  TPasteData paste;
  paste.Source = psFile;
  paste.Options = 0;
  paste.Mode = pmPaste;
  paste.FileName = MakeAbsolutePath(path);
  paste.FileFormat = dfDetect;
  DocState(*doc).DoDataOperation(ocPasteData, &paste);
  // Undo must not take the picture out again, and clearing the modified state lets
  // QueryCloseDocument close the document without a question.
  DocUndo(*doc).ClearUndoList();
  DocState(*doc).SetModified(false);
  // photo.jpg in an untitled Doc03.rtf becomes photo.rtf in its folder.
  std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  const std::string untitled = DocFiles(*doc).FilePath;
  const std::string renamed = FolderOf(untitled) + name + LowerExtensionOf(untitled);
  // When an open document already has that path, this one keeps its untitled name, so that two
  // documents do not share a path.
  if (!FindOpenDocument(renamed, false)) {
    DocFiles(*doc).FilePath = renamed;
    g_host->DocumentsChanged(doc);
    GetMainWindowService().MarkUiDirty();
  }
  return true;
}

// Follows the result rule of OpenDocument: false when the document was already open and is only
// activated. OpenedCount is not touched, so showing it does not count as opening a document.
bool TDocDispatcher::OpenVedovoRuda() {
  // Made from its file on first use; the document lives with the clipboard
  // manager, the open list only shows it.
  TDoc& bank = GetClipboardManager().GetVedovoRuda().ClipDoc();
  if (IsOpen(&bank)) {
    ActivateDocument(bank);
    return false;
  }
  AddToOpenList(bank, GetActiveDoc(), true);
  if (DocState(bank).Window) DocState(bank).Window->InvalidateAll();
  return true;
}

// Runs in stages: an open document of the same path is activated or, on request, closed to be read
// again; the file is loaded into a new document; a restored safe copy is set up; and only then
// does the document enter the open list. Until doc.release() the TDocPtr owns it, so a failed load
// leaves the lists as they were.
bool TDocDispatcher::OpenDocument(const std::string& path, int32_t format, uint8_t flags) {
  if (flags & odVedovoRuda) return OpenVedovoRuda();
  TDoc* previous = GetActiveDoc();
  const std::string full = path.empty() ? path : MakeAbsolutePath(path);
  if (TDoc* open = FindOpenDocument(full, true)) {
    ActivateDocument(*open);
    bool revert = false;
    // The question is put only when the open document may differ from its file, and never while
    // the start-up documents are being opened.
    if (!(DocDispFlags() & ddfStartupDocuments) &&
        (DocState(*open).Modified || IsUntitled(*open) || DocCore(*open).Mode(mfRestoredFromSafeCopy)))
      revert = ShowOptionalMessageFmtW(Txt(txtOptRevertToSaved), Utf8ToUtf16(full), mkConfirm, 1) == idYes;
    if (!revert) {
      if (!(flags & odNoRecentLists)) NoteRecent(full);
      g_host->DocumentsChanged(open);
      return false;
    }
    try {
      CloseDocument(open, true);
    } catch (...) {
      // The file is read again whatever happened to the edited copy.
    }
    // The document just closed may have been the active one, so the pointer taken at the top may
    // no longer be valid.
    previous = GetActiveDoc();
  }
  if (!(flags & odRestoredSafeCopy) && !CheckDocumentLimit()) return false;

  TDocPtr doc(NewWindowedDoc());
  const std::string extension = LowerExtensionOf(full);
  // Files without a known document extension start in the plain text view mode too: "notes.log" is
  // treated like "notes.txt", "notes.docx" is not.
  DocView(*doc).ViewMode = InitialViewMode(extension == ".txt" || !HasDocumentExtension(full));
  if (flags & odRestoredSafeCopy) {
    DocCore(*doc).SetMode(mfRestoredFromSafeCopy, true);
    DocFiles(*doc).SafeCopyRestore = true;
  }
  bool read = false;
  const bool readOnlyChosen = (DocDispFlags() & ddfOpenReadOnly) != 0;
  {
    const TDocDispFlagsScope reading(ddfReadingFile);
    try {
      // A file on disk comes first; the built-in template is used only when nothing exists at its
      // path.
      if (!FileExists(full) && IsBuiltInTemplatePath(full)) {
        read = LoadBuiltInTemplateDocument(full, *doc);
      } else {
        TDocOpeningOptions options;
        options.FileName = full;
        options.Format = format;
        read = DocFiles(*doc).LoadDocument(options);
      }
    } catch (const std::exception& error) {
      ShowMessageBoxFmt(Txt(txtErrorOpeningDocument), full, mkError, mbOK);
      read = false;
    }
  }
  // The mark is meant for the load alone, so it is cleared before the result is looked at.
  DocFiles(*doc).SafeCopyRestore = false;
  if (!read) return false;
  DocFiles(*doc).ReadOnlyByChoice = readOnlyChosen && DocCore(*doc).Mode(mfReadOnly);

  // Stays in force to the end of the method, so adding the document to the list and closing the
  // start-up document both run under this flag.
  const TDocDispFlagsScope opening(ddfOpeningDocument);
  if (flags & odRestoredSafeCopy) {
    // The restored document keeps the file it came from as its safe copy:
    // the next safe copy rewrites it, a save removes it.
    DocFiles(*doc).SafeCopyPath = full;
    DocFiles(*doc).SafeCopyHandle = std::move(DocFiles(*doc).FileHandle);
    DocFiles(*doc).FileHandle.reset();
    DocFiles(*doc).SafeCopyExists = true;
    DocUndo(*doc).SafeCopyUndoIndex = -1;
    // A file that changed after its safe copy was made never gives way to
    // the older copy unseen: the copy opens as a new document, and the file
    // beside it (RestoreSafeCopies).
    const bool newerFile = !DocFiles(*doc).FilePath.empty() && DocFiles(*doc).FilePath != full &&
                           IsNewerFile(DocFiles(*doc).FilePath, full);
    if (newerFile) FilesNewerThanSafeCopies.push_back(DocFiles(*doc).FilePath);
    if (DocFiles(*doc).FilePath == full || DocFiles(*doc).FilePath.empty() || newerFile) {
      // No name recorded in the copy: the document is new.
      DocFiles(*doc).FilePath = DocFiles(*doc).MakeUntitledName();
      DocCore(*doc).SetMode(mfNeverSaved, true);
    }
    // The restored content is not in the document's own file yet, so closing it has to ask about
    // saving.
    DocState(*doc).SetModified(true);
  }
  // The record holds two little-endian 32-bit numbers, the editing time in thousands and then the
  // key strokes; shorter records are ignored. Bytes 2C 01 00 00 give 300, so EditingTime becomes
  // 300000. The cast to uint8_t keeps bytes from 80 up from being sign-extended into the higher
  // ones.
  if (const std::string* record = GeneralOptions.WritingData.Find(DocFiles(*doc).FilePath);
      record && record->size() >= 8) {
    auto word = [&](size_t at) {
      uint32_t value = 0;
      for (size_t b = 0; b < 4; ++b) value |= static_cast<uint32_t>(static_cast<uint8_t>((*record)[at + b])) << (8 * b);
      return static_cast<int32_t>(value);
    };
    DocInfo(*doc).EditingTime = static_cast<double>(word(0)) * 1000;
    DocInfo(*doc).KeyStrokes = word(4);
  }
  if (!(flags & (odRestoredSafeCopy | odNoRecentLists)) && !(DocDispFlags() & ddfOpeningProject))
    NoteRecent(DocFiles(*doc).FilePath);

  // From here on the open list stands for ownership, and CloseDocument frees the document.
  TDoc* opened = doc.release();
  AddToOpenList(*opened, previous, true);
  // The untouched start-up document gives way to the first document opened.
  if (OpenedCount == 1 && (GeneralOptions.Flags & goNewDocAtStartup) && FOpen.front() != opened &&
      IsUntitled(*FOpen.front()) && UndoListEmpty(*FOpen.front()) && !DocState(*FOpen.front()).Modified)
    CloseDocument(FOpen.front(), true);
  ++OpenedCount;
  if (!(DocDispFlags() & ddfLeaveStatusText)) GetMainWindowService().ShowStatusMessage(TStatusMessageKind::None, {});
  if (DocState(*opened).Window) DocState(*opened).Window->InvalidateAll();
  return true;
}

void TDocDispatcher::AddToOpenList(TDoc& doc, TDoc* previouslyActive, bool /*normalizeWindow*/) {
  // The formats the interface shows (checked buttons, the font and size
  // boxes) are the caret's from the start.
  if (DocCore(doc).ParCount() > 0) DocSelection(doc).SelectionChanged();
  // Must come before ActivateDocument, which does nothing for a document that is not listed.
  FOpen.push_back(&doc);
  g_host->DocumentsChanged(&doc);
  // The first window takes the state the last one closed had.
  if (!previouslyActive) {
    if (LiveOptions().NewDocMaximize)
      g_host->MaximizeWindow(doc);
    else
      g_host->RestoreWindow(doc);
  }
  ActivateDocument(doc);
  GetMainWindowService().MarkUiDirty();
}

// Copies the template by saving its main text as RTF to memory and loading that into doc. The
// template document is freed on every way out by the TFree guard. False when either the save or
// the load fails.
bool TDocDispatcher::ReadTemplateInto(TDoc& doc, const std::string& templateName, int32_t format,
                                      bool explicitTemplate) {
  const std::string name = explicitTemplate ? templateName : GetDefaultTemplateName(format);
  TDoc* source = LoadTemplateDocument(name);
  struct TFree {
    TDoc* Doc;
    ~TFree() { FreeTemplateDocument(Doc); }
  } free{source};
  TMemory rtf;
  TDocSavingOptions saving;
  saving.Destination = sdMemory;
  saving.Memory = &rtf;
  saving.Range = MainTextRange(*source);
  saving.Format = dfRtf;
  saving.Flags = sfCopy;
  if (DocFiles(*source).SaveDocument(saving) != srWritten) return false;
  TDocOpeningOptions opening;
  InitMemoryOpeningOptions(opening, rtf.Data(), rtf.Length(), DocFiles(*source).FilePath);
  if (!DocFiles(doc).LoadDocument(opening)) return false;
  // The content travelled as RTF, so the format is set separately: the requested one for a default
  // template, else the template's own if it can be written, else the default format.
  if (!explicitTemplate)
    DocFiles(doc).Format = format;
  else
    DocFiles(doc).Format =
        IsWritableFormat(DocFiles(*source).Format) ? DocFiles(*source).Format : DefaultDocumentFormat();
  DocFiles(doc).FilePath = DocFiles(doc).MakeUntitledName();
  // A template named by its path lends the new document its extension.
  if (explicitTemplate && SameText(DocFiles(*source).FilePath, TemplatePath(templateName))) {
    // With the template letter.docx, an untitled Doc03.rtf becomes Doc03.docx. The name stays as
    // it is when either side has no extension.
    const std::string extension = LowerExtensionOf(DocFiles(*source).FilePath);
    const size_t dot = DocFiles(doc).FilePath.rfind('.');
    if (!extension.empty() && dot != std::string::npos)
      DocFiles(doc).FilePath = DocFiles(doc).FilePath.substr(0, dot) + extension;
  }
  return true;
}

// A failed template, a cancelled password or a standard exception gives false, and the TDocPtr
// frees the unfinished document before it reaches any list.
bool TDocDispatcher::NewDocument(const std::string& templateName, int32_t format, bool explicitTemplate) {
  if (!CheckDocumentLimit()) return false;
  TDoc* previous = GetActiveDoc();
  TDocPtr doc;
  try {
    doc.reset(NewWindowedDoc());
    DocView(*doc).ViewMode = InitialViewMode(format == dfPlainText);
    if (!ReadTemplateInto(*doc, templateName, format, explicitTemplate)) return false;
    // The password is asked for at creation, and cancelling gives up the new document.
    if (DocFiles(*doc).Format == dfEncrypted) {
      TSecretText password;
      if (!AskPasswordForSaving(password)) return false;
      DocFiles(*doc).Password = GetEncryptionManager().Scramble(password.View());
    }
  } catch (const std::exception&) {
    return false;
  }
  // A new document: its author and times, never saved; the content stays
  // the template's.
  TDocumentHost& host = GetDocumentHost();
  DocFiles(*doc).Author = DocFiles(*doc).LastSavedBy = host.UserName();
  DocFiles(*doc).CreationTime = DocFiles(*doc).LastSaveTime = host.Now();
  for (int n : {mfNeverSaved, mfNewDocument, mfNotScrolledYet, mfFirstIdlePending}) DocCore(*doc).SetMode(n, true);
  DocSelection(*doc).Caret = TCaretPos{};
  TDoc* made = doc.release();
  AddToOpenList(*made, previous, false);
  // Done after the document has joined the list, so that nothing recorded while it was made or
  // activated can be undone or counts as a change.
  DocUndo(*made).ClearUndoList();
  DocUndo(*made).SavedUndoIndex = -1;
  DocState(*made).SetModified(false);
  ++OpenedCount;
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::None, {});
  return true;
}

// Clears the goShowTemplates bit and suspends sounds around NewDocument, and undoes both on the
// normal way out and on an exception.
TDoc* TDocDispatcher::NewDocumentQuietly() {
  SuspendSounds();
  const uint32_t saved = GeneralOptions.Flags;
  GeneralOptions.Flags &= ~goShowTemplates;
  TDoc* made = nullptr;
  try {
    const int32_t format = DefaultDocumentFormat();
    // AddToOpenList appends, so on success the new document is the last in the list.
    if (NewDocument(GetDefaultTemplateName(format), format, false)) made = FOpen.back();
  } catch (...) {
    GeneralOptions.Flags = (GeneralOptions.Flags & ~goShowTemplates) | (saved & goShowTemplates);
    ResumeSounds();
    throw;
  }
  // Only the one bit is taken from the saved value; other option bits changed in the meantime keep
  // their new state.
  GeneralOptions.Flags = (GeneralOptions.Flags & ~goShowTemplates) | (saved & goShowTemplates);
  ResumeSounds();
  return made;
}

// ---------------------------------------------------------------- closing

bool TDocDispatcher::QueryCloseDocument(TDoc& doc) {
  // The Vedovo Ruda document is never asked about, because CloseDocument writes it to its file.
  if (!DocState(doc).Modified || GetDocumentHost().IsVedovoRuda(doc)) return true;
  ActivateDocument(doc);
  switch (
      ShowMessageBoxFmt(Txt(txtSaveChangesQuestion), FileNameOf(DocFiles(doc).FilePath), mkConfirm, mbYesNoCancel)) {
    // Save returns 0 on success; any other result keeps the document open.
    case idYes: return DocFiles(doc).Save() == 0;
    case idNo: return true;
    default: return false;
  }
}

void TDocDispatcher::RemoveFromLists(TDoc* doc) {
  FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), doc), FOpen.end());
  std::erase(SelectedDocuments, doc);
  const size_t before = FActivation.size();
  FActivation.erase(std::remove(FActivation.begin(), FActivation.end(), doc), FActivation.end());
  // A single remaining entry is dropped as well; CloseDocument then falls back to the last
  // document in FOpen.
  if (FActivation.size() == 1) FActivation.clear();
  if (FActivation.size() != before && !g_host->Terminating()) GetMainWindowService().MarkUiDirty();
}

// Works in a fixed order: what needs the living document is read first, then it leaves the lists,
// then it is freed or hidden, and last a successor is activated. Host calls that throw are
// swallowed so that the remaining steps still run. The caller's pointer is not valid afterwards,
// except for the Vedovo Ruda document.
void TDocDispatcher::CloseDocument(TDoc* doc, bool freeWindowNow) {
  if (!doc) return;
  try {
    // Read while the window still exists and before the list shrinks; AddToOpenList uses it for
    // the next first window.
    if (!g_host->Terminating() && FOpen.size() == 1 && FOpen.front() == doc)
      LiveOptions().NewDocMaximize = g_host->IsWindowMaximized(*doc) ? 1 : 0;
  } catch (...) {
  }
  const bool vedovoRuda = GetDocumentHost().IsVedovoRuda(*doc) || IsVedovoRudaDocument(*doc);
  if (!IsUntitled(*doc) && !DocCore(*doc).Mode(mfRestoredFromSafeCopy) && !vedovoRuda &&
      !(DocDispFlags() & ddfOpeningProject))
    RecentFileLists().RecentlyClosed.AddRecent(DocFiles(*doc).FilePath);
  // Taken before the removal, since IsOpen would be false afterwards. A document that was not in
  // the list is neither freed nor hidden here.
  const bool wasOpen = IsOpen(doc);
  RemoveFromLists(doc);
  // Its navigation marks and the way back into it go with it.
  if (FastNavReturn().Doc == doc) ClearFastNavReturn();
  ValidateFastNavMarks();
  const bool wasActive = GetActiveDoc() == doc;
  if (vedovoRuda && wasOpen) {
    // Nothing collected may be lost: the document goes to its file now (a
    // failure leaves it in memory, saved again later), and only its window
    // goes.
    try {
      TVedovoRuda& bank = GetClipboardManager().GetVedovoRuda();
      if (&bank.ClipDoc() == doc && bank.Modified() && !bank.Save())
        g_host->VedovoRudaNotSaved(GetVedovoRudaFileName());
    } catch (...) {
    }
    try {
      g_host->HideWindow(*doc);
    } catch (...) {
    }
  }
  try {
    g_host->DocumentsChanged(nullptr);
    if (!vedovoRuda && wasOpen) {
      // Has to be set before the deleter runs, because the document is gone after it.
      if (freeWindowNow) DocCore(*doc).SetMode(mfDestroyWindow, true);
      if (wasActive) SetActiveDoc(nullptr);
      TDocDeleter{}(doc);
    }
  } catch (...) {
  }
  // The document may be freed by now, so its pointer is only compared.
  if (wasActive || GetActiveDoc() == doc) {
    // The most recently active of the others takes over (the window system
    // says so again when the next window becomes active).
    TDoc* next = !FActivation.empty() ? FActivation.back() : !FOpen.empty() ? FOpen.back() : nullptr;
    SetActiveDoc(next);
    if (next) g_host->ActivateWindow(*next);
  }
  if (FOpen.empty()) {
    SetActiveDoc(nullptr);
    try {
      g_host->LastDocumentClosed();
    } catch (...) {
    }
  }
  GetMainWindowService().MarkUiDirty();
}

// ---------------------------------------------------------------- helpers

bool IsWritableFormat(int32_t format) { return IsWritableDocFormat(format); }

// Formats that cannot be written share the index of the next writable one: if 0 and 2 are writable
// and 1 is not, both 1 and 2 give index 2.
int32_t FormatToSaveFilterIndex(int32_t format) {
  int32_t index = 1;
  for (int32_t id = 0; id < format && id < DocFormatCount; ++id)
    if (IsWritableFormat(id)) ++index;
  return index;
}

int32_t SaveFilterIndexToFormat(int32_t index) {
  // The check for a writable format settles shared indexes: in that example index 2 gives format
  // 2, not 1. An index that fits no format gives RTF.
  for (int32_t id = 0; id < DocFormatCount; ++id)
    if (IsWritableFormat(id) && FormatToSaveFilterIndex(id) == index) return id;
  return dfRtf;
}

int32_t FormatFromShortName(const std::string& name) {
  // The position in the table is the format number, so "DOCX" gives 2. The order must follow the
  // format numbers, and the table needs at least DocFormatCount entries.
  static const char* const kNames[] = {"RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT"};
  for (int32_t id = 0; id < DocFormatCount; ++id)
    if (name == kNames[id]) return id;
  return static_cast<int32_t>(0x80000000u);
}

bool HasDocumentExtension(const std::string& path) {
  return OneOf(LowerExtensionOf(path), {".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt"});
}

bool IsSafeFileType(const std::string& path) {
  return OneOf(LowerExtensionOf(path),
               {".htm", ".html", ".xml", ".php", ".wav", ".wmv", ".avi", ".mp3", ".mpg", ".mpeg"});
}

bool IsProjectFile(const std::string& path) { return LowerExtensionOf(path) == ".kdpr"; }

bool IsNewerFile(const std::string& path, const std::string& than) {
  // Two error codes are needed because a successful call clears the one it is given, which would
  // hide a failure on the first file. If either time cannot be read, or both are equal, the answer
  // is false.
  std::error_code error, otherError;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const auto time = std::filesystem::last_write_time(path, error);
  const auto otherTime = std::filesystem::last_write_time(than, otherError);
  return !error && !otherError && time > otherTime;
}

bool IsFileLocked(const std::string& path) {
  // Our running copies hold their files with advisory locks: a file whose
  // exclusive lock cannot be taken now is held by one of them.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  // A missing file is not locked; any other failure to open it, such as refused access or a
  // symbolic link, counts as locked.
  if (fd < 0) return errno != ENOENT;
  // LOCK_NB makes the test return at once instead of waiting, and closing the descriptor gives up
  // a lock that was obtained. The lock belongs to the open file, so one this process holds through
  // another descriptor counts as well.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

// An empty path stays empty instead of being resolved to some folder.
std::string MakeAbsolutePath(const std::string& path) { return path.empty() ? path : CanonicalPath(path); }
