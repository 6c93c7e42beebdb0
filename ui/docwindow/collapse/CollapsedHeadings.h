// Collapsible headings: a heading of the main text marked collapsed hides
// the paragraphs under it, down to the next heading of the same or a higher
// level, from layout, painting, navigation and selection.  The window keeps
// the list of hidden ranges, derived from the marks and rebuilt only after a
// change marked it dirty (document mode flag mfCollapsedRangesDirty).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "document/layout/view/LayoutViewService.h"

class TDoc;
class TCompoundFragment;

using TCollapsedRanges = std::vector<std::pair<int32_t, int32_t>>;

// Paragraph i is a heading with deeper paragraphs after it that may be
// collapsed ("ColH" 2 switches collapsing off).
bool CanCollapseHeading(TDoc& doc, int32_t par);
// The heading shows a collapse button: it can be collapsed or is, and
// collapsing is not switched off ("ColH" 2).
bool ShowsCollapseButton(TDoc& doc, int32_t par);
// The side of the collapse button, pixels at 100 % interface scale; the
// button's area left of the heading's text (and list label) is twice that
// wide.
constexpr int32_t CollapseButtonSize = 9;

// The (first, last) hidden paragraph of every collapsed heading, in order,
// computed from the marks.
TCollapsedRanges ComputeCollapsedRanges(TDoc& doc);
// The ranges of a document with a window (rebuilt when dirty); none for a
// document without one.
const TCollapsedRanges& CollapsedRangesOf(TDoc& doc);
// Collapses or expands the heading paragraph as one undo step; the pages
// from it on are laid out again and the caret goes to the heading.
void ToggleCollapsedHeading(TDoc& doc, int32_t par);
// Collapses (or expands) every heading of the main text from paragraph
// first to last that is not so yet, as one undo step; the caret stays, or
// goes to the heading that now hides it.  False when no heading changed.
bool SetHeadingsCollapsed(TDoc& doc, bool collapse, int32_t first, int32_t last);
// Expands the headings whose hidden text the fragment touches (one undo
// step); true when any was expanded.
bool ExpandCollapsedFor(TDoc& doc, const TCompoundFragment& fragment);

// The layout's view service that also answers which paragraphs collapsed
// headings hide.
class TDocWindowViewService : public TLayoutViewService {
 public:
  bool IsParHidden(TDoc& doc, int32_t par) override;
  int32_t VisibleParIndex(TDoc& doc, int32_t par) override;
  TCollapsedRanges CollapsedRanges(TDoc& doc) override;
  // The collapse buttons of the document's window (CollapseButtons.cpp).
  void PaintWindowMarks(TDoc& doc, TCanvas& canvas) override;
  // Ends the editing of a header or footer (HeaderFooterClicks.cpp).
  void LeaveHeaderFooterEditing(TDoc& doc) override;
};
TDocWindowViewService& DocWindowViewService();
