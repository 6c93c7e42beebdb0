// Paragraph operations: joining, splitting at the line wraps, sorting and
// moving whole paragraphs (or table rows), and two record helpers of the
// table and paste code.
#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"

namespace {

// The edit option bit of smart space management.
constexpr uint32_t efSmartSpaces = 0x20;

// Every character before the paragraph's mark is white space (an empty
// paragraph too).
bool IsBlankPar(TDoc& doc, int32_t par) {
  // The length counts the paragraph mark, so the loop stops one short of it. An empty paragraph
  // has length 1, runs no pass and counts as blank.
  const int32_t length = DocCore(doc).GetParLength(par);
  for (int32_t i = 0; i + 1 < length; ++i)
    if (!IsWhiteSpaceChar(DocCore(doc).GetParChar(par, i))) return false;
  return true;
}

// A paragraph number outside the document ends no section, so callers may pass a neighbour without
// checking it first.
bool EndsSection(TDoc& doc, int32_t par) {
  return par >= 0 && par < DocCore(doc).ParCount() && DocCore(doc).GetPar(par)->GetEndingSection() != nullptr;
}

// A field (or bookmark) has one mark in the paragraphs a0..a1 and the other
// in b0..b1.
bool FieldsCrossBlocks(TDoc& doc, int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  // An empty block holds no mark, so nothing can cross into it.
  if (a1 < a0 || b1 < b0) return false;
  TTextRange span;
  // The span runs from the start of the upper block to the end of the lower one, gap included. The
  // test on the marks' paragraphs then drops fields that lie wholly in one block or in the gap.
  MakeRangeFromPositions(span, MakePos(std::min(a0, b0), 0), DocText(doc).GetParEndPos(std::max(a1, b1)));
  auto in = [](int32_t p, int32_t first, int32_t last) { return p >= first && p <= last; };
  for (TField* field : DocFields(doc).GetFieldsInRange(span)) {
    const int32_t start = field->Range.Start.Pos.Par, end = field->Range.End.Pos.Par;
    // Tested both ways round, because the caller may name the lower block first.
    if ((in(start, a0, a1) && in(end, b0, b1)) || (in(start, b0, b1) && in(end, a0, a1))) return true;
  }
  return false;
}

// Clears the selection without repainting or refreshing anything.
void ClearSelectionQuietly(TDoc& doc) {
  TPushedMode quiet(DocCore(doc), mfQuietSelection);
  DocSelection(doc).ClearSelection(1);
}

}  // namespace

// Joins by deleting the mark between two neighbours that both hold text. A boundary with a blank
// paragraph on either side stays, and pairs counts those. With paragraphs 2..5 and 4 blank, the
// boundaries 3-4 and 4-5 stay, so pairs is 2. One mark goes, and the result is paragraphs 2..4,
// that is first..first + pairs.
void TDocText::JoinParagraphs(int32_t first, int32_t last) {
  TDoc& doc = Doc();
  if (first < 0 || last >= ParCount() || last <= first) return;
  int32_t pairs = 0;
  for (int32_t p = last; p > first; --p)
    if (IsBlankPar(doc, p - 1) || IsBlankPar(doc, p)) ++pairs;
  // Each boundary touches a blank paragraph, so there is nothing to join. Leaving here keeps the
  // user's selection.
  if (pairs == last - first) return;
  const bool progress = last - first > 50;
  if (progress)
    GetMainWindowService().BeginProgress((last - first) + (last - first) / 10,
                                         ::Format(Txt(txtPerformingOperation), {Txt(txtOpJoinParagraphs)}).c_str());
  ClearSelectionQuietly(doc);
  int32_t step = 0;
  // After a join p stays, because the joined paragraph now borders the next one, and last drops
  // with the paragraph count. Either branch shortens the distance by one, so the loop takes as
  // many steps as there were boundaries.
  for (int32_t p = first; p < last;) {
    if (!IsBlankPar(doc, p) && !IsBlankPar(doc, p + 1)) {
      const int32_t length = GetParLength(p);
      // The range is just the mark, the last character of the paragraph. The flag asks for smart
      // spacing where the two texts meet.
      DeleteSelection(nullptr, MakePos(p, length - 1), MakePos(p, length), ifSmartSpaces);
      --last;
    } else {
      ++p;
    }
    if (progress) GetMainWindowService().SetProgress(++step);
  }
  SetEditSelection(doc, MakePos(first, 0), GetParEndPos(first + pairs));
  if (progress) GetMainWindowService().EndProgress(true);
}

// Turns the line wraps of the laid-out paragraphs into paragraph breaks. The result depends on the
// current layout, so the lines must exist before they are read.
void TDocText::SplitParagraphs(int32_t first, int32_t last) {
  TDoc& doc = Doc();
  if (first < 0 || last >= ParCount() || last < first) return;
  if (first == last && (!(GetPar(first)->Flags & pfLaidOut) || GetPar(first)->GetLineCount() == 0)) return;
  // A copy, because the selection is cleared next. It is put back when no paragraph turns out to
  // have a second line.
  const TTextRange kept = *DocSelection(doc).Selection->GetItem(0);
  ClearSelectionQuietly(doc);
  const uint32_t flags = (EditOptions.Flags & efSmartSpaces) ? ifSmartSpaces : 0;
  GetDocViewService().EnsureParLaidOut(doc, last);
  int32_t count = 0;
  // From the bottom up, so the breaks put in do not shift the paragraphs still to be handled.
  for (int32_t p = last; p >= first; --p) {
    TPar& par = *GetPar(p);
    std::vector<int32_t> starts;
    for (int32_t l = 1; l < par.GetLineCount(); ++l) starts.push_back(GetLine(p, l)->FirstChar);
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
      // InsertPlainText writes in the document's typing format, so that is fetched for the place
      // before the break goes in.
      DocFormats(doc).GetTypingFormat(MakePos(p, *it), true);
      InsertPlainText(u"\r", MakePos(p, *it), flags);
      ++count;
    }
  }
  if (count == 0) {
    SetEditSelection(doc, kept.Start.Pos, kept.End.Pos);
    return;
  }
  // Each break pushed the end down by one paragraph, so the old last paragraph's end is now in
  // last + count.
  TTextPos caret;
  DocSelection(doc).SetPosBeforeParMark(caret, last + count);
  SetEditCaret(doc, caret);
  SetEditSelection(doc, MakePos(first, 0), GetParEndPos(last + count));
}

// Sorts run by run: the paragraphs of one cell, or a stretch of paragraphs outside tables, so
// nothing leaves its cell or passes a table. Returns true when at least one run was sorted. With
// body text in 0..2 and a cell in 3..4, the runs are 0..2 and 3..4.
bool TDocText::SortParagraphs(int32_t first, int32_t last, uint8_t order) {
  TDoc& doc = Doc();
  bool sorted = false;
  last = std::min(last, ParCount() - 1);
  // Sorting moves each paragraph with the marks in it: a field with its
  // marks in two paragraphs would be cut, or end before it starts.
  if (first <= last) {
    TTextRange span;
    MakeRangeFromPositions(span, MakePos(std::max(first, 0), 0), GetParEndPos(last));
    if (DocSelection(doc).RangeCutsField(span, false)) {
      InfoMsg(Txt(txtTableCutsFields));
      return false;
    }
  }
  for (int32_t p = std::max(first, 0); p < last;) {
    int32_t runEnd = p;
    // A paragraph that closes a cell or a row is a run by itself here and stays where it is.
    const char16_t end = GetParEndChar(*GetPar(p));
    if (end != chCellEnd && end != chRowEnd) {
      if (DocTables(doc).IsTablePar(p)) {
        runEnd = DocTables(doc).GetCellEndPar(p);
      } else {
        while (runEnd + 1 <= last && !DocTables(doc).IsTablePar(runEnd + 1)) ++runEnd;
      }
    }
    // A cell may reach beyond the requested range, and the paragraphs past last must not move.
    runEnd = std::min(runEnd, last);
    if (runEnd > p) {
      (new TSortParsOperation(doc, p, runEnd, order))->ExecuteAndRecord();
      // The paragraph with the caret's number may now hold another, shorter text, so the caret
      // goes to its start, an offset that any paragraph has.
      DocState(doc).GetPostActions().Caret.Pos = MakePos(DocSelection(doc).Caret.Pos.Par, 0);
      SetEditSelection(doc, MakePos(first, 0), GetParEndPos(last));
      sorted = true;
    }
    p = runEnd + 1;
  }
  DocNotes(doc).ReorderNotes();
  return sorted;
}

// Target is the paragraph before which the block goes, numbered as before the move. Fields cut by
// the move are not checked here, as MoveParagraphs does before its own move.
void TDocText::MovePars(int32_t first, int32_t last, int32_t target) {
  (new TMoveParsOperation(Doc(), first, last - first + 1, target))->ExecuteAndRecord();
  DocNotes(Doc()).ReorderNotes();
}

void TDocText::RecordBreakKindChange(int32_t par, int32_t offset, uint8_t kind) {
  (new TFastReplaceTextOperation2(Doc(), par, offset, kind))->ExecuteAndRecord();
}

// Moves one block a step up or down, and only the sign of direction counts. The block is settled
// first, then the refusals, the target and the field check, so that nothing is recorded when the
// move is turned down.
void TDocText::MoveParagraphs(int32_t direction) {
  TDoc& doc = Doc();
  if (direction == 0) return;
  const bool inTable = DocSelection(doc).SelectionWithinOneTable();
  // The blocks: whole rows inside a table, else whole paragraphs.
  std::vector<std::pair<int32_t, int32_t>> blocks;  // first, last paragraph
  if (!DocSelection(doc).HasSelection()) {
    const int32_t p = DocSelection(doc).Caret.Pos.Par;
    if (DocTables(doc).IsTablePar(p))
      blocks.emplace_back(DocTables(doc).GetRowStartPar(p), DocTables(doc).GetRowEndPar(p));
    else
      blocks.emplace_back(p, p);
  } else {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      int32_t a = r.Start.Pos.Par, b = r.End.Pos.Par;
      // A range that ends before the first character of a paragraph does not take that paragraph:
      // from paragraph 3 to the start of 5 gives 3..4.
      if (r.End.Pos.Offset == 0 && b > a) --b;
      if (inTable && DocTables(doc).IsTablePar(a) && DocTables(doc).IsTablePar(b)) {
        a = DocTables(doc).GetRowStartPar(a);
        b = DocTables(doc).GetRowEndPar(b);
      }
      // Ranges that share a paragraph or row become one block. Blocks that merely touch stay apart
      // and are refused below as several.
      if (!blocks.empty() && a <= blocks.back().second)
        blocks.back().second = std::max(blocks.back().second, b);
      else
        blocks.emplace_back(a, b);
    }
  }
  // Collapsed headings take their hidden paragraphs along.
  for (auto& [a, b] : blocks) {
    int32_t c0, c1;
    DocSelection(doc).FindCollapsedRange(b, c0, c1);
    if (c0 >= 0) b = std::max(b, c1);
  }
  const int story = GetStoryOfPar(blocks.front().first);
  if (story == stFootnotes || story == stEndnotes) {
    InfoMsg(Txt(txtNotPossibleOnNotes));
    return;
  }
  if (story == stHeadersFooters) {
    InfoMsg(Txt(txtNotPossibleOnHeadersFooters));
    return;
  }
  if (blocks.size() > 1) {
    InfoMsg(Txt(inTable ? txtNotPossibleOnTables : txtMultipleSelectionRefused));
    return;
  }
  const int32_t f = blocks.front().first, n = blocks.front().second - f + 1;
  const int32_t s = StoryStart(story), e = GetStoryEnd(story);
  const bool reachesEnd = f + n - 1 >= e;
  int32_t target;
  if (direction < 0) {
    // If the block holds the story's last paragraph, moving it up would leave the paragraph before
    // it at the end. That is refused when that paragraph belongs to a table or ends a section.
    if (f <= s || (reachesEnd && DocTables(doc).IsTablePar(f - 1)) || (EndsSection(doc, f - 1) && reachesEnd)) return;
    target = VisibleParIndex(f - 1);
    if (DocTables(doc).IsTablePar(target)) target = DocTables(doc).GetRowStartPar(target);
  } else {
    // Some paragraph must follow the block. If the block ends in a table or ends a section, one
    // more must remain behind the passed one, or the table or section end would become the story's
    // last paragraph.
    if (f + n + (DocTables(doc).IsTablePar(f + n - 1) ? 1 : 0) > e || (EndsSection(doc, f + n - 1) && f + n > e - 1))
      return;
    // One paragraph is passed, f + n, so the block goes before the one after it. Block 4..5 gets
    // target 7.
    target = f + n + 1;
    int32_t c0, c1;
    DocSelection(doc).FindCollapsedRange(f + n, c0, c1);
    if (c0 == f + n) target = c1 + 1;
    // A row is passed whole. With a block of row 10..13 and the next row in 14..17, target 15
    // becomes 18.
    if (target <= e && DocTables(doc).IsTablePar(target))
      target = DocTables(doc).GetRowEndPar(target) + 1;
    else if (DocTables(doc).IsTablePar(f + n) && target - 1 <= e)
      target = DocTables(doc).GetRowEndPar(f + n) + 1;
  }
  // One past the story's last paragraph is allowed and stands for its end.
  target = std::clamp(target, s, e + 1);
  // The block changes places with the paragraphs it passes: a field with
  // one mark in each would end before it starts.
  const int32_t passedFirst = direction < 0 ? target : f + n, passedLast = direction < 0 ? f - 1 : target - 1;
  if (FieldsCrossBlocks(doc, f, f + n - 1, passedFirst, passedLast)) {
    InfoMsg(Txt(txtTableCutsFields));
    return;
  }
  (new TMoveParsOperation(doc, f, n, target))->ExecuteAndRecord();
  DocTables(doc).ClearTableCaches();
  // Target is in the old numbering. On a move down the n paragraphs of the block no longer stand
  // above it: block 4..5 with target 7 starts at 5.
  const int32_t newFirst = direction < 0 ? target : target - n;
  if (inTable || DocSelection(doc).HasSelection()) {
    const TTextPos end = GetParEndPos(newFirst + n - 1);
    SetEditSelection(doc, MakePos(newFirst, 0), end);
    SetMode(mfKeepCaret, true);
    SetEditCaret(doc, direction < 0 ? MakePos(newFirst, 0) : end);
  } else {
    // The caret keeps its paragraph within the block and its offset in it.
    SetEditCaret(doc, MakePos(newFirst + (DocSelection(doc).Caret.Pos.Par - f), DocSelection(doc).Caret.Pos.Offset));
    ClearEditSelection(doc);
  }
  SetMode(mfBlockMoved, true);
  DocState(doc).SaveSelectionToPostActions();
  // The three places where neighbours changed: the old start, the new start and what now follows
  // the block. The last may lie past the document's end, hence the range test.
  for (int32_t p : {f, newFirst, newFirst + n})
    if (p >= 0 && p < ParCount() && DocTables(doc).IsTablePar(p)) (void)DocTables(doc).CheckTable(p);
  DocNotes(doc).ReorderNotes();
}
