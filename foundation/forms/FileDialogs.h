// The program's open and save dialogs and the colour dialog.  Every file
// dialog runs through TOpenDialog::DoExecute: per-purpose start folders,
// the "|"-separated filter as file types, multi-selection, the extra check
// box (open read-only, or move the file when saving), the chosen type's
// extension for a saved name without one, and the current folder restored.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/FileDialog.h"

enum TOpenOption : uint32_t {
  ofReadOnly = 0x0001,
  ofOverwritePrompt = 0x0002,
  ofHideReadOnly = 0x0004,
  ofAllowMultiSelect = 0x0200,
  ofPathMustExist = 0x0800,
  ofFileMustExist = 0x1000,
  ofNoReadOnlyReturn = 0x8000,
};

// The six per-purpose start folders of the file dialogs ("Paths" in the
// settings), each a folder path or empty.
constexpr int kFolderSlotCount = 6;
std::array<std::string, kFolderSlotCount>& DialogFolders();
// The slot of the folder the user last saved a document in.
constexpr int8_t kSaveFolderSlot = 2;
// Where a save dialog starts: the folder the user last saved in, else the
// given one (the Documents folder).
std::string SaveStartFolder(const std::string& otherwise);

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner);
  const char* ClassName() const override { return "TOpenDialog"; }

  uint32_t Options = ofHideReadOnly;
  // Pairs of a description and a pattern, all separated by "|"; a pattern
  // may hold several masks separated by ";".
  std::string Filter;
  std::string Title;
  std::u16string FileName;
  std::u16string InitialDir;
  std::vector<std::string> Files;
  int32_t FilterIndex = 1;
  // Index into DialogFolders(), -1 for none; reset to none after each run.
  int8_t FolderSlot = -1;
  // Show the extra check box; after a run: whether it was ticked.
  uint8_t CheckBox = 0;
  // Offer the second choice of the main button (shown as the check box).
  uint8_t OpenDropDown = 0;
  // Caption of the check box; empty for the standard one.
  std::string CheckBoxCaption;
  // The caller knows the first selection is the proposed name itself: the
  // extended dialogs do not preview it (cleared by the first selection).
  bool SkipNextSelectionPreview = false;
  // Controls shown in the dialog while it runs (the extended dialogs'
  // preview and folder row).
  TWinControl* SidePanel = nullptr;
  TWinControl* BottomPanel = nullptr;
  // Notifications while the dialog runs.
  std::function<void(TOpenDialog*)> OnShow;
  std::function<void(TOpenDialog*)> OnSelectionChange;
  std::function<void(TOpenDialog*)> OnFolderChange;
  std::function<void(TOpenDialog*)> OnTypeChange;

  virtual bool Execute();
  bool DoExecute(bool save);
  virtual bool IsSaveDialog() const { return false; }
  // While the dialog runs: the path currently named in it; else FileName.
  std::u16string GetCurrentFileName() const;
  // The rectangle of the standard controls while the dialog runs.
  void GetStandardControlsRect(TRect& rect) const;
  // The running dialog, or null.
  TRunningFileDialog* Running() const { return FRunning; }
  bool SetProperty(const std::string& name, const TPropValue& value) override;

 private:
  TRunningFileDialog* FRunning = nullptr;
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner);
  const char* ClassName() const override { return "TSaveDialog"; }
  bool Execute() override;
  bool IsSaveDialog() const override { return true; }
};

// What a document or picture dialog is for: the extended dialogs show a
// document preview and the documents' folder history, or a picture preview
// and the pictures' folder history; the plain ones show neither.
enum class TFileDialogKind : uint8_t { fdkDocuments, fdkPictures, fdkPlain };
// A new open or save dialog of the kind: the program's extended dialog once
// the document window layer registered it, else a plain TOpenDialog or
// TSaveDialog.
std::unique_ptr<TOpenDialog> NewFileDialog(bool save, TFileDialogKind kind);
using TFileDialogFactory = std::unique_ptr<TOpenDialog> (*)(bool save, TFileDialogKind kind);
// Null goes back to the plain dialogs.
void SetFileDialogFactory(TFileDialogFactory factory);

// The 16 custom colours shared by every colour dialog ("ColDlg_CustCols"
// in the settings); 0xFFFFFFFF is an empty slot.
std::array<uint32_t, 16>& CustomDialogColors();

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
  const char* ClassName() const override { return "TColorDialog"; }
  TColor Color = clBlack;
  bool Execute();
};

// The folder part of a path without its trailing "/" (a root keeps it).
std::string StartFolderOf(const std::string& folder);
