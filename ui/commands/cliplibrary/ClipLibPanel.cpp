/*
 * Builds the pane that browses the library: a folder tree, the clips of the chosen folder and a
 * preview of the chosen clip. Refresh is the entry point; it rescans when asked and rebuilds the
 * tree and list. A change in the tree refills the list, and a change in the list goes through
 * ClipSelected, which stores the program-wide selection, lays the pane out and then draws the
 * preview. FBusy silences the controls' events while code sets them. FCurrentFolder joined with a
 * row's file name gives a clip's path.
 */
#include "ui/commands/cliplibrary/ClipLibPanel.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/TreeView.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/TextCompare.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/docwindow/preview/ClipPreview.h"
#include "ui/docwindow/preview/DocPreviewer.h"

namespace {

// The panel made last. Its destructor clears this, so it can be null at any time and callers must
// check.
TClipLibPanel* gPanel = nullptr;

constexpr int32_t kClipLibraryPane = 10;
// The glyph of the buttons that open a full-size preview.
constexpr int32_t kFullPreviewGlyph = 1000000024;
// "ClipLib" flags: thumbnails, the preview.
constexpr uint32_t clThumbnails = 1, clPreview = 2;
// Edit "Flags": drag and drop editing.
constexpr uint32_t efDragDropEditing = 0x1;
// Sizes, pixels at 96 dpi.
constexpr int32_t kMargin = 4, kLabel = 18, kCheck = 20, kMinPreviewRoom = 190, kPreviewOff = 21, kPreviewOn = 117;

// Keeps the final slash, "Clips/Images/sun.png" giving "Clips/Images/", so the result compares
// equal to a folder's Path and a file name can be appended to it.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The largest picture of the bitmap that fits in width x height, centred
// on a bitmap of that size filled with the background.
TBitmap FitInto(const TBitmap& picture, int32_t width, int32_t height, TColor background) {
  // A size of at least 1 x 1 keeps the bitmap valid when the pane is squeezed to nothing.
  TBitmap out(std::max(1, width), std::max(1, height));
  out.Fill(background);
  if (picture.Empty()) return out;
  int32_t w = picture.Width(), h = picture.Height();
  const int32_t roomW = std::max(2, width - 2), roomH = std::max(2, height - 2);
  if (w > roomW || h > roomH) {
    // Whole percents rounded down keep the picture inside the room: 400 x 300 into 202 x 102
    // leaves room for 200 x 100, so min(50, 33) = 33 percent and 132 x 99. Smaller pictures are
    // not enlarged.
    const int64_t percent = std::min<int64_t>(int64_t(roomW) * 100 / w, int64_t(roomH) * 100 / h);
    w = std::max<int32_t>(2, static_cast<int32_t>(w * percent / 100));
    h = std::max<int32_t>(2, static_cast<int32_t>(h * percent / 100));
  }
  const TRect dest{(width - w) / 2, (height - h) / 2, (width - w) / 2 + w, (height - h) / 2 + h};
  if (w == picture.Width() && h == picture.Height())
    out.Canvas().Draw(dest.Left, dest.Top, picture);
  else
    out.Canvas().StretchDraw(dest, picture);
  return out;
}

// The part of a rendered page that holds its content: the box around the
// dark pixels, with a small margin; the whole picture when there are none.
TBitmap UsedArea(const TBitmap& page) {
  // The box starts inside out, so the first dark pixel sets all four sides, and right still at -1
  // means that none was found.
  int32_t left = page.Width(), top = page.Height(), right = -1, bottom = -1;
  for (int32_t y = 0; y < page.Height(); ++y) {
    const uint32_t* row = page.ScanLine(y);
    for (int32_t x = 0; x < page.Width(); ++x) {
      const uint32_t p = row[x];
      // Weighted brightness from 0 to 255, dark below 128: 0xFF0000 gives 255 * 30 / 100 = 76 and
      // counts as content, 0x00FF00 gives 150 and does not.
      const int lum = static_cast<int>(((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
      if (lum >= 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return page;
  const int32_t m = 4;
  left = std::max(0, left - m);
  top = std::max(0, top - m);
  right = std::min(page.Width() - 1, right + m);
  bottom = std::min(page.Height() - 1, bottom + m);
  TBitmap used(right - left + 1, bottom - top + 1);
  // right and bottom are the last pixels included, while a rectangle ends one past them. Content
  // from 10 to 50 with the margin becomes 6 to 54, which is 49 pixels wide and copied from 6 to
  // 55.
  used.Canvas().CopyRect(TRect{0, 0, used.Width(), used.Height()}, page, TRect{left, top, right + 1, bottom + 1});
  return used;
}

}  // namespace

// ---------------------------------------------------------------- list

TClipListBox::TClipListBox(TComponent* owner, TClipLibPanel& panel) : TNonFlickListBox(owner), FPanel(panel) {
  // Rows are drawn by the panel through OnDrawItem, all at the one height FillClipList sets.
  Style = TListBoxStyle::lbOwnerDrawFixed;
  ShowHint = true;
}

// A right press selects the row under the pointer, so whatever follows works on that clip, and
// does not reach the base class. A disabled list holds no clips, so nothing is selected there.
void TClipListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button == TMouseButton::mbRight) {
    const int row = ItemAtPos(x, y);
    if (row >= 0 && Enabled()) {
      SetItemIndex(row);
      if (OnSelect) OnSelect(this);
    }
    SetFocus();
    return;
  }
  // The base class goes first, so the row under the pointer is already selected when the press is
  // remembered as a possible drag.
  TNonFlickListBox::MouseDown(button, shift, x, y);
  if (button == TMouseButton::mbLeft) {
    FPress = TPoint{x, y};
    FPressed = true;
  }
}

void TClipListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  // A small move with only the left button held drags the selected clip.
  const bool leftOnly = (shift & (ssLeft | ssRight | ssMiddle | ssShift | ssCtrl | ssAlt)) == ssLeft;
  if (FPressed && leftOnly && (EditOptions.Flags & efDragDropEditing) && !(x == FPress.X && y == FPress.Y)) {
    FPressed = false;
    const int32_t t = DragThreshold();
    if (std::abs(x - FPress.X) <= t && std::abs(y - FPress.Y) <= t) {
      FPanel.StartDrag();
      return;
    }
  }
  // The button may have been released outside the list; a move without it held drops the
  // remembered press.
  if (!(shift & ssLeft)) FPressed = false;
  TNonFlickListBox::MouseMove(shift, x, y);
}

// Enter and Delete without modifiers act on the selected clip; setting key to 0 marks them as used
// up. Deleting goes through the command, so it obeys the same enabled state as elsewhere in the
// program.
void TClipListBox::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_RETURN && shift == 0) {
    FPanel.InsertSelected();
    key = 0;
    return;
  }
  if (key == VK_DELETE && shift == 0) {
    key = 0;
    if (IsCommandEnabled(cmdDeleteClip)) ExecuteCommand(cmdDeleteClip);
    return;
  }
  TNonFlickListBox::KeyDown(key, shift);
}

void TClipListBox::DblClick() {
  // Forgets the press of the second click, so that a slight movement after the insertion doesn't
  // begin a drag.
  FPressed = false;
  FPanel.InsertSelected();
}

// An empty result means no hint. In thumbnail mode a picture's hint comes from the preview cache,
// with the clip's name as the fallback, since thumbnails show no name.
std::string TClipListBox::HintAt(int32_t x, int32_t y, TRect& bound) {
  const int row = ItemAtPos(x, y);
  const std::string path = FPanel.ClipPathAt(row);
  if (path.empty()) return std::string();
  bound = ItemRect(row);
  if (FPanel.ThumbnailMode() && IsPictureFile(path)) {
    const std::string hint = GetInlinePreviewCache().GetPreviewHint(path);
    if (!hint.empty()) return hint;
  }
  const std::string name = ClipDisplayName(FileOf(path));
  if (!FPanel.ThumbnailMode()) {
    // No hint for a name the row shows whole.
    TCanvas& c = const_cast<TClipListBox*>(this)->Canvas();
    c.Font = Font();
    // The name needs its own width plus 24 scaled pixels: at 96 dpi a name of 150 in a list 200
    // wide gives 174 < 196, so it shows whole.
    if (c.TextWidth(name) + ScaleByDpi(24) < ItemsRect().Width() - 4) return std::string();
  }
  return name;
}

// ---------------------------------------------------------------- panel

TClipLibPanel* GetClipLibPanel() { return gPanel; }

// Creates the child controls with the panel as owner and wires their events. The handlers return
// at once while FBusy is set, because the panel also changes these controls from code.
TClipLibPanel::TClipLibPanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  SetFocusable(false);
  FFoldersLabel = new TLabel(this);
  FFoldersLabel->SetParent(this);
  FFoldersLabel->SetCaption(Txt(txtClipFoldersLabel));
  FTree = new TTreeView(this);
  FTree->SetParent(this);
  FTree->OnChange = [this](TTreeView*, TPoint) { TreeChanged(); };
  FClipsLabel = new TLabel(this);
  FClipsLabel->SetParent(this);
  FClipsLabel->SetCaption(Txt(txtClipsLabel));
  FThumbs = new TCheckBox(this);
  FThumbs->SetParent(this);
  FThumbs->SetCaption(Txt(txtClipThumbnails));
  FThumbs->OnClick = [this](TControl*) {
    if (FBusy) return;
    uint32_t& flags = ClipLibraryOptions.Flags;
    flags = FThumbs->Checked() ? (flags | clThumbnails) : (flags & ~clThumbnails);
    // Refilling the list clears its selection, so the row is noted before and set again after.
    const int row = FList->ItemIndex();
    FillClipList();
    if (row >= 0 && row < FList->Count()) FList->SetItemIndex(row);
    Layout();
  };
  FList = new TClipListBox(this, *this);
  FList->SetParent(this);
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawItem(index, rect, state); };
  FList->OnSelect = [this](TListBox*) {
    if (!FBusy) ClipSelected();
  };
  FShowPreview = new TCheckBox(this);
  FShowPreview->SetParent(this);
  FShowPreview->SetCaption(Txt(txtClipShowPreview));
  FShowPreview->OnClick = [this](TControl*) {
    if (FBusy) return;
    uint32_t& flags = ClipLibraryOptions.Flags;
    flags = FShowPreview->Checked() ? (flags | clPreview) : (flags & ~clPreview);
    // Forgetting the drawn clip makes ClipSelected draw again later, even if the preview is
    // switched off now and RenderPreview returns early.
    FPreviewed.clear();
    Layout();
    RenderPreview();
  };
  const TToolbarMetrics& metrics = ToolbarMetrics();
  FPreviewButton = new TCommandBarButton(this);
  FPreviewButton->SetParent(this);
  FPreviewButton->Tag = kFullPreviewGlyph;
  FPreviewButton->GlyphId = kFullPreviewGlyph;
  FPreviewButton->GreyFrame = true;
  FPreviewButton->GlyphWidth = metrics.Scaled[20];
  FPreviewButton->GlyphHeight = metrics.Scaled[19];
  FPreviewButton->Hint = Txt(txtClipPreviewHintButton);
  FPreviewButton->ShowHint = true;
  FPreviewButton->OnClick = [this](TControl*) { ShowFullPreview(); };
  FImage = new TImage(this);
  FImage->SetParent(this);
  FImage->OnDblClick = [this](TControl*) { ShowFullPreview(); };
  FSkipped = new TLabel(this);
  FSkipped->SetParent(this);
  FSkipped->ShowHint = true;
  FSkipped->SetVisible(false);
  // Last, because it uses the list created above. FShown is still false, so no preview is drawn
  // yet.
  ApplyColors();
}

TClipLibPanel::~TClipLibPanel() {
  // A newer panel may have taken the place already, and its pointer must stay.
  if (gPanel == this) gPanel = nullptr;
}

// Cached icons and thumbnails were drawn in the old colours, so they are dropped along with the
// mark of the previewed clip.
void TClipLibPanel::ApplyColors() {
  FIcons.Clear();
  GetInlinePreviewCache().Clear();
  FPreviewed.clear();
  FList->Invalidate();
  Invalidate();
  if (FShown) RenderPreview();
}

// Looked up by path on each call instead of keeping a pointer, which a rescan could leave
// dangling. Null when the folder is not in the library.
TClipLibFolder* TClipLibPanel::Folder() const {
  return FindClipFolder(GetClipLibrary().Root(), FCurrentFolder);
}

void TClipLibPanel::Refresh() {
  // Every refresh of the interface comes here: only a change lays the pane
  // out and paints it (a pane that did so each time would keep the
  // interface, and itself, refreshing without end).
  const bool first = !FShown;
  FShown = true;
  TClipLibrary& library = GetClipLibrary();
  int result = crNothing;
  // Scans when there is no tree yet or a rescan was requested. The requests are cleared
  // afterwards, so the next refresh does not scan again; the second one makes the tree rebuild
  // even if the scan found no change.
  if (!library.Root() || PendingWork(pwClipLibraryRescan)) {
    result = library.Refresh();
    if (PendingWork(pwClipLibraryFolders)) result = crFolders;
    PendingWork(pwClipLibraryRescan) = 0;
    PendingWork(pwClipLibraryFolders) = 0;
  }
  // A pane made after the completion scanned the library builds its tree.
  if (FFolders.empty()) result = crFolders;
  // Filling the tree and list would set off their change events for half-built contents. They are
  // held back here, and ClipSelected runs once at the end if needed.
  FBusy = true;
  if (result != crNothing) {
    BuildTree();
    FillClipList();
    const std::string& selected = SelectedClip();
    // If the selected clip's folder is gone, BuildTree has moved to the root, and no row is
    // chosen.
    if (FolderOf(selected) == FCurrentFolder) ChooseClip(FileOf(selected));
  }
  FBusy = false;
  const std::string skipped = SkippedText();
  const std::string caption = ::Format(Txt(txtClipSkipped), {static_cast<int32_t>(library.LastScanReport().Count())});
  const bool skippedChanged =
      FSkipped->Visible() != !skipped.empty() || FSkipped->Caption() != caption || FSkipped->Hint != skipped;
  if (skippedChanged) {
    FSkipped->SetVisible(!skipped.empty());
    FSkipped->SetCaption(caption);
    FSkipped->Hint = skipped;
  }
  const bool previewOption = (ClipLibraryOptions.Flags & clPreview) != 0;
  // Also runs when the selection or the preview option was changed elsewhere. The pane's row wins
  // over the stored selection, because ClipSelected writes it back.
  if (first || result != crNothing || skippedChanged || ClipPathAt(FList->ItemIndex()) != SelectedClip() ||
      FShowPreview->Checked() != previewOption)
    ClipSelected();
}

std::string TClipLibPanel::SkippedText() const {
  const TClipScanReport& report = GetClipLibrary().LastScanReport();
  if (report.Empty()) return std::string();
  std::string list;
  // Joins the paths from the four lists into one hint, one path to a line.
  for (const auto* paths : {&report.Unreadable, &report.Links, &report.TooDeep, &report.OutOfTime})
    for (const std::string& path : *paths) {
      if (!list.empty()) list += "\r";
      list += path;
    }
  return ::Format(Txt(txtClipSkippedHint), {list});
}

// Fills FFolders and the tree together. A node's data is its folder's index in FFolders, parents
// before children: the root is 0, its first subfolder 1, then that one's own subfolders.
// TreeChanged and ChooseFolder rely on this numbering.
void TClipLibPanel::BuildTree() {
  FFolders.clear();
  FTree->Root().FreeItems();
  TClipLibFolder* root = GetClipLibrary().Root();
  // FFolders stays empty without a library, which makes the next Refresh try to build the tree
  // again.
  if (!root) return;
  const std::function<void(TClipLibFolder*, TTreeNode*)> add = [&](TClipLibFolder* folder, TTreeNode* parent) {
    const int32_t data = static_cast<int32_t>(FFolders.size());
    FFolders.push_back(folder);
    TTreeNode* node = parent->AddChild(ClipFolderDisplayName(folder->Name), data);
    node->Collapsed = folder != root;
    for (const auto& child : folder->Subfolders) add(child.get(), node);
  };
  add(root, &FTree->Root());
  // Opens at the selected clip's folder, or at the root when there is no such folder.
  TClipLibFolder* current = FindClipFolder(root, FolderOf(SelectedClip()));
  if (!current) current = root;
  const auto at = std::find(FFolders.begin(), FFolders.end(), current);
  const int32_t item = static_cast<int32_t>(at - FFolders.begin());
  // Folders other than the root start collapsed, so the way down to the selected one must be
  // opened before the tree is rebuilt and scrolled to it.
  if (TTreeNode* node = FTree->Root().FindNode(item)) node->ExpandParents();
  FTree->SelectedItem = item;
  FTree->Rebuild();
  FTree->MakeItemVisible(item);
  FCurrentFolder = current->Path;
}

// False when the path is not in the library, or its folder is not among those the tree was built
// from. Otherwise it selects the node and calls TreeChanged directly to fill the list.
bool TClipLibPanel::ChooseFolder(const std::string& path) {
  TClipLibFolder* folder = FindClipFolder(GetClipLibrary().Root(), path);
  const auto at = std::find(FFolders.begin(), FFolders.end(), folder);
  if (!folder || at == FFolders.end()) return false;
  const int32_t item = static_cast<int32_t>(at - FFolders.begin());
  if (TTreeNode* node = FTree->Root().FindNode(item)) node->ExpandParents();
  FTree->SelectedItem = item;
  FTree->Rebuild();
  FTree->MakeItemVisible(item);
  TreeChanged();
  return true;
}

void TClipLibPanel::TreeChanged() {
  if (FBusy) return;
  const int32_t item = FTree->SelectedItem;
  if (item < 0 || item >= static_cast<int32_t>(FFolders.size())) return;
  TClipLibFolder* folder = FFolders[static_cast<size_t>(item)];
  // Choosing the same folder again keeps the list and its selected row. An empty list is filled
  // all the same.
  if (AnsiSameText(folder->Path, FCurrentFolder) && FList->Count() > 0) return;
  FCurrentFolder = folder->Path;
  FBusy = true;
  FillClipList();
  // The first clip becomes the selected one. In a folder without clips ClipSelected stores an
  // empty path instead.
  if (!folder->Files.empty()) FList->SetItemIndex(0);
  FBusy = false;
  MarkUiDirty();
  ClipSelected();
}

// Fills the list from the current folder and settles whether it shows thumbnails, which are
// offered for image and symbol folders that hold clips. Choosing a row is left to the caller.
void TClipLibPanel::FillClipList() {
  TClipLibFolder* folder = Folder();
  const bool hasClips = folder && !folder->Files.empty();
  const bool symbols = IsClipInSymbolsFolder(folder);
  const bool thumbsOffered = hasClips && (IsClipInImagesFolder(folder) || symbols);
  // Refresh and TreeChanged call this with FBusy already set. Restoring the old value instead of
  // false keeps their guard up until they finish.
  const bool wasBusy = FBusy;
  FBusy = true;
  FThumbs->SetVisible(thumbsOffered);
  FThumbs->SetChecked((ClipLibraryOptions.Flags & clThumbnails) != 0);
  FBusy = wasBusy;
  FThumbnailMode = thumbsOffered && FThumbs->Checked();
  FList->SetItemHeight(FThumbnailMode ? ScaleByUiFont(symbols ? 34 : 42) : ScaledItemHeight18());
  FList->Clear();
  if (hasClips) {
    for (const TClipFile& file : folder->Files) FList->AddItem(file.Name);
    FList->SetEnabled(true);
  } else {
    // A folder without clips shows a single "none" row in a disabled list. Other methods take a
    // disabled list to mean that no row is a clip, so the two must change together.
    FList->AddItem(Txt(txtNone));
    FList->SetEnabled(false);
  }
}

std::vector<std::string> TClipLibPanel::ListedClips() const {
  std::vector<std::string> names;
  if (!FList->Enabled()) return names;
  for (int i = 0; i < FList->Count(); ++i) names.push_back(FList->Items()[i]);
  return names;
}

// The name must match exactly. While FBusy is set only the row is chosen, and the caller has to
// see to ClipSelected.
bool TClipLibPanel::ChooseClip(const std::string& fileName) {
  if (!FList->Enabled()) return false;
  for (int i = 0; i < FList->Count(); ++i)
    if (FList->Items()[i] == fileName) {
      FList->SetItemIndex(i);
      if (!FBusy) ClipSelected();
      return true;
    }
  return false;
}

// Empty for a disabled list or a row out of range, including the -1 of no selection. Callers use
// that as their test for "no clip".
std::string TClipLibPanel::ClipPathAt(int32_t row) const {
  if (!FList->Enabled() || row < 0 || row >= FList->Count()) return std::string();
  return FCurrentFolder + FList->Items()[row];
}

// The common end of every change of clip. Layout comes before the preview, because it decides
// whether the preview is visible, sizes the image and clears FPreviewed when that size changes.
void TClipLibPanel::ClipSelected() {
  const std::string path = ClipPathAt(FList->ItemIndex());
  SetSelectedClip(path);
  FBusy = true;
  FShowPreview->SetChecked((ClipLibraryOptions.Flags & clPreview) != 0);
  FBusy = false;
  Layout();
  if (path != FPreviewed) RenderPreview();
  MarkUiDirty();
}

// Runs the ordinary command, which takes the clip from the stored selection, so ClipSelected must
// have run for the row.
void TClipLibPanel::InsertSelected() {
  if (ClipPathAt(FList->ItemIndex()).empty()) return;
  if (IsCommandEnabled(cmdInsertClip)) ExecuteCommand(cmdInsertClip);
}

void TClipLibPanel::StartDrag() {
  if (ClipPathAt(FList->ItemIndex()).empty()) return;
  UpdateUiNow();
  TDataObject data;
  // The clip is the selected one, known inside the program: the format
  // carries a mark only.
  data.SetData(ClipLibraryDragFormat(), std::string(1, '\1'));
  (void)DoDragDrop(FList, data, deCopy);
}

void TClipLibPanel::Resize() {
  TCustomControl::Resize();
  Layout();
}

// Places the controls from top to bottom, with y as the running position. The list gets what the
// preview leaves over, and the label for skipped files is fixed to the bottom edge. Nothing
// happens before the first Refresh or without any area.
void TClipLibPanel::Layout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (!FShown || w <= 0 || h <= 0) return;
  const int32_t m = ScaleByDpi(kMargin), label = ScaleByDpi(kLabel), check = ScaleByDpi(kCheck);
  int32_t y = m;
  FFoldersLabel->SetBounds(m, y, w - 2 * m, label);
  y += label;
  // The tree may take 26 percent of the height: 156 of 600 pixels. Its height is read again after
  // Rebuild, since its contents can change it.
  FTree->MaxHeight = std::max(ScaleByDpi(40), h * 26 / 100);
  FTree->SetBounds(0, y, w, FTree->Height());
  FTree->Rebuild();
  y += FTree->Height() + m;
  const int32_t skipped = FSkipped->Visible() ? label : 0;
  // The room left for the list and the preview.
  const int32_t room = h - y - label - m - skipped;
  TClipLibFolder* folder = Folder();
  const bool hasClips = folder && !folder->Files.empty();
  // The preview is left out when the pane is too low, the folder has no clips, or symbols are
  // already shown as thumbnails.
  FPreviewVisible =
      room >= ScaleByUiFont(kMinPreviewRoom) && hasClips && !(FThumbnailMode && IsClipInSymbolsFolder(folder));
  // Before scaling, the strip takes 117 + 5 = 122 pixels with the picture and 21 + 5 = 26 with
  // just the check box and button.
  const int32_t preview =
      FPreviewVisible ? ScaleByUiFont((FShowPreview->Checked() ? kPreviewOn : kPreviewOff) + 5) : 0;
  FClipsLabel->SetBounds(m, y, w / 2, label);
  FThumbs->SetBounds(w / 2, y, w / 2 - m, label);
  y += label;
  // At least one row stays visible, even when the room is used up or negative.
  const int32_t listHeight = std::max(FList->ItemHeight() + 4, room - preview);
  FList->SetBounds(m, y, w - 2 * m, listHeight);
  if (FThumbnailMode) {
    const int32_t cell = ScaleByUiFont(IsClipInSymbolsFolder(folder) ? 35 : 50);
    // As many columns as whole cells fit: a list 200 wide with cells of 50 gives 4, and a very
    // narrow one still gets 1.
    FList->Columns = std::max(1, (w - 2 * m) / std::max(1, cell));
    FList->Background = IsClipInSymbolsFolder(folder) ? clSystemWindow : clWhite;
  } else {
    FList->Columns = 0;
    FList->Background = clSystemWindow;
  }
  FList->Invalidate();
  y += listHeight + m;
  FShowPreview->SetVisible(FPreviewVisible);
  FPreviewButton->SetVisible(FPreviewVisible);
  FImage->SetVisible(FPreviewVisible && FShowPreview->Checked());
  if (FPreviewVisible) {
    // "Show preview" at the left, the preview button at the right.
    const int32_t side = check + ScaleByDpi(1);
    FShowPreview->SetBounds(m, y, std::max(1, w - 2 * m - side), check);
    FPreviewButton->SetBounds(w - m - side, y, side, side);
    y += check;
    if (FShowPreview->Checked()) {
      const int32_t imageHeight = std::max(1, preview - check - m);
      // A new size makes the drawn picture unfit. Clearing FPreviewed makes ClipSelected, which
      // compares it after calling Layout, draw the clip again.
      if (FImage->Width() != w - 2 * m || FImage->Height() != imageHeight) {
        FImage->SetBounds(m, y, w - 2 * m, imageHeight);
        FPreviewed.clear();
      } else {
        FImage->SetBounds(m, y, w - 2 * m, imageHeight);
      }
      y += imageHeight;
    }
  }
  // Hidden, the label has a height of 0 and takes no room.
  FSkipped->SetBounds(m, h - m - skipped, w - 2 * m, skipped);
  Invalidate();
}

void TClipLibPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
}

// Draws one row in one of three ways: the grey "none" text, a thumbnail, or an icon with a name.
// The text cases set the brush back to solid at the end, because the canvas is shared by all rows.
void TClipLibPanel::DrawItem(int32_t index, const TRect& rect, uint32_t state) {
  TCanvas& c = FList->Canvas();
  const bool selected = (state & odSelected) != 0;
  const std::string path = ClipPathAt(index);
  c.Font = FList->Font();
  if (path.empty()) {
    c.Brush.Color = FList->BackgroundValue();
    c.FillRect(rect);
    c.Font.Color = GetSysColor(TSysColor::GrayText);
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(rect.Left + ScaleByDpi(kMargin), rect.Top + 1, Txt(txtNone));
    c.Brush.Style = TBrushStyle::bsSolid;
    return;
  }
  if (FThumbnailMode) {
    c.Brush.Color = FList->BackgroundValue();
    c.FillRect(rect);
    const TBitmap& thumb = GetInlinePreviewCache().GetPreview(path, Folder());
    // The clip area keeps a thumbnail larger than its cell out of its neighbours and leaves the
    // outer edge free for the selection frame.
    c.SetClipRect(TRect{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2});
    c.Draw(rect.Left + (rect.Width() - thumb.Width()) / 2, rect.Top + (rect.Height() - thumb.Height()) / 2, thumb);
    c.ClearClip();
    if (selected) {
      c.Brush.Color = clBlack;
      c.FrameRect(TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
    }
    return;
  }
  c.Brush.Color = selected ? InterfaceColors.Highlight : FList->BackgroundValue();
  c.FillRect(rect);
  const TBitmap& icon = FIcons.GetIcon(path);
  const int32_t m = ScaleByDpi(2);
  c.Draw(rect.Left + m, rect.Top + (rect.Height() - icon.Height()) / 2, icon);
  c.Font.Color = selected ? InterfaceColors.HighlightText : InterfaceColors.Text;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t x = rect.Left + m + icon.Width() + ScaleByDpi(kMargin);
  std::string name = ClipDisplayName(FileOf(path));
  // Shortened with an ellipsis to the row.
  const int32_t room = rect.Right - x - m;
  if (c.TextWidth(name) > room) {
    // Names are UTF-8, so continuation bytes (10xxxxxx) and then their lead byte are removed as
    // well: for a final C3 A9, A9 goes first and then C3. Otherwise half a character could be left
    // before the dots.
    while (!name.empty() && c.TextWidth(name + "...") > room) {
      name.pop_back();
      while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
      if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0xC0) name.pop_back();
    }
    name += "...";
  }
  c.TextOut(x, rect.Top + (rect.Height() - c.TextHeight("Ag")) / 2, name);
  c.Brush.Style = TBrushStyle::bsSolid;
}

// Draws the selected clip into the image, or a grey "none" picture when that fails. It needs the
// visibility and size that Layout sets, and returns without touching FPreviewed when no preview is
// showing.
void TClipLibPanel::RenderPreview() {
  if (!FPreviewVisible || !FShowPreview->Checked() || FImage->Width() <= 0 || FImage->Height() <= 0) return;
  const std::string path = ClipPathAt(FList->ItemIndex());
  // Noted before drawing, so a clip that can't be drawn is not tried again at each later call of
  // ClipSelected.
  FPreviewed = path;
  const int32_t w = FImage->Width(), h = FImage->Height();
  const TColor window = GetSysColor(TSysColor::Window);
  TBitmap picture;
  bool drawn = false;
  // The file is checked against the library folder before any reader opens it.
  if (!path.empty() && CheckClipFile(GetClipLibrary().RootPath(), path) == TClipFileState::Ok) {
    TClipLibFolder* folder = Folder();
    // A picture file is read at its full size, other clips of image and symbol folders use their
    // cached thumbnail, and the rest are rendered as a document.
    if (IsPictureFile(path)) {
      TBitmap clip;
      if (ReadClipPicture(path, clip)) {
        picture = FitInto(clip, w, h, window);
        drawn = true;
      }
    } else if (IsClipInImagesFolder(folder) || IsClipInSymbolsFolder(folder)) {
      picture = FitInto(GetInlinePreviewCache().GetPreview(path, folder), w, h, window);
      drawn = true;
    } else {
      TDocPreviewer previewer;
      if (previewer.LoadFile(path, 7)) {
        TBitmap page;
        previewer.Render(page, false);
        // Cropping first keeps the content legible: a whole page of 800 x 1100 in an image of 204
        // x 100 would shrink to 8 percent, while a cropped area of 200 x 90 fits unscaled.
        picture = FitInto(UsedArea(page), w, h, window);
        drawn = true;
      }
    }
  }
  if (!drawn) {
    picture = TBitmap(w, h);
    picture.Fill(GetSysColor(TSysColor::BtnFace));
    TCanvas& c = picture.Canvas();
    c.Font = Font();
    c.Font.Color = GetSysColor(TSysColor::GrayText);
    c.Brush.Style = TBrushStyle::bsClear;
    const std::string none = Txt(txtNone);
    c.TextOut((w - c.TextWidth(none)) / 2, (h - c.TextHeight(none)) / 2, none);
  }
  // ShowFullPreview reads this to decide whether there is anything to open.
  FPreviewAvailable = drawn;
  FImage->SetPicture(picture);
  FImage->Invalidate();
}

void TClipLibPanel::ShowFullPreview() {
  if (!FPreviewVisible) return;
  if (!FShowPreview->Checked()) {
    // Drawn once as if "Show preview" were on, to learn whether the clip
    // can be previewed at all.
    FBusy = true;
    // FBusy keeps the check box's OnClick from changing the saved option while the box is switched
    // on and off again. Layout must run in between, as the image has no place or size until the
    // preview counts as on.
    FShowPreview->SetChecked(true);
    Layout();
    FPreviewed.clear();
    RenderPreview();
    FShowPreview->SetChecked(false);
    Layout();
    FBusy = false;
  } else if (ClipPathAt(FList->ItemIndex()) != FPreviewed) {
    RenderPreview();
  }
  // A clip that failed to draw in the pane is not opened in the full-size preview either.
  if (!FPreviewAvailable) return;
  (void)ShowClipPreview(ClipPathAt(FList->ItemIndex()));
}

namespace {

// Adapts the panel to the board's pane interface. The host is the panel's owner and parent, so
// this class keeps a plain pointer and does not delete it.
class TClipLibraryPane : public TBoardPane {
 public:
  explicit TClipLibraryPane(TWinControl* host) {
    FPanel = new TClipLibPanel(host);
    FPanel->SetParent(host);
    FPanel->Align = TAlign::alClient;
    host->AlignControls();
  }
  TControl* Control() override { return FPanel; }
  void Refresh() override { FPanel->Refresh(); }
  void UpdateColors() override { FPanel->ApplyColors(); }

 private:
  TClipLibPanel* FPanel;
};

}  // namespace

// Registers a factory only; the panel itself is made when the registry calls it with a host.
void RegisterClipLibraryPane() {
  RegisterBoardPane(kClipLibraryPane, [](TWinControl* host) { return std::make_unique<TClipLibraryPane>(host); });
}

void UnregisterClipLibraryPane() { UnregisterBoardPane(kClipLibraryPane); }
