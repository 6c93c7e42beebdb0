/*
 * Exercises the tab stop dialog and the small position dialog it opens for adding or moving a
 * stop. The request carries a default tab distance and the index of a table in the tab manager;
 * the dialog edits its own Stops and hands back another index when they differ. The first test
 * runs the modal dialog through steps queued beforehand, while the others build a form and call
 * its handlers directly. Positions are stored in twips, 1440 to the inch, but typed in
 * centimetres, so 1.27 cm is 720.
 */
#include "ui/dialogs/paragraph/TabsDialog.h"

#include <gtest/gtest.h>

#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"

namespace tabsdialogtest {

namespace {

// The tests count on this order: list index 0 is the left stop, 1 the bar stop and 2 the right
// stop with dots.
int32_t FixtureTable() {
  TTabTable t;
  AddTabStop(t, 720, taLeft, tlNone);
  AddTabStop(t, 1440, taBar, tlNone);
  AddTabStop(t, 2880, taRight, tlDots);
  return GetTabManager().Intern(t);
}

std::vector<TTabStop> Stops(const TTabTable& t) {
  std::vector<TTabStop> v;
  for (int i = 0; i < t.Count(); ++i) v.push_back(t.Stop(i));
  return v;
}

void Ok(TStdDlgForm* d) { SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3); }

// Answers the Tab position dialog with a text, then presses OK there.
void AnswerPosition(TModalDriver& driver, const char* text) {
  // The step runs later and keeps only the pointer, so the text must outlive this call; the string
  // literals passed here do.
  driver.Then([text] {
    TEditTabStopForm* p = FindOpenForm<TEditTabStopForm>();
    ASSERT_NE(p, nullptr);
    p->PosEdt()->SetText(text);
    Ok(p);
  });
}

}  // namespace

TEST(TabsDialog, AddModifyAndAlignmentEditAPrivateCopy) {
  // Every text typed or expected below is in centimetres, so another unit would make the rest
  // meaningless.
  ASSERT_EQ(CurrentMeasurementUnit(), muCentimeters);
  const int32_t index = FixtureTable();
  TFormatTabsRequest settings{720, index};
  TModalDriver driver;
  // Steps alternate between the tabs dialog and the position dialog its last click opens. They all
  // have to be queued before ExecuteTabsDialog blocks.
  driver.Then([&] {
    TEditTabsForm* d = FindOpenForm<TEditTabsForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Tabs");
    EXPECT_EQ(d->List()->Count(), 3);
    EXPECT_EQ(d->List()->Items()[0], "1.27 cm");
    EXPECT_EQ(d->List()->ItemIndex(), 0);
    EXPECT_TRUE(d->Radio(0)->Checked());
    // Radios 0 to 4 choose the alignment, 5 to 8 the leader.
    EXPECT_TRUE(d->Radio(5)->Checked());
    // A bar tab: every leader button disabled, none checked.
    d->List()->SetItemIndex(1);
    d->UpdateButtons();
    EXPECT_TRUE(d->Radio(4)->Checked());
    for (int i = 5; i < 9; ++i) {
      EXPECT_FALSE(d->Radio(i)->Enabled());
      EXPECT_FALSE(d->Radio(i)->Checked());
    }
    // Adding where a stop exists only selects it.
    SimulateClick(d->Find<TButton>("AddBtn"), 3, 3);
  });
  // 5.08 cm is 2 inches, or 2880 twips, where the right stop already is: the count stays 3 and
  // index 2 is selected.
  AnswerPosition(driver, "5.08");
  driver.Then([&] {
    TEditTabsForm* d = FindOpenForm<TEditTabsForm>();
    EXPECT_EQ(d->Stops.Count(), 3);
    EXPECT_EQ(d->List()->ItemIndex(), 2);
    SimulateClick(d->Find<TButton>("AddBtn"), 3, 3);
  });
  // 3.81 cm is 2160 twips, which sorts between 1440 and 2880 and so becomes index 2. It starts as
  // left without leader, although the stop selected before was right with dots.
  AnswerPosition(driver, "3.81");
  driver.Then([&] {
    TEditTabsForm* d = FindOpenForm<TEditTabsForm>();
    EXPECT_EQ(d->Stops.Count(), 4);
    EXPECT_EQ(d->List()->ItemIndex(), 2);
    EXPECT_EQ(d->Stops.Stop(2), PackTabStop(2160, taLeft, tlNone));
    // Centre it with hyphens, then move the bar stop onto it: the stop
    // that was there stays, the moved one is gone.
    d->RadioClick(1);
    d->RadioClick(7);
    EXPECT_EQ(d->Stops.Stop(2), PackTabStop(2160, taCenter, tlHyphens));
    d->List()->SetItemIndex(1);
    SimulateClick(d->Find<TButton>("ModifyBtn"), 3, 3);
  });
  AnswerPosition(driver, "3.81");
  driver.Then([&] {
    TEditTabsForm* d = FindOpenForm<TEditTabsForm>();
    const std::vector<TTabStop> expected{PackTabStop(720, taLeft, tlNone), PackTabStop(2160, taCenter, tlHyphens),
                                         PackTabStop(2880, taRight, tlDots)};
    EXPECT_EQ(Stops(d->Stops), expected);
    // 2.54 cm is one inch, the 1440 twips expected as the default tab below.
    d->Find<TUpDownEdit>("DefTabStopUpDnEdt")->SetText("2.54");
    Ok(d);
  });
  ASSERT_TRUE(ExecuteTabsDialog(settings, NoPreselectedTab, false));
  EXPECT_EQ(settings.DefaultTab, 1440);
  EXPECT_NE(settings.TabTable, index);
  EXPECT_EQ(Stops(GetTabManager().Get(settings.TabTable)).size(), 3u);
  // The shared table was not changed in place.
  EXPECT_EQ(Stops(GetTabManager().Get(index))[1], PackTabStop(1440, taBar, tlNone));
}

TEST(TabsDialog, RemovingEveryStopHandsBackIndexZero) {
  TFormatTabsRequest settings{720, FixtureTable()};
  // The 2 preselects the last stop, and true hides the default tab edit.
  TEditTabsForm d(nullptr, settings, 2, true);
  EXPECT_FALSE(d.Find<TUpDownEdit>("DefTabStopUpDnEdt")->Visible());
  EXPECT_EQ(d.List()->ItemIndex(), 2);
  // Three clicks can empty the table only if a remaining stop gets selected after each deletion.
  for (int i = 0; i < 3; ++i) d.DeleteClick();
  EXPECT_FALSE(d.Find<TButton>("DeleteBtn")->Enabled());
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(d.Radio(i)->Enabled());
  // No modal loop runs here, so the result is set by hand as a button would; the handler then
  // keeps it or resets it to mrNone.
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrOk);
  EXPECT_EQ(d.Settings.TabTable, 0);
  EXPECT_EQ(d.Settings.DefaultTab, 720);  // hidden: left alone
}

TEST(TabsDialog, TheFifetyFirstStopIsRefusedWithoutAskingForAPosition) {
  TFormatTabsRequest settings{720, 0};
  TEditTabsForm d(nullptr, settings, NoPreselectedTab, false);
  // Distinct positions make each call add a stop, filling the table exactly to its limit.
  for (int i = 1; i <= MaxTabStops; ++i) AddTabStop(d.Stops, i * 100, taLeft, tlNone);
  TMessageBoxScript::Instance().Push(1);
  d.AddClick();  // no Tab position dialog is scripted: one would hang here
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Too many tab stops.");
  EXPECT_EQ(d.Stops.Count(), MaxTabStops);
}

TEST(TabsDialog, OutOfRangeNumbersKeepTheDialogsOpen) {
  TFormatTabsRequest settings{720, 0};
  TEditTabsForm d(nullptr, settings, NoPreselectedTab, false);
  // Zero lies below the lower limit of 0.03 cm named in the message.
  d.Find<TUpDownEdit>("DefTabStopUpDnEdt")->SetText("0");
  TMessageBoxScript::Instance().Push(1);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrNone);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "The number must be between 0.03 cm and 55.88 cm.");

  TEditTabStopForm p(nullptr, EmptyTabStop);
  EXPECT_TRUE(p.PosEdt()->Text().empty());
  // 60 cm is beyond the 55.88 cm (22 inches) that the tabs dialog names as its upper limit.
  p.PosEdt()->SetText("60");
  TMessageBoxScript::Instance().Push(1);
  p.SetModalResult(mrOk);
  p.DlgButtonClick(&p);
  EXPECT_EQ(p.ModalResult(), mrNone);
}

}  // namespace tabsdialogtest
