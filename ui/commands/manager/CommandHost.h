// What the command rules need of the main window, the document list, the
// document window and the Control Board panes.  The main window registers
// the host; until it does, the null host answers as a program without
// those parts: no completion pop-ups, no customisation, no full screen, no
// other documents, no panes and nothing highlighted in them.
#pragma once
#include <cstdint>
#include <string>

class TDoc;

// The Control Board panes whose highlighted items the rules read.
enum class TCommandPane : uint8_t {
  Bookmarks,       // selected bookmarks
  IndexEntries,    // selected index entries
  Sections,        // highlighted section
  Styles,          // highlighted style
  Lists,           // highlighted list
  Clips,           // selected clip
  LockedFragments  // highlighted locked fragment
};

// Yes-or-no questions to other parts of the program.
enum class TCommandQuery : uint8_t {
  FindHasHistory,            // the find or replace history is not empty
  FindCanSaveSearch,         // the find panel has a search that can be saved
  FindHasSavedSearches,      // the saved-search list is not empty
  FindUsesWildcards,         // the find options use wildcards
  FindWholeWords,            // the find options have whole words
  FindExactMatch,            // the find options have exact match
  MisspeltWordAtCaret,       // the selection or the word at the caret is misspelt
  VizavErizOneLanguage,      // the selection's language is one value
  DownloadableSpellchecker,  // the spellchecking language has a proofing module to download
  SpellcheckAsYouType,       // spell checking as the user types is on
  UnderlineMisspellings,     // misspellings are underlined
  HyperlinkHistoryBack,      // an earlier entry of the hyperlink history still exists
  HyperlinkHistoryForward,   // a later entry still exists
  WritingTimeOfActive,       // the target document has a writing time
  WritingTimeOfAny,          // some document or stored record has a writing time
  DefaultFormatPalette,      // the default Format Palette is loaded
  SystemTellsThemes,         // the system tells light and dark themes apart
  NotificationAnnounced,     // the notification strip announces new notifications
  DocumentMapShown,          // the document map exists and is shown
  VedovoRudaVisible,         // the Vedovo Ruda window is visible
  SideBySide,                // side-by-side viewing is on
  DocWindowRestored,         // the target's document window is restored,
  DocWindowMinimized,        //   minimized,
  DocWindowMaximized,        //   maximized
  SomeWindowNotMinimized,    // a document window is not minimized
  WindowsMinimizedByAll,     // windows were minimized by "Minimize all"
  SplitView,                 // the target document's window is split
  SplitHorizontal,           // split horizontally
  WrapPointsEdited,          // wrap points are being edited
  HeadingsCanMoveUp,         // every heading selected in the document map can be promoted
  HeadingsCanMoveDown,       // every heading selected in the document map can be demoted
  WideWindowNeedsScroll,     // the window is narrower than the widest page and the gap
  VedovoRudaCollecting,      // the Vedovo Ruda collects clipboard data
  AutoHyphenation,           // the target document hyphenates automatically
  MainTextHidden,            // the target's main text is hidden while headers are edited
  HeaderFooterOfOtherPage,   // the edited header or footer is not one of the current page's section
  ListPaneListAllSelected,   // every paragraph of the list highlighted in the Lists pane is selected
  SelectionInListPaneList,   // the selected paragraphs belong to the list highlighted in the Lists pane
  SelectedDocsDeletable,     // some document selected on the document bar has a file that may be deleted
};

// Numbers the rules compare.
enum class TCommandCount : uint8_t {
  DocumentMapHeadings,    // headings the document map lists
  FormatPaletteFormats,   // formats of the Format Palette
  ViewToolbars,           // 0 hidden, 1 shown, 2 auto-hide
  ViewToolbarStyle,       // 0 tool bands, 1 classic
  ViewToolbarBand,        // 0 top, 1 left, 2 right
  ViewDocBarShown,        // 0 or 1
  ViewDocBarPosition,     // 0 embedded, 1 top, 2 bottom, 3 left, 4 right
  ViewDocBarRows,         // rows of document bar buttons
  ViewControlBoardShown,  // 0 or 1
  ViewControlBoardSides,  // 0 left, 1 right, 2 both
  ViewRulers,             // bit 0 horizontal, bit 1 vertical
  ViewScrollBars,         // 0 none, 1 horizontal, 2 vertical, 3 both
  ViewStatusBar,          // 0 or 1
  ToolbarSpacing,         // the active toolbar settings: compact spacing (0 or 1)
  ToolbarNames,           // toolbar names shown (0 or 1)
  ToolbarTooltips,        // tooltip style 0 to 2
  ToolbarPreviews,        // previews shown (0 or 1)
  HiddenPanes,            // Control Board panes switched off, bit n for pane n
  SecondBoardPanes,       // panes placed on the second board, bit n for pane n
  SelectedDocsReadOnly,   // the selected documents' read-only state: 0, 1, or 2 mixed
};

class TCommandHost {
 public:
  virtual ~TCommandHost() = default;
  // Main window.
  virtual void HideCompletionPopups() {}
  virtual bool IsCustomizingToolbars() { return false; }
  // False while a modal dialog runs.
  virtual bool IsMainWindowEnabled() { return true; }
  virtual bool IsFullScreen() { return false; }
  // Documents.
  virtual int OpenDocumentCount() { return 0; }
  virtual bool SomeDocumentNeedsSaving() { return false; }
  virtual int DocumentBarSelectionCount() { return 0; }
  virtual bool IsVedovoRuda(const TDoc* doc) { return false; }
  virtual bool IsDocumentProjectOpen() { return false; }
  // Control Board panes: the number of items selected (highlighted) in a
  // pane; 0 when the pane does not exist.
  virtual int PaneSelectionCount(TCommandPane pane) { return 0; }
  virtual bool PaneExists(TCommandPane pane) { return false; }
  // The name of the style highlighted in the Styles pane ("" when none).
  virtual std::string HighlightedStyleName() { return {}; }

  // Clipboard: opens it and tells whether it holds pasteable data and the
  // table-selection kind of copied table cells (255 unknown); false when it
  // could not be opened.  A drop or a clipboard-history paste in progress
  // makes paste commands available whatever the clipboard holds.
  virtual bool ReadClipboardState(bool& pasteable, uint8_t& tableKind) {
    pasteable = false;
    tableKind = 255;
    return true;
  }
  virtual bool IsDropOrHistoryPasteRunning() { return false; }
  // Asks for another interface refresh.
  virtual void MarkUiDirty() {}

  // Vedovo Ruda.
  virtual bool IsVedovoRudaLoaded() { return false; }
  virtual bool VedovoRudaCanClear() { return false; }
  // Loaded, not empty or holding floating shapes.
  virtual bool VedovoRudaHasContent() { return false; }
  virtual bool VedovoRudaNeedsSaving() { return false; }

  // The answers of the parts the rules ask about one thing each.
  virtual bool Query(TCommandQuery query) { return false; }
  // A number the rules compare (0 when the part does not exist).
  virtual int Count(TCommandCount count) { return 0; }
};

TCommandHost& GetCommandHost();
// Registers the host (nil puts the null host back).
void SetCommandHost(TCommandHost* host);
