/*
 * Holds the state that command rules share while they decide whether a command can run, and
 * answers their recurring questions about ids and the selection. One function-local object carries
 * the flags, the reason stack, the mouse tool and the fact cache, and the free functions are the
 * way in to it. A check opens a TReasonLevel, rules write a code into that level, and the
 * outermost code can still be read afterwards. Selection facts are worked out from the target
 * document on request and reused only between BeginCommandRefresh and EndCommandRefresh.
 */
#include "ui/commands/manager/CommandState.h"

#include <algorithm>
#include <iterator>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Assert.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// clang-format off
constexpr TCommandId kFormatBrushIds[] = {
    cmdFormatBrushTool, cmdHighlightTool, cmdFontColorTool, cmdParFormat, cmdAlignLeft, cmdAlignCenter, cmdAlignRight,
    cmdJustify, cmdSingleSpacing, cmdOneAndHalfSpacing, cmdDoubleSpacing, cmdKeepWithNext, cmdKeepLinesTogether,
    cmdPageBreakBefore, cmdWidowOrphanControl, cmdNoSpaceSameStyle, cmdBorders, cmdFontFormat, cmdBold, cmdItalic,
    cmdUnderlineStyle, cmdUnderline, cmdWordUnderline, cmdDoubleUnderline, cmdDottedUnderline, cmdDashUnderline,
    cmdDashDotUnderline, cmdWaveUnderline, cmdLongDashUnderline, cmdDoubleWaveUnderline, cmdLastUnderline, cmdStrike,
    cmdDoubleStrike, cmdSuperscript, cmdSubscript, cmdSmallCaps, cmdAllCaps, cmdShadow, cmdApplyFontColor,
    cmdStyleBox, cmdFontNameBox, cmdFontSizeBox, cmdUnderlineKindBox, cmdUnderlineColorValue};
// Must stay in ascending order of the id values, like the list above, because InSorted does a
// binary search and would miss a misplaced id. The asserts below check the number of entries, not
// their order. ReadOnlyRefuses gives an entry its meaning.
constexpr TCommandId kReadOnlyIds[] = {
    cmdDocumentProperties, cmdPageSettings, cmdPageOrientation, cmdFormatBrushTool, cmdHighlightTool,
    cmdFontColorTool, cmdSpellcheck, cmdCorrectWord, cmdDeleteDoubledWord, cmdNextMisspelling, cmdAutocorrect,
    cmdAutocorrectOptions, cmdHyphenation, cmdToggleAutoHyphenation, cmdThesaurus, cmdOverusedWords, cmdCopy,
    cmdAppendToBank, cmdEmptyBank, cmdBankCollects, cmdBankPlainText, cmdCopyAllFormatting, cmdFind, cmdReplace,
    cmdClearHistory, cmdWholeWords, cmdExactMatch, cmdWildcards, cmdUseFindPane, cmdFindDialog, cmdSaveSearch,
    cmdEditSavedSearches, cmdSaveSelectionAs, cmdEditBatches, cmdSavePictureAs, cmdToggleOvertype, cmdSelectAll,
    cmdInvertSelection, cmdSelectWord, cmdSelectLine, cmdSelectSentence, cmdSelectParagraph, cmdSelectPage,
    cmdSelectSection, cmdLastEdit, cmdCenterHorizontally, cmdBrowsePrevious, cmdBrowseNext, cmdGoTo,
    cmdPreviousBookmark, cmdNextBookmark, cmdGoToBookmark, cmdSortBookmarksByName, cmdSortBookmarksByLocation,
    cmdShowBookmarks, cmdOpenHyperlink, cmdLinkBack, cmdLinkForward, cmdCloseHyperlinkHistory, cmdSelectHyperlink,
    cmdCopyHyperlink, cmdSelectToc, cmdCopyToc, cmdSelectFields, cmdCopyFields, cmdGoToFootnotes, cmdGoToEndnotes,
    cmdPreviousFootnote, cmdNextFootnote, cmdPreviousEndnote, cmdNextEndnote, cmdGoToFootnote, cmdGoToEndnote,
    cmdSelectFootnoteReference, cmdSelectEndnoteReference, cmdSelectFootnote, cmdSelectEndnote, cmdAddressBooks,
    cmdDeleteClip, cmdEditClip, cmdRenameClip, cmdCopyToClipboard, cmdClipLibraryOptions, cmdAddToClipLibrary,
    cmdQuickTables, cmdSortIndexEntriesAlphabetically, cmdSortIndexEntriesByLocation, cmdGoToIndexEntry,
    cmdSelectIndex, cmdCopyIndex, cmdHighlightInstances, cmdHighlightExactMatch, cmdEnterSelectsInstances,
    cmdHighlightHoverPreviews, cmdCollapse, cmdExpand, cmdCollapseAll, cmdExpandAll, cmdDeleteHeadings,
    cmdDeleteHeadingsAndBody, cmdHeadingsToBodyText, cmdPromoteHeadings, cmdDemoteHeadings, cmdSameAsPrevious,
    cmdCopyParFormat, cmdSelectListInDocument, cmdCopyBulletPicture, cmdSelectBulletedList, cmdSelectList2,
    cmdSelectLevel, cmdSelectLevel2, cmdSelectStyleParagraphs, cmdCopyFontFormat, cmdClearLanguageHistory,
    cmdSectionCaret, cmdSelectSectionInDocument, cmdSectionListClick, cmdAddNewFormat, cmdChangeFormat, cmdEditFont,
    cmdEditParagraph, cmdEditName, cmdEditHotKey, cmdDeleteFormat, cmdRestoreFormatPalette, cmdLoadIntoBrush,
    cmdTableSelectItem, cmdSelectCell, cmdSelectColumn, cmdSelectRow, cmdSelectTable, cmdTableProperties,
    cmdTableGridlines, cmdFindSimilarFontFormatting, cmdFindSimilarParagraphFormatting, cmdFindSimilarFormatting,
    cmdGoToKind};
// clang-format on
static_assert(std::size(kFormatBrushIds) == 44);
static_assert(std::size(kReadOnlyIds) == 137);

// Three levels are the deepest nesting the rules make; the rest is margin.
constexpr int kReasonLevels = 8;

// Level is the index of the current entry in Reasons. Entry 0 takes codes written while no
// TReasonLevel is open, entry 1 belongs to the outermost question and deeper ones to nested
// questions.
struct TCommandModuleState {
  uint32_t Flags = 0x21;
  uint8_t Reasons[kReasonLevels] = {};
  int Level = 0;
  uint8_t Tool = mftNone;
  bool Refreshing = false;
  // 255 means not computed yet; 0 and 1 are the cached answers.
  uint8_t Facts[10];
  TCommandModuleState() { std::fill(std::begin(Facts), std::end(Facts), uint8_t{255}); }
};

TCommandModuleState& State() {
  static TCommandModuleState s;
  return s;
}

bool InSorted(const TCommandId* begin, const TCommandId* end, TCommandId id) {
  return std::binary_search(begin, end, id);
}

// Fact 0: the span from the first to the last selected position holds a
// bookmark or field of non-zero length that it cuts: one end of the field
// lies inside the span (its ends included) and the other outside.
bool SpanCutsField(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return false;
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  auto inside = [&](const TTextPos& p) {
    return ComparePos(span.Start.Pos, p) <= 0 && ComparePos(p, span.End.Pos) <= 0;
  };
  for (TField* f : DocFields(doc).GetFieldsInRange(span)) {
    if (f->Kind != fkField && f->Kind != fkBookmark) continue;
    if (f->Range.Start.Pos == f->Range.End.Pos) continue;
    // Exactly one end inside means a cut. Within one paragraph, a span 5 to 10 cuts a field 8 to
    // 14, but not a field 2 to 20 that encloses it, since both of its ends lie outside.
    if (inside(f->Range.Start.Pos) != inside(f->Range.End.Pos)) return true;
  }
  return false;
}

// Fact 1: a paragraph from the first to the last selected one holds a
// page, column or section break.
bool SelectionHoldsBreaks(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return false;
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p)
    if (DocCore(doc).GetPar(p)->HasPageOrColumnBreak(true)) return true;
  return false;
}

// Fact 3: the caret is inside a word.
bool CaretInWord(TDoc& doc) {
  TTextRun run;
  DocText(doc).GetWordAt(DocSelection(doc).Caret.Pos, run);
  return run.Length != 0;
}

// The fact number is also the index into Facts, so a new fact needs a case here, a larger array
// and a higher limit in GetSelectionFact.
bool ComputeFact(TDoc& doc, int fact) {
  switch (fact) {
    case 0: return SpanCutsField(doc);
    case 1: return SelectionHoldsBreaks(doc);
    // Fact 2 looks at one paragraph: where the first selected range starts, or the caret's when
    // nothing is selected. Later ranges do not count.
    case 2:
      return DocCore(doc).IsNoteStoryPar(DocSelection(doc).HasSelection()
                                             ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                             : DocSelection(doc).Caret.Pos.Par);
    case 3: return CaretInWord(doc);
    case 4: return DocSelection(doc).IsSelectionOnRowEnds();
    case 5: return DocNotes(doc).SelectionSpansNote();
    case 6: return DocSelection(doc).IsSelectionContiguous();
    case 7: return DocNotes(doc).SelectionCrossesNotes();
    case 8: return DocSelection(doc).IsAtRowEnd();
    case 9: return DocFiles(doc).HasTables && DocSelection(doc).SelectionWithinOneTable();
    default: return false;
  }
}

}  // namespace

const char* UnavailableReasonText(uint8_t code) {
  if (code == urReadOnly) return Txt(txtReasonDocumentReadOnly);
  if (code == urNotAvailable) return Txt(txtCmdReasonNotAvailable);
  // The two highest codes are answered above, so this catches just 112 and up. It has to come
  // before the sum at the end, which would turn such a code into an unrelated text id.
  if (code > urReadOnly) return "";
  // Codes 25 to 29 and 35 to 51 have ids of their own; the rest is 1535 + n.
  if (code >= 25 && code <= 29) return Txt(static_cast<uint16_t>(txtCmdReason25 + (code - 25)));
  if (code >= 35 && code <= 49) return Txt(static_cast<uint16_t>(txtCmdReason35 + (code - 35)));
  if (code == 50) return Txt(txtCmdReason50);
  if (code == 51) return Txt(txtCmdReason51);
  // For example, code 7 gives text id 1542 and code 52 gives 1587.
  return Txt(static_cast<uint16_t>(1535 + code));
}

uint32_t& CommandStateFlags() { return State().Flags; }

// A later refusal at the same level replaces an earlier one.
void SetUnavailableReason(uint8_t code) { State().Reasons[State().Level] = code; }
uint8_t CurrentUnavailableReason() { return State().Reasons[State().Level]; }
// Stays readable after the question has ended, because leaving a level does not erase its entry.
// It is cleared when the next outermost question starts.
uint8_t OutermostUnavailableReason() { return State().Reasons[1]; }

// Clears the entry it moves to, so a code left by an earlier question at the same depth is not
// taken for this one's. A nested question writes to its own entry: with the outer one at level 1,
// the inner one uses entry 2 and the outer reason survives.
TReasonLevel::TReasonLevel() {
  auto& s = State();
  KST_ASSERT(s.Level + 1 < kReasonLevels);
  if (s.Level + 1 < kReasonLevels) ++s.Level;
  s.Reasons[s.Level] = 0;
}

TReasonLevel::~TReasonLevel() {
  auto& s = State();
  if (s.Level > 0) --s.Level;
}

uint8_t GetMouseFormatTool() { return State().Tool; }
// Numbers above mftPickFormat switch the tool off.
void SetMouseFormatTool(uint8_t tool) { State().Tool = tool <= mftPickFormat ? tool : mftNone; }
bool IsFormatBrushOn() { return State().Tool == mftFormatBrush; }

bool IsFormatBrushCommand(TCommandId id) {
  return InSorted(std::begin(kFormatBrushIds), std::end(kFormatBrushIds), id);
}
bool IsInReadOnlyList(TCommandId id) { return InSorted(std::begin(kReadOnlyIds), std::end(kReadOnlyIds), id); }

// A drop-down command is judged by the family its value goes to; when it has no target family it
// does not count as editing.
bool IsEditingRangeCommand(TCommandId id) {
  TCommandFamily family;
  if (!CommandFamilyOf(id, family) || (family == TCommandFamily::DropDown && !DropDownTargetFamilyOf(id, family)))
    return false;
  return family == TCommandFamily::Edit || family == TCommandFamily::Paragraph || family == TCommandFamily::Font ||
         family == TCommandFamily::Object;
}

// The list holds the exceptions to the family rule, so an entry works both ways. An editing
// command is refused unless listed, and another command is refused only if listed. Moving a
// command into or out of the editing families therefore turns its answer round, unless its list
// entry changes too.
bool ReadOnlyRefuses(TCommandId id) { return IsInReadOnlyList(id) != IsEditingRangeCommand(id); }

// The kinds have gaps, so they cannot be computed from the id. Any id without a case of its own
// gets 27.
int32_t UnderlineKindOfCommand(TCommandId id) {
  switch (id) {
    case cmdUnderline: return 1;
    case cmdWordUnderline: return 2;
    case cmdDoubleUnderline: return 3;
    case cmdDottedUnderline: return 4;
    case cmdDashUnderline: return 7;
    case cmdDashDotUnderline: return 9;
    case cmdWaveUnderline: return 11;
    case cmdLongDashUnderline: return 39;
    case cmdDoubleWaveUnderline: return 43;
    default: return 27;
  }
}

bool GetSelectionFact(int fact) {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc || fact < 0 || fact > 9) return false;
  auto& s = State();
  // The cache does not record which document an answer came from, so the target document and its
  // selection must stay the same during a refresh. Outside a refresh the fact is computed anew on
  // every call.
  if (s.Refreshing && s.Facts[fact] != 255) return s.Facts[fact] != 0;
  const bool value = ComputeFact(*doc, fact);
  s.Facts[fact] = value ? 1 : 0;
  return value;
}

// Forgets answers stored by calls made before the refresh. Refreshing is a plain flag, not a
// counter, so pairs do not nest: the first EndCommandRefresh ends the caching.
void BeginCommandRefresh() {
  auto& s = State();
  s.Refreshing = true;
  std::fill(std::begin(s.Facts), std::end(s.Facts), uint8_t{255});
}

void EndCommandRefresh() {
  auto& s = State();
  s.Refreshing = false;
  std::fill(std::begin(s.Facts), std::end(s.Facts), uint8_t{255});
}

// Besides answering, it writes the reason into the current level, but only when the answer is
// true; otherwise the reason already there is kept.
bool AreObjectsSelected() {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc || DocObjects(*doc).SelectedShapes.empty()) return false;
  SetUnavailableReason(urObjectsSelected);
  return true;
}

// Assigning a fresh object runs the constructor again, which also empties the fact cache. The
// target stack and TablePasteKind live outside that object and are reset separately. A
// TReasonLevel still open at this point finds level 0 when it ends and leaves it there.
void ResetCommandState() {
  State() = TCommandModuleState();
  ResetCommandTargetStack();
  GetCommandManager().TablePasteKind = 255;
}

void InitCommandUnit() { ResetCommandState(); }
