// The document dispatcher: the one owner of every document with a window.
// It opens files into new documents, makes new documents from templates,
// closes documents, keeps the open list (oldest first) and the order of
// activation, holds the limit of open documents, and does the start-up
// work (safe copies found after a crash, the documents of the last run,
// the command line).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDoc;
class TDocProject;

// At most this many documents with a window are open at a time.
constexpr int32_t MaxOpenDocuments = 100;

// Flags of TDocDispatcher::OpenDocument: the file is a safe copy being
// restored (no limit check, out of the recent lists); leave the file out
// of the recent lists; show the Vedovo Ruda's document in a window of its
// own (no path: it keeps its own file).
constexpr uint8_t odRestoredSafeCopy = 0x02, odNoRecentLists = 0x04, odVedovoRuda = 0x08;

// Modes of TDocDispatcher::DropFiles.
constexpr uint8_t dmOpen = 0, dmInsert = 1, dmLink = 2;

// What the dispatcher asks of the document windows and the main window.
// The layers above register it; the default has no windows: nothing to
// activate, arrange or caption, and commands do not run.
class TDocDispatcherHost {
 public:
  virtual ~TDocDispatcherHost() = default;
  // Brings the document's window to the front as the active child.
  virtual void ActivateWindow(TDoc& /*doc*/) {}
  // The captions of the document's window and of the main window (doc nil:
  // no document) and the document bar are brought up to date.
  virtual void DocumentsChanged(TDoc* /*doc*/) {}
  // Window states: maximised, and the bounds of a normal window.
  virtual bool IsWindowMaximized(TDoc& /*doc*/) { return false; }
  virtual void MaximizeWindow(TDoc& /*doc*/) {}
  // Gives the window its normal (restored) state.
  virtual void RestoreWindow(TDoc& /*doc*/) {}
  virtual void SetWindowBounds(TDoc& /*doc*/, int32_t /*left*/, int32_t /*top*/, int32_t /*width*/,
                               int32_t /*height*/) {}
  // The normal (restored) place of the document's window; false when it
  // has none.
  virtual bool GetWindowBounds(TDoc& /*doc*/, int32_t& /*left*/, int32_t& /*top*/, int32_t& /*width*/,
                               int32_t& /*height*/) {
    return false;
  }
  // Two documents are being viewed side by side.
  virtual bool SideBySideOn() { return false; }
  // Runs a command with the document as its target; false when it did not
  // run.
  virtual bool ExecuteCommand(int32_t /*id*/, TDoc* /*target*/) { return false; }
  // The last document closed: the main window hides its tool windows.
  virtual void LastDocumentClosed() {}
  // The program is shutting down.
  virtual bool Terminating() { return false; }
  // The program ends once start-up is done (after printing the documents
  // of the command line).
  virtual void QuitAfterStartup() {}
  // The main window shows the Vedovo Ruda when it is idle.
  virtual void ShowVedovoRudaLater() {}
  // The document leaves the document area but lives on (the Vedovo Ruda's
  // document): its window is hidden.
  virtual void HideWindow(TDoc& /*doc*/) {}
  // The Vedovo Ruda's file could not be written; its content stays in
  // memory.
  virtual void VedovoRudaNotSaved(const std::string& /*path*/) {}
};

void SetDocDispatcherHost(TDocDispatcherHost* host);
TDocDispatcherHost& GetDocDispatcherHost();

class TDocDispatcher {
 public:
  TDocDispatcher();
  // Closes every open document, the last first.
  ~TDocDispatcher();
  TDocDispatcher(const TDocDispatcher&) = delete;
  TDocDispatcher& operator=(const TDocDispatcher&) = delete;

  // Opens what the user chose or passed in: a document, or a picture as a
  // new document holding it.  False when nothing new was opened.
  bool OpenPath(const std::string& path);
  // Opens one document file into a new document (format above 6: detect).
  // A document of the same path that is open already is activated instead
  // (the result is then false), or, when it was changed and the user
  // agrees, closed and read again.  With odVedovoRuda the path is not used:
  // the Vedovo Ruda's document comes into the document area (made from its
  // file on first use), or is activated when it is there already.
  bool OpenDocument(const std::string& path, int32_t format, uint8_t flags);
  // A new untitled document from a template: with explicitTemplate the
  // given template path, else the default template of the format.
  bool NewDocument(const std::string& templateName, int32_t format, bool explicitTemplate);
  // A new document of the default format from its default template; the
  // new document, nil when none was made.
  TDoc* NewDocumentQuietly();
  // Takes the document out of the lists and frees it.  The Vedovo Ruda's
  // document is not freed: it is written to its file when changed and its
  // window is hidden.  Never throws.
  void CloseDocument(TDoc* doc, bool freeWindowNow);
  // Asks to save a modified document before it closes: true when it may
  // close (saved, or the user declined), false on Cancel or a failed save.
  bool QueryCloseDocument(TDoc& doc);

  // Makes the document the active one (and brings its window forward).
  void ActivateDocument(TDoc& doc);
  // The document window tells the dispatcher that its document became the
  // active one.
  void DocumentActivated(TDoc& doc);

  // False, after a message, when no further document may be opened.
  bool CheckDocumentLimit() const;
  // The open document of a path (made absolute first when asked), the
  // newest first; nil when none.
  TDoc* FindOpenDocument(const std::string& path, bool makeAbsolute) const;
  bool IsDocumentOpen(const std::string& path) const { return FindOpenDocument(path, true) != nullptr; }
  TDoc* FindDocumentBySerial(int32_t serial) const;
  bool IsOpen(const TDoc* doc) const;
  // The open documents, oldest first, and the order of activation.
  const std::vector<TDoc*>& OpenDocuments() const { return FOpen; }
  const std::vector<TDoc*>& ActivationList() const { return FActivation; }
  // The order of two entries of the open list by file name (without
  // folder), case-insensitive; ties by creation order.
  int CompareOpenDocumentsByName(int i, int j) const;
  // Lays out every open document again (the last first).
  void RefreshAllLayouts();
  // The document bar's reordering: the document moves to the index of the
  // open list; sorting orders the list by file name (ties by serial).
  void MoveOpenDocument(TDoc& doc, size_t index);
  void SortOpenDocumentsByName();
  // The documents selected on the document bar for its menu's commands
  // (closed documents leave it).
  std::vector<TDoc*> SelectedDocuments;

  // ---- Start-up
  // Lists the safe copies that earlier runs left in the temporary folder
  // (empty ones are deleted, those another running copy holds are left
  // alone); true when there are some.
  bool FindSafeCopies();
  // The start-up documents: templates, restored safe copies, the documents
  // of the last run, the command line, the dialogs' folders and the empty
  // start-up document.
  void OpenStartupDocuments();
  void RestoreSafeCopies();
  void ReopenLastDocuments();
  // Puts the document's window where the placement lines say.
  void RestoreWindowPlacement(TDoc& doc);
  // True when there are documents of the last run to reopen.
  bool HasDocumentsToReload() const;
  // Takes the documents to reopen, the one to activate and the window
  // placements from the settings when reopening is on.
  void TakeReloadSettings();
  // The other way, before the settings are written: the open documents go
  // into the load/save options as the documents to reopen at the next
  // start (or only the open project), with the active one and the places
  // of the windows when they are neither maximised nor side by side.  With
  // reopening off the three are emptied; in a print run and while the
  // start-up documents are being opened they are left as they are.
  void StoreReloadSettings();
  // The state of the active document's window is the one new documents
  // take (maximised or not); left alone while the start-up documents are
  // being opened and in a print run.
  void StoreNewDocumentWindowState();

  // Documents created or opened since start.
  int32_t OpenedCount = 0;
  // The safe copies found at start; the documents to reopen (";" between
  // entries); the document to activate after start-up; the placement
  // lines of the document windows (path, left, top, width, height).
  std::vector<std::string> FoundSafeCopies;
  // The files that changed after the safe copies restored from them were
  // made: opened beside the restored documents.
  std::vector<std::string> FilesNewerThanSafeCopies;
  std::string DocsToReload;
  std::string PathToActivate;
  std::vector<std::string> WindowPlacements;
  // Files to which read and write access was refused.
  std::vector<std::string> DeniedFiles;

  // ---- Dropped files: opened (the limit stops the loop), inserted as
  // pictures or documents, or linked; what goes into a document is undone
  // at once.
  void DropFiles(const std::vector<std::string>& files, uint8_t mode);

  // ---- Fast navigation: the ten marks that span the open documents
  // (FastNavSlot), set through edit operation 84.
  // Empties the slots whose document is no longer open or whose mark fields
  // are gone from it; every slot while fast navigation is switched off.
  void ValidateFastNavMarks();
  // Goes to the mark of a slot (0-9): its document becomes the active one
  // with the marked ranges selected.  The first jump keeps the place it
  // came from for going back (TDoc::GoToLastEdit).  False when the slot is
  // empty.
  bool GoToFastNavMark(int32_t index);
  // Empties every slot and forgets the place to go back to.
  void ClearNavigationMarks();

  // ---- Document projects
  // Opens a project: the open documents close (each may refuse), the
  // project's documents open.  False when nothing changed.
  bool OpenProjectFile(const std::string& path);
  // The open project; nil when none.
  std::unique_ptr<TDocProject> Project;

 private:
  bool OpenPicture(const std::string& path);
  bool OpenVedovoRuda();
  void AddToOpenList(TDoc& doc, TDoc* previouslyActive, bool normalizeWindow);
  void NoteRecent(const std::string& path);
  bool ReadTemplateInto(TDoc& doc, const std::string& templateName, int32_t format, bool explicitTemplate);
  void RemoveFromLists(TDoc* doc);

  std::vector<TDoc*> FOpen;
  std::vector<TDoc*> FActivation;
};

// The one dispatcher; made on first use.
TDocDispatcher& GetDocDispatcher();
// Makes it (start-up) and frees it with every document (shut-down).
void CreateDocDispatcher();
void FreeDocDispatcher();
// True when a dispatcher exists.
bool DocDispatcherExists();
// The pictures of the open documents share one memory budget, and the
// open documents go into the settings as the ones to reopen (start-up).
void InstallDocumentDispatcher();
// Only the latter (tests).
void RegisterReloadSettings();
void UnregisterReloadSettings();

// The active document is the model's (GetActiveDoc).

// Format helpers.
bool IsWritableFormat(int32_t format);
// True when the file at path is a regular file written later than the file
// at than.
bool IsNewerFile(const std::string& path, const std::string& than);
// 1 + the number of writable formats below the format.
int32_t FormatToSaveFilterIndex(int32_t format);
int32_t SaveFilterIndexToFormat(int32_t index);
// The format of a short name ("RTF", ..., case-sensitive); 0x80000000 when
// none.
int32_t FormatFromShortName(const std::string& name);
bool HasDocumentExtension(const std::string& path);
// GetPictureFileType and IsPictureFile are the paste code's
// (document/editing/clipboard/Paste.h).
// Hyperlinks to these open without the security warning.
bool IsSafeFileType(const std::string& path);
bool IsProjectFile(const std::string& path);
// A file that cannot be opened for reading and writing while others only
// read: another running copy holds it.
bool IsFileLocked(const std::string& path);
// The path made absolute with "." and ".." resolved.
std::string MakeAbsolutePath(const std::string& path);
