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

  TPopupMenu* PopupMenu = nullptr;

  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;

 private:
  TDoc* MapDoc();
  void Layout();
  void KeepCurrentInView();
  void CancelDrag();
  std::vector<int32_t> OperationPars();
  TFontSpec LevelFont(int32_t level) const;
  int32_t IndentStep() const;
  int32_t TextLeft(int32_t level) const;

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
};

// The map while it exists (made with the Headings pane).
TDocMap* GetDocMap();
