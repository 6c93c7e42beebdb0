// The outline behind the Headings pane: the headings of a document's main
// text in order, which of them are listed at the levels shown, the current
// heading, and the edits of the outline (levels, moves of heading blocks,
// the fragment of the headings with or without their body, the outline as
// text).  The folded and selected marks live on the paragraphs and last as
// long as the document is open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TDoc;
class TPar;
class TCompoundFragment;

// Paragraph flags of the map (never saved).
constexpr uint32_t pfMapCollapsed = 0x10000, pfMapSelected = 0x20000;
// Outline level 9 is body text.
constexpr int32_t BodyTextLevel = 9;

struct TDocMapItem {
  std::u16string Text;  // list number and text, or "_textless heading_"
  int32_t Par = 0;
  TPar* Paragraph = nullptr;
  int32_t Level = 0;    // 0-8
  TRect TextRect{};     // from the last layout, map content coordinates
  int32_t DragLevel = 0;
};

class TDocMapItems {
 public:
  // The document the list was built of.  The marks are read only from
  // paragraphs still at their place in it; a stale item has none.
  TDoc* Doc = nullptr;
  std::vector<TDocMapItem> Items;
  int32_t Current = -1;
  int32_t HorzPos = 0;
  int32_t TopRow = 0;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  bool Collapsed(int32_t i) const;
  bool Selected(int32_t i) const;
  void SetCollapsed(int32_t i, bool on);
  void SetSelected(int32_t i, bool on);
  int32_t SelectedCount() const;
  void ClearSelection();
};

// The deepest level shown (0-8, 8 all).
int32_t DocMapLevels();

// The headings of the main text (outline level 0-8), in order.
TDocMapItems BuildHeadingItems(TDoc& doc);
// Same count, and every item the same paragraph index, level and text.
bool SameHeadings(const TDocMapItems& a, const TDocMapItems& b);
// The item of the heading the paragraph belongs to at the levels shown: the
// last shown heading at or above it (the first heading also while the
// paragraph lies above it); -1 for an empty list.
int32_t FindCurrentHeading(const TDocMapItems& list, int32_t par, int32_t levels);
// The main-text paragraph the caret stands for: the caret's own, the main
// text's caret kept while a header or footer is edited, or the paragraph of
// a note's reference while the caret is in the note.
int32_t MainTextParOfCaret(TDoc& doc);
// The outermost folded ancestor of an item (the item itself when none).
int32_t OutermostFoldedAncestor(const TDocMapItems& list, int32_t index);
// The listed items in order: shown levels, folded branches left out.
std::vector<int32_t> ComputeVisibleRows(const TDocMapItems& list, int32_t levels);
// True when some following item of the branch has a shown level (the item
// gets a fold box).
bool HasShownChildren(const TDocMapItems& list, int32_t index, int32_t levels);
// The selected items in order, a selected folded item followed by its
// hidden descendants.
std::vector<int32_t> OperationItems(const TDocMapItems& list, int32_t levels);

// One past the last paragraph of a heading's block: the paragraphs up to
// the next heading the map lists (outline level at or below the shown
// levels, or a built-in heading style), at most to the main text's end.
int32_t HeadingBlockEnd(TDoc& doc, int32_t par, int32_t levels);

// Every operation item stays within 0..levels after adding delta.
bool CanChangeHeadingLevels(const TDocMapItems& list, const std::vector<int32_t>& items, int32_t delta,
                            int32_t levels);
// Sets the operation items' paragraphs to new levels as one undo step of
// the name given: each its level plus delta, or every one to level when
// delta is absent.  False when nothing changed.
bool SetHeadingLevels(TDoc& doc, const std::vector<std::pair<int32_t, int32_t>>& parLevels, uint8_t nameIndex);
// Paragraphs first to last get the outline level (9 body text) as one undo
// step of the name given: through their heading styles where they have
// them, else as direct formatting.  False when nothing changed.
bool SetParagraphOutlineLevel(TDoc& doc, int32_t first, int32_t last, int32_t level, uint8_t nameIndex);
// Moves the items' blocks before the target paragraph (a main-text
// paragraph index, or one past the main text's end) as one "Drag & Drop"
// step; blocks that contain the target stay.  The caret goes to the first
// moved paragraph.  False when no block moved.
bool MoveHeadingBlocks(TDoc& doc, const std::vector<int32_t>& headingPars, int32_t target, int32_t levels);
// The whole paragraphs of the items, with their body when asked; an
// acquired fragment (ReleaseFragment), normalised.
TCompoundFragment* HeadingFragment(TDoc& doc, const std::vector<int32_t>& headingPars, bool withBody,
                                   int32_t levels);
// The listed rows as text: tabs by level, CR LF between rows; without rows
// "<No heading in document>".
std::u16string OutlineAsText(const TDocMapItems& list, const std::vector<int32_t>& rows);
