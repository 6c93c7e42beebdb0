// The document bar's arrangement, drop slots, scrolling, row sizing, the
// selection that Shift and Ctrl clicks build, and the tab names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/docbar/DocBarLayout.h"

namespace {

const TDocBarMetrics M{};  // 96 dpi: RH 26, S 2, B 1, M 4, SB 32, TW 80, TN 60, TX 160

TDocBarArrangeInput Bar(uint8_t position, int32_t rows, int32_t width, int32_t height, int32_t count) {
  TDocBarArrangeInput in;
  in.Position = position;
  in.Rows = rows;
  in.Width = width;
  in.Height = height;
  in.Count = count;
  return in;
}

TEST(DocBarArrange, TopAndBottomRowsFillFromTheLowestRow) {
  struct TCase {
    const char* Name;
    TDocBarArrangeInput In;
    int32_t PerRow, Empty, TabWidth;
    std::vector<TRect> Tabs;
  };
  const int32_t top0 = M.S + M.B, top1 = top0 + M.RH;
  const std::vector<TCase> cases = {
      // Wide enough for all three in one row: the upper row stays empty.
      {"two rows, wide",
       Bar(dpBottom, 2, 3 * 160 + 4 + 10, 0, 3),
       3,
       1,
       160,
       {Bounds(2, top1, 160, 26), Bounds(162, top1, 160, 26), Bounds(322, top1, 160, 26)}},
      // 300 pixels: two tabs fill the upper row, the third the lower.
      {"two rows, 300 pixels",
       Bar(dpBottom, 2, 300, 0, 3),
       2,
       0,
       148,
       {Bounds(2, top0, 148, 26), Bounds(150, top0, 148, 26), Bounds(2, top1, 148, 26)}},
      // One row: tabs never grow beyond the widest tab.
      {"one row", Bar(dpTop, 1, 1000, 0, 2), 2, 0, 160, {Bounds(2, top0, 160, 26), Bounds(162, top0, 160, 26)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDocBarArrangement a = ArrangeDocBar(c.In, M);
    EXPECT_FALSE(a.Scroll);
    EXPECT_EQ(a.Height, c.In.Rows * M.RH + 2 * M.S + M.B);
    EXPECT_EQ(a.PerRow, c.PerRow);
    EXPECT_EQ(a.EmptyRows, c.Empty);
    EXPECT_EQ(a.Tabs, c.Tabs);
  }
}

TEST(DocBarArrange, CentredTabsStartHalfTheFreeRoomIn) {
  TDocBarArrangeInput in = Bar(dpBottom, 1, 1004, 0, 2);
  in.Centred = true;
  const TDocBarArrangement a = ArrangeDocBar(in, M);
  // 1000 pixels of room, two tabs of 160: (1000 - 320) / 2 = 340.
  EXPECT_EQ(a.Tabs[0].Left, 2 + 340);
  EXPECT_EQ(a.Tabs[1].Left, 2 + 340 + 160);
}

TEST(DocBarArrange, ManyTabsScrollAndThePageMovesByAPageMinusOneTab) {
  TDocBarArrangeInput in = Bar(dpBottom, 1, 500, 0, 100);
  TDocBarArrangement a = ArrangeDocBar(in, M);
  ASSERT_TRUE(a.Scroll);
  // Crowded: (100 * 80 + 4) / 500 >= 3 gives the narrow width 60; the
  // room between the buttons is 500 - 68 = 432: 7 tabs.
  EXPECT_EQ(a.PerRow, 7);
  EXPECT_EQ(a.Visible, 7);
  EXPECT_EQ(a.Tabs[0], Bounds(M.SB + M.S, M.S + M.B, 432 / 7, M.RH));
  EXPECT_TRUE(a.Tabs[7].Width() == 0);
  EXPECT_FALSE(a.BackEnabled);
  EXPECT_TRUE(a.ForwardEnabled);
  EXPECT_EQ(a.Back, Bounds(M.S, M.S + M.B, M.SB, M.RH));
  EXPECT_EQ(a.Forward, Bounds(500 - M.S - M.SB, M.S + M.B, M.SB, M.RH));
  // Forward: 6 further, so tab 6 stays in view; back from there returns.
  EXPECT_EQ(ScrollDocBar(0, 100, 7, 1, 1), 6);
  EXPECT_EQ(ScrollDocBar(6, 100, 7, 1, -1), 0);
  // Two rows page by 14 minus one; the end stops a whole page early.
  EXPECT_EQ(ScrollDocBar(0, 100, 7, 2, 1), 13);
  EXPECT_EQ(ScrollDocBar(90, 100, 7, 1, 1), 93);
  // The last page keeps its tabs.
  in.First = 99;
  a = ArrangeDocBar(in, M);
  EXPECT_EQ(a.First, 93);
  EXPECT_FALSE(a.ForwardEnabled);
  EXPECT_TRUE(a.BackEnabled);
  // The active tab is brought into view when asked, from either side.
  in.First = 0;
  in.Active = 50;
  in.ScrollToActive = true;
  EXPECT_EQ(ArrangeDocBar(in, M).First, 44);
  in.First = 60;
  EXPECT_EQ(ArrangeDocBar(in, M).First, 50);
  in.ScrollToActive = false;
  EXPECT_EQ(ArrangeDocBar(in, M).First, 60);
}

TEST(DocBarArrange, SideBars) {
  // Vertical tabs: columns across, tabs down; the width follows the rows.
  TDocBarArrangeInput in = Bar(dpRight, 2, 500, 400, 3);
  in.Vertical = true;
  TDocBarArrangement a = ArrangeDocBar(in, M);
  EXPECT_EQ(a.Width, M.B + 2 * M.RH + M.M);
  EXPECT_EQ(a.PerRow, 2);
  EXPECT_EQ(a.EmptyRows, 0);
  // Two of 396 / 2 pixels fill a column; the third starts the next.
  EXPECT_EQ(a.Tabs[0], Bounds(M.S + M.B, M.S, M.RH, 198));
  EXPECT_EQ(a.Tabs[1], Bounds(M.S + M.B, M.S + 198, M.RH, 198));
  EXPECT_EQ(a.Tabs[2], Bounds(M.S + M.RH + M.B, M.S, M.RH, 198));
  // Horizontal tabs: one column of rows, the user's width.
  in = Bar(dpLeft, 1, 120, 200, 3);
  a = ArrangeDocBar(in, M);
  EXPECT_FALSE(a.Scroll);
  EXPECT_EQ(a.Width, 120);
  EXPECT_EQ(a.Tabs[2], Bounds(M.S, M.S + 2 * M.RH, 120 - M.M - 1, M.RH));
  // More than fit: up and down buttons around the visible rows.
  in = Bar(dpRight, 1, 120, 200, 10);
  a = ArrangeDocBar(in, M);
  ASSERT_TRUE(a.Scroll);
  // (200 - 4 - 1 - 64) = 131: 5 rows, 1 pixel left over.
  EXPECT_EQ(a.PerRow, 5);
  EXPECT_EQ(a.Back.Height(), M.SB);
  EXPECT_EQ(a.Tabs[0].Top, M.SB + M.S);
  EXPECT_EQ(a.Forward.Top, M.SB + M.S + 5 * M.RH);
  EXPECT_EQ(a.Tabs[5].Width(), 0);
}

TEST(DocBarArrange, EmbeddedTabsStandInToolbarRows) {
  TDocBarArrangeInput in = Bar(dpEmbedded, 1, 244, 70, 5);
  in.EmbeddedPerRow = 2;
  const TDocBarArrangement a = ArrangeDocBar(in, M);
  const int32_t inset = M.P - M.B, w = (244 - 2 * inset) / 2, top = M.P - 2 * M.B;
  EXPECT_EQ(a.Tabs[0], Bounds(inset, top, w, M.BS));
  EXPECT_EQ(a.Tabs[3], Bounds(inset + w, top + M.BS + M.P, w, M.BS));
  EXPECT_EQ(a.Tabs[4], Bounds(inset, top + 2 * (M.BS + M.P), w, M.BS));
  in.OverflowBar = true;
  EXPECT_EQ(ArrangeDocBar(in, M).Tabs[0].Top, 0);
}

// Which documents get a tab on the band's bar, which on the second bar in
// its overflow window, and when "More..." has to list the rest.
TEST(DocBarSplit, TheBandBarTakesItsRowsTheOverflowBarTheNextAndMoreTheRest) {
  struct Case {
    const char* what;
    int32_t open, bandWidth, rows;
    bool vertical;
    int32_t monitorWidth, monitorHeight;
    int32_t perRow, main, overflowPerRow, overflowWidth, overflow;
    bool more;
  };
  // 96 dpi: 120 pixels per tab, bars 4 border pixels narrower than the
  // band's bar, toolbar rows of BS + P = 32.
  const Case cases[] = {
      {"no documents", 0, 364, 1, false, 1280, 1024, 3, 0, 3, 360, 0, false},
      {"all fit one row", 3, 364, 1, false, 1280, 1024, 3, 3, 3, 360, 0, false},
      {"one more than fits", 4, 364, 1, false, 1280, 1024, 3, 3, 3, 360, 1, false},
      {"two rows hold six", 10, 364, 2, false, 1280, 1024, 3, 6, 3, 360, 4, false},
      {"too narrow for one still has one", 5, 100, 1, false, 1280, 1024, 1, 1, 1, 96, 4, false},
      // Half of 400 pixels holds 6 rows of 2: 2 + 12 of 100 have a tab.
      {"a low monitor limits the rows", 100, 244, 1, false, 1280, 400, 2, 2, 2, 240, 12, true},
      // Never more than 15 rows, however high the monitor.
      {"at most fifteen rows", 100, 244, 1, false, 1280, 4000, 2, 2, 2, 240, 30, true},
      // A side band doubles the overflow bar for many documents...
      {"side band doubles", 10, 104, 2, true, 1280, 1024, 1, 2, 2, 200, 8, false},
      // ...not when fewer than twice the main bar's remain...
      {"side band few remain", 5, 104, 2, true, 1280, 1024, 1, 2, 1, 100, 3, false},
      // ...nor when the bar is not below a third of the monitor's width.
      {"side band wide bar", 10, 104, 2, true, 300, 1024, 1, 2, 1, 100, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDocBarSplitInput in;
    in.Open = c.open;
    in.BandBarWidth = c.bandWidth;
    in.Rows = c.rows;
    in.VerticalBand = c.vertical;
    in.MonitorWidth = c.monitorWidth;
    in.MonitorHeight = c.monitorHeight;
    const TDocBarSplit s = SplitEmbeddedDocBar(in, M);
    EXPECT_EQ(s.PerRow, c.perRow);
    EXPECT_EQ(s.Main, c.main);
    EXPECT_EQ(s.OverflowPerRow, c.overflowPerRow);
    EXPECT_EQ(s.OverflowWidth, c.overflowWidth);
    EXPECT_EQ(s.Overflow, c.overflow);
    EXPECT_EQ(s.More, c.more);
  }
}

// The overflow bar is as high as its rows; "More..." takes a row of its own
// across the bar under the tabs.
TEST(DocBarArrange, TheOverflowBarFitsItsRowsAndPutsMoreUnderThem) {
  TDocBarArrangeInput in = Bar(dpEmbedded, 1, 244, 1, 3);
  in.EmbeddedPerRow = 2;
  in.OverflowBar = true;
  const int32_t inset = M.P - M.B, row = M.BS + M.P;
  TDocBarArrangement a = ArrangeDocBar(in, M);
  EXPECT_EQ(a.Tabs[2], Bounds(inset, row, (244 - 2 * inset) / 2, M.BS));
  EXPECT_EQ(a.Height, 2 * row - 2 * M.B);
  EXPECT_EQ(a.More, TRect{});
  in.More = true;
  a = ArrangeDocBar(in, M);
  EXPECT_EQ(a.More, Bounds(inset, 2 * row, 244 - 2 * inset, M.BS));
  EXPECT_EQ(a.Height, 3 * row - 2 * M.B);
  // In a side band the rows start lower and the bar ends lower.
  TDocBarMetrics wide = M;
  wide.P = 4;
  in.VerticalBand = true;
  const int32_t top = wide.P - 2 * wide.B, wideRow = wide.BS + wide.P;
  a = ArrangeDocBar(in, wide);
  EXPECT_EQ(a.Tabs[0].Top, top);
  EXPECT_EQ(a.More.Top, top + 2 * wideRow);
  EXPECT_EQ(a.Height, 3 * wideRow - 2 * wide.B + wide.P - 2 * wide.B);
  // Only "More...": no tab has room, the bar is one row high.
  in.Count = 0;
  a = ArrangeDocBar(in, wide);
  EXPECT_EQ(a.More.Top, top);
  EXPECT_EQ(a.Height, wideRow - 2 * wide.B + wide.P - 2 * wide.B);
}

TEST(DocBarDropSlot, TheSlotIsBeforeTheFirstTabWhoseMiddleLiesBeyondThePoint) {
  TDocBarSlotInput in;
  in.Client = TRect{0, 0, 1000, 2 * M.RH + 2 * M.S + M.B};
  in.Position = dpBottom;
  in.Rows = 2;
  in.Arranged = ArrangeDocBar(Bar(dpBottom, 2, 300, 0, 3), M);
  in.OpenIndex = {0, 1, 2};
  in.Client.Right = 300;
  struct TCase {
    TPoint Point;
    int32_t Slot, Target;
    bool Outside;
  };
  const int32_t row0 = M.S + M.B + 5, row1 = row0 + M.RH;
  const std::vector<TCase> cases = {
      {{10, row0}, 0, 0, false},   // before the first tab of the upper row
      {{100, row0}, 1, 1, false},  // past the middle of the first
      {{290, row0}, 2, 2, false},  // behind the last tab of the row
      {{120, row1}, 3, 3, false},  // behind the one tab of the lower row
      {{150, -5}, -1, -1, false},  // just beside the bar: nothing
      {{150, -50}, -1, -1, true},  // well away: the document would close
      {{1500, row0}, -1, -1, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Point.X << "," << c.Point.Y);
    in.Point = c.Point;
    const TDocBarDropSlot slot = FindDocBarDropSlot(in, M);
    EXPECT_EQ(slot.Slot, c.Slot);
    EXPECT_EQ(slot.Target, c.Target);
    EXPECT_EQ(slot.Outside, c.Outside);
  }
  // The marker: inside the first tab's edge, at the left of a later one,
  // inside the far edge after the last.
  in.Point = {10, row0};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Marker, (TPoint{2 + M.L + M.L / 2, M.S + M.B}));
  in.Point = {100, row0};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Marker, (TPoint{150, M.S + M.B}));
  in.Point = {290, row0};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Marker, (TPoint{298 - M.L - M.L / 2, M.S + M.B}));
}

TEST(DocBarDropSlot, SideColumnsAndEmptyLeadingRows) {
  // Vertical tabs in two columns, three tabs: the column under the point.
  TDocBarArrangeInput bar = Bar(dpLeft, 2, 0, 400, 3);
  bar.Vertical = true;
  TDocBarSlotInput in;
  in.Arranged = ArrangeDocBar(bar, M);
  in.Client = TRect{0, 0, in.Arranged.Width, 400};
  in.Position = dpLeft;
  in.Vertical = true;
  in.Rows = 2;
  in.OpenIndex = {0, 1, 2};
  in.Point = {M.S + M.RH + 5, 10};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Slot, 2);
  in.Point = {M.S + M.RH + 5, 300};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Slot, 3);
  // A bottom bar whose upper row is empty: the lower row is the first.
  in = TDocBarSlotInput{};
  in.Arranged = ArrangeDocBar(Bar(dpBottom, 2, 600, 0, 2), M);
  ASSERT_EQ(in.Arranged.EmptyRows, 1);
  in.Client = TRect{0, 0, 600, in.Arranged.Height};
  in.Rows = 2;
  in.OpenIndex = {4, 7};  // tabs stand for documents elsewhere in the open list
  in.Point = {170, M.S + M.B + M.RH + 5};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Slot, 1);
  EXPECT_EQ(FindDocBarDropSlot(in, M).Target, 7);
  in.Point = {590, M.S + M.B + M.RH + 5};
  EXPECT_EQ(FindDocBarDropSlot(in, M).Target, 8);
}

TEST(DocBarSizing, RowsFollowThePointerAndStayBetweenOneAndFive) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 1},  {30, 1},  {43, 2}, {56, 2},
                                                          {82, 3}, {300, 5}, {-40, 1}};
  for (const auto& [d, rows] : cases) EXPECT_EQ(DocBarRowsForDistance(d, M), rows) << d;
}

TEST(DocBarSelection, ShiftAddsARangeCtrlTogglesAndAListOfOneEmpties) {
  std::vector<TDoc*> docs;
  for (intptr_t i = 1; i <= 4; ++i) docs.push_back(reinterpret_cast<TDoc*>(i * 16));
  std::vector<TDoc*> selected;
  // Shift from the third (active) to the first: three documents.
  UpdateDocBarSelection(selected, docs, docs[2], docs[0], ssShift);
  EXPECT_EQ(selected, (std::vector<TDoc*>{docs[0], docs[1], docs[2]}));
  // Ctrl on a selected one takes it out.
  UpdateDocBarSelection(selected, docs, docs[2], docs[1], ssCtrl);
  EXPECT_EQ(selected, (std::vector<TDoc*>{docs[0], docs[2]}));
  // Ctrl on one of two selected: one remains, which empties the list.
  UpdateDocBarSelection(selected, docs, docs[2], docs[0], ssCtrl);
  EXPECT_TRUE(selected.empty());
  // Ctrl with an empty list selects the active document too.
  UpdateDocBarSelection(selected, docs, docs[2], docs[3], ssCtrl);
  EXPECT_EQ(selected, (std::vector<TDoc*>{docs[2], docs[3]}));
  // Ctrl on the active one alone: a list of one is emptied.
  selected.clear();
  UpdateDocBarSelection(selected, docs, docs[2], docs[2], ssCtrl);
  EXPECT_TRUE(selected.empty());
  // A plain click leaves the list alone.
  selected = {docs[0], docs[1]};
  UpdateDocBarSelection(selected, docs, docs[2], docs[3], 0);
  EXPECT_EQ(selected.size(), 2u);
}

TEST(DocBarNames, NamesakesInOtherFoldersShowAsManyFoldersAsTellThemApart) {
  struct Case {
    std::string Path;
    std::vector<std::string> Others;
    bool Extension;
    std::string Name;
  };
  const std::vector<Case> cases = {
      // No namesake, or only the tab itself: the plain name.
      {"/home/u/Reports/Letter.rtf", {"/home/u/Notes.rtf", "/home/u/Reports/Letter.rtf"}, false, "Letter"},
      // The parent folders differ: one folder.
      {"/home/u/Reports/Letter.rtf", {"/home/u/Drafts/Letter.rtf"}, false, "Letter (Reports)"},
      {"/home/u/Drafts/Letter.rtf", {"/home/u/Reports/Letter.rtf"}, false, "Letter (Drafts)"},
      // Same parent name in different places: folders until they differ.
      {"/home/u/2025/Old/Letter.rtf", {"/home/u/2026/Old/Letter.rtf"}, false, "Letter (2025/Old)"},
      // Another extension is another name only while extensions show.
      {"/a/Letter.rtf", {"/b/Letter.docx"}, false, "Letter (a)"},
      {"/a/Letter.rtf", {"/b/Letter.docx"}, true, "Letter.rtf"},
      // A name in the root against one in a folder: the folder side tells.
      {"/Letter.rtf", {"/b/Letter.rtf"}, false, "Letter"},
      {"/b/Letter.rtf", {"/Letter.rtf"}, false, "Letter (b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocBarTabName(c.Path, c.Extension, c.Others), c.Name) << c.Path;
}

TEST(DocBarNames, NamesDropTheExtensionAndHiddenCharactersAndShortenAtTheEnd) {
  EXPECT_EQ(DocBarDisplayName("/home/u/Letter.rtf", false), "Letter");
  EXPECT_EQ(DocBarDisplayName("/home/u/Letter.rtf", true), "Letter.rtf");
  EXPECT_EQ(DocBarDisplayName("/home/u/README", false), "README");
  EXPECT_EQ(DocBarDisplayName("/home/u/.profile", false), ".profile");
  // A right-to-left override would show the name reversed; control
  // characters would break the line.
  EXPECT_EQ(DocBarDisplayName("/d/abc\xE2\x80\xAEtxt.exe.rtf", false), "abctxt.exe");
  EXPECT_EQ(DocBarDisplayName("/d/a\tb\nc.rtf", false), "abc");
  // One pixel per byte: the name is cut until it and "..." fit, never
  // inside a character.
  auto bytes = [](const std::string& s) { return static_cast<int32_t>(s.size()); };
  EXPECT_EQ(FitDocBarCaption("short", 10, bytes), "short");
  EXPECT_EQ(FitDocBarCaption("a rather long name", 10, bytes), "a rathe...");
  EXPECT_EQ(FitDocBarCaption("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 6, bytes), "\xC3\xA9...");
  EXPECT_EQ(FitDocBarCaption("long", 2, bytes), "...");
}

}  // namespace

namespace {

TEST(DocBarIcons, IconsComeFromTheExtensionOnceAndNeedNoFile) {
  TDocBar bar(nullptr);
  const TBitmap* first = bar.IconFor("/nowhere/missing/Letter.rtf");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), bar.Metrics().Icon);
  EXPECT_EQ(bar.IconFor("/elsewhere/Report.rtf"), first);
  EXPECT_EQ(bar.CachedIconCount(), 1u);
  // Another extension, and a name without one (a plain page).
  EXPECT_NE(bar.IconFor("/nowhere/notes.txt"), first);
  const TBitmap* plain = bar.IconFor("/nowhere/README");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(bar.IconFor("/other/Makefile"), plain);
  EXPECT_EQ(bar.CachedIconCount(), 3u);
  // The icon is not all background.
  bool drawn = false;
  for (int32_t y = 0; y < plain->Height(); ++y)
    for (int32_t x = 0; x < plain->Width(); ++x) drawn = drawn || plain->Pixel(x, y) != clWhite;
  EXPECT_TRUE(drawn);
}

}  // namespace
