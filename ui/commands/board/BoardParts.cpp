/*
 * Connects the control boards, the docked side panels of the main window, to the command system
 * and the window layout, and puts the headings map in as pane 0. Commands mostly change
 * ViewOptions or GeneralOptions or act on the map, then mark the UI dirty; the panels object
 * shows, hides and docks the boards when UpdateControlBoards is called. Both halves share the
 * global ViewOptions, where ControlBoard[0] holds the shown state and ControlBoard[1] the
 * position. RegisterControlBoardParts hooks everything up, and UnregisterControlBoardParts takes
 * it out again.
 */
#include "ui/commands/board/BoardParts.h"

#include "document/files/dispatcher/DocDispatcher.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/DocMap.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// General options of the map.
constexpr uint32_t gfMapLargerFonts = 0x200000, gfMapLevel1Bold = 0x100000;

// True while the keyboard is in a control of the board (a pane's box or
// list).
bool KeyboardIn(const TControlBoard* board) {
  // Walks from the focused control up through its parents, so a box nested at any depth in the
  // board counts. A null board or main window gives false.
  TMainForm* main = GetMainForm();
  if (!board || !main) return false;
  for (TControl* c = main->ActiveControl(); c; c = c->Parent())
    if (c == board) return true;
  return false;
}

void ArrangeBoards() {
  for (TControlBoard* board : {GetControlBoard(), GetSecondControlBoard()})
    if (board && board->Visible()) board->Arrange();
}

// The Headings pane.
class THeadingsPane : public TBoardPane {
 public:
  explicit THeadingsPane(TWinControl* host) {
    FMap = new TDocMap(host);
    FMap->SetParent(host);
    FMap->Align = TAlign::alClient;
    // FMenu already holds its nullptr initializer here, because member initializers run before the
    // constructor body.
    FMap->PopupMenu = GetPopupMenu(FMenu, "DOCMAP", host);
    host->AlignControls();
  }
  TControl* Control() override { return FMap; }
  void Refresh() override { FMap->Refresh(); }

 private:
  TDocMap* FMap;
  TPopupMenu* FMenu = nullptr;
};

class TBoardCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    // The offset from the range's first id is the pane index, so cmdFirstBoardPane itself asks
    // about pane 0. An id whose pane isn't registered is refused.
    if (InRange(id, cmdFirstBoardPane, cmdFirstBoardPane + 10)) return IsBoardPaneRegistered(id - cmdFirstBoardPane);
    if (InRange(id, cmdSecondBoardPane, cmdSecondBoardPane + 10))
      return IsBoardPaneRegistered(id - cmdSecondBoardPane);
    switch (id) {
      case cmdControlBoard:
      case cmdCloseFirstBoard:
      case cmdCloseSecondBoard:
      case cmdBoardLeft:
      case cmdBoardRight:
      case cmdBoardBoth:
      case cmdHoverPreviews:
      case cmdSwapBoards:
      case cmdMapExpandAll:
      case cmdMapCollapseAll:
      case cmdDeleteHeadings:
      case cmdDeleteHeadingsAndBody:
      case cmdHeadingsToBodyText:
      case cmdSelectHeadings:
      case cmdSelectHeadingsAndBody:
      case cmdPromoteHeadings:
      case cmdDemoteHeadings:
      case cmdSendMapToClipboard:
      case cmdMapLargerFonts:
      case cmdMapLevel1Bold: return true;
      default: return InRange(id, cmdMapLevels1, cmdMapAllLevels);
    }
  }

  void Execute(TCommandId id, const void* value) override {
    (void)value;
    TDocMap* map = GetDocMap();
    switch (id) {
      case cmdControlBoard:
        // Any nonzero state turns to 0, and 0 turns to 1. Focus goes back to the document only
        // when the board is switched off.
        ViewOptions.ControlBoard[0] = ViewOptions.ControlBoard[0] ? 0 : 1;
        if (!ViewOptions.ControlBoard[0]) FocusActiveDocument();
        break;
      case cmdHoverPreviews: ViewOptions.Flags ^= vfHoverPreviews; break;
      case cmdMapExpandAll:
        if (map) map->ExpandAll();
        break;
      case cmdMapCollapseAll:
        if (map) map->CollapseAll();
        break;
      case cmdDeleteHeadings:
      case cmdDeleteHeadingsAndBody:
        if (map) map->DeleteHeadings(id == cmdDeleteHeadingsAndBody);
        break;
      case cmdHeadingsToBodyText:
        if (map) map->ConvertToBodyText();
        break;
      case cmdSelectHeadings:
      case cmdSelectHeadingsAndBody:
        if (map) map->SelectInDocument(id == cmdSelectHeadingsAndBody);
        break;
      case cmdPromoteHeadings:
      case cmdDemoteHeadings:
        if (map) map->ChangeLevel(id == cmdPromoteHeadings ? -1 : 1);
        break;
      case cmdSendMapToClipboard:
        if (map) map->CopyToClipboard();
        break;
      case cmdMapLargerFonts:
        GeneralOptions.FlagsDOn ^= gfMapLargerFonts;
        if (map) map->ForgetList();
        break;
      case cmdMapLevel1Bold:
        GeneralOptions.FlagsDOff ^= gfMapLevel1Bold;
        if (map) map->ForgetList();
        break;
      // Two groups end up here: the map level ids, and the ids that ApplyBoardCommand deals with,
      // such as closing, swapping, positioning or choosing a pane.
      default:
        if (InRange(id, cmdMapLevels1, cmdMapAllLevels)) {
          // Stored as an offset: cmdMapLevels1 gives 0 and the id after it gives 1.
          ViewOptions.DocMapLvls = id - cmdMapLevels1;
          for (TDoc* doc : GetOpenDocumentsService().OpenDocuments()) {
            TDocMapItems list = BuildHeadingItems(*doc);
            list.ClearSelection();
          }
          if (map) map->ForgetList();
        } else {
          // A board that closes with the keyboard in one of its panes
          // gives it back to the document (else the next control in the
          // window, a box of the tool band, would take the typing).
          const TControlBoard* closing = nullptr;
          if (id == cmdCloseFirstBoard || id == cmdCloseSecondBoard)
            closing = id == cmdCloseSecondBoard && ViewOptions.ControlBoard[1] == cbBoth ? GetSecondControlBoard()
                                                                                         : GetControlBoard();
          // Read before ApplyBoardCommand, which is handed ViewOptions, and before the focus
          // moves; later the answer could differ.
          const bool keysInBoard = KeyboardIn(closing);
          (void)ApplyBoardCommand(ViewOptions, id);
          ArrangeBoards();
          if (keysInBoard) FocusActiveDocument();
        }
        break;
    }
    // Every case breaks to this point, so the UI is marked dirty even when a map command found no
    // map.
    GetMainWindowService().MarkUiDirty();
  }
};

TBoardCommands gCommands;

// The boards as side panels of the main window; the document bar stays
// with the panels registered before.
class TBoardPanels : public TMainWindowPanels {
 public:
  TMainWindowPanels* Previous = nullptr;
  TControl* DocBar() override { return Previous ? Previous->DocBar() : nullptr; }
  void UpdateDocBar(bool show) override {
    if (Previous) Previous->UpdateDocBar(show);
  }
  TControl* ControlBoard(int board) override { return board == 0 ? GetControlBoard() : GetSecondControlBoard(); }
  uint8_t BoardPosition() override { return ViewOptions.ControlBoard[1]; }
  int32_t PlannedBoardWidth(int board) override { return ControlBoardWidth(board); }
  // With 0 wanted, or no main window, both boards are hidden; 2 places both sides; any other value
  // places side 0 and hides the second board, which is kept for reuse.
  void UpdateControlBoards(int wanted) override {
    TForm* main = GetMainForm();
    if (wanted == 0 || !main) {
      for (TControlBoard* board : {GetControlBoard(), GetSecondControlBoard()})
        if (board) {
          // Capture is released before hiding, so that a hidden board doesn't go on receiving the
          // mouse.
          board->SetMouseCapture(false);
          board->Hide();
        }
      if (TDocMap* map = GetDocMap()) map->ForgetList();
      return;
    }
    Place(main, 0);
    if (wanted == 2)
      Place(main, 1);
    else if (TControlBoard* second = SecondBoard())
      second->Hide();
  }

 private:
  TControlBoard* FSecond = nullptr;
  TControlBoard* SecondBoard() { return FSecond; }
  // Creates the board on first use, then docks and shows it. Only side 1 is stored here; side 0
  // relies on GetControlBoard() returning the board once it exists, or each call would make
  // another.
  void Place(TForm* main, int side) {
    TControlBoard* board = side == 0 ? GetControlBoard() : FSecond;
    const bool right = BoardAtRight(ViewOptions, side);
    if (!board) {
      board = new TControlBoard(main, side);
      if (side == 1) FSecond = board;
      // Starting hidden makes a new board count as moved below, so it goes through the width, Show
      // and alignment steps like a reopened one.
      board->SetVisible(false);
      board->SetParent(main);
      // The height is at least 1, even when the client area has none.
      board->SetBounds(0, 0, ControlBoardWidth(side), std::max(1, main->ClientHeight()));
    }
    const TAlign align = right ? TAlign::alRight : TAlign::alLeft;
    // Must be worked out before the alignment is assigned and the board shown, since both would
    // erase the difference. A visible board already on its side skips the realignment.
    const bool moved = board->Align != align || !board->Visible();
    board->Align = align;
    if (!board->Visible()) {
      // Only a hidden board gets its planned width; one already visible keeps its current width.
      board->SetWidth(ControlBoardWidth(side));
      board->Show();
    }
    if (moved) {
      main->AlignControls();
      board->Arrange();
    }
    board->RefreshActivePane();
  }
};

TBoardPanels gPanels;

}  // namespace

bool DocMapShown() {
  TDocMap* map = GetDocMap();
  return map && map->Showing() && ViewOptions.ControlBoard[0] != 0;
}

// Gives 0 both when there is no map and when the map holds no list.
int DocMapHeadingCount() {
  TDocMap* map = GetDocMap();
  return map && map->List() ? map->List()->Count() : 0;
}

// The delta follows Execute: -1 for promoting, 1 for demoting.
bool DocMapCanChangeLevel(int delta) {
  TDocMap* map = GetDocMap();
  return map && map->CanChangeLevel(delta);
}

void RegisterControlBoardParts() {
  RegisterBoardPane(0, [](TWinControl* host) { return std::make_unique<THeadingsPane>(host); });
  AddCommandFamilyPart(TCommandFamily::View, &gCommands);
  // Guards against a second registration: Previous would then point to gPanels itself, and DocBar
  // would call itself without end.
  if (&MainWindowPanels() != &gPanels) {
    gPanels.Previous = &MainWindowPanels();
    SetMainWindowPanels(&gPanels);
  }
}

void UnregisterControlBoardParts() {
  RemoveCommandFamilyPart(TCommandFamily::View, &gCommands);
  UnregisterBoardPane(0);
  // The earlier panels come back only if gPanels is still the current set, so panels installed
  // later aren't displaced.
  if (&MainWindowPanels() == &gPanels) SetMainWindowPanels(gPanels.Previous);
}
