// The Styles pane of the Control Board: the active document's styles, each
// row its name drawn in the style's formatting, sorted by name.  It
// highlights the style of the caret's paragraph (or the one the user
// picked, remembered per document), applies the highlighted style to the
// selection on a double click or the pane's "Apply" command (one undo
// step).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

class TDoc;
class TListBox;
class TCheckBox;

class TStylePanel : public TCustomControl {
 public:
  explicit TStylePanel(TComponent* owner);
  ~TStylePanel() override;
  const char* ClassName() const override { return "TStylePanel"; }

  // Follows the active document.
  void Refresh();
  TListBox* List() const { return FList; }
  // The highlighted style of the active document (-1 none) and its name.
  int32_t HighlightedStyle();
  std::u16string HighlightedName();
  // Highlights the row of a style (a user's choice: remembered for the
  // document); -1 forgets the choice.
  void HighlightStyle(int32_t style);
  // The row showing a style; -1.
  int32_t RowOfStyle(int32_t style) const;

  void Paint() override;
  void Resize() override;

 private:
  void Layout();
  void DrawRow(int32_t index, const TRect& rect, uint32_t state);
  void ListSelect();

  TListBox* FList;
  TCheckBox* FDescriptions;
  // The document shown, and the names and indexes of its styles in row
  // order (compared at each refresh to notice changes).
  int32_t FSerial = 0;
  std::vector<std::pair<std::u16string, int32_t>> FRows;
  // Each row's depth in the tree of based-on relations.
  std::vector<int32_t> FDepths;
  // The style the user picked, by document serial number (internal name).
  std::map<int32_t, std::u16string> FPicked;
  bool FReady = true;
};

// The pane while it exists.
TStylePanel* GetStylePanel();

// Applies a style to the selection's paragraphs as one operation.
void ApplyStyleToSelection(TDoc& doc, int32_t style);
