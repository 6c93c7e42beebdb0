// The Control Board: a side panel of the main window with a title row
// (settings menu and close button), a row of selector buttons for the panes
// that live on it, the host panels the panes show in, and a command bar of
// the active pane's commands at the bottom.  Its inner edge is dragged to
// change its width.  What it shows is the board state in the "View"
// settings (BoardState.h); the board keeps only its windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

class TPaneCommandStrip;
class TPanel;
class TPopupMenu;

class TControlBoard : public TCustomControl {
 public:
  TControlBoard(TComponent* owner, int side);
  ~TControlBoard() override;
  const char* ClassName() const override { return "TControlBoard"; }

  int Side() const { return FSide; }
  // Lays the board out for its size and shows its active pane.
  void Arrange();
  // Makes a pane the visible pane of this board (nothing for a pane that
  // is switched off, lives on the other board or is not available).
  void ShowPane(int32_t pane);
  // Makes sure the active pane exists in its host and refreshes it.
  void RefreshActivePane();
  // The pane shown (-1: none).
  int32_t ShownPane() const { return FShown; }
  // The selector buttons of this board in their places.
  struct TSelector {
    int32_t Pane;
    TRect Bounds;
  };
  const std::vector<TSelector>& Selectors() const { return FSelectors; }
  TRect SettingsButtonRect() const;
  TRect HelpButtonRect() const;
  TRect CloseButtonRect() const;
  // The bottom bar of the active pane's commands.
  TPaneCommandStrip* PaneCommandBar() const { return FBar; }
  TPopupMenu* Menu();

  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;

 private:
  bool OnInnerEdge(int32_t x) const;
  void UpdatePaneCommandBar();
  int32_t TitleHeight() const;

  int FSide;
  bool FLayoutEnabled = true;
  int32_t FShown = -1;
  std::vector<TSelector> FSelectors;
  TPanel* FHosts[11] = {};
  TPaneCommandStrip* FBar = nullptr;
  int32_t FSelectorBottom = 0;
  TPopupMenu* FMenu = nullptr;
  // Dragging the inner edge: the pointer's screen x and the width at the
  // press.
  bool FSizing = false;
  int32_t FSizeStartX = 0, FSizeStartWidth = 0;
};

// A row of command buttons: each shows its command's picture (a short sign
// where it has none), its caption as the hint, its enabled state, and runs
// it when clicked.
class TPaneCommandStrip : public TCustomControl {
 public:
  explicit TPaneCommandStrip(TComponent* owner);
  const char* ClassName() const override { return "TPaneCommandStrip"; }
  void SetCommands(std::vector<int32_t> ids);
  const std::vector<int32_t>& Commands() const { return FIds; }
  TRect ButtonRect(size_t i) const;
  void UpdateState();
  void Paint() override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;

 private:
  std::vector<int32_t> FIds;
  std::vector<bool> FEnabled;
};

// The minimum width of a board (seven command buttons) and its maximum
// (half the monitor's width).
int32_t ControlBoardMinWidth();
int32_t ControlBoardMaxWidth();
// The width a board gets: min(maximum, minimum + its extra width).
int32_t ControlBoardWidth(int side);
// The commands of a pane's bottom bar, in order (empty for a pane without).
std::vector<int32_t> ControlBoardPaneCommands(int32_t pane);

// The boards made so far (null before the first is made).
TControlBoard* GetControlBoard();
TControlBoard* GetSecondControlBoard();
// The board a pane belongs to (the first for a pane switched off).
TControlBoard* GetBoardOfPane(int32_t pane);
// Shows the pane on its board; a pane asked for before the board exists is
// stored as that board's active pane and shown when the board is made.
void ShowControlBoardPane(int32_t pane);
// Refreshes the active pane of every shown board.
void RefreshControlBoards();
// After a change of colour mode: the active panes' previews paint again.
void RepaintPanePreviews();
// The interface colours changed: the boards are laid out again (which
// gives every pane made so far the new colours) and their previews
// repainted.
void ApplyColorsToControlBoards();
