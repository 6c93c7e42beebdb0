// The in-memory document.  Its paragraphs of all stories lie in one flat
// list, story after story: main text, footnotes, endnotes, headers and
// footers, with one paragraph count per story.  Besides the text it holds
// the format tables, styles, sections, the mode flags, the selection and the
// view state; a document the user sees also has a window.
//
// The implementation is spread over files by role: DocumentModel.cpp
// (creation, paragraphs, formats), DocumentModes.cpp (mode flags),
// DocumentView.cpp (zoom, units, scrolling, view modes), DocumentNames.cpp
// (names and queries), DocumentSections.cpp (the section table).  Changes
// that can be undone (DoOperation and the operations it runs, such as
// ApplySectionFormat) belong to the editing layer, which declares them in
// this class and defines them in its own files; model code never calls
// them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocZoom.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/TextPositions.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"

class TList;
class TMemory;
class TPar;
class TLine;
class TSection;
class TField;
class TStyleList;
class TStringList;
class TCompoundFragment;
class TDocWindow;
class TFileStream;
struct TDocOpeningOptions;
struct TPageParams;
struct TSectionProps;

enum TStory : int { stMain = 0, stFootnotes = 1, stEndnotes = 2, stHeadersFooters = 3 };
constexpr int StoryCount = 4;

// View modes, fit modes and document formats.
constexpr uint8_t vmPrintLayout = 0, vmDraft = 1, vmDraftWrapped = 2;
constexpr uint8_t zfNone = 0, zfPageWidth = 1, zfTextWidth = 2, zfWholePage = 3, zfTwoPages = 4;
constexpr uint8_t fmtRtf = 0, fmtDoc = 1, fmtDocx = 2, fmtOdt = 3, fmtEncrypted = 4, fmtWri = 5, fmtPlainText = 6;
constexpr int32_t MinZoom = 10, MaxZoom = 500;
// The default extension of a document format (".rtf"); ".rtf" for an
// unknown one.
const char* DefaultExtensionOfFormat(uint8_t format);

// Scopes of page, column and note settings.
constexpr uint8_t scWholeDocument = 0, scThisPointForward = 1, scSelectedText = 2, scThisSection = 3,
                  scSelectedSections = 4;

// The largest page measures over the sections that begin a page group.
struct TPageExtents {
  int32_t WidestPage;         // twips
  int32_t WidestText;
  int32_t TallestPage;
  int32_t WidestPagePx;       // screen pixels at 100 %
  int32_t TallestPagePx;
  int32_t WidestPageZoomed;   // pixels at the zoom
  int32_t TallestPageZoomed;
  int32_t WidestTextWidth;    // of the text-width fields
};
static_assert(sizeof(TPageExtents) == 32);

// A rectangle to keep in view across a zoom change: pixels at the old zoom,
// relative to a page when Page is not negative.
struct TZoomAnchor {
  TRect Rect;
  int32_t Page = -1;
};

// The zoom and the second zoom (and the zoomed-measuring flag of the layout)
// come from TDocZoom, which the unit conversions of the layout read.
class TDoc : public TDocZoom {
 public:
  // A document with one empty paragraph (no paragraph mark yet) in the main
  // story and section 0 with default settings; with makeWindow, and a
  // window factory registered, also its window.
  explicit TDoc(bool makeWindow = false);
  ~TDoc();
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;

  // ---- Paragraphs and stories
  // A new empty paragraph of this document, not yet in its list.
  TPar* NewPar();
  TPar* GetPar(int32_t index) const;
  int32_t ParCount() const;
  // Character count of a paragraph.
  int32_t GetParLength(int32_t index) const;
  char16_t GetParChar(int32_t index, int32_t charIndex) const;
  TLine* GetLine(int32_t parIndex, int32_t lineIndex) const;
  // Index of the first paragraph of a story.
  int32_t StoryStart(int story) const;
  int32_t GetStoryStart(int story) const { return StoryStart(story); }
  // Index of the last paragraph of a story (first - 1 when it is empty).
  int32_t GetStoryEnd(int story) const;
  // The story of a paragraph index; indexes beyond the four stories count
  // as story 3.
  int GetStoryOfPar(int32_t par) const;
  bool IsNoteStoryPar(int32_t par) const;

  // ---- Character formats
  // The table of the character formats in use, in layout units (size and
  // kerning times 16).  Entries are appended and never change; the result
  // is the index of an equal entry or of the new one.
  int32_t InternCharFormat(const TCharFormat& format);
  // Entry n with size and kerning back in half-points.
  TCharFormat GetCharFormat(int32_t index) const;
  int32_t CharFormatCount() const;

  // ---- Mode flags
  bool Mode(int n) const { return ModeFlags[n] != 0; }
  void SetMode(int n, bool on) { ModeFlags[n] = on ? 1 : 0; }
  // Pushes the flag's current value and switches it on (off).  Every push
  // is undone by exactly one PopMode, in reverse order.
  void PushModeOn(int n);
  void PushModeOff(int n);
  void PushModesOn(int first, int second);
  void PopMode();
  void PopModes(int n);
  int ModeStackDepth() const { return FModeStackLength / 2; }
  // Bytes reserved for the stack (32 at creation, doubled when full).
  int ModeStackCapacity() const { return FModeStackCapacity; }

  // ---- State and queries
  void SetModified(bool modified);
  bool IsActive() const;
  // Editing is refused unless the options allow editing read-only documents.
  bool IsReadOnly() const;
  // When read-only, tells the user so; true when read-only.
  bool CheckReadOnly() const;
  // A saved document inside the templates folder.
  bool IsTemplate() const;
  bool IsModifiedOrNew() const;
  std::string GetFilePath() const;
  // More than a bare caret is selected.
  bool HasSelection() const;
  bool IsSpotlightOn() const;
  bool IsSpotlightCentered() const;
  void RequestSpotlightCentering();
  void StampSpotlightMove();
  // Stores a default tab interval; below 1 twip it becomes 720.
  void SetDefaultTabInterval(int32_t twips);

  // ---- View
  // Sets the zoom (limited to 10..500; fitted for a document with a window)
  // and brings the view back to what was shown, or to the anchor.
  void SetZoom(int32_t percent, const TZoomAnchor* keep = nullptr);
  // The zoom of the fit mode for the window; the stored zoom without one.
  int32_t ComputeFitZoom() const;
  void ClampScrollOrigin(TPoint& origin) const;
  void ScrollTo(TPoint origin);
  void ScrollToY(int32_t y);
  void SetViewMode(uint8_t mode);
  void EnterTempViewMode(uint8_t mode);
  void LeaveTempViewMode(bool restore);
  void SetPrintPreview(bool on);
  void TakePreviewZoom();
  void RestoreViewZoom();

  // ---- Units (all round half up)
  int32_t TwipsToPixelsY(int32_t twips) const;
  int32_t TwipsToPixelsX(int32_t twips) const;
  TRect TwipsRectToPixels(const TRect& r) const;
  // At an extra zoom in percent.
  int32_t TwipsToPixelsYAtZoom(int32_t twips, int32_t zoom) const;
  int32_t TwipsToPixelsXAtZoom(int32_t twips, int32_t zoom) const;
  int32_t PixelsToTwips(int32_t pixels) const;
  int32_t ApplyZoom(int32_t value) const;
  int32_t ApplySecondZoom(int32_t value) const;
  // The negative logical font height of a size in half-points; at least 3
  // pixels.
  int32_t FontSizeToLogicalHeight(int32_t halfPoints) const;
  // Refreshes the computed pixel fields of every section's page parameters
  // and the largest page measures.
  void UpdateSectionPixelMetrics();

  // ---- Names
  // A path in the documents folder, "Doc01.rtf" and so on, that no file
  // holds yet.
  std::string MakeUntitledName() const;
  // A name made from the first sentence of the text; the fallback when there
  // is none.  For a file name the fallback is a path whose folder and
  // extension the result takes.
  std::string SuggestFileName(const std::string& fallback, bool asTitle);
  // Sets up a new empty document: author, times, an empty first paragraph
  // with a paragraph mark, the default styles, the caret at the start.
  void InitNewDocument();

  // Fills the list with the scopes that apply (names with their numbers as
  // objects), limited to the allowed set (bit n for scope n); returns the
  // default scope.
  uint8_t FillApplyToList(TStringList& list, uint32_t allowed) const;

  void EnterEmergencyScope();
  void LeaveEmergencyScope();
  void SetCurrentBookmark(TField* bookmark);
  void SetCurrentIndexEntry(TField* entry);
  void ResetNavigationTargets();

  // ---- Sections
  int32_t SectionCount() const;
  TSection* GetSection(int32_t index) const;
  // Appends a section with the format of another (defaults without) and
  // marks the section table dirty.
  TSection* AddSection(const TSection* formatFrom = nullptr);
  // Rebuilds the section table from the break objects when it is dirty.
  void UpdateSectionTable();
  // The first and last page of one section or of all (nil).
  void UpdateSectionPages(TSection* section = nullptr);
  bool IsParDimmed(int32_t par) const;
  // The section of a paragraph of any story.
  TSection* GetSectionOfPar(int32_t par);
  // The drop-cap field at a paragraph's start, nil when there is none.
  TField* GetDropCapField(int32_t par);
  // The common section properties of the selection: fields that differ
  // between the sections it touches are 0x80000000.
  TSectionProps GetSelectionSectionProps();
  // The sections a range or the ranges of a fragment touch (a pooled list:
  // give it back with ReleaseList).
  TList* GetSectionsOfRange(const TTextRange& range);
  TList* GetSectionsOfFragment(const TCompoundFragment& fragment);
  // The first section of the continuous run that holds the paragraph.
  TSection* GetPageGroupSection(int32_t par);
  // The section of page n (the first section without pages; n limited to
  // the last page).
  TSection* GetSectionOfPage(int32_t page);
  TPageParams GetCaretPageParams();
  // The largest page measures, after refreshing the section table.
  TPageExtents GetMaxPageExtents();
  // Takes the largest page measures over the sections that begin a page
  // group (through the section table update when it is dirty).
  void ComputeMaxPageExtents();

  // ---- Data
  uint8_t ModeFlags[ModeFlagCount] = {};
  uint8_t Modified = 0;
  // The number of documents created so far in this run, this one included.
  int32_t Serial;
  TList* Pars;
  int32_t StoryCounts[StoryCount] = {0, 0, 0, 0};
  TMemory* CharFormats;
  TStyleList* Styles;
  // Sections in document order, and sorted by first paragraph for lookup.
  TList* Sections;
  TList* SortedSections;
  TPageExtents MaxPageExtents{};
  // Caret and selection.
  TCaretPos Caret{};
  TCompoundFragment* Selection;
  // The header or footer container being edited (nil: none) and its page.
  TField* EditedHeaderFooter = nullptr;
  int32_t EditedPage = 0;
  // View (the zoom itself is in TDocZoom).
  int32_t ZoomedResX = 96;
  int32_t ZoomedResY = 96;
  uint8_t ViewMode = vmPrintLayout;
  uint8_t PrintPreview = 0;
  uint8_t ViewModeBeforePreview = vmPrintLayout;
  uint8_t Spotlight = 0;
  uint8_t FitMode = zfNone;
  TPoint ViewOrigin{};
  TPoint OriginBeforePreview{};
  uint8_t TempSavedViewMode = vmPrintLayout;
  TPoint TempSavedOrigin{};
  int32_t SavedZoom = 100;
  uint8_t SavedFitMode = zfNone;
  uint32_t SpotlightMoveStamp = 0;
  // File.
  std::string FilePath;
  uint8_t Format = fmtRtf;
  uint8_t TextEncoding = 1;
  uint8_t LineBreakStyle = 0;
  // Document information.
  std::u16string Author;
  std::u16string LastSavedBy;
  double CreationTime = 0;
  double LastSaveTime = 0;
  int32_t DefaultTabInterval = 720;
  // Character formats of the "Footnote Reference" and "Endnote Reference"
  // styles.
  TCharFormat NoteReferenceFormats[2];
  // Targets of the next and previous commands; a cached index is marked
  // stale by storing its complement.
  TField* CurrentBookmark = nullptr;
  int32_t CurrentBookmarkIndex = -1;
  TField* CurrentIndexEntry = nullptr;
  int32_t CurrentIndexEntryIndex = -1;
  int32_t CurrentHeadingPar = -1;
  std::u16string CurrentHeadingText;
  TSection* CurrentHeadingSection = nullptr;
  // Window.
  TDocWindow* Window = nullptr;
  int32_t SplitPosition = 5000;  // 1/10000 of the window

 private:
  void PushMode(int n, uint8_t value);
  void ReleaseWindow();

  uint16_t* FModeStack = nullptr;
  int FModeStackLength = 0;    // bytes
  int FModeStackCapacity = 0;  // bytes

 public:
  // ---- RTF reading
  // Objects that a reader made and that no table of the model owns yet
  // (the rows of tables read from a file, whose row-end marks carry their
  // handles); freed with the document.
  std::vector<std::unique_ptr<TObject>> ReaderOwnedObjects;

  // ---- Loading documents
  // Fills this document (a fresh one holding its one empty paragraph) from
  // a file or a memory block in any format: opens the file (asking about
  // sharing and access problems), detects or checks the format, runs the
  // reader and brings the result to the normal form.  True when the
  // document was read; the options then give the format used and the
  // paragraph count.  Defined by the files layer (document/files/pipeline/).
  bool LoadDocument(TDocOpeningOptions& options);
  // The document's file, kept open (read and write, others may read) while
  // the document is open, except for read-only documents, documents opened
  // from a copy and files on removable drives.
  std::shared_ptr<TFileStream> FileHandle;
  int64_t SizeAtOpen = 0;
  bool Loading = false;
  bool OpenedAsCopy = false;
  // The content is a whole document (not a clipboard or preview fragment):
  // it ends with a paragraph mark.  Loading sets it for documents with a
  // window.
  bool WholeDocument = false;
  bool KeepFinalCellEnd = false;
  bool HasTables = false;
  // A reader refused without an error message (the user cancelled).
  bool LoadCancelled = false;
  bool NoSharingQuestion = false;
  bool NoFormatQuestion = false;
  bool NoViewDefaults = false;
  bool PropertiesOnly = false;
  // Clipboard text handed over as UTF-16.
  bool TextIsUtf16 = false;
  // The file is a safe copy being restored.
  bool SafeCopyRestore = false;
};

// Pushes a mode flag on (or off) for the life of the object.
class TPushedMode {
 public:
  TPushedMode(TDoc& doc, int n, bool on = true) : FDoc(doc) { on ? doc.PushModeOn(n) : doc.PushModeOff(n); }
  ~TPushedMode() { FDoc.PopMode(); }
  TPushedMode(const TPushedMode&) = delete;
  TPushedMode& operator=(const TPushedMode&) = delete;

 private:
  TDoc& FDoc;
};

// Documents with and without a window.
TDoc* NewWindowedDoc();
TDoc* NewHeadlessDoc();
// Frees a document unless it is one of the open documents.
void FreeDocIfNotOpen(TDoc* doc);

// Fields of a document.
TField* NewFieldOfKind(uint8_t kind);
TField* NewFieldOfType(uint8_t typeId);
TField* NewBookmarkField(const std::u16string& name);

// A name with control characters (and, for a file name, the characters that
// file names may not hold) turned into spaces, trimmed.
std::u16string MakeNameSafe(std::u16string_view name, bool forFileName);

// The active document (set by the document window), nil when none.
TDoc* GetActiveDoc();
void SetActiveDoc(TDoc* doc);
// The document being changed, for the emergency copy; nil outside changes.
TDoc* GetEmergencyDoc();
// The counter of untitled names (1 to 99), kept in the settings.
extern int32_t UntitledNameCounter;

// Comparators for TList::Sort: lists of paragraph positions (items point at
// TTextPos), of fields by their range start, of index-entry texts compared
// part by part at ":", of note references by kind then number.
int CompareItemsByParIndex(const TList& list, int i, int j);
int CompareFieldsByStart(const TList& list, int i, int j);
int CompareIndexEntryTexts(const std::u16string& a, const std::u16string& b);
int CompareNoteReferences(const TList& list, int i, int j);

// Start-up of the document unit: format records, the active-document
// service.  TrimDocumentPools gives pooled lines, boxes and fragments back
// (the main window's memory check).
void InitDocumentModule();
void TrimDocumentPools();
