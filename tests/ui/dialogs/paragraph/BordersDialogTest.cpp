/*
 * Tests the paragraph borders dialog through its own operations: clicking a side of the sample,
 * applying presets, copying and pasting sides, and editing spacings in a nested dialog. Border
 * sets go in and come out as interned numbers, while a form works on an open set whose sides can
 * be inspected directly. A side may be undefined, none or drawn, and much of what is checked is
 * how these three states are told apart. Copied borders outlive a form, so the fixture clears them
 * around each test.
 */
#include "ui/dialogs/paragraph/BordersDialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"

namespace {

// Spacing is not set here, so a side keeps the value it is constructed with.
TBorderSide Side(int32_t width, int32_t style = BorderSingle, int32_t color = AutoColor) {
  TBorderSide s;
  s.Width = width;
  s.Style = style;
  s.Color = color;
  return s;
}

// Builds a set with 1 pt lines (20 twips) on the four outer sides. Clearing first matters because
// the side between paragraphs is not assigned and must not hold a leftover value.
int32_t BoxedSet() {
  TBorderSet set;
  ClearBorderSet(set);
  for (int s : {bsLeft, bsTop, bsRight, bsBottom}) set.Sides[s] = Side(20);
  return InternBorderSet(set);
}

// Copied borders are shared between forms. Resetting before and after keeps a copy made in one
// test from enabling the paste commands in another.
struct BordersDialog : ::testing::Test {
  void SetUp() override { ResetCopiedBorders(); }
  void TearDown() override { ResetCopiedBorders(); }
};

}  // namespace

TEST(BorderWidth, Texts) {
  // Widths are in twips, 20 to the point: 45 is 2.25 pt and reads "2 1/4", while 7 is 0.35 pt, not
  // a whole quarter, and falls back to a decimal.
  const std::pair<int32_t, const char*> cases[] = {{5, "1/4"},    {10, "1/2"}, {15, "3/4"}, {20, "1"}, {30, "1 1/2"},
                                                   {45, "2 1/4"}, {120, "6"},  {7, "0.35"}, {0, "0"}};
  for (auto [twips, text] : cases) EXPECT_EQ(FormatBorderWidth(twips), text) << twips;
}

TEST_F(BordersDialog, AMixedSelectionSetsAllSidesAtTheFirstClick) {
  TBorderForm d(nullptr, UndefinedProp, UndefinedProp, false);
  for (const TBorderSide& s : d.Borders.Sides) EXPECT_EQ(s.Style, UndefinedProp);
  EXPECT_EQ(d.SelectedWidth(), 10);  // half a point by default
  EXPECT_FALSE(d.SpacingButton()->Enabled());
  EXPECT_EQ(d.PartHint(bsTop), "Mix of different border types");
  // One click is enough to define all the sides, not just the top: with a mixed selection there is
  // no known state for the other sides to keep. The spacing button becomes usable at the same
  // moment.
  d.ClickPart(bsTop, 0);
  for (const TBorderSide& s : d.Borders.Sides) {
    EXPECT_EQ(s.Style, BorderSingle);
    EXPECT_EQ(s.Width, 10);
  }
  EXPECT_TRUE(d.SpacingButton()->Enabled());
  EXPECT_EQ(d.PartHint(bsTop), "Width: 1/2 pt\rColor: Auto");
  // The last argument changes only the wording checked here: an undefined side then counts as not
  // specified instead of mixed.
  TBorderForm allowed(nullptr, UndefinedProp, UndefinedProp, true);
  EXPECT_EQ(allowed.PartHint(bsTop), "No border specified");
}

TEST_F(BordersDialog, ClickingASideRemovesOrReplacesIt) {
  TBorderForm d(nullptr, BoxedSet(), AutoColor, false);
  EXPECT_EQ(d.SelectedWidth(), 20);  // the left side's width and colour are chosen
  d.ClickPart(bsTop, 0);             // same width and colour: removed
  EXPECT_EQ(d.Borders.Sides[bsTop].Style, BorderNone);
  EXPECT_EQ(d.PartHint(bsTop), "No border");
  // A click removes a side that already has the selected width and colour, but redraws it when
  // they differ. Here the left side goes from 20 to 10 twips instead of disappearing.
  d.SelectWidth(10);
  d.ClickPart(bsLeft, 0);  // another width: replaced
  EXPECT_EQ(d.Borders.Sides[bsLeft].Style, BorderSingle);
  EXPECT_EQ(d.Borders.Sides[bsLeft].Width, 10);
  // Held for more than a second: the side's width is picked up, the side
  // stays.
  d.ClickPart(bsRight, 1500);
  EXPECT_EQ(d.SelectedWidth(), 20);
  EXPECT_EQ(d.Borders.Sides[bsRight].Width, 20);
  // Presets.
  d.ApplySides(16, 15, false);  // outside
  EXPECT_EQ(d.Borders.Sides[bsBetween].Style, BorderNone);
  // The top was removed earlier; the preset brings it back with the width of 20 just picked up
  // from the right side.
  EXPECT_EQ(d.Borders.Sides[bsTop].Width, 20);
  d.ApplySides(31, 0, false);  // none
  EXPECT_FALSE(d.SpacingButton()->Enabled());
}

TEST_F(BordersDialog, CopyAndPasteSides) {
  TBorderForm source(nullptr, BoxedSet(), AutoColor, false);
  bool states[4];
  // The entries checked are 2, which allows pasting one side, and 3, which allows pasting all
  // sides. Both are off until something has been copied.
  source.MenuStates(bsTop, states);
  EXPECT_TRUE(states[0]);
  EXPECT_FALSE(states[2]);  // nothing copied yet
  EXPECT_FALSE(states[3]);
  source.Borders.Sides[bsTop].Style = UndefinedProp;  // a copy that never set the top
  source.CopyAllBorders();

  TBorderSet target;
  ClearBorderSet(target);
  target.Sides[bsTop] = Side(60);
  target.Sides[bsBetween] = Side(60);
  TBorderForm d(nullptr, InternBorderSet(target), AutoColor, false);
  d.MenuStates(bsTop, states);
  EXPECT_TRUE(states[3]);
  // Pasting a whole set treats each side by the state in the copy: undefined leaves the target
  // alone, none removes its border, and a drawn side replaces it.
  d.PasteAllBorders();
  EXPECT_EQ(d.Borders.Sides[bsTop].Width, 60);              // copy undefined: unchanged
  EXPECT_EQ(d.Borders.Sides[bsBetween].Style, BorderNone);  // copy none: removed
  EXPECT_EQ(d.Borders.Sides[bsLeft].Width, 20);
  // One side copied and pasted onto another.
  d.CopyBorder(bsLeft);
  d.MenuStates(bsRight, states);
  EXPECT_TRUE(states[2]);
  // Copying a single side replaces the earlier copy of all sides, so only one kind of paste is
  // available at a time.
  EXPECT_FALSE(states[3]);
  d.Borders.Sides[bsRight] = Side(120);
  d.PasteBorder(bsRight);
  // The copy came from the left side, which got its width of 20 from the paste above; a copied
  // side may go onto a different one.
  EXPECT_EQ(d.Borders.Sides[bsRight].Width, 20);
}

TEST_F(BordersDialog, SpacingsThroughTheModalLoops) {
  int32_t set = BoxedSet();
  int32_t shading = UndefinedProp;
  TModalDriver driver;
  driver.Then([&] {
    TBorderForm* d = FindOpenForm<TBorderForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Paragraph Borders & Shading");
    // Opens a second modal dialog from within the first; the next queued step runs inside it.
    d->SpacingClick();
  });
  driver.Then([&] {
    TBorderSpaceForm* s = FindOpenForm<TBorderSpaceForm>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Find<TUpDownEdit>("TopEdt")->Value(), 400);  // 80 twips = 4 pt
    s->Find<TUpDownEdit>("TopEdt")->SetText("32");
    // The answer is queued before the click, because the refusal shows its message box during that
    // click.
    TMessageBoxScript::Instance().Push(idOK);
    SimulateClick(s->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] {
    TBorderSpaceForm* s = FindOpenForm<TBorderSpaceForm>();
    ASSERT_NE(s, nullptr);  // 32 pt refused
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "The number must be between 0 pt and 31 pt.");
    // After the refusal the spacing form is still open and accepts the upper limit: 31 pt at 20
    // twips each gives the 620 checked in the next step.
    s->Find<TUpDownEdit>("TopEdt")->SetText("31");
    SimulateClick(s->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] {
    TBorderForm* d = FindOpenForm<TBorderForm>();
    EXPECT_EQ(d->Borders.Sides[bsTop].Spacing, 620);
    EXPECT_EQ(d->Borders.Sides[bsBetween].Spacing, 620);  // follows the top
    EXPECT_EQ(d->Borders.Sides[bsLeft].Spacing, 80);
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ExecuteBordersDialog(set, shading, false));
  // The caller's number now refers to the edited set, so the result is looked up through it again.
  EXPECT_EQ(GetBorderSet(set)->Sides[bsTop].Spacing, 620);
  EXPECT_EQ(shading, UndefinedProp);

  // Nothing defined counts as Cancel.
  int32_t mixed = UndefinedProp;
  driver.Then([&] { SimulateClick(FindOpenForm<TBorderForm>()->DlgButtons()->Button(dbkOK), 3, 3); });
  // OK was pressed, but neither borders nor shading has a defined value, so there is nothing to
  // apply and the caller's numbers stay undefined.
  EXPECT_FALSE(ExecuteBordersDialog(mixed, shading, false));
  EXPECT_EQ(mixed, UndefinedProp);
}

TEST_F(BordersDialog, TheSampleFindsThePartUnderThePointer) {
  TBorderForm d(nullptr, BoxedSet(), AutoColor, false);
  const TRect left = d.PartRect(bsLeft), between = d.PartRect(bsBetween), bottom = d.PartRect(bsBottom);
  // An empty rectangle would make the probes below meaningless.
  ASSERT_GT(left.Bottom, left.Top);
  EXPECT_EQ(d.PartAt((left.Left + left.Right) / 2, (left.Top + left.Bottom) / 3), bsLeft);
  EXPECT_EQ(d.PartAt((between.Left + between.Right) / 2, (between.Top + between.Bottom) / 2), bsBetween);
  EXPECT_EQ(d.PartAt((bottom.Left + bottom.Right) / 2, (bottom.Top + bottom.Bottom) / 2), bsBottom);
  EXPECT_EQ(d.PartAt(between.Left + 20, between.Top - 20), NoHotPart);
}

TEST_F(BordersDialog, ThePresetButtonsShowFourDifferentPictures) {
  TBorderForm d(nullptr, 0, AutoColor, false);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(d.PresetButton(i)->HasGlyph()) << i;
  // Both glyph sizes are drawn and judged apart from each other.
  for (int32_t size : {16, 25}) {
    std::vector<std::vector<TColor>> pictures;
    for (int i = 0; i < 4; ++i) {
      TBitmap bmp;
      DrawBorderPresetGlyph(bmp, i, size);
      ASSERT_EQ(bmp.Width(), size);
      std::vector<TColor> pixels;
      int ink = 0;
      for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
          pixels.push_back(bmp.Pixel(x, y));
          // Counts the pixels that are not white. More than one row's worth is required, so for
          // size 16 at least 17 of the 256 pixels must be drawn.
          ink += bmp.Pixel(x, y) != 0xFFFFFF;
        }
      EXPECT_GT(ink, size) << "preset " << i << " at " << size;
      // Compared with the presets already drawn at this size, so each pair is tested once.
      for (const auto& other : pictures) EXPECT_NE(pixels, other) << "preset " << i << " at " << size;
      pictures.push_back(std::move(pixels));
    }
  }
}
