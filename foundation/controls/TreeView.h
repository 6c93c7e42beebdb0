// The program's own tree control: its expanded nodes are rendered as
// hypertext into a hypertext box, scrolled by two of the program's scroll
// bars.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/core/List.h"
#include "platform/controls/Controls.h"

class THyperBox;
class TScrollBarEx;
struct THyperBoxHLink;

// A node; its items are its child nodes, which it frees with itself.
class TTreeNode : public TList {
 public:
  explicit TTreeNode(TTreeNode* parent = nullptr, std::string text = "", int32_t data = 0);
  ~TTreeNode() override;

  TTreeNode* Parent = nullptr;
  std::string Text;
  bool Collapsed = false;
  // The node's item id, unique in the tree.
  int32_t Data = 0;

  TTreeNode* Child(int i) const { return static_cast<TTreeNode*>(Items(i)); }
  TTreeNode* AddChild(std::string text, int32_t data);
  // This node or a descendant with the data, or null.
  TTreeNode* FindNode(int32_t data);
  // Expands every ancestor.
  void ExpandParents();
  // True when every ancestor up to the root is expanded.
  bool IsShown() const;
};

class TTreeView : public TCustomControl {
 public:
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;
  const char* ClassName() const override { return "TTreeView"; }

  // Not shown; its children are the top level.
  TTreeNode& Root() { return FRoot; }
  // The data of the selected node, -1 for none.
  int32_t SelectedItem = -1;
  // Optional variables of the owner keeping the horizontal offset and the
  // top line between rebuilds.
  int32_t* OffsetVar = nullptr;
  int32_t* TopLineVar = nullptr;
  // The tallest the tree may grow.
  int32_t MaxHeight = 200;

  // Renders the expanded nodes and sizes the tree and its bars.
  void Rebuild();
  // Scrolls so that the item's line shows, then rebuilds.
  void MakeItemVisible(int32_t item);
  // Index among the shown nodes, or -1.
  int32_t IndexOfItem(int32_t item);
  int32_t LineHeight();
  int32_t VisibleCount() const { return FVisible; }

  THyperBox* Box() const { return FBox; }
  TScrollBarEx* HorzBar() const { return FHorz; }
  TScrollBarEx* VertBar() const { return FVert; }

  std::function<void(TTreeView*, TPoint p)> OnChange;
  std::function<void(TTreeView*)> OnDblClick;
  std::function<void(TTreeView*)> OnExpandCollapse;

  void Paint() override;

 private:
  void LinkClick(const THyperBoxHLink& link, TPoint p, bool doubleClick);
  int32_t& TopLine() { return TopLineVar ? *TopLineVar : FTopLine; }

  TTreeNode FRoot;
  THyperBox* FBox;
  TScrollBarEx* FHorz;
  TScrollBarEx* FVert;
  int32_t FTopLine = 0;
  int32_t FVisible = 0;
  bool FRebuilding = false;
};
