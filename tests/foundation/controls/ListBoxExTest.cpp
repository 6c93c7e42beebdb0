/*
 * Exercises a list box whose scroll bar is a separate control on the same form instead of the
 * system's. The fixture builds a fresh four-row list, and Fill replaces its items and repaints, so
 * bar and back image are current before a check reads them. Scrolling is driven from both ends, by
 * clicks on the bar and by keys in the list, and each side must follow the other. The erase test
 * reads pixels from the back image.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/seams/DocColorService.h"
#include "foundation/controls/ListBoxEx.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ScopedSeam.h"

namespace {

struct ListBoxExTest : ::testing::Test {
  TForm Form{nullptr};
  TNonFlickListBox* List = nullptr;
  void SetUp() override {
    UiMetrics = TUiMetrics{};
    Form.SetBounds(0, 0, 300, 300);
    List = new TNonFlickListBox(&Form);
    List->SetParent(&Form);
    List->SetBounds(20, 30, 150, 2 + 4 * 20);  // four rows
    List->SetItemHeight(20);
    Form.Show();
  }
  void Fill(int n) {
    List->Clear();
    for (int i = 0; i < n; ++i) List->AddItem("item " + std::to_string(i));
    List->Repaint();
  }
};

TEST_F(ListBoxExTest, TheOwnBarShowsOnlyWhenTheItemsDoNotFit) {
  Fill(3);
  EXPECT_FALSE(ListBoxHasMoreItemsThanRows(List));
  EXPECT_FALSE(List->ScrollBar()->Visible());
  Fill(4);
  EXPECT_FALSE(List->ScrollBar()->Visible());
  Fill(10);
  EXPECT_TRUE(ListBoxHasMoreItemsThanRows(List));
  TScrollBarEx* bar = List->ScrollBar();
  ASSERT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Parent(), &Form);
  // In the form's coordinates, inside the list's one-pixel border: left 20 + 150 - 1 - 17 = 152,
  // height 82 - 2 = 80.
  EXPECT_EQ(bar->BoundsRect(), Bounds(20 + 150 - 1 - 17, 31, 17, 80));
  EXPECT_EQ(bar->Max, 10);
  EXPECT_EQ(bar->Page, 4);
  EXPECT_EQ(bar->LargeChange, 3);
  EXPECT_EQ(List->ItemsRect().Right, 149);  // no system bar

  // The bar scrolls the list; the list's scrolling moves the bar.
  SimulateClick(bar, 8, 80 - 5);  // the down arrow
  EXPECT_EQ(List->TopIndex(), 1);
  SimulateKey(List, VK_END);
  List->Repaint();
  // Ten items less four rows leave 6 as the last top index.
  EXPECT_EQ(List->TopIndex(), 6);
  EXPECT_EQ(bar->Position, 6);
  EXPECT_EQ(bar->PartRect(sbpThumb).Bottom, bar->PartRect(sbpSecondArrow).Top);  // thumb at the end
  SimulateClick(bar, 8, 80 - 5);  // at the end: nothing more
  EXPECT_EQ(List->TopIndex(), 6);

  List->Hide();
  EXPECT_FALSE(bar->Visible());
}

class TGreenBackground : public NullDocColorService {
 public:
  TColor AutoBackgroundColor() override { return 0x00FF00; }
};

TEST_F(ListBoxExTest, ErasesOnlyBelowItsItems) {
  TGreenBackground colors;
  // Declared after colors, so it is destroyed first and the seam ends while the service still
  // exists.
  const TScopedSeam colorSeam(SetDocColorService, GetDocColorService, &colors);
  List->Style = TListBoxStyle::lbOwnerDrawFixed;
  // With nothing drawn, a green pixel in an item's row could only come from the erase.
  List->OnDrawItem = [](TListBox* l, int, const TRect&, uint32_t) {};  // draws nothing
  List->Background = clDocAutoBackground;
  Fill(2);
  TBitmap& b = List->BackImage();
  EXPECT_EQ(b.Pixel(50, 1 + 2 * 20 + 5), 0x00FF00u);  // below the items
  EXPECT_NE(b.Pixel(50, 1 + 5), 0x00FF00u);           // under an item: left alone
  List->Background = 0x0000FF;
  List->Repaint();
  EXPECT_EQ(b.Pixel(50, 1 + 3 * 20 + 5), 0x0000FFu);
}

}  // namespace
