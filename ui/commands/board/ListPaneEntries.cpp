/*
 * Finds the lists a document uses and the paragraphs of one list, and remembers per document what
 * the pane had highlighted and scrolled to. A scan by CollectPaneLists is copied by
 * CopyPaneEntries, and PaneEntriesUnchanged holds a later scan against that copy to tell whether
 * the rows must be rebuilt. SelectListInDocument turns a list into paragraph ranges and those into
 * the selection. The remembered state is shared by all callers and stores a handle, which is
 * resolved and checked against the document at each read.
 */
#include "ui/commands/board/ListPaneEntries.h"

#include <algorithm>
#include <map>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/board/PaneSelection.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// A record may exist for the top row alone, in which case List stays 0 and no list is highlighted.
struct TRemembered {
  uint32_t List = 0;  // handle
  int32_t Top = 0;
};

// Built at the first call and kept until the program ends, so it outlives the pane and a reopened
// pane finds its old state.
std::map<int32_t, TRemembered>& Remembered() {
  static std::map<int32_t, TRemembered> remembered;
  return remembered;
}

// An undefined property and a handle of 0 both mean no list. The result may belong to no
// definition of the document, so callers check that themselves.
TAutoList* ListOfFormat(const TParFormat& format) {
  const int32_t handle = ParFormatGetProp(format, ppList);
  if (handle == UndefinedProp || handle == 0) return nullptr;
  return TAutoList::FromHandle(static_cast<uint32_t>(handle));
}

// The style a paragraph format names, nil when it names none of the
// document's.
const TStyle* StyleOfFormat(const TDoc& doc, const TParFormat& format) {
  const int32_t style = ParFormatGetProp(format, ppStyle);
  if (!DocFormats(doc).Styles || !DocFormats(doc).Styles->IsValidIndex(style)) return nullptr;
  return DocFormats(doc).Styles->Style(style);
}

// The pointer leads into the vector and is valid until the next push_back.
TListPaneEntry* FindEntry(std::vector<TListPaneEntry>& entries, const TAutoList* list) {
  for (TListPaneEntry& e : entries)
    if (e.List == list) return &e;
  return nullptr;
}

}  // namespace

// A filter outside 0 to 2, such as lmfAll (3), passes each list; filter 1 passes those whose kind
// is 1.
bool ListPassesFilter(const TAutoList& list, int32_t filter) {
  return filter < lmfBulleted || filter > lmfOutline || list.GetKind() == filter;
}

// Paragraphs are scanned first and styles second, and a list met again only gains usage marks.
// With paragraphs in lists A, B, A and a style carrying C, the entries are A, B, C. If the first A
// paragraph is direct and the second has a style with a list, A ends with usage 1 | 2 = 3.
std::vector<TListPaneEntry> CollectPaneLists(TDoc& doc, int32_t filter) {
  std::vector<TListPaneEntry> entries;
  // A list counts only while it is one of the document's definitions.
  auto ours = [&](const TAutoList* list) { return list && DocLists(doc).IndexOfAutoList(list) >= 0; };
  const int32_t count = DocCore(doc).ParCount();
  for (int32_t p = 0; p < count; ++p) {
    const TPar* par = DocCore(doc).GetPar(p);
    if (!par) continue;
    TAutoList* list = ListOfFormat(par->Format);
    if (!ours(list) || !ListPassesFilter(*list, filter)) continue;
    TListPaneEntry* entry = FindEntry(entries, list);
    if (!entry) {
      entries.push_back(TListPaneEntry{list, 0, -1});
      // Fetched again because push_back may have moved the entries.
      entry = &entries.back();
    }
    const TStyle* style = StyleOfFormat(doc, par->Format);
    if (style && ListOfFormat(style->ParFormat)) {
      entry->Usage |= luThroughStyle;
      // The first style met stays, so in this pass the order of the paragraphs decides and not the
      // style index.
      if (entry->Style < 0) entry->Style = ParFormatGetProp(par->Format, ppStyle);
    } else {
      entry->Usage |= luDirect;
    }
  }
  // Lists of styles, also those no paragraph uses.
  for (int32_t s = 0; DocFormats(doc).Styles && s < DocFormats(doc).Styles->Count(); ++s) {
    TAutoList* list = ListOfFormat(DocFormats(doc).Styles->Style(s)->ParFormat);
    if (!ours(list) || !ListPassesFilter(*list, filter)) continue;
    TListPaneEntry* entry = FindEntry(entries, list);
    if (!entry) {
      entries.push_back(TListPaneEntry{list, 0, -1});
      entry = &entries.back();
    }
    // Also marks lists found in the first pass: one that paragraphs use directly and a style
    // carries gets both marks.
    entry->Usage |= luThroughStyle;
    if (entry->Style < 0) entry->Style = s;
  }
  return entries;
}

// Defined here, where TAutoList is complete: the header only declares it, and destroying the
// unique_ptr needs the full type.
TListPaneShown::TListPaneShown() = default;
TListPaneShown::TListPaneShown(TListPaneShown&&) noexcept = default;
TListPaneShown& TListPaneShown::operator=(TListPaneShown&&) noexcept = default;
TListPaneShown::~TListPaneShown() = default;

// Each list is cloned because it may be edited in place, which the pointer alone would not reveal.
// Entries must have a list, as those of CollectPaneLists do.
std::vector<TListPaneShown> CopyPaneEntries(const std::vector<TListPaneEntry>& entries) {
  std::vector<TListPaneShown> shown;
  shown.reserve(entries.size());
  for (const TListPaneEntry& e : entries) {
    TListPaneShown s;
    s.List = e.List;
    s.Copy = CloneAutoList(*e.List);
    s.Usage = e.Usage;
    s.Style = e.Style;
    shown.push_back(std::move(s));
  }
  return shown;
}

bool PaneEntriesUnchanged(const std::vector<TListPaneShown>& shown, const std::vector<TListPaneEntry>& entries) {
  if (shown.size() != entries.size()) return false;
  for (size_t i = 0; i < shown.size(); ++i) {
    const TListPaneShown& s = shown[i];
    const TListPaneEntry& e = entries[i];
    // The shown pointer is compared but not read, since its list may be gone by now. Contents are
    // compared afterwards, between the copy and the freshly collected list.
    if (s.List != e.List || s.Usage != e.Usage || s.Style != e.Style || !s.Copy) return false;
    if (!AutoListsEqual(*s.Copy, *e.List, 0)) return false;
  }
  return true;
}

bool CollectListParagraphs(TDoc& doc, const TAutoList* list, TCompoundFragment& fragment) {
  fragment.SetCount(0);
  if (!list) return false;
  // Ends just before the headers and footers: if their story starts at paragraph 120, the last one
  // looked at is 119.
  int32_t first = 0, last = DocCore(doc).StoryStart(stHeadersFooters) - 1;
  if (DocSections(doc).EditedHeaderFooter) {
    TTextRange edited;
    if (!DocText(doc).GetHeaderFooterRange(edited)) return false;
    first = edited.Start.Pos.Par;
    last = edited.End.Pos.Par;
  }
  last = std::min(last, DocCore(doc).ParCount() - 1);
  for (int32_t p = std::max(0, first); p <= last; ++p) {
    if (DocLists(doc).GetParList(p) != list) continue;
    int32_t end = DocCore(doc).GetParLength(p);
    // True for the last paragraph of a cell that is not the row's end.
    if (DocTables(doc).IsTablePar(p) && !DocTables(doc).IsRowEndPar(p) && DocTables(doc).GetCellEndPar(p) == p) {
      // The cell's end mark would make the selection the whole cell.
      bool others = false;
      for (int32_t q = DocTables(doc).GetCellStartPar(p); q < p && !others; ++q) {
        const TAutoList* other = DocLists(doc).GetParList(q);
        // Paragraphs without a list do not count, so a cell holding this list and plain text keeps
        // its full range.
        others = other && other != list;
      }
      // A length of 12 gives a range ending at 11, and a length of 0 stays 0.
      if (others) end = std::max(0, end - 1);
    }
    fragment.Add(p, 0, p, end);
  }
  return fragment.Count() > 0;
}

bool SelectListInDocument(TDoc& doc, const TAutoList* list) {
  // The fragment is borrowed and must be released on both ways out.
  TCompoundFragment* ranges = AcquireFragment();
  const bool found = CollectListParagraphs(doc, list, *ranges);
  if (!found) {
    ReleaseFragment(ranges);
    InfoMsg(Txt(txtLstPaneNoParagraphs));
    return false;
  }
  SelectRangesFromPane(doc, *ranges);
  ReleaseFragment(ranges);
  GetMainWindowService().MarkUiDirty();
  return true;
}

TAutoList* RememberedPaneList(const TDoc& doc) {
  const auto it = Remembered().find(DocState(doc).Serial);
  if (it == Remembered().end() || it->second.List == 0) return nullptr;
  TAutoList* list = TAutoList::FromHandle(it->second.List);
  // The handle may still resolve to a list the document has dropped, so membership is tested as
  // well.
  return list && DocLists(doc).IndexOfAutoList(list) >= 0 ? list : nullptr;
}

// A null list stores 0 and leaves the remembered top row as it is.
void RememberPaneList(const TDoc& doc, const TAutoList* list) {
  Remembered()[DocState(doc).Serial].List = list ? list->Handle() : 0;
}

int32_t RememberedPaneTop(const TDoc& doc) {
  const auto it = Remembered().find(DocState(doc).Serial);
  return it == Remembered().end() ? 0 : it->second.Top;
}

void RememberPaneTop(const TDoc& doc, int32_t top) { Remembered()[DocState(doc).Serial].Top = std::max(0, top); }

// An empty list of serials forgets everything.
void ForgetPaneListsExcept(const std::vector<int32_t>& serials) {
  std::erase_if(Remembered(), [&](const auto& entry) {
    return std::find(serials.begin(), serials.end(), entry.first) == serials.end();
  });
}
