// The idle handler and the timers of the main window: the deferred work of
// the pending-work flags, the background counts, the timed backups and the
// safe copies.  Every step waits for the user to be idle and stays short.
#include <unistd.h>

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/files/backup/BackupCopies.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/layout/paint/ScreenWidths.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/managers/FontManager.h"
#include "filters/xml/XML.h"
#include "foundation/core/List.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/graphics/Fonts.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/controls/Controls.h"
#include "platform/input/App.h"
#include "platform/system/Clipboard.h"
#include "platform/system/HeapUsage.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/docbar/DocBar.h"
#include "foundation/seams/SeamRegistry.h"
#include "ui/commands/mainwindow/IdleSteps.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/mainwindow/SideBySide.h"
#include "ui/commands/mainwindow/VedovoRudaWindow.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/statusbar/StatusBarServices.h"
#include "ui/commands/statusbar/WordCounts.h"
#include "ui/docwindow/form/DeferredWork.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/split/SplitView.h"

// The view commands' relayout of every document window (its header's view
// flags clash with those of the format runs included here).
void RelayoutDocumentWindows();

namespace {
TFindPaneIdleStep gFindPaneStep = nullptr;
TNotificationIdleSteps gNotificationSteps;
}  // namespace
KST_SEAM("FindPaneIdleStep", [] { return gFindPaneStep == nullptr; });
KST_SEAM("NotificationIdleSteps", [] { return gNotificationSteps.IdlePass == nullptr; });

namespace {

// The tick of a pass that is running.
constexpr uint32_t kPassRunning = 0x7FFFFFFF;
// Safeguards wait for this much idleness, or run once a pass has waited
// this long.
constexpr uint32_t kSafeguardIdleMs = 5000;
constexpr uint32_t kSafeguardMaxWaitMs = 60000;
// Word counting runs at most this often.
constexpr uint32_t kCountSliceMs = 50;
// The blink of a reached writing target.
constexpr uint32_t kTargetBlinkMs = 500;
// Sound event of a reached writing target.
constexpr uint32_t kTargetReachedSound = 15000;

uint32_t Since(uint32_t tick) { return (GetTickCount31() - tick) & 0x7FFFFFFF; }

// Sets a flag for the life of the object and clears it on every way out.
class TFlagScope {
 public:
  explicit TFlagScope(int flag) : FFlag(flag) { PendingWork(flag) = 1; }
  ~TFlagScope() { PendingWork(FFlag) = 0; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  int FFlag;
};

// The format a backup of the document is written in: its own when it can
// be written, else RTF.
TDocFormat BackupFormat(const TDoc& doc) {
  if (DocFiles(doc).Format == dfEncrypted) return DocFiles(doc).Password.empty() ? dfRtf : dfEncrypted;
  const bool writable = IsWritableDocFormat(DocFiles(doc).Format);
  return writable && IsSaveFormatAvailable(DocFiles(doc).Format) ? DocFiles(doc).Format : dfRtf;
}

bool IsEmptyDocument(TDoc& doc) { return DocCore(doc).ParCount() <= 1 && DocCore(doc).GetParLength(0) == 0; }

// A range preview steps on once its last step is this old.
constexpr uint32_t kRangePreviewStepMs = 500;
// Background pagination waits for this much idleness, works in slices of
// at most this long, a few pages at a time, and stops at the page limit.
constexpr uint32_t kLayoutIdleMs = 300;
constexpr uint32_t kLayoutSliceMs = 50;
constexpr int32_t kLayoutPagesPerStep = 5;
constexpr int32_t kBackgroundPageLimit = 1000;
// A retried look for the next misspelling waits for this much idleness;
// the document's spelling state while the background check runs.
constexpr uint32_t kNextMisspellingIdleMs = 10;
constexpr uint8_t kSpellStateRunning = 5;
// The rest after which the pointer's shape is set again.
constexpr uint32_t kCursorIdleMs = 50;

// The clipboard changed: once the user rests, the clipboard manager records
// the history item and lets the Vedovo Ruda collect.
void CollectClipboard() {
  if (!PendingWork(pwClipboardChanged)) return;
  TClipboardManager& clipboard = GetClipboardManager();
  if (!clipboard.ChangePending() || clipboard.IdleCollect()) PendingWork(pwClipboardChanged) = 0;
}

// A change of the clipboard that no notification told of (the listener
// was lost): once the sequence number has moved and 5 s passed without a
// notification, the main window listens anew and the change is looked at
// as if it had been heard of.
constexpr uint32_t kUnheardClipboardChangeMs = 5000;

void ClipboardWatch(THandle mainWindow) {
  TClipboardManager& clipboard = GetClipboardManager();
  const uint32_t sequence = GetClipboardSequenceNumber();
  uint32_t& tick = ClipboardChangeTick();
  if (sequence != clipboard.SequenceNumber) {
    clipboard.SequenceNumber = sequence;
    tick = std::max<uint32_t>(1, GetTickCount31());
  }
  if (tick == 0 || Since(tick) <= kUnheardClipboardChangeMs) return;
  tick = 0;
  PendingWork(pwViewerRegistration) = 1;
  RemoveClipboardFormatListener(mainWindow);
  AddClipboardFormatListener(mainWindow);
  PendingWork(pwViewerRegistration) = 0;
  PendingWork(pwClipboardChanged) = 1;
  clipboard.ClipboardChanged();
}

bool IsMaximized(TDoc* doc) {
  TDocForm* form = doc ? DocFormOf(doc) : nullptr;
  return form && form->WindowState() == TWindowState::wsMaximized;
}

// The deferred work of each open document, from the last to the first: the
// window's relayout, scroll bars and caret scrolling it was asked for, the
// caret a window asked to show, the next step of a range preview, the
// inactive pane's picture of a split window and a caret placement asked
// for.  The caret is scrolled only in the active document, or in any while
// the active window is not maximised.
void DocumentDeferredWork() {
  const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
  TDoc* active = GetActiveDoc();
  const bool activeMaximized = IsMaximized(active);
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    ServeWindowRelayoutAndScrolling(doc, &doc == active || !activeMaximized);
    if (TDocForm* form = DocFormOf(&doc); form && (form->Flags & dfCaretWanted) && form->WantsCaret())
      form->ShowCaretNow();
    if (DocFormats(doc).FormatRuns && DocFormats(doc).FormatRuns->PreviewState != 0 &&
        Since(DocFormats(doc).FormatRuns->PreviewStamp) > kRangePreviewStepMs)
      DocFormats(doc).StepRangePreview();
    RenderStaleInactivePane(doc);
    ServeDeferredCaretPlacement(doc);
  }
}

// A scheduled repaint whose time has come: at most one per idle call;
// only the active document's while its window is maximised.
void DeferredRepaint() {
  const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
  TDoc* active = GetActiveDoc();
  const bool onlyActive = IsMaximized(active);
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    // The next frame of a typed character's animation, also behind a
    // maximised window: an animation left waiting would keep the idle work
    // from resting.
    DocView(doc).StepTypingAnimation();
    if ((onlyActive && &doc != active) || !DocCore(doc).Mode(mfRepaintPending)) continue;
    const uint32_t due = DocView(doc).GetGeometry().RepaintDue;
    // The top bit marks no time set; a due tick not yet reached waits.
    if ((due & 0x80000000u) || ((GetTickCount31() - due) & 0x7FFFFFFF) >= 0x40000000u) continue;
    DocCore(doc).SetMode(mfRepaintPending, false);
    DocView(doc).Repaint();
    return;
  }
}

}  // namespace

void SetFindPaneIdleStep(TFindPaneIdleStep step) { gFindPaneStep = step; }
void SetNotificationIdleSteps(const TNotificationIdleSteps& steps) { gNotificationSteps = steps; }

void BackgroundLayoutStep(TDoc& doc) {
  // Not while the mouse selects in the window.
  if (TDocForm* form = DocFormOf(&doc); form && (form->Flags & dfSelecting)) return;
  if (DocCore(doc).Mode(mfPaginationComplete) || DocView(doc).PageLimitReached || !IsUserIdleFor(kLayoutIdleMs)) return;
  TDocViewService& view = GetDocViewService();
  const int32_t before = view.PageCount(doc);
  const uint32_t start = GetTickCount31();
  while (!DocCore(doc).Mode(mfPaginationComplete) && Since(start) <= kLayoutSliceMs) {
    const int32_t count = view.PageCount(doc);
    if (count >= kBackgroundPageLimit) {
      // The status bar shows the total with a "+".
      DocView(doc).PageLimitReached = true;
      GetMainWindowService().MarkUiDirty();
      return;
    }
    view.Paginate(doc, count, count + kLayoutPagesPerStep);
    // A pass that placed nothing new ends the slice.
    if (view.PageCount(doc) == count) break;
  }
  // The status bar's page total follows the pages.
  if (view.PageCount(doc) != before) GetMainWindowService().MarkUiDirty();
}

namespace {

// The occurrence scan of the active document: a slice of at most 100 ms,
// at least 101 ms after the last one.
// The big cursor a navigation jump shows shrinks back once a caret blink
// has passed.
void NavigationIndicatorStep() {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocSelection(*doc).NavigationStamp == 0) return;
  if (Since(DocSelection(*doc).NavigationStamp) < GetCaretBlinkTime()) return;
  DocSelection(*doc).NavigationStamp = 0;
  if (TDocForm* form = DocFormOf(doc)) form->RecreateCaret();
}

// The spelling indicator was clicked while the check still ran and had
// found nothing yet: the next misspelling is looked for again, as long as
// the check runs, until one is found.
void NextMisspellingStep() {
  if (!PendingWork(pwNextMisspelling) || !IsUserIdleFor(kNextMisspellingIdleMs)) return;
  PendingWork(pwNextMisspelling) = 0;
  TDoc* doc = GetActiveDoc();
  if (ToolbarState().ApplicationActive && doc && !GetStatusBarServices().GoToNextSpellingIssue() &&
      DocProofing(*doc).SpellState == kSpellStateRunning)
    PendingWork(pwNextMisspelling) = 1;
  NoteUserActivity();
}

// With the Spotlight centred, a caret that moved is followed once it has
// rested: the painter brings its line to the middle of the window.
constexpr uint32_t kSpotlightFollowMs = 150;

void SpotlightFollowStep() {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocView(*doc).SpotlightMoveStamp == 0 || Since(DocView(*doc).SpotlightMoveStamp) <= kSpotlightFollowMs)
    return;
  DocView(*doc).SpotlightMoveStamp = 0;
  if (!DocView(*doc).IsSpotlightCentered()) return;
  DocView(*doc).RequestSpotlightCentering();
  DocView(*doc).Repaint();
}

// The document bar forgets a hot tab the pointer has left without the bar
// seeing it go.
void DocBarHotTabStep() {
  if (TDocBar* bar = GetDocBar()) bar->CheckHotTab();
}

void OccurrenceScanStep() {
  TDoc* doc = GetActiveDoc();
  if (!doc || !DocFormats(*doc).FormatRuns || DocFormats(*doc).FormatRuns->ScanState < 0) return;
  const uint32_t since = ((GetTickCount() & 0x7fffffff) - DocFormats(*doc).FormatRuns->ScanStamp) & 0x7fffffff;
  if (since < 101) return;
  (void)StepOccurrenceScan(*doc, 100);
}

}  // namespace

void TMainForm::AppIdle() {
  if (!Application || Application->Terminated() || Application->MainForm != this || StartingUp() || HandlingException())
    return;
  if (FirstIdleTick == 0) FirstIdleTick = std::max<uint32_t>(1, GetTickCount31());
  // The clipboard history and the Vedovo Ruda's collection, and the watch
  // for changes nobody told of.
  CollectClipboard();
  ClipboardWatch(Handle());
  DocumentDeferredWork();
  // The interface refresh; changed command bars refresh while the band
  // shows, and an auto-hiding band comes and goes with the pointer.
  TCommandBarBand* band = CommandBarBand();
  const bool bandShown = band && band->Visible();
  if (PendingWork(pwUiDirty) || (PendingWork(pwCommandBars) && bandShown) ||
      (band && IsToolbarAutoHide() && ShouldHideToolbars() == bandShown))
    UpdateUi();
  if (PendingWork(pwSideBySide)) {
    PendingWork(pwSideBySide) = 0;
    if (!FClosing) ArrangeSideBySideWhenIdle();
  }
  if (SideBySideOn()) FollowSyncScrolling();
  // The Vedovo Ruda's window, shown at the last exit.
  ShowVedovoRudaWhenIdle();
  if (gFindPaneStep) gFindPaneStep();
  OccurrenceScanStep();
  SpotlightFollowStep();
  NavigationIndicatorStep();
  // Document windows laid out again after a view option changed.
  if (PendingWork(pwRelayoutWindows)) {
    PendingWork(pwRelayoutWindows) = 0;
    RelayoutDocumentWindows();
  }
  DeferredRepaint();
  if (Enabled()) PendingWork(pwProgressShown) = 0;
  // Word counts for the status bar and the writing target.
  CountWords();
  CursorRefreshStep();
  // The "Full preview" button over a list item shown only in part.
  FullPreviewIdleStep(this);
  NextMisspellingStep();
  // A document another step asked to activate.
  if (DocToActivate) {
    TDoc* doc = DocToActivate;
    DocToActivate = nullptr;
    if (IsOpenDocument(doc)) GetOpenDocumentsService().ActivateDocument(*doc);
  }
  DocBarHotTabStep();
  // While toolbars are customised the dialog takes a clicked bar.
  if (TCustomizeToolbarsForm* customize = CustomizeToolbarsForm(); customize && ToolbarState().Customising)
    customize->Poll();
  // Files of other copies, one per idle call.
  ServeInstanceRequest();
  if (gNotificationSteps.IdlePass && Enabled()) gNotificationSteps.IdlePass(Since(FirstIdleTick));
  ArmWorkTimers();
}

int32_t TMainForm::SpellingTimerDueMs() {
  int32_t due = GetSpellcheckService().BackgroundStepDueMs();
  TDoc* doc = GetActiveDoc();
  if (doc && DocInfo(*doc).WritingTargetAmount >= 1 && DocInfo(*doc).WritingTargetProgress == kTargetReached &&
      IsStatusBarVisible() && FStatusBar->FieldVisible(sbTarget)) {
    const uint32_t since = Since(FStatusBar->LastBlinkTick);
    const int32_t blink = since >= kTargetBlinkMs ? 0 : static_cast<int32_t>(kTargetBlinkMs - since);
    due = due < 0 ? blink : std::min(due, blink);
  }
  return due;
}

void TMainForm::ArmWorkTimers() {
  // Slices follow each other 10 ms apart; a later due time (the wait for a
  // word just typed) sets the timer to it.
  constexpr uint32_t kSpellingSliceMs = 10;
  const int32_t due = SpellingTimerDueMs();
  if (due < 0) {
    if (FSpellingDue != 0) KillTimer(Handle(), mtSpelling);
    FSpellingDue = 0;
  } else {
    const uint32_t wait = std::max<uint32_t>(kSpellingSliceMs, static_cast<uint32_t>(due));
    const uint32_t at = std::max<uint32_t>(1, (GetTickCount31() + wait) & 0x7FFFFFFF);
    // A timer already due sooner stays as it is.
    if (FSpellingDue == 0 || ((at - FSpellingDue) & 0x7FFFFFFF) >= 0x40000000u) {
      SetTimer(Handle(), mtSpelling, wait);
      FSpellingDue = at;
    }
  }
  TDoc* doc = GetActiveDoc();
  auto run = [this](uint32_t id, uint32_t ms, bool on) {
    if (on == IsTimerSet(Handle(), id)) return;
    if (on)
      SetTimer(Handle(), id, ms);
    else
      KillTimer(Handle(), id);
  };
  run(mtSpellIcon, 300, doc && (GeneralOptions.SCFlags & 0x80) && DocProofing(*doc).SpellState == kSpellStateRunning);
  run(mtTicker, 150, TickerHook != nullptr);
  // The main timer: every 100 ms while the document is laid out in the
  // background, the settings wait to be saved, a zoom button is held or a
  // notice blinks; else once a second for the memory check and the timed
  // safeguards, which count in seconds and minutes.
  const bool mainBusy = (doc && !DocCore(*doc).Mode(mfPaginationComplete) && !DocView(*doc).PageLimitReached) ||
                        PendingWork(pwSaveSettings) || (FStatusBar && FStatusBar->ZoomButtonHeld()) ||
                        (gNotificationSteps.TimerWanted && gNotificationSteps.TimerWanted());
  const uint32_t mainMs = mainBusy ? kMainTimerBusyMs : kMainTimerRestMs;
  if (mainMs != FMainTimerMs && SetTimer(Handle(), mtMain, mainMs)) FMainTimerMs = mainMs;
}

void TMainForm::RequestCursorRefresh() { PendingWork(pwCursor) = 1; }

// The lower layers' requests; a number that names no flag is ignored.
void TMainForm::SetPendingWork(int flag) {
  if (flag >= 0 && flag < pwCount) PendingWork(flag) = 1;
}

void TMainForm::EndPendingWork(int flag) {
  if (flag >= 0 && flag < pwCount) PendingWork(flag) = 0;
}

// The pointer's shape over the active document's window, set again once
// the user has rested 50 ms (a key, a scroll or a selection may have
// changed what a click would do); not while a drag in it runs.
void TMainForm::CursorRefreshStep() {
  if (!PendingWork(pwCursor)) return;
  PendingWork(pwCursor) = 0;
  TDoc* doc = GetActiveDoc();
  TDocForm* form = doc ? DocFormOf(doc) : nullptr;
  if (!form || !form->Visible() || form->MouseCapture() || DocState(*doc).IsWindowBusy()) return;
  // A drag or a selection in progress keeps the shape it set.
  if (form->Flags & (dfPointerOperations | dfSelecting)) return;
  const TPoint p = form->ScreenToClient(GetCursorPos());
  const TRect client = form->ClientRect();
  if (p.X < client.Left || p.Y < client.Top || p.X >= client.Right || p.Y >= client.Bottom) return;
  if (!IsUserIdleFor(kCursorIdleMs)) {
    PendingWork(pwCursor) = 1;
    return;
  }
  form->RefreshCursor();
}

void TMainForm::CountWords() {
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  const bool targetOpen =
      DocInfo(*doc).WritingTargetAmount > 0 && DocInfo(*doc).WritingTargetProgress != kTargetReached;
  constexpr uint32_t kCountFields = (1u << sbCharsNoSpaces) | (1u << sbChars) | (1u << sbWords);
  const bool shown = IsStatusBarVisible() && (FStatusBar->FieldSet & kCountFields);
  if (!targetOpen && !shown) return;
  if (FLastCountSlice != 0 && Since(FLastCountSlice) <= kCountSliceMs) return;
  FLastCountSlice = std::max<uint32_t>(1, GetTickCount31());
  if (!RefreshDocumentCounts(*doc)) return;
  if (UpdateWritingTarget(*doc)) FireSoundEvent(kTargetReachedSound);
  MarkUiDirty();
}

void TMainForm::MemoryCheck(uint64_t allocated) {
  if (allocated <= 0x40000000u) return;
  ReleasePooledLists();
  TrimDocumentPools();
  TrimXmlNodePool();
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments())
    for (int32_t i = 0; i < DocCore(*doc).ParCount(); ++i) FreeScreenWidths(*DocCore(*doc).GetPar(i));
}

void TMainForm::TimerStep(uint32_t id) {
  if ((Application && Application->Terminated()) || HandlingException() || StartingUp()) return;
  switch (id) {
    case mtMain:
      MemoryCheck(AllocatedHeapBytes());
      Safeguards();
      if (PendingWork(pwSaveSettings) && Enabled()) {
        PendingWork(pwSaveSettings) = 0;
        if (LoadSaveOptions.AutoSave >= 1) SaveSettingsAndDictionaries();
      }
      FStatusBar->ZoomRepeat();
      if (gNotificationSteps.TimerStep) gNotificationSteps.TimerStep();
      // The active document is paginated while the user rests, and its
      // page-dependent fields follow.
      if (TDoc* doc = GetActiveDoc()) {
        BackgroundLayoutStep(*doc);
        if (IsUserIdleFor(5000)) DocView(*doc).FinishPageDependentFields(false);
      }
      break;
    case mtFontCache:
      if (TFontManager* fonts = FontManager()) {
        // Fonts installed or removed meanwhile: the lists, the layouts and
        // the notices follow.
        if (InstalledFontsChanged()) fonts->RefreshFonts();
        fonts->TrimSharedFonts(128);
      }
      break;
    case mtSpelling:
      // The timer is set again from the work left once the step is done.
      KillTimer(Handle(), mtSpelling);
      FSpellingDue = 0;
      BlinkWritingTarget();
      GetSpellcheckService().BackgroundStep();
      ArmWorkTimers();
      break;
    case mtSpellIcon:
      if (TDoc* doc = GetActiveDoc(); doc && (GeneralOptions.SCFlags & 0x80)) {
        SpellFrame = (SpellFrame + 1) % 6;
        // The running indicator turns while the document is being checked.
        if (DocProofing(*doc).SpellState == 5) MarkUiDirty();
      }
      break;
    case mtTicker:
      if (TickerHook) TickerHook();
      break;
    case mtMiddleScroll:
      // The document window that scrolls with the middle button started
      // the timer and stops it when the scrolling ends.
      if (TDocForm* form = GetActiveDocForm())
        form->MiddleButtonScrollStep();
      else
        KillTimer(Handle(), mtMiddleScroll);
      break;
    default: break;
  }
}

void TMainForm::BlinkWritingTarget() {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocInfo(*doc).WritingTargetAmount < 1 || DocInfo(*doc).WritingTargetProgress != kTargetReached) return;
  if (!IsStatusBarVisible() || !FStatusBar->FieldVisible(sbTarget)) return;
  if (Since(FStatusBar->LastBlinkTick) < kTargetBlinkMs) return;
  FStatusBar->LastBlinkTick = GetTickCount31();
  FStatusBar->BlinkPhase = !FStatusBar->BlinkPhase;
  FStatusBar->Invalidate();
}

// ---------------------------------------------------------------- safeguards

void TMainForm::Safeguards() {
  const bool waitedLong = DeferredSafeguardStart != 0 && Since(DeferredSafeguardStart) > kSafeguardMaxWaitMs;
  if (IsUserIdleFor(kSafeguardIdleMs) || waitedLong) {
    TimedBackups();
    SafeCopies();
    DeferredSafeguardStart = 0;
  } else if (DeferredSafeguardStart == 0) {
    DeferredSafeguardStart = std::max<uint32_t>(1, GetTickCount31());
  }
}

void TMainForm::TimedBackups() {
  if (!(LoadSaveOptions.Flags & lsBackups) || PendingWork(pwBackupsRunning)) return;
  TFlagScope running(pwBackupsRunning);
  const int64_t interval =
      static_cast<int64_t>(BackupMinimumInterval(std::clamp(LoadSaveOptions.BackupMinDiff, 0, 16))) * 60;
  std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    const int64_t now = CurrentUnixTime();
    if (now - DocFiles(doc).LastBackupTime <= interval || !DocState(doc).Modified ||
        DocUndo(doc).UndoIndex == DocUndo(doc).BackupUndoIndex)
      continue;
    if (GetDocumentHost().IsVedovoRuda(doc) && IsEmptyDocument(doc)) continue;
    // The last saved file goes first, then the document as it is now.
    if (!DocFiles(doc).FilePath.empty() && FileExists(DocFiles(doc).FilePath) &&
        BackupFormat(doc) == DocFiles(doc).Format)
      (void)CreateBackupCopy(&doc, std::string(), 0);
    std::string temp;
    int result = srFailed;
    try {
      temp = MakeTempFileNameExt(".tmp");
      TDocSavingOptions options;
      options.FileName = temp;
      options.Format = BackupFormat(doc);
      options.Flags = sfCopy;
      options.Range = MainTextRange(doc);
      DocFiles(doc).WritingBackup = true;
      struct TReset {
        TDoc& Doc;
        ~TReset() { DocFiles(Doc).WritingBackup = false; }
      } reset{doc};
      result = DocFiles(doc).SaveDocument(options);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      result = srFailed;
    }
    if (result != 0) {
      // Tried again one interval later; the user learns that it failed.
      DocFiles(doc).LastBackupTime = CurrentUnixTime();
      if (!temp.empty()) ::unlink(temp.c_str());
      ErrorMsg(Format(Txt(txtBackupCreateError), {DocFiles(doc).GetFilePath()}));
      return;
    }
    (void)CreateBackupCopy(&doc, temp, bcIgnoreInterval | bcMove);
    ::unlink(temp.c_str());
  }
}

void TMainForm::SafeCopies() {
  if (LoadSaveOptions.AutoSave < 1 || PendingWork(pwBackupsRunning)) return;
  if (LastSafeguardPass == kPassRunning ||
      Since(LastSafeguardPass) < static_cast<uint32_t>(LoadSaveOptions.AutoSave) * 60000u)
    return;
  PendingWork(pwSaveSettings) = 1;
  LastSafeguardPass = kPassRunning;
  // The pass ends on every way out, so that a failure never stops it for
  // good.
  struct TEnd {
    uint32_t& Pass;
    ~TEnd() { Pass = std::max<uint32_t>(1, GetTickCount31()); }
  } end{LastSafeguardPass};
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments()) {
    try {
      DocFiles(*doc).WriteSafeCopy();
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      // The next pass tries again; the other documents still get theirs.
    }
  }
  // The Vedovo Ruda keeps no safe copy: what it collected goes to its own
  // file (a failure is tried again by the next pass and at exit).
  if (ClipboardManagerExists() && GetClipboardManager().VedovoRudaLoaded()) {
    TVedovoRuda& bank = GetClipboardManager().GetVedovoRuda();
    try {
      if (bank.Modified() && !DocCore(bank.ClipDoc()).Mode(mfSaving)) (void)bank.Save();
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
    }
  }
}
