// The post-edit actions of a document: queuing repagination, caret and
// selection while an edit runs, and carrying the queue out once at its end.
#include "document/editing/postedit/PostActions.h"

#include <algorithm>

#include "document/editing/selection/SelectionObjects.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/lines/ListLabelLayout.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"

TPostActions::TPostActions() : Selection(AcquireFragment()) { Reset(); }

TPostActions::~TPostActions() { ReleaseFragment(Selection); }

void TPostActions::Reset() {
  FirstPage = NoPostPage;
  ClearRange(RepaintRange);
  RepaintRange.Start.Page = RepaintRange.Start.Line = RepaintRange.End.Page = RepaintRange.End.Line = 0;
  Selection->Reset();
  MakeEmptyRange(*Selection->GetItem(0), Caret.Pos.Par, Caret.Pos.Offset);
  ScrollAnchorX = NoScrollAnchor;
  for (int32_t& par : ChangedPars) par = -1;
  for (int32_t& page : ChangedPages) page = -1;
}

namespace {
TDocEditedHook gEditedHook = nullptr;
}  // namespace
KST_SEAM("DocEditedHook", [] { return gEditedHook == nullptr; });

void SetDocEditedHook(TDocEditedHook hook) { gEditedHook = hook; }

namespace {

void EnsurePostActions(TDoc& doc) {
  if (!DocState(doc).PostActions) DocState(doc).PostActions = std::make_shared<TPostActions>();
  if (!DocState(doc).SuspendedPostActions) DocState(doc).SuspendedPostActions = std::make_shared<TPostActions>();
}

// The page of the first line of a paragraph; -1 when it is not placed.
int32_t PageOfParStart(TDoc& doc, int32_t par) {
  TPar* p = DocCore(doc).GetPar(par);
  if (!p || !p->IsPlaced() || p->GetLineCount() == 0) return -1;
  TLine* line = DocCore(doc).GetLine(par, 0);
  return line ? GetDocViewService().PageOfLine(doc, *line) : -1;
}

// The caret of a document that edits no header or footer goes into the
// main text: from a header or footer to the first text area of its page
// (at most the last page); elsewhere it stays, before its paragraph's end.
void MoveCaretToMainText(TDoc& doc) {
  if (DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par) != stHeadersFooters) {
    const int32_t last = std::max(0, DocCore(doc).GetParLength(DocSelection(doc).Caret.Pos.Par) - 1);
    DocSelection(doc).Caret.Pos.Offset = std::min(DocSelection(doc).Caret.Pos.Offset, last);
    return;
  }
  TDocViewService& view = GetDocViewService();
  const int32_t page = std::max(0, std::min(DocSelection(doc).Caret.Page, view.PageCount(doc) - 1));
  int32_t target = -1;
  view.ForEachPageTextArea(doc, [&](int32_t p, int32_t par) {
    if (target < 0 && p == page && DocCore(doc).GetStoryOfPar(par) != stHeadersFooters) target = par;
  });
  DocSelection(doc).Caret = TCaretPos{MakePos(target < 0 ? 0 : target, 0), page, 0};
}

}  // namespace

TPostActions& TDocState::GetPostActions() {
  TDoc& doc = Doc();
  EnsurePostActions(doc);
  const bool suspended = !DocUndo(doc).OpenOperations.empty() && DocUndo(doc).OpenOperations.back() == nullptr;
  return suspended ? *SuspendedPostActions : *PostActions;
}

void TDocState::SaveSelectionToPostActions() {
  TPostActions& post = GetPostActions();
  post.Selection->Assign(*DocSelection(Doc()).Selection);
  post.Caret = DocSelection(Doc()).Caret;
}

namespace {

// The page from which a change of paragraph par is laid out again: the
// page before the one that shows it (for a header or footer, the page being
// edited with it, and the first page for one not being edited), further
// back over keep-with-next chains and to a table row's end; -1 when the
// paragraph is not on the pages.
int32_t PageOfChange(TDoc& doc, int32_t par) {
  const int story = DocCore(doc).GetStoryOfPar(par);
  int32_t page = -1;
  if (story == stHeadersFooters) {
    // The page whose header or footer is being edited with it.  Any other
    // container's change (an undo or redo after the editing ended) changes
    // the height of its area, and so the text, on the pages that show it:
    // they are laid out again from the first page.
    TField* edited = DocSections(doc).EditedHeaderFooter;
    if (!edited || DocFields(doc).FindFieldOfKindAt(MakeParStartPos(par), fkHeaderFooter) != edited)
      return GetDocViewService().PageCount(doc) > 0 ? 0 : -1;
    page = DocSections(doc).EditedPage;
  } else {
    int32_t p = DocText(doc).VisibleParIndex(par);
    const int32_t storyStart = DocCore(doc).StoryStart(story);
    while (p > storyStart && ParFormatGetProp(DocCore(doc).GetPar(p - 1)->Format, ppKeepWithNext) == 1) --p;
    if (DocTables(doc).IsTablePar(p)) {
      const int32_t rowStart = DocTables(doc).GetRowStartPar(p);
      if (rowStart > storyStart && DocTables(doc).IsTablePar(rowStart - 1))
        p = rowStart - 1;  // the row end of the row before
      else
        p = PageOfParStart(doc, DocTables(doc).GetRowEndPar(p)) >= 0 ? DocTables(doc).GetRowEndPar(p) : rowStart;
    }
    page = PageOfParStart(doc, p);
    // The paragraph chosen to stand for the change may have no place of
    // its own while the changed one has: then the changed one's page.
    if (page < 0 && p != par) page = PageOfParStart(doc, DocText(doc).VisibleParIndex(par));
  }
  return page < 0 ? -1 : std::max(0, page - 1);
}

void QueuePage(TPostActions& post, int32_t page) {
  if (post.FirstPage == NoPostPage || post.FirstPage > page) post.FirstPage = page;
  ClearRange(post.RepaintRange);
}

// Page fields depend on the pages an operation changes.
void NotePagesChanged(TDoc& doc, int story) {
  if (!DocUndo(doc).CurrentOperation()) return;
  DocCore(doc).SetMode(mfPagesChangedSinceFieldUpdate, true);
  if (story == stHeadersFooters) DocCore(doc).SetMode(mfPageFieldsForced, true);
}

// The page from which a paragraph noted before an edit across paragraphs is
// laid out again.  The edit dropped its lines and may have put unplaced
// paragraphs before it: the nearest paragraph of its story still on the
// pages stands for it, and with none the pages are laid out from the start.
int32_t PageOfChangedPar(TDoc& doc, int32_t par) {
  const int story = DocCore(doc).GetStoryOfPar(par);
  if (story == stHeadersFooters) return PageOfChange(doc, par);
  const int32_t storyStart = DocCore(doc).StoryStart(story);
  int32_t p = par;
  while (p > storyStart && !DocCore(doc).GetPar(p)->IsPlaced()) --p;
  if (DocCore(doc).GetPar(p)->IsPlaced()) return PageOfChange(doc, p);
  return GetDocViewService().PageCount(doc) > 0 ? 0 : -1;
}

}  // namespace

void TDocState::MarkPageDirty(int32_t par) {
  if (Mode(mfNoPageDirty) || par < 0 || par >= ParCount()) return;
  const int32_t page = PageOfChange(Doc(), par);
  if (page < 0) return;
  QueuePage(GetPostActions(), page);
  NotePagesChanged(Doc(), GetStoryOfPar(par));
}

namespace {

// The paragraph is off the pages in a row that has a part on them: a row
// split over two boxes is placed with its row-end mark and the cells that
// end in the first box, whose boxes keep their paragraph indexes, which
// paragraphs coming or going before them change.  Read from the text only
// (the row ends at its row-end mark), which an edit may have half changed.
bool InRowOnThePages(TDoc& doc, int32_t par) {
  const int32_t end = DocCore(doc).GetStoryEnd(DocCore(doc).GetStoryOfPar(par));
  for (int32_t p = par; p <= end && DocTables(doc).IsTablePar(p); ++p)
    if (DocTables(doc).IsRowEndPar(p)) return DocCore(doc).GetPar(p)->IsPlaced();
  return false;
}

}  // namespace

void NoteParsChanged(TDoc& doc, int32_t par) {
  if (DocCore(doc).Mode(mfNoPageDirty) || par < 0 || par >= DocCore(doc).ParCount()) return;
  const int story = DocCore(doc).GetStoryOfPar(par);
  if (story != stHeadersFooters && !DocCore(doc).GetPar(par)->IsPlaced() && !InRowOnThePages(doc, par)) return;
  TPostActions& post = DocState(doc).GetPostActions();
  int32_t& noted = post.ChangedPars[story];
  if (noted < 0 || noted > par) noted = par;
  // The page is read from the paragraph's own lines, which stay until the
  // pages are laid out again, whatever the other records do to the text.
  int32_t& shown = post.ChangedPages[story];
  if (const int32_t page = PageOfParStart(doc, par); page >= 0 && (shown < 0 || shown > page)) shown = page;
  NotePagesChanged(doc, story);
}

void MarkChangedPagesDirty(TDoc& doc) {
  for (TPostActions* post : {DocState(doc).PostActions.get(), DocState(doc).SuspendedPostActions.get()}) {
    if (!post) continue;
    for (int story = stMain; story <= stHeadersFooters; ++story) {
      int32_t& noted = post->ChangedPars[story];
      int32_t& shown = post->ChangedPages[story];
      if (noted < 0) continue;
      // Later records of the operation may have shortened the story.
      const int32_t par = std::min(noted, DocCore(doc).GetStoryEnd(story));
      const int32_t shownPage = shown;
      noted = shown = -1;
      if (DocCore(doc).Mode(mfNoPageDirty)) continue;
      // The page before the one that showed the noted paragraph, as for a
      // paragraph still there.
      if (shownPage >= 0) QueuePage(*post, std::max(0, shownPage - 1));
      if (par < DocCore(doc).StoryStart(story)) continue;
      const int32_t page = PageOfChangedPar(doc, par);
      if (page >= 0) QueuePage(*post, page);
    }
  }
}

namespace {

// The labels the numbering pass changed wait to be laid out: the page of the
// first such paragraph of each story is laid out again, and the lists pane
// is asked to read the lists again.
void NoteChangedListLabels(TDoc& doc) {
  if (!DocLists(doc).ListLabelsNeedLayout) return;
  bool any = false;
  for (int story = stMain; story <= stHeadersFooters; ++story)
    for (int32_t p = DocCore(doc).StoryStart(story); p <= DocCore(doc).GetStoryEnd(story); ++p) {
      const TAutoListPar* label = GetListLabelPar(*DocCore(doc).GetPar(p));
      if (!label || (label->Flags & pfLaidOut)) continue;
      DocState(doc).MarkPageDirty(p);
      any = true;
      break;
    }
  if (any) GetMainWindowService().SetPendingWork(PendingWorkListsPane);
}

}  // namespace

void NoteSectionsChanged(TDoc& doc, int32_t par) {
  DocState(doc).MarkPageDirty(std::clamp(par, 0, std::max(0, DocCore(doc).GetStoryEnd(stMain))));
  GetMainWindowService().SetPendingWork(PendingWorkSectionsPane);
}

void TDocState::ReformatPar(int32_t par) {
  if (par < 0 || par >= ParCount()) return;
  TPar& p = *GetPar(par);
  TPostActions& post = GetPostActions();
  if (p.IsPlaced()) {
    const bool queued = post.FirstPage != NoPostPage;
    const TTextRange repaint = post.RepaintRange;
    MarkPageDirty(par);
    // The fast path: only this paragraph changes on the pages.
    if (!queued && IsEmptyRange(repaint) && RelayoutPlacedPar(Doc(), par)) {
      MakeParRange(post.RepaintRange, par, 0, GetParLength(par));
      post.FirstPage = NoPostPage;
      return;
    }
  }
  p.Relayout(false, 0);
}

void TDocState::ApplyPostActions() {
  TDoc& doc = Doc();
  if (gEditedHook) gEditedHook(doc);
  EnsurePostActions(doc);
  TPostActions& post = *PostActions;
  TDocViewService& view = GetDocViewService();
  MarkChangedPagesDirty(doc);
  // 1-2: the window is being brought up to date; layout values that depend
  // on the text are computed again.
  SetMode(mfApplyingPostActions, true);
  SetMode(mfWrappingShapesKnown, false);
  DocFormats(doc).StopOccurrenceHighlight();
  // The list labels the edit put out of date are numbered and laid out
  // again before anything is paginated.
  if (Mode(mfListLabelsStale) || DocLists(doc).ListLabelsNeedLayout) {
    if (Mode(mfListLabelsStale)) DocLists(doc).RenumberListLabels();
    NoteChangedListLabels(doc);
    UpdateListLabels(doc);
  }
  SetMode(mfDocWidthComputed, false);
  SetMode(mfLayoutPending, true);
  // 3
  PushModeOff(mfInterfaceRefresh);
  PushModeOn(mfNoWindowUpdate);
  PushModeOn(mfNoCaretShape);
  PushModeOn(mfKeepScrollState);
  // 4: repaginate from the queued page with the queued caret in place.
  const bool paginated = post.FirstPage != NoPostPage;
  if (paginated) {
    const TCaretPos kept = DocSelection(doc).Caret;
    DocSelection(doc).Caret.Pos = post.Caret.Pos;
    int32_t last = std::max(post.FirstPage, view.LastVisiblePage(doc));
    if (DocSections(doc).EditedHeaderFooter) last = std::max(last, DocSections(doc).EditedPage);
    if (!((DocView(doc).ViewMode == vmDraft || DocView(doc).ViewMode == vmDraftWrapped) && HasFloatingShapes(doc)))
      last += 5;
    // The status bar keeps the total it showed until the pages after the
    // edit are laid out again; the page limit no longer holds.
    DocView(doc).KeepShownPageTotal = true;
    DocView(doc).PageLimitReached = false;
    PushModeOn(mfPaginating);
    view.Paginate(doc, post.FirstPage, last);
    PopMode();
    DocSelection(doc).Caret = kept;
  }
  // The edited header or footer (the one the caret is left in) gets its
  // live lines on its page again.
  DocSections(doc).RevalidateHeaderFooter(post.Caret.Pos.Par);
  // 5: the caret.
  const bool queuedInHeaderFooter = GetStoryOfPar(post.Caret.Pos.Par) == stHeadersFooters;
  if (!DocSections(doc).EditedHeaderFooter && queuedInHeaderFooter) {
    // A header or footer is not being edited: the caret goes to the main
    // text of its page, and nothing stays selected.
    DocSelection(doc).Caret = post.Caret;
    MoveCaretToMainText(doc);
    post.Selection->Reset();
    MakeEmptyRange(*post.Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset);
  } else if (DocSections(doc).EditedHeaderFooter && !queuedInHeaderFooter) {
    view.LeaveHeaderFooterEditing(doc);
    DocSections(doc).EditedHeaderFooter = nullptr;
    post.Selection->Reset();
    MakeEmptyRange(*post.Selection->GetItem(0), post.Caret.Pos.Par, post.Caret.Pos.Offset);
    DocSelection(doc).Caret = post.Caret;
    ClearRange(post.RepaintRange);
  } else {
    DocSelection(doc).Caret = post.Caret;
  }
  if (DocSelection(doc).Caret.Pos.Par >= ParCount()) DocSelection(doc).Caret.Pos = MakePos(ParCount() - 1, 0);
  // 6
  if (!DocSelection(doc).Selection->Equals(*post.Selection)) ClearRange(post.RepaintRange);
  // 7: scroll the caret into view unless the view is kept or the selection
  // is in view already.
  bool scrollCaret = true;
  if (DocSelection(doc).GetCaretScrollMode() == 3) {
    if (Mode(mfKeepView)) {
      scrollCaret = false;
    } else if (!IsCaretFragment(post.Selection)) {
      if (DocSelection(doc).IsRangeVisible(post.Selection->GetSpan())) {
        scrollCaret = false;
      } else if (!Mode(mfKeepCaret)) {
        DocSelection(doc).Caret.Pos = post.Selection->GetItem(0)->Start.Pos;
        DocSelection(doc).Caret.Line = LineNotLocated;
      }
    }
  }
  // 9: never in a continuation cell of a vertical merge.
  if (DocTables(doc).IsMergedCellContinuation(DocSelection(doc).Caret.Pos.Par)) {
    const int32_t first = DocTables(doc).GetMergedCellFirstPar(DocSelection(doc).Caret.Pos.Par);
    if (first != DocSelection(doc).Caret.Pos.Par) DocSelection(doc).Caret.Pos = MakePos(first, 0);
  }
  // 10: the selection.
  DocSelection(doc).Selection->Assign(*post.Selection);
  if (!IsCaretFragment(DocSelection(doc).Selection)) DocSelection(doc).ExtendSelectionToCells();
  // 11: the caret is located and drawn again.
  // The formats the interface shows (checked buttons, the font and size
  // boxes) are those of the selection as the edit left it.  At a bare caret
  // they are those of the text at the caret, also when the edit left the
  // caret where it was (a replacement elsewhere changed the text there);
  // a typing format the user chose at the caret stays while the caret has
  // not moved, and one the edit keeps (mfKeepCurrentFormat) stays too.
  const bool chosenHere = Mode(mfTypingFormatChosen) && !DocSelection(doc).HasSelection() &&
                          DocSelection(doc).Caret.Pos == post.TypingFormatChosenAt;
  SetMode(mfTypingFormatChosen, chosenHere);
  if (DocSelection(doc).HasSelection()) {
    DocFormats(doc).GetSelParFormat(DocSelection(doc).Selection, TTextRange{}, DocFormats(doc).SelectionParFormat);
    DocFormats(doc).GetSelCharFormat(DocSelection(doc).Selection, TTextRange{}, DocFormats(doc).CurrentCharFormat);
  } else if (DocSelection(doc).Caret.Pos.Par >= 0 && DocSelection(doc).Caret.Pos.Par < ParCount()) {
    DocFormats(doc).SelectionParFormat = GetPar(DocSelection(doc).Caret.Pos.Par)->Format;
    if (!chosenHere && !Mode(mfKeepCurrentFormat))
      DocFormats(doc).CurrentCharFormat = DocFormats(doc).GetCharFormatAt(DocSelection(doc).Caret.Pos);
  }
  DocSelection(doc).LocateLine(DocSelection(doc).Caret, false);
  DocSelection(doc).UpdateCaretShape();
  DocSelection(doc).UpdateCaretPixelPos();
  // 12: scrolling: to the queued anchor point when there is one, else to
  // the caret.
  if (scrollCaret && post.ScrollAnchorX != NoScrollAnchor) {
    TCaretPos anchor = post.ScrollAnchorPos;
    if (anchor.Pos.Par >= 0 && anchor.Pos.Par < ParCount() && GetPar(anchor.Pos.Par)->IsPlaced()) {
      anchor.Line = 0;
      DocSelection(doc).LocateLine(anchor, true);
      if (TLine* line =
              GetPar(anchor.Pos.Par)->GetLineCount() > anchor.Line ? GetLine(anchor.Pos.Par, anchor.Line) : nullptr) {
        const TPoint origin = view.LineBoxOrigin(doc, *line);
        const int32_t x = origin.X + DocView(doc).TwipsToPixelsX(post.ScrollAnchorX);
        const int32_t y = origin.Y + DocView(doc).TwipsToPixelsY(post.ScrollAnchorY);
        const int32_t margin = 50 * (UiMetrics.Dpi > 0 ? UiMetrics.Dpi : 96) / 96;
        DocSelection(doc).ScrollRectIntoView(TRect{x - margin, y - margin, x + margin, y + margin}, 0, false);
      }
    }
  } else if (scrollCaret) {
    DocSelection(doc).ScrollCaretIntoView(Mode(mfSingleTypingStep) ? 3 : 0);
  }
  // 13: painting.
  if (!Mode(mfNoPaintAfterEdit)) {
    DocView(doc).RequestSpotlightCentering();
    // The dispatcher holds the window's own painting off until the
    // operation is over; this is the paint it waits for.
    TPushedMode paintNow(*this, mfNoRepaint, false);
    view.Repaint(doc);
  }
  // 14
  post.Reset();
  post.HeldWork = false;
  PopModes(4);
  // 15: the caret is stored without scrolling when the view stays.
  if (!scrollCaret) {
    PushModesOn(mfKeepView, mfNoCaretScroll);
    DocView(doc).RequestSpotlightCentering();
    DocSelection(doc).SetCaret(DocSelection(doc).Caret, 0);
    SetMode(mfSpotlightRecenter, false);
    PopModes(2);
  }
  // The window's caret follows the document's: whatever ran the edit (a
  // key, a command, an undo), it is drawn where the caret now is.
  if (Window && !Mode(mfNoPaintAfterEdit)) {
    TPushedMode caretNow(*this, mfNoRepaint, false);
    Window->CaretMoved();
  }
  // 16: the final state; spelling as the user types starts again.
  SetMode(mfKeepCurrentFormat, false);
  if (!Mode(mfNoSpellRestart)) DocProofing(doc).RestartSpelling();
  GetMainWindowService().MarkUiDirty();
  DocSelection(doc).ResetNavigationTargets();
  SetMode(mfKeepCaret, false);
  SetMode(mfKeepSelectedShapes, false);
  SetMode(mfInactivePaneStale, true);
  SetMode(mfApplyingPostActions, false);
}

// A document without a window has nothing to hold (and no notes until an
// edit needs them).
TPostActionsHold::TPostActionsHold(TDoc& doc) : FPost(nullptr) {
  if (!DocState(doc).Window) return;
  EnsurePostActions(doc);
  FPost = DocState(doc).PostActions.get();
  ++FPost->HoldCount;
}

TPostActionsHold::~TPostActionsHold() {
  if (FPost) --FPost->HoldCount;
}

void HoldPostActions(TDoc& doc) {
  EnsurePostActions(doc);
  TPostActions& post = *DocState(doc).PostActions;
  MarkChangedPagesDirty(doc);
  DocSelection(doc).Caret = post.Caret;
  if (DocSelection(doc).Caret.Pos.Par >= DocCore(doc).ParCount())
    DocSelection(doc).Caret.Pos = MakePos(DocCore(doc).ParCount() - 1, 0);
  DocSelection(doc).Selection->Assign(*post.Selection);
  post.HeldWork = true;
  ResetPostActions(doc);
}

void ResetPostActions(TDoc& doc) {
  EnsurePostActions(doc);
  TPostActions& post = *DocState(doc).PostActions;
  if (!post.HeldWork) {
    post.Reset();
    return;
  }
  const int32_t firstPage = post.FirstPage;
  const TTextRange repaint = post.RepaintRange;
  post.Reset();
  post.FirstPage = firstPage;
  post.RepaintRange = repaint;
}

void FlushHeldPostActions(TDoc& doc) {
  if (!DocState(doc).PostActions || !DocState(doc).PostActions->HeldWork) return;
  TPostActions& post = *DocState(doc).PostActions;
  if (!DocState(doc).Window) {
    post.HeldWork = false;
    return;
  }
  // The held operations took their caret and selection already: the window
  // is brought up to date around the ones the document has now.
  post.Caret = DocSelection(doc).Caret;
  post.Selection->Assign(*DocSelection(doc).Selection);
  DocState(doc).ApplyPostActions();
}
