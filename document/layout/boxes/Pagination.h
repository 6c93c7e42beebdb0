// Pagination: the document's paragraphs flow into page trees, page by page
// and only as far as somebody asks.  Each page gets its size from its
// section, its header and footer, one section body per section on it (a
// continuous section break puts the next body on the same page), a column
// frame per column with its main-text area, and balanced columns where a
// section of several columns ends on the page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TDoc;
class TField;
class TLine;
class TPage;
class TPar;
class TSection;
struct TParSnapshot;

// The page list of a document (TDoc::PageList): owns the pages.
class TPageList {
 public:
  TPageList() = default;
  ~TPageList();
  TPageList(const TPageList&) = delete;
  TPageList& operator=(const TPageList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FPages.size()); }
  TPage* Page(int32_t i) const { return FPages[static_cast<size_t>(i)]; }
  void Append(TPage* page);
  // Releases the pages from index on (to the pools).
  void ReleaseFrom(int32_t index);

  // Nothing remains to place.
  bool Complete = false;

 private:
  std::vector<TPage*> FPages;
};

// Heights of the pages of the two draft views, twips.
constexpr int32_t DraftPageHeight = 126720;
constexpr int32_t DraftPageHeightWithShapes = 31680;

int32_t GetPageCount(TDoc& doc);
// Page n, nil outside the pages built.
TPage* GetPage(TDoc& doc, int32_t n);
// Releases the pages from fromPage on (never beyond the page count) and
// builds pages until the main text is placed or the page count exceeds
// toPage.
void Paginate(TDoc& doc, int32_t fromPage, int32_t toPage);
// Builds the remaining pages.
void PaginateAll(TDoc& doc);
bool IsPaginationComplete(TDoc& doc);
// Frees every paragraph's lines and every page.
void DiscardLayout(TDoc& doc);
// The last main-text line placed on the pages, nil when none is.
TLine* FindLastPlacedLine(TDoc& doc);
// The hidden paragraphs of the collapsed heading range that begins at the
// paragraph, first and last; (-1, -1) when none begins there.
std::pair<int32_t, int32_t> CollapsedRangeAt(TDoc& doc, int32_t par);
// The last paragraph that the line places: its own, or, when it ends its
// paragraph and a collapsed range follows, the range's last paragraph.
int32_t LastPlacedPar(TDoc& doc, const TLine& line);
// The index of the page that holds a placed line; -1 when it is on none.
int32_t PageOfLine(const TLine& line);
// The page that holds the first placed line of a paragraph; -1 when none.
int32_t PageOfPar(TDoc& doc, int32_t par);
// The first page that lists a line its paragraph no longer holds (a line
// given back, or taken again by another paragraph, since the page was laid
// out); -1 when every page holds only the document's own lines.
int32_t FirstPageWithStaleLine(TDoc& doc);

// Re-breaking an edited paragraph whose lines still hold their places (the
// text changed, the lines not yet freed).  It may keep its places when it
// wraps around no shape, has no drop cap, no page or column break and no
// note reference, and all its lines were broken for one width with none
// joined to a neighbour or holding a section mark.
bool CanRelayoutInPlace(const TPar& par);
// Breaks the paragraph again for the width of its first line's box.  When
// the line count and every line's height stay (and no line holds a scaled
// shape), each new line takes its old line's place in the page trees and
// the answer is true: no page needs laying out again.  Otherwise the new
// lines stay unplaced, and the pages from the paragraph's on must be
// paginated again.  False without breaking when the paragraph may not
// keep its places.
bool RelayoutPlacedPar(TDoc& doc, int32_t par);

// Endnotes at the end of each section: the endnotes whose references lie
// in the section, and in the sections before it that pass their endnotes
// on, join the page's pending endnotes.  A section that passes its own on
// collects nothing unless it is the last one.
void CollectSectionEndnotes(TPage& page, TSection& section);

// The steps of one page (print layout unless the document's view mode says
// otherwise).  LayoutPageBody: 0 the next section continues on this page,
// 1 the page is full or the text is done, 2 retry.
int LayoutPageBody(TPage& page);
int LayoutSectionBody(TPage& page, int32_t heightLimit);
void LayoutHeadersFooters(TPage& page);
// Lays the text of the page's header or footer container out again in its
// area (after an edit of that text, or to paint it).
void RelayoutHeaderFooter(TPage& page, TField* container);
// While a page other than the edited one lays out the header or footer
// container being edited, the container's paragraphs lend their state (the
// live lines that the edited page's boxes list, and their text with that
// page's field values) and get it back when this goes.
class TEditedContainerLent {
 public:
  TEditedContainerLent(TPage& page, TField* container);
  ~TEditedContainerLent();
  TEditedContainerLent(const TEditedContainerLent&) = delete;
  TEditedContainerLent& operator=(const TEditedContainerLent&) = delete;

 private:
  std::vector<TPar*> FPars;
  std::vector<TParSnapshot> FStates;
};
