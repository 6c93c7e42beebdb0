// The formats and styles facet of a document (see DocumentCore.h): the
// style list, the default tab and hyphenation settings, the formats of the
// selection and of typing, formatting runs and their highlights, paragraph
// border groups, drop caps, tables of contents and indexes, and the
// formatting operations of the editing layer (document/editing/formatting/,
// formatruns/, dropcaps/ and contents/), which run inside an open
// operation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/HyphSettings.h"

class TCompoundFragment;
class TField;
class TFormatStyleListInfo;
class TStyleList;
struct TDropCapRequest;
struct TEnvelopeRequest;
struct TFormatRunState;
struct TIndexEntryPage;
struct TLayoutChoice;
struct TPageNumberFormat;
struct TPageParams;
struct TPendingDropCap;
struct TTOC_Options;

class TDocFormats : public virtual TDocCore {
 public:
  // Stores a default tab interval; below 1 twip it becomes 720.
  void SetDefaultTabInterval(int32_t twips);
  // The drop-cap field at a paragraph's start, nil when there is none.
  TField* GetDropCapField(int32_t par);
  TStyleList* Styles = nullptr;
  int32_t DefaultTabInterval = 720;
  THyphSettings HyphSettings;
  // The current character and paragraph formats (of the selection or the
  // caret).
  TCharFormat CurrentCharFormat{};
  TParFormat SelectionParFormat{};
  // Formatting runs, similar-format selection, range preview, occurrence
  // highlight and the highlight layers (document/editing/formatruns/).
  void CollectFormatRuns(const TCompoundFragment& fragment);
  void SelectSimilarFormatting(bool byCharacter, bool byParagraph);
  TCharFormat GetCharFormatAt(const TTextPos& pos);
  std::shared_ptr<TFormatRunState> FormatRuns;
  void StartOccurrenceHighlight();
  void StopOccurrenceHighlight();
  void SelectOccurrences();
  void GetSpotlightRange(TTextRange& range);
  void BeginRangePreview(const TCompoundFragment* fragment, const TTextRange& range, bool wantsSpecialSymbols);
  void StepRangePreview();
  void CancelRangePreview();
  void EndRangePreview(bool caretToStart);
  // The highlight layers of the painter (1 locked ranges, 2 occurrences, 3
  // find-pane hits): true when the layer is to be painted, and then it is
  // swapped in place of the selection; swapping again after the paint puts
  // the selection back.
  bool BeginHighlightLayer(int layer);
  void SwapHighlightLayer(int layer);
  // The hyphenation settings (operation "Hyphenation"; HyphRecords.cpp).
  void ChangeHyphOptions(const THyphSettings& settings);

  // ---- Paragraph border groups (document/model/stories/BorderGroups.cpp):
  // the run of neighbours of paragraph i that share its border set (or its
  // shading) and its indents, within its cell, section, header or footer,
  // or note story; layout and painting draw one box around it.
  void GetBorderGroup(int32_t i, int32_t& first, int32_t& last);
  void GetShadingGroup(int32_t i, int32_t& first, int32_t& last);

  // ---- Formatting operations, case and keyboard-layout conversion, page
  // numbers and envelopes (the editing layer: document/editing/formatting/).
  // The routines of codes 0 to 11, 23, 47 and 48 and ApplySectionFormat;
  // each runs inside an open operation and records its changes there.  A
  // nil fragment stands for the selection; a range, when given, is the
  // target instead of the fragment.  Format requests leave every property
  // that is not to change undefined.
  void ChangePageParams(const TPageParams& changes, const TTextRange* range);
  void FormatParagraphs(const TCompoundFragment* fragment, const TTextRange* range, const TParFormat& changes);
  // Flag 1: the selection afterwards is a bare caret.
  void FormatFont(const TCompoundFragment* fragment, const TTextRange* range, const TCharFormat& changes,
                  uint8_t flags);
  // Property cpSize, cpSpacing or cpOffset stepped (see FormatOperations.h).
  void ShiftCharProperty(const TCompoundFragment* fragment, const TTextRange* range, int property, int32_t step);
  void ApplyFormatBrush();
  // False (and nothing changed) when the text is already at the smallest
  // size.
  bool ShrinkPageCount();
  void FormatTabs(int32_t defaultTab, int32_t tabTable);
  // Kind 0 the paragraph format, any other the character format.
  void ResetFormatToStyle(const TCompoundFragment* fragment, const TTextRange* range, uint8_t kind);
  // Kinds ppkIndent .. ppkListLevelUp of FormatOperations.h; amount in
  // twips.
  void ChangeParagraphProperty(const TCompoundFragment* fragment, const TTextRange* range, uint8_t kind,
                               int32_t amount);
  void ApplyStyle(const TCompoundFragment* fragment, const TTextRange* range, int32_t style, bool withCharFormat,
                  const TCharFormat* charOverride, const TParFormat* parOverride);
  // Takes the info and its style list over (both made with new).
  void ApplyStyleListChanges(const TCompoundFragment* fragment, const TTextRange* range, TFormatStyleListInfo* info);
  // -1: the current style.
  void UpdateStyle(int32_t style, bool full);
  // Page parameters (kind 0), column settings (TSectionProps, kind 1) or
  // note settings (TNoteSettings[2] for footnotes and endnotes, kind 2)
  // given to a scope (scWholeDocument .. scSelectedSections) as one
  // undoable operation of its own; true when something was recorded.
  bool ApplySectionFormat(uint8_t scope, const TTextRange* range, const void* settings, uint8_t kind);
  // Mode cmLayout .. cmHeading of CaseConversion.h; flag 2 restores the
  // selection afterwards.
  void ChangeCaseOrLayout(const TCompoundFragment* fragment, const TTextRange* range, const TLayoutChoice& choice,
                          int32_t flags, uint8_t mode);
  void SetPageNumbers(const TPageNumberFormat& settings);
  void InsertEnvelope(const TEnvelopeRequest& request);
  // The trailing laid-out pages, the first page not counted, that show a
  // line in an envelope style.
  int32_t CountEnvelopePages();
  // Set by the language command: formatting at a bare caret takes the
  // whole word.
  bool ApplyFormatToWord = false;
  void GetSelParFormat(const TCompoundFragment* fragment, const TTextRange& range, TParFormat& format);
  void GetSelCharFormat(const TCompoundFragment* fragment, const TTextRange& range, TCharFormat& format);
  TCharFormat GetParCharFormat(int32_t par, int32_t offset);
  int32_t GetLanguageAt(int32_t par, int32_t offset);
  // Fills the formats before and after the caret and the typing format.
  void GetTypingFormat(const TTextPos& pos, bool force);
  void GetRangeEdgeFormats(const TTextRange& range);
  TCharFormat FormatBeforeCaret{};
  TCharFormat FormatAfterCaret{};
  TCharFormat TypingFormat{};
  TCharFormat RangeEdgeFormats[2] = {};
  // The format of the first character the last deletion removed, and the
  // format in effect where it deleted.
  TCharFormat DeletedCharFormat{};
  TCharFormat DeletionPointFormat{};

  // ---- Drop caps, tables of contents and indexes (the editing layer:
  // document/editing/dropcaps/ and contents/).  The changes run inside an
  // open operation and record every change there.
  // Code 86: without a request the selected drop caps become ordinary text;
  // with one its settings go to the drop caps of the listed paragraphs
  // (nil: the first paragraph of every selected range, or the caret's).
  void ApplyDropCaps(const std::vector<int32_t>* pars, const TDropCapRequest* request);
  // The letters keep the character format found at the drop cap's end.
  void RemoveDropCap(TField* dropCap);
  void RemoveSelectedDropCaps();
  // Around an edit inside the letters of a paragraph's drop cap: the drop
  // cap is taken off before and made again over as many letters after
  // (when the paragraph is still in the main text and longer).
  void SaveDropCapForEdit(const TTextPos& pos);
  void RestoreDropCapAfterEdit();
  // Removes the drop caps of the paragraph that are no longer valid.
  void CheckDropCaps(int32_t par);
  std::shared_ptr<TPendingDropCap> PendingDropCap;
  // Code 37: builds (or rebuilds in place) a table of contents at the end
  // of the selection or the caret.
  void GenerateTOC(const TTOC_Options& options);
  // Code 80: builds (or rebuilds in place) the index of the instruction at
  // the caret from the document's XE fields.
  void GenerateIndex(const std::u16string& instruction);
  // A built-in style the document lacks is taken from the built-in styles,
  // as one style-list change.
  void EnsureStyles(const std::vector<int32_t>& builtInIds);
  // The pages the last index generation found its entries on.
  std::shared_ptr<std::vector<TIndexEntryPage>> IndexEntryPages;

 protected:
  TDocFormats() = default;
  ~TDocFormats() = default;
};
