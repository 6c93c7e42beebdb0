/*
 * Drives the pop-up list form through its key, mouse and scroll entry points and reads back its
 * rows, top item, selection and typed prefix. Most tests build the form on the stack with a null
 * callback and confirm no choice; the first allocates one because Enter hands it to the message
 * loop. Long lists are sized from the row height of a probe form. The last position outlives a
 * form, and one test depends on that between two forms in turn.
 */
#include "ui/commands/forms/BrowseStringList.h"

#include <gtest/gtest.h>

#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestInput.h"

namespace {

// Numbers start at 1000, so the names are distinct and equally long up to 9000 items: a count of 2
// gives Mark1000 and Mark1001.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("Mark" + std::to_string(1000 + i));
  return names;
}

// A list too tall for three quarters of the monitor.
int TallCount(int32_t itemHeight) { return GetMonitorRect().Height() * 3 / 4 / itemHeight * 4; }

}  // namespace

TEST(BrowseStringList, AShortListHasNoButtonsAndIsAsHighAsItsRows) {
  int32_t chosen = -1;
  // Enter releases the window, which the message loop frees.
  auto* list = new TBrowseStrListForm(
      {"Alpha", "Beta", "Gamma"}, [&](int32_t i) { chosen = i; }, 10, 10);
  TBrowseStrListForm& form = *list;
  EXPECT_FALSE(form.ScrollMode());
  EXPECT_EQ(form.VisibleRows(), 3);
  EXPECT_EQ(form.Height(), 3 * form.ItemHeight() + 6);
  EXPECT_TRUE(BrowseStringListOpen());
  uint16_t key = VK_DOWN;
  form.KeyDown(key, 0);
  // End goes straight to index 2, so the Down after it tests the stop at the last row.
  key = VK_END;
  form.KeyDown(key, 0);
  key = VK_DOWN;  // stays at the last item
  form.KeyDown(key, 0);
  EXPECT_EQ(form.SelectedIndex(), 2);
  key = VK_RETURN;
  form.KeyDown(key, 0);
  EXPECT_EQ(chosen, 2);
  // The pending release runs here. Neither form nor list may be touched afterwards, so the next
  // check asks the free function.
  Application->ProcessMessages();
  EXPECT_FALSE(BrowseStringListOpen());
}

TEST(BrowseStringList, ALongListScrollsWithItsButtons) {
  TBrowseStrListForm probe({"x"}, nullptr, 0, 0);
  // With a monitor 1000 high and rows of 20, 750 / 20 gives 37 and the count is 148.
  const int count = TallCount(probe.ItemHeight());
  TBrowseStrListForm form(Names(count), nullptr, 0, 0);
  ASSERT_TRUE(form.ScrollMode());
  const int32_t rows = form.VisibleRows();
  EXPECT_LT(rows, count);
  // At the top the up buttons are disabled.
  for (int code = TBrowseStrListForm::nbFirst; code <= TBrowseStrListForm::nbLineUp; ++code)
    EXPECT_FALSE(form.CanScroll(code));
  EXPECT_TRUE(form.CanScroll(TBrowseStrListForm::nbLineDown));
  form.Scroll(TBrowseStrListForm::nbPageDown);
  // A page is one row less than the rows shown, so the old bottom row becomes the top one: with 30
  // rows the top goes from 0 to 29.
  EXPECT_EQ(form.TopIndex(), rows - 1);
  EXPECT_EQ(form.SelectedIndex(), 0) << "scrolling leaves the selection";
  form.Scroll(TBrowseStrListForm::nbLast);
  EXPECT_EQ(form.TopIndex(), count - rows);
  EXPECT_FALSE(form.CanScroll(TBrowseStrListForm::nbLineDown));
  form.Scroll(TBrowseStrListForm::nbLineDown);
  EXPECT_EQ(form.TopIndex(), count - rows);
  // A click on page up steps once, on release.
  const TRect b = form.Button(TBrowseStrListForm::nbPageUp);
  SimulateMouseDown(&form, TMouseButton::mbLeft, b.Left + 1, b.Top + 1);
  EXPECT_EQ(form.TopIndex(), count - rows);
  SimulateMouseUp(&form, TMouseButton::mbLeft, b.Left + 1, b.Top + 1);
  EXPECT_EQ(form.TopIndex(), count - rows - (rows - 1));
  // Selecting an item out of view brings it into view.
  form.Select(1);
  EXPECT_EQ(form.TopIndex(), 1);
}

TEST(BrowseStringList, TypingMovesToTheFirstMatchingNameAndAMismatchStartsAgain) {
  TBrowseStrListForm form({"apple", "Banana", "bandana", "cherry"}, nullptr, 0, 0);
  char16_t ch = u'b';
  form.KeyPress(ch);
  EXPECT_EQ(form.SelectedIndex(), 1);
  ch = u'A';
  form.KeyPress(ch);
  ch = u'n';
  form.KeyPress(ch);
  ch = u'd';
  form.KeyPress(ch);
  EXPECT_EQ(form.SelectedIndex(), 2);
  // The prefix keeps the case as typed while matching ignores it: "b", "bA" and "bAn" stay on
  // Banana, and "bAnd" first fits bandana.
  EXPECT_EQ(form.TypedPrefix(), "bAnd");
  ch = u'z';
  form.KeyPress(ch);
  EXPECT_EQ(form.SelectedIndex(), 2);
  EXPECT_EQ(form.TypedPrefix(), "");
}

TEST(BrowseStringList, ReopenedOnTheSameItemsItComesBackAsItWasLeft) {
  TBrowseStrListForm probe({"x"}, nullptr, 0, 0);
  const std::vector<std::string> names = Names(TallCount(probe.ItemHeight()));
  int32_t top = 0;
  {
    TBrowseStrListForm form(names, nullptr, 0, 0);
    form.Scroll(TBrowseStrListForm::nbPageDown);
    form.Select(form.TopIndex() + 2);
    top = form.TopIndex();
  }
  {
    TBrowseStrListForm form(names, nullptr, 0, 0);
    EXPECT_EQ(form.TopIndex(), top);
    EXPECT_EQ(form.SelectedIndex(), top + 2);
  }
  // Other texts at those places: the list opens at its top.
  std::vector<std::string> other = names;
  // The count stays the same; new texts at the remembered top and selected places are enough to
  // drop the old position.
  other[static_cast<size_t>(top)] = "Renamed";
  other[static_cast<size_t>(top + 2)] = "Renamed too";
  TBrowseStrListForm form(other, nullptr, 0, 0);
  EXPECT_EQ(form.TopIndex(), 0);
  EXPECT_EQ(form.SelectedIndex(), 0);
}

TEST(BrowseStringList, StaysInsideTheMonitorAboveTheTaskbar) {
  const TRect monitor = GetMonitorRect();
  const TRect work = GetMonitorWorkArea();
  // The top comes before the left here. Two pixels from the bottom right corner there is no room
  // for three rows, so the form has to move.
  TBrowseStrListForm form({"Alpha", "Beta", "Gamma"}, nullptr, monitor.Bottom - 2, monitor.Right - 2);
  EXPECT_LE(form.Left() + form.Width(), monitor.Right);
  EXPECT_LE(form.Top() + form.Height(), work.Bottom);
  EXPECT_GE(form.Left(), monitor.Left);
}

TEST(BrowseStringList, AnEmptyListOpensNothing) {
  bool called = false;
  ShowBrowseStringList({}, TPoint{0, 0}, [&](int32_t) { called = true; });
  EXPECT_FALSE(BrowseStringListOpen());
  EXPECT_FALSE(called);
}
