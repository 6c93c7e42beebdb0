// The pending-work flags of the main window: any code asks for deferred
// work by setting one, and the step that does the work clears it.  Nothing
// repaints the interface directly after a state change: code calls
// MarkUiDirty and the idle handler refreshes once the message queue is
// empty.
#pragma once
#include <cstdint>

enum TPendingWork : int {
  pwUiDirty = 0,              // the interface needs a refresh
  pwUiSuspended = 1,          // the refresh does nothing while set
  pwListsPane = 2,            // the Lists pane must re-read the lists
  pwPaletteRefresh = 3,       // the Format Palette pane must refresh
  pwPaletteReread = 4,        // the Format Palette must re-read the formats
  pwStylesPane = 5,           // the Styles pane must re-read the styles
  pwSectionsPane = 6,         // the Sections pane must re-read the sections
  pwInteractiveSpelling = 7,  // an interactive spelling run or the Options dialog is open
  pwColorMode = 8,            // the colour mode must be checked again
  pwCommandBars = 9,          // the command bars must refresh
  pwCursor = 10,              // the pointer shape must be refreshed
  pwSideBySide = 11,          // the side-by-side view must be arranged
  pwClipboardChanged = 12,    // the clipboard's content changed
  pwViewerRegistration = 13,  // the clipboard watch is being set up
  pwShowVedovoRuda = 14,      // show the Vedovo Ruda
  pwDocBarRebuild = 15,       // the document bar must be rebuilt
  pwDocBarActiveTab = 16,     // bring the active document's tab into view
  pwClipLibraryPane = 17,     // the Clip Library pane must refresh
  pwClipLibraryRescan = 18,   // the Clip Library must be rescanned
  pwClipLibraryFolders = 19,  // the Clip Library folders must be re-read
  pwBackupsRunning = 20,      // timed backups are running
  pwProgressShown = 21,       // a progress bar is shown
  pwRelayoutWindows = 22,     // document windows must be laid out again
  pwNextMisspelling = 23,     // move to the next misspelling
  pwPressDown = 24,           // press Down once
  pwNoDropOnTab = 25,         // tell the user nothing can be dropped on a tab
  pwToolRowsBuilt = 26,       // the tool rows are built
  pwBandRelayout = 27,        // a band relayout is pending
  pwKeepBandShown = 28,       // keep the auto-hidden tool band shown
  pwCancellingDrag = 29,      // a captured drag is being cancelled by Escape
  pwSaveSettings = 30,        // settings must be saved after a safeguard pass
  pwSettingsSaved = 31,       // settings already saved for this run
  pwInstanceRequest = 32,     // a request of another copy is being served
  pwGoToActive = 33,          // the Go To dialog is active
  pwUiRunning = 34,           // the interface refresh runs
  pwCount = 35
};

// One byte per flag, all 0 at start.
uint8_t& PendingWork(int index);
void ClearPendingWork();

// Sets flag pwUiDirty; never refreshes anything itself.
void MarkUiDirty();
// Refreshes the interface at once / only when it was marked dirty.
void UpdateUiNow();
void UpdateUiIfDirty();

// The program-wide exception-handling flag: set while the main window gives
// up a document after an error; deferred work does nothing meanwhile.
bool HandlingException();
void SetHandlingException(bool on);

// The insert/overwrite switch (0 insert, 1 overwrite).
uint8_t& InsertOverwrite();
