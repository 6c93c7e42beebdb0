// The Selection pane of the Control Board: the ranges of the active
// document's selection, or, while the document has locked fragments, the
// locked fragments, one numbered row each with the start of its text.  A
// double click goes to a range, hovering previews it, and the locked-
// fragment commands act on the highlighted rows.
//
// The pane keeps the rows' texts only; the ranges are read from the
// document whenever the pane acts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "platform/controls/Controls.h"
#include "ui/commands/board/PaneMultiList.h"

class TCompoundFragment;
class TDoc;

// The text a row shows for a range: its first paragraph only, at most 100
// characters.
std::u16string SelectionRowText(TDoc& doc, const TTextRange& range);

class TSelListBox : public TPaneMultiList {
 public:
  explicit TSelListBox(TComponent* owner);
  const char* ClassName() const override { return "TSelListBox"; }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;

 private:
  int32_t FPreviewed = -1;
};

class TSelPanel : public TCustomControl {
 public:
  explicit TSelPanel(TComponent* owner);
  ~TSelPanel() override;
  const char* ClassName() const override { return "TSelPanel"; }

  // Lists the fragments of the active document (nothing while it previews
  // a range); the rows are replaced and repainted only when they changed.
  void Refresh();
  void ApplyColors();
  // Goes to the range of the list's current row.
  void GoToRow();

  TSelListBox* List() const { return FList; }
  const std::vector<std::u16string>& Rows() const { return FRows; }
  const std::string& Heading() const { return FHeading; }
  bool Empty() const { return FEmpty; }
  // How many times the rows were replaced.
  int32_t RowChanges() const { return FRowChanges; }
  // The highlighted locked fragments (0 without locked fragments).
  int LockedSelectionCount() const;
  // The ranges of the highlighted rows when the rows are locked fragments.
  std::vector<TTextRange> SelectedLockedRanges(TDoc& doc) const;

  void Resize() override;
  void Paint() override;

 private:
  void Layout();
  void DrawRow(int32_t index, const TRect& rect, uint32_t state);
  TSelListBox* FList;
  std::vector<std::u16string> FRows;
  std::string FHeading;
  bool FEmpty = true;
  bool FLocked = false;
  bool FReady = false;
  int32_t FSerial = 0;
  int32_t FRowChanges = 0;
};

// The pane while it exists.
TSelPanel* GetSelPanel();

// The ranges a document's Selection pane lists: the locked fragments when
// there are any, else the selection's ranges (those saved by a range
// preview while one is shown).
const TCompoundFragment& SelectionPaneFragments(TDoc& doc, bool& locked);

// The pane in the board's registry (index 7) and the locked-fragment
// commands 5352 to 5355 that act on its highlighted rows.
void RegisterSelectionPane();
void UnregisterSelectionPane();
