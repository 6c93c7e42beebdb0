// The preview panel of the extended open and save dialogs: the selected
// file's first page drawn by the layout (readable at the panel's width, or
// the whole page), a list of its document properties, or a picture scaled
// to fit.  The file's bytes are read on a worker thread within a size and
// a time budget, so that a huge, slow or hostile file never holds up the
// dialog; what cannot be read in budget, or does not read as a document,
// shows "(None)".  The bytes are then read as a document on the main
// thread, where every document lives.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

class TComboBox;
class TDoc;
class TDocPreviewer;
class TScrollBar;
struct TPreviewRead;

// Preview modes of the document dialogs (stored in the open dialog's
// settings bytes).
constexpr uint8_t pmNone = 0, pmReadable = 1, pmPageLayout = 2, pmProperties = 3;

// The budget of one preview read: at most this many bytes, read within
// this many milliseconds.
struct TPreviewBudget {
  int64_t MaxBytes = 16 * 1024 * 1024;
  uint32_t MaxMs = 3000;
};
TPreviewBudget& PreviewBudget();

class TFilePreviewPanel : public TPanel {
 public:
  explicit TFilePreviewPanel(TComponent* owner);
  ~TFilePreviewPanel() override;
  const char* ClassName() const override { return "TFilePreviewPanel"; }

  // Picture dialogs preview pictures; the mode list is hidden then.
  bool PictureMode = false;
  // The settings byte of the mode in use (0 to 3).
  uint8_t* ModeByte = nullptr;
  // The format to read the file with (above 6: detect), asked at each read.
  std::function<int32_t()> ReadFormat;

  // Previews a file (empty: nothing).  The same file again keeps the
  // preview it has.
  void ShowFile(const std::string& path);
  // Forgets the current file so that the next ShowFile reads it again.
  void ForgetFile() { FCurrent.clear(); }
  // Frees the preview and forgets the file (the end of a dialog run).
  void Clear();
  // Lays the controls out in the panel's current size.
  void Arrange();

  // The state, for the dialog and for tests.
  bool Pending() const { return FPending != nullptr; }
  bool HasPreview() const { return FHasPreview; }
  const std::string& CurrentFile() const { return FCurrent; }
  // What the preview area shows: the drawn preview, or its text ("(None)",
  // or the reading notice while the worker reads).
  const TBitmap& PreviewImage() const { return FImage; }
  std::string AreaText() const { return FAreaText; }
  // The document read for the preview (null: none).
  const TDoc* PreviewDoc() const;
  TComboBox* ModeList() const { return FModes; }
  TButton* PreviewButton() const { return FPreviewBtn; }
  TLabel* CaptionLine() const { return FCaption; }
  TPaintBox* PaintBox() const { return FArea; }
  TScrollBar* ScrollBar() const { return FBar; }
  uint8_t Mode() const;
  void SetMode(uint8_t mode);
  // Opens the full-size preview window of the file shown.
  void ShowFullPreview();

  void WndProc(TMessage& msg) override;

 private:
  void StartRead(const std::string& path);
  void ReadDone(bool ok, const std::string& bytes);
  void ShowNone(const std::string& text);
  bool BuildDocumentPreview(const std::string& bytes);
  void DrawProperties();
  void PaintArea();
  void ModeChange();
  TSize AreaSize() const;

  TComboBox* FModes;
  TLabel* FCaption;
  TButton* FPreviewBtn;
  TPaintBox* FArea;
  TScrollBar* FBar;
  std::unique_ptr<TDocPreviewer> FPreviewer;
  TBitmap FImage;
  TBitmap FPicture;
  std::string FCurrent;
  std::string FAreaText;
  std::shared_ptr<TPreviewRead> FPending;
  uint32_t FGeneration = 0;
  bool FHasPreview = false;
  bool FBusy = false;
};
