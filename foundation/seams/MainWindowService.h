// What foundation code asks of the main window (commands layer): the
// window itself, the interface refresh, placing floating forms and the
// clipboard messages of command windows.  Until the main window registers
// itself the answers are empty.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/base/Types.h"

class TForm;

// What the status bar shows instead of its fields: nothing (the fields
// come back), a progress bar with a text, or a text alone.
enum class TStatusMessageKind : uint8_t { None = 0, Progress = 1, Text = 2 };

class TMainWindowService {
 public:
  virtual ~TMainWindowService() = default;
  // The main window; null before it exists.
  virtual TForm* GetMainForm() = 0;
  // Asks the idle handler to refresh toolbars, menus and status bar.
  virtual void MarkUiDirty() = 0;
  // Centres the form over the main window with its bottom edge that many
  // status-bar heights above the main window's bottom edge.
  virtual void PlaceFormAtBottom(TForm* form, uint8_t statusBarHeights) = 0;
  // Runs the command of a cut, copy, paste or clear message and sets its
  // result to 1; other messages are left alone.
  virtual void HandleClipboardMessage(TMessage& msg) = 0;
  // Moves the status bar's progress bar to a position (clamped by the bar).
  virtual void SetProgress(int32_t position) {}
  // Shows the progress bar at 0 of a maximum with a text; ends it, filled
  // first when asked.
  virtual void BeginProgress(int32_t /*maximum*/, const char* /*text*/) {}
  virtual void EndProgress(bool /*fill*/) {}
  // True once the main window has begun to close.
  virtual bool Closing() { return false; }
  // Sets the status bar's message; None, or a text message without text,
  // ends it and the fields show again.
  virtual void ShowStatusMessage(TStatusMessageKind /*kind*/, std::string_view /*text*/) {}
  // Sets one of the main window's pending-work flags (the numbers below),
  // whose work the idle handler does.
  virtual void SetPendingWork(int /*flag*/) {}
  // Clears a flag that an operation set for its own length (the interface
  // refresh held back while a pane switches, say).
  virtual void EndPendingWork(int /*flag*/) {}
  // True while the document windows show no rulers whatever the view
  // options say: the toolbars are being customised, or full screen does
  // not keep the rulers.
  virtual bool HidesRulers() { return false; }
  // Asks the idle handler to set the pointer's shape again over the active
  // document's window: what a click there would do may have changed with a
  // key, a scroll or a new selection while the pointer rested.
  virtual void RequestCursorRefresh() {}
};

// Pending-work flags that the document layers set: the lists pane and the
// sections pane of the side panel must read the document again; the
// interface refresh waits while an operation holds the suspend flag.
constexpr int PendingWorkUiSuspended = 1, PendingWorkListsPane = 2, PendingWorkSectionsPane = 6;

// The default: no main window.
class NullMainWindowService : public TMainWindowService {
 public:
  TForm* GetMainForm() override { return nullptr; }
  void MarkUiDirty() override {}
  void PlaceFormAtBottom(TForm*, uint8_t) override {}
  void HandleClipboardMessage(TMessage&) override {}
};

void SetMainWindowService(TMainWindowService* service);
TMainWindowService& GetMainWindowService();
