#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"

namespace {

TPropValue Ident(const char* s) {
  TPropValue v;
  v.Kind = TPropValue::vkIdent;
  v.Str = s;
  return v;
}

TPropValue Set(std::vector<std::string> names) {
  TPropValue v;
  v.Kind = TPropValue::vkSet;
  v.Names = std::move(names);
  return v;
}

// A window with bars, a ruler and a document area lays itself out, and
// keeps doing so when its size changes.
TEST(Layout, AlignDocksToTheSidesAndTheClientTakesTheRest) {
  TForm form(nullptr);
  form.SetClientSize(400, 300);
  TCustomControl toolbar(&form), status(&form), ruler(&form), document(&form), side(&form), second(&form);
  for (TControl* c : {&toolbar, &status, &ruler, &document, &side, &second}) c->SetParent(&form);
  toolbar.SetHeight(30);
  second.SetBounds(0, 100, 10, 12);  // a second top bar, below the first
  status.SetHeight(20);
  ruler.SetWidth(25);
  side.SetWidth(50);
  ASSERT_TRUE(toolbar.SetProperty("Align", Ident("alTop")));
  ASSERT_TRUE(second.SetProperty("Align", Ident("alTop")));
  ASSERT_TRUE(status.SetProperty("Align", Ident("alBottom")));
  ASSERT_TRUE(ruler.SetProperty("Align", Ident("alLeft")));
  ASSERT_TRUE(side.SetProperty("Align", Ident("alRight")));
  ASSERT_TRUE(document.SetProperty("Align", Ident("alClient")));
  EXPECT_EQ(toolbar.BoundsRect(), Bounds(0, 0, 400, 30));
  EXPECT_EQ(second.BoundsRect(), Bounds(0, 30, 400, 12));
  EXPECT_EQ(status.BoundsRect(), Bounds(0, 280, 400, 20));
  EXPECT_EQ(ruler.BoundsRect(), Bounds(0, 42, 25, 238));
  EXPECT_EQ(side.BoundsRect(), Bounds(350, 42, 50, 238));
  EXPECT_EQ(document.BoundsRect(), Bounds(25, 42, 325, 238));

  form.SetClientSize(600, 500);
  form.AlignControls();  // a hidden form learns its size when shown
  EXPECT_EQ(status.BoundsRect(), Bounds(0, 480, 600, 20));
  EXPECT_EQ(document.BoundsRect(), Bounds(25, 42, 525, 438));
  // A hidden bar gives its room to the others.
  second.Hide();
  EXPECT_EQ(document.BoundsRect(), Bounds(25, 30, 525, 450));
}

TEST(Layout, AnchorsKeepTheDistancesToTheSidesTheyName) {
  TForm form(nullptr);
  form.SetClientSize(400, 300);
  TButton ok(&form), stretched(&form), centred(&form), plain(&form);
  for (TControl* c : {&ok, &stretched, &centred, &plain}) c->SetParent(&form);
  ok.SetBounds(300, 260, 80, 25);
  stretched.SetBounds(10, 10, 380, 200);
  centred.SetBounds(150, 100, 100, 20);
  plain.SetBounds(10, 260, 80, 25);
  ASSERT_TRUE(ok.SetProperty("Anchors", Set({"akRight", "akBottom"})));
  ASSERT_TRUE(stretched.SetProperty("Anchors", Set({"akLeft", "akTop", "akRight", "akBottom"})));
  ASSERT_TRUE(centred.SetProperty("Anchors", Set({})));
  form.SetClientSize(500, 360);
  form.AlignControls();
  EXPECT_EQ(ok.BoundsRect(), Bounds(400, 320, 80, 25));
  EXPECT_EQ(stretched.BoundsRect(), Bounds(10, 10, 480, 260));
  EXPECT_EQ(centred.BoundsRect(), Bounds(200, 130, 100, 20));
  EXPECT_EQ(plain.BoundsRect(), Bounds(10, 260, 80, 25));
  // Placed anew by its owner, a control keeps its new place from then on.
  ok.SetBounds(100, 100, 80, 25);
  form.SetClientSize(400, 300);
  form.AlignControls();
  EXPECT_EQ(ok.BoundsRect(), Bounds(0, 40, 80, 25));
}

}  // namespace

namespace {

// F1 in a form sends it WM_HELP with the context of the control it was
// pressed in, or of the nearest parent that has one.
TEST(Help, F1InAFormAsksForTheContextOfItsControl) {
  struct THelpForm : TForm {
    using TForm::TForm;
    std::vector<intptr_t> Asked;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_HELP) Asked.push_back(m.LParam);
      TForm::WndProc(m);
    }
  } form(nullptr);
  TCustomControl panel(&form), inner(&form), own(&form);
  panel.SetParent(&form);
  inner.SetParent(&panel);
  own.SetParent(&panel);
  form.SetHelpContext(100);
  TPropValue v;
  v.Kind = TPropValue::vkInteger;
  v.Int = 77;
  ASSERT_TRUE(own.SetProperty("HelpContext", v));
  SimulateKey(&inner, VK_F1);
  panel.SetHelpContext(50);
  SimulateKey(&inner, VK_F1);
  SimulateKey(&own, VK_F1);
  SimulateKey(&own, VK_F1, ssShift);  // not help
  EXPECT_EQ(form.Asked, (std::vector<intptr_t>{100, 50, 77}));
}

}  // namespace
