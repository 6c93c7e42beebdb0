// The Styles pane of the Control Board: the active document's styles, each
// row its name drawn in the style's formatting, as a tree under their
// based-on styles or as a list by name.  It highlights the style of the
// caret's paragraph (or the one the user picked, remembered per document),
// applies the highlighted style to the selection on a double click or the
// pane's "Apply" command (one undo step).  In the tree a branch folds and
// unfolds by its box or by the keys (Left, Right, + and -); which branches
// are open is kept per document while the program runs.  A style dragged
// onto another one in the tree is based on it (one undo step).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/controls/ListBoxEx.h"
#include "platform/controls/Controls.h"

class TDoc;
class TCheckBox;
class TRadioButton;
class TStylePanel;

// The pane's rows: folding boxes, keys and dragging.
class TStylePanelListBox : public TNonFlickListBox {
 public:
  explicit TStylePanelListBox(TStylePanel* panel);
  const char* ClassName() const override { return "TStylePanelListBox"; }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DblClick() override;
  // With popup descriptions on, the row's style described (its base, its
  // properties, its hot key).
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;
  // A style is being dragged.
  bool Dragging() const { return FDragging; }

 private:
  void EndDrag();
  TStylePanel* FPanel;
  int32_t FDragRow = -1;
  TPoint FDragStart{};
  bool FDragging = false;
  // The last press was on a folding box (its double click applies nothing).
  bool FOnBox = false;
};

class TStylePanel : public TCustomControl {
 public:
  explicit TStylePanel(TComponent* owner);
  ~TStylePanel() override;
  const char* ClassName() const override { return "TStylePanel"; }

  // Follows the active document (nothing while a style is being dragged).
  void Refresh();
  TListBox* List() const;
  TRadioButton* TreeButton() const { return FTreeBtn; }
  TRadioButton* ListButton() const { return FListBtn; }
  // The highlighted style of the active document (-1 none) and its name.
  int32_t HighlightedStyle();
  std::u16string HighlightedName();
  // Highlights the row of a style (a user's choice: remembered for the
  // document); -1 forgets the choice.
  void HighlightStyle(int32_t style);
  // The row showing a style; -1 (also for a style inside a folded branch).
  int32_t RowOfStyle(int32_t style) const;
  // The style of a row; -1.
  int32_t StyleOfRow(int32_t row) const;
  // The description of a row's style ("" without one).
  std::string DescribeRow(int32_t row) const;

  // The tree: a row's depth, whether it has a branch and whether that is
  // open; folding and unfolding a style's branch.  Folding the branch that
  // holds the highlighted style highlights the folded one.
  int32_t RowDepth(int32_t row) const;
  bool RowHasBranch(int32_t row) const;
  bool RowExpanded(int32_t row) const;
  void SetExpanded(int32_t style, bool expanded);
  // The parent row of a row in the tree; -1.
  int32_t ParentRow(int32_t row) const;
  // True when a point of a row (list client coordinates) lies on its
  // folding box.
  bool OnFoldingBox(int32_t row, int32_t x) const;
  bool TreeView() const;
  // Shows the tree (false) or the list (true); the choice is the Style
  // dialog's too.
  void ViewClick(bool listView);

  // Whether style may be based on target by a drop: in the tree of an
  // editable document, not the first style (Normal has no base), not onto
  // itself, its base or a style based on it.
  bool CanDrop(int32_t style, int32_t target);
  // Bases style on target as one undo step; the style becomes the
  // highlighted one.  False when refused.
  bool DropStyle(int32_t style, int32_t target);

  void Paint() override;
  void Resize() override;

 private:
  void Layout();
  void DrawRow(int32_t index, const TRect& rect, uint32_t state);
  void ListSelect();
  bool IsExpanded(int32_t serial, const std::u16string& name) const;

  // One style of the tree in display order: its style, parent node (-1 at
  // the top), depth and whether styles are based on it.
  struct TNode {
    int32_t Style = -1;
    int32_t Parent = -1;
    int32_t Depth = 0;
    bool Branch = false;
  };

  TStylePanelListBox* FList;
  TRadioButton* FTreeBtn;
  TRadioButton* FListBtn;
  TCheckBox* FDescriptions;
  // The document shown, its styles in tree order, and the rows shown (the
  // names and indexes of the styles outside folded branches) with their
  // nodes (compared at each refresh to notice changes).
  int32_t FSerial = 0;
  std::vector<TNode> FNodes;
  std::vector<std::pair<std::u16string, int32_t>> FRows;
  std::vector<int32_t> FRowNodes;
  bool FTreeShown = true;
  // The style the user picked, by document serial number (internal name).
  std::map<int32_t, std::u16string> FPicked;
  // The internal names of the open branches, by document serial number.
  std::map<int32_t, std::vector<std::u16string>> FExpanded;
  bool FReady = true;
};

// The pane while it exists.
TStylePanel* GetStylePanel();

// Applies a style to the selection's paragraphs as one operation.
void ApplyStyleToSelection(TDoc& doc, int32_t style);
