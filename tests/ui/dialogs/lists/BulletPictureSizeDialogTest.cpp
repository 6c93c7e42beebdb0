// The Bullet Picture Size dialog: the size it offers for a variable
// picture, and what OK and Cancel leave in the level.
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/model/lists/AutoList.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// A simple bulleted list whose bullet is a picture of that many twips.
std::unique_ptr<TAutoList> PictureList(int32_t heightTwips, int32_t size = VariablePictureSize) {
  std::unique_ptr<TAutoList> list = NewAutoList();
  list->Simple = 1;
  TListLevel& level = list->Levels[0];
  level.NumberType = ntBullet;
  level.LevelText = u"\u2022";
  level.Picture = std::make_shared<TPictureBullet>();
  level.Picture->Width = level.Picture->Height = heightTwips;
  level.PictureSize = size;
  return list;
}

class BulletPictureSizeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedDpi = UiMetrics.Dpi;
    UiMetrics.Dpi = 96;
  }
  void TearDown() override { UiMetrics.Dpi = SavedDpi; }
  // Runs the dialog on level 0 of the list with the steps inside it.
  bool Run(TAutoList& list, const std::function<void(TBulPicSizeForm&)>& steps) {
    TModalDriver driver;
    driver.Then([&] {
      TBulPicSizeForm* d = FindOpenForm<TBulPicSizeForm>();
      ASSERT_NE(d, nullptr);
      steps(*d);
    });
    return ExecuteBulletPictureSizeDialog(list, 0, &T.Doc(), nullptr, 0);
  }
  static void Ok(TBulPicSizeForm& d) { SimulateClick(d.DlgButtons()->Button(dbkOK), 3, 3); }
  int32_t SavedDpi = 96;
  TTestDoc T{"one"};
};

}  // namespace

TEST_F(BulletPictureSizeDialog, AVariablePictureOffersTheSmallestSizeWhoseFontCoversIt) {
  const struct {
    int32_t HeightTwips;
    int32_t Points;
  } cases[] = {
      {720, 43},      // 48 pixels: 42 pt gives 85 % of 84 half-points, 47 pixels; 43 pt 49
      {15, 2},        // one pixel: the smallest size
      {150, 9},       // 10 pixels: 9 pt is 15 half-points
      {60000, 3000},  // 4000 pixels: no size covers it, the picture's own points
  };
  for (const auto& c : cases) {
    TPictureBullet picture;
    picture.Height = c.HeightTwips;
    EXPECT_EQ(VariablePictureBulletPoints(picture), c.Points) << c.HeightTwips;
  }
}

TEST_F(BulletPictureSizeDialog, FixedSizeTypedAndOkStoresHalfPoints) {
  std::unique_ptr<TAutoList> list = PictureList(720);
  bool opened = false;
  EXPECT_TRUE(Run(*list, [&](TBulPicSizeForm& d) {
    opened = true;
    EXPECT_EQ(d.Caption(), "Bullet Picture Size");
    EXPECT_TRUE(d.VariableButton()->Checked());
    EXPECT_EQ(d.SizeEdit()->Text(), "43 pt");
    EXPECT_TRUE(d.SizeEdit()->Enabled());
    EXPECT_EQ(d.WorkingSize(), VariablePictureSize);
    SimulateClick(d.FixedButton(), 3, 3);
    EXPECT_TRUE(d.FixedButton()->Checked());
    EXPECT_EQ(d.WorkingSize(), 86);
    d.SizeEdit()->SetText("30");
    EXPECT_EQ(d.WorkingSize(), 60);
    // The preview shows the working size; the level is not touched yet.
    EXPECT_EQ(list->Levels[0].PictureSize, VariablePictureSize);
    Ok(d);
  }));
  EXPECT_TRUE(opened);
  EXPECT_EQ(list->Levels[0].PictureSize, 60);
}

TEST_F(BulletPictureSizeDialog, VariableOkStoresVariableWhateverTheEditShows) {
  std::unique_ptr<TAutoList> list = PictureList(720, 24);
  EXPECT_TRUE(Run(*list, [&](TBulPicSizeForm& d) {
    EXPECT_TRUE(d.FixedButton()->Checked());
    EXPECT_EQ(d.SizeEdit()->Text(), "12 pt");
    SimulateClick(d.VariableButton(), 3, 3);
    EXPECT_FALSE(d.SizeEdit()->Enabled());
    d.SizeEdit()->SetText("abc");
    // Editing enables the edit again and leaves the choice alone.
    EXPECT_TRUE(d.SizeEdit()->Enabled());
    EXPECT_TRUE(d.VariableButton()->Checked());
    Ok(d);
  }));
  EXPECT_EQ(list->Levels[0].PictureSize, VariablePictureSize);
}

TEST_F(BulletPictureSizeDialog, CancelKeepsTheSizeAndAFixedSizeOutsideTheRangeKeepsTheDialogOpen) {
  std::unique_ptr<TAutoList> list = PictureList(720, 40);
  EXPECT_FALSE(Run(*list, [&](TBulPicSizeForm& d) {
    d.SizeEdit()->SetText("80");
    SimulateClick(d.DlgButtons()->Button(dbkCancel), 3, 3);
  }));
  EXPECT_EQ(list->Levels[0].PictureSize, 40);

  for (const char* bad : {"1", "2001", "", "x"}) {
    SCOPED_TRACE(bad);
    TMessageBoxScript::Instance().Begin({idOK});
    bool stayed = false;
    EXPECT_TRUE(Run(*list, [&](TBulPicSizeForm& d) {
      d.SizeEdit()->SetText(bad);
      Ok(d);
      stayed = FindOpenForm<TBulPicSizeForm>() == &d && d.ModalResult() == mrNone;
      d.SizeEdit()->SetText("2000");
      Ok(d);
    }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    TMessageBoxScript::Instance().End();
    EXPECT_EQ(list->Levels[0].PictureSize, 4000);
  }
}
