/*
 * Checks a hint that shows a list row's whole text when the list is too narrow for it. The fixture
 * has a short, a long and another short row; PointAt feeds the hint a mouse position in the middle
 * of a row, and the hint asks RowText for that row's text. The tests then read whether it shows
 * and where, in screen coordinates.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/controls/ListRowHint.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/system/SystemInfo.h"

namespace {

struct ListRowHintTest : ::testing::Test {
  TForm Form{nullptr};
  TListBox* List = nullptr;
  TListRowHint* Hint = nullptr;
  void SetUp() override {
    Form.SetBounds(0, 0, 300, 200);
    List = new TListBox(&Form);
    List->SetParent(&Form);
    List->SetBounds(10, 10, 80, 2 + 3 * 20);
    List->SetItemHeight(20);
    List->AddItem("Ab");
    List->AddItem("A name far too long for this narrow list");
    List->AddItem("Cd");
    Form.Show();
    Hint = new TListRowHint(*List);
    Hint->RowText = [this](int row) { return Utf8ToUtf16(List->Items()[row]); };
  }
  // The hint has no owner to free it. TearDown runs before the fixture's members go, so the list
  // is still there when the hint is deleted.
  void TearDown() override { delete Hint; }
  void PointAt(int row) {
    const TRect r = List->ItemRect(row);
    Hint->MouseMove(r.Left + 10, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(ListRowHintTest, OnlyARowCutOffShowsItsWholeTextOverTheRow) {
  PointAt(0);
  EXPECT_FALSE(Hint->Showing()) << "a row that fits shows no hint";
  PointAt(1);
  ASSERT_TRUE(Hint->Showing());
  EXPECT_EQ(Hint->Text(), u"A name far too long for this narrow list");
  // Laid over the row: its top at the row's, wider than the list.
  const TRect row = List->ItemRect(1);
  const TPoint origin = List->ClientToScreen(TPoint{row.Left, row.Top});
  // One pixel of frame on each side: the top lies 1 above the row and a 20-pixel row gives a
  // height of 22.
  EXPECT_EQ(Hint->Bounds().Top, origin.Y - 1);
  EXPECT_EQ(Hint->Bounds().Height(), row.Height() + 2);
  EXPECT_GT(Hint->Bounds().Width(), List->Width());
  PointAt(2);
  EXPECT_FALSE(Hint->Showing()) << "moving on to a row that fits hides it";
  PointAt(1);
  EXPECT_TRUE(Hint->Showing());
  Hint->Hide();
  EXPECT_FALSE(Hint->Showing());
  // Below the last row there is nothing to show.
  Hint->MouseMove(10, List->ItemRect(2).Bottom + 5);
  EXPECT_FALSE(Hint->Showing());
}

TEST_F(ListRowHintTest, AHintThatWouldLeaveTheMonitorMovesLeft) {
  const TRect monitor = GetMonitorRect(List);
  // The list starts 10 pixels into a 120-pixel form at the monitor's right edge, so at most 110
  // pixels remain for the long text.
  Form.SetBounds(monitor.Right - 120, 0, 120, 200);
  PointAt(1);
  ASSERT_TRUE(Hint->Showing());
  EXPECT_LE(Hint->Bounds().Right, monitor.Right);
  EXPECT_GE(Hint->Bounds().Left, monitor.Left);
}

}  // namespace
