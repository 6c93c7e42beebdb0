/*
 * Checks a tree control that writes its nodes as lines of hyperlinks into an inner box. A click on
 * a link selects the node or, on its expander, folds it; the tree then rebuilds the text and
 * reports through its events, which the fixture collects in Log. Helpers find a link by its id in
 * the box's laid-out lines and turn it into a point to click, so the tests go through real hit
 * testing. Node changes and new size limits made in code take effect through Rebuild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/controls/HyperBox.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/TreeView.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/Forms.h"
#include "platform/testing/TestInput.h"

namespace {

struct TreeViewTest : ::testing::Test {
  TForm Form{nullptr};
  TTreeView* Tree = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    UiMetrics = TUiMetrics{};
    InterfaceColors = TInterfaceColors{};
    Form.SetBounds(0, 0, 500, 500);
    Tree = new TTreeView(&Form);
    Tree->SetParent(&Form);
    Tree->SetBounds(0, 0, 300, 100);
    Tree->MaxHeight = 400;
    Form.Show();
    TTreeNode& root = Tree->Root();
    TTreeNode* a = root.AddChild("Alpha", 1);
    a->AddChild("Alpha one", 11);
    // AddChild returns the new child, so Deep lands under Alpha two. Shown in full, the lines are
    // Alpha, Alpha one, Alpha two, Deep, Beta, Gamma and Gamma one, with indexes 0 to 6.
    a->AddChild("Alpha two", 12)->AddChild("Deep", 121);
    root.AddChild("Beta", 2);
    root.AddChild("Gamma", 3)->AddChild("Gamma one", 31);
    Tree->OnChange = [this](TTreeView* t, TPoint) { Log.push_back("change " + std::to_string(t->SelectedItem)); };
    Tree->OnDblClick = [this](TTreeView* t) { Log.push_back("dbl " + std::to_string(t->SelectedItem)); };
    Tree->OnExpandCollapse = [this](TTreeView*) { Log.push_back("expand"); };
    Tree->Rebuild();
  }

  // Where the link with the id shows, in the box's coordinates.
  TPoint LinkPoint(int32_t id) {
    THyperBox* box = Tree->Box();
    for (const auto& link : box->Links()) {
      if (link.Id1 != id) continue;
      for (size_t li = 0; li < box->Lines().size(); ++li) {
        const THBLine& line = box->Lines()[li];
        // StartIndex counts from one and line.Start from zero, hence the - 1. The line covers its
        // start but not its end.
        if (link.StartIndex - 1 < line.Start || link.StartIndex - 1 >= line.Start + line.Length) continue;
        int32_t x = box->LineStartX(line) + box->HOffset;
        for (int32_t k = 0; k < line.Length; ++k) {
          const int32_t w = line.Widths[static_cast<size_t>(k)];
          // Takes the first character past the link's start that has a width, since marks in the
          // text take no room. The point is its middle, 4 pixels below the line's top.
          if (line.Start + k > link.StartIndex - 1 && w > 0)
            return {x + w / 2, box->TopMargin() + (static_cast<int32_t>(li) - box->TopLine()) * box->GetLineHeight() + 4};
          x += w;
        }
      }
    }
    // Records a failure without stopping the test; the caller goes on with the point 0, 0.
    ADD_FAILURE() << "no link " << id;
    return {};
  }
  void Click(int32_t id) {
    const TPoint p = LinkPoint(id);
    SimulateClick(Tree->Box(), p.X, p.Y);
  }
  int LineCount() const { return static_cast<int>(Tree->Box()->Lines().size()); }
  // Whether the line showing the node's link has the selection background.
  bool Highlighted(int32_t id) {
    const TPoint p = LinkPoint(id);
    THyperBox* box = Tree->Box();
    // Undoes the vertical sum in LinkPoint; the integer division drops the extra 4 pixels.
    const size_t line = static_cast<size_t>((p.Y - box->TopMargin()) / box->GetLineHeight() + box->TopLine());
    return box->Lines()[line].Back == InterfaceColors.Highlight;
  }
};

TEST_F(TreeViewTest, ShowsExpandedNodesAndSelectsByClick) {
  EXPECT_EQ(LineCount(), 7);
  EXPECT_EQ(Tree->IndexOfItem(121), 3);
  EXPECT_EQ(Tree->IndexOfItem(2), 4);
  EXPECT_FALSE(Tree->VertBar()->Visible());
  // Both margins, 2 pixels of border and seven lines; this stays below MaxHeight, so no bar is
  // needed.
  EXPECT_EQ(Tree->Height(), Tree->Box()->TopMargin() * 2 + 2 + 7 * Tree->LineHeight());

  Click(2);
  EXPECT_EQ(Tree->SelectedItem, 2);
  EXPECT_TRUE(Highlighted(2));
  EXPECT_FALSE(Highlighted(1));
  Click(2);  // already selected: no change event
  // The first press already selects the node, so the log has the change before the double click.
  SimulateDblClick(Tree->Box(), LinkPoint(121).X, LinkPoint(121).Y);
  EXPECT_EQ(Tree->SelectedItem, 121);
  EXPECT_EQ(Log, (std::vector<std::string>{"change 2", "change 121", "dbl 121"}));
  // The ancestors of the selection are bold.
  const std::u16string& text = Tree->Box()->Text;
  EXPECT_NE(text.find(std::u16string(1, hbBold) + MakeHyperLink(1, u"Alpha") + hbBold), std::u16string::npos);
  EXPECT_NE(text.find(std::u16string(1, hbBold) + MakeHyperLink(12, u"Alpha two") + hbBold), std::u16string::npos);
  EXPECT_EQ(text.find(std::u16string(1, hbBold) + MakeHyperLink(3, u"Gamma")), std::u16string::npos);
}

TEST_F(TreeViewTest, CollapsingTheNodeThatHoldsTheSelectionSelectsIt) {
  Click(121);
  Log.clear();
  // An expander's link carries the complement of the node's id: ~1 is -2, which cannot clash with
  // the positive ids used here.
  Click(~1);  // the expander of Alpha
  EXPECT_TRUE(Tree->Root().FindNode(1)->Collapsed);
  EXPECT_EQ(Tree->SelectedItem, 1);
  EXPECT_EQ(LineCount(), 4);
  EXPECT_EQ(Tree->IndexOfItem(2), 1);
  EXPECT_TRUE(Highlighted(1));
  Click(~1);  // expanding keeps the selection
  EXPECT_EQ(Tree->SelectedItem, 1);
  EXPECT_EQ(LineCount(), 7);
  // Collapsing a node that does not hold the selection keeps it.
  Click(~3);
  EXPECT_EQ(Tree->SelectedItem, 1);
  EXPECT_EQ(LineCount(), 6);
  // The selection moved from 121 to 1 without a change event; folding reports only expand.
  EXPECT_EQ(Log, (std::vector<std::string>{"expand", "expand", "expand"}));
}

TEST_F(TreeViewTest, ScrollsWhenTallerThanItsMaximumAndKeepsItemsInView) {
  int32_t top = 0, offset = 0;
  Tree->TopLineVar = &top;
  Tree->OffsetVar = &offset;
  // Room for exactly three lines, which forces the vertical bar to show.
  Tree->MaxHeight = 2 * Tree->Box()->TopMargin() + 2 + 3 * Tree->LineHeight();
  Tree->Rebuild();
  EXPECT_EQ(Tree->VisibleCount(), 3);
  EXPECT_TRUE(Tree->VertBar()->Visible());
  EXPECT_EQ(Tree->Height(), Tree->MaxHeight);
  Tree->MakeItemVisible(31);  // the last line
  // Gamma one has index 6; as the last of three visible lines it needs 6 - 3 + 1 = 4 at the top.
  EXPECT_EQ(top, 4);
  EXPECT_EQ(Tree->VertBar()->Position, 4);
  Tree->MakeItemVisible(11);
  // Index 1 lies above the view, so it becomes the top line and the view moves no further than
  // needed.
  EXPECT_EQ(top, 1);
  Click(11);
  EXPECT_EQ(Tree->SelectedItem, 11);
  // The bar moves the lines.
  Tree->VertBar()->SetPosition(0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(Tree->Box()->TopLine(), 0);

  // Narrower than its widest line: a horizontal bar scrolls the box.
  Tree->SetWidth(80);
  Tree->Rebuild();
  ASSERT_TRUE(Tree->HorzBar()->Visible());
  Tree->HorzBar()->SetPosition(30);
  // The offset is the negative of the bar's position, because it is added to a line's start.
  EXPECT_EQ(Tree->Box()->HOffset, -30);
  EXPECT_EQ(offset, -30);
  Click(1);  // hit testing follows the offset
  EXPECT_EQ(Tree->SelectedItem, 1);
}

}  // namespace
