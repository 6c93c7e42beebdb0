// The panes of the Control Board come from the subsystems they belong to:
// each registers a maker for its pane index (0 Headings, 1 Bookmarks,
// 2 Index, 3 Sections, 4 Styles, 5 Lists, 6 Reveal formatting,
// 7 Selection, 8 Find/Replace, 9 Format Palette, 10 Clip Library).  A pane
// nobody registered is "not available": its selector and menu items are
// disabled and it never becomes a board's active pane.
//
// A pane is made once, the first time it becomes active, inside the host
// panel of its board; moving it to the other board moves the same control.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class TControl;
class TWinControl;

class TBoardPane {
 public:
  virtual ~TBoardPane() = default;
  // The pane's control: made with the host panel as its owner, so that it
  // goes with the board; the pane object never frees it.
  virtual TControl* Control() = 0;
  // Rebuilds what the pane shows from the active document.
  virtual void Refresh() = 0;
  // The colour mode changed.
  virtual void UpdateColors() {}
};

// Makes the pane with its control inside the host (the control's owner).
using TBoardPaneMaker = std::function<std::unique_ptr<TBoardPane>(TWinControl* host)>;

void RegisterBoardPane(int32_t index, TBoardPaneMaker maker);
void UnregisterBoardPane(int32_t index);
bool IsBoardPaneRegistered(int32_t index);
// The pane made so far (null before it was first shown).
TBoardPane* ExistingBoardPane(int32_t index);
// The pane, made inside the host the first time, else moved into it.
TBoardPane* EnsureBoardPane(int32_t index, TWinControl* host);
// Forgets the pane made (its host panel goes, and its control with it);
// the next time it is shown it is made again.
void ReleaseBoardPane(int32_t index);
