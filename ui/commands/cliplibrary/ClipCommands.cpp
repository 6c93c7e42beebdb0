/*
 * Runs the three clip commands and inserts a clip file into a document as a paste from a file. The
 * command takes the selected clip from ClipLibraryOptions.RecentClip and passes it to InsertClip,
 * which checks the file, pastes it under temporary flags and judges success by whether the undo
 * position moved. A clip that cannot be used is reported to the user, and a missing one also
 * requests a rescan of the library. RegisterClipLibraryParts connects the commands, the counter,
 * the pane and the name completion.
 */
#include "ui/commands/cliplibrary/ClipCommands.h"

#include "document/editing/clipboard/Paste.h"
#include "document/editing/cliplibrary/ClipFiles.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/editing/undo/Operation.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/input/KeyState.h"
#include "platform/input/Keys.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/cliplibrary/ClipCompletion.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/cliplibrary/ClipOptionsForm.h"
#include "ui/commands/cliplibrary/QuickTables.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The name of an Insert Clip step in the undo list.
constexpr uint8_t opnInsertClip = 55;
// Edit "Flags": smart spacing around cut and pasted words.
constexpr uint32_t efSmartCutPaste = 0x20;

// Keeps the final slash: "a/b/c.rtf" gives "a/b/", and a bare "c.rtf" gives an empty string.
std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The rest of what FolderOfPath returns, so the two results joined give the path again.
std::string FileOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The clip's folder in the scanned tree (the tree is scanned first when
// there is none yet).
TClipLibFolder* FolderOfClip(const std::string& path) {
  TClipLibrary& library = GetClipLibrary();
  if (!library.Root()) (void)library.Refresh();
  return FindClipFolder(library.Root(), FolderOfPath(path));
}

// The message names the clip by its file part only, without the folder.
void Refuse(uint16_t text, const std::string& path) {
  ShowMessageBox(::Format(Txt(text), {ClipDisplayName(FileOfPath(path))}), mkInformation, mbOK);
}

class TClipCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdInsertClip || id == cmdClipLibraryOptions || id == cmdQuickTables;
  }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdClipLibraryOptions) {
      ShowClipLibraryOptions();
      return;
    }
    if (id == cmdQuickTables) {
      ShowQuickTables();
      return;
    }
    TDoc* doc = GetActiveDoc();
    if (!doc) return;
    HideClipNameCompletion();
    // Ctrl held keeps the clip's own paragraph format.
    (void)InsertClip(*doc, SelectedClip(), IsVirtualKeyDown(VK_CONTROL));
    // The focus goes to the document whether or not the clip was inserted.
    FocusDocWindow(doc);
  }
};

TClipCommands gCommands;

}  // namespace

// The selection has no copy of its own: it is the RecentClip option, so a change to either is a
// change to both. An empty string means no clip is selected.
const std::string& SelectedClip() { return ClipLibraryOptions.RecentClip; }
void SetSelectedClip(const std::string& path) { ClipLibraryOptions.RecentClip = path; }

// Only sets flags for pending work; no scan happens here. An unforced request leaves a
// pwClipLibraryFolders flag set earlier as it is.
void RequestClipLibraryRescan(bool forced) {
  PendingWork(pwClipLibraryRescan) = 1;
  if (forced) PendingWork(pwClipLibraryFolders) = 1;
}

// Returns true only when the paste added to the undo list. An empty path or a read-only document
// ends it before the file is looked at.
bool InsertClip(TDoc& doc, const std::string& path, bool keepParFormat) {
  TDocUndo& undo = DocUndo(doc);
  if (path.empty() || DocState(doc).CheckReadOnly()) return false;
  const TClipFileState state = CheckClipFile(GetClipLibrary().RootPath(), path);
  if (state != TClipFileState::Ok) {
    // The file is gone although the library still offered it, so the folder tree needs reading
    // again.
    if (state == TClipFileState::Missing) RequestClipLibraryRescan();
    Refuse(state == TClipFileState::Outside   ? txtClipOutside
           : state == TClipFileState::Missing ? txtClipMissing
                                              : txtClipDamaged,
           path);
    return false;
  }
  const bool symbols = IsClipInSymbolsFolder(FolderOfClip(path));
  // The bits add up: a clip from the symbols folder inserted with keepParFormat carries all three.
  uint16_t bits = ddfInternalPaste;
  if (keepParFormat) bits |= ddfKeepContentParFormat;
  if (symbols) bits |= ddfKeepContentFont;
  // Taken before the paste, as the comparison below is the only sign of whether anything was
  // inserted.
  const int32_t before = undo.UndoIndex;
  {
    TDocDispFlagsScope flags(bits);
    // Smart spacing is named only for symbol clips; for others both masks are 0. This scope and
    // the flags above end with the block, before the result is examined.
    TScopedOptionBits smart(EditOptions.Flags, 0, symbols ? efSmartCutPaste : 0);
    TPasteData data;
    data.Source = psFile;
    data.FileName = path;
    data.FileFormat = 7;
    data.Mode = pmPaste;
    DocState(doc).DoDataOperation(ocPasteData, &data);
  }
  // With the index at 4 before the paste, 4 afterwards means nothing was inserted, while 5 means a
  // new step.
  if (undo.UndoIndex == before) {
    // The reader found nothing it could insert (a picture it cannot
    // decode tells the user itself).
    if (!IsPictureFile(path)) Refuse(txtClipDamaged, path);
    return false;
  }
  // Gives the step at the current undo position the Insert Clip name, after checking that the
  // index lies within the list.
  if (undo.UndoList && undo.UndoIndex >= 0 && undo.UndoIndex < undo.UndoList->Count())
    static_cast<TOperation*>(undo.UndoList->Items(undo.UndoIndex))->NameIndex = opnInsertClip;
  return true;
}

void RegisterClipLibraryParts() {
  AddCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  SetPaneSelectionCounter(TCommandPane::Clips, [] { return SelectedClip().empty() ? 0 : 1; });
  RegisterClipLibraryPane();
  RegisterClipNameCompletion();
}

// Takes the parts off in the reverse of the order in which they were registered.
void UnregisterClipLibraryParts() {
  UnregisterClipNameCompletion();
  UnregisterClipLibraryPane();
  SetPaneSelectionCounter(TCommandPane::Clips, nullptr);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &gCommands);
}
