// The selection and caret facet of a document (see DocumentCore.h): the
// caret and the selection, their queries and canonical forms, setting them
// (the one setter of the selection), the caret's place and shape on screen,
// the targets of the next and previous commands and the places last edited
// (the editing layer: document/editing/selection/ and caret/).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/doc/DocumentCore.h"
#include "platform/base/Types.h"

class TCompoundFragment;
class TField;
class TSection;
struct TTypingState;

class TDocSelection : public virtual TDocCore {
 public:
  // More than a bare caret is selected.
  bool HasSelection() const;
  void SetCurrentBookmark(TField* bookmark);
  void SetCurrentIndexEntry(TField* entry);
  void ResetNavigationTargets();

  // ---- Selection model (editing layer)
  bool HasSingleSelection() const;
  // The start of the single selected range, else the caret.
  TCaretPos GetSelStartPos() const;
  int32_t GetSelStartPar() const;
  bool IsPosInSelection(const TTextPos& pos) const;
  // An acquired copy of the selection, or the caret's whole paragraph.
  TCompoundFragment* GetSelectionOrCaretPar() const;
  bool IsSelectionContiguous();
  bool FragmentsEquivalent(const TCompoundFragment& a, const TCompoundFragment& b);
  // The story of the selection (255 when it spans stories).
  int GetSelectionStory() const;
  bool IsSelectionInNotes() const;
  bool IsSingleObjectSelected();
  bool IsObjectRange(const TTextRange& range);
  bool IsWholeParSelected(int32_t par) const;
  bool IsWholeWordRange(const TTextRange& range);
  bool AreWholeWordRanges(const TCompoundFragment& fragment);
  bool RangeHasControlChars(const TTextRange& range);
  bool FragmentHasHeadings(const TCompoundFragment& fragment) const;
  bool SelectionHasHeadings() const;
  bool RangeCutsTableRows(const TTextRange& range);
  // The table level common to the selected paragraphs (or the caret's);
  // 0 when they are not all in tables at one level.
  int32_t SelectionTableLevel() const;
  bool SelectionWithinOneTable();
  // Only row-end marks are selected; the caret or the selection is at a
  // row's end.
  bool IsSelectionOnRowEnds();
  bool IsAtRowEnd();
  bool IsCellSelection(const TCompoundFragment& fragment);
  // A field over several paragraphs that the range cuts.
  bool RangeCutsField(const TTextRange& range, bool strict);
  void SetPosBeforeParMark(TTextPos& pos, int32_t par) const;
  void SetPosAtParEnd(TTextPos& pos, int32_t par) const;
  void GetAllStoryRanges(TCompoundFragment& fragment) const;
  // Canonical forms of ranges and fragments.
  void NormalizeRangeEnds(int32_t& startPar, int32_t& startOffset, int32_t& endPar, int32_t& endOffset,
                          bool tablesKeepEnds);
  void NormalizeFragment(TCompoundFragment& fragment);
  void SplitRangesAtCells(TCompoundFragment& fragment);
  void ExtendSelectionToCells();
  void ComplementFragment(TCompoundFragment& fragment, const TTextRange& bound);
  // Collapsed headings (the window keeps them): the number of collapsed
  // ranges, and the one that holds a paragraph (first -1 when none).
  int32_t UpdateCollapsedRanges();
  void FindCollapsedRange(int32_t par, int32_t& first, int32_t& last);
  // Takes the paragraphs hidden under collapsed headings out of a fragment.
  void RemoveHiddenRanges(TCompoundFragment& fragment);
  // Extends whole-paragraph ranges over the collapsed body that follows.
  void ExtendOverCollapsed(TCompoundFragment& fragment);
  // Selects what the selection leaves out of the current story.
  void InvertSelection();
  // Caret and selection.
  TCaretPos Caret{};
  TCompoundFragment* Selection = nullptr;
  // Targets of the next and previous commands; a cached index is marked
  // stale by storing its complement.
  TField* CurrentBookmark = nullptr;
  int32_t CurrentBookmarkIndex = -1;
  TField* CurrentIndexEntry = nullptr;
  int32_t CurrentIndexEntryIndex = -1;
  int32_t CurrentHeadingPar = -1;
  std::u16string CurrentHeadingText;
  TSection* CurrentHeadingSection = nullptr;

  // ---- Last-edit places (document window; EditPlaces.h): the table the
  // window layer keeps of the places last edited or visited.
  void RememberEditPosition(const TCaretPos& pos);
  void ForgetEditPosition(const TCaretPos& pos);
  void ForgetEditPositionsIn(const TCompoundFragment& fragment);
  // The text of deleted became that of inserted: the places move with it.
  void MoveEditPositions(const TTextRange& deleted, const TTextRange& inserted);
  void GoToLastEdit();
  // Caret (document/editing/caret/).  Line preferences at a wrap point: 0
  // the earlier line, LineNotLocated the later one.
  void LocateLine(TCaretPos& pos, bool preferEarlier);
  void PlaceCaret(int32_t par, int32_t offset, int32_t linePreference, uint32_t flags);
  void RestoreCaret(const TCaretPos& pos, uint32_t flags);
  void PlaceCaretAt(const TTextPos& pos, uint32_t flags);
  void SetCaret(const TCaretPos& pos, uint32_t flags);
  void UpdateCaretShape();
  void UpdateCaretPixelPos();
  TRect GetCaretRect() const;
  bool IsCaretRectInView() const;
  int GetCaretScrollMode() const;
  void ScrollCaretIntoView(int request);
  void ScrollRectIntoView(TRect rect, int request, bool bandAdjust);
  [[nodiscard]] bool PrevCharPos(TTextPos& pos) const;
  // True when some line of the range meets the view (the middle of each
  // line's part, a fifth of it and at most 10 pixels in from its sides).
  bool IsRangeVisible(const TTextRange& range);
  void CenterSelectionInView();
  // Command 8050: a selected range whose end is out of sight is followed
  // down by most of a window; otherwise the view goes to the nearest
  // selected range out of sight (below first), or to a range that starts
  // above the window.  The caret stays where it is.
  void ScrollSelectionIntoView();
  // Bitmap width and height, hot spot x (to the insertion line) and y
  // (height of the upper indicator mark).
  int32_t CaretGeometry[4] = {};
  int32_t CaretX = 0;
  int32_t CaretY = 0;
  uint32_t NavigationStamp = 0;
  TCharFormat CaretFormat{};
  // The caret font's height, ascent and descent in pixels, and whether it
  // is italic.
  int32_t CaretFontHeight = 0;
  int32_t CaretFontAscent = 0;
  int32_t CaretFontDescent = 0;
  bool CaretFontItalic = false;
  // The table cell remembered by the keyboard navigation (0x80000000 none).
  int32_t NavigationCellPar = INT32_MIN;
  // The one setter of the selection (flags: 1 no interface refresh, 2 start
  // afresh, 4 add to the kept ranges, 8 no SelectionChanged).
  void SetSelection(int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset, uint8_t flags);
  void SetSelectionRange(const TTextRange& range, uint8_t flags);
  void SelectInPar(int32_t par, int32_t offset, int32_t length, uint8_t flags);
  void SelectRun(const TTextRun& run, uint8_t flags);
  void SelectAll();
  void ClearSelection(uint8_t flags);
  void BeginMultiSelection();
  void CaretToSelectionStart();
  void SnapAnchorToSelection();
  // The find start anchor of find and replace: unset, or the caret when
  // it is unset.
  void ResetSelAnchor();
  void EnsureSelAnchor();
  void SelectionChanged();
  // Navigation: mode 0 extends the selection from the anchor, 1 clears it,
  // 2 leaves it.
  void MoveCaretTo(const TCaretPos& target, int mode, uint16_t key);
  // The selection anchor, the kept ranges of a multi-selection, the full
  // selection as made, the typed-character animation and the languages.
  std::shared_ptr<TTypingState> TypingState;

 protected:
  TDocSelection() = default;
  ~TDocSelection() = default;
};
