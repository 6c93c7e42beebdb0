/*
 * Drives the drop cap form and the font scaling form, built directly or run modally through
 * TModalDriver, and checks what they hand back and when OK is refused. A TDropCapSettings value
 * goes in and comes back changed, with dcUnchangedByte standing for line counts that are mixed.
 * The refusal tests set mrOk and call DlgButtonClick, which turns the result into mrNone for a
 * value out of range. The focus tests show the form and let waiting messages run before they look
 * at it.
 */
#include "ui/dialogs/font/DropCapDialog.h"

#include <gtest/gtest.h>

#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"

TEST(DropCapDialog, NoneDisablesTheSettingsAndMixedLinesStayUndefined) {
  TDropCapSettings settings{dcNone, 4, 200, 77};
  TDropCapForm d(nullptr, settings, u"");
  EXPECT_EQ(d.Caption(), "Drop Cap");
  EXPECT_FALSE(d.Find<TUpDownEdit>("LineEdt")->Enabled());
  EXPECT_FALSE(d.Find<TComboBox>("FntBx")->Enabled());
  d.ChooseKind(dcDropped);
  EXPECT_TRUE(d.Find<TUpDownEdit>("LineEdt")->Enabled());
  // The 4 lines given along with dcNone are not lost; they appear once a kind is chosen.
  EXPECT_EQ(d.Find<TUpDownEdit>("LineEdt")->Value(), 4);
  EXPECT_EQ(d.Find<TComboBox>("FntBx")->ItemIndex(), 0);  // "(current font)"
  EXPECT_TRUE(d.FontName().empty());

  TDropCapSettings mixed{dcDropped, dcUnchangedByte, 100, 77};
  TModalDriver driver;
  driver.Then([&] {
    TDropCapForm* f = FindOpenForm<TDropCapForm>();
    ASSERT_NE(f, nullptr);
    // Mixed lines show as an empty box, and an entry left empty comes back as dcUnchangedByte.
    EXPECT_TRUE(f->Find<TUpDownEdit>("LineEdt")->Text().empty());
    f->Find<TUpDownEdit>("DistEdt")->SetText("0.5");
    SimulateClick(f->DlgButtons()->Button(dbkOK), 3, 3);
  });
  std::u16string font = u"No Such Font";
  ASSERT_TRUE(ExecuteDropCapDialog(mixed, font));
  EXPECT_EQ(mixed.Lines, dcUnchangedByte);
  // 0.5 is taken as centimetres: 0.5 / 2.54 * 1440 = 283.46 twips, stored as 283.
  EXPECT_EQ(mixed.Distance, 283);
  EXPECT_EQ(mixed.Height, 77);  // handed back unchanged
  EXPECT_TRUE(font.empty());    // a name not in the list: nothing chosen
}

TEST(DropCapDialog, LinesOutOfRangeAreRefused) {
  TDropCapForm d(nullptr, TDropCapSettings{dcInMargin, 3, 0, 0}, u"");
  d.Find<TUpDownEdit>("LineEdt")->SetText("11");
  // Queued before the button call, because the refusal shows its message within that call.
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrNone);
  // A refused entry is not written back, so the 3 from the start is still there.
  EXPECT_EQ(d.Settings.Lines, 3);
}

TEST(FontScalingDialog, OneHundredPercentChangesNothing) {
  // A value that neither case uses, so the stored 100 shows that the setting is written even when
  // the result is false.
  GeneralOptions.FntScale = 150;
  struct Case {
    const char* text;
    bool result;
    int32_t stored;
  };
  // 100 leaves nothing to scale, hence false, while 1000 is the largest percentage accepted; 1001
  // is refused below.
  for (const Case& c : {Case{"100", false, 100}, Case{"1000", true, 1000}}) {
    TModalDriver driver;
    driver.Then([&] {
      TScaleFontForm* f = FindOpenForm<TScaleFontForm>();
      ASSERT_NE(f, nullptr);
      f->ScaleEdt()->SetText(c.text);
      SimulateClick(f->DlgButtons()->Button(dbkOK), 3, 3);
    });
    int32_t percent = 0;
    EXPECT_EQ(ExecuteFontScalingDialog(percent), c.result) << c.text;
    EXPECT_EQ(GeneralOptions.FntScale, c.stored);
  }
  TScaleFontForm f(nullptr);
  EXPECT_EQ(f.ScaleEdt()->Value(), 1000);  // starts at the last one used
  f.ScaleEdt()->SetText("1001");
  TMessageBoxScript::Instance().Push(idOK);
  f.SetModalResult(mrOk);
  f.DlgButtonClick(&f);
  EXPECT_EQ(f.ModalResult(), mrNone);
  // The options are global, so the 1000 from this test is cleared again.
  GeneralOptions.FntScale = 0;
}

namespace {

// Pumps the messages waiting, so that focus changes reach the controls.
void Settle() {
  // Stops when no message is waiting, and after 20 at the latest, so that messages which keep
  // coming cannot hold up the test.
  for (int i = 0; i < 20 && Application->ProcessMessage(); ++i) {
  }
}

}  // namespace

// The position pictures take the focus like one-item lists: the dialog opens
// on the present kind's picture, entering another chooses its kind, and a
// caption's click focuses its picture.
TEST(DropCapDialog, PicturesTakeTheFocusAndEnteringOneChoosesItsKind) {
  TDropCapForm d(nullptr, TDropCapSettings{dcDropped, 3, 0, 0}, u"");
  d.Show();
  Settle();
  // The order matters: the array is indexed by the kind itself, as in pictures[dcInMargin].
  TPaintBox* pictures[3] = {d.Find<TPaintBox>("NonePos"), d.Find<TPaintBox>("DroppedPos"),
                            d.Find<TPaintBox>("MarginPos")};
  for (TPaintBox* p : pictures) {
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->CanFocus());
    EXPECT_EQ(p->Width(), d.ClientWidth() / 4);  // squares a quarter of the width wide
    EXPECT_EQ(p->Height(), p->Width());
  }
  EXPECT_EQ(d.ActiveControl(), pictures[dcDropped]);
  EXPECT_EQ(d.Settings.Position, dcDropped);  // opening changes nothing

  // The focus alone has to choose the kind; there is no click and no call of ChooseKind.
  pictures[dcInMargin]->SetFocus();
  Settle();
  EXPECT_EQ(d.Settings.Position, dcInMargin);
  EXPECT_TRUE(d.Find<TUpDownEdit>("LineEdt")->Enabled());

  SimulateClick(d.Find<TLabel>("NonePosLbl"), 2, 2);
  Settle();
  EXPECT_EQ(d.ActiveControl(), pictures[dcNone]);
  EXPECT_EQ(d.Settings.Position, dcNone);
  EXPECT_FALSE(d.Find<TUpDownEdit>("LineEdt")->Enabled());
  d.Hide();
}

// The focused picture shows it: its picture differs from the same kind's
// picture without the focus.
TEST(DropCapDialog, TheFocusedPictureShowsAFocusFrame) {
  TDropCapForm d(nullptr, TDropCapSettings{dcNone, 3, 0, 0}, u"");
  d.Show();
  Settle();
  TPaintBox* margin = d.Find<TPaintBox>("MarginPos");
  // The kind is chosen before the first picture is taken, so that the two pictures differ by the
  // focus alone.
  d.ChooseKind(dcInMargin);
  Settle();
  margin->Repaint();
  // A copy and not a reference, because the next Repaint draws the panel's image anew.
  const TBitmap unfocused = margin->BackImage();
  margin->SetFocus();
  Settle();
  margin->Repaint();
  // Without the focus the comparison below would say nothing, so the test stops here.
  ASSERT_TRUE(margin->Focused());
  const TBitmap& focused = margin->BackImage();
  int differing = 0;
  for (int32_t y = 0; y < focused.Height(); ++y)
    for (int32_t x = 0; x < focused.Width(); ++x) differing += focused.Pixel(x, y) != unfocused.Pixel(x, y);
  EXPECT_GT(differing, 0);
  d.Hide();
}
