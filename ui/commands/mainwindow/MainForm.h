// The application's one main window: it holds the document windows, the
// main menu, the tool band and the status bar, answers the requests of
// other running copies, does the deferred work of the pending-work flags
// when the message queue empties (the idle handler) and on its timers, and
// takes over the errors that escape a command (emergency saving).
#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/startup/InstanceHandOver.h"

class TDoc;
class TStatusBar;

// Timers of the main window.  Those of spelling, the spelling indicator
// and the ticker run only while they have work: the idle handler starts
// them (ArmWorkTimers) and they stop once it is done.
constexpr uint32_t kMainTimerBusyMs = 100, kMainTimerRestMs = 1000;
enum : uint32_t {
  mtMain = 1,           // 100 ms (1 s at rest): memory, safeguards, zoom-button repeat, background layout
  mtFontCache = 2,      // 10 s
  mtSpelling = 9,       // 10 ms: background spelling, writing-target blink
  mtSpellIcon = 10,     // 300 ms: spelling-indicator animation
  mtMiddleScroll = 11,  // while the middle button scrolls the active document window
  mtTicker = 12,        // 150 ms: the ticker hook of a focused pop-up list
};

// A file that another copy asked to open (irOpenFile) or print
// (irPrintFile).
struct TInstanceRequest {
  uint32_t Code = 0;
  std::string Path;
  bool operator==(const TInstanceRequest&) const = default;
};

// The longest path another copy may hand over, in bytes (the system's
// limit).
constexpr size_t kMaxRequestPathBytes = 4095;
// True for a request path this copy takes: absolute, without NUL, at most
// kMaxRequestPathBytes bytes.
bool IsAcceptableRequestPath(const std::string& path);

class TMainForm : public TCommandForm, public TInstanceRequestHandler, public TMainWindowService {
 public:
  TMainForm();
  ~TMainForm() override;
  const char* ClassName() const override { return "TMainForm"; }
  void WndProc(TMessage& msg) override;
  bool CloseQuery() override;
  // Files dropped from the desktop open, each of them (when the Edit
  // options let the window take them).
  void DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  void DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;

  // Requests of other copies (answered on the main thread, never opening
  // anything inside the request: files are queued for the idle handler).
  int64_t HandleInstanceRequest(uint32_t code, const std::string& path) override;
  const std::deque<TInstanceRequest>& PendingRequests() const { return FPendingRequests; }

  // What foundation code asks of the main window.
  TForm* GetMainForm() override { return this; }
  void MarkUiDirty() override;
  void PlaceFormAtBottom(TForm* form, uint8_t statusBarHeights) override;
  void HandleClipboardMessage(TMessage& msg) override;
  void SetProgress(int32_t position) override;
  void BeginProgress(int32_t maximum, const char* text) override;
  void EndProgress(bool fill) override;
  bool Closing() override { return FClosing; }
  bool HidesRulers() override;
  void RequestCursorRefresh() override;
  void SetPendingWork(int flag) override;
  // The main timer's interval now (kMainTimerBusyMs or kMainTimerRestMs).
  uint32_t MainTimerMs() const { return FMainTimerMs; }
  void EndPendingWork(int flag) override;
  void ShowStatusMessage(TStatusMessageKind kind, std::string_view text) override;

  // Status-bar message services for nested users.
  void SuspendProgress();
  void ResumeProgress();
  void SaveStatusMessage();
  void RestoreStatusMessage();
  void ResetStatusNesting() { FStatusNesting = 0; }

  // The interface refresh: does nothing while it runs, while the program
  // terminates or handles an error, or while the refresh is suspended.
  void UpdateUi();
  void UpdateStatusBar();
  TStatusBar* StatusBar() const { return FStatusBar; }

  // ---- The arrangement of the bars (MainWindowLayout.cpp).
  // The area the document windows get: the client area (the whole monitor
  // or work area in full screen) less the bars that take room from it.
  TSize GetClientAreaSize();
  // The height a vertical tool band gets.
  int32_t GetAvailableHeight();
  // True when the band hides until the pointer comes near it.
  bool IsToolbarAutoHide() const;
  // The auto-hide test: true when an auto-hiding band should hide now.
  bool ShouldHideToolbars();
  // Hides the registered tool windows (before customising, when a
  // document closes).
  void HideToolWindows();
  // The program title, with the open document project's name.
  void UpdateProjectCaption();
  void UpdateControlBoards();
  void UpdateDocBar();
  // Full screen: the window covers the monitor (or its work area) with the
  // menu bar above the top edge unless "FS_GUI" keeps it.
  bool IsFullScreen() const { return FFullScreen; }
  // The window's normal place (the one before full screen while it is on).
  TRect NormalPlacement() const { return FFullScreen && FNormalBounds.Width() > 0 ? FNormalBounds : NormalBounds(); }
  void SetFullScreen(bool on);
  // The rectangle the window takes in full screen (screen coordinates).
  TRect FullScreenBounds();
  // The caption the window has before an active document's is added.
  const std::string& ProjectCaption() const { return FProjectCaption; }
  // The number of refreshes that ran (for tests).
  uint32_t RefreshCount() const { return FRefreshCount; }
  // At least MainWindowMinSize each way.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void Resize() override;

  // The idle handler: runs once each time the message queue empties.
  void AppIdle();
  // The work of a timer.
  void TimerStep(uint32_t id);
  // The main timer's memory check: past 1 GiB allocated, the pooled lists,
  // lines, boxes, fragments and XML nodes are freed, and so are the screen
  // widths of every open document's paragraphs (measured again when
  // painted).
  void MemoryCheck(uint64_t allocated);
  // The error event of the application: an error inside a change of a
  // document gives that document up (after a recovery copy and an offer to
  // save it); any other error is only shown.
  void AppException(const std::exception& error);
  // The start-up is done: the idle handler and the timers start working;
  // the Quick Personalization offer follows.
  void StartupDone();
  // On the first run, or when General "Flags" bit 2 asks for it, offers the
  // Quick Personalization wizard once (only when one is registered).
  void OfferQuickPersonalization();
  // The session ends: the settings are written once and every document is
  // closed without questions, a modified one only after its safe copy,
  // which stays for the next start.
  void EndSession();
  // Asks about every modified document in turn (Save, Don't Save, Cancel);
  // false on the first Cancel or failed save: nothing closes then.
  bool QueryCloseDocuments();
  // Closes the main window through its close query (the program ends when
  // it agrees).
  void CloseMainWindow();
  // The system asks the program to end (SIGTERM, log-off): no question can
  // be asked, so the changes go to safe copies that stay; the program ends
  // once every change is kept.
  void TerminationRequested();
  // The removable drive the program runs from is about to go (complete
  // false) or has gone (true); false when the removal is refused.
  bool ProgramDriveRemoval(bool complete);

  // Timer 12 calls this while it is set (a focused pop-up list).
  std::function<void()> TickerHook;
  // The idle handler activates this document when it is still open.
  TDoc* DocToActivate = nullptr;
  // The tick at which a timed safeguard pass first became due (0 none),
  // and the tick of the last safe-copy pass (0x7FFFFFFF while one runs).
  uint32_t DeferredSafeguardStart = 0;
  uint32_t LastSafeguardPass = 0;
  // The tick of the first idle call after start-up (0 until then).
  uint32_t FirstIdleTick = 0;
  // The spelling-indicator frame (0..5, advanced by timer 10).
  int32_t SpellFrame = 0;

 private:
  void ServeInstanceRequest();
  void Safeguards();
  void TimedBackups();
  void SafeCopies();
  void CountWords();
  void CursorRefreshStep();
  void BlinkWritingTarget();
  // Starts the timers that have work waiting and stops those that have
  // none, so that an idle program does not wake up.
  void ArmWorkTimers();
  // When the spelling timer next has work, in ms from now; -1 none.
  int32_t SpellingTimerDueMs();
  // Steps of the interface refresh (MainWindowLayout.cpp).
  void ApplyDocViewModeBars(TDoc* doc);
  void UpdateToolBand();
  void PlaceToolBand();
  void FixDocking();
  void UpdateMainCaption();

  TStatusBar* FStatusBar = nullptr;
  std::deque<TInstanceRequest> FPendingRequests;
  bool FClosing = false;
  // Saved status message and progress.
  int32_t FStatusNesting = 0;
  TStatusMessageKind FSavedKind = TStatusMessageKind::None;
  std::string FSavedText;
  bool FProgressSaved = false;
  int32_t FSavedPosition = 0, FSavedMaximum = 0;
  std::string FSavedProgressText;
  uint32_t FLastCountSlice = 0;
  // The tick the spelling timer is due at (0 while it is stopped).
  uint32_t FSpellingDue = 0;
  // The main timer's interval: short while it has work, long at rest.
  uint32_t FMainTimerMs = 0;
  // The arrangement.
  bool FFullScreen = false;
  TRect FNormalBounds{};
  std::string FProjectCaption;
  uint32_t FRefreshCount = 0;
};

// The main window; null outside its life.
TMainForm* GetMainForm();
// The main window made for the start-up (the program's CreateMainForm).
TForm* CreateMainForm();
// The name an emergency save suggests for a document's path.
std::string EmergencySaveName(const std::string& path);
// True when the status bar is switched on and shown.
bool IsStatusBarVisible();

// The Quick Personalization wizard (started with 1 from the first-run
// offer); null: there is none, and no offer is made.
using TQuickPersonalization = void (*)(int32_t startedFrom);
void SetQuickPersonalization(TQuickPersonalization run);
