// The "Full preview" button of the idle handler and its preview window: the
// button stands over the item of the provider that claims the pointer and
// goes when nothing claims it; the preview window paints through the
// provider and closes with a key; a provider that goes away takes its
// button and its open preview with it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"

namespace {

class FullPreviewButton : public ::testing::Test {
 protected:
  void SetUp() override {
    SetToolbarMetrics(true, tbsNormal, 96);
    Window = std::make_unique<TForm>(nullptr);
    Window->SetBounds(100, 100, 400, 300);
    Target = new TCustomControl(Window.get());
    Target->SetParent(Window.get());
    Target->SetBounds(10, 10, 200, 100);
    Other = new TCustomControl(Window.get());
    Other->SetParent(Window.get());
    Other->SetBounds(10, 150, 200, 100);
    Window->Show();
    Provider.Control = Target;
    Provider.HitTest = [this](TPoint screen, TPoint& pos, TFullPreviewItem& item, TPoint& anchor) {
      ++HitTests;
      if (!Claim) return false;
      pos = TPoint{screen.X + 20, screen.Y + 20};
      item.HasPreview = 1;
      item.Right = 120;
      item.Bottom = 90;
      item.Value = 7;
      anchor = screen;
      return true;
    };
    Provider.PaintPreview = [this](TCanvas&, const TFullPreviewItem& item) { PaintedValue = item.Value; };
    AddHoverPreviewProvider(&Provider);
  }
  void TearDown() override {
    RemoveHoverPreviewProvider(&Provider);
    Window.reset();
  }
  void PointAt(TControl* c, int32_t x, int32_t y) { SetSimulatedCursorPos(c->ClientToScreen(TPoint{x, y})); }
  static bool PreviewFormListed() {
    for (TForm* form : AllForms())
      if (form == FullListPreviewWindow()) return true;
    return false;
  }

  std::unique_ptr<TForm> Window;
  TCustomControl* Target = nullptr;
  TCustomControl* Other = nullptr;
  THoverPreviewProvider Provider;
  bool Claim = true;
  int HitTests = 0;
  int32_t PaintedValue = -1;
};

TEST_F(FullPreviewButton, StandsWhereTheProviderSaysAndGoesWhenNothingClaimsThePointer) {
  PointAt(Target, 50, 40);
  FullPreviewIdleStep(Window.get());
  TFullListPreviewButtonForm* button = FullPreviewButtonWindow();
  ASSERT_NE(button, nullptr) << "made on first use";
  EXPECT_TRUE(button->Visible());
  const TPoint screen = Target->ClientToScreen(TPoint{50, 40});
  EXPECT_EQ(button->ShownAt.Left, screen.X + 20);
  EXPECT_EQ(button->ShownAt.Top, screen.Y + 20);
  EXPECT_EQ(button->Item.Value, 7);
  EXPECT_EQ(button->Provider, &Provider);

  // The provider no longer claims the item; then the pointer is over a
  // control no provider owns (the provider is not asked).
  Claim = false;
  FullPreviewIdleStep(Window.get());
  EXPECT_FALSE(button->Visible());
  Claim = true;
  PointAt(Other, 50, 40);
  const int asked = HitTests;
  FullPreviewIdleStep(Window.get());
  EXPECT_FALSE(button->Visible());
  EXPECT_EQ(HitTests, asked);
  EXPECT_EQ(FullPreviewButtonWindow(), button) << "made once, then reused";
}

TEST_F(FullPreviewButton, ThePreviewPaintsThroughItsProviderAndAKeyClosesIt) {
  PointAt(Target, 50, 40);
  FullPreviewIdleStep(Window.get());
  TFullListPreviewButtonForm* button = FullPreviewButtonWindow();
  ASSERT_NE(button, nullptr);
  SimulateClick(button->Button(), 3, 3);
  TFullListPreviewForm* preview = FullListPreviewWindow();
  ASSERT_NE(preview, nullptr) << "the button opens the preview";
  EXPECT_FALSE(button->Visible());
  EXPECT_TRUE(PreviewFormListed());
  EXPECT_EQ(preview->Width(), 122);
  EXPECT_EQ(preview->Height(), 92);
  preview->Paint();
  EXPECT_EQ(PaintedValue, 7);
  // While it is open the idle step leaves the button alone.
  const int asked = HitTests;
  FullPreviewIdleStep(Window.get());
  EXPECT_EQ(HitTests, asked);
  EXPECT_FALSE(button->Visible());
  SimulateKey(preview, VK_ESCAPE);
  EXPECT_EQ(FullListPreviewWindow(), nullptr);
}

TEST_F(FullPreviewButton, AProviderThatGoesAwayTakesItsButtonAndPreviewWithIt) {
  PointAt(Target, 50, 40);
  FullPreviewIdleStep(Window.get());
  TFullListPreviewButtonForm* button = FullPreviewButtonWindow();
  ASSERT_NE(button, nullptr);
  button->ShowPreview();
  ASSERT_NE(FullListPreviewWindow(), nullptr);
  RemoveHoverPreviewProvider(&Provider);
  EXPECT_EQ(FullListPreviewWindow(), nullptr);
  EXPECT_EQ(button->Provider, nullptr);
  FullPreviewIdleStep(Window.get());
  EXPECT_FALSE(button->Visible()) << "no provider left to claim the pointer";
}

}  // namespace
