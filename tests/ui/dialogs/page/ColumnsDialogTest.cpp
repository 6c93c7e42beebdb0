#include "ui/dialogs/page/ColumnsDialog.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// Letter pages with 1-inch margins: a text width of 6.5 inches (9360
// twips); lengths shown in inches.
class ColumnsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
    TSection* s = DocSections(Doc.Doc()).GetSection(0);
    SetDefaultPageParams(s->PageParams);
    s->PageParams.TextWidth = 0;
  }
  void TearDown() override { RegisterMeasurementUnitReader(nullptr); }

  void SetColumns(int32_t count, bool equal, std::initializer_list<int32_t> widthsAndSpacings = {}) {
    TSectionProps& p = DocSections(Doc.Doc()).GetSection(0)->Props;
    p.ColumnCount = count;
    p.EqualWidth = equal ? 1 : 0;
    p.Spacing = 720;
    int n = 0;
    for (auto it = widthsAndSpacings.begin(); it != widthsAndSpacings.end(); ++n) {
      p.Columns[n].Width = *it++;
      p.Columns[n].Spacing = it != widthsAndSpacings.end() ? *it++ : 0;
    }
  }

  static void Type(TUpDownEdit* edit, const char* text) {
    edit->SetText(text);
    if (edit->OnChange) edit->OnChange(edit);
  }

  TTestDoc Doc{"Text of the section."};
};

}  // namespace

TEST_F(ColumnsDialogTest, TheCountAppliesPresetsAndRefillsRaisedCounts) {
  // Two unequal columns raised to three: every width refilled equally.
  SetColumns(2, false, {3000, 720, 5640});
  TColumnEditForm d(nullptr, Doc.Doc(), false);
  EXPECT_EQ(d.WidthEdit(1)->Text(), "3.92\"");
  Type(d.CountEdit(), "3");
  EXPECT_EQ(d.Columns.ColumnCount, 3);
  EXPECT_EQ(d.Columns.EqualWidth, 0);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(d.Columns.Columns[n].Width, (9360 - 2 * 720) / 3) << n;
  EXPECT_EQ(d.Columns.Columns[0].Spacing, 720);
  // Lowering the count keeps the entries.
  Type(d.CountEdit(), "2");
  EXPECT_EQ(d.Columns.ColumnCount, 2);
  EXPECT_EQ(d.Columns.Columns[1].Width, 2640);
  // One column is the "One" pattern: equal widths, 720 spacing; the line
  // between stays as it was.
  d.Columns.LineBetween = 1;
  Type(d.CountEdit(), "1");
  EXPECT_EQ(d.Columns.ColumnCount, 1);
  EXPECT_EQ(d.Columns.EqualWidth, 1);
  EXPECT_EQ(d.Columns.Spacing, 720);
  EXPECT_EQ(d.Columns.LineBetween, 1);
  EXPECT_TRUE(SameColumnSettings(d.Columns, ColumnPreset(0)));
  EXPECT_FALSE(d.LineBox()->Visible());
  EXPECT_FALSE(d.EqualBox()->Visible());
}

TEST_F(ColumnsDialogTest, EqualWidthsEditOnlyTheFirstRowAndTheWidthSetsTheSpacing) {
  SetColumns(3, true);
  TColumnEditForm d(nullptr, Doc.Doc(), false);
  EXPECT_TRUE(d.WidthEdit(0)->Enabled());
  EXPECT_TRUE(d.SpacingEdit(0)->Enabled());
  EXPECT_FALSE(d.WidthEdit(1)->Enabled());
  EXPECT_FALSE(d.SpacingEdit(2)->Visible());  // nothing follows the last column
  Type(d.WidthEdit(0), "2");
  EXPECT_EQ(d.Columns.Spacing, 360);  // (6.5 - 3 x 2) / 2 inches
  EXPECT_EQ(d.SpacingEdit(0)->Text(), "0.25\"");
  // Too wide for the text: no spacing, never below 0.
  Type(d.WidthEdit(0), "3");
  EXPECT_EQ(d.Columns.Spacing, 0);
}

TEST_F(ColumnsDialogTest, AWidthForASingleEqualColumnDividesByNothing) {
  SetColumns(1, true);
  TColumnEditForm d(nullptr, Doc.Doc(), false);
  EXPECT_FALSE(d.WidthEdit(0)->Enabled());
  EXPECT_EQ(d.WidthEdit(0)->Text(), "6.5\"");
  d.WidthEdit(0)->SetText("2");
  d.ControlChange(d.WidthEdit(0));
  EXPECT_EQ(d.Columns.Spacing, 720);
}

TEST_F(ColumnsDialogTest, FiveColumnsScrollTheirThreeRows) {
  SetColumns(5, false, {1000, 200, 1000, 200, 1000, 200, 1000, 200, 1000});
  TColumnEditForm d(nullptr, Doc.Doc(), false);
  ASSERT_TRUE(d.ScrollBar()->Visible());
  EXPECT_TRUE(d.ScrollBar()->Enabled());
  EXPECT_EQ(d.ScrollBar()->Max(), 2);
  d.ScrollBar()->SetPosition(2);
  d.ControlChange(d.ScrollBar());
  EXPECT_EQ(d.ScrollOffset(), 2);
  EXPECT_EQ(d.RowLabel(0)->Caption(), "3:");
  EXPECT_TRUE(d.WidthEdit(2)->Visible());
  EXPECT_FALSE(d.SpacingEdit(2)->Visible());
  // A width typed in the first shown row goes to the third column.
  Type(d.WidthEdit(0), "1");
  EXPECT_EQ(d.Columns.Columns[2].Width, 1440);
  // Equal widths fill the entries again and scroll back to the start.
  d.EqualBox()->SetChecked(true);
  d.ControlChange(d.EqualBox());
  EXPECT_EQ(d.ScrollOffset(), 0);
  EXPECT_FALSE(d.ScrollBar()->Enabled());
}

TEST_F(ColumnsDialogTest, PresetsFollowTheTextWidthAndFrameTheCurrentSetting) {
  TPageParams page{};
  SetDefaultPageParams(page);
  UpdateColumnPresets(page);
  EXPECT_EQ(ColumnPreset(3).Columns[0].Width, 2880);
  EXPECT_EQ(ColumnPreset(3).Columns[1].Width, 5760);
  EXPECT_EQ(ColumnPreset(4).Columns[0].Width, 5760);
  EXPECT_EQ(ColumnPreset(4).Columns[0].Spacing, 720);
  SetColumns(2, true);
  TColumnEditForm d(nullptr, Doc.Doc(), true);
  // From the Sections panel the scope is this section only.
  EXPECT_EQ(d.Scope(), scThisSection);
  d.ControlChange(d.PresetBox(3));
  EXPECT_EQ(d.Columns.EqualWidth, 0);
  EXPECT_TRUE(SameColumnSettings(d.Columns, ColumnPreset(3)));
  EXPECT_EQ(d.WidthEdit(0)->Text(), "2\"");
}
