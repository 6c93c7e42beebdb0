// The view dialogs: the Zoom dialog's preview and Cancel, its choices in
// the view modes and the refused percentage; the Spotlight Settings flag
// word, first use and least height; the document list's sizes, items and
// Cancel.
#include <gtest/gtest.h>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/ModalDriver.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/ZoomCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/viewforms/DocListForm.h"
#include "ui/commands/viewforms/SpotlightForm.h"
#include "ui/commands/viewforms/ZoomForm.h"

namespace {

// Message boxes answered by script for the scope.
struct TBoxes {
  // The script lives in one shared instance, so keep a single TBoxes alive at a time: the end of
  // an inner one would end the outer one's script as well.
  explicit TBoxes(std::deque<int32_t> answers) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  ~TBoxes() { TMessageBoxScript::Instance().End(); }
  const std::vector<TShownMessage>& Shown() const { return TMessageBoxScript::Instance().Shown(); }
};

// Gives each test one open, active document with the zoom commands registered, and Run to work the
// modal dialog from inside.
class ZoomDialog : public TDocWindowTest {
 protected:
  // The base fixture comes first because Open needs it, and old command state is cleared before
  // the families and the zoom commands are put in. TearDown undoes these steps in reverse.
  void SetUp() override {
    TDocWindowTest::SetUp();
    ResetCommandState();
    InstallCommandFamilies();
    RegisterZoomCommands();
    TDoc& doc = Open("Alpha beta gamma.");
    // ShowZoomDialog takes no document, so the one under test has to be the active one.
    SetActiveDoc(&doc);
  }
  // The active document is cleared before the base fixture tears its windows down, so no command
  // state points at a document that is going away.
  void TearDown() override {
    SetActiveDoc(nullptr);
    UnregisterZoomCommands();
    UninstallCommandFamilies();
    ResetCommandState();
    TDocWindowTest::TearDown();
  }
  // Runs the dialog with the steps inside it; the dialog's result.
  bool Run(const std::function<void(TZoomForm&)>& steps) {
    // The steps are queued before the dialog opens, because ShowZoomDialog returns only once the
    // dialog has closed.
    TModalDriver driver;
    driver.Then([&] {
      TZoomForm* form = FindOpenForm<TZoomForm>();
      // A failed ASSERT leaves only this lambda, not the test that called Run.
      ASSERT_NE(form, nullptr);
      steps(*form);
      // Without a result the modal loop would go on for ever, so steps that set none end as
      // Cancel, while a result they did set, such as mrOk, is kept.
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    return ShowZoomDialog();
  }
};

// Neither Run sets a result in its steps, so both dialogs end as Cancel and must put back the
// percentage and the fit kind, whichever of the two was in force before.
TEST_F(ZoomDialog, EachChoiceShowsAtOnceAndCancelPutsZoomAndFitBack) {
  TDoc& doc = Doc->Doc();
  DocView(doc).SetZoom(130);
  DocView(doc).FitMode = zfNone;
  int32_t previewed = 0;
  EXPECT_FALSE(Run([&](TZoomForm& form) {
    form.Choice(3)->SetChecked(true);
    form.Choice(3)->Click();  // Page width
    EXPECT_EQ(DocView(doc).FitMode, zfPageWidth);
    // The percentage of a fit comes from the page and the window, so it is kept for comparison
    // instead of being checked against a fixed number.
    previewed = DocZoom(doc).Zoom;
    EXPECT_TRUE(form.Choice(3)->Checked());
    EXPECT_EQ(form.Edt()->Value(), DocZoom(doc).Zoom);
    form.Choice(0)->Click();  // 200 %
    // A fixed percentage has to end the fit as well, or the zoom would still count as page width.
    EXPECT_EQ(DocView(doc).FitMode, zfNone);
    EXPECT_EQ(DocZoom(doc).Zoom, 200);
    EXPECT_FALSE(form.Choice(3)->Checked());
  }));
  // Shows that the page width preview really moved the zoom off its starting value.
  EXPECT_NE(previewed, 130);
  EXPECT_EQ(DocZoom(doc).Zoom, 130);
  EXPECT_EQ(DocView(doc).FitMode, zfNone);
  // A fit kind comes back as the fit kind.
  DocView(doc).SetZoomMode(zfWholePage);
  const int32_t whole = DocZoom(doc).Zoom;
  EXPECT_FALSE(Run([&](TZoomForm& form) { form.Choice(1)->Click(); }));
  // Both values are compared: with the right percentage but zfNone, the document would look the
  // same yet no longer be fitted to the whole page.
  EXPECT_EQ(DocView(doc).FitMode, zfWholePage);
  EXPECT_EQ(DocZoom(doc).Zoom, whole);
}

// The starting 150 belongs to no button, so the edit box alone shows it. The same open dialog then
// gets a refused value and a good one, which shows that a refusal does not spoil the later OK.
TEST_F(ZoomDialog, APercentageOfNoButtonChecksNoneAndFivePercentKeepsTheDialogOpen) {
  TDoc& doc = Doc->Doc();
  DocView(doc).SetZoom(150);
  DocView(doc).FitMode = zfNone;
  EXPECT_TRUE(Run([&](TZoomForm& form) {
    for (int i = 0; i < TZoomForm::kChoices; ++i) EXPECT_FALSE(form.Choice(i)->Checked()) << i;
    EXPECT_EQ(form.Edt()->Value(), 150);
    // One answer is enough: the refused 5 brings up the message, and 75 is taken without one.
    TBoxes boxes({1});
    form.Edt()->SetText("5");
    form.DlgButtonClick(nullptr);
    EXPECT_EQ(form.ModalResult(), mrNone);
    form.Edt()->SetText("75");
    form.DlgButtonClick(nullptr);
    EXPECT_EQ(form.ModalResult(), mrOk);
  }));
  EXPECT_EQ(DocZoom(doc).Zoom, 75);
}

// Each row gives the expected state of the choices by index. Page width, index 3, is off in both
// draft views; index 4 stays on in vmDraft but goes off in vmDraftWrapped; the first three are on
// in all three modes.
TEST_F(ZoomDialog, TheDraftViewsOfferOnlyWhatTheyCanShow) {
  struct TCase {
    uint8_t Mode;
    bool Enabled[TZoomForm::kChoices];
  };
  const TCase cases[] = {
      {vmPrintLayout, {true, true, true, true, true, true, true}},
      {vmDraft, {true, true, true, false, true, false, false}},
      {vmDraftWrapped, {true, true, true, false, false, false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    DocView(Doc->Doc()).ViewMode = c.Mode;
    // The mode is set before the form is built, and a new form is made for each mode, because the
    // test reads the states the constructor leaves without showing the dialog.
    TZoomForm form(nullptr, Doc->Doc());
    for (int i = 0; i < TZoomForm::kChoices; ++i) EXPECT_EQ(form.Choice(i)->Enabled(), c.Enabled[i]) << i;
  }
  DocView(Doc->Doc()).ViewMode = vmPrintLayout;
}

// ---------------------------------------------------------------- Spotlight

class SpotlightSettings : public testing::Test {
 protected:
  // The dialog can write to the global ViewOptions, so each test gives back the values it found.
  void SetUp() override { Saved = ViewOptions; }
  void TearDown() override { ViewOptions = Saved; }
  TViewOptions Saved;
};

// The cases rest on these bits: 0x01 blur, 0x02 to 0x10 one bit for each dimming strength, 0x20
// paragraph instead of line, 0x40 centred, 0x100 hidden cursor. For "heavy", 0x49 loses its
// strength bit 0x08 and gets 0x10 for index 3, which makes 0x51.
TEST_F(SpotlightSettings, ControlChangesSetTheirBits) {
  struct TCase {
    const char* Name;
    uint32_t Before;
    // Changes the control and returns it through the comma operator, so that it can be handed to
    // ControlChange as the sender.
    std::function<TControl*(TSpotlightForm&)> Change;
    uint32_t After;
  };
  const std::vector<TCase> cases = {
      {"heavy", 0x49, [](TSpotlightForm& f) { return f.DimBox2->SetItemIndex(3), f.DimBox2; }, 0x51},
      {"light", 0x49, [](TSpotlightForm& f) { return f.DimBox2->SetItemIndex(0), f.DimBox2; }, 0x43},
      {"dimming off", 0x5F, [](TSpotlightForm& f) { return f.DimBox->SetChecked(false), f.DimBox; }, 0x41},
      {"dimming on", 0x41,
       [](TSpotlightForm& f) { return f.DimBox2->SetItemIndex(1), f.DimBox->SetChecked(true), f.DimBox; }, 0x45},
      {"paragraph", 0x49, [](TSpotlightForm& f) { return f.ParBtn->SetChecked(true), f.ParBtn; }, 0x69},
      {"line", 0x69, [](TSpotlightForm& f) { return f.LineBtn->SetChecked(true), f.LineBtn; }, 0x49},
      {"no blur", 0x49, [](TSpotlightForm& f) { return f.BlurBox->SetChecked(false), f.BlurBox; }, 0x48},
      {"not centred", 0x49, [](TSpotlightForm& f) { return f.CenterBox->SetChecked(false), f.CenterBox; }, 0x09},
      {"hide cursor", 0x49, [](TSpotlightForm& f) { return f.CursorBox->SetChecked(true), f.CursorBox; }, 0x149},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new form for each case starts from Before, so no case builds on the flags of the one
    // before it.
    TSpotlightForm form(nullptr, c.Before, 0);
    form.ControlChange(c.Change(form));
    EXPECT_EQ(form.Flags(), c.After);
  }
}

TEST_F(SpotlightSettings, TheLeastHeightIsSwitchedAndARefusedValueChangesNothing) {
  TSpotlightForm form(nullptr, 0x49, 0);
  // A height of 0 stands for no least height, so the box starts unchecked and its edit box
  // disabled.
  EXPECT_FALSE(form.HBox->Checked());
  EXPECT_FALSE(form.HEdit->Enabled());
  form.HBox->SetChecked(true);
  form.ControlChange(form.HBox);
  EXPECT_GE(form.MinHeight(), 72);
  EXPECT_TRUE(form.HEdit->Enabled());
  form.HEdit->SetText("40");
  form.ControlChange(form.HEdit);
  EXPECT_EQ(form.MinHeight(), 40);
  // 10 is below the least height of 16: refused, and OK stays open.
  form.HEdit->SetText("10");
  form.ControlChange(form.HEdit);
  // The refused 10 leaves the last good height, 40, in force.
  EXPECT_EQ(form.MinHeight(), 40);
  TBoxes boxes({1});
  form.DlgButtonClick(nullptr);
  EXPECT_EQ(form.ModalResult(), mrNone);
  form.HBox->SetChecked(false);
  form.ControlChange(form.HBox);
  // Switching off gives 0 even though the edit box still holds the refused text.
  EXPECT_EQ(form.MinHeight(), 0);
}

// 0xC9 is 0x49 with the first-use bit 0x80. Cancel must drop that bit, both in the caller's flags
// and in ViewOptions, while the blur change made in the dialog is lost.
TEST_F(SpotlightSettings, TheFirstUseIsAnnouncedOnceAndForgottenEvenOnCancel) {
  ViewOptions.Spotlight = 0xC9;
  ViewOptions.SpotlightH = 72;
  uint32_t flags = ViewOptions.Spotlight;
  int32_t height = ViewOptions.SpotlightH;
  TBoxes boxes({1});
  TModalDriver driver;
  int32_t shown = -1;
  driver.Then([&] {
    TSpotlightForm* form = TSpotlightForm::Running();
    ASSERT_NE(form, nullptr);
    form->FormActivate();
    // Counted while the dialog is still open, so a message that came only after closing would not
    // pass.
    shown = static_cast<int32_t>(boxes.Shown().size());
    // The choice is given up.
    form->ControlChange((form->BlurBox->SetChecked(false), form->BlurBox));
    form->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(ShowSpotlightSettings(flags, height));
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(boxes.Shown().empty());
  EXPECT_NE(boxes.Shown()[0].Text.find("first time"), std::string::npos);
  // Had the blur change been kept, this would be 0x48.
  EXPECT_EQ(flags, 0x49u);
  EXPECT_EQ(ViewOptions.Spotlight, 0x49u);
  EXPECT_EQ(height, 72);
  // Without the bit nothing is said.
  TSpotlightForm again(nullptr, flags, height);
  again.FormActivate();
  // The same script is still running, so a second announcement would raise the count to 2.
  EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(SpotlightSettings, ThePreviewDimsAroundTheSpotlightAndTheCursorBlinksUnlessHidden) {
  // The program's value differs from the 0x59 given to the form, so a preview that left its own
  // flags behind would show up in the checks further down.
  ViewOptions.Spotlight = 0x49;
  const TViewOptions before = ViewOptions;
  TSpotlightForm form(nullptr, 0x59, 0);  // heavy dimming, blur, line
  const int32_t renders = form.PreviewRenders();
  // White stays only in the spotlight: the page's top rows (the previous
  // paragraph) are greyed, while a row further down keeps its white.
  auto whiteIn = [&form](int32_t top, int32_t bottom) {
    const TBitmap& picture = form.PreviewImg->Picture();
    int32_t white = 0;
    for (int32_t y = top; y < bottom && y < picture.Height(); ++y)
      for (int32_t x = 8; x < picture.Width() - 8; ++x)
        if (picture.Pixel(x, y) == clWhite) ++white;
    return white;
  };
  // The scan leaves out 8 pixels on each side; in a picture 16 wide or less it would look at
  // nothing, and the zero count below would pass without meaning.
  ASSERT_GT(form.PreviewImg->Picture().Width(), 20);
  EXPECT_EQ(whiteIn(8, 20), 0);
  EXPECT_GT(whiteIn(20, form.PreviewImg->Height() - 8), 0);
  // Without dimming or blur the whole page is white around the text.
  TSpotlightForm plain(nullptr, 0x40, 0);
  const TBitmap& open = plain.PreviewImg->Picture();
  int32_t white = 0;
  // Row 8 is the first row of the band that held no white in the dimmed picture.
  for (int32_t x = 8; x < open.Width() - 8; ++x)
    if (open.Pixel(x, 8) == clWhite) ++white;
  EXPECT_GT(white, 0);
  // Each tick switches the caret and draws the picture once more: the first tick hides it, the
  // second brings it back.
  form.TimerTick();
  EXPECT_EQ(form.CaretText(), "");
  EXPECT_EQ(form.PreviewRenders(), renders + 1);
  form.TimerTick();
  EXPECT_EQ(form.CaretText(), "|");
  // The program's own settings are untouched by the preview.
  EXPECT_EQ(ViewOptions.Spotlight, before.Spotlight);
  EXPECT_EQ(ViewOptions.Flags, before.Flags);
  // A hidden cursor neither shows nor blinks.
  form.ControlChange((form.CursorBox->SetChecked(true), form.CursorBox));
  // Read after the change, which may itself draw the preview, so only the ticks are measured; two
  // of them cover both halves of a blink.
  const int32_t hidden = form.PreviewRenders();
  form.TimerTick();
  form.TimerTick();
  EXPECT_EQ(form.PreviewRenders(), hidden);
}

// ---------------------------------------------------------------- document list

TEST(DocListSizes, WidthAndRowsStayInTheirLimits) {
  // 100 + 24 is raised to the least width 300, 500 + 24 fits as it is, and 5000 is cut to 800,
  // four fifths of the 1000 given.
  EXPECT_EQ(DocListWidth(100, 24, 300, 1000), 300);
  EXPECT_EQ(DocListWidth(500, 24, 300, 1000), 524);
  EXPECT_EQ(DocListWidth(5000, 24, 300, 1000), 800);
  // Two items still get 15 rows, 30 items get their 30, and 100 items stop at 37 rows, which at 16
  // each take 592 of the 900.
  EXPECT_EQ(DocListRows(2, 16, 900), 15);
  EXPECT_EQ(DocListRows(30, 16, 900), 30);
  EXPECT_EQ(DocListRows(100, 16, 900), 37);
}

// Lets a test say which documents count as open.
class TDocsService : public NullOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return Open; }
  std::vector<TDoc*> Open;
};

class DocList : public TDocWindowTest {};

TEST_F(DocList, TheOtherDocumentsAreListedWithLongPathsShortenedInTheMiddleAndCancelGivesNone) {
  TDocsService docs;
  // docs is declared before the seam and so outlives it; the service in use never points at a
  // destroyed object.
  TScopedSeam<TOpenDocumentsService> seam{SetOpenDocumentsService, GetOpenDocumentsService, &docs};
  TDoc& a = Open("One.");
  TDoc& b = OpenInto("Two.", 300, 200, Doc2, Form2);
  // The forty folders make a path of 371 characters with the file name, too long for the list to
  // show whole.
  std::string deep = "/home/user";
  for (int i = 0; i < 40; ++i) deep += "/folder" + std::to_string(i);
  DocFiles(a).FilePath = deep + "/letter.rtf";
  DocFiles(b).FilePath = "/home/user/b.rtf";
  docs.Open = {&a, &b};
  SetActiveDoc(&a);
  {
    // b is the document to leave out, so of the two open ones only a is listed. This form is gone
    // at the end of the block, before FindOpenForm looks for the modal one.
    TDocListForm form(nullptr, "Activate Window", &b, 35000);
    ASSERT_EQ(form.LstBx()->Count(), 1);
    const std::string item = form.LstBx()->Items()[0];
    EXPECT_TRUE(item.starts_with("/home")) << item;
    EXPECT_TRUE(item.ends_with("/letter.rtf")) << item;
    EXPECT_NE(item.find("..."), std::string::npos) << item;
    EXPECT_LT(item.size(), DocFiles(a).FilePath.size());
    // The choice leads back to the document itself, although the row shows only a shortened path.
    EXPECT_EQ(form.Selected(), &a);
  }
  TModalDriver driver;
  driver.Then([] {
    TDocListForm* form = FindOpenForm<TDocListForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LstBx()->Count(), 2);
    // With a row selected, the null result below can come only from Cancel and not from an empty
    // selection.
    form->LstBx()->SetItemIndex(1);
    form->SetModalResult(mrCancel);
  });
  EXPECT_EQ(ChooseOtherDocument("Activate Window", nullptr, 35000), nullptr);
  SetActiveDoc(nullptr);
}

}  // namespace
