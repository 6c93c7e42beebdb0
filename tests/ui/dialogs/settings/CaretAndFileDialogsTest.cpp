// The Text Cursor Options, Plain Text Files and system folder dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/controls/ColorPal.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "ui/dialogs/settings/CaretOptionsDialog.h"
#include "ui/dialogs/settings/PlainTextFilesDialog.h"
#include "ui/dialogs/settings/SystemFolderDialog.h"

namespace caretandfiledialogstest {

namespace {

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Queues drive and then blocks in show until the dialog closes. The result is not touched
// afterwards, so drive itself must press a button that ends the dialog, or the modal loop keeps
// running.
template <class TFormClass>
bool RunDialog(const std::function<bool()>& show, const std::function<void(TFormClass&)>& drive) {
  TModalDriver driver;
  driver.Then([&] {
    TFormClass* form = FindOpenForm<TFormClass>();
    ASSERT_NE(form, nullptr);
    drive(*form);
  });
  const bool ok = show();
  EXPECT_TRUE(driver.Done());
  return ok;
}

bool RunCaret(TCaretOptions& caret, const std::function<void(TCaretOptForm2&)>& drive) {
  return RunDialog<TCaretOptForm2>([&] { return ShowCaretOptionsDialog(caret); }, drive);
}

// OnChange is called without a check, so the box must belong to a form that has set a handler.
void Choose(TColorPalComboBox* box, TColor color) {
  box->SetSelectedColor(color);
  box->OnChange(box);
}

TEST(CaretOptionsDialog, TheIndicatorBoxDisablesItsPartsButKeepsThem) {
  TCaretOptions caret;
  caret.Flags = 1 | 4;  // indicator, circle
  caret.IndicatorSize = 6;
  caret.IndicatorColor = 0x123456;
  ASSERT_TRUE(RunCaret(caret, [](TCaretOptForm2& f) {
    for (const char* name : {"CircleBtn", "SizeBar", "IndColorCmbBx"}) EXPECT_TRUE(f.Control(name)->Enabled()) << name;
    SimulateClick(f.Control("IndicatorChkBx"), 3, 3);
    for (const char* name : {"TriangleBtn", "CircleBtn", "SizeBar", "IndColorCmbBx"})
      EXPECT_FALSE(f.Control(name)->Enabled()) << name;
    Press(f, dbkOK);
  }));
  // Clearing the indicator bit from 1 | 4 leaves 4. Disabling the shape buttons must not reset the
  // shape.
  EXPECT_EQ(caret.Flags, 4) << "the shape stays a circle";
  EXPECT_EQ(caret.IndicatorSize, 6);
  EXPECT_EQ(caret.IndicatorColor, 0x123456u);
}

TEST(CaretOptionsDialog, WhiteCursorsAreStoredAsBlackAndTheIndicatorKeepsWhite) {
  TCaretOptions caret;
  caret.Flags = 1;
  ASSERT_TRUE(RunCaret(caret, [](TCaretOptForm2& f) {
    Choose(f.Find<TColorPalComboBox>("InsColorCmbBx"), 0xFFFFFF);
    Choose(f.Find<TColorPalComboBox>("OvrColorCmbBx"), 0xFFFFFF);
    Choose(f.Find<TColorPalComboBox>("IndColorCmbBx"), 0xFFFFFF);
    Press(f, dbkOK);
  }));
  EXPECT_EQ(caret.Color, 0u);
  EXPECT_EQ(caret.OvertypeColor, 0u);
  EXPECT_EQ(caret.IndicatorColor, 0xFFFFFFu);
}

TEST(CaretOptionsDialog, RestoreDefaultIsEnabledOnlyWhileTheRecordDiffers) {
  TCaretOptions caret;
  caret.Width = 7;
  EXPECT_FALSE(RunCaret(caret, [](TCaretOptForm2& f) {
    TControl* restore = f.Control("DefaultBtn");
    EXPECT_TRUE(restore->Enabled());
    SimulateClick(restore, 3, 3);
    EXPECT_FALSE(restore->Enabled());
    EXPECT_TRUE(SameCaretOptions(f.Caret, DefaultCaretOptions()));
    auto* width = f.Find<TComboBox>("OvrWidthCmbBx");
    EXPECT_EQ(width->ItemIndex(), 5);
    EXPECT_EQ(width->Items().Strings(0), "Auto");
    // Any value other than the default enables the button again; the form compares on each change
    // rather than remembering that it was clicked.
    width->SetItemIndex(20);
    width->OnChange(width);
    EXPECT_TRUE(restore->Enabled());
    Press(f, dbkCancel);
  }));
  // The form edits its own record, f.Caret. Restoring the defaults changed that one, and without
  // OK it is not copied back.
  EXPECT_EQ(caret.Width, 7) << "Cancel keeps the record";
  // The default record is the settings' defaults.
  EXPECT_TRUE(SameCaretOptions(DefaultCaretOptions(), UnpackCaretOptions(0x01050002, 0, 0x0000FF, 0x00FF00)));
}

TEST(CaretOptionsDialog, ThePreviewBlinksAtTheSystemRateOrEvery500Ms) {
  EXPECT_EQ(CaretPreviewBlinkInterval(0), 500u);
  EXPECT_EQ(CaretPreviewBlinkInterval(265), 265u);
  TCaretOptions caret;
  RunCaret(caret, [](TCaretOptForm2& f) {
    const bool on = f.BlinkOn();
    // The timer message is handed straight to WndProc, so the test needs no waiting. One tick must
    // flip the state, whichever it was at the start.
    TMessage tick{WM_TIMER, 1, 0, 0};
    f.WndProc(tick);
    EXPECT_NE(f.BlinkOn(), on);
    Press(f, dbkCancel);
  });
}

TEST(CaretOptionsDialog, TheRecordTravelsThroughTheEditOptions) {
  TEditOptions edit;
  TCaretOptions caret;
  // The numbers differ from one another, and so do the colors, so two fields swapped on the way
  // through TEditOptions would show up.
  caret.Flags = 5;
  caret.Width = 3;
  caret.OvertypeWidth = 20;
  caret.IndicatorSize = 9;
  caret.Color = 0x0000AA;
  caret.OvertypeColor = 0x00BB00;
  caret.IndicatorColor = 0xCC0000;
  SetCaretOptions(edit, caret);
  EXPECT_TRUE(SameCaretOptions(CaretOptionsOf(edit), caret));
}

bool RunTxt(int32_t& encoding, int32_t& lineEnd, const std::function<void(TTxtSettingsForm&)>& drive) {
  return RunDialog<TTxtSettingsForm>([&] { return ShowPlainTextFilesDialog(encoding, lineEnd); }, drive);
}

TEST(PlainTextFilesDialog, TheFileConversionChoiceAndTheFixedOptions) {
  // An encoding of -1 means that the File Conversion dialog asks each time; otherwise it is an
  // index into the list. Both variables go in and come out by reference, so each run below starts
  // from the previous result.
  int32_t encoding = -1, lineEnd = 2;
  ASSERT_TRUE(RunTxt(encoding, lineEnd, [](TTxtSettingsForm& f) {
    EXPECT_TRUE(f.AskButton()->Checked());
    EXPECT_FALSE(f.Encodings()->Enabled());
    EXPECT_FALSE(f.LineEnds()->Enabled());
    EXPECT_EQ(f.Encodings()->Items().Strings(f.Encodings()->ItemIndex()), "UTF-8 (with BOM)");
    EXPECT_EQ(f.Encodings()->Count(), 12);
    EXPECT_EQ(f.LineEnds()->Count(), 4);
    EXPECT_EQ(f.LineEnds()->Items().Strings(2), "LF only");
    SimulateClick(f.AlwaysButton(), 3, 3);
    EXPECT_TRUE(f.Encodings()->Enabled());
    Press(f, dbkOK);
  }));
  // The list had UTF-8 with BOM selected even while disabled, so switching to the fixed options
  // stores its index 1 without a further choice.
  EXPECT_EQ(encoding, 1);
  EXPECT_EQ(lineEnd, 2);

  // Back to the File Conversion dialog: the line ends stay as they were.
  ASSERT_TRUE(RunTxt(encoding, lineEnd, [](TTxtSettingsForm& f) {
    EXPECT_EQ(f.Encodings()->ItemIndex(), 1);
    // Changed while the list is enabled, then discarded: with the ask button chosen, OK stores -1
    // for the encoding and leaves lineEnd at 2.
    f.LineEnds()->SetItemIndex(0);
    SimulateClick(f.AskButton(), 3, 3);
    Press(f, dbkOK);
  }));
  EXPECT_EQ(encoding, -1);
  EXPECT_EQ(lineEnd, 2);

  encoding = 6;
  EXPECT_FALSE(RunTxt(encoding, lineEnd, [](TTxtSettingsForm& f) {
    f.Encodings()->SetItemIndex(0);
    f.LineEnds()->SetItemIndex(3);
    Press(f, dbkCancel);
  }));
  EXPECT_EQ(encoding, 6);
  EXPECT_EQ(lineEnd, 2);
}

TEST(SystemFolderDialog, IgnoreDisablesOverwriteAndCancelKeepsTheAction) {
  int32_t action = 2;
  bool overwrite = true;
  // Both runs share action and overwrite, so the second one opens with the action 0 that the first
  // one stored.
  auto run = [&](const std::function<void(TChangeSysFolderForm&)>& drive) {
    return RunDialog<TChangeSysFolderForm>(
        [&] { return AskSystemFolderMove(action, overwrite, "Changing User Folder"); }, drive);
  };
  ASSERT_TRUE(run([](TChangeSysFolderForm& f) {
    EXPECT_EQ(f.Caption(), "Changing User Folder");
    EXPECT_TRUE(f.ActionButton(2)->Checked());
    EXPECT_TRUE(f.Overwrite()->Enabled());
    SimulateClick(f.ActionButton(0), 3, 3);
    EXPECT_FALSE(f.Overwrite()->Enabled());
    Press(f, dbkOK);
  }));
  EXPECT_EQ(action, 0);
  // Action 0 disables the box but does not untick it, so true is stored and is there again when
  // another action is chosen.
  EXPECT_TRUE(overwrite) << "the box's last state";

  EXPECT_FALSE(run([](TChangeSysFolderForm& f) {
    SimulateClick(f.ActionButton(1), 3, 3);
    SimulateClick(f.Overwrite(), 3, 3);
    Press(f, dbkCancel);
  }));
  EXPECT_EQ(action, 0);
  EXPECT_TRUE(overwrite);
}

}  // namespace

}  // namespace caretandfiledialogstest
