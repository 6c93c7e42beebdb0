// The Headings pane: the outline of the active document's headings, one
// row per listed heading, indented by level.  It follows the caret, goes to
// a heading on a click, folds branches, selects with Ctrl and Shift, moves
// heading blocks by a vertical drag and changes their levels by a
// horizontal one, and runs the heading commands.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "ui/commands/board/HeadingOutline.h"

class TPopupMenu;
class TDoc;
class TDocMapHintWindow;
class THintWindow;
class TScrollBarEx;

class TDocMap : public TCustomControl {
 public:
  explicit TDocMap(TComponent* owner);
  ~TDocMap() override;
  const char* ClassName() const override { return "TDocMap"; }

  // Follows the active document (nothing while it previews a range).
  void Refresh();
  // Forgets the outline shown, so that the next refresh builds it again.
  void ForgetList();
  // The visible rows, the current item and the selection for a new current
  // item, then a repaint.
  void SelectItem(int32_t index);
  // A click at a point of the map (the press and release without a drag).
  void Click(int32_t x, int32_t y, bool twice, TShiftState shift);

  // The list shown (null when forgotten) and its listed rows.
  TDocMapItems* List() { return FList.get(); }
  const std::vector<int32_t>& Rows() const { return FRows; }
  int32_t RowHeight() const { return FRowHeight; }
  // The row under a point; -1 outside the rows.
  int32_t RowAt(int32_t y) const;
  // The text cell of a visible row, client coordinates.
  TRect RowTextRect(int32_t row) const;

  // The heading commands.
  bool CanChangeLevel(int32_t delta);
  void ChangeLevel(int32_t delta);
  void ConvertToBodyText();
  void DeleteHeadings(bool withBody);
  void SelectInDocument(bool withBody);
  void CopyToClipboard();
  void ExpandAll();
  void CollapseAll();
  // A move of the operation items before a row boundary (0..row count);
  // a level change of the operation items by an offset in levels.
  bool DropAtBoundary(int32_t boundary);
  bool DropWithLevelOffset(int32_t offset);

  // The scroll bars: shown as the rows need them, laid out for a client
  // size; the top row, kept within the rows.
  void UpdateScrollBars(int32_t width, int32_t height);
  void SetTopRow(int32_t row);
  TScrollBarEx* VertBar() const { return FVert; }
  TScrollBarEx* HorzBar() const { return FHorz; }
  bool AutoScrolling() const { return FAutoScroll; }

  // The hint showing a heading the map cuts off, and the level hint of a
  // level drag (null until first shown).
  const TDocMapHintWindow* CutOffHint() const { return FCutOffHint.get(); }
  const THintWindow* LevelHint() const { return FLevelHint.get(); }

  TPopupMenu* PopupMenu = nullptr;

  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;
  void MouseLeave() override;
  void WndProc(TMessage& msg) override;

 private:
  // The list is of the active document.
  bool ListIsCurrent() const;
  // The active document when the list is of it; else null, and a list of
  // another document is forgotten.
  TDoc* MapDoc();
  void Layout();
  void KeepCurrentInView();
  void CancelDrag();
  std::vector<int32_t> OperationPars();
  TFontSpec LevelFont(int32_t level) const;
  int32_t IndentStep() const;
  int32_t TextLeft(int32_t level) const;
  int32_t PageRows() const;
  void PaintRows(TCanvas& c, const TRect& area, bool stale);
  void ScrollBarChanged(TScrollBarEx* bar);
  void StopAutoScroll();
  void UpdateCutOffHint(int32_t x, int32_t y);
  void ShowLevelHint();
  void HideHints();
  void PreviewAt(TDoc& doc, int32_t x, int32_t y);

  std::unique_ptr<TDocMapItems> FList;
  int32_t FSerial = 0;  // the document the list is of
  std::vector<int32_t> FRows;
  int32_t FRowHeight = 18;
  bool FRefreshing = false;
  // Mouse: press point and the drag running.
  bool FPressed = false;
  TPoint FPress{};
  TShiftState FPressShift{};
  int32_t FPressRow = -1;
  enum class TDrag : uint8_t { None, Move, Level } FDrag = TDrag::None;
  int32_t FTarget = INT32_MIN;
  int32_t FLevelOffset = INT32_MIN;
  int32_t FLevelMin = 0, FLevelRoom = 0;
  bool FIgnoreUp = false;
  bool FOneLevel = false;
  // Scroll bars.
  TScrollBarEx* FVert = nullptr;
  TScrollBarEx* FHorz = nullptr;
  bool FVertShown = false, FHorzShown = false, FUpdatingBars = false, FAutoScroll = false;
  int32_t FContentWidth = 0, FVisibleHeight = 0;
  std::unique_ptr<TDocMapHintWindow> FCutOffHint;
  std::unique_ptr<THintWindow> FLevelHint;
};

// The map while it exists (made with the Headings pane).
TDocMap* GetDocMap();
