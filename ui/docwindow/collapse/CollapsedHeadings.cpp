/*
 * Works out which paragraphs of the main story are hidden under collapsed headings, and changes
 * the marks that hide them. The marks live in the paragraph formats; the hidden ranges are
 * computed from them and cached on the document's form until mfCollapsedRangesDirty is set.
 * Toggling, collapsing in bulk and expanding for a fragment share one path: SetCollapsedMarks
 * records the marks as one undo step and dirties the cache, then LayOutAgain paginates and places
 * the caret. The order matters, as the layout has to see the new marks. The view service answers
 * its questions about hidden paragraphs from the same cache.
 */
#include "ui/docwindow/collapse/CollapsedHeadings.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Outline level 9 is body text.
constexpr int32_t BodyLevel = 9;
// The operation name of a paragraph format change.
constexpr uint8_t opnParagraphFormat = 2;

// A level outside 0 to 9, such as a negative one, reads as body text, so callers can compare
// levels without a special case.
int32_t Level(TDoc& doc, int32_t par) {
  const int32_t level = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppOutlineLevel);
  return level < 0 || level > BodyLevel ? BodyLevel : level;
}

bool Collapsed(TDoc& doc, int32_t par) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppCollapsed) > 0; }

// Sets the collapsed marks of the paragraphs as one undo step.
void SetCollapsedMarks(TDoc& doc, const std::vector<std::pair<int32_t, bool>>& marks) {
  // Without this an empty list would still open and commit an undo step.
  if (marks.empty()) return;
  TOperation* operation = DocUndo(doc).BeginOperation(opnParagraphFormat);
  for (const auto& [par, on] : marks) {
    // Starting from an undefined format limits the change to the collapsed mark.
    TParFormat change = UndefinedParFormat();
    ParFormatSetProp(change, ppCollapsed, on ? 1 : 0);
    TFormatParsOperation::ForRange(doc, par, par, change)->ExecuteAndRecord();
  }
  DocUndo(doc).EndOperation();
  DocUndo(doc).CommitOperation(operation);
  // Comes after the marks are written, so the next call of CollapsedRangesOf computes from the new
  // ones.
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}

// The top of a paragraph's first line, document pixels; INT32_MIN when the
// line is not placed on a page.
int32_t LineTop(TDoc& doc, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount()) return INT32_MIN;
  const TPar& p = *DocCore(doc).GetPar(par);
  if (!p.Lines || p.Lines->Count() == 0) return INT32_MIN;
  const TLine& line = *static_cast<const TLine*>(p.Lines->Items(0));
  if (!line.Box) return INT32_MIN;
  return GetDocViewService().LineBoxOrigin(doc, line).Y + DocView(doc).TwipsToPixelsY(line.Y);
}

// The pages are laid out again from the page of the first heading that
// changed on, the caret put at the paragraph and the window painted; the
// paragraph stays where it was in the window.
void LayOutAgain(TDoc& doc, int32_t par, int32_t firstChanged) {
  DocSelection(doc).ClearSelection(0);
  TDocViewService& view = GetDocViewService();
  // Has to be measured before the layout changes. A line at 1000 in a view starting at 800 is
  // shown at 200; if it then lands at 700, the view scrolls to 500.
  const int32_t before = LineTop(doc, par);
  const int32_t shownAt = before == INT32_MIN ? INT32_MIN : before - DocView(doc).ViewOrigin.Y;
  // The caret's paragraph may lie above the first change, so the earlier of the two decides the
  // page.
  const int32_t page = view.PageOfPos(doc, TTextPos{std::min(par, firstChanged), 0});
  {
    TPushedMode quiet(DocCore(doc), mfInterfaceRefresh, false);
    if (page >= 0) {
      TPushedMode keepScroll(DocCore(doc), mfKeepScrollState);
      view.Paginate(doc, page, std::max(page, view.PageCount(doc) - 1));
    } else {
      // With no page to start from, all lines and pages are dropped instead of a part being
      // paginated.
      view.DropLinesAndPages(doc);
    }
    // The old line is no longer valid after pagination, so the caret is set without one and
    // RelocateCaret finds it.
    DocSelection(doc).Caret = TCaretPos{TTextPos{par, 0}, 0, LineNotLocated};
    view.RelocateCaret(doc);
    const int32_t after = LineTop(doc, par);
    if (shownAt != INT32_MIN && after != INT32_MIN) DocView(doc).ScrollToY(after - shownAt);
    {
      // The view stays where the heading was put.
      TPushedMode keepView(DocCore(doc), mfKeepView);
      TPushedMode noScroll(DocCore(doc), mfNoCaretScroll);
      DocSelection(doc).SetCaret(DocSelection(doc).Caret, 0);
    }
    view.Repaint(doc);
  }
  if (TDocForm* form = DocFormOf(&doc)) form->RecreateCaret();
  GetMainWindowService().MarkUiDirty();
}

}  // namespace

// True when something below the paragraph could be hidden: a deeper level or a table right after
// it. Level 0 before body text qualifies, level 1 before another level 1 does not. The story's
// last paragraph is ruled out first, which keeps par + 1 within the story.
bool CanCollapseHeading(TDoc& doc, int32_t par) {
  if (EditOptions.ColH == 2) return false;
  const int32_t start = DocCore(doc).GetStoryStart(stMain), end = DocCore(doc).GetStoryEnd(stMain);
  if (par < start || par >= end || DocTables(doc).IsTablePar(par)) return false;
  const int32_t level = Level(doc, par);
  return Level(doc, par + 1) > level || (level < BodyLevel && DocTables(doc).IsTablePar(par + 1));
}

bool ShowsCollapseButton(TDoc& doc, int32_t par) {
  if (EditOptions.ColH == 2 || par < 0 || par >= DocCore(doc).ParCount()) return false;
  if (CanCollapseHeading(doc, par)) return true;
  // A collapsed heading keeps its button even when nothing is left below it to hide, so that it
  // can still be expanded.
  return Collapsed(doc, par) && Level(doc, par) < BodyLevel && !DocTables(doc).IsTablePar(par) &&
         DocCore(doc).GetStoryOfPar(par) == stMain;
}

// The ranges come out ascending and disjoint, and the heading itself is not part of its range.
// With a collapsed level 0 at 4, deeper paragraphs at 5 to 8 and a level 0 at 9, the range is 5 to
// 8 and the scan goes on at 9. Collapsed headings inside a range get none of their own.
TCollapsedRanges ComputeCollapsedRanges(TDoc& doc) {
  TCollapsedRanges ranges;
  const int32_t start = DocCore(doc).GetStoryStart(stMain), end = DocCore(doc).GetStoryEnd(stMain);
  for (int32_t i = start; i <= end;) {
    const int32_t level = Level(doc, i);
    if (!Collapsed(doc, i) || level >= BodyLevel || DocTables(doc).IsTablePar(i)) {
      ++i;
      continue;
    }
    int32_t j = i + 1, last = -1;
    while (j <= end) {
      if (DocTables(doc).IsTablePar(j)) {
        // A table goes as a whole, whatever levels its paragraphs have.
        last = std::max(DocTables(doc).GetTableEndPar(j), j);
        j = last + 1;
        continue;
      }
      // A heading of the same or a higher rank ends the range and is examined next in its own
      // right.
      if (Level(doc, j) <= level) break;
      last = j++;
    }
    if (last >= i + 1) ranges.emplace_back(i + 1, last);
    i = std::max(j, i + 1);
  }
  return ranges;
}

// The reference points into the form's cache, whose contents are replaced when a later call finds
// the ranges dirty.
const TCollapsedRanges& CollapsedRangesOf(TDoc& doc) {
  static const TCollapsedRanges none;
  TDocForm* form = DocFormOf(&doc);
  if (!form) return none;
  if (!form->CollapsedBuilt || DocCore(doc).Mode(mfCollapsedRangesDirty)) {
    DocCore(doc).SetMode(mfCollapsedRangesDirty, false);
    form->Collapsed = ComputeCollapsedRanges(doc);
    form->CollapsedBuilt = true;
  }
  return form->Collapsed;
}

void ToggleCollapsedHeading(TDoc& doc, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount()) return;
  SetCollapsedMarks(doc, {{par, !Collapsed(doc, par)}});
  LayOutAgain(doc, par, par);
}

bool SetHeadingsCollapsed(TDoc& doc, bool collapse, int32_t first, int32_t last) {
  first = std::max(first, DocCore(doc).GetStoryStart(stMain));
  // The story's last paragraph has nothing after it to hide, so it is left out.
  last = std::min(last, DocCore(doc).GetStoryEnd(stMain) - 1);
  std::vector<std::pair<int32_t, bool>> marks;
  // A collapsed heading may always be expanded, but collapsing needs CanCollapseHeading. Headings
  // already in the wanted state add no mark.
  for (int32_t p = last; p >= first; --p)
    if (Collapsed(doc, p) != collapse && (Collapsed(doc, p) || CanCollapseHeading(doc, p)))
      marks.emplace_back(p, collapse);
  if (marks.empty()) return false;
  const int32_t caret = DocSelection(doc).Caret.Pos.Par;
  SetCollapsedMarks(doc, marks);
  // The marks run from the last heading back.
  LayOutAgain(doc, DocWindowViewService().VisibleParIndex(doc, caret), marks.back().first);
  return true;
}

// Opens the headings whose hidden ranges the fragment touches, and returns false if there are
// none. Collapsed headings nested inside stay collapsed, as the ranges hold only the outermost
// ones.
bool ExpandCollapsedFor(TDoc& doc, const TCompoundFragment& fragment) {
  const TCollapsedRanges& ranges = CollapsedRangesOf(doc);
  if (ranges.empty()) return false;
  std::vector<std::pair<int32_t, bool>> marks;
  int32_t firstHeading = -1;
  for (int32_t r = fragment.Count(); r-- > 0;) {
    const TTextRange& range = *fragment.GetItem(r);
    if (range.Start.Pos == range.End.Pos) continue;
    // The ends of a range may come in either order.
    const int32_t a = std::min(range.Start.Pos.Par, range.End.Pos.Par);
    const int32_t b = std::max(range.Start.Pos.Par, range.End.Pos.Par);
    for (const auto& [first, last] : ranges) {
      // One shared paragraph is enough: a hidden range 5 to 8 and a fragment range 8 to 12
      // overlap, and heading 4 is expanded.
      if (last < a || first > b) continue;
      const int32_t heading = first - 1;
      // Several ranges of the fragment may touch the same heading, which should be marked only
      // once.
      if (std::find(marks.begin(), marks.end(), std::make_pair(heading, false)) == marks.end())
        marks.emplace_back(heading, false);
      firstHeading = firstHeading < 0 ? heading : std::min(firstHeading, heading);
    }
  }
  if (marks.empty()) return false;
  SetCollapsedMarks(doc, marks);
  LayOutAgain(doc, firstHeading, firstHeading);
  return true;
}

bool TDocWindowViewService::IsParHidden(TDoc& doc, int32_t par) {
  for (const auto& [first, last] : CollapsedRangesOf(doc))
    if (first <= par && par <= last) return true;
  return false;
}

// A hidden paragraph maps to the heading that hides it: 7 in the range 5 to 8 gives 4. One step is
// enough, because the heading of a range never lies in another range.
int32_t TDocWindowViewService::VisibleParIndex(TDoc& doc, int32_t par) {
  const TCollapsedRanges& ranges = CollapsedRangesOf(doc);
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
    if (it->first <= par && par <= it->second) return it->first - 1;
  return par;
}

// Returns a copy, which stays unchanged when the cache is rebuilt.
TCollapsedRanges TDocWindowViewService::CollapsedRanges(TDoc& doc) { return CollapsedRangesOf(doc); }

// The one shared instance, created on the first call.
TDocWindowViewService& DocWindowViewService() {
  static TDocWindowViewService service;
  return service;
}
