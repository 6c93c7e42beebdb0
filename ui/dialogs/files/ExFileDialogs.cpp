/*
 * Runs the open and save dialogs with a file preview beside them and a list of recent folders
 * below. Run attaches both panels, rebuilds the folder list and wraps the caller's event handlers
 * for one modal run, then puts the handlers back. While it runs, selection, folder and type
 * changes send the current file to the preview panel, and a pick in the folder list moves the
 * running dialog. PictureDialog decides both the preview mode and the history used, so it has to
 * be set before the run starts.
 */
#include "ui/dialogs/files/ExFileDialogs.h"

#include <algorithm>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/FileList.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/files/FilePreviewPanel.h"
#include "ui/dialogs/files/FolderHistoryForm.h"

namespace {

// The innermost extended dialog now running. Run saves the outer one and puts it back, so nested
// runs unwind in order.
TExOpenDialog* gActive = nullptr;

constexpr int32_t kRowHeight = 28, kLabelWidth = 70, kListWidth = 360;

// RememberFolder stores and DoFolderChange looks up folders in this form, so both sides compare
// equal: "/a/b" becomes "/a/b/", while "/" and an empty name stay as they are.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

TExOpenDialog::TExOpenDialog(TComponent* owner) : TOpenDialog(owner) {
  FPreview = new TFilePreviewPanel(this);
  FRow = new TPanel(this);
  FRow->SetBounds(0, 0, kLabelWidth + kListWidth + 8, kRowHeight);
  FLabel = new TLabel(this);
  FLabel->SetParent(FRow);
  FLabel->SetCaption(Txt(txtFoldersLabel));
  FFolders = new TComboBox(this);
  FFolders->SetParent(FRow);
  FFolders->SetStyle(TComboBoxStyle::csDropDownList);
  FFolders->DropDownCount = 12;
  FLabel->FocusControl = FFolders;
  FLabel->SetBounds(0, (kRowHeight - 16) / 2, kLabelWidth, 16);
  FFolders->SetBounds(kLabelWidth, 2, kListWidth, FFolders->Height());
  // FFilling is set while code changes the list, so only a user's pick reaches FolderListClick.
  FFolders->OnSelect = [this](TControl*) {
    if (!FFilling) FolderListClick(FFolders->ItemIndex());
  };
  // The panel asks for the format when it builds a preview, so it gets the type selected at that
  // moment.
  FPreview->ReadFormat = [this] { return PreviewFormat(); };
}

// Active() must not return a dialog that is gone.
TExOpenDialog::~TExOpenDialog() {
  if (gActive == this) gActive = nullptr;
}

TExOpenDialog* TExOpenDialog::Active() { return gActive; }

TFileList& TExOpenDialog::History() const {
  return PictureDialog ? RecentFileLists().PicPaths : RecentFileLists().DocPaths;
}

bool TExOpenDialog::Execute() { return Run(false); }

// Shared by open and save; save only selects the kind of dialog DoExecute runs. The handlers, the
// active pointer and the panel are put back on both the normal and the exception path.
bool TExOpenDialog::Run(bool save) {
  FPreview->PictureMode = PictureDialog;
  SidePanel = ShowPreview ? FPreview : nullptr;
  BottomPanel = FRow;
  // A name saved in an earlier run must not be written into this one.
  FFileNameSaved = false;
  FillFolderList();
  // The caller's handlers run first, then the dialog's own.
  const auto show = OnShow, selection = OnSelectionChange, folder = OnFolderChange, type = OnTypeChange;
  // A show is handled like a folder change, so the list marks the starting folder and the preview
  // starts without waiting for the user.
  OnShow = [this, show](TOpenDialog* d) {
    if (show) show(d);
    FPreview->Arrange();
    DoFolderChange();
  };
  OnSelectionChange = [this, selection](TOpenDialog* d) {
    if (selection) selection(d);
    DoSelectionChange();
  };
  OnFolderChange = [this, folder](TOpenDialog* d) {
    if (folder) folder(d);
    DoFolderChange();
  };
  OnTypeChange = [this, type](TOpenDialog* d) {
    if (type) type(d);
    DoTypeChange();
  };
  bool ok = false;
  TExOpenDialog* const outer = gActive;
  gActive = this;
  try {
    ok = DoExecute(save);
  } catch (...) {
    gActive = outer;
    // If the wrappers stayed, the next run would wrap them again and the dialog's own steps would
    // be done twice.
    OnShow = show, OnSelectionChange = selection, OnFolderChange = folder, OnTypeChange = type;
    FPreview->Clear();
    SkipNextSelectionPreview = false;
    throw;
  }
  gActive = outer;
  OnShow = show, OnSelectionChange = selection, OnFolderChange = folder, OnTypeChange = type;
  // Only an accepted dialog adds its folder to the history; a cancelled one leaves the list as it
  // was.
  if (ok) RememberFolder();
  FPreview->Clear();
  SkipNextSelectionPreview = false;
  return ok;
}

void TExOpenDialog::RememberFolder() {
  if (Files.empty()) return;
  const std::string folder = WithSlash(FolderOf(Files.front()));
  if (!folder.empty()) History().AddRecent(folder);
}

// The items are the folders, a dash line, Remove Obsolete, Remove All and Edit. Three folders give
// items 0 to 2, then 3 to 6 for the rest; an empty history gives Edit alone as item 0.
// FolderListClick relies on this order.
void TExOpenDialog::FillFolderList() {
  FFilling = true;
  TFileList& history = History();
  FFolders->Clear();
  if (history.Count() > 0) {
    // The bitmap is never shown; its canvas only measures text in the list's font.
    TBitmap scratch(1, 1);
    TCanvas& canvas = scratch.Canvas();
    canvas.Font = FFolders->Font();
    const int32_t width = std::max(40, FFolders->Width() - 16 - 13);
    for (int i = 0; i < history.Count(); ++i)
      FFolders->AddItem(ShortenPathToWidth(history.Strings(i), canvas, width, true));
    const int32_t dash = std::max(1, canvas.TextWidth("-"));
    // Dashes fill about half of the list: at a width of 360 and 5 pixels a dash, 360 / 2 / 5 = 36
    // of them.
    FFolders->AddItem(std::string(static_cast<size_t>(std::max(1, FFolders->Width() / 2 / dash)), '-'));
    FFolders->AddItem(Txt(txtFolderListRemoveObsolete));
    FFolders->AddItem(Txt(txtFolderListRemoveAll));
  }
  FFolders->AddItem(Txt(txtFolderListEdit));
  FFolders->SetItemIndex(-1);
  FFilling = false;
}

// The commands are found by counting back from the end, because the number of folders before them
// varies. With only Edit in the list n is 1, so the other command tests compare with negative
// numbers and cannot match.
void TExOpenDialog::FolderListClick(int index) {
  const int n = FFolders->Count();
  if (index < 0 || index >= n) return;
  TFileList& history = History();
  if (index == n - 1) {
    (void)EditFolderHistory(history);
    FillFolderList();
    return;
  }
  if (index == n - 2) {
    history.Clear();
    FillFolderList();
    return;
  }
  if (index == n - 3) {
    history.RemoveMissing();
    FillFolderList();
    return;
  }
  if (index == n - 4) {
    FFolders->SetItemIndex(-1);
    return;
  }
  if (index >= history.Count()) return;
  const std::string folder = history.Strings(index);
  TRunningFileDialog* running = Running();
  // A folder that is gone is not entered (Remove Obsolete drops it).
  if (!running || !DirectoryExists(folder)) {
    FFolders->SetItemIndex(-1);
    return;
  }
  // The typed name comes back when the dialog has changed to the folder.
  if (!FFileNameSaved) {
    // Only the first pick saves the name; a second pick before DoFolderChange has restored it
    // would otherwise save whatever the field holds by then.
    FSavedFileName = running->FileNameText().substr(0, 260);
    FFileNameSaved = true;
  }
  running->SetFolder(StartFolderOf(folder));
}

// TypeIndex and FilterIndex count from 1, so an open dialog's format is the index less one, while
// a save dialog has its own mapping.
int32_t TExOpenDialog::PreviewFormat() const {
  const TRunningFileDialog* running = Running();
  const int32_t index = running ? running->TypeIndex() : FilterIndex;
  const int32_t format = IsSaveDialog() ? SaveFilterIndexToFormat(index) : index - 1;
  // A type stands for a format only when its pattern is that format's
  // extension ("Rich Text Format (*.rtf)"); "All Files" and the types of
  // other filters detect the format.
  if (format < 0 || format >= DocFormatCount || index < 1) return dfDetect;
  size_t start = 0;
  // Filter alternates names and patterns between bars. For type 2 the loop passes 2 * 2 - 1 = 3
  // bars and stops at the fourth piece, the second pattern; a filter with too few pieces falls
  // back to detection.
  for (int32_t line = 0; line < 2 * index - 1; ++line) {
    start = Filter.find('|', start);
    if (start == std::string::npos) return dfDetect;
    ++start;
  }
  const std::string pattern = Filter.substr(start, Filter.find('|', start) - start);
  return pattern == std::string("*") + DocFormatExtension(format) ? format : dfDetect;
}

void TExOpenDialog::DoSelectionChange() {
  if (!SkipNextSelectionPreview && ShowPreview) FPreview->ShowFile(Utf16ToUtf8(GetCurrentFileName()));
  // The skip holds for one selection change and is used up here; the folder and type handlers test
  // it but leave it set.
  SkipNextSelectionPreview = false;
}

void TExOpenDialog::DoFolderChange() {
  TRunningFileDialog* running = Running();
  if (!running) return;
  if (FFileNameSaved) {
    running->SetFileNameText(FSavedFileName);
    FFileNameSaved = false;
  }
  // The entry of the folder now shown, when the history has it.
  const std::string current = WithSlash(running->CurrentFolder());
  const int index = History().IndexOf(current);
  // Marking the current folder must not count as a pick, which would set the folder again.
  FFilling = true;
  FFolders->SetItemIndex(index);
  FFilling = false;
  if (ShowPreview && !SkipNextSelectionPreview) FPreview->ShowFile(Utf16ToUtf8(GetCurrentFileName()));
}

void TExOpenDialog::DoTypeChange() {
  // The file is read again with the format the new type stands for.
  FPreview->ForgetFile();
  if (ShowPreview && !SkipNextSelectionPreview) FPreview->ShowFile(Utf16ToUtf8(GetCurrentFileName()));
}

TExSaveDialog::TExSaveDialog(TComponent* owner) : TExOpenDialog(owner) {}

bool TExSaveDialog::Execute() { return Run(true); }

namespace {

// The dialog has no owner component, so the returned pointer alone holds it. PictureDialog is set
// here, ahead of any Run.
std::unique_ptr<TOpenDialog> MakeExtendedDialog(bool save, TFileDialogKind kind) {
  std::unique_ptr<TExOpenDialog> dialog;
  if (save)
    dialog = std::make_unique<TExSaveDialog>(nullptr);
  else
    dialog = std::make_unique<TExOpenDialog>(nullptr);
  dialog->PictureDialog = kind == TFileDialogKind::fdkPictures;
  return dialog;
}

}  // namespace

void RegisterExtendedFileDialogs() { SetFileDialogFactory(&MakeExtendedDialog); }

void UnregisterExtendedFileDialogs() { SetFileDialogFactory(nullptr); }
