// What the Lists pane of the Control Board shows and does, apart from its
// control: the document's lists that pass the pane's filter, each with how
// it is used (by paragraphs directly, through a paragraph style), the
// paragraphs that belong to a list and their selection, and the list the
// pane highlights for each document.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TAutoList;
class TCompoundFragment;
class TDoc;

// Filters of the pane ("LstManType"): one kind of list, or all kinds.
constexpr int32_t lmfBulleted = 0, lmfNumbered = 1, lmfOutline = 2, lmfAll = 3;
// Usage marks of an entry.
constexpr uint8_t luDirect = 1, luThroughStyle = 2;

struct TListPaneEntry {
  TAutoList* List = nullptr;
  uint8_t Usage = 0;
  // The first paragraph style that carries the list (-1 none).
  int32_t Style = -1;
};

// The list is of the kind the filter shows.
bool ListPassesFilter(const TAutoList& list, int32_t filter);

// The lists of the document that pass the filter, in the order met: those
// of the paragraphs of every story first, then those of paragraph styles
// that no paragraph uses.
std::vector<TListPaneEntry> CollectPaneLists(TDoc& doc, int32_t filter);

// What the pane last drew of one entry, to tell whether the document
// changed since: a copy of the list with its usage.
struct TListPaneShown {
  TListPaneShown();
  TListPaneShown(TListPaneShown&&) noexcept;
  TListPaneShown& operator=(TListPaneShown&&) noexcept;
  ~TListPaneShown();
  TAutoList* List = nullptr;
  std::unique_ptr<TAutoList> Copy;
  uint8_t Usage = 0;
  int32_t Style = -1;
};
std::vector<TListPaneShown> CopyPaneEntries(const std::vector<TListPaneEntry>& entries);
// The same lists in the same order, each still equal to its copy and used
// the same way.
bool PaneEntriesUnchanged(const std::vector<TListPaneShown>& shown, const std::vector<TListPaneEntry>& entries);

// The paragraphs of a list, one range each from the paragraph's start to
// its end: in the header or footer being edited, else in every story but
// the headers and footers.  A paragraph that ends a table cell stops one
// character early when the cell also holds paragraphs of other lists.
// True when a range was found; the fragment holds the ranges.
bool CollectListParagraphs(TDoc& doc, const TAutoList* list, TCompoundFragment& fragment);

// Selects the paragraphs of the list: with none, the user is told and
// nothing changes (false).  The caret goes to the start of the first one.
bool SelectListInDocument(TDoc& doc, const TAutoList* list);

// The list the pane highlights in a document (nil: none or gone) and its
// top entry; remembered by document serial and list handle, so that a
// closed document or a removed list is never read.
TAutoList* RememberedPaneList(const TDoc& doc);
void RememberPaneList(const TDoc& doc, const TAutoList* list);
int32_t RememberedPaneTop(const TDoc& doc);
void RememberPaneTop(const TDoc& doc, int32_t top);
// Forgets what is kept of documents not among the serials given.
void ForgetPaneListsExcept(const std::vector<int32_t>& serials);
