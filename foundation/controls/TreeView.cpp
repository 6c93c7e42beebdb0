/*
 * Turns the expanded part of a node tree into one hypertext string, one line per node, and shows
 * it in FBox. Each node's caption is a link carrying its Data, and its expander a link carrying
 * ~Data, so LinkClick can tell from the sign which was clicked. Clicks and scroll events change
 * Collapsed, SelectedItem, the top line or the horizontal offset, then call Rebuild, which renders
 * and lays out from scratch. FRebuilding keeps scroll events raised during that layout from
 * starting another one. Code that changes nodes directly has to call Rebuild itself.
 */
#include "foundation/controls/TreeView.h"

#include <algorithm>

#include "foundation/core/Geometry.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/base/SysUtils.h"

namespace {

// Digits and the minus sign are ASCII, so widening char by char gives valid UTF-16; negative
// numbers occur here, as expander ids.
std::u16string Number(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// A colour group: the opening code, the colour in decimal, the closing code.
std::u16string ColorCode(char16_t code, TColor c) { return code + Number(c) + code; }

}  // namespace

// ---------------------------------------------------------------- TTreeNode

TTreeNode::TTreeNode(TTreeNode* parent, std::string text, int32_t data)
    : Parent(parent), Text(std::move(text)), Data(data) {}

TTreeNode::~TTreeNode() { FreeItems(); }

TTreeNode* TTreeNode::AddChild(std::string text, int32_t data) {
  auto* node = new TTreeNode(this, std::move(text), data);
  Add(node);
  return node;
}

TTreeNode* TTreeNode::FindNode(int32_t data) {
  // The root has no Parent and is skipped: its default Data of 0 would otherwise hide a real item
  // with id 0.
  if (Data == data && Parent) return this;
  for (int i = 0; i < Count(); ++i)
    if (TTreeNode* n = Child(i)->FindNode(data)) return n;
  return nullptr;
}

void TTreeNode::ExpandParents() {
  for (TTreeNode* p = Parent; p; p = p->Parent) p->Collapsed = false;
}

bool TTreeNode::IsShown() const {
  // Stops below the root, whose own Collapsed flag is ignored here as it is in Rebuild.
  for (const TTreeNode* p = Parent; p && p->Parent; p = p->Parent)
    if (p->Collapsed) return false;
  return true;
}

// ---------------------------------------------------------------- TTreeView

TTreeView::TTreeView(TComponent* owner) : TCustomControl(owner) {
  FBox = new THyperBox(this);
  FBox->SetParent(this);
  FBox->LinksActive = false;
  FBox->Border = false;
  FBox->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& link, TPoint p, bool dbl) { LinkClick(link, p, dbl); };
  FBox->OnScroll = [this](THyperBox* box) {
    // A scroll inside the box goes through the vertical bar, whose OnChange stores the top line
    // and rebuilds.
    if (!FRebuilding) FVert->SetPosition(box->TopLine());
  };
  FHorz = new TScrollBarEx(this);
  FHorz->SetParent(this);
  FHorz->Hide();
  FHorz->OnChange = [this](TScrollBarEx* bar) {
    if (FRebuilding) return;
    // The box's offset is zero or negative, the bar's position its mirror: position 30 means
    // HOffset -30.
    FBox->HOffset = -bar->Position;
    if (OffsetVar) *OffsetVar = FBox->HOffset;
    Rebuild();
  };
  FVert = new TScrollBarEx(this);
  FVert->Vertical = true;
  FVert->SetParent(this);
  FVert->Hide();
  FVert->OnChange = [this](TScrollBarEx* bar) {
    if (FRebuilding) return;
    TopLine() = bar->Position;
    Rebuild();
  };
}

TTreeView::~TTreeView() = default;

int32_t TTreeView::LineHeight() { return FBox->GetLineHeight(); }

void TTreeView::Rebuild() {
  // Set until the end, because the box and bars may fire their events while they are laid out
  // below.
  FRebuilding = true;
  std::u16string text;
  bool first = true;
  const TTreeNode* selected = SelectedItem == -1 ? nullptr : FRoot.FindNode(SelectedItem);
  const auto isAncestorOfSelected = [&](const TTreeNode* node) {
    for (const TTreeNode* p = selected ? selected->Parent : nullptr; p; p = p->Parent)
      if (p == node) return true;
    return false;
  };
  const std::function<void(TTreeNode&, int)> walk = [&](TTreeNode& parent, int depth) {
    for (int i = 0; i < parent.Count(); ++i) {
      TTreeNode& node = *parent.Child(i);
      if (!first) text += hbBreak;
      first = false;
      const bool isSelected = &node == selected;
      if (isSelected)
        text += ColorCode(hbBackColor, InterfaceColors.Highlight) + ColorCode(hbTextColor, InterfaceColors.HighlightText);
      for (int d = 0; d < depth; ++d) text += {u' ', hbBlank, u' '};
      text += u' ';
      if (node.Count() > 0) {
        // The expander: a link to the complement of the node's data.
        text += hbLink;
        text += hbIdStart;
        // For Data 5 the id is -6, and ~(-6) gives 5 again. Data must not be negative, or caption
        // and expander links would be confused; 0 works, since ~0 is -1.
        text += Number(~node.Data);
        text += hbIdEnd;
        text += node.Collapsed ? hbPlusBox : hbMinusBox;
        text += hbLink;
      } else {
        text += hbBlank;
      }
      text += u' ';
      // Bold marks the path from the top level to the selected node; the same code switches it on
      // and off.
      const bool bold = isAncestorOfSelected(&node);
      if (bold) text += hbBold;
      text += MakeHyperLink(node.Data, Utf8ToUtf16(node.Text));
      if (bold) text += hbBold;
      if (isSelected)
        text += ColorCode(hbBackColor, InterfaceColors.Surface) + ColorCode(hbTextColor, InterfaceColors.Text);
      if (!node.Collapsed) walk(node, depth + 1);
    }
  };
  walk(FRoot, 0);

  // Lay out without wrapping, then size the bars and the tree.
  FBox->BackColor = Color() == clDefault ? InterfaceColors.Surface : Color();
  FBox->TextColor = InterfaceColors.Text;
  FBox->VisibleLines = THyperBox::AllLines;
  FBox->Text = std::move(text);
  // The huge width prevents wrapping, so line numbers equal node indexes, which IndexOfItem and
  // MakeItemVisible rely on.
  FBox->FormatText(1 << 24, &TopLine());
  const int32_t lines = static_cast<int32_t>(FBox->Lines().size());
  const int32_t lh = FBox->GetLineHeight();
  const int32_t tm = FBox->TopMargin(), hm = FBox->HMargin();
  const int32_t hh = UiMetrics.HScrollHeight, vw = UiMetrics.VScrollWidth;
  const int32_t inner = Width() - 2;
  bool needV = false, needH = false;
  // Each bar takes room from the other direction, so one may force the other. With 12 lines,
  // MaxHeight 200, top margin 2, line height 16 and a 17-pixel bar, 12 lines fit at first (194 /
  // 16); a horizontal bar leaves 177 / 16 = 11, and the second pass then finds the vertical bar
  // needed too.
  for (int pass = 0; pass < 2; ++pass) {
    FVisible = std::max(1, (MaxHeight - 2 * tm - 2 - (needH ? hh : 0)) / lh);
    needV = lines > FVisible;
    needH = FBox->WidestLine() + 2 * hm > inner - (needV ? vw : 0);
  }
  FVisible = std::max(1, (MaxHeight - 2 * tm - 2 - (needH ? hh : 0)) / lh);
  needV = lines > FVisible;
  const int32_t shown = std::min(std::max(lines, 1), FVisible);
  const int32_t boxWidth = inner - (needV ? vw : 0);
  const int32_t boxHeight = tm + shown * lh;
  // The 2 is the one-pixel frame on both sides, drawn by Paint; the box and bars are placed inside
  // it.
  const int32_t height = boxHeight + tm + 2 + (needH ? hh : 0);
  SetHeight(height);
  FBox->SetBounds(1, 1, boxWidth, height - 2 - (needH ? hh : 0));
  FBox->VisibleLines = FVisible;
  // Collapsing nodes may have left the old top line too far down: 20 lines with 12 visible allow 0
  // to 8.
  TopLine() = std::clamp(TopLine(), 0, std::max(0, lines - FVisible));
  if (!needH) FBox->HOffset = 0;
  // With a box 150 wide, a widest line of 200 and margins of 4, the offset stays within -58 to 0.
  FBox->HOffset = std::clamp(FBox->HOffset, std::min(0, boxWidth - FBox->WidestLine() - 2 * hm), 0);
  if (OffsetVar) *OffsetVar = FBox->HOffset;

  FVert->SetVisible(needV);
  if (needV) {
    FVert->SetBounds(Width() - 1 - vw, 1, vw, height - 2 - (needH ? hh : 0));
    FVert->Min = 0;
    FVert->Max = lines;
    FVert->Page = FVisible;
    FVert->LargeChange = std::max(1, FVisible - 1);
    // Assigned directly, since SetPosition would fire OnChange; layout and repaint must therefore
    // be requested by hand.
    FVert->Position = TopLine();
    FVert->UpdateLayout();
    FVert->Invalidate();
  }
  FHorz->SetVisible(needH);
  if (needH) {
    FHorz->SetBounds(1, height - 1 - hh, boxWidth, hh);
    FHorz->Min = 0;
    FHorz->Max = FBox->WidestLine() + 2 * hm;
    FHorz->Page = boxWidth;
    FHorz->LargeChange = std::max(1, ScalePercent(boxWidth, 90));
    FHorz->Position = -FBox->HOffset;
    FHorz->UpdateLayout();
    FHorz->Invalidate();
  }
  FBox->UpdateHotLink();
  FBox->Invalidate();
  Invalidate();
  FRebuilding = false;
}

int32_t TTreeView::IndexOfItem(int32_t item) {
  int32_t index = 0;
  int32_t found = -1;
  const std::function<void(TTreeNode&)> walk = [&](TTreeNode& parent) {
    // Counts in the same order as Rebuild's walk: a collapsed node takes one index and its
    // descendants none, so an item hidden in it yields -1.
    for (int i = 0; i < parent.Count() && found < 0; ++i) {
      TTreeNode& node = *parent.Child(i);
      if (node.Data == item) {
        found = index;
        return;
      }
      ++index;
      if (!node.Collapsed) walk(node);
    }
  };
  walk(FRoot);
  return found;
}

void TTreeView::MakeItemVisible(int32_t item) {
  if (TopLineVar && FVisible > 0) {
    const int32_t index = IndexOfItem(item);
    if (index >= 0) {
      if (index < *TopLineVar)
        *TopLineVar = index;
      else if (index >= *TopLineVar + FVisible)
        *TopLineVar = index - FVisible + 1;
    }
  }
  Rebuild();
}

void TTreeView::LinkClick(const THyperBoxHLink& link, TPoint p, bool doubleClick) {
  if (link.Id1 < 0) {
    TTreeNode* node = FRoot.FindNode(~link.Id1);
    if (!node) return;
    node->Collapsed = !node->Collapsed;
    const TTreeNode* selected = SelectedItem == -1 ? nullptr : FRoot.FindNode(SelectedItem);
    // Collapsing a branch that holds the selection moves the selection to the collapsed node,
    // without firing OnChange.
    if (selected && !selected->IsShown()) SelectedItem = node->Data;
    if (OnExpandCollapse) OnExpandCollapse(this);
  } else if (FRoot.FindNode(link.Id1)) {
    const bool changed = SelectedItem != link.Id1;
    SelectedItem = link.Id1;
    // A double click reports OnDblClick alone, even when it also changed the selection.
    if (doubleClick) {
      if (OnDblClick) OnDblClick(this);
    } else if (changed && OnChange) {
      OnChange(this, p);
    }
  }
  // Runs after the handlers, so changes they made to the nodes are shown as well.
  Rebuild();
}

void TTreeView::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{InterfaceColors.Frame};
  c.FrameRect(ClientRect());
  c.Brush = TBrushSpec{Color() == clDefault ? InterfaceColors.Surface : Color()};
  c.FillRect(Rect(1, 1, Width() - 1, Height() - 1));
}
