/*
 * Shows the styles of the active document as a tree of based-on relations or as a list by name,
 * and lets the user highlight, fold and rebase them. Refresh builds nodes for all valid styles,
 * then rows for those outside folded branches; FRowNodes leads from a row to its node. FSerial
 * names the document the rows belong to, and methods that turn a row into a style compare it with
 * the active document first. Highlight and open branches are kept per document by internal name,
 * so they survive changes of the style indexes. The list box turns mouse and keys into calls on
 * the panel.
 */
#include "ui/commands/formatpanes/StylesPane.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/formats/Styles.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ListBoxEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "ui/commands/formatpanes/FormatSamples.h"
#include "ui/commands/formatpanes/StyleDialogs.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// The panel built last. The destructor clears it only if it still points to that panel, so
// destroying an older one does not lose a newer one.
TStylePanel* gPanel = nullptr;

// Sizes, pixels at 96 dpi.
constexpr int32_t kMargin = 4, kTitle = 20, kRow = 34, kCheck = 20, kRadio = 52;
// The indent of each level of the tree (the folding box's column); deeper
// levels indent no further.
constexpr int32_t kIndentStep = 14, kMaxIndentDepth = 8, kBox = 9;
// General "Flags": popup descriptions over the styles; the list, not the
// tree (shared with the Style dialog).
constexpr uint32_t gfStyleDescriptions = 0x800, gfStyleList = 0x10000;

// Compares one UTF-16 unit at a time after lower-casing, so the order depends on code values and
// not on the rules of a language.
bool LessIgnoringCase(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return LowerCaseChar16(x) < LowerCaseChar16(y); });
}

}  // namespace

TStylePanel* GetStylePanel() { return gPanel; }

// ---------------------------------------------------------------- rows

TStylePanelListBox::TStylePanelListBox(TStylePanel* panel) : TNonFlickListBox(panel), FPanel(panel) {}

std::string TStylePanelListBox::HintAt(int32_t x, int32_t y, TRect& bound) {
  if (!(GeneralOptions.Flags & gfStyleDescriptions) || FDragging) return {};
  const int32_t row = ItemAtPos(x, y);
  if (row < 0) return {};
  bound = ItemRect(row);
  return FPanel->DescribeRow(row);
}

void TStylePanelListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Reset at each press, because DblClick reads it to tell whether the last press hit a folding
  // box.
  FOnBox = false;
  const int32_t row = ItemAtPos(x, y);
  if (button == TMouseButton::mbLeft && row >= 0 && FPanel->OnFoldingBox(row, x)) {
    // The box folds or unfolds the branch; the highlight stays.
    FOnBox = true;
    // Calls the base control directly and passes over the list box, whose own handling would move
    // the highlight.
    TCustomControl::MouseDown(button, shift, x, y);
    FPanel->SetExpanded(FPanel->StyleOfRow(row), !FPanel->RowExpanded(row));
    return;
  }
  TNonFlickListBox::MouseDown(button, shift, x, y);
  // Only the left button arms a drag. Pressing below the last row stores -1, which keeps MouseMove
  // from starting one.
  FDragRow = button == TMouseButton::mbLeft ? row : -1;
  FDragStart = TPoint{x, y};
  FDragging = false;
}

void TStylePanelListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (FDragRow >= 0 && (shift & ssLeft) && FPanel->TreeView()) {
    // The drag begins once the pointer has moved further than the threshold in either direction.
    // With a threshold of 4, a move of 4 pixels is still a click and 5 starts the drag.
    if (!FDragging &&
        (std::abs(x - FDragStart.X) > UiMetrics.DragWidth || std::abs(y - FDragStart.Y) > UiMetrics.DragHeight)) {
      FDragging = true;
      FTracking = false;
    }
    if (FDragging) {
      TCustomControl::MouseMove(shift, x, y);
      const int32_t target = ItemAtPos(x, y);
      // The rows cannot change during a drag, because Refresh stops early while one runs. FDragRow
      // therefore still means the style that was pressed.
      const bool allowed = target >= 0 && FPanel->CanDrop(FPanel->StyleOfRow(FDragRow), FPanel->StyleOfRow(target));
      SetCursor(allowed ? TCursor::crDrag : TCursor::crNoDrop);
      return;
    }
  }
  TNonFlickListBox::MouseMove(shift, x, y);
}

void TStylePanelListBox::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TNonFlickListBox::MouseUp(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  const bool dropped = FDragging;
  // The dragged style is read before the drop, which rebuilds the rows and may give FDragRow
  // another meaning.
  const int32_t style = FPanel->StyleOfRow(FDragRow), target = ItemAtPos(x, y);
  // The flag is down during DropStyle so that its Refresh is not held back. It is then restored,
  // because EndDrag uses it to decide whether the cursor and the pane need attention.
  FDragging = false;
  if (dropped && target >= 0) (void)FPanel->DropStyle(style, FPanel->StyleOfRow(target));
  FDragging = dropped;
  EndDrag();
}

void TStylePanelListBox::EndDrag() {
  const bool was = FDragging;
  FDragRow = -1;
  FDragging = false;
  if (was) {
    SetCursor(TCursor::crDefault);
    // What changed while the drag held the refresh back shows now.
    FPanel->Refresh();
  }
}

void TStylePanelListBox::KeyDown(uint16_t& key, TShiftState shift) {
  const int32_t row = ItemIndex();
  // Folding keys work only in the tree and without Ctrl or Alt; other combinations go on to the
  // list box.
  if (FPanel->TreeView() && row >= 0 && row < Count() && !(shift & (ssCtrl | ssAlt))) {
    const int32_t style = FPanel->StyleOfRow(row);
    const bool branch = FPanel->RowHasBranch(row), open = FPanel->RowExpanded(row);
    switch (key) {
      case VK_LEFT:
        // Folds an open branch, else goes to the style's base.
        if (branch && open) {
          FPanel->SetExpanded(style, false);
        } else if (const int32_t parent = FPanel->ParentRow(row); parent >= 0) {
          FPanel->HighlightStyle(FPanel->StyleOfRow(parent));
        }
        // A key of 0 marks it as used, also when there was nothing to fold or no base to go to, so
        // the list does not scroll or move instead.
        key = 0;
        return;
      case VK_RIGHT:
        // Unfolds a folded branch, else goes to its first style.
        if (branch && !open)
          FPanel->SetExpanded(style, true);
        else if (branch && row + 1 < Count())
          FPanel->HighlightStyle(FPanel->StyleOfRow(row + 1));
        key = 0;
        return;
      case VK_ADD:
      case VK_SUBTRACT:
        if (branch) FPanel->SetExpanded(style, key == VK_ADD);
        key = 0;
        return;
      default: break;
    }
  }
  TNonFlickListBox::KeyDown(key, shift);
}

void TStylePanelListBox::DblClick() {
  // A quick second click on a folding box folds again; it applies nothing.
  if (FOnBox) return;
  TNonFlickListBox::DblClick();
}

// ---------------------------------------------------------------- pane

TStylePanel::TStylePanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  // The panel itself takes no focus; its list does, as ViewClick shows.
  SetFocusable(false);
  FTreeBtn = new TRadioButton(this);
  FTreeBtn->SetParent(this);
  FTreeBtn->SetCaption(Txt(txtSpTree));
  FTreeBtn->OnClick = [this](TControl*) { ViewClick(false); };
  FListBtn = new TRadioButton(this);
  FListBtn->SetParent(this);
  FListBtn->SetCaption(Txt(txtSpList));
  FListBtn->OnClick = [this](TControl*) { ViewClick(true); };
  FTreeShown = (GeneralOptions.Flags & gfStyleList) == 0;
  FTreeBtn->SetChecked(FTreeShown);
  FListBtn->SetChecked(!FTreeShown);
  FList = new TStylePanelListBox(this);
  FList->SetParent(this);
  FList->ShowHint = true;
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FList->SetItemHeight(ScaleByDpi(kRow));
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawRow(index, rect, state); };
  FList->OnSelect = [this](TListBox*) { ListSelect(); };
  // Goes through the command manager, so a double click acts exactly like the Apply command,
  // including giving the focus back to the document.
  FList->OnDblClick = [](TControl*) { ExecuteCommand(cmdApplyHighlightedStyle); };
  FDescriptions = new TCheckBox(this);
  FDescriptions->SetParent(this);
  FDescriptions->SetCaption(Txt(txtFpPopupDescriptions));
  FDescriptions->SetChecked((GeneralOptions.FlagsDOn & gfStyleDescriptions) != 0);
  FDescriptions->OnClick = [this](TControl*) {
    if (FDescriptions->Checked())
      GeneralOptions.FlagsDOn |= gfStyleDescriptions;
    else
      GeneralOptions.FlagsDOn &= ~gfStyleDescriptions;
  };
  // Comes last, because Layout places all four child controls and needs them to exist.
  Layout();
}

TStylePanel::~TStylePanel() {
  if (gPanel == this) gPanel = nullptr;
}

TListBox* TStylePanel::List() const { return FList; }

// At 96 dpi a client area of 200 by 300 gives the list button x = 144 and the tree button x = 92.
// The list is 252 high from y = 20 and the check box starts at 276, leaving 4 below it. Sizes that
// would be negative in a small pane become 0.
void TStylePanel::Layout() {
  const int32_t m = ScaleByDpi(kMargin), top = ScaleByDpi(kTitle), check = ScaleByDpi(kCheck);
  const int32_t w = std::max(0, ClientWidth() - 2 * m);
  // The view buttons at the right of the title row, "list" last.
  const int32_t radio = ScaleByDpi(kRadio), radioHeight = top - 2;
  FListBtn->SetBounds(std::max(0, ClientWidth() - m - radio), 1, radio, radioHeight);
  FTreeBtn->SetBounds(std::max(0, ClientWidth() - m - 2 * radio), 1, radio, radioHeight);
  const int32_t listHeight = std::max(0, ClientHeight() - top - check - 2 * m);
  FList->SetBounds(m, top, w, listHeight);
  FDescriptions->SetBounds(m, top + listHeight + m, w, check);
}

void TStylePanel::Resize() {
  TCustomControl::Resize();
  Layout();
}

void TStylePanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  TFontSpec font = Font();
  font.Style = fsBold;
  font.Color = InterfaceColors.Text;
  c.Font = font;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(ScaleByDpi(kMargin), ScaleByDpi(3), Txt(txtSpStyles));
  // The clear brush is for the title text only; later drawing on this canvas expects a solid one.
  c.Brush.Style = TBrushStyle::bsSolid;
}

bool TStylePanel::TreeView() const { return FTreeShown; }

void TStylePanel::ViewClick(bool listView) {
  // The option is changed first, since Refresh takes FTreeShown from it and not from the buttons.
  if (listView)
    GeneralOptions.Flags |= gfStyleList;
  else
    GeneralOptions.Flags &= ~gfStyleList;
  FTreeBtn->SetChecked(!listView);
  FListBtn->SetChecked(listView);
  Refresh();
  if (FList->Showing()) FList->SetFocus();
  MarkUiDirty();
}

std::string TStylePanel::DescribeRow(int32_t row) const {
  TDoc* doc = GetActiveDoc();
  const int32_t style = StyleOfRow(row);
  // Right after a switch of documents the rows may still be those of the previous one. Their
  // indexes would name unrelated styles in the active document, so the serials must agree.
  if (!doc || DocState(*doc).Serial != FSerial || !DocFormats(*doc).Styles->IsValidIndex(style)) return {};
  return DocFormats(*doc).Styles->Style(style)->Describe();
}

// Gives -1 for a style hidden in a folded branch as well as for one that is not there.
int32_t TStylePanel::RowOfStyle(int32_t style) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].second == style) return static_cast<int32_t>(i);
  return -1;
}

int32_t TStylePanel::StyleOfRow(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(FRows.size()) ? FRows[static_cast<size_t>(row)].second : -1;
}

namespace {

// Bounds-checked access, null when the index is outside, so the row queries accept -1 from
// ItemAtPos and ItemIndex.
template <typename T>
const T* At(const std::vector<T>& v, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// In the list view the answer is 0 even if the nodes carry depths, because they are built the same
// way for both views.
int32_t TStylePanel::RowDepth(int32_t row) const {
  const int32_t* node = At(FRowNodes, row);
  return node && FTreeShown ? FNodes[static_cast<size_t>(*node)].Depth : 0;
}

bool TStylePanel::RowHasBranch(int32_t row) const {
  const int32_t* node = At(FRowNodes, row);
  return node && FTreeShown && FNodes[static_cast<size_t>(*node)].Branch;
}

bool TStylePanel::IsExpanded(int32_t serial, const std::u16string& name) const {
  // Uses find, since the index operator would add an empty entry and is not available in a const
  // method.
  auto names = FExpanded.find(serial);
  return names != FExpanded.end() && std::find(names->second.begin(), names->second.end(), name) != names->second.end();
}

bool TStylePanel::RowExpanded(int32_t row) const {
  TDoc* doc = GetActiveDoc();
  const int32_t style = StyleOfRow(row);
  if (!doc || DocState(*doc).Serial != FSerial || !DocFormats(*doc).Styles->IsValidIndex(style) || !RowHasBranch(row))
    return false;
  return IsExpanded(FSerial, DocFormats(*doc).Styles->Style(style)->InternalName);
}

int32_t TStylePanel::ParentRow(int32_t row) const {
  const int32_t* node = At(FRowNodes, row);
  if (!node || !FTreeShown) return -1;
  const int32_t parent = FNodes[static_cast<size_t>(*node)].Parent;
  // Nodes hold the parent as a node index, so the matching row has to be searched for. A top-level
  // style has the parent -1 and the loop does not start.
  for (size_t i = 0; parent >= 0 && i < FRowNodes.size(); ++i)
    if (FRowNodes[i] == parent) return static_cast<int32_t>(i);
  return -1;
}

// The whole indent column counts as the box, not only the small square. For depth 2 at 96 dpi that
// is x from 28 to 41, measured from the row's left edge. The limit on the depth must match
// DrawRow.
bool TStylePanel::OnFoldingBox(int32_t row, int32_t x) const {
  if (!RowHasBranch(row)) return false;
  const TRect rect = FList->ItemRect(row);
  const int32_t step = ScaleByDpi(kIndentStep);
  const int32_t left = rect.Left + std::min(RowDepth(row), kMaxIndentDepth) * step;
  return x >= left && x < left + step;
}

void TStylePanel::SetExpanded(int32_t style, bool expanded) {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocState(*doc).Serial != FSerial || !DocFormats(*doc).Styles->IsValidIndex(style)) return;
  const std::u16string name = DocFormats(*doc).Styles->Style(style)->InternalName;
  std::vector<std::u16string>& names = FExpanded[FSerial];
  // Removing the name first keeps it in the list at most once when an open branch is opened again.
  std::erase(names, name);
  if (expanded) names.push_back(name);
  // Folding the branch of the highlighted style highlights the folded one,
  // which stays in sight.
  if (!expanded) {
    std::vector<int32_t> chain;
    DocFormats(*doc).Styles->GetBaseChain(HighlightedStyle(), chain);
    // Has to happen before Refresh, which opens all bases of the highlighted style and would
    // unfold the branch at once.
    if (std::find(chain.begin(), chain.end(), style) != chain.end()) HighlightStyle(style);
  }
  Refresh();
  MarkUiDirty();
}

// Answers -1 while the list still shows another document than the active one, and when no row is
// selected.
int32_t TStylePanel::HighlightedStyle() {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocState(*doc).Serial != FSerial) return -1;
  return StyleOfRow(FList->ItemIndex());
}

std::u16string TStylePanel::HighlightedName() {
  TDoc* doc = GetActiveDoc();
  const int32_t style = HighlightedStyle();
  return doc && DocFormats(*doc).Styles->IsValidIndex(style) ? DocFormats(*doc).Styles->Style(style)->DisplayName
                                                             : std::u16string();
}

// Stores the choice under the active document's serial and moves the highlight only if the list
// shows that document. A negative style forgets the choice, and later refreshes follow the
// selection's paragraphs again.
void TStylePanel::HighlightStyle(int32_t style) {
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  if (DocFormats(*doc).Styles->IsValidIndex(style))
    FPicked[DocState(*doc).Serial] = DocFormats(*doc).Styles->Style(style)->InternalName;
  else
    FPicked.erase(DocState(*doc).Serial);
  if (DocState(*doc).Serial == FSerial) {
    // A style inside a folded branch shows: the refresh opens its bases.
    if (RowOfStyle(style) < 0 && style >= 0) Refresh();
    // FReady is down while code sets the row, so that ListSelect does not take it for a choice of
    // the user.
    FReady = false;
    FList->SetItemIndex(RowOfStyle(style));
    FReady = true;
  }
  MarkUiDirty();
}

void TStylePanel::ListSelect() {
  if (!FReady) return;
  const int32_t row = FList->ItemIndex();
  if (row >= 0 && row < static_cast<int32_t>(FRows.size())) HighlightStyle(FRows[static_cast<size_t>(row)].second);
}

// Asked during the drag for the cursor and again by DropStyle, so a drop is refused under the same
// conditions the cursor showed.
bool TStylePanel::CanDrop(int32_t style, int32_t target) {
  TDoc* doc = GetActiveDoc();
  if (!FTreeShown || !doc || DocState(*doc).Serial != FSerial || DocState(*doc).IsReadOnly()) return false;
  const TStyleList& styles = *DocFormats(*doc).Styles;
  // The first style (Normal) is based on no other.
  return style > 0 && styles.IsValidIndex(target) && styles.CanBaseOn(style, target);
}

bool TStylePanel::DropStyle(int32_t style, int32_t target) {
  if (!CanDrop(style, target)) return false;
  TDoc& doc = *GetActiveDoc();
  // The change is made on a copy, and the document's own list changes only through the operation.
  auto styles = std::make_unique<TStyleList>(&doc);
  styles->Assign(*DocFormats(doc).Styles);
  // The info object takes over the copied list.
  auto info = std::make_unique<TFormatStyleListInfo>(styles.release());
  info->Styles->Style(style)->BasedOn = target;
  // Styles derived from the moved one inherit through it, so they are marked along with it.
  info->MarkStyleAndDerived(style);
  // Copied now, because info is given away in the next step and may not be read after it.
  const std::u16string name = info->Styles->Style(style)->InternalName;
  DocState(doc).DoDataOperation(ocApplyStyleListChanges, info.release());
  // The dropped style stays highlighted, under its new base (which opens).
  FPicked[DocState(doc).Serial] = name;
  Refresh();
  MarkUiDirty();
  return true;
}

// Rebuilds nodes, highlight and rows from the active document, in that order, and refills the list
// only if something differs. Safe to call often; it does nothing to the rows during a drag or
// while a preview is on.
void TStylePanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  // The choices of documents that closed go.
  const std::vector<TDoc*> open = GetOpenDocumentsService().OpenDocuments();
  const auto closed = [&](const auto& entry) {
    return std::none_of(open.begin(), open.end(), [&](const TDoc* d) { return DocState(*d).Serial == entry.first; });
  };
  std::erase_if(FPicked, closed);
  std::erase_if(FExpanded, closed);
  // The rows must stay put under the pointer during a drag. EndDrag calls Refresh again to catch
  // up.
  if (FList->Dragging()) return;
  FTreeShown = (GeneralOptions.Flags & gfStyleList) == 0;
  if (FTreeBtn->Checked() != FTreeShown) FTreeBtn->SetChecked(FTreeShown);
  if (FListBtn->Checked() == FTreeShown) FListBtn->SetChecked(!FTreeShown);
  if (!doc) {
    // With no document the serial goes to 0 and the rows are emptied together, so no query can
    // reach an old style.
    FSerial = 0;
    FNodes.clear();
    FRows.clear();
    FRowNodes.clear();
    FReady = false;
    FList->Clear();
    FReady = true;
    return;
  }
  if (FormatRunState(*doc).PreviewState != 0) return;
  const TStyleList& styles = *DocFormats(*doc).Styles;
  // The tree of based-on relations (or the list) as the Style dialog builds
  // it; by name without the dialogs.
  std::vector<int32_t> order, depths;
  std::vector<TNode> nodes;
  nodes.reserve(static_cast<size_t>(styles.Count()));
  // Lists of different length cannot be paired up, so they too lead to the order by name.
  if (GetStyleDialogs().StyleRows(*doc, order, depths) && order.size() == depths.size()) {
    // A node's parent is the nearest node before it one level up.
    std::vector<int32_t> path;
    for (size_t i = 0; i < order.size(); ++i) {
      if (!styles.IsValidIndex(order[i])) continue;
      // A depth may be at most one below the node before it. Depths 0, 1, 2, 1 give the parents
      // -1, 0, 1, 0, while a first row of depth 1 is taken as 0.
      const int32_t depth = std::clamp<int32_t>(depths[i], 0, static_cast<int32_t>(path.size()));
      path.resize(static_cast<size_t>(depth));
      TNode node;
      node.Style = order[i];
      node.Depth = depth;
      node.Parent = depth > 0 ? path.back() : -1;
      if (node.Parent >= 0) nodes[static_cast<size_t>(node.Parent)].Branch = true;
      // The path holds node indexes, not style indexes, since invalid styles are skipped and the
      // two can differ.
      path.push_back(static_cast<int32_t>(nodes.size()));
      nodes.push_back(node);
    }
  } else {
    std::vector<std::pair<std::u16string, int32_t>> byName;
    for (int32_t i = 0; i < styles.Count(); ++i) byName.emplace_back(styles.Style(i)->DisplayName, i);
    // A stable sort keeps names that differ only in case in the order of the style list, so the
    // rows do not jump between refreshes.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return LessIgnoringCase(a.first, b.first); });
    for (const auto& entry : byName) nodes.push_back(TNode{entry.second, -1, 0, false});
  }

  // The style to highlight: the user's choice while it exists, else the
  // style of the selection's paragraphs (none when they differ).
  int32_t highlighted = -1;
  if (auto picked = FPicked.find(DocState(*doc).Serial); picked != FPicked.end()) {
    // Looked up by name each time, because the index may have changed since the choice was made. A
    // name that is gone is dropped and the selection's style takes over.
    highlighted = styles.FindByInternalName(picked->second);
    if (highlighted < 0) FPicked.erase(picked);
  }
  const bool fromParagraph = highlighted < 0;
  if (fromParagraph) {
    const int32_t style = ParFormatGetProp(DocFormats(*doc).SelectionParFormat, ppStyle);
    // When the paragraphs differ in style, the property is no valid index and nothing is
    // highlighted.
    if (styles.IsValidIndex(style)) highlighted = style;
  }

  // The open branches: those of the document, and the bases of the
  // highlighted style, so that it shows; names of styles that went are
  // forgotten.
  std::vector<std::u16string>& expanded = FExpanded[DocState(*doc).Serial];
  std::set<std::u16string> names;
  for (int32_t i = 0; i < styles.Count(); ++i) names.insert(styles.Style(i)->InternalName);
  std::erase_if(expanded, [&](const std::u16string& name) { return names.count(name) == 0; });
  // A set for quick lookup beside the stored vector. A base is added to both only when it is new,
  // so the vector gets no duplicates and the branch stays open later.
  std::set<std::u16string> opened(expanded.begin(), expanded.end());
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].Style != highlighted) continue;
    // Climbs from the highlighted node to its top-level base. A parent always has a smaller index
    // than its child, so the climb ends.
    for (int32_t p = nodes[i].Parent; p >= 0; p = nodes[static_cast<size_t>(p)].Parent) {
      const std::u16string& name = styles.Style(nodes[static_cast<size_t>(p)].Style)->InternalName;
      if (opened.insert(name).second) expanded.push_back(name);
    }
    break;
  }
  // The rows: every style outside a folded branch (all of them in the list).
  std::vector<std::pair<std::u16string, int32_t>> rows;
  std::vector<int32_t> rowNodes;
  // Because parents come before children, one forward pass is enough. If A is folded, B below it
  // is not shown, and C below B is hidden too even if B itself is open.
  std::vector<char> shown(nodes.size(), 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TNode& node = nodes[i];
    bool visible = true;
    if (FTreeShown && node.Parent >= 0) {
      const TNode& parent = nodes[static_cast<size_t>(node.Parent)];
      visible = shown[static_cast<size_t>(node.Parent)] && opened.count(styles.Style(parent.Style)->InternalName) > 0;
    }
    shown[i] = visible;
    if (!visible) continue;
    rows.emplace_back(styles.Style(node.Style)->DisplayName, node.Style);
    rowNodes.push_back(static_cast<int32_t>(i));
  }

  FReady = false;
  // Parent is not compared, since the sequence of depths already settles it. The size test comes
  // first and keeps std::equal from reading past the end of FNodes.
  const bool branchesChanged =
      nodes.size() != FNodes.size() ||
      !std::equal(nodes.begin(), nodes.end(), FNodes.begin(), [](const TNode& a, const TNode& b) {
        return a.Style == b.Style && a.Depth == b.Depth && a.Branch == b.Branch;
      });
  if (DocState(*doc).Serial != FSerial || rows != FRows || rowNodes != FRowNodes || branchesChanged) {
    FSerial = DocState(*doc).Serial;
    FNodes = std::move(nodes);
    FRows = std::move(rows);
    FRowNodes = std::move(rowNodes);
    TStringList items;
    for (const auto& row : FRows) items.Add(Utf16ToUtf8(row.first));
    FList->SetItems(items);
  } else {
    FNodes = std::move(nodes);
  }
  const int32_t row = RowOfStyle(highlighted);
  if (FList->ItemIndex() != row) {
    FList->SetItemIndex(row);
    // Scrolls only when the highlight follows the paragraph at the caret; a choice made by the
    // user does not move the list.
    if (row >= 0 && fromParagraph) FList->MakeVisible(row);
  }
  // Repaints even when the rows are equal, because a style's formatting can change while its name
  // and place stay.
  FList->Invalidate();
  FReady = true;
  FDescriptions->SetChecked((GeneralOptions.FlagsDOn & gfStyleDescriptions) != 0);
}

void TStylePanel::DrawRow(int32_t index, const TRect& rect, uint32_t state) {
  TDoc* doc = GetActiveDoc();
  if (!doc || DocState(*doc).Serial != FSerial || index < 0 || index >= static_cast<int32_t>(FRows.size())) return;
  const int32_t style = FRows[static_cast<size_t>(index)].second;
  if (!DocFormats(*doc).Styles->IsValidIndex(style)) return;
  TCharFormat format{};
  // Starts from an empty record and applies the style with its bases, so the sample shows
  // inherited formatting too.
  ApplyStyleChain(*DocFormats(*doc).Styles->Style(style), &format, nullptr, 0);
  // Sizes are half-points, held between 4 and 14 points to fit the row. A style of 48 is drawn as
  // 28, an undefined size as 24.
  format[cpSize] = std::clamp(format[cpSize] == UndefinedProp ? 24 : format[cpSize], 8, 28);
  // In the tree a style stands under its based-on style, behind the
  // folding box of its branch.
  TRect sample = rect;
  if (FTreeShown) {
    const int32_t step = ScaleByDpi(kIndentStep);
    const int32_t boxLeft = rect.Left + std::min(RowDepth(index), kMaxIndentDepth) * step;
    // The column of the box is left free for styles without a branch too, which keeps the names of
    // one level aligned. At depth 1 and 96 dpi the box column starts at 14 and the sample at 28.
    sample.Left = std::min(rect.Right, boxLeft + step);
    TCanvas& c = FList->Canvas();
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = FList->Color() == clDefault ? InterfaceColors.Surface : FList->Color();
    // DrawFormatSample fills only its own rectangle, so the indent to its left has to be cleared
    // here.
    c.FillRect(TRect{rect.Left, rect.Top, sample.Left, rect.Bottom});
    if (RowHasBranch(index)) {
      // A box with a minus (open) or a plus (folded).
      const int32_t box = ScaleByDpi(kBox), half = box / 2;
      const int32_t x = boxLeft + (step - box) / 2, y = rect.Top + (rect.Height() - box) / 2;
      c.Brush.Color = InterfaceColors.Frame;
      c.FrameRect(TRect{x, y, x + box, y + box});
      c.Brush.Color = InterfaceColors.Text;
      // With a box of 9 the half is 4, so the one-pixel bar lies on the middle line and leaves 2
      // pixels free at either end.
      c.FillRect(TRect{x + 2, y + half, x + box - 2, y + half + 1});
      if (!RowExpanded(index)) c.FillRect(TRect{x + half, y + 2, x + half + 1, y + box - 2});
    }
  }
  DrawFormatSample(FList->Canvas(), sample, FRows[static_cast<size_t>(index)].first, format,
                   (state & odSelected) ? TSampleFrame::Selected : TSampleFrame::None);
}

// Sends the same operation as a change of the style list, but with no list in it, only the style
// to apply. An invalid index does nothing. The released object belongs to the operation from then
// on.
void ApplyStyleToSelection(TDoc& doc, int32_t style) {
  if (!DocFormats(doc).Styles->IsValidIndex(style)) return;
  auto info = std::make_unique<TFormatStyleListInfo>(nullptr);
  info->StyleToApply = style;
  DocState(doc).DoDataOperation(ocApplyStyleListChanges, info.release());
}
