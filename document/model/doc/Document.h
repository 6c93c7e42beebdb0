// The in-memory document.  Its paragraphs of all stories lie in one flat
// list, story after story: main text, footnotes, endnotes, headers and
// footers, with one paragraph count per story.  Besides the text it holds
// the format tables, styles, sections, the mode flags, the selection and the
// view state; a document the user sees also has a window.
//
// TDoc is composed of facets (document/model/doc/facets/: text and
// paragraphs, formats and styles, tables, lists, fields and contents, objects
// and pictures, notes, sections with headers and footers, selection and
// caret, undo, view and layout state, files, and the state a command checks
// and the edit dispatcher), each a base class that declares one role's
// methods and owns its state, over the core of DocumentCore.h (the paragraph
// store, the character formats, the mode flags); a unit that uses one facet
// includes that facet's header.  What belongs to the document as a whole is
// declared here: its making and ending, spelling as the user types, the story
// fields, the properties and the statistics (its modified and read-only
// state, its window and the edit dispatcher are the state facet,
// DocState.h).  Changes that can be undone (DoOperation and the operations it
// runs, such as ApplySectionFormat) belong to the editing layer, which
// declares them in the facet of their role (or here) and defines them in its
// own files; model code never calls them.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/HyphSettings.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/lists/AutoList.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/tables/TableState.h"
#include "document/model/text/TextPositions.h"
#include "foundation/files/DocFormatIds.h"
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
struct TFieldIndexState;
class TDocWindow;
class TOperation;
class TSubOperation;
class TTableRow;
struct TRowDefinition;
struct TTableCheckPlan;
struct TDeleteCellsPlan;
class TFileStream;
struct TDocOpeningOptions;
struct TPageParams;
struct TSectionProps;
struct TDocSavingOptions;
struct TInsertNote_Options;
struct TDocStatistics;
struct TWordFrequencyCache;
struct TNoteSettings;
class TShape;
struct TFormatShapesData;
struct TRowsFormatRequest;
class TPostActions;
class TPageList;
struct TFormatRunState;
struct TPunctuationContext;
struct TPunctuationRules;
struct TSpaceFixResult;
struct TTypingState;
struct TTypingAnimation;
// Formatting operations.
class TFormatStyleListInfo;
struct TLayoutChoice;
struct TPageNumberFormat;
struct TEnvelopeRequest;
class TCanvas;
struct TViewGeometry;
struct TDocWidth;
struct TPageMargins;
// Drop caps, tables of contents and indexes.
struct TTOC_Options;
struct TDropCapRequest;
struct TPendingDropCap;
struct THeaderFooterSession;
struct TIndexEntryPage;
struct TFormatFont;
struct TPasteData;
struct TDocSearchState;

// The zoom and the second zoom (and the zoomed-measuring flag of the layout)
// come from TDocZoom, which the unit conversions of the layout read.
class TDoc final : public TDocZoom,
                   public virtual TDocCore,
                   public TDocLists,
                   public TDocTables,
                   public TDocFields,
                   public TDocNotes,
                   public TDocSections,
                   public TDocUndo,
                   public TDocText,
                   public TDocFormats,
                   public TDocObjects,
                   public TDocSelection,
                   public TDocView,
                   public TDocFiles,
                   public TDocState {
 public:
  // A document with one empty paragraph (no paragraph mark yet) in the main
  // story and section 0 with default settings; with makeWindow, and a
  // window factory registered, also its window.
  explicit TDoc(bool makeWindow = false);
  ~TDoc();
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;

  // Sets up a new empty document: author, times, an empty first paragraph
  // with a paragraph mark, the default styles, the caret at the start.
  void InitNewDocument();

  // Fills the list with the scopes that apply (names with their numbers as
  // objects), limited to the allowed set (bit n for scope n); returns the
  // default scope.
  uint8_t FillApplyToList(TStringList& list, uint32_t allowed) const;

  void EnterEmergencyScope();
  void LeaveEmergencyScope();

  // ---- Layout (the paragraph services of lines and spelling).
  // The first paragraph whose spelling must be checked again, -1 none.
  int32_t FirstSpellPendingPar = -1;

  // ---- Spelling as the user types (proofing): the document's spelling
  // state, its background position and the word just typed.  The restart
  // is the model's (DocumentSpelling.cpp); the pending word is checked by
  // the spelling service the proofing layer registers
  // (document/model/doc/SpellingService.h).
  uint8_t SpellState = 1;  // 1 idle, 5 checking, 2 clean, 3 text without spellchecker, 4 misspellings
  bool SpellErrorsFound = false;
  bool SpellNoCheckerFound = false;
  bool SpellPending = false;
  int32_t SpellBackgroundPar = 0;
  int32_t SpellBackgroundOffset = 0;
  TTextRun SpellPendingWord{};
  uint32_t SpellPendingTime = 0;
  bool SpellRepaintOnce = false;
  bool SpellExcluded = false;  // batch conversion: never checked in the background
  bool SpellCheckingPendingWord = false;
  bool SpellWordBeingTyped = false;
  bool SpellCheckRunning = false;
  // The spellcheck manager's change counter the state was last restarted for.
  int32_t SpellStamp = 0;
  // Background spelling starts again from the start of the text (or of the
  // header or footer being edited); nothing for a document without a window
  // or excluded from it.
  void RestartSpelling();
  // RestartSpelling unless spelling has not started yet (state 1).
  void InvalidateSpelling();
  // The typed word at the caret becomes the pending word (after a word
  // delimiter is typed); checks the pending word once the caret left it.
  void SetPendingWord(bool repaintPreviousLine);
  void CheckPendingWord(bool repaint);

 private:
  void ReleaseWindow();

 public:
  // ---- Headers, footers and notes (document/model/stories/).  Header and
  // footer containers, note references, note bodies and note numbers are
  // fields that the document owns from their making to its end, so undo
  // records may keep them while their marks are out of the text.
  TField* NewStoryField(uint8_t kind);
  std::vector<std::unique_ptr<TObject>> StoryFields;
  // The document's properties; DocPropsChanged tells the page fields that
  // show them to update.
  TDocProps Properties;
  bool DocPropsChanged = false;

  // Document and field operations (the editing layer:
  // document/editing/sections/; the section and header/footer ones are in
  // the sections facet).  Each runs inside an open operation (DoOperation
  // opens it) and records its changes there.
  // The user's part of the properties; the program's part stays.
  void ChangeDocProps(const TDocProps& props);
  // Every field of the list (last first) gets the type and the instruction
  // made of the type's field name, a space and its argument text (the bare
  // name for an empty text).
  void ChangeFieldProps(const std::vector<TField*>& fields, uint8_t type, const std::vector<std::u16string>& arguments);

  // ---- Statistics, editing time and the dominant language (the editing
  // layer: document/editing/statistics/).
  // Counts what the selection, or the main text with the notes, holds (see
  // TDocStatistics); mode flag mfReducedCount leaves paragraphs, lines,
  // tables and sentences out, mfQuickCount also pages (and pagination) and
  // counts words directly.
  void CountStatistics(bool showProgress, TDocStatistics& statistics);
  // At every keystroke and keyboard command: the time since the previous
  // one is added, 1 s instead for the first and after more than 30 s.
  void AccumulateEditingTime();
  // At saving: the program-wide list of editing times gets, under the
  // document's file path, the editing time in whole seconds, the keystroke
  // count and today's day number.
  void StoreEditingTime();
  // The language of most paragraphs (by their first character) of the
  // main text and the notes; of languages with as many, the one whose last
  // paragraph comes earliest.
  int32_t GetDominantLanguage();
  // The document window is in one of its drag or selection states, or a
  // ruler is being dragged: layout and background work wait.  The paint
  // test leaves out one of those states.
  bool IsWindowBusy() const;
  bool IsWindowBusyForPaint() const;
  // Milliseconds; the tick of the previous keystroke (0 before the first);
  // the keystrokes counted by the document window.
  double EditingTime = 0;
  uint32_t LastKeyStamp = 0;
  int32_t KeyStrokes = 0;
  // The word and phrase frequencies (WordFrequencies in the editing layer);
  // nil until built.
  std::unique_ptr<TWordFrequencyCache> WordFrequencyCache;

  // ---- Writing target and background counts (the commands layer: ui/commands/statusbar/).
  // Target amount (0: none), the count in its unit when it was set, the
  // amount added since (0x7FFFFFFF once reached) and its unit (0 characters
  // without spaces, 1 with spaces, 2 words).
  int32_t WritingTargetAmount = 0;
  int32_t WritingTargetBase = 0;
  int32_t WritingTargetProgress = 0;
  uint8_t WritingTargetUnit = 2;
  // The counts of the whole document (main text and notes) counted at idle
  // time, and the text state they were counted for (-1: count again).
  int32_t CountedCharsNoSpaces = 0;
  int32_t CountedChars = 0;
  int32_t CountedWords = 0;
  int64_t CountedStamp = -1;

  // ---- Find and replace (proofing/search/): the document's search scope and state.
  std::shared_ptr<TDocSearchState> SearchState;
};
