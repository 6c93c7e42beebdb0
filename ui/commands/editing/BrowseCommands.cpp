/*
 * Runs the edit commands that step the caret to the next or previous object of a chosen kind, and
 * passes the find and replace commands on to a replaceable find service. The command object at the
 * end splits the ids: a kind command stores its choice in GeneralOptions.NavObjType, and the
 * previous and next commands later read it in Browse, which picks the search for that kind. The
 * searches start from the caret or selection and finish by moving it or by leaving it and
 * scrolling it into view. The chooser window shares one piece of state with the scroll bar, the
 * serial of the document whose button is drawn held down.
 */
#include "ui/commands/editing/BrowseCommands.h"

#include <algorithm>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/core/List.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "ui/commands/editing/FindCommandService.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TFindCommandService gNullFind;
TFindCommandService* gFind = &gNullFind;

}  // namespace

KST_SEAM("FindCommandService", [] { return gFind == &gNullFind; });

TFindCommandService& GetFindCommandService() { return *gFind; }
void SetFindCommandService(TFindCommandService* service) { gFind = service ? service : &gNullFind; }

namespace {

// The browse object kinds.
constexpr int32_t boFind = 0, boGraphic = 1, boHeading = 2, boSection = 3, boPage = 4, boField = 5, boHyperlink = 6,
                  boBookmark = 7, boFootnote = 8, boEndnote = 9, boTable = 12;

// Orders by paragraph first and by offset within the same paragraph: (3, 9) comes before (4, 0),
// and (4, 2) after (4, 0). The result is -1, 0 or 1.
int ComparePositions(const TTextPos& a, const TTextPos& b) {
  if (a.Par != b.Par) return a.Par < b.Par ? -1 : 1;
  return a.Offset < b.Offset ? -1 : a.Offset > b.Offset ? 1 : 0;
}

// The caret goes to the position (the selection cleared) and is shown.
void GoTo(TDoc& doc, const TTextPos& pos) {
  DocSelection(doc).ClearSelection(0);
  DocSelection(doc).PlaceCaretAt(pos, 4 | 0x10);
}

// Nothing found: the caret stays and is brought into view.
void NothingFound(TDoc& doc) { DocSelection(doc).ScrollCaretIntoView(0); }

// The paragraphs of the main text and the notes, in document order.
bool InMainOrNotes(TDoc& doc, int32_t par) {
  // Paragraphs of all stories share one numbering, so a search that walks paragraph numbers needs
  // this test to stay out of the other stories.
  const int story = DocCore(doc).GetStoryOfPar(par);
  return story == stMain || story == stFootnotes || story == stEndnotes;
}

bool IsHeadingPar(TDoc& doc, int32_t par) {
  const int32_t style = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle);
  // The index is checked before the style is fetched; a paragraph whose style number is not valid
  // counts as no heading.
  return DocFormats(doc).Styles->IsValidIndex(style) && DocFormats(doc).Styles->Style(style)->IsHeading();
}

void BrowseHeading(TDoc& doc, bool next) {
  const int32_t from = DocSelection(doc).Caret.Pos.Par;
  // The search starts one paragraph away from the caret, so a heading that holds the caret is not
  // found again. With the caret in the middle of a heading, going back therefore leads to an
  // earlier heading, not to the start of this one.
  for (int32_t par = next ? from + 1 : from - 1; par >= 0 && par < DocCore(doc).ParCount(); par += next ? 1 : -1) {
    if (!InMainOrNotes(doc, par) || DocText(doc).IsParHidden(par) || !IsHeadingPar(doc, par)) continue;
    GoTo(doc, MakePos(par, 0));
    return;
  }
  NothingFound(doc);
}

void BrowseSection(TDoc& doc, bool next) {
  // The section table is brought up to date before its paragraph ranges are read below.
  DocSections(doc).UpdateSectionTable();
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  // With the caret in a note there is no section to start from, and the command does nothing.
  if (DocCore(doc).GetStoryOfPar(par) != stMain || !DocSections(doc).Sections) return;
  const int count = DocSections(doc).Sections->Count();
  int index = -1;
  for (int i = 0; i < count; ++i) {
    const TSection* s = static_cast<const TSection*>(DocSections(doc).Sections->Items(i));
    if (par >= s->FirstPar && par <= s->LastPar) index = i;
  }
  // With sections over paragraphs 0-9, 10-24 and 25-40 and the caret in paragraph 12, index is 1:
  // next goes to paragraph 25, previous to paragraph 0.
  const int target = next ? index + 1 : index - 1;
  // Before the first section, past the last one, or with the caret in no listed section, the caret
  // goes to the start of its own paragraph.
  if (index < 0 || target < 0 || target >= count) {
    GoTo(doc, MakePos(par, 0));
    return;
  }
  GoTo(doc, MakePos(static_cast<const TSection*>(DocSections(doc).Sections->Items(target))->FirstPar, 0));
}

// The first line of page: its paragraph and offset; false when it shows no
// text.
bool FirstLineOfPage(TDoc& doc, int32_t page, TTextPos& pos) {
  TDocViewService& view = GetDocViewService();
  int32_t first = -1;
  // The callback has no way to end the walk, so the test on first keeps the first paragraph
  // reported for the page and ignores later ones.
  view.ForEachPageTextArea(doc, [&](int32_t p, int32_t par) {
    if (p == page && first < 0) first = par;
  });
  if (first < 0) return false;
  for (int32_t par = first; par < DocCore(doc).ParCount(); ++par) {
    const TPar& p = *DocCore(doc).GetPar(par);
    // The paragraph may have begun on an earlier page, so its lines are tested one by one. If
    // paragraph 40 has a line on page 2 and its next line, from character 120, on page 3, the
    // answer for page 3 is (40, 120). Paragraphs without lines are passed over.
    for (int32_t i = 0; p.Lines && i < p.Lines->Count(); ++i) {
      const TLine& line = *static_cast<const TLine*>(p.Lines->Items(i));
      const int32_t on = view.PageOfLine(doc, line);
      if (on == page) {
        pos = MakePos(par, line.FirstChar);
        return true;
      }
      // A line on a later page means the wanted page was passed without a line of its own.
      if (on > page) return false;
    }
  }
  return false;
}

void BrowsePage(TDoc& doc, bool next) {
  if (DocView(doc).ViewMode != vmPrintLayout) return;
  TDocViewService& view = GetDocViewService();
  // Pagination has to reach the end first, because the page count below limits the target page.
  view.PaginateToEnd(doc);
  const int32_t count = view.PageCount(doc);
  if (count <= 0) return;
  const int32_t current = std::max(view.PageOfPos(doc, DocSelection(doc).Caret.Pos), 0);
  // At either end the target is the current page itself, so the caret goes to its first line: with
  // 5 pages and the caret on page index 4, next gives 4 again.
  int32_t page = std::clamp(current + (next ? 1 : -1), 0, count - 1);
  TTextPos pos{};
  // Pages without text are stepped over in the same direction.
  while (!FirstLineOfPage(doc, page, pos)) {
    // From page index 2 of 5, with page 3 empty, next arrives at page 4. Running off either end
    // stops the loop and leaves the caret where it was.
    page += next ? 1 : -1;
    if (page < 0 || page >= count) {
      NothingFound(doc);
      return;
    }
  }
  if (DocSections(doc).EditedHeaderFooter) return;
  GoTo(doc, pos);
  DocView(doc).Repaint();
}

// The table that holds the paragraph: its first and last paragraph.
void TableSpan(TDoc& doc, int32_t par, int32_t& first, int32_t& last) {
  // Both ends start at the paragraph itself and move outwards while the neighbour belongs to the
  // same table. Neighbours are compared with par, so a different table directly beside this one
  // ends the span.
  first = last = par;
  while (first > 0 && DocTables(doc).IsTablePar(first - 1) && DocTables(doc).InSameTable(first - 1, par)) --first;
  while (last + 1 < DocCore(doc).ParCount() && DocTables(doc).IsTablePar(last + 1) &&
         DocTables(doc).InSameTable(last + 1, par))
    ++last;
}

void BrowseTable(TDoc& doc, bool next) {
  // When the flag is not set, the paragraphs themselves are looked through, and the command gives
  // up quietly if none is in a table.
  if (!DocFiles(doc).HasTables) {
    bool any = false;
    for (int32_t par = 0; par < DocCore(doc).ParCount() && !any; ++par) any = DocTables(doc).IsTablePar(par);
    if (!any) return;
  }
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  const bool inTable = DocTables(doc).IsTablePar(par);
  int32_t first = par, last = par;
  if (inTable) TableSpan(doc, par, first, last);
  if (next) {
    // Starting behind the current table's last paragraph keeps its remaining rows from counting as
    // the next table. Going forward, the first table paragraph met is the start of its table.
    for (int32_t p = last + 1; p < DocCore(doc).ParCount(); ++p)
      if (InMainOrNotes(doc, p) && DocTables(doc).IsTablePar(p)) {
        GoTo(doc, MakePos(p, 0));
        return;
      }
  } else {
    for (int32_t p = first - 1; p >= 0; --p)
      if (InMainOrNotes(doc, p) && DocTables(doc).IsTablePar(p)) {
        int32_t start = p, end = p;
        // Going back meets a table at its last paragraph, so its start has to be looked up: for a
        // table over paragraphs 10-18 and the caret in 25, p is 18 and the caret goes to 10.
        TableSpan(doc, p, start, end);
        GoTo(doc, MakePos(start, 0));
        return;
      }
  }
  if (inTable) NothingFound(doc);
}

// Fields, hyperlinks, bookmarks and note references: the nearest one after
// (before) the caret that is not already selected.
void BrowseMarks(TDoc& doc, int32_t kind, bool next) {
  std::vector<std::pair<TTextRange, bool>> found;  // range, select it
  const int32_t count = DocFields(doc).FieldCount();
  for (int32_t i = 0; i < count; ++i) {
    TField* f = DocFields(doc).GetField(i);
    TTextRange r{};
    DocFields(doc).GetFieldRange(f, r);
    // The start of the range alone decides whether the mark is in a browsed story and visible.
    if (!InMainOrNotes(doc, r.Start.Pos.Par) || DocText(doc).IsParHidden(r.Start.Pos.Par)) continue;
    bool wanted = false;
    switch (kind) {
      // Fields with an empty range are left out here and for hyperlinks, since a hit of these
      // kinds is shown by selecting its range.
      case boField: wanted = f->Kind == fkField && f->TypeId != ftHyperlink && !(r.Start.Pos == r.End.Pos); break;
      case boHyperlink: wanted = f->Kind == fkField && f->TypeId == ftHyperlink && !(r.Start.Pos == r.End.Pos); break;
      case boBookmark: wanted = f->Kind == fkBookmark; break;
      case boFootnote:
      case boEndnote:
        // NoteClass 1 marks an endnote and other values a footnote, so the two comparisons must
        // agree. A reference without a linked note is dropped.
        wanted = f->Kind == fkNoteReference && f->Link && (f->Link->NoteClass == 1) == (kind == boEndnote);
        break;
      default: break;
    }
    // Bookmarks are the one kind that is not selected; the caret is placed at their start instead.
    if (wanted) found.emplace_back(r, kind != boBookmark);
  }
  // The fields are not assumed to come in text order, and both searches below take the first match
  // they meet, so the hits must be sorted by start.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return ComparePositions(a.first.Start.Pos, b.first.Start.Pos) < 0; });
  const TTextPos caret =
      DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetSpan().Start.Pos : DocSelection(doc).Caret.Pos;
  const TTextRange* selected = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0) : nullptr;
  // Tells the hit reached by the previous step from a new one. A selected hit is known by its
  // exact range; a bookmark, which leaves no selection, by its start at the caret.
  auto isCurrent = [&](const TTextRange& r) {
    if (selected) return r.Start.Pos == selected->Start.Pos && r.End.Pos == selected->End.Pos;
    return r.Start.Pos == caret && kind == boBookmark;
  };
  const std::pair<TTextRange, bool>* target = nullptr;
  if (next) {
    // A start equal to the caret counts as next, so a field right at the caret is not missed. With
    // fields at offsets 5 and 20 and the bare caret at 5, the first step selects the one at 5; the
    // second finds it selected and takes the one at 20.
    for (const auto& item : found)
      if (ComparePositions(item.first.Start.Pos, caret) >= 0 && !isCurrent(item.first)) {
        target = &item;
        break;
      }
  } else {
    for (auto it = found.rbegin(); it != found.rend(); ++it)
      if (ComparePositions(it->first.Start.Pos, caret) < 0 && !isCurrent(it->first)) {
        target = &*it;
        break;
      }
  }
  if (!target) {
    if (kind == boBookmark) DocSelection(doc).ClearSelection(0);
    NothingFound(doc);
    return;
  }
  if (!target->second) {
    GoTo(doc, target->first.Start.Pos);
    return;
  }
  DocSelection(doc).SetSelectionRange(target->first, 0);
  DocSelection(doc).CaretToSelectionStart();
  DocSelection(doc).ScrollCaretIntoView(0);
}

// Inline pictures: the next (previous) picture character of the main text
// and notes.
void BrowseGraphic(TDoc& doc, bool next) {
  TTextPos at =
      DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetSpan().Start.Pos : DocSelection(doc).Caret.Pos;
  // A selected picture starts at the search position, so the forward search must begin one
  // character later or it would find the same picture for ever. Selected at offset 7, next starts
  // at 8 and previous at 6.
  const bool onPicture = DocSelection(doc).HasSelection() && DocSelection(doc).IsSingleObjectSelected();
  for (int32_t par = at.Par; par >= 0 && par < DocCore(doc).ParCount(); par += next ? 1 : -1) {
    if (!InMainOrNotes(doc, par) || DocText(doc).IsParHidden(par)) continue;
    const int32_t length = DocCore(doc).GetParLength(par);
    if (next) {
      int32_t from = par == at.Par ? at.Offset + (onPicture ? 1 : 0) : 0;
      for (int32_t o = from; o < length; ++o)
        if (DocCore(doc).GetParChar(par, o) == chShape) {
          DocSelection(doc).SetSelection(par, o, par, o + 1, 0);
          DocSelection(doc).ScrollCaretIntoView(0);
          return;
        }
    } else {
      // At offset 0 this gives -1, the inner loop does not run, and the search goes on at the end
      // of the paragraph before.
      int32_t from = par == at.Par ? at.Offset - 1 : length - 1;
      for (int32_t o = from; o >= 0; --o)
        if (DocCore(doc).GetParChar(par, o) == chShape) {
          DocSelection(doc).SetSelection(par, o, par, o + 1, 0);
          DocSelection(doc).ScrollCaretIntoView(0);
          return;
        }
    }
  }
  NothingFound(doc);
}

void Browse(TDoc& doc, bool next) {
  const int32_t kind = GeneralOptions.NavObjType;
  if (kind == boFind) {
    // The service takes the direction the other way round, true for the previous hit. This kind
    // returns before the header or footer is left and the field index rebuilt.
    if (GetFindCommandService().BrowseFind(!next)) DocSelection(doc).ResetSelAnchor();
    return;
  }
  if (DocSections(doc).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(doc);
  // BrowseMarks reads the fields through this index, so it is rebuilt before the search.
  DocFields(doc).RebuildFieldIndex();
  switch (kind) {
    case boGraphic: BrowseGraphic(doc, next); break;
    case boHeading: BrowseHeading(doc, next); break;
    case boSection: BrowseSection(doc, next); break;
    case boPage: BrowsePage(doc, next); break;
    case boTable: BrowseTable(doc, next); break;
    case boField:
    case boHyperlink:
    case boBookmark:
    case boFootnote:
    case boEndnote: BrowseMarks(doc, kind, next); break;
    default: break;
  }
}

// The vertical bar of the active document's window, when it shows the
// browse buttons.
TScrollBarEx* BrowseButtonBar() {
  TDoc* doc = GetActiveDoc();
  TDocForm* form = doc ? DocFormOf(doc) : nullptr;
  TScrollBarEx* bar = form ? form->VertScrollBar : nullptr;
  return bar && bar->Visible() && bar->PartVisible(sbpExtra2) ? bar : nullptr;
}

// The serial of the document whose bar's button opened the chooser (-1:
// none).
int32_t gHeldButtonDoc = -1;

// The button that opened the chooser is no longer shown pressed.
void ReleaseBrowseButton() {
  // The serial is looked up anew because the document may have been closed since; then there is no
  // button left to release.
  TDoc* doc = gHeldButtonDoc >= 0 ? FindDocumentBySerial(gHeldButtonDoc) : nullptr;
  // Cleared at once, so a second call, say from losing the focus after hiding, finds nothing to
  // do.
  gHeldButtonDoc = -1;
  TDocForm* form = doc ? DocFormOf(doc) : nullptr;
  if (form && form->VertScrollBar) {
    form->VertScrollBar->HeldPart = sbpNone;
    form->VertScrollBar->Invalidate();
  }
}

// The browse-object chooser: made on first use, placed to the left of the
// browse-object button (its top at the button's, no lower than the screen
// allows), shown with the button held down.  Without the button (the bar
// or its buttons hidden) it goes beside the document window's right edge,
// or over the main window without a document.
void ShowBrowseObjectToolbar() {
  TFloatingToolbar* toolbar = FloatingToolbarWindow();
  if (!toolbar) {
    toolbar = new TFloatingToolbar(GetMainForm(), 0);
    // The shared pointer is cleared when the window goes away, so that the next call makes a new
    // one instead of using the old pointer.
    toolbar->OnGone = [] { SetFloatingToolbarWindow(nullptr); };
    toolbar->OnFocusLost = [] { ReleaseBrowseButton(); };
    SetFloatingToolbarWindow(toolbar);
  }
  TDoc* doc = GetActiveDoc();
  TDocForm* form = doc ? DocFormOf(doc) : nullptr;
  TScrollBarEx* bar = BrowseButtonBar();
  TPoint at{0, 0};
  if (bar) {
    const TRect button = bar->PartRect(sbpExtra2);
    at = bar->ClientToScreen(TPoint{button.Left, button.Top});
  } else if (form) {
    at = form->ClientToScreen(TPoint{form->ClientWidth(), form->ClientHeight() / 2});
  } else if (TForm* main = GetMainForm()) {
    // The toolbar's width is subtracted again below, which centres it: with a client width of 1000
    // and a toolbar of 200, the point is at 600 and the left edge at 400.
    at = main->ClientToScreen(TPoint{(main->ClientWidth() + toolbar->Width()) / 2, main->ClientHeight() / 3});
  }
  const TRect& work = ScreenMetrics().WorkArea;
  const int32_t left = std::max(at.X - toolbar->Width(), work.Left);
  // The outer limit is the top of the work area, so a toolbar taller than the work area still
  // shows its upper edge.
  const int32_t top = std::max(std::min(at.Y, work.Bottom - toolbar->Height()), work.Top);
  toolbar->KeepStoredPlace = false;
  toolbar->SetBounds(left, top, toolbar->Width(), toolbar->Height());
  toolbar->StoredLeft = left;
  toolbar->StoredTop = top;
  // While a document is open the window stays where it was put.
  toolbar->KeepStoredPlace = doc != nullptr;
  toolbar->Show();
  toolbar->Bar()->UpdateState();
  // Must come before the new button is held: it clears the held part of the bar remembered
  // earlier, which may be this same bar.
  ReleaseBrowseButton();
  if (bar) {
    bar->HeldPart = sbpExtra2;
    bar->Invalidate();
    // A bar was found through the active document, so doc is not null here.
    gHeldButtonDoc = DocState(*doc).Serial;
  }
}

void HideBrowseObjectToolbar() {
  // Nothing happens when the chooser is not on screen, so choosing a kind by another way does not
  // move the focus.
  if (TFloatingToolbar* toolbar = FloatingToolbarWindow(); toolbar && toolbar->Visible()) {
    toolbar->Hide();
    ReleaseBrowseButton();
    FocusActiveDocument();
  }
}

void FindAction(TCommandId id) {
  TFindCommandService& find = GetFindCommandService();
  // The ids in this range are consecutive, and the service gets them counted from 0 at
  // cmdFindNext; options are counted likewise from cmdWholeWords.
  if (id >= cmdFindNext && id <= cmdReplaceAll)
    find.RunAction(id - cmdFindNext);
  else if (id == cmdClearHistory) {
    find.ClearHistory();
    MarkUiDirty();
  } else {
    find.ToggleOption(id - cmdWholeWords);
  }
}

class TBrowseCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    // The find window's commands need the window.
    if (id == cmdFind || id == cmdReplace || id == cmdFindDialog) return gFind != &gNullFind;
    return (id >= cmdFindNext && id <= cmdReplaceAll) || (id >= cmdClearHistory && id <= cmdWildcards) ||
           id == cmdBrowsePrevious || id == cmdBrowseNext || id == cmdSelectBrowseObject ||
           (id >= cmdFirstBrowseKind && id <= cmdLastBrowseKind);
  }
  void Execute(TCommandId id, const void*) override {
    if (id >= cmdFirstBrowseKind && id <= cmdLastBrowseKind) {
      // The kinds are the ids counted from cmdFirstBrowseKind, so the first is boFind and the one
      // 4 further on is boPage. The id order and the bo constants must stay in step.
      GeneralOptions.NavObjType = id - cmdFirstBrowseKind;
      HideBrowseObjectToolbar();
      MarkUiDirty();
      return;
    }
    if (id == cmdSelectBrowseObject) {
      ShowBrowseObjectToolbar();
      return;
    }
    if (id == cmdFind || id == cmdReplace || id == cmdFindDialog) {
      GetFindCommandService().ShowDialog(id == cmdFind ? 0 : id == cmdReplace ? 1 : -1);
      return;
    }
    TDoc* doc = GetCommandTargetDoc();
    // Clearing the history and switching options need no document, so they are handled before the
    // test for one.
    if (id >= cmdClearHistory && id <= cmdWildcards) {
      FindAction(id);
      return;
    }
    if (!doc) return;
    DocInfo(*doc).AccumulateEditingTime();
    // Deferred refreshes are carried out first, before the search reads the text and moves the
    // caret.
    DocText(*doc).FlushDeferredRefresh();
    if (id == cmdBrowsePrevious || id == cmdBrowseNext)
      Browse(*doc, id == cmdBrowseNext);
    else
      FindAction(id);
    UpdateUiNow();
  }
};

// The command family is given this object's address, and the same address takes it out again, so
// there is one instance for the whole run.
TBrowseCommands g_browse;

}  // namespace

void RegisterBrowseCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_browse); }
void UnregisterBrowseCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_browse); }
