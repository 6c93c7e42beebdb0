/*
 * Builds real base dialogs, popups, floating and command forms and checks their button rows, modal
 * results, help, clipboard forwarding and lifetime. A modal test queues its steps on the driver
 * first and calls ShowModal or ExecuteDialogClass last, because such a call returns only after a
 * queued step has closed the dialog. Tests that involve a service install a recording stub in
 * place of the global one and read its log afterwards. Services, interface metrics and screen
 * rectangles are shared by the whole process, so a test that changes them puts them back or clears
 * them itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedSeam.h"

namespace baseformstest {

namespace {

// A dialog that logs its decisions and refuses Cancel while told to.
class TTestDialog : public TStdDlgForm {
 public:
  // Rebuild follows the resize so that the button row is laid out for the 400 by 300 client area
  // that the expected rectangles are worked out from.
  explicit TTestDialog(TComponent* owner) : TStdDlgForm(owner) {
    SetClientSize(400, 300);
    DlgButtons()->Rebuild();
    Current = this;
  }
  ~TTestDialog() override { Current = nullptr; }
  // Lets a driver step reach a dialog that ExecuteDialogClass constructs out of the test's sight.
  // It holds one pointer, so two of these dialogs must not live at once: the second would replace
  // the first, and whichever dies first would null it.
  static inline TTestDialog* Current = nullptr;
  std::vector<std::string> Log;
  int RefuseCancel = 0;
  // The click is logged before the base class acts, so a refused Cancel is in the log too. The
  // refusal must come after the base call: it overwrites the modal result with mrNone, which keeps
  // the modal loop running. A sender that is no TDlgButton gives a null cast and is logged as
  // "other".
  void DlgButtonClick(TControl* sender) override {
    auto* b = dynamic_cast<TDlgButton*>(sender);
    Log.push_back(b ? "button " + std::to_string(b->Kind) : "other");
    TStdDlgForm::DlgButtonClick(sender);
    if (b && b->Kind == dbkCancel && RefuseCancel > 0) {
      --RefuseCancel;
      SetModalResult(mrNone);
    }
  }
};

TEST(DlgButtons, RowStandsAtTheBottomRight) {
  TTestDialog dlg(nullptr);
  TDlgButtons* row = dlg.DlgButtons();
  TDlgButton* ok = row->Button(dbkOK);
  TDlgButton* cancel = row->Button(dbkCancel);
  ASSERT_TRUE(ok && cancel);
  EXPECT_EQ(row->Button(dbkApply), nullptr);
  // With margins of 8, a button of 74 by 22 and a gap of 6, Cancel spans x 318 to 392 and y 270 to
  // 292, and OK spans x 238 to 312 on the same line.
  EXPECT_EQ(cancel->BoundsRect(), Rect(400 - 8 - 74, 300 - 8 - 22, 400 - 8, 300 - 8));
  EXPECT_EQ(ok->BoundsRect(), Rect(400 - 8 - 74 - 6 - 74, 300 - 8 - 22, 400 - 8 - 74 - 6, 300 - 8));
  EXPECT_TRUE(ok->Default());
  EXPECT_TRUE(cancel->Cancel);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(cancel->Caption(), "Cancel");
  EXPECT_EQ(cancel->ModalResult, mrCancel);

  // A new button set takes effect with Rebuild, which replaces the button objects, so ok and
  // cancel must not be used from there on. In the 500 wide dialog the three buttons start at 500 -
  // 8 - 222 - 12 = 258.
  row->Buttons = dbsOK | dbsApply | dbsCancel;
  dlg.SetClientSize(500, 200);
  row->Rebuild();
  EXPECT_EQ(row->Button(dbkApply)->Caption(), "Apply");
  EXPECT_EQ(row->Button(dbkApply)->ModalResult, mrOk);
  EXPECT_EQ(row->Button(dbkOK)->Left(), 500 - 8 - 3 * 74 - 2 * 6);
  EXPECT_EQ(row->Button(dbkCancel)->BoundsRect().Right, 500 - 8);
  int buttons = 0;
  // Counts through the dialog's owned components, which would also reveal an old button that the
  // row no longer knows but the dialog still owns.
  for (int i = 0; i < dlg.ComponentCount(); ++i) buttons += dynamic_cast<TDlgButton*>(dlg.Components(i)) != nullptr;
  EXPECT_EQ(buttons, 3);  // the old buttons are gone
}

TEST(DlgButtons, MetricsScaleWithTheInterfaceFont) {
  const int32_t saved = UiMetrics.UiFontHeight;
  // The font height is put back straight after construction, so the expectations hold only because
  // the row takes its sizes while the form is being constructed. At 26 they are twice the usual
  // 74, 22 and 6.
  UiMetrics.UiFontHeight = 26;
  TStdDlgForm dlg(nullptr);
  UiMetrics.UiFontHeight = saved;
  EXPECT_EQ(dlg.DlgButtons()->ButtonWidth, 148);
  EXPECT_EQ(dlg.DlgButtons()->ButtonHeight, 44);
  EXPECT_EQ(dlg.DlgButtons()->Spacing, 12);
  EXPECT_EQ(dlg.DlgButtons()->Button(dbkCancel)->Width(), 148);
}

TEST(DlgButtons, ADialogGrowsUntilNothingLiesUnderItsRowAndItsCaptionsFit) {
  // Insert Cells as its form data had it: the second choice under OK and
  // Cancel, a caption longer than its button.
  TStdDlgForm dlg(nullptr);
  // In 220 by 80 the row occupies y 50 to 72 and OK begins at x 220 - 8 - 74 - 6 - 74 = 58. The
  // second choice, at x 16 to 206 and y 40 to 59, therefore lies partly under the buttons, while
  // the small check box ends at x 34 and stays clear.
  dlg.SetClientSize(220, 80);
  TDlgButtons* row = dlg.DlgButtons();
  row->Rebuild();
  TDlgButton* ok = row->Button(dbkOK);
  auto* first = new TRadioButton(&dlg);
  first->SetParent(&dlg);
  first->SetBounds(16, 12, 190, 19);
  first->SetCaption("Shift cells &right");
  auto* second = new TRadioButton(&dlg);
  second->SetParent(&dlg);
  second->SetBounds(16, 40, 190, 19);
  second->SetCaption("Shift cells &down and a caption longer than the dialog is wide");
  // Beside the row, left of its buttons: it may stay there.
  auto* beside = new TCheckBox(&dlg);
  beside->SetParent(&dlg);
  beside->SetBounds(4, 60, 30, 19);
  dlg.FitToControls();
  EXPECT_TRUE(CaptionFits(*second));
  EXPECT_LE(second->Left() + second->Width(), dlg.ClientWidth());
  // The row moved down below the choices, to the bottom right.
  EXPECT_EQ(row->Button(dbkOK), ok) << "the same buttons, moved";
  EXPECT_GE(ok->Top(), second->Top() + second->Height() + row->Spacing);
  EXPECT_EQ(row->RowRect().Bottom, dlg.ClientHeight() - row->BottomMargin);
  EXPECT_EQ(row->RowRect().Right, dlg.ClientWidth() - row->RightMargin);
  EXPECT_EQ(beside->Top(), 60);
  // Shown again, nothing moves.
  const TRect before = ok->BoundsRect();
  const int32_t height = dlg.ClientHeight();
  dlg.FitToControls();
  EXPECT_EQ(ok->BoundsRect(), before);
  EXPECT_EQ(dlg.ClientHeight(), height);
}

// gtest constructs the fixture anew for each test, so no queued step carries over from one test to
// the next.
class StdDialogs : public ::testing::Test {
 protected:
  TModalDriver Driver;
};

// The first Close lowers RefuseCancel from 1 to 0 and is turned down, the second finds 0 and goes
// through. Both pass through DlgButtonClick, hence two log entries; 2 is the value of dbkCancel.
TEST_F(StdDialogs, CloseBoxRunsTheCancelHandlingWhichMayRefuse) {
  TTestDialog dlg(nullptr);
  dlg.RefuseCancel = 1;
  Driver.Then([&] { dlg.Close(); });  // refused: stays open
  Driver.Then([&] {
    EXPECT_TRUE(dlg.Visible());
    dlg.Close();  // asked again, accepted
  });
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
  EXPECT_EQ(dlg.Log, (std::vector<std::string>{"button 2", "button 2"}));
}

// Closing as a result of the click must not go through the close box's Cancel handling as well,
// which would add a second entry to the log.
TEST_F(StdDialogs, PressingCancelRunsItsHandlingOnce) {
  TTestDialog dlg(nullptr);
  Driver.Then([&] { SimulateClick(dlg.DlgButtons()->Button(dbkCancel), 3, 3); });
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
  EXPECT_EQ(dlg.Log, (std::vector<std::string>{"button 2"}));
  EXPECT_EQ(dlg.DlgButtons()->LastClicked, dbkCancel);
}

// With no Cancel button in the row there is no handler to run, so the log stays empty, yet the
// caller still gets mrCancel.
TEST_F(StdDialogs, WithoutCancelTheCloseBoxClosesWithoutHandling) {
  TTestDialog dlg(nullptr);
  dlg.DlgButtons()->Buttons = dbsOK;
  dlg.DlgButtons()->Rebuild();
  Driver.Then([&] { dlg.Close(); });
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
  EXPECT_TRUE(dlg.Log.empty());
}

// One dialog object is shown twice and its log runs on across both showings. The direct call
// passes the dialog itself as sender, so the button cast fails and the second entry reads "other",
// but the result is mrOk as for a button.
TEST_F(StdDialogs, ApplyClosesWithOkAndAnotherSenderClosesWithOk) {
  TTestDialog dlg(nullptr);
  dlg.DlgButtons()->Buttons = dbsOK | dbsApply | dbsCancel;
  dlg.DlgButtons()->Rebuild();
  Driver.Then([&] { SimulateClick(dlg.DlgButtons()->Button(dbkApply), 3, 3); });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_EQ(dlg.DlgButtons()->LastClicked, dbkApply);
  Driver.Then([&] { dlg.DlgButtonClick(&dlg); });  // a double click in a list, say
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_EQ(dlg.Log, (std::vector<std::string>{"button 1", "other"}));
}

// The dialog does not exist yet when a step is queued, so the steps capture nothing and read
// Current when they run. Enter reaches the default button OK and gives true; Esc and the close box
// both give false.
TEST_F(StdDialogs, ExecuteDialogClassTellsOkFromCancel) {
  Driver.Then([] { SimulateKey(TTestDialog::Current, VK_RETURN, 0, u'\r'); });
  EXPECT_TRUE(ExecuteDialogClass<TTestDialog>());
  Driver.Then([] { SimulateKey(TTestDialog::Current, VK_ESCAPE, 0, u'\x1b'); });
  EXPECT_FALSE(ExecuteDialogClass<TTestDialog>());
  Driver.Then([] { TTestDialog::Current->Close(); });
  EXPECT_FALSE(ExecuteDialogClass<TTestDialog>());
}

TEST_F(StdDialogs, ValidationStopsAtTheFirstBadEdit) {
  TTestDialog dlg(nullptr);
  auto* good = new TValEdit(&dlg);
  auto* bad = new TValEdit(&dlg);
  good->SetParent(&dlg);
  bad->SetParent(&dlg);
  good->SetSepDigits(0);
  bad->SetSepDigits(0);
  good->SetText("5");
  bad->SetText("five");
  // One scripted answer is enough: "5" passes without a box and "five" raises the single box
  // counted below. After SetBlank(true) the same edit no longer fails the check.
  TMessageBoxScript::Instance().Begin({1});
  EXPECT_FALSE(dlg.ValidateChildEdits());
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "The specified number is invalid.");
  bad->SetBlank(true);
  EXPECT_TRUE(dlg.ValidateChildEdits());
}

// Records the requested context ids in order, so a test can check both how often help was opened
// and for what.
struct TRecordingHelp : THelpService {
  std::vector<uint32_t> Shown;
  void ShowContextHelp(uint32_t id) override { Shown.push_back(id); }
};

TEST(FormEx, HelpOpensOnlyWithAContext) {
  TRecordingHelp help;
  // Declared after the stub, so it is destroyed before it and the stub outlives the seam.
  const TScopedSeam helpSeam(SetHelpService, GetHelpService, &help);
  TFormEx form(nullptr);
  EXPECT_FALSE(form.HasHelpButton());
  SendMessage(form.Handle(), WM_HELP);
  EXPECT_TRUE(help.Shown.empty());
  form.SetHelpContext(24000);
  EXPECT_TRUE(form.HasHelpButton());
  SendMessage(form.Handle(), WM_HELP);
  // Windows uses the low four bits of a WM_SYSCOMMAND code internally. The added 3 checks that the
  // form masks them off before it compares with SC_CONTEXTHELP.
  SendMessage(form.Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP | 3);
  EXPECT_EQ(help.Shown, (std::vector<uint32_t>{24000, 24000}));
}

// F1 in a dialog opens the help of the control's context, else the form's.
TEST(FormEx, F1OpensTheHelpOfTheControlsContext) {
  TRecordingHelp help;
  SetHelpService(&help);
  TFormEx form(nullptr);
  form.SetHelpContext(24000);
  // Both controls have the form as owner but live on the stack. Being declared after it, they are
  // destroyed before it.
  TCustomControl box(&form), special(&form);
  box.SetParent(&form);
  special.SetParent(&form);
  special.SetHelpContext(24010);
  SimulateKey(&box, VK_F1);
  SimulateKey(&special, VK_F1);
  // The global pointer is cleared while the local stub still exists, otherwise it would dangle
  // after the test.
  SetHelpService(nullptr);
  EXPECT_EQ(help.Shown, (std::vector<uint32_t>{24000, 24010}));
}

struct TRecordingMain : TMainWindowService {
  std::vector<uint32_t> Clipboard;
  std::vector<std::pair<TForm*, uint8_t>> Placed;
  TForm* GetMainForm() override { return nullptr; }
  void MarkUiDirty() override {}
  void PlaceFormAtBottom(TForm* f, uint8_t n) override { Placed.emplace_back(f, n); }
  // The clipboard codes from WM_CUT to WM_CLEAR are consecutive, so a range test covers cut, copy,
  // paste and clear. Result 1 is what SendMessage returns to the sender; WM_USER is outside the
  // range and leaves 0.
  void HandleClipboardMessage(TMessage& m) override {
    if (m.Msg >= WM_CUT && m.Msg <= WM_CLEAR) {
      Clipboard.push_back(m.Msg);
      m.Result = 1;
    }
  }
};

TEST(CommandForm, ClipboardMessagesBecomeCommands) {
  TRecordingMain main;
  const TScopedSeam mainSeam(SetMainWindowService, GetMainWindowService, &main);
  TCommandForm form(nullptr);
  EXPECT_EQ(SendMessage(form.Handle(), WM_COPY), 1);
  EXPECT_EQ(SendMessage(form.Handle(), WM_USER), 0);
  EXPECT_EQ(main.Clipboard, (std::vector<uint32_t>{WM_COPY}));
}

TEST(FloatingForm, IsPlacedOnceAndShown) {
  TRecordingMain main;
  const TScopedSeam mainSeam(SetMainWindowService, GetMainWindowService, &main);
  TFloatingNonModalForm form(nullptr);
  form.BottomOffset = 2;
  // Three calls with a Hide after the first must add up to one placement. The recorded 2 is
  // BottomOffset, passed through to the service.
  TFloatingNonModalForm::ShowFloating(&form, false);
  EXPECT_FALSE(form.Visible());
  form.Hide();
  TFloatingNonModalForm::ShowFloating(&form, true);
  EXPECT_TRUE(form.Visible());
  TFloatingNonModalForm::ShowFloating(&form, true);  // visible: not placed again
  ASSERT_EQ(main.Placed.size(), 1u);
  EXPECT_EQ(main.Placed[0].second, 2);
  EXPECT_TRUE(form.Placed);
}

TEST(PopupForm, FreesItselfWhenItLosesActivation) {
  struct TProbe : TPopupStayOnTopForm {
    using TPopupStayOnTopForm::TPopupStayOnTopForm;
    // The flag lives in the test because the popup is gone when the result is read. It must be set
    // before the popup can be freed, since the destructor writes through it without a check.
    bool* Freed = nullptr;
    ~TProbe() override { *Freed = true; }
  };
  for (bool cancelMode : {false, true}) {
    bool freed = false;
    auto* popup = new TProbe(nullptr);
    popup->Freed = &freed;
    popup->Show();
    EXPECT_TRUE(popup->StayOnTop());
    // Two ways of losing activation must both lead to the same deferred release; there is no
    // delete here because the popup frees itself.
    if (cancelMode)
      popup->CancelMode();
    else
      popup->OnDeactivate(popup);
    EXPECT_FALSE(freed);  // freed when the queue reaches it
    // Releasing through the message queue lets the popup's own handler finish before the object
    // goes. Handling one message is enough to run the destructor.
    Application->ProcessMessage();
    EXPECT_TRUE(freed);
  }
}

TEST(ScreenHelpers, AutoHideTaskbarKeepsOnePixelFree) {
  struct TCase {
    TTaskbarEdge Edge;
    // The four fields hold a position and a size, so Right and Bottom stand for width and height.
    // A left taskbar moves x from 0 to 1 and cuts the width to 999; a right one leaves x alone and
    // only cuts the width.
    TRect Expected;  // x, y, width, height
  };
  const TCase cases[] = {{TTaskbarEdge::tbeNone, {0, 0, 1000, 700}},
                         {TTaskbarEdge::tbeLeft, {1, 0, 999, 700}},
                         {TTaskbarEdge::tbeTop, {0, 1, 1000, 699}},
                         {TTaskbarEdge::tbeRight, {0, 0, 999, 700}},
                         {TTaskbarEdge::tbeBottom, {0, 0, 1000, 699}}};
  for (const TCase& c : cases) {
    SetAutoHideTaskbarEdgeForTest(c.Edge, true);
    // The helper changes these in place, so every case starts from fresh values.
    int32_t x = 0, y = 0, w = 1000, h = 700;
    KeepAutoHideTaskbarReachable(x, y, w, h);
    EXPECT_EQ((TRect{x, y, w, h}), c.Expected) << int(c.Edge);
  }
  SetAutoHideTaskbarEdgeForTest(TTaskbarEdge::tbeNone, false);

  // Must be a copy: ScreenMetrics() gives access to the shared object that the next lines change.
  const TScreenMetrics saved = ScreenMetrics();
  ScreenMetrics().MonitorRect = Rect(0, 0, 1920, 1080);
  ScreenMetrics().WorkArea = Rect(0, 0, 1920, 1040);
  EXPECT_EQ(GetMaxFormHeight(), 1000);
  ScreenMetrics() = saved;
}

}  // namespace

}  // namespace baseformstest
