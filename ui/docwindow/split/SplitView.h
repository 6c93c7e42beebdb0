// Split view: one document in two panes of its window, each with its own
// selection, caret, scroll position, zoom, fit mode and view mode.  The
// active pane is the live document area; the inactive pane shows a bitmap
// of the document rendered with the other view, optionally dimmed.  A
// splitter between them sets the ratio (TDoc::SplitPosition, 1/10000 of
// the space of both panes).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/text/TextPositions.h"
#include "platform/controls/Controls.h"
#include "platform/controls/HintWindow.h"

class TBitmap;
class TCompoundFragment;
class TDoc;
class TDocForm;

// View options of split view.
constexpr uint32_t vfVerticalSplit = 0x1000;
constexpr uint32_t vfDimInactivePane = 0x2000;
constexpr uint32_t vfFollowIntoNextPane = 0x4000;

// The splitter's thickness at 100 % interface scale.
constexpr int32_t SplitterThickness = 4;

// The saved view of a pane.
struct TSplitPaneView {
  TSplitPaneView();
  ~TSplitPaneView();
  TSplitPaneView(const TSplitPaneView&) = delete;
  TSplitPaneView& operator=(const TSplitPaneView&) = delete;
  TCompoundFragment* Selection;
  TCaretPos Caret{};
  TPoint Origin{};
  int32_t Zoom = 100;
  uint8_t FitMode = 0;
  uint8_t ViewMode = 0;
};

struct TSplitViewState {
  bool On = false;
  // 1 the panes side by side, 0 one above the other.
  uint8_t Orientation = 1;
  // 1 when the active pane is the right (bottom) one.
  int32_t Side = 0;
  TSplitPaneView Inactive;
  // The picture of the whole window with the inactive view; made on first
  // use.
  std::unique_ptr<TBitmap> Bitmap;
};

// The pane that shows the inactive view.
class TSVInactivePane : public TCustomControl {
 public:
  TSVInactivePane(TDocForm& form);
  const char* ClassName() const override { return "TSVInactivePane"; }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;
  // Data dragged over the pane makes it the active one, so that the drag
  // goes on over the document window; nothing is ever dropped here.
  void DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  void DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  // True while the pane paints: a picture made then is shown by that paint.
  bool Painting() const { return FPainting; }

 private:
  TDocForm& FForm;
  bool FPainting = false;
};

// The splitter between the panes.
class TSVResizer : public TCustomControl {
 public:
  TSVResizer(TDocForm& form);
  const char* ClassName() const override { return "TSVResizer"; }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void CancelDrag();
  // Shows the guide line at the offset, or takes it away, with the ratio's
  // hint beside it while it shows.
  void ToggleGuideLine();

  bool Dragging = false;
  bool LineDrawn = false;
  // The guide line: a thin control over the panes (made on first use, the
  // window owns it), so that no paint of the panes covers it.
  TCustomControl* GuideLine = nullptr;
  // The hint of the ratio at the guide line (made on first use).
  std::unique_ptr<THintWindow> RatioHint;
  // The drag's offset from the splitter's own place and the pointer's x (y)
  // at the press, client pixels of the splitter.
  int32_t Offset = 0;
  int32_t Anchor = 0;

 private:
  TDocForm& FForm;
};

// The splitter's thickness in pixels (scaled with the interface).
int32_t SplitterPixels();
// The ratio for a splitter offset: the share of the left (top) pane,
// rounded to the nearest multiple of 50 and kept within 2000..8000.
int32_t SplitRatioForOffset(const TDocForm& form, int32_t offset);

// The ratio as the splitter's hint shows it: "50%", "50.5%".
std::string SplitRatioText(int32_t ratio);

// Creates, places, shows or hides the pane and the splitter for the form's
// layout (marks the inactive picture stale when split).
void LayOutSplitControls(TDocForm& form);

void ToggleSplitView(TDoc& doc);
void SwapPanes(TDoc& doc);
// Makes the inactive view the active one; with keep the selection and the
// caret stay (a jump then happens in the other pane).
void SwitchPane(TDoc& doc, bool keep);
void FollowIntoNextPane(TDoc& doc);
void RenderInactivePane(TDoc& doc);
// The idle pass: a stale inactive picture is rendered again once the user
// has rested half a second (not while a header or footer is edited); the
// stale mark of a window that is no longer split is dropped.
void RenderStaleInactivePane(TDoc& doc);
