// The Clip Library pane of the Control Board (pane 10): the library's
// folder tree, the clips of the chosen folder (small icons, or thumbnails
// in the Images and Symbols categories) and a preview of the selected clip.
// A double click (or Enter) on a clip inserts it at the caret, the Delete
// key runs Delete Clip, and dragging a clip into a document inserts it
// there.  What the scan left out (unreadable folders, links to folders,
// what did not fit in its time) is named below the list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/editing/cliplibrary/ClipFiles.h"
#include "foundation/controls/ListBoxEx.h"
#include "platform/controls/Controls.h"

class TCheckBox;
class TClipLibFolder;
class TCommandBarButton;
class TImage;
class TLabel;
class TTreeView;

class TClipLibPanel;

class TClipListBox : public TNonFlickListBox {
 public:
  TClipListBox(TComponent* owner, TClipLibPanel& panel);
  const char* ClassName() const override { return "TClipListBox"; }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DblClick() override;
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;

 private:
  TClipLibPanel& FPanel;
  TPoint FPress{-1, -1};
  bool FPressed = false;
};

class TClipLibPanel : public TCustomControl {
 public:
  explicit TClipLibPanel(TComponent* owner);
  ~TClipLibPanel() override;
  const char* ClassName() const override { return "TClipLibPanel"; }

  // Each time the pane is shown: scans the library again when asked to and
  // rebuilds what changed.
  void Refresh();
  void ApplyColors();
  void Layout();
  // Draws the preview of the selected clip.
  void RenderPreview();
  // The preview button (and a double click on the preview): the selected
  // clip in the full-size preview window, when a preview can be drawn.
  void ShowFullPreview();

  // The folder whose clips are listed (its path), the clips listed (file
  // names) and the selected one.
  const std::string& CurrentFolder() const { return FCurrentFolder; }
  std::vector<std::string> ListedClips() const;
  // Chooses a folder of the tree by path (false when it is not there).
  bool ChooseFolder(const std::string& path);
  // Chooses a listed clip by file name; false when not listed.
  bool ChooseClip(const std::string& fileName);
  // The clips' full paths by row; "" for the "(None)" row.
  std::string ClipPathAt(int32_t row) const;
  bool ThumbnailMode() const { return FThumbnailMode; }
  bool PreviewDrawn() const { return FPreviewAvailable; }
  // The text naming what the last scan left out ("" when nothing).
  std::string SkippedText() const;

  TTreeView* Tree() const { return FTree; }
  TClipListBox* List() const { return FList; }
  TCheckBox* ThumbnailsBox() const { return FThumbs; }
  TCheckBox* PreviewBox() const { return FShowPreview; }
  TImage* PreviewImage() const { return FImage; }
  TCommandBarButton* PreviewButton() const { return FPreviewButton; }
  TLabel* SkippedLabel() const { return FSkipped; }

  void Resize() override;
  void Paint() override;

  // Starts dragging the selected clip (the list calls it).
  void StartDrag();
  void InsertSelected();
  void DrawItem(int32_t index, const TRect& rect, uint32_t state);

 private:
  void BuildTree();
  void FillClipList();
  void ClipSelected();
  void TreeChanged();
  TClipLibFolder* Folder() const;

  TLabel* FFoldersLabel;
  TTreeView* FTree;
  TLabel* FClipsLabel;
  TCheckBox* FThumbs;
  TClipListBox* FList;
  TCheckBox* FShowPreview;
  TCommandBarButton* FPreviewButton;
  TImage* FImage;
  TLabel* FSkipped;
  TClipIconCache FIcons;
  // The folders of the tree by node data.
  std::vector<TClipLibFolder*> FFolders;
  std::string FCurrentFolder;
  std::string FPreviewed;
  bool FShown = false;
  bool FBusy = false;
  bool FThumbnailMode = false;
  bool FPreviewAvailable = false;
  bool FPreviewVisible = false;
};

// The pane while it exists.
TClipLibPanel* GetClipLibPanel();

void RegisterClipLibraryPane();
void UnregisterClipLibraryPane();
