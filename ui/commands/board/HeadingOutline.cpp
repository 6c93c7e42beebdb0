/*
 * Turns the main text's paragraphs below body-text level into a flat list of headings, answers
 * questions about that list, and edits the document's outline. The list is a snapshot: each item
 * keeps a paragraph index and pointer, and the tree is read from the levels alone, an item's
 * descendants being the deeper items that directly follow it. Folded and selected marks are flags
 * on the paragraphs, so they carry over when the list is built again. The level changes and block
 * moves run through RunAsOneStep, which ties them to one undo operation; after such a change the
 * list has to be rebuilt before its indexes are used.
 */
#include "ui/commands/board/HeadingOutline.h"

#include <algorithm>
#include <memory>

#include "document/editing/contents/Contents.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"

namespace {

// The operation name of a drag in the map.
constexpr uint8_t opnDragDrop = 21;

// A stored level outside 0 to 9 counts as body text, so -1 and 12 both give 9 and callers can
// compare levels without checking them.
int32_t ParLevel(TDoc& doc, int32_t par) {
  const int32_t level = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppOutlineLevel);
  return level < 0 || level > BodyTextLevel ? BodyTextLevel : level;
}

// The style index is checked against the style table first; a paragraph without a valid style
// counts as having no heading style.
bool HasBuiltInHeadingStyle(TDoc& doc, int32_t par) {
  const int32_t style = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle);
  if (!DocFormats(doc).Styles || style < 0 || style >= DocFormats(doc).Styles->Count()) return false;
  return DocFormats(doc).Styles->Style(style)->IsHeading();
}

// A change of the document as one undo step with the post-edit work; the
// step is dropped when the steps recorded nothing.
template <typename F>
bool RunAsOneStep(TDoc& doc, uint8_t nameIndex, F&& steps) {
  // These modes stay on while the steps and the post-edit work run. finish clears them on both
  // ways out, the normal return and the exception, so every new exit has to call it too.
  DocCore(doc).SetMode(mfOperationRunning, true);
  DocCore(doc).SetMode(mfNoRepaint, true);
  // From here on the operation has to end up in exactly one place: handed to CommitOperation when
  // it recorded something, deleted here when it is empty.
  TOperation* operation = DocUndo(doc).BeginOperation(nameIndex);
  auto finish = [&] {
    DocCore(doc).SetMode(mfOperationRunning, false);
    DocCore(doc).SetMode(mfPaintSkipped, false);
    DocCore(doc).SetMode(mfNoRepaint, false);
  };
  try {
    steps();
  } catch (...) {
    if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
    // There is no rollback on an exception. What the steps had recorded is committed, so the part
    // of the change already made can still be undone.
    if (operation->Count() > 0)
      DocUndo(doc).CommitOperation(operation);
    else
      delete operation;
    if (DocState(doc).PostActions) DocState(doc).PostActions->Reset();
    finish();
    throw;
  }
  if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
  // The count is read before the operation is handed over, because the return value is needed
  // after the pointer should no longer be used.
  const bool recorded = operation->Count() > 0;
  if (recorded) {
    // The post-edit work runs before the commit and while the modes above are still on. A document
    // without a window skips it.
    if (DocState(doc).Window) DocState(doc).ApplyPostActions();
    DocUndo(doc).CommitOperation(operation);
  } else {
    delete operation;
    if (DocState(doc).PostActions) DocState(doc).PostActions->Reset();
  }
  finish();
  return recorded;
}

}  // namespace

bool SetParagraphOutlineLevel(TDoc& doc, int32_t first, int32_t last, int32_t level, uint8_t nameIndex) {
  // Bad arguments are refused before an operation is begun. Level 9 is allowed and turns the
  // paragraphs into body text.
  if (first > last || level < 0 || level > BodyTextLevel) return false;
  return RunAsOneStep(doc, nameIndex, [&] {
    // All paragraphs are noted as changed before the first level is touched.
    for (int32_t p = first; p <= last; ++p) NoteParsChanged(doc, p);
    SetOutlineLevel(doc, first, last, level);
    DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
  });
}

namespace {
// The item's paragraph when it still stands at its index.
TPar* LivePar(const TDocMapItems& list, int32_t i) {
  // The index into the list is not checked here; callers pass 0 to Count() - 1.
  const TDocMapItem& item = list.Items[static_cast<size_t>(i)];
  if (!list.Doc || item.Par < 0 || item.Par >= DocCore(*list.Doc).ParCount()) return nullptr;
  TPar* p = DocCore(*list.Doc).GetPar(item.Par);
  // Only the pointers are compared, and the stored one is not dereferenced, so an item whose
  // paragraph has since been deleted does no harm. If an item was built for paragraph 12 and a
  // paragraph is inserted above it, index 12 holds another object and the result is null.
  return p == item.Paragraph ? p : nullptr;
}
}  // namespace

bool TDocMapItems::Collapsed(int32_t i) const {
  const TPar* p = LivePar(*this, i);
  return p && (p->Flags & pfMapCollapsed);
}

bool TDocMapItems::Selected(int32_t i) const {
  const TPar* p = LivePar(*this, i);
  return p && (p->Flags & pfMapSelected);
}

void TDocMapItems::SetCollapsed(int32_t i, bool on) {
  // A stale item is left alone. The mark goes straight onto the paragraph, so every list built of
  // the same document sees it.
  if (TPar* p = LivePar(*this, i)) p->Flags = on ? p->Flags | pfMapCollapsed : p->Flags & ~pfMapCollapsed;
}

void TDocMapItems::SetSelected(int32_t i, bool on) {
  if (TPar* p = LivePar(*this, i)) p->Flags = on ? p->Flags | pfMapSelected : p->Flags & ~pfMapSelected;
}

int32_t TDocMapItems::SelectedCount() const {
  int32_t n = 0;
  // Stale items count as not selected.
  for (int32_t i = 0; i < Count(); ++i) n += Selected(i) ? 1 : 0;
  return n;
}

void TDocMapItems::ClearSelection() {
  for (int32_t i = 0; i < Count(); ++i) SetSelected(i, false);
}

int32_t DocMapLevels() { return std::clamp(ViewOptions.DocMapLvls, 0, 8); }

TDocMapItems BuildHeadingItems(TDoc& doc) {
  TDocMapItems list;
  list.Doc = &doc;
  const int32_t start = DocCore(doc).GetStoryStart(stMain), end = DocCore(doc).GetStoryEnd(stMain);
  for (int32_t p = start; p <= end && p < DocCore(doc).ParCount(); ++p) {
    const int32_t level = ParLevel(doc, p);
    if (level >= BodyTextLevel) continue;
    TDocMapItem item;
    DocText(doc).GetParTextWithListLabel(p, item.Text);
    // A heading without text gets a placeholder, which then also appears in OutlineAsText and
    // takes part in SameHeadings.
    if (item.Text.empty()) item.Text = Utf8ToUtf16(Txt(txtTextlessHeading));
    item.Par = p;
    // The pointer is kept beside the index so that LivePar can tell later whether the item is
    // still valid.
    item.Paragraph = DocCore(doc).GetPar(p);
    item.Level = level;
    item.DragLevel = level;
    list.Items.push_back(std::move(item));
  }
  return list;
}

bool SameHeadings(const TDocMapItems& a, const TDocMapItems& b) {
  if (a.Count() != b.Count()) return false;
  for (size_t i = 0; i < a.Items.size(); ++i) {
    const TDocMapItem &x = a.Items[i], &y = b.Items[i];
    // The paragraph objects are compared as well. Folded and selected marks are not, so lists that
    // differ only in those count as the same.
    if (x.Par != y.Par || x.Level != y.Level || x.Paragraph != y.Paragraph || x.Text != y.Text) return false;
  }
  return true;
}

int32_t FindCurrentHeading(const TDocMapItems& list, int32_t par, int32_t levels) {
  if (list.Items.empty()) return -1;
  // Item 0 is taken even when it lies below the paragraph, but only if its level is shown. The
  // loop relies on the items being in paragraph order. With headings at paragraphs 3, 10 and 20,
  // levels 0, 2 and 0, and levels = 1, paragraph 12 gives item 0: item 1 is too deep and item 2
  // ends the loop.
  int32_t result = list.Items[0].Level <= levels ? 0 : -1;
  for (int32_t i = 1; i < list.Count() && list.Items[static_cast<size_t>(i)].Par <= par; ++i)
    if (list.Items[static_cast<size_t>(i)].Level <= levels) result = i;
  return result;
}

int32_t OutermostFoldedAncestor(const TDocMapItems& list, int32_t index) {
  if (index < 0 || index >= list.Count()) return index;
  int32_t result = index;
  // The deepest level an ancestor can still have. For levels 0, 1, 2, 2 and index 3 it starts at
  // 1: item 2 is a sibling and skipped, item 1 is the parent and lowers it to 0, then item 0
  // matches. If items 0 and 1 are both folded, the later find wins and the result is 0.
  int32_t sought = list.Items[static_cast<size_t>(index)].Level - 1;
  for (int32_t i = index - 1; i >= 0 && sought >= 0; --i) {
    const int32_t level = list.Items[static_cast<size_t>(i)].Level;
    if (level > sought) continue;
    if (list.Collapsed(i)) result = i;
    sought = level - 1;
  }
  return result;
}

std::vector<int32_t> ComputeVisibleRows(const TDocMapItems& list, int32_t levels) {
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < list.Count();) {
    const int32_t level = list.Items[static_cast<size_t>(i)].Level;
    // The fold mark of an item too deep to be shown can be ignored, since its descendants are
    // deeper still and drop out by the same test.
    if (level > levels) {
      ++i;
      continue;
    }
    rows.push_back(i);
    ++i;
    // i already stands behind the row just added, hence i - 1. For levels 0, 1, 2, 1, 0 with item
    // 1 folded and all levels shown, the rows are 0, 1, 3, 4.
    if (list.Collapsed(i - 1))
      while (i < list.Count() && list.Items[static_cast<size_t>(i)].Level > level) ++i;
  }
  return rows;
}

bool HasShownChildren(const TDocMapItems& list, int32_t index, int32_t levels) {
  const int32_t level = list.Items[static_cast<size_t>(index)].Level;
  // The whole branch is searched, because a deep item may come before a shown one: with levels 0,
  // 3, 1 and levels = 2, item 1 is too deep but item 2 gives true.
  for (int32_t i = index + 1; i < list.Count() && list.Items[static_cast<size_t>(i)].Level > level; ++i)
    if (list.Items[static_cast<size_t>(i)].Level <= levels) return true;
  return false;
}

std::vector<int32_t> OperationItems(const TDocMapItems& list, int32_t levels) {
  (void)levels;
  std::vector<int32_t> items;
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (!list.Selected(i)) continue;
    items.push_back(i);
    if (!list.Collapsed(i)) continue;
    const int32_t level = list.Items[static_cast<size_t>(i)].Level;
    int32_t j = i + 1;
    for (; j < list.Count() && list.Items[static_cast<size_t>(j)].Level > level; ++j) items.push_back(j);
    // The loop's ++i then goes on at j, so a descendant that is selected itself is not added
    // twice. If item 2 is folded over 3 and 4, j ends at 5 and i becomes 4.
    i = j - 1;
  }
  return items;
}

int32_t HeadingBlockEnd(TDoc& doc, int32_t par, int32_t levels) {
  const int32_t end = DocCore(doc).GetStoryEnd(stMain);
  // A heading deeper than the shown levels stays in the block unless it has a built-in heading
  // style.
  int32_t p = par + 1;
  while (p <= end && ParLevel(doc, p) > levels && !HasBuiltInHeadingStyle(doc, p)) ++p;
  return p;
}

bool CanChangeHeadingLevels(const TDocMapItems& list, const std::vector<int32_t>& items, int32_t delta,
                            int32_t levels) {
  if (items.empty()) return false;
  for (int32_t i : items) {
    // One item out of range refuses the whole change: with levels = 8 and delta = 1, an item at
    // level 8 would reach 9, which is body text.
    const int32_t level = list.Items[static_cast<size_t>(i)].Level + delta;
    if (level < 0 || level > levels) return false;
  }
  return true;
}

bool SetHeadingLevels(TDoc& doc, const std::vector<std::pair<int32_t, int32_t>>& parLevels, uint8_t nameIndex) {
  if (parLevels.empty()) return false;
  return RunAsOneStep(doc, nameIndex, [&] {
    for (const auto& [par, level] : parLevels) {
      // Paragraphs already at their level are skipped; if that holds for all of them nothing is
      // recorded and the result is false.
      if (par < 0 || par >= DocCore(doc).ParCount() || ParLevel(doc, par) == level) continue;
      NoteParsChanged(doc, par);
      SetOutlineLevel(doc, par, par, level);
    }
    DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
  });
}

bool MoveHeadingBlocks(TDoc& doc, const std::vector<int32_t>& headingPars, int32_t target, int32_t levels) {
  if (headingPars.empty() || DocState(doc).CheckReadOnly()) return false;
  // The blocks in document order, as paragraph objects so that earlier
  // moves do not disturb the later ones.
  std::vector<int32_t> pars(headingPars);
  // The overlap test below looks only at the last block added, which works only in ascending
  // order.
  std::sort(pars.begin(), pars.end());
  pars.erase(std::unique(pars.begin(), pars.end()), pars.end());
  struct TBlock {
    TPar* First;
    int32_t Length;
  };
  std::vector<TBlock> blocks;
  for (int32_t p : pars) {
    const int32_t length = HeadingBlockEnd(doc, p, levels) - p;
    // A selected heading inside an earlier block goes with that block.
    if (!blocks.empty()) {
      const int32_t prevStart = blocks.back().First->GetIndex();
      // A block starting at 4 with length 5 covers 4 to 8, so a heading at 6 is dropped and one at
      // 9 starts its own block.
      if (p < prevStart + blocks.back().Length) continue;
    }
    blocks.push_back({DocCore(doc).GetPar(p), length});
  }
  const int32_t storyEnd = DocCore(doc).GetStoryEnd(stMain) + 1;
  // Null stands for the end of the main text. The target is held as an object too, because its
  // index shifts with each move.
  TPar* targetPar = target < storyEnd ? DocCore(doc).GetPar(target) : nullptr;
  TPar* firstMoved = nullptr;
  const bool moved = RunAsOneStep(doc, opnDragDrop, [&] {
    for (const TBlock& block : blocks) {
      // Both indexes are read afresh for every block. As each block is put directly before the
      // same target, the blocks keep their order.
      const int32_t start = block.First->GetIndex();
      const int32_t to = targetPar ? targetPar->GetIndex() : DocCore(doc).GetStoryEnd(stMain) + 1;
      // Both ends count: with start 4 and length 3, a target of 4 to 7 leaves the block where it
      // is, since 7 is already the place right behind it.
      if (to >= start && to <= start + block.Length) {
        // The target lies on the block: the following blocks go after it.
        const int32_t after = start + block.Length;
        targetPar = after <= DocCore(doc).GetStoryEnd(stMain) ? DocCore(doc).GetPar(after) : nullptr;
        continue;
      }
      // The smaller index is the first paragraph whose place changes, whether the block moves up
      // or down.
      NoteParsChanged(doc, std::min(start, to));
      DocText(doc).MovePars(start, start + block.Length - 1, to);
      if (!firstMoved) firstMoved = block.First;
    }
    const int32_t last = DocCore(doc).GetStoryEnd(stMain);
    if (firstMoved && DocCore(doc).GetPar(last)->GetEndingSection()) {
      // The text never ends with a section break: an empty paragraph
      // follows it.
      std::unique_ptr<TMemory> text(NewMemory());
      AppendFormatCode(*text, icSpecialChar, chParMark);
      AppendParBreakWithFormat(*text, DocCore(doc).GetPar(last)->Format);
      (new TInsDelOperation(doc, stMain, MakePos(last + 1, 0), *text))->ExecuteAndRecord();
    }
    if (firstMoved) {
      DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
      // List numbers follow the order of the paragraphs, so a move makes them stale.
      DocCore(doc).SetMode(mfListLabelsStale, true);
      // The index is read only now, after all moves, when it is final.
      const TTextPos at = MakePos(firstMoved->GetIndex(), 0);
      ClearEditSelection(doc);
      SetEditCaret(doc, at);
      // This has to happen inside the steps, because RunAsOneStep applies the post actions as soon
      // as they return.
      DocState(doc).SaveSelectionToPostActions();
    }
  });
  return moved;
}

TCompoundFragment* HeadingFragment(TDoc& doc, const std::vector<int32_t>& headingPars, bool withBody,
                                   int32_t levels) {
  TCompoundFragment* fragment = AcquireFragment();
  fragment->Reset();
  const int32_t end = DocCore(doc).GetStoryEnd(stMain);
  for (int32_t p : headingPars) {
    const int32_t last = (withBody ? HeadingBlockEnd(doc, p, levels) : p + 1) - 1;
    // The range runs to the start of the next paragraph and so takes in the last paragraph mark.
    // At the end of the main text that position would lie in the next story, so the range stops at
    // the paragraph's own end.
    if (last < end)
      fragment->Add(p, 0, last + 1, 0);
    else {
      const TTextPos e = DocText(doc).GetParEndPos(last);
      fragment->Add(p, 0, e.Par, e.Offset);
    }
  }
  fragment->Normalize();
  return fragment;
}

std::u16string OutlineAsText(const TDocMapItems& list, const std::vector<int32_t>& rows) {
  if (rows.empty()) return Utf8ToUtf16(Txt(txtNoHeadingInDocument));
  std::u16string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TDocMapItem& item = list.Items[static_cast<size_t>(rows[r])];
    // Breaks stand only between rows, so the text has none at its end.
    if (r > 0) text += u"\r\n";
    text.append(static_cast<size_t>(std::max(0, item.Level)), u'\t');
    text += item.Text;
  }
  return text;
}

int32_t MainTextParOfCaret(TDoc& doc) {
  TCaretPos caret = DocSelection(doc).Caret;
  // In a header or footer: where the main text's caret was when the
  // editing began.
  if (DocSections(doc).EditedHeaderFooter && DocSections(doc).HeaderFooterSession)
    caret = DocSections(doc).HeaderFooterSession->SavedCaret;
  // In a note: the paragraph of the note's reference.
  const int32_t mainEnd = DocCore(doc).GetStoryEnd(stMain);
  if (caret.Pos.Par > mainEnd && caret.Pos.Par <= DocCore(doc).GetStoryEnd(stEndnotes)) {
    // If no note body or link is found, the caret stays past the main text and the clamp below
    // gives the last main paragraph.
    TField* body = DocFields(doc).FindFieldOfKindAt(caret.Pos, fkNoteBody);
    if (body && body->Link) {
      TTextRange reference{};
      DocFields(doc).GetFieldRange(body->Link, reference);
      caret.Pos = reference.Start.Pos;
    }
  }
  return std::clamp(caret.Pos.Par, 0, std::max(0, mainEnd));
}
