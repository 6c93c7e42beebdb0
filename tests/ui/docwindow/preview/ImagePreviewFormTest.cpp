// The full-size picture window: its first size keeps the picture's aspect
// ratio inside the work area, the borderless window scrolls a larger
// picture, and a clip that cannot be read opens no window.
#include "ui/docwindow/preview/ImagePreviewForm.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/controls/ScreenMetrics.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/FormList.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/preview/ClipPreview.h"

namespace {

// Expected lists the client width, the client height and the Maximized flag, in that order.
struct TFitCase {
  const char* Name;
  TSize Picture;
  TPictureWindowFit Expected;
};

TEST(PictureWindowFit, KeepsTheAspectRatioWithinTheRoom) {
  // A room of 1000 x 700, a 6-pixel frame allowance, at least 120 wide.
  const TFitCase cases[] = {
      {"small: natural size plus the frame", {400, 300}, {406, 306, false}},
      {"exactly the room", {1000, 700}, {1006, 706, false}},
      {"wide: scaled by the width", {4000, 1000}, {1006, 256, true}},
      {"tall: scaled by the height", {1000, 3500}, {206, 706, true}},
      {"narrow: widened to the minimum", {50, 100}, {120, 234, false}},
      {"narrow and tall: widened, but no taller than the room", {20, 2000}, {120, 706, true}},
      {"empty picture", {0, 0}, {0, 0, false}},
  };
  // The frame's 6 pixels come on top of the scaled picture. At 4000 x 1000 the scale is 1000 /
  // 4000, so 1000 x 250 becomes 1006 x 256. At 50 x 100 the minimum of 120 counts the frame: 114
  // pixels are left for the picture, its height becomes 228 and the client height 234. Maximized
  // is expected just where the picture is taller or wider than the room, and an empty picture gets
  // no frame at all.
  for (const TFitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPictureWindowFit fit = FitPictureWindow(c.Picture, TSize{1000, 700}, 6, 120);
    EXPECT_EQ(fit.ClientWidth, c.Expected.ClientWidth);
    EXPECT_EQ(fit.ClientHeight, c.Expected.ClientHeight);
    EXPECT_EQ(fit.Maximized, c.Expected.Maximized);
  }
}

TEST(PictureWindowFit, PlacesThePictureCentredWithItsAspectRatio) {
  // The area starts at 3, 3, so an offset missing from the centring shows up. A 100 x 50 picture
  // that is not grown starts at 3 + (400 - 100) / 2 = 153 and 3 + (300 - 50) / 2 = 128. Grown, it
  // is scaled by 4 to 400 x 200 and starts at 3, 53.
  const TRect area{3, 3, 403, 303};  // 400 x 300
  struct {
    const char* Name;
    TSize Picture;
    bool Grow;
    TRect Expected;
  } cases[] = {
      {"fits, not grown", {100, 50}, false, {153, 128, 253, 178}},
      {"fits, grown to the area", {100, 50}, true, {3, 53, 403, 253}},
      {"too wide", {800, 100}, false, {3, 128, 403, 178}},
      {"too tall", {100, 600}, true, {178, 3, 228, 303}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FitPictureRect(c.Picture, area, c.Grow), c.Expected);
  }
  // An area without size must give an empty rectangle even when growing is asked for.
  EXPECT_EQ(FitPictureRect(TSize{100, 50}, TRect{0, 0, 0, 0}, true).Width(), 0);
}

// Gives the window tests a work area of fixed size, since the sizes and scroll ranges they expect
// are computed from 1024 x 740.
class ImagePreviewFormTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    RegisterDocWindowFactory();
    // ScreenMetrics() hands out shared state, so the copy has to be taken before the work area is
    // overwritten; TearDown puts it back for the tests that follow.
    Saved = ScreenMetrics();
    ScreenMetrics().WorkArea = TRect{0, 0, 1024, 740};
  }
  void TearDown() override {
    ScreenMetrics() = Saved;
    TDocWindowTest::TearDown();
  }
  TScreenMetrics Saved;
};

TEST_F(ImagePreviewFormTest, SizableWindowShowsTheZoomInItsCaption) {
  TBitmap picture(300, 200);
  TImagePreviewForm form(picture, true);
  EXPECT_EQ(form.ClientWidth(), 306);
  // 300 x 200 plus the 6-pixel allowance; half of it lies on each side, which is why the picture
  // starts at 3, 3.
  EXPECT_EQ(form.ClientHeight(), 206);
  EXPECT_EQ(form.PictureRect(), (TRect{3, 3, 303, 203}));
  EXPECT_EQ(form.Caption(), "Preview (zoom: 100%)");
  // A wider window keeps the ratio: the height limits the picture.  (A
  // hidden window hears of its new size when it is shown.)
  form.SetClientSize(606, 206);
  form.Resize();
  // Inside the frame there is room for 600 x 200. The height holds the scale at 1, and the spare
  // 300 pixels of width are split, so the left edge is 3 + 150.
  EXPECT_EQ(form.PictureRect(), (TRect{153, 3, 453, 203}));
  form.SetClientSize(156, 206);
  form.Resize();
  // Here the width limits: 150 of 300 pixels is a scale of one half, which the caption reports as
  // 50%.
  EXPECT_EQ(form.PictureRect().Width(), 150);
  EXPECT_EQ(form.PictureRect().Height(), 100);
  EXPECT_EQ(form.Caption(), "Preview (zoom: 50%)");
}

TEST_F(ImagePreviewFormTest, BorderlessWindowCoversTheWorkAreaAndScrollsALargerPicture) {
  {
    TBitmap small(200, 100);
    TImagePreviewForm form(small, false);
    EXPECT_EQ(form.ClientWidth(), 1024);
    EXPECT_EQ(form.ClientHeight(), 740);
    EXPECT_FALSE(form.HorzBar()->Visible());
    EXPECT_FALSE(form.VertBar()->Visible());
  }
  // Taller than the work area only: a vertical bar; the keys scroll it.
  TBitmap page(1000, 2000);
  TImagePreviewForm form(page, false);
  EXPECT_FALSE(form.HorzBar()->Visible());
  ASSERT_TRUE(form.VertBar()->Visible());
  // Max is the largest scroll offset, 2000 - 740 = 1260, not the height of the picture, so End
  // lands exactly on it.
  EXPECT_EQ(form.VertBar()->Max(), 2000 - 740);
  uint16_t key = VK_END;
  form.KeyDown(key, {});
  EXPECT_EQ(form.ScrollOffset().Y, 2000 - 740);
  key = VK_UP;
  form.KeyDown(key, {});
  EXPECT_EQ(form.ScrollOffset().Y, 2000 - 740 - form.VertBar()->SmallChange);
  key = VK_PRIOR;
  form.KeyDown(key, {});
  // One Page Up covers the whole remaining distance of 1260 less one small step and stops at 0.
  EXPECT_EQ(form.ScrollOffset().Y, 0);
  // Scrolling keys must not end the window; Escape alone is expected to set a result here.
  EXPECT_EQ(form.ModalResult(), mrNone);
  key = VK_ESCAPE;
  form.KeyDown(key, {});
  EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST_F(ImagePreviewFormTest, ClipsThatCannotBeReadOpenNoWindow) {
  TTempFolders folders;
  const std::string missing = folders.Path("gone.png");
  const std::string badPicture = folders.Path("broken.png");
  // The file exists and begins like a picture, but is cut after 40 bytes, so it fails later than
  // the missing file does.
  WriteFileBytes(badPicture, RedPngBytes(40, 30).substr(0, 40));
  const std::string badDocument = folders.Path("broken.doc");
  WriteFileBytes(badDocument, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\x7F'));
  // Should a window open after all, it is closed again at once.
  bool opened = false;
  TModalDriver driver;
  for (const std::string& path : {missing, badPicture, badDocument}) {
    SCOPED_TRACE(path);
    // The step is queued before the call because a modal window would block until something closes
    // it. It refers to opened, which is declared ahead of the driver and so outlives it.
    driver.Then([&] {
      if (TImagePreviewForm* form = FindOpenForm<TImagePreviewForm>()) {
        opened = true;
        form->SetModalResult(mrCancel);
      }
    });
    EXPECT_FALSE(ShowClipPreview(path));
    // With no window there may be no modal loop to run the queued step, so messages are pumped
    // before opened is checked.
    Application->ProcessMessages();
    EXPECT_FALSE(opened);
  }
}

TEST_F(ImagePreviewFormTest, PictureAndDocumentClipsOpenTheirWindows) {
  TTempFolders folders;
  const std::string picture = folders.Path("red.png");
  WriteFileBytes(picture, RedPngBytes(40, 30));
  const std::string document = folders.Path("note.rtf");
  WriteFileBytes(document, "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 A short note\\par}");
  // A Width of -1 means that no exact width is expected and a lower bound is checked instead.
  struct {
    std::string Path;
    bool Sizable;
    int32_t Width;
  } cases[] = {{picture, true, 40}, {document, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    bool seen = false, sizable = false;
    int32_t width = 0;
    TModalDriver driver;
    // The step runs while ShowClipPreview is still waiting, so it copies what it needs into locals
    // before it closes the window. A failed ASSERT_NE leaves just the lambda; seen then stays
    // false and is reported below.
    driver.Then([&] {
      TImagePreviewForm* form = FindOpenForm<TImagePreviewForm>();
      ASSERT_NE(form, nullptr);
      seen = true;
      sizable = form->Sizable();
      width = form->Picture().Width();
      form->SetModalResult(mrCancel);
    });
    EXPECT_TRUE(ShowClipPreview(c.Path));
    EXPECT_TRUE(seen);
    EXPECT_EQ(sizable, c.Sizable);
    // A document is rendered at 100 % into a bitmap at least as large as
    // the screen.
    if (c.Width > 0)
      EXPECT_EQ(width, c.Width);
    else
      EXPECT_GE(width, 200);
    // The window must be gone once the call returns, or the next round could find the old one.
    EXPECT_EQ(FindOpenForm<TImagePreviewForm>(), nullptr);
  }
}

}  // namespace
