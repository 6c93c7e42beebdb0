// The Headings pane's window on small fixture documents: its scroll bars and
// top row, the auto-scroll of a move drag, the hint over a heading it cuts
// off, the level hint of a level drag and the preview of the heading under
// the pointer.
#include "ui/commands/board/DocMap.h"

#include <gtest/gtest.h>

#include <string>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/HintWindow.h"
#include "platform/input/App.h"
#include "platform/testing/TestInput.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/DocMapHint.h"

namespace {

// p16 is the outline level.
std::string Headings(int count, const std::string& longest = "") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Heading i lands in paragraph 2i and its body in 2i + 1, so Headings(3) puts H1 in paragraph
    // 2 and "end" in paragraph 6. The longer title goes to H1 alone, which leaves H0 as a short
    // row to compare with.
    text += "[p16=0]H" + std::to_string(i) + (i == 1 ? longest : "") + "\n";
    text += "body " + std::to_string(i) + "\n";
  }
  return text + "end";
}

class DocMapWindow : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // Set before a map is built, since the level drag test counts on nested headings being listed.
    ViewOptions.DocMapLvls = 8;
    Host = new TForm(nullptr);
    // The offset of 100 makes client and screen coordinates differ, so a check that mixes them up
    // fails.
    Host->SetBounds(100, 100, 400, 400);
    Host->Show();
  }
  void TearDown() override {
    // Host owns the map, so no test deletes it. It goes before the base class tears down, in
    // reverse of SetUp.
    delete Host;
    TDocWindowTest::TearDown();
  }
  TDocMap& MapOf(const std::string& text, int32_t w, int32_t h) {
    TDoc& doc = Open(text);
    // The map lists the active document, so the document has to be active before Refresh. The
    // bounds are also set first, because the bars and the top row depend on the size.
    SetActiveDoc(&doc);
    Map = new TDocMap(Host);
    Map->SetParent(Host);
    Map->SetBounds(0, 0, w, h);
    Map->Refresh();
    return *Map;
  }
  // The pointer over the middle of a row's text.
  TPoint RowPoint(int32_t row) const {
    // The rectangle moves with the scroll position, so a point has to be taken after the scrolling
    // it is meant for.
    const TRect r = Map->RowTextRect(row);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  TForm* Host = nullptr;
  TDocMap* Map = nullptr;
};

TEST_F(DocMapWindow, ScrollBarsShowAsTheRowsNeedThemAndKeepTheTopRowInRange) {
  TDocMap& tall = MapOf(Headings(30), 300, 150);
  ASSERT_TRUE(tall.VertBar()->Visible());
  EXPECT_FALSE(tall.HorzBar()->Visible());
  const int32_t count = static_cast<int32_t>(tall.Rows().size());
  // The bar counts rows from 0: 30 rows give a Max of 29. Its Page is the number of rows it treats
  // as one screenful, which must be less than all rows while the bar shows.
  EXPECT_EQ(tall.VertBar()->Max, count - 1);
  const int32_t page = tall.VertBar()->Page;
  EXPECT_GT(page, 0);
  EXPECT_LT(page, count);
  // The top row stays between the first row and the last full page.
  struct TCase {
    int32_t Asked, Top;
  };
  // With 30 rows and a page of 8, for example, the last top row would be 22: asking for 1000 stops
  // there, -3 stops at 0, and 5 is taken as it is.
  for (const TCase& c : {TCase{5, 5}, TCase{-3, 0}, TCase{1000, count - page}}) {
    tall.SetTopRow(c.Asked);
    EXPECT_EQ(tall.List()->TopRow, c.Top) << c.Asked;
    EXPECT_EQ(tall.VertBar()->Position, c.Top) << "the bar follows";
  }
  // The bar moves the rows; the wheel turns the bar.
  tall.VertBar()->SetPosition(4);
  EXPECT_EQ(tall.List()->TopRow, 4);
  EXPECT_EQ(tall.RowAt(tall.RowTextRect(4).Top + 1), 4);
  // A delta of -120 is one wheel notch towards the user, which moves three rows: 4 becomes 7.
  tall.MouseWheel(0, -120, TPoint{});
  EXPECT_EQ(tall.List()->TopRow, 7);
  // Tall enough for every row: no bars, and the first row on top.
  tall.SetBounds(0, 0, 300, (count + 2) * tall.RowHeight());
  EXPECT_FALSE(tall.VertBar()->Visible());
  EXPECT_FALSE(tall.HorzBar()->Visible());
  EXPECT_EQ(tall.List()->TopRow, 0);
}

TEST_F(DocMapWindow, AWideHeadingGetsAHorizontalBarThatShiftsTheRows) {
  // Only H1 is too wide for 120 pixels, but the bar shifts all rows together, so the short row 0
  // is enough to measure the shift. The height of 300 holds three rows without a vertical bar.
  TDocMap& map = MapOf(Headings(3, " with a title far wider than the narrow pane"), 120, 300);
  ASSERT_TRUE(map.HorzBar()->Visible());
  EXPECT_FALSE(map.VertBar()->Visible());
  const int32_t left = map.RowTextRect(0).Left;
  map.HorzBar()->SetPosition(30);
  EXPECT_EQ(map.List()->HorzPos, 30);
  EXPECT_EQ(map.RowTextRect(0).Left, left - 30);
  // Widened until the heading fits: the bar goes and the rows go back.
  map.SetBounds(0, 0, 390, 300);
  EXPECT_FALSE(map.HorzBar()->Visible());
  EXPECT_EQ(map.List()->HorzPos, 0);
  EXPECT_EQ(map.RowTextRect(0).Left, left);
}

// When another document becomes active, the next paint shows no headings
// without asking to be painted again from inside the paint, and the list
// and its scroll bars go right after it.
TEST_F(DocMapWindow, APaintAfterTheDocumentChangedForgetsTheListOnlyAfterThePaint) {
  TDocMap& map = MapOf(Headings(30), 300, 150);
  ASSERT_TRUE(map.VertBar()->Visible());
  ASSERT_FALSE(map.Rows().empty());
  OpenInto("Another", 300, 150, Doc2, Form2);
  // The map is not refreshed here: it has to find out about the new document during its own paint.
  SetActiveDoc(Doc2 ? &Doc2->Doc() : nullptr);
  TCountedAssertions assertions;
  map.Repaint();
  EXPECT_EQ(assertions.Count(), 0) << "the paint asked for another paint";
  // The list is dropped while messages are processed, not within Repaint. From then on List() is
  // null, so it must be checked before use.
  Application->ProcessMessages();
  EXPECT_TRUE(map.Rows().empty());
  EXPECT_EQ(map.List(), nullptr);
  EXPECT_FALSE(map.VertBar()->Visible());
  EXPECT_EQ(assertions.Count(), 0);
}

TEST_F(DocMapWindow, AMoveDragOutsideTheMapScrollsByTheTimerAndStopsInside) {
  TDocMap& map = MapOf(Headings(30), 300, 150);
  ASSERT_TRUE(map.VertBar()->Visible());
  // Top row 5 leaves room to scroll both ways, and row 6 is then in view for the press.
  map.SetTopRow(5);
  const TPoint p = RowPoint(6);
  map.MouseDown(TMouseButton::mbLeft, 0, p.X, p.Y);
  map.MouseMove(ssLeft, p.X, p.Y + map.RowHeight());
  // The first move stays inside the map; this one leaves it over the top edge, and the timer runs
  // from here.
  map.MouseMove(ssLeft, p.X, -10);
  ASSERT_TRUE(map.AutoScrolling());
  TMessage tick{WM_TIMER, 7, 0, 0};
  // The tick message carries no pointer position, so the simulated cursor supplies it, in screen
  // coordinates. Ticks are handed straight to WndProc, so no real time has to pass: two above the
  // map take the top row from 5 to 3, one below it back to 4.
  SetSimulatedCursorPos(map.ClientToScreen(TPoint{p.X, -10}));
  map.WndProc(tick);
  map.WndProc(tick);
  EXPECT_EQ(map.List()->TopRow, 3) << "a row a tick towards the pointer";
  SetSimulatedCursorPos(map.ClientToScreen(TPoint{p.X, map.ClientHeight() + 10}));
  map.WndProc(tick);
  EXPECT_EQ(map.List()->TopRow, 4);
  map.MouseMove(ssLeft, p.X, p.Y);
  EXPECT_FALSE(map.AutoScrolling()) << "back inside the map the timer stops";
  // The pointer goes out again first, so that the right button has a running timer to stop.
  map.MouseMove(ssLeft, p.X, -10);
  map.MouseDown(TMouseButton::mbRight, 0, p.X, p.Y);
  EXPECT_FALSE(map.AutoScrolling()) << "a cancelled drag stops it too";
}

TEST_F(DocMapWindow, OnlyAHeadingTheMapCutsOffShowsItsWholeTextOverItsRow) {
  const std::string tail = " with a title far wider than the narrow pane";
  TDocMap& map = MapOf(Headings(3, tail), 120, 300);
  TPoint p = RowPoint(0);
  map.MouseMove(0, p.X, p.Y);
  // The hint window may not exist until a heading first needs it, so both no window and a hidden
  // one pass.
  EXPECT_TRUE(!map.CutOffHint() || !map.CutOffHint()->Visible()) << "a heading that fits";
  const TRect cell = map.RowTextRect(1);
  // The middle of this text may lie beyond the narrow pane, so the point is taken 5 pixels from
  // its left end.
  map.MouseMove(0, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
  ASSERT_NE(map.CutOffHint(), nullptr);
  ASSERT_TRUE(map.CutOffHint()->Visible());
  EXPECT_EQ(map.CutOffHint()->Text(), u"H1" + Utf8ToUtf16(tail));
  const TPoint screen = map.ClientToScreen(TPoint{cell.Left, cell.Top});
  // The hint is one pixel larger than the row on the top, left and bottom, so its text covers the
  // row's text in place. Hence the -1 here and the row height plus 2 below.
  EXPECT_EQ(map.CutOffHint()->Bounds().Left, screen.X - 1);
  EXPECT_EQ(map.CutOffHint()->Bounds().Top, screen.Y - 1);
  EXPECT_EQ(map.CutOffHint()->Bounds().Height(), map.RowHeight() + 2);
  // Beside the text, on another row and after leaving: no hint.
  map.MouseMove(0, 3, (cell.Top + cell.Bottom) / 2);
  EXPECT_FALSE(map.CutOffHint()->Visible());
  // Shown once more, so that leaving the map has something to hide.
  map.MouseMove(0, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
  EXPECT_TRUE(map.CutOffHint()->Visible());
  map.MouseLeave();
  EXPECT_FALSE(map.CutOffHint()->Visible());
}

TEST(DocMapHint, TheHintLiesOverTheTextAndStaysOnTheMonitor) {
  const TRect monitor{0, 0, 1000, 800};
  // A text of 200 by 20 gets 6 pixels more in width and 2 in height, starting one pixel up and
  // left of it: 99 to 305 across, 49 to 71 down.
  const TRect r = TDocMapHintWindow::CalcHintRect(TPoint{100, 50}, 200, 20, monitor);
  EXPECT_EQ(r.Left, 99);
  EXPECT_EQ(r.Top, 49);
  EXPECT_EQ(r.Width(), 206);
  EXPECT_EQ(r.Height(), 22);
  // Unmoved, this hint would reach from 899 to 1105. It is shifted left to 794 to 1000 and not
  // narrowed, so the whole text still fits.
  const TRect moved = TDocMapHintWindow::CalcHintRect(TPoint{900, 50}, 200, 20, monitor);
  EXPECT_EQ(moved.Right, 1000);
  EXPECT_EQ(moved.Width(), 206);
}

TEST_F(DocMapWindow, ALevelDragShowsTheLevelItWouldGiveBelowThePressedRow) {
  TDocMap& map = MapOf("[p16=0]Top\n[p16=1]Middle\n[p16=1]Other\nend", 300, 300);
  const TPoint p = RowPoint(1);
  // The indent of one level is measured from the rows, so the test does not depend on its width in
  // pixels.
  const int32_t step = map.RowTextRect(1).Left - map.RowTextRect(0).Left;
  ASSERT_GT(step, 0);
  map.MouseDown(TMouseButton::mbLeft, 0, p.X, p.Y);
  // Levels are stored from 0 and shown from 1: Middle has level 1, one step right makes it 2, and
  // the hint says 3.
  map.MouseMove(ssLeft, p.X + step, p.Y);
  ASSERT_NE(map.LevelHint(), nullptr);
  ASSERT_TRUE(map.LevelHint()->Visible());
  EXPECT_EQ(map.LevelHint()->Caption(), "Level 3");
  EXPECT_GE(map.LevelHint()->BoundsRect().Top, map.ClientToScreen(TPoint{0, map.RowTextRect(1).Bottom}).Y);
  // The level follows the distance from the press, not from the last move: one step left of the
  // press gives level 0, though the pointer has come back two steps.
  map.MouseMove(ssLeft, p.X - step, p.Y);
  EXPECT_EQ(map.LevelHint()->Caption(), "Level 1");
  map.MouseUp(TMouseButton::mbLeft, 0, p.X - step, p.Y);
  EXPECT_FALSE(map.LevelHint()->Visible()) << "the drop hides it";
  EXPECT_EQ(map.List()->Items[1].Level, 0);

  // Headings of two levels dragged together: no single level to show.
  DocUndo(Doc->Doc()).Undo();
  map.Refresh();
  map.List()->ClearSelection();
  map.List()->SetSelected(0, true);
  map.List()->SetSelected(2, true);
  const TPoint q = RowPoint(2);
  // Pressing a row that is already selected keeps the other one selected, so the drag takes levels
  // 0 and 1 together.
  map.MouseDown(TMouseButton::mbLeft, 0, q.X, q.Y);
  map.MouseMove(ssLeft, q.X + step, q.Y);
  EXPECT_FALSE(map.LevelHint()->Visible());
  // The right button cancels the drag, so none is still running when the window is deleted.
  map.MouseDown(TMouseButton::mbRight, 0, q.X, q.Y);
}

TEST_F(DocMapWindow, HoveringAHeadingPreviewsItsParagraphUnlessTheCaretIsThere) {
  TDocMap& map = MapOf(Headings(3), 300, 300);
  TDoc& doc = Doc->Doc();
  // The caret stands in H0's body, so H1, in paragraph 2, is free to be previewed.
  DocSelection(doc).PlaceCaret(1, 2, 0, 0);
  const TPoint second = RowPoint(1), first = RowPoint(0);
  map.MouseMove(0, second.X, second.Y);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0) << "hover previews are off";
  ViewOptions.Flags |= vfHoverPreviews;
  map.MouseMove(0, second.X, second.Y);
  ASSERT_NE(FormatRunState(doc).PreviewState, 0);
  // The step is run by hand instead of waiting for it. A preview works by moving the document's
  // selection, which is why the selection shows where it went.
  DocFormats(doc).StepRangePreview();
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, (TTextPos{2, 0})) << "the heading's paragraph";
  // The heading that holds the caret is not previewed: the preview ends.
  DocFormats(doc).CancelRangePreview();
  DocSelection(doc).PlaceCaret(0, 1, 0, 0);
  map.MouseMove(0, second.X, second.Y);
  DocFormats(doc).StepRangePreview();
  map.MouseMove(0, first.X, first.Y);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  // The stepped preview had moved to paragraph 2; ending it has to restore the caret exactly.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, (TTextPos{0, 1}));
  map.MouseMove(0, second.X, second.Y);
  map.MouseLeave();
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0) << "leaving the map ends it";
}

}  // namespace
