// List items selected by their labels: a click on a list label selects
// its item (Ctrl+click adds or removes one while items are selected), a
// double click every item of that level of the list, a third click the
// whole list.  The labels are highlighted instead of the text until the
// selection changes otherwise.
#include <algorithm>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/seams/MainWindowService.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"

void TDocForm::SelectListItems(const TTextPos& pos, uint8_t mode, int32_t toggle) {
  TDoc& doc = *FDoc;
  constexpr int32_t none = NoListToggle;
  std::vector<int32_t> pars;
  TPushedMode building(DocCore(doc), mfBuildingListSelection);
  const bool active = DocCore(doc).Mode(mfSelectionKept) && DocView(doc).ListLabelsSelected;
  const auto add = [&](int32_t p) {
    if (std::find(pars.begin(), pars.end(), p) == pars.end()) pars.push_back(p);
  };
  // The list items of the selection: those toggled among, or those a
  // click inside the selection starts from.
  if (DocSelection(doc).HasSelection() && (toggle != none || !active)) {
    const TCompoundFragment& sel = *DocSelection(doc).Selection;
    bool contains = toggle != none;
    for (int32_t i = 0; i < sel.Count() && !contains; ++i) {
      const TTextRange& r = *sel.GetItem(i);
      const int32_t a = std::min(r.Start.Pos.Par, r.End.Pos.Par), b = std::max(r.Start.Pos.Par, r.End.Pos.Par);
      contains = pos.Par >= a && pos.Par <= b;
    }
    if (contains)
      for (int32_t i = 0; i < sel.Count(); ++i) {
        const TTextRange& r = *sel.GetItem(i);
        const int32_t a = std::min(r.Start.Pos.Par, r.End.Pos.Par), b = std::max(r.Start.Pos.Par, r.End.Pos.Par);
        for (int32_t p = a; p <= b; ++p)
          if (DocLists(doc).GetParList(p)) add(p);
      }
  }
  PlaceCaretAt(TCaretPos{pos, 0, LineNotLocated});
  if (toggle != none) {
    const auto it = std::find(pars.begin(), pars.end(), toggle);
    if (it != pars.end()) {
      pars.erase(it);
    } else {
      pars.push_back(toggle);
      std::sort(pars.begin(), pars.end());
    }
    PlaceCaretAt(TCaretPos{pos, 0, LineNotLocated});
  }
  if (mode == 2 || mode == 3) {
    // The items of the clicked paragraph's list in the story (of its
    // level after a double click, unless the list has one level).
    TAutoList* list = DocLists(doc).GetParList(pos.Par);
    if (list) {
      const int32_t level = DocLists(doc).GetParListLevel(pos.Par);
      const int story = DocCore(doc).GetStoryOfPar(pos.Par);
      const int32_t first = DocCore(doc).GetStoryStart(story), last = DocCore(doc).GetStoryEnd(story);
      for (int32_t p = first; p <= last; ++p) {
        if (DocLists(doc).GetParList(p) != list) continue;
        if (mode == 2 && !list->IsSimple() && DocLists(doc).GetParListLevel(p) != level) continue;
        add(p);
      }
      std::sort(pars.begin(), pars.end());
    }
  }
  if (mode == 1 && toggle == none && (active || pars.empty())) pars.assign(1, pos.Par);
  if (!pars.empty()) {
    TCompoundFragment* items = AcquireFragment();
    items->SetCount(0);
    for (int32_t p : pars) {
      TTextRange r;
      DocText(doc).GetParRange(p, r);
      items->Insert(items->Count(), r);
    }
    // Hidden items come out from under their collapsed headings.
    if (mode != 1) (void)ExpandCollapsedFor(doc, *items);
    DocSelection(doc).Selection->Assign(*items);
    ReleaseFragment(items);
    DocView(doc).ListLabelsSelected = true;
    DocCore(doc).SetMode(mfSelectionKept, true);
  } else {
    DocSelection(doc).ClearSelection(1);
    DocView(doc).ListLabelsSelected = false;
    DocCore(doc).SetMode(mfSelectionKept, false);
  }
  DocSelection(doc).SelectionChanged();
  GetMainWindowService().MarkUiDirty();
  DocView(doc).Repaint();
}
