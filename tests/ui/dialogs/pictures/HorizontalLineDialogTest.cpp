/*
 * Exercises the horizontal line dialog, which writes each control change straight into the shape
 * properties it was given. The width is held either as tenths of a percent of the text width or as
 * twips, and changing the unit box converts one into the other. Tests set a control and then call
 * its change handler themselves. The fixture fixes the unit to inches and puts the global options
 * back, because the default line and the omit flag live there.
 */
#include "ui/dialogs/pictures/HorizontalLineDialog.h"

#include <gtest/gtest.h>

#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"

namespace horizontallinedialogtest {

namespace {

// The text width handed to the form: 9360 twips are 6.5 inches.
constexpr int32_t kLargest = 9360;

TShapeProps Line(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
  TShapeProps p;
  for (auto [id, v] : pairs) p.SetProp(id, v);
  InitHorizontalLineProps(p);
  return p;
}

void Choose(TComboBox* box, int index) {
  box->SetItemIndex(index);
  box->OnChange(box);
}

class HorizontalLineDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
    SavedFlags = GeneralOptions.Flags;
    SavedProps = GeneralOptions.HRProps;
  }
  void TearDown() override {
    RegisterMeasurementUnitReader(nullptr);
    GeneralOptions.Flags = SavedFlags;
    GeneralOptions.HRProps = SavedProps;
  }
  uint32_t SavedFlags = 0;
  std::string SavedProps;
};

}  // namespace

TEST_F(HorizontalLineDialogTest, StoredSizesOpenInRangeAndTheModesConvert) {
  // The last three fields are what must be found once the form is open: the mode, the width text
  // and the height in twips. A width of 12000 twips is shown as the text width, 6.5 inches,
  // whereas 40000 falls back to 100 percent. Heights of 1 and 40000 both end up as 30.
  struct Case {
    const char* name;
    TShapeProps props;
    bool percent;
    const char* width;
    int32_t height;
  };
  const Case cases[] = {
      {"no width", Line({}), true, "100%", 30},
      {"absolute wider than the text", Line({{spWidthHR, 12000}, {spHeightHR, 100}}), false, "6.5\"", 100},
      {"absolute out of range", Line({{spWidthHR, 40000}}), true, "100%", 30},
      {"height of 1 twip", Line({{spPctHR, 500}, {spHeightHR, 1}}), true, "50%", 30},
      {"height of 40000 twips", Line({{spPctHR, 500}, {spHeightHR, 40000}}), true, "50%", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The form takes properties it can change, so each case works on a copy of its constant entry.
    TShapeProps props = c.props;
    THRForm d(nullptr, props, kLargest);
    EXPECT_EQ(d.PercentMode(), c.percent);
    EXPECT_EQ(d.UnitsBox()->ItemIndex(), c.percent ? 0 : 1);
    EXPECT_EQ(d.WidthEdit()->Text(), c.width);
    EXPECT_EQ(props.GetProp(spHeightHR), c.height);
  }
  // An absolute width wider than the text converts to 100 %.
  TShapeProps wide = Line({{spWidthHR, 12000}});
  THRForm d(nullptr, wide, kLargest);
  Choose(d.UnitsBox(), 0);
  EXPECT_EQ(wide.GetProp(spPctHR), 1000);
  // 50 % of 9360 twips is 4680 twips.
  d.WidthEdit()->SetText("50");
  d.ControlChange(d.WidthEdit());
  EXPECT_EQ(wide.GetProp(spPctHR), 500);
  // Back to inches: 500 tenths of a percent of 9360 gives 4680, and the percentage drops to 0 so
  // that only one width is in force.
  Choose(d.UnitsBox(), 1);
  EXPECT_EQ(wide.GetProp(spWidthHR), 4680);
  EXPECT_EQ(wide.GetProp(spPctHR), 0);
  EXPECT_FALSE(d.PercentMode());
}

TEST_F(HorizontalLineDialogTest, WithoutATextWidthOnlyPercentIsOffered) {
  TShapeProps props = Line({{spWidthHR, 2000}});
  // With a text width of 0 there is nothing to convert against, so the stored 2000 twips give way
  // to 100 percent.
  THRForm d(nullptr, props, 0);
  EXPECT_TRUE(d.PercentMode());
  EXPECT_EQ(d.UnitsBox()->Count(), 1);
  Choose(d.UnitsBox(), 0);
  EXPECT_EQ(props.GetProp(spPctHR), 1000);
}

TEST_F(HorizontalLineDialogTest, TheDefaultKeepsColourSizeAndAlignmentOnly) {
  // The colour 0x0000FF appears as decimal 255 in the stored default.
  TShapeProps props = Line({{spPctHR, 500}, {spHeightHR, 60}, {spFillColor, 0x0000FF}});
  THRForm d(nullptr, props, kLargest);
  d.AlignButton(2)->SetChecked(true);
  d.ControlChange(d.AlignButton(2));
  // Answers the question that the default button asks; it must be queued before the click.
  TMessageBoxScript::Instance().Push(idYes);
  d.DlgButtonClick(d.DefaultButton());
  EXPECT_EQ(GeneralOptions.HRProps,
            "{\\sp{\\sn fillColor}{\\sv 255}}{\\sp{\\sn pctHR}{\\sv 500}}{\\sp{\\sn alignHR}{\\sv 2}}"
            "{\\sp{\\sn dxHeightHR}{\\sv 60}}");
  EXPECT_EQ(d.ModalResult(), mrNone);  // the dialog stays open
  // A line made next starts from the new default.
  TShapeProps next;
  // The second string adds the property marking the shape as a horizontal rule, which the stored
  // default does not contain.
  ASSERT_TRUE(next.LoadPictProps(GeneralOptions.HRProps, "{\\sp{\\sn fHorizRule}{\\sv 1}}"));
  EXPECT_EQ(next.GetProp(spAlignHR), 2);
  EXPECT_EQ(next.GetProp(spPctHR), 500);
  EXPECT_EQ(next.GetProp(spHeightHR), 60);
}

TEST_F(HorizontalLineDialogTest, TheOmitBoxChangesTheFlagAtOnceEvenOnCancel) {
  // Cleared first so that the flag found set later can only come from the tick.
  GeneralOptions.Flags &= ~HorizontalLineNoDialogFlag;
  TShapeProps props = Line({});
  {
    THRForm d(nullptr, props, kLargest);
    // Ticking the box shows a message, so an answer is queued; unticking it further down is given
    // none.
    TMessageBoxScript::Instance().Push(idOK);
    d.OmitBox()->SetChecked(true);
    d.ControlChange(d.OmitBox());
    EXPECT_NE(GeneralOptions.Flags & HorizontalLineNoDialogFlag, 0u);
    d.SetModalResult(mrCancel);
  }
  EXPECT_NE(GeneralOptions.Flags & HorizontalLineNoDialogFlag, 0u);
  // A second form takes the tick from the global flag, as the first one is already gone.
  THRForm d(nullptr, props, kLargest);
  EXPECT_TRUE(d.OmitBox()->Checked());
  d.OmitBox()->SetChecked(false);
  d.ControlChange(d.OmitBox());
  EXPECT_EQ(GeneralOptions.Flags & HorizontalLineNoDialogFlag, 0u);
}

}  // namespace horizontallinedialogtest
