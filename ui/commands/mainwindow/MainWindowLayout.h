// The arrangement of the main window's bars: the tool band (shown, hidden
// or auto-hiding by the band mode, at the top, left or right), the document
// bar and the Control Boards (through TMainWindowPanels), the status bar,
// the area the document windows get, full screen and the captions.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

class TControl;
class TDoc;

// Band modes ("Toolbars" byte 0).
constexpr uint8_t bmHidden = 0, bmShown = 1, bmAutoHide = 2;
// Document bar positions ("DocBar" byte 1).
constexpr uint8_t dbEmbedded = 0, dbTop = 1, dbBottom = 2, dbLeft = 3, dbRight = 4;
// "FS_GUI": what full screen keeps.
constexpr uint32_t fsKeepMenu = 0x01, fsKeepToolBand = 0x02, fsKeepRulers = 0x04, fsKeepControlBoard = 0x10,
                   fsKeepDocBar = 0x20, fsKeepStatusBar = 0x40, fsWorkArea = 0x80;
// View "Flags" bits read by the arrangement.
constexpr uint32_t vfDocBarOnlyWithMany = 1u << 8, vfDocBarStoredWidth = 1u << 11, vfDocBarFullWidth = 1u << 16,
                   vfStatusBarFullWidth = 1u << 17;
// The smallest main window, pixels.
constexpr int32_t MainWindowMinSize = 370;
// The thickness of the zone around an auto-hiding band in which the pointer
// shows it, pixels at 96 dpi.
constexpr int32_t BandZoneSize = 10;

// The settings as the arrangement reads them (clamped to their ranges).
uint8_t BandMode();
// 0 top, 1 left, 2 right; classic toolbars are always at the top.
uint8_t GetToolbarPosition();
bool DocBarSwitchedOn();
uint8_t GetDocBarPosition();
int32_t DocBarRows();

// The document bar registers on its own; the panels answer with it unless
// they build one themselves.
class TDocBarPanel {
 public:
  virtual ~TDocBarPanel() = default;
  virtual TControl* Control() = 0;
  virtual void Update(bool show) = 0;
};
void SetDocBarPanel(TDocBarPanel* panel);  // null: none
TDocBarPanel* DocBarPanel();

// The document bar and the Control Boards are built by their own modules:
// they register here.  Until they do there are none (the arrangement then
// leaves room for neither).
class TMainWindowPanels {
 public:
  virtual ~TMainWindowPanels() = default;
  // The document bar's control (null while none is built).
  virtual TControl* DocBar() { return DocBarPanel() ? DocBarPanel()->Control() : nullptr; }
  // Shows the document bar for the active document, or hides it.
  virtual void UpdateDocBar(bool show) {
    if (DocBarPanel()) DocBarPanel()->Update(show);
  }
  // The Control Board of a side (0 first, 1 second); null when none.
  virtual TControl* ControlBoard(int board) {
    (void)board;
    return nullptr;
  }
  // Where the boards go ("ControlBoard" position): 0 the first at the
  // left, 1 the first at the right, 2 the first at the left and the second
  // at the right.
  virtual uint8_t BoardPosition() { return 0; }
  // Shows (and refreshes) or hides the boards: how many are wanted (0, 1
  // or 2).
  virtual void UpdateControlBoards(int wanted) { (void)wanted; }
  // The width a board will get before it exists (its minimum width plus
  // its stored extra width).
  virtual int32_t PlannedBoardWidth(int board) {
    (void)board;
    return 0;
  }
};
void SetMainWindowPanels(TMainWindowPanels* panels);  // null: none
TMainWindowPanels& MainWindowPanels();

// The floating toolbar while it exists (null: none); the refresh updates
// its bar's state while a document is active.
class TFloatingToolbar;
void SetFloatingToolbarWindow(TFloatingToolbar* window);
TFloatingToolbar* FloatingToolbarWindow();

// Small windows that HideToolWindows hides (find and replace, the symbol
// dialog, Go To, Overused Words): each registers while it exists.
void AddToolWindow(TControl* window);
void RemoveToolWindow(TControl* window);

// The caption of a document's window: its path (shortened as the file
// lists shorten paths) in the restored, copy or read-only pattern that
// applies first.
std::string DocWindowCaption(const TDoc& doc);
// Gives the document's window its caption; false when it had it already
// (or has no window).  The refresh calls it for the active document.
bool RefreshDocWindowCaption(TDoc& doc);
// Gives the window of the document (every open document for null) its
// caption; MarkUiDirty.
void UpdateDocWindowCaptions(TDoc* doc);
