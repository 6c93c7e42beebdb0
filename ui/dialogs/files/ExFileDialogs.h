// The program's extended open and save dialogs: the file dialog with a
// preview panel at its right (TFilePreviewPanel) and a row below the
// standard controls with the "&Folders:" list of recently used folders
// ("DocPaths" for documents, "PicPaths" for pictures) and the commands to
// clean or edit that list.  The plain dialog stays for the places that
// need no preview.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/FileDialogs.h"

class TComboBox;
class TFileList;
class TFilePreviewPanel;
class TLabel;
class TPanel;

class TExOpenDialog : public TOpenDialog {
 public:
  explicit TExOpenDialog(TComponent* owner);
  ~TExOpenDialog() override;
  const char* ClassName() const override { return "TExOpenDialog"; }

  // With it the dialog shows the preview panel.
  bool ShowPreview = true;
  // The dialog chooses pictures: picture preview, "PicPaths".
  bool PictureDialog = false;

  bool Execute() override;
  // The extended dialog while it runs (tests), or null.
  static TExOpenDialog* Active();
  TFilePreviewPanel* PreviewPanel() const { return FPreview; }
  TComboBox* FolderList() const { return FFolders; }
  TPanel* RowPanel() const { return FRow; }
  // The folder history in use (while the dialog runs, and after it).
  TFileList& History() const;
  // Rebuilds the folder list's items from the history.
  void FillFolderList();
  // What choosing item index of the folder list does.
  void FolderListClick(int index);
  // Moves the folder of the first chosen file to the top of the history.
  void RememberFolder();
  // The running dialog's notifications.
  void DoSelectionChange();
  void DoFolderChange();
  void DoTypeChange();

 protected:
  bool Run(bool save);

 private:
  int32_t PreviewFormat() const;
  TFilePreviewPanel* FPreview;
  TPanel* FRow;
  TLabel* FLabel;
  TComboBox* FFolders;
  bool FFilling = false;
  bool FFileNameSaved = false;
  std::string FSavedFileName;
};

class TExSaveDialog : public TExOpenDialog {
 public:
  explicit TExSaveDialog(TComponent* owner);
  const char* ClassName() const override { return "TExSaveDialog"; }
  bool Execute() override;
  bool IsSaveDialog() const override { return true; }
};

// Makes NewFileDialog give the extended dialogs.
void RegisterExtendedFileDialogs();
void UnregisterExtendedFileDialogs();
