// The mode flags of a document: 168 one-byte switches of temporary
// behaviour (no repaint, no scrolling, no layout, special modes) and of
// lazily kept state.  Code switches a flag for the length of a routine with
// TDoc::PushModeOn / PushModeOff and undoes it with PopMode; some flags are
// set and cleared directly.  Every subsystem names the flags through this
// one table.  Indexes without a name here are reached by number.
#pragma once
#include <cstdint>

constexpr int ModeFlagCount = 168;

enum TModeFlag : uint8_t {
  // Opening and kind of document.
  mfOpenedAsCopy = 0,       // the window caption reads "%s (copy)"
  mfReadOnly = 1,           // opened read-only: editing is refused
  mfPreview = 3,            // preview or sample: no caret or screen-only marks, GDI painting
                            // straight into the given device context
  mfDialogSample = 4,       // sample document of a dialog (with mfPreview); pages get no
                            // headers and footers
  mfForceLayout = 5,        // lines are laid out with force
  mfFirstIdlePending = 6,   // new document whose first idle refresh is pending
  mfNoOriginScroll = 7,     // a changed view origin does not scroll the window
  mfNotScrolledYet = 8,     // set when created or loaded, cleared by the first scroll
  mfCaretMoving = 9,        // a caret move with Spotlight re-centring runs
  mfUserScrolling = 10,     // the user scrolls: a side-by-side partner follows
  mfInterfaceRefresh = 11,  // rulers and scroll bars follow view changes
  mfDiscreteScrolling = 12,
  mfNoWindowUpdate = 13,   // a new view origin is stored without scrolling; a repaint
                           // request only recomputes the invalid area
  mfKeepScrollState = 14,  // page arrangement keeps the window's scroll state
  mfCanvasWidthChanged = 15,
  mfNoZoomRepaint = 16,       // no repaint at the end of a zoom change
  mfQuietSelection = 17,      // selection changes without side effects
  mfKeepSelectedShapes = 18,  // moving the caret keeps the selected shapes
  mfNoScrollClamp = 19,       // the view origin is not limited to the document
  mfFirstVisiblePageOnly = 20,
  mfNoWindow = 21,  // no window yet, or window updates suspended
  mfRelayoutAll = 23,
  mfPaginationComplete = 24,
  mfPaginationAux = 25,        // cleared with mfPaginationComplete when pages are released
  mfPaneSwitchAux = 26,        // pushed off around a pane switch
  mfUseStoredPageCounts = 27,  // header and footer fields take the stored page counts
  mfPageFieldsForced = 28,     // page-dependent fields are brought up to date in any case
  mfSectionTableDirty = 29,    // the section table is rebuilt at the next lookup
  mfFitColumnWidths = 30,      // column widths are fitted at the next section lookup
  mfPaginating = 31,
  mfBalancingColumns = 32,
  mfNoPageDirty = 33,  // pages are not marked dirty (loading, painting)
  mfLayoutPending = 34,
  mfTypingFormatChosen = 35,  // a typing format was chosen at the caret and not used yet
  mfKeepCurrentFormat = 36,   // the current character format survives a caret refresh
  mfKeyboardLayoutSwitched = 37,
  mfNoCaretShape = 38,
  mfKeepView = 39,  // the view does not scroll to the caret
  mfSingleTypingStep = 40,
  mfNoCaretScroll = 41,
  mfNavigateWithNotes = 42,  // keys move through main text and notes together
  mfUndoRunning = 43,
  mfUndoRedoRunning = 44,
  mfTwinUndoRunning = 45,
  mfClipboardLanguage = 46,  // typed text takes the clipboard's locale
  mfPasteLanguage = 47,      // typed text takes the stored paste language
  mfKeepLanguage = 48,       // typed text keeps the language it has
  mfOvertypeMultiSelection = 49,
  mfNeverSaved = 51,   // new document: saving asks for a name
  mfNewDocument = 52,  // set when a new document is initialised
  mfNoBookmarkIndexRebuild = 53,
  mfPasteOutsideMain = 56,  // read for pasting outside the main text
  mfPasteIntoHeaderFooter = 57,
  mfPasteIntoNote = 58,
  mfPasteIntoTable = 59,
  mfFlattenTables = 60,
  mfCopyingToClip = 63,  // a selection is being copied into a clip
  mfWritingSelectionRtf = 65,
  mfHasTables = 66,
  mfWindowCreated = 67,
  mfDropCapLine = 69,           // the drop-cap line is being laid out
  mfRestoredFromSafeCopy = 72,  // caption "%s (restored)"
  mfKeepsFileOpen = 73,         // destroying the document closes its file and deletes its
                                // temporary file
  mfPainted = 75,
  mfChangedSinceSafeCopy = 76,
  mfSaving = 78,
  mfNoMarksOutOnInsert = 80,  // insertions leave the field marks where they are
  mfFieldEdgesDetached = 81,
  mfWholeStoryDeletion = 82,
  mfKeepFieldEdges = 83,
  mfKeepHyperlinkOnReplace = 84,
  mfKeepBookmarksOnDelete = 85,
  mfMoveMarks = 86,
  mfMoveNamedMarks = 87,
  mfMoveContainerMarksOnly = 88,
  mfIgnoreFieldResults = 89,  // the character format at a position ignores field results
  mfFieldIndexDirty = 90,
  mfUpdatingPageFields = 91,
  mfKeepSelectionFragment = 92,
  mfRestoringFieldResults = 93,
  mfAuthorIsUser = 94,
  mfSelectionListsValid = 95,
  mfIndexEntryListValid = 96,
  mfFieldEndInclusive = 97,
  mfFollowingLinkHistory = 98,
  mfNoSpellRestart = 99,
  mfSpellInitialState = 101,
  mfTemplateDoc = 106,  // headless document used as template, preview or clipboard
                        // container
  mfCenterDraft = 107,
  mfPreviewLoad = 108,
  mfLastOperationHadRecords = 109,
  mfNoPaintAfterEdit = 110,
  mfTrackEditPosition = 111,
  mfOperationRunning = 112,
  mfOperationDone = 165,  // an operation was carried out since a caller cleared it
  mfApplyingPostActions = 113,
  mfKeepCaret = 114,
  mfBlockMoved = 115,
  mfPagesChangedSinceFieldUpdate = 116,
  mfNoPageFieldUpdate = 117,
  mfMessageShown = 118,
  mfPaintSkipped = 119,
  mfRepaintPending = 120,
  mfNoRepaint = 121,  // painting deferred: no repaint at all
  mfSpellingWhilePainting = 122,
  mfPasting = 123,
  mfPaintHeadersFootersOnly = 124,
  mfReducedCount = 125,
  mfQuickCount = 126,
  mfCreationDirty = 127,  // set at creation with the other dirty marks
  mfKeepFindState = 128,
  mfDestroyWindow = 129,  // destroying the document destroys its window
  mfTypingFormatFromParEnd = 130,
  mfSelectionKept = 131,  // cleared by every selection change unless mfBuildingListSelection
  mfBuildingListSelection = 132,
  mfKeepParFormatsOnReplace = 133,
  mfNoNoteReorder = 134,
  mfKeepPaneItems = 137,  // the navigation targets and pane items are kept
  mfNestedEdit = 138,
  mfKeepIndents = 139,
  mfFindReplacePaste = 140,
  mfDeleteCellContents = 141,
  mfTableCheckSuspended = 142,
  mfTableProperties = 143,
  mfNoCellBlocks = 144,
  mfCheckingTable = 146,
  mfNoRowEndFormat = 148,
  mfDocWidthComputed = 149,
  mfListLabelsStale = 150,
  mfTempViewMode = 153,  // a temporary view mode is active
  mfRangePreviewToggle = 154,
  mfRangePreviewSymbols = 155,
  mfHighlightLayer = 156,
  mfRevealPaneAction = 157,
  mfSpotlightRecenter = 158,  // re-centre the Spotlight line at the next update
  mfNoOccurrenceStop = 159,
  mfPaneSwitch = 160,  // the inactive pane does not paint
  mfInactivePaneStale = 161,
  mfPaneSwitchRelayout = 162,
  mfCollapsedRangesDirty = 163,
  mfHasWrappingShapes = 166,
  mfWrappingShapesKnown = 167,
};
