/*
 * Checks tab stops from the packed integer up to the stops a paragraph really gets. Positions,
 * alignments and leaders are packed into stops, stops are collected in small tables, and a manager
 * interns those tables so that a paragraph's format can name one by index. Expansion then merges
 * the paragraph's own stops with the document's default ones into a working table kept by the
 * manager. That table is reused while its inputs stay the same, so the expansion tests share one
 * manager and look at what is left in it between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "document/model/formats/Tabs.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// Returns whole packed stops in table order, so one comparison covers position, alignment, leader
// and order together.
std::vector<TTabStop> Stops(const TTabTable& t) {
  std::vector<TTabStop> v;
  for (int i = 0; i < t.Count(); ++i) v.push_back(t.Stop(i));
  return v;
}

std::vector<int32_t> Positions(const TTabTable& t) {
  std::vector<int32_t> v;
  for (int i = 0; i < t.Count(); ++i) v.push_back(TabStopPos(t.Stop(i)));
  return v;
}

// The default stops from a first position to a last, every interval.
std::vector<int32_t> Every(int32_t interval, int32_t first, int32_t last) {
  // The last position is included when the steps land on it: Every(720, 720, 31680) ends exactly
  // at 31680, since 44 * 720 = 31680.
  std::vector<int32_t> v;
  for (int32_t p = first; p <= last; p += interval) v.push_back(p);
  return v;
}

TEST(TabStops, PackingKeepsPositionAlignmentAndLeader) {
  struct TCase {
    int32_t Pos;
    uint8_t Align, Leader;
    int32_t PackedPos;
  };
  // Positions 5 and -100 are both raised to 15. 0x1000000 does not fit the position and comes back
  // as NoTabPos, while its alignment and leader still survive.
  for (const TCase& c : {TCase{5, taLeft, tlNone, 15}, {-100, taCenter, tlDots, 15}, {1440, taRight, tlHyphens, 1440},
                         {2000, taDecimal, tlUnderline, 2000}, {0x1000000, taBar, tlNone, NoTabPos}}) {
    const TTabStop stop = PackTabStop(c.Pos, c.Align, c.Leader);
    int32_t pos;
    uint8_t align, leader;
    UnpackTabStop(stop, pos, align, leader);
    EXPECT_EQ(pos, c.PackedPos) << c.Pos;
    EXPECT_EQ(align, c.Align) << c.Pos;
    EXPECT_EQ(leader, c.Leader) << c.Pos;
  }
  // 0x2D0 is 720, in the low bits; the alignment and leader share the top byte, here 0x12.
  EXPECT_EQ(PackTabStop(720, taRight, tlDots), 0x120002D0u);
}

TEST(TabStops, TablesHoldAtMost50DistinctStops) {
  TTabTable t;
  for (int i = 1; i <= 50; ++i) AddTabStop(t, i * 100, taLeft, tlNone);
  // The table is full with the stops at 100 to 5000, so this fifty-first stop is dropped silently
  // and the count stays 50.
  AddTabStop(t, 9000, taLeft, tlNone);
  EXPECT_EQ(t.Count(), 50);
  TTabTable u;
  AddTabStop(u, 720, taCenter, tlDots);
  AddTabStop(u, 720, taCenter, tlDots);
  // A repeat of the same packed value is ignored, but one that differs in alignment becomes a
  // second entry at 720. Position alone is therefore not a unique key.
  AddTabStop(u, 720, taRight, tlDots);  // same place, another stop
  EXPECT_EQ(u.Count(), 2);
  // With two stops at 720 the later one, index 1, is found. The removal below takes that same one
  // and leaves the centred stop.
  EXPECT_EQ(IndexOfTabPos(u, 720), 1);
  EXPECT_TRUE(TabListHasPos(u, 720));
  RemoveTabAt(u, 720);
  EXPECT_EQ(Stops(u), std::vector<TTabStop>{PackTabStop(720, taCenter, tlDots)});
  RemoveTabAt(u, 1000);
  EXPECT_EQ(u.Count(), 1);
}

TEST(TabStops, SortingAndTheNextStop) {
  TTabTable t;
  AddTabStop(t, 3000, taLeft, tlNone);
  AddTabStop(t, 1000, taBar, tlNone);
  AddTabStop(t, 2000, taRight, tlDots);
  SortTabStops(t);
  EXPECT_EQ(Positions(t), (std::vector<int32_t>{1000, 2000, 3000}));
  EXPECT_EQ(NextTabStop(t, 0), PackTabStop(2000, taRight, tlDots));  // bar stops are passed over
  // The search is for a stop strictly beyond the given position: from 2000 the answer is 3000, not
  // the stop at 2000 itself.
  EXPECT_EQ(TabStopPos(NextTabStop(t, 2000)), 3000);
  EXPECT_EQ(TabStopPos(NextTabStop(t, 3000)), NoTabPos);
}

TEST(TabManager, InterningGivesEqualTablesOneIndex) {
  TTabManager manager;
  TTabTable empty, a, b, c;
  AddTabStop(a, 720, taLeft, tlNone);
  AddTabStop(a, 1440, taRight, tlDots);
  b.Assign(a);
  AddTabStop(c, 1440, taRight, tlDots);
  AddTabStop(c, 720, taLeft, tlNone);  // the same stops in another order
  // The empty table is index 0, which is also what the fixture below stores for a paragraph
  // without a table.
  EXPECT_EQ(manager.Intern(empty), 0);
  const int32_t ia = manager.Intern(a);
  EXPECT_EQ(ia, 1);
  EXPECT_EQ(manager.Intern(b), ia);
  // Equality follows table order, so the same two stops added the other way round take a new
  // index. Sort tables first where order should not matter.
  EXPECT_EQ(manager.Intern(c), 2);
  EXPECT_TRUE(TabTablesEqual(manager.Get(ia), a));
  EXPECT_EQ(manager.Get(0).Count(), 0);
  // An index that was never handed out reads as an empty table instead of failing.
  EXPECT_EQ(manager.Get(99).Count(), 0);
  // The interned copy does not follow the caller's table.
  AddTabStop(a, 5000, taLeft, tlNone);
  EXPECT_EQ(manager.Get(ia).Count(), 2);
}

class TabExpansion : public testing::Test {
 protected:
  // Paragraph 0 of a one-paragraph document with a tab table and a right
  // indent.
  TPar& Par(const TTabTable* table, int32_t rightIndent = 0) {
    // Both properties are written on each call, so a call without a table or indent clears what an
    // earlier call in the same test had set.
    TPar& par = Doc.Par(0);
    ParFormatSetProp(par.Format, ppTabTable, table ? Manager.Intern(*table) : 0);
    ParFormatSetProp(par.Format, ppRightIndent, rightIndent);
    return par;
  }
  TTestDoc Doc{"text"};
  TTabManager Manager;
};

TEST_F(TabExpansion, DefaultStopsRunToTheRightLimit) {
  Manager.ExpandTabs(Par(nullptr));
  EXPECT_EQ(Positions(Manager.Working()), Every(720, 720, 31680));
  for (TTabStop s : Stops(Manager.Working())) {
    EXPECT_EQ(TabStopAlign(s), taLeft);
    EXPECT_EQ(TabStopLeader(s), tlNone);
  }
  // A right indent moves the limit.
  Manager.ExpandTabs(Par(nullptr, 1440));
  // The limit is 31680 less the right indent: 31680 - 1440 = 30240. A negative indent widens it,
  // so -720 gives 32400 below.
  EXPECT_EQ(Positions(Manager.Working()), Every(720, 720, 30240));
  Manager.ExpandTabs(Par(nullptr, -720));
  EXPECT_EQ(Positions(Manager.Working()), Every(720, 720, 32400));
}

TEST_F(TabExpansion, TheParagraphsStopsComeFirstWithEveryAlignmentAndLeader) {
  TTabTable t;
  AddTabStop(t, 1000, taLeft, tlNone);
  AddTabStop(t, 2000, taBar, tlNone);
  AddTabStop(t, 2500, taCenter, tlDots);
  AddTabStop(t, 3000, taRight, tlHyphens);
  AddTabStop(t, 4000, taDecimal, tlUnderline);
  Manager.ExpandTabs(Par(&t));
  const std::vector<TTabStop> stops = Stops(Manager.Working());
  const std::vector<TTabStop> own = {PackTabStop(1000, taLeft, tlNone), PackTabStop(2500, taCenter, tlDots),
                                     PackTabStop(3000, taRight, tlHyphens),
                                     PackTabStop(4000, taDecimal, tlUnderline)};
  ASSERT_GE(stops.size(), own.size());
  EXPECT_EQ(std::vector<TTabStop>(stops.begin(), stops.begin() + 4), own);
  std::vector<int32_t> rest;
  for (size_t i = 4; i < stops.size(); ++i) rest.push_back(TabStopPos(stops[i]));
  // Default stops start at the first multiple of the interval past the last own stop: after 4000
  // that is 6 * 720 = 4320.
  EXPECT_EQ(rest, Every(720, 4320, 31680));
}

TEST_F(TabExpansion, ABarStopIsNotInTheWorkingTable) {
  TTabTable t;
  AddTabStop(t, 1000, taLeft, tlNone);
  AddTabStop(t, 2000, taBar, tlNone);
  Manager.ExpandTabs(Par(&t));
  std::vector<int32_t> expected{1000};
  // The defaults start at 1440, right after the stop at 1000. The bar at 2000 does not push them
  // on to 2160, because it never enters the working table.
  for (int32_t p : Every(720, 1440, 31680)) expected.push_back(p);
  EXPECT_EQ(Positions(Manager.Working()), expected);
  EXPECT_FALSE(Manager.Working().Unlimited);
}

TEST_F(TabExpansion, StopsBeyondTheLimitEndTheCopy) {
  TTabTable t;
  AddTabStop(t, 30000, taRight, tlNone);
  AddTabStop(t, 31000, taRight, tlNone);
  AddTabStop(t, 32000, taRight, tlNone);
  // Limit 31680 - 2000: the first stop beyond it is still taken when the
  // table would otherwise be empty, then nothing more.
  Manager.ExpandTabs(Par(&t, 2000));
  // The limit is 29680, so even 30000 lies beyond it. That stop is kept because the table is still
  // empty, and no default stops follow it.
  EXPECT_EQ(Positions(Manager.Working()), std::vector<int32_t>{30000});
  Manager.ExpandTabs(Par(&t, 0));
  // With the limit at 31680 the stop at 32000 is dropped, and the last entry is the default stop
  // 44 * 720, the first one past 31000.
  EXPECT_EQ(Positions(Manager.Working()), (std::vector<int32_t>{30000, 31000, 31680}));
}

TEST_F(TabExpansion, TheSameTableIntervalAndLimitAreNotExpandedAgain) {
  TTabTable t;
  AddTabStop(t, 1000, taLeft, tlNone);
  Manager.ExpandTabs(Par(&t));
  // A rebuilt table would not contain this extra entry, so finding 7 at the end proves that the
  // second call reused the old result.
  Manager.Working().AddInt(7);  // marks the table
  Manager.ExpandTabs(Par(&t));
  EXPECT_EQ(TabStopPos(Manager.Working().Stop(Manager.Working().Count() - 1)), 7);
  // Another right indent is another expansion.
  Manager.ExpandTabs(Par(&t, 1440));
  EXPECT_EQ(TabStopPos(Manager.Working().Stop(Manager.Working().Count() - 1)), 30240);
  // Another interval too.
  Manager.Working().AddInt(7);
  DocFormats(Doc.Doc()).DefaultTabInterval = 1440;
  Manager.ExpandTabs(Par(&t, 1440));
  EXPECT_EQ(Positions(Manager.Working()).back(), 30240);
  // Index 0 is the paragraph's own stop at 1000; index 1 is the first default stop of the new 1440
  // interval.
  EXPECT_EQ(Positions(Manager.Working())[1], 1440);
  Manager.Working().AddInt(7);
  // Table, interval and limit are unchanged here, so without this call the marker 7 would still be
  // the last entry.
  Manager.ForgetLastExpansion();
  Manager.ExpandTabs(Par(&t, 1440));
  EXPECT_EQ(Positions(Manager.Working()).back(), 30240);
}

TEST_F(TabExpansion, AnIntervalBelowOneTwipIsTakenAs720) {
  for (int32_t interval : {0, -5}) {
    DocFormats(Doc.Doc()).DefaultTabInterval = interval;
    Manager.ForgetLastExpansion();
    Manager.ExpandTabs(Par(nullptr));
    EXPECT_EQ(Positions(Manager.Working()), Every(720, 720, 31680)) << interval;
  }
}

TEST_F(TabExpansion, AOneTwipIntervalFillsTheWholeWidth) {
  DocFormats(Doc.Doc()).DefaultTabInterval = 1;
  Manager.ExpandTabs(Par(nullptr, -32000));
  // One stop per twip up to 31680 + 32000 = 63680, far past the 50 stops that AddTabStop allows in
  // a paragraph's table.
  EXPECT_EQ(Manager.Working().Count(), 31680 + 32000);
  EXPECT_EQ(TabStopPos(Manager.Working().Stop(Manager.Working().Count() - 1)), 63680);
}

}  // namespace
