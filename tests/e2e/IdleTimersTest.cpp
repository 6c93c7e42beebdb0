// An idle program sleeps: the command bars, the document bar and the main
// window keep no quick timers running while nothing waits, and wake up
// again when the pointer comes to a bar or work arrives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "platform/input/App.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

namespace idletimerstest {

namespace {

// The bars of the band that tick now.
int TickingBars() {
  int ticking = 0;
  if (TCommandBarBand* band = CommandBarBand())
    for (int b = 0; b < tbDocumentProject + 1; ++b)
      if (TCommandBar* bar = band->Bar(b); bar && bar->Ticking()) ++ticking;
  return ticking;
}

TCommandBarButton* FirstButton(TCommandBar& bar) {
  for (TControl* c : bar.CommandControls())
    if (auto* b = dynamic_cast<TCommandBarButton*>(c); b && b->Visible() && b->Tag > 0) return b;
  return nullptr;
}

}  // namespace

TEST(IdleTimers, BarsAndTheMainWindowRestUntilThePointerOrWorkWakesThem) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf(std::vector<std::string>(3000, "A paragraph of the long document.")));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    TMainForm& main = kdr.Main();
    TDoc& doc = *kdr.ActiveDoc();
    // A long document is still laid out in the background: quick pace.
    if (!DocCore(doc).Mode(mfPaginationComplete)) {
      EXPECT_EQ(main.MainTimerMs(), kMainTimerBusyMs);
    }
    // Settled: no bar ticks, the document bar's hot-tab timer is off and the
    // main timer runs at its resting pace.
    ASSERT_TRUE(kdr.WaitFor(
        [&] { return DocCore(doc).Mode(mfPaginationComplete) && main.MainTimerMs() == kMainTimerRestMs; }, 5000));
    EXPECT_EQ(TickingBars(), 0);
    TDocBar* docBar = GetDocBar();
    ASSERT_NE(docBar, nullptr);
    EXPECT_FALSE(docBar->HotTabTimerRunning());
    kdr.Wait(300);
    EXPECT_EQ(TickingBars(), 0) << "a bar started ticking by itself";
    EXPECT_EQ(main.MainTimerMs(), kMainTimerRestMs);

    // The pointer rests on a button: its bar wakes, and the extended hint
    // still comes; the pointer leaves: the bar sleeps again.
    TCommandBar* bar = nullptr;
    for (int b = 0; b < tbCustom1 && !bar; ++b)
      if (TCommandBar* candidate = CommandBarBand()->Bar(b);
          candidate && candidate->Showing() && candidate->HintMode != hmBrief && FirstButton(*candidate))
        bar = candidate;
    ASSERT_NE(bar, nullptr);
    TCommandBarButton* button = FirstButton(*bar);
    SimulateMouseMove(button, button->Width() / 2, button->Height() / 2);
    EXPECT_TRUE(bar->Ticking());
    EXPECT_TRUE(kdr.WaitFor([&] { return ExtendedHintBar() == bar; }, 5000)) << "no extended hint";
    SimulateMouseLeave(button);
    SimulateMouseLeave(bar);
    EXPECT_TRUE(kdr.WaitFor([&] { return !bar->Ticking(); }, 1000));
    EXPECT_EQ(ExtendedHintBar(), nullptr);
    EXPECT_EQ(TickingBars(), 0);

    // A hot tab of the document bar: its timer runs until the pointer is
    // seen elsewhere, and the close button goes with it.
    TDocBarButton* tab = docBar->FindDocButton(&doc);
    ASSERT_NE(tab, nullptr);
    SetSimulatedCursorPos(tab->ClientToScreen(TPoint{tab->Width() / 2, tab->Height() / 2}));
    SimulateMouseMove(tab, tab->Width() / 2, tab->Height() / 2);
    ASSERT_EQ(docBar->HotTab(), tab);
    EXPECT_TRUE(docBar->HotTabTimerRunning());
    SetSimulatedCursorPos(tab->ClientToScreen(TPoint{tab->Width() / 2, -200}));
    EXPECT_TRUE(kdr.WaitFor([&] { return docBar->HotTab() == nullptr && !docBar->HotTabTimerRunning(); }, 1000));
    EXPECT_FALSE(docBar->CloseButton()->Visible());

    // Work for the main timer (settings to be saved) brings the quick pace
    // back until it is done.  On a loaded machine the idle step may already
    // have done the work by the time it returns: the pace is checked while
    // the work waits.
    main.SetPendingWork(pwSaveSettings);
    kdr.Idle();
    if (PendingWork(pwSaveSettings) != 0) {
      EXPECT_EQ(main.MainTimerMs(), kMainTimerBusyMs);
    }
    EXPECT_TRUE(kdr.WaitFor([&] { return main.MainTimerMs() == kMainTimerRestMs; }, 5000));
    EXPECT_EQ(PendingWork(pwSaveSettings), 0);
  }));
}

}  // namespace idletimerstest
