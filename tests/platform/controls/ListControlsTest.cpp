/*
 * Drives a list box and a combo box with simulated clicks, keys and wheel turns, and checks
 * selection, scrolling, item geometry, drawing and hints. Each fixture places its control on a 300
 * by 300 form, fills it and shows the form before the test body runs. Notifications are appended
 * to a string log and compared as a whole, so a missing, extra or misplaced one fails the test.
 * While a combo is open, the input goes to the list from DropDownList(), not to the combo.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/controls/ListBox.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"

namespace {

struct ListBoxTest : ::testing::Test {
  TForm Form{nullptr};
  TListBox* List = nullptr;
  std::vector<std::string> Log;
  void SetUp() override {
    Form.SetBounds(0, 0, 300, 300);
    List = new TListBox(&Form);
    List->SetParent(&Form);
    // Rows start at y = 1, so the extra 2 leaves one pixel above and one below the 100 pixels of
    // rows.
    List->SetBounds(10, 10, 150, 2 + 5 * 20);  // five rows of 20
    List->SetItemHeight(20);
    // Twelve items in five rows make 12 - 5 = 7 the largest top index, the limit the scrolling
    // checks run into.
    for (int i = 0; i < 12; ++i) List->AddItem("item " + std::to_string(i));
    Form.Show();
    List->OnSelect = [this](TListBox* l) { Log.push_back("select " + std::to_string(l->ItemIndex())); };
  }
};

TEST_F(ListBoxTest, ClicksAndKeysSelectAndScrollTheSelectionIntoView) {
  EXPECT_EQ(List->VisibleRows(), 5);
  EXPECT_LT(List->ItemsRect().Right, 149);  // the system bar takes room
  // y = 46 lies in row (46 - 1) / 20 = 2, and with the list unscrolled that is item 2.
  SimulateClick(List, 20, 1 + 2 * 20 + 5);
  EXPECT_EQ(List->ItemIndex(), 2);
  SimulateKey(List, VK_END);
  EXPECT_EQ(List->ItemIndex(), 11);
  EXPECT_EQ(List->TopIndex(), 7);  // the last page
  // Page up goes to the top row of the page on view: 11 - 4 = 7.
  SimulateKey(List, VK_PRIOR);
  EXPECT_EQ(List->ItemIndex(), 7);
  SimulateKey(List, VK_UP);
  // Item 6 lies just above the first visible row, so the list scrolls by one row to show it.
  EXPECT_EQ(List->ItemIndex(), 6);
  EXPECT_EQ(List->TopIndex(), 6);
  SimulateKey(List, VK_HOME);
  EXPECT_EQ(List->TopIndex(), 0);
  SimulateKey(List, VK_UP);  // at the start: nothing
  // Every item begins with "i", so the search must start after the current item 0; starting at it
  // would stay there.
  SimulateKey(List, 'I', 0, u'i');  // the next item beginning with "i"
  EXPECT_EQ(List->ItemIndex(), 1);
  // Seven inputs give six entries: the key pressed at item 0 changed nothing and so reported
  // nothing.
  EXPECT_EQ(Log, (std::vector<std::string>{"select 2", "select 11", "select 7", "select 6", "select 0", "select 1"}));

  SimulateWheel(List, -120, 20, 20);  // down three rows
  EXPECT_EQ(List->TopIndex(), 3);
  // Ten notches of three rows would lead to 33; the top index stops at 7.
  SimulateWheel(List, -1200, 20, 20);
  EXPECT_EQ(List->TopIndex(), 7);
  EXPECT_EQ(List->ItemAtPos(20, 1 + 5), 7);
  EXPECT_EQ(List->ItemAtPos(20, 500), -1);
}

TEST_F(ListBoxTest, OwnerDrawingAndAHiddenScrollBar) {
  std::vector<std::string> drawn;
  List->Style = TListBoxStyle::lbOwnerDrawFixed;
  // An entry reads index, "*" if selected, "@" and the row's top: "9*@81" is item 9, selected, in
  // the fifth row at 1 + 4 * 20.
  List->OnDrawItem = [&](TListBox*, int i, const TRect& r, uint32_t state) {
    drawn.push_back(std::to_string(i) + (state & odSelected ? "*" : "") + "@" + std::to_string(r.Top));
  };
  // Item 9 becomes the last of five visible rows, so the top index is 9 - 4 = 5.
  List->SetItemIndex(9);  // scrolled into view
  List->Repaint();
  // Only the visible rows are drawn, once each. The assertion also guards the indexing below.
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0], "5@1");
  EXPECT_EQ(drawn[4], "9*@81");
  List->SetScrollBarShown(false);
  EXPECT_EQ(List->ItemsRect().Right, 149);
  List->Clear();
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->TopIndex(), 0);
}

// Three columns of two rows: the items run down each column, the bar under
// them moves a column at a time, and clicks, keys and the drawing follow.
TEST_F(ListBoxTest, AMultiColumnListRunsDownItsColumnsAndScrollsSideways) {
  List->Columns = 3;
  List->SetHeight(List->HeightForRows(2));
  List->ItemsChanged();
  EXPECT_EQ(List->VisibleRows(), 2);
  EXPECT_EQ(List->VisibleItemCount(), 6);
  const TRect area = List->ItemsRect();
  EXPECT_EQ(area.Right, 149) << "the bar takes no width";
  EXPECT_EQ(area.Bottom, 1 + 2 * 20) << "the bar lies under the rows";
  // From x = 1 to 149 there are 148 pixels, so w is 49 and one pixel is left over at the right;
  // the check after the loop probes it.
  const int32_t w = area.Width() / 3;
  struct Cell {
    int index;
    int32_t left, top;
  };
  // An index is column * 2 + row: item 5 is column 2, row 1, hence left 1 + 2 * w and top 21. The
  // centre of each cell must lead back to the same index.
  for (const Cell& c : {Cell{0, 1, 1}, Cell{1, 1, 21}, Cell{2, 1 + w, 1}, Cell{5, 1 + 2 * w, 21}}) {
    const TRect r = List->ItemRect(c.index);
    EXPECT_EQ(r.Left, c.left) << c.index;
    EXPECT_EQ(r.Top, c.top) << c.index;
    EXPECT_EQ(r.Width(), w) << c.index;
    EXPECT_EQ(r.Height(), 20) << c.index;
    EXPECT_EQ(List->ItemAtPos(r.Left + w / 2, r.Top + 10), c.index) << c.index;
  }
  EXPECT_EQ(List->ItemAtPos(1 + 3 * w + 1, 5), -1) << "right of the last column";

  // The top index is a column's first item, the last columns fill the list.
  struct Top {
    int asked, shown;
  };
  // Item 3 belongs to the column that starts at 2. Twelve items make six columns, so with three on
  // view the last possible top is column 3, item 6. Negative values become 0.
  for (const Top& t : {Top{3, 2}, Top{11, 6}, Top{-4, 0}}) {
    List->SetTopIndex(t.asked);
    EXPECT_EQ(List->TopIndex(), t.shown) << t.asked;
  }
  List->SetTopIndex(0);
  // Item 7 is in column 7 / 2 = 3. It becomes the rightmost of the three shown, so column 1 with
  // item 2 comes first.
  List->SetItemIndex(7);  // the fourth column comes into view
  EXPECT_EQ(List->TopIndex(), 2);
  EXPECT_EQ(List->ItemRect(7).Left, 1 + 2 * w);
  // Left and right move by a whole column, two items here: 7 to 5, then 7 and 9. Item 9 in column
  // 4 pulls the top to column 2, item 4.
  SimulateKey(List, VK_LEFT);
  EXPECT_EQ(List->ItemIndex(), 5);
  SimulateKey(List, VK_RIGHT);
  SimulateKey(List, VK_RIGHT);
  EXPECT_EQ(List->ItemIndex(), 9);
  EXPECT_EQ(List->TopIndex(), 4);
  // First column, second row, counted from top index 4: item 5.
  SimulateClick(List, 1 + w / 2, 21 + 5);
  EXPECT_EQ(List->ItemIndex(), 5);

  std::vector<int> drawn;
  List->Style = TListBoxStyle::lbOwnerDrawFixed;
  List->OnDrawItem = [&](TListBox*, int i, const TRect&, uint32_t) { drawn.push_back(i); };
  List->Repaint();
  EXPECT_EQ(drawn, (std::vector<int>{4, 5, 6, 7, 8, 9}));

  // Items that all fit need no bar, and the rows take its room.
  while (List->Count() > 4) List->DeleteItem(List->Count() - 1);
  // Four items fill only two of the three columns, so the top index falls back from 4 to 0.
  EXPECT_EQ(List->TopIndex(), 0);
  EXPECT_GT(List->ItemsRect().Bottom, 1 + 2 * 20);
}

// Records the notifications of the combo box in their order.
class TLoggingCombo : public TComboBox {
 public:
  using TComboBox::TComboBox;
  std::vector<std::string> Log;

 protected:
  // The " open" suffix tells changes made while the list is down from the one reported after it
  // has closed.
  void DoSelChange() override {
    Log.push_back("change " + std::to_string(ItemIndex()) + (DroppedDown() ? " open" : ""));
    TComboBox::DoSelChange();
  }
  // This and the three overrides below don't call the base class, unlike DoSelChange(); opening
  // and closing work without that.
  void DoSelEndOk() override { Log.push_back("ok"); }
  void DoSelEndCancel() override { Log.push_back("cancel"); }
  void DoDropDown() override { Log.push_back("dropdown"); }
  void DoCloseUp() override { Log.push_back("closeup"); }
};

struct ComboBoxTest : ::testing::Test {
  TForm Form{nullptr};
  TLoggingCombo* Combo = nullptr;
  void SetUp() override {
    Form.SetBounds(0, 0, 300, 300);
    Combo = new TLoggingCombo(&Form);
    Combo->SetParent(&Form);
    Combo->SetStyle(TComboBoxStyle::csDropDownList);
    Combo->SetBounds(10, 10, 150, 24);
    for (const char* s : {"red", "green", "blue", "black"}) Combo->AddItem(s);
    // Selecting from code adds nothing to the log: the expected logs below start with the user's
    // first action.
    Combo->SetItemIndex(1);
    Form.Show();
  }
};

TEST_F(ComboBoxTest, ChoosingInTheOpenListEndsWithALastSelectionChange) {
  SimulateClick(Combo, 5, 5);
  ASSERT_TRUE(Combo->DroppedDown());
  TListBox* list = Combo->DropDownList();
  EXPECT_EQ(list->ItemIndex(), 1);
  SimulateKey(list, VK_DOWN);
  SimulateKey(list, VK_DOWN);
  // Return closes the list, and the choice is reported once more after "closeup", this time
  // without " open".
  SimulateKey(list, VK_RETURN);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 3);
  EXPECT_EQ(Combo->Caption(), "black");
  EXPECT_EQ(Combo->Log, (std::vector<std::string>{"dropdown", "change 2 open", "change 3 open", "ok", "closeup",
                                                  "change 3"}));
}

TEST_F(ComboBoxTest, CancellingPutsTheItemBackWithASelectionChange) {
  Combo->DropDown();
  // Moves from item 1 to 0 in the open list. Escape then restores 1, reported as "change 1" after
  // the closing.
  SimulateKey(Combo->DropDownList(), VK_UP);
  SimulateKey(Combo->DropDownList(), VK_ESCAPE);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  Combo->DropDown();  // closed from outside without a change
  // Hiding the list's parent window counts as a cancel. The item never moved, so no change follows
  // "closeup".
  Combo->DropDownList()->Parent()->Hide();
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Log, (std::vector<std::string>{"dropdown", "change 0 open", "cancel", "closeup", "change 1",
                                                  "dropdown", "cancel", "closeup"}));
  // A click on an item chooses it.
  Combo->Log.clear();
  Combo->DropDown();
  TListBox* list = Combo->DropDownList();
  SimulateClick(list, 10, 1 + 2 * list->ItemHeight() + 3);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Log, (std::vector<std::string>{"dropdown", "change 2 open", "ok", "closeup", "change 2"}));
}

TEST_F(ComboBoxTest, KeysOfAClosedComboStepThroughTheItemsAndTheEditFollows) {
  SimulateKey(Combo, VK_DOWN);
  SimulateKey(Combo, VK_END);
  SimulateKey(Combo, VK_DOWN);  // at the end: nothing
  EXPECT_EQ(Combo->Log, (std::vector<std::string>{"change 2", "change 3"}));
  // With Alt the same key opens the list instead of stepping to another item.
  SimulateKey(Combo, VK_DOWN, ssAlt);
  EXPECT_TRUE(Combo->DroppedDown());
  Combo->CloseUp(false);

  Combo->SetStyle(TComboBoxStyle::csDropDown);
  Combo->SetItemIndex(0);
  EXPECT_EQ(Combo->Caption(), "red");
  // Typed text leaves the selected index alone, so caption and item may differ in this style.
  Combo->SetCaption("typed");
  EXPECT_EQ(Combo->Caption(), "typed");
  EXPECT_EQ(Combo->ItemIndex(), 0);
}

TEST_F(ComboBoxTest, TextTooWideForTheEditShowsFromItsStart) {
  Combo->SetStyle(TComboBoxStyle::csDropDown);
  Combo->SetBounds(10, 10, 70, 24);
  // The same start, once short and once far wider than the field: the
  // field's left part must look the same both times.
  const auto leftPart = [this](const std::string& text) {
    Combo->SetCaption(text);
    TBitmap image;
    GrabWindowImage(*Combo, image);
    std::vector<TColor> pixels;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < 30; ++x) pixels.push_back(image.Pixel(x, y));
    return pixels;
  };
  // Both captions begin with "Wide", so the first 30 pixel columns match only if the long text is
  // not scrolled towards its end.
  const std::vector<TColor> shortText = leftPart("Wide");
  EXPECT_EQ(leftPart("Wide Wide Wide Wide Wide Wide"), shortText);
  EXPECT_EQ(Combo->Caption(), "Wide Wide Wide Wide Wide Wide");
}

TEST_F(ComboBoxTest, ANameTooWideForTheBoxShowsWholeInTheHintAndTheOpenList) {
  // As the font box of a tool band: narrow, typed into, the names long.
  Combo->SetStyle(TComboBoxStyle::csDropDown);
  Combo->SetBounds(10, 10, 70, 24);
  Combo->Hint = "Font";
  Combo->ShowHint = true;
  const std::string name = "Liberation Sans Narrow Condensed";
  Combo->AddItem(name);
  TRect bound;
  Combo->SetCaption("Arial");
  EXPECT_EQ(Combo->HintAt(5, 5, bound), "Font") << "a name that fits keeps the box's own hint";
  Combo->SetCaption(name);
  // A caption that is cut off replaces the hint, and the bound spans the whole width of the box.
  EXPECT_EQ(Combo->HintAt(5, 5, bound), name);
  EXPECT_EQ(bound.Width(), Combo->Width());
  // The open list is as wide as its longest item.
  Combo->DropDown();
  TListBox* list = Combo->DropDownList();
  TCanvas& c = list->Canvas();
  // The text must be measured in the combo's font for its width to be comparable with that of the
  // list.
  c.Font = Combo->Font();
  EXPECT_GE(list->ItemsRect().Width(), c.TextWidth(name) + 4);
  Combo->CloseUp(false);
}

}  // namespace
