#include "ui/dialogs/font/DropCapDialog.h"

#include <gtest/gtest.h>

#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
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
  EXPECT_EQ(d.Find<TUpDownEdit>("LineEdt")->Value(), 4);
  EXPECT_EQ(d.Find<TComboBox>("FntBx")->ItemIndex(), 0);  // "(current font)"
  EXPECT_TRUE(d.FontName().empty());

  TDropCapSettings mixed{dcDropped, dcUnchangedByte, 100, 77};
  TModalDriver driver;
  driver.Then([&] {
    TDropCapForm* f = TDropCapForm::Running();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Find<TUpDownEdit>("LineEdt")->Text().empty());
    f->Find<TUpDownEdit>("DistEdt")->SetText("0.5");
    SimulateClick(f->DlgButtons()->Button(dbkOK), 3, 3);
  });
  std::u16string font = u"No Such Font";
  ASSERT_TRUE(ExecuteDropCapDialog(mixed, font));
  EXPECT_EQ(mixed.Lines, dcUnchangedByte);
  EXPECT_EQ(mixed.Distance, 283);
  EXPECT_EQ(mixed.Height, 77);  // handed back unchanged
  EXPECT_TRUE(font.empty());    // a name not in the list: nothing chosen
}

TEST(DropCapDialog, LinesOutOfRangeAreRefused) {
  TDropCapForm d(nullptr, TDropCapSettings{dcInMargin, 3, 0, 0}, u"");
  d.Find<TUpDownEdit>("LineEdt")->SetText("11");
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrNone);
  EXPECT_EQ(d.Settings.Lines, 3);
}

TEST(FontScalingDialog, OneHundredPercentChangesNothing) {
  GeneralOptions.FntScale = 150;
  struct Case {
    const char* text;
    bool result;
    int32_t stored;
  };
  for (const Case& c : {Case{"100", false, 100}, Case{"1000", true, 1000}}) {
    TModalDriver driver;
    driver.Then([&] {
      TScaleFontForm* f = TScaleFontForm::Running();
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
  GeneralOptions.FntScale = 0;
}
