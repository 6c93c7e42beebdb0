// The open and save dialogs of the windowing system's own widgets (not the
// desktop's native dialogs), so that a check box, a side panel (a preview)
// and a row below the standard controls can live in them; and the colour
// dialog.  Tests drive both through scripts instead of showing them.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TWinControl;

struct TFileDialogRequest {
  bool Save = false;
  std::string Title;
  // Caption of the main button ("Open", "Save").
  std::string AcceptLabel;
  // File types: description and pattern (masks separated by ";").
  std::vector<std::pair<std::string, std::string>> Types;
  int32_t TypeIndex = 1;  // 1-based
  std::string Folder;     // start folder
  std::string FileName;   // proposed name, without folder
  bool MultiSelect = false;
  bool OverwritePrompt = false;
  bool PathMustExist = false;
  bool FileMustExist = false;
  bool NoReadOnlyReturn = false;
  // The extra check box below the standard controls.
  bool ShowCheckBox = false;
  std::string CheckBoxCaption;
  // Controls of the caller shown in the dialog while it runs: one right of
  // the standard controls (a preview) and one below them.
  TWinControl* SidePanel = nullptr;
  TWinControl* BottomPanel = nullptr;
  // The dialog's own messages, "%s" standing for the path; the caller gives
  // them in the interface language (empty: the English texts).
  std::string FolderMissingText;  // The folder "%s" does not exist.
  std::string FileMissingText;    // The file "%s" does not exist.
  std::string ReadOnlyText;       // The file "%s" is read-only. Choose another name.
  std::string ReplaceText;        // "%s" already exists. Do you want to replace it?
};

struct TFileDialogResult {
  bool Ok = false;
  std::vector<std::string> Files;  // absolute paths
  int32_t TypeIndex = 1;
  bool CheckBoxChecked = false;
};

// The dialog while it runs.
class TRunningFileDialog {
 public:
  virtual ~TRunningFileDialog() = default;
  // The path currently named in the dialog: the typed name in the current
  // folder, else the selected file.
  virtual std::string CurrentFileName() const = 0;
  virtual std::string FileNameText() const = 0;
  virtual void SetFileNameText(const std::string& text) = 0;
  virtual std::string CurrentFolder() const = 0;
  virtual void SetFolder(const std::string& folder) = 0;
  virtual int32_t TypeIndex() const = 0;
  // Chooses a file type as the user would (the type-change event runs).
  virtual void SelectType(int32_t index) = 0;
  // Selects files of the current folder by name, as clicks in the list.
  virtual void SelectFiles(const std::vector<std::string>& names) = 0;
  // Enter pressed in the list of files (the keyboard in the list, as after
  // a double click opened a folder): a selected folder opens, a selected
  // file is chosen, and with nothing selected the main button is pressed
  // with the name in the box.
  virtual void PressEnterInList() = 0;
  virtual bool CheckBoxChecked() const = 0;
  virtual void SetCheckBoxChecked(bool on) = 0;
  // The rectangle of the standard controls in the dialog's coordinates.
  virtual TRect StandardControlsRect() const = 0;
  // Presses the main button (checks as the options ask) or Cancel.
  virtual void Accept() = 0;
  virtual void Reject() = 0;
};

struct TFileDialogEvents {
  std::function<void(TRunningFileDialog&)> OnShow;
  std::function<void(TRunningFileDialog&)> OnSelectionChange;
  std::function<void(TRunningFileDialog&)> OnFolderChange;
  std::function<void(TRunningFileDialog&)> OnTypeChange;
};

// Runs the dialog modally.  The main button checks the options: a missing
// file or folder, a read-only file, and the overwrite question of a save
// dialog go through message boxes (answered by the message-box script in
// tests).  A saved name typed with the extension of one of the types
// chooses that type; any other name gets the chosen type's extension after
// it (a name typed with a trailing "." gets it in place of the dot).  The
// types show their descriptions as given.
TFileDialogResult RunFileDialog(const TFileDialogRequest& request, const TFileDialogEvents& events);

// While active, a file dialog is built but not shown: the next scripted
// step drives it (types, selects, accepts or cancels).  A dialog with no
// step left is cancelled.
class TFileDialogScript {
 public:
  using TStep = std::function<void(TRunningFileDialog&)>;
  static TFileDialogScript& Instance();
  void Begin(std::deque<TStep> steps = {});
  void End();
  bool Active() const { return FActive; }
  void Push(TStep step) { FSteps.push_back(std::move(step)); }
  // For the dialog: the next step, or an empty one.
  TStep Next();
  int Runs() const { return FRuns; }

 private:
  bool FActive = false;
  std::deque<TStep> FSteps;
  int FRuns = 0;
};

// The colour dialog, fully open, with 16 custom colours (0xFFFFFFFF for an
// empty slot, updated when the user changed them).  True with the chosen
// colour on OK.
bool RunColorDialog(TColor& colour, uint32_t (&customColors)[16]);

// While active, the colour dialog takes the next scripted answer: a colour
// or Cancel; with no answer left it is cancelled.
class TColorDialogScript {
 public:
  struct TAnswer {
    bool Cancel = false;
    TColor Colour = 0;
  };
  static TColorDialogScript& Instance();
  void Begin(std::deque<TAnswer> answers = {});
  void End();
  bool Active() const { return FActive; }
  bool Answer(TAnswer& answer);
  // The colour and custom colours the last dialog started with.
  TColor ShownColour = 0;
  uint32_t ShownCustom[16] = {};

 private:
  bool FActive = false;
  std::deque<TAnswer> FAnswers;
};
