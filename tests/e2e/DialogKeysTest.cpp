// The keys a user presses by habit in the program's boxes, through the
// windowing system's path to the control that has the keyboard: Alt with
// a button's letter answers a message box, also one whose buttons have
// captions of their own; Escape leaves a dialog as its Cancel button does;
// a letter two controls mark moves the keyboard between them; a caption's
// letter picks the picture it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/personalize/Personalize.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/page/ColumnsDialog.h"
#include "ui/proofing/ManualHyphenation.h"
#include "ui/commands/mainwindow/MainForm.h"

namespace dialogkeystest {

namespace {

std::vector<std::string> ButtonCaptions(const TMessageDlgForm& box) {
  std::vector<std::string> captions;
  for (TButton* b : box.ButtonRow()) captions.push_back(b->Caption());
  return captions;
}

}  // namespace

// The first run's offer has its own Yes and No captions; Alt+N declines
// it as the No button would: no wizard, and the notice that says where to
// find it later, which Enter closes.
TEST(DialogKeys, AltWithTheLetterOfAMessageBoxButtonAnswersWithIt) {
  TTempFolders tmp;
  TKdrRunOptions options;
  options.OfferPersonalization = true;
  options.StartupAnswers = {idNo, idOK};
  EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
    // The boxes show as the user sees them.
    TMessageBoxScript::Instance().End();
    std::vector<std::string> offer;
    std::string notice;
    TModalDriver driver;
    // Each box is brought to the front as the window manager would (the
    // test platform lacks one), then answered with its keys; the notice's
    // step is queued once the offer's answer is given.
    const auto notify = [&] {
      TMessageDlgForm* box = FindOpenForm<TMessageDlgForm>();
      ASSERT_NE(box, nullptr);
      notice = box->TextLabel() ? box->TextLabel()->Caption() : "";
      box->BringToFront();
      kdr.Idle();
      EXPECT_TRUE(SimulateSystemKey(VK_RETURN, 0, u"\r"));
    };
    driver.Then([&] {
      TMessageDlgForm* box = FindOpenForm<TMessageDlgForm>();
      ASSERT_NE(box, nullptr);
      offer = ButtonCaptions(*box);
      box->BringToFront();
      kdr.Idle();
      ASSERT_EQ(GetParentForm(FocusedControl()), box);
      EXPECT_TRUE(SimulateSystemKey('N', ssAlt, u"n"));
      EXPECT_EQ(box->ModalResult(), idNo) << "Alt+N did not answer";
      // Answered by hand when the key did not, so that the run goes on.
      if (box->ModalResult() == mrNone) box->SetModalResult(idNo);
      driver.Then(notify);
    });
    GeneralOptions.Flags |= 1u << 2;
    kdr.Main().OfferQuickPersonalization();
    kdr.Idle();
    TMessageBoxScript::Instance().Begin();
    EXPECT_TRUE(driver.Done()) << "the offer and the notice after it";
    EXPECT_EQ(offer, (std::vector<std::string>{"&Yes, let's do it right now", "&No, I will do it later"}));
    EXPECT_EQ(FindOpenForm<TPersonalizeForm2>(), nullptr) << "Alt+N started the wizard";
    EXPECT_NE(notice.find(EscapeMenuCaption(Txt(txtQpLater)).substr(0, 12)), std::string::npos)
        << "the notice: " << notice;
  }));
}

// Escape in the Footnote & Endnote dialog, after changes, closes it as
// Cancel: no note, the document on disk as it was; the manual
// hyphenation question is left the same way.
TEST(DialogKeys, EscapeLeavesADialogAsItsCancelButtonDoes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.rtf");
  WriteFileBytes(path, MakeRtf({"A page of text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = SaveAndRead(kdr, *doc);
    TModalDriver driver;
    bool open = true;
    driver.Then([&] {
      TFootnoteForm* form = FindOpenForm<TFootnoteForm>();
      ASSERT_NE(form, nullptr);
      form->BringToFront();
      kdr.Idle();
      form->Find<TRadioButton>("EndRadBtn")->SetFocus();
      EXPECT_TRUE(SimulateSystemKey(VK_SPACE, 0, u" "));
      EXPECT_TRUE(form->Find<TRadioButton>("EndRadBtn")->Checked());
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      open = form->ModalResult() == mrNone;
      if (open) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdNotes));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(open) << "Escape left the dialog open";
    EXPECT_EQ(kdr.DocText(*doc), "A page of text.");
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);

    TManualHyphForm hyph(nullptr, u"hyphenation", 0x409, {2, 6}, -1, -1);
    driver.Then([&] {
      hyph.BringToFront();
      kdr.Idle();
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      if (hyph.ModalResult() == mrNone) hyph.SetModalResult(mrOk);
    });
    EXPECT_EQ(hyph.ShowModal(), mrCancel);
  }));
}

// In the Font dialog "Su&perscript" and the label "&points and greater" of
// the kerning size share their letter: each Alt+P moves the keyboard
// between the check box and the size box and checks nothing; Space checks
// the focused box, Alt+I ("&Italic", one owner) checks at once.  Escape
// then leaves the word as it was.
TEST(DialogKeys, ALetterTwoControlsOfTheFontDialogMarkMovesTheKeyboardAndChecksNothing) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/font.rtf");
  WriteFileBytes(path, MakeRtf({"Word and more text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);
    kdr.Idle();
    const std::string before = SaveAndRead(kdr, *doc);
    std::vector<std::string> stops;
    bool superscript = false, italic = false, spaced = false, open = true;
    TModalDriver driver;
    driver.Then([&] {
      TFontFormatForm* form = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(form, nullptr);
      form->BringToFront();
      kdr.Idle();
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SimulateSystemKey('P', ssAlt, u"p"));
        kdr.Idle();
        const TControl* at = FocusedControl();
        stops.push_back(at ? at->Name : "(nobody)");
      }
      superscript = form->Find<TCheckBox>("SupChkBx")->Checked();
      EXPECT_TRUE(SimulateSystemKey(VK_SPACE, 0, u" "));
      kdr.Idle();
      spaced = form->Find<TCheckBox>("SupChkBx")->Checked();
      EXPECT_TRUE(SimulateSystemKey('I', ssAlt, u"i"));
      kdr.Idle();
      italic = form->Find<TCheckBox>("IChkBx")->Checked();
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      open = form->ModalResult() == mrNone;
      if (open) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdFontFormat));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(stops, (std::vector<std::string>{"SupChkBx", "KernEdt", "SupChkBx"}));
    EXPECT_FALSE(superscript) << "Alt+P checked Superscript";
    EXPECT_TRUE(spaced) << "Space did not check the focused box";
    EXPECT_TRUE(italic) << "Alt+I did not check Italic";
    EXPECT_FALSE(open) << "Escape left the dialog open";
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);
  }));
}

// In the Columns dialog, Alt+W ("T&wo", the caption of a picture) picks
// the two-column preset as a click on the picture does, and Alt+I
// ("W&idth:", a column heading) takes the keyboard to the first column's
// width.  Enter applies two columns; Ctrl+Z gives the single column back.
TEST(DialogKeys, ACaptionsLetterPicksItsPresetAndAHeadingsLetterGoesToItsBox) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/columns.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph.", "Second paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = SaveAndRead(kdr, *doc);
    std::string count, width;
    TModalDriver driver;
    driver.Then([&] {
      TColumnEditForm* form = FindOpenForm<TColumnEditForm>();
      ASSERT_NE(form, nullptr);
      form->BringToFront();
      kdr.Idle();
      EXPECT_TRUE(SimulateSystemKey('W', ssAlt, u"w"));
      kdr.Idle();
      count = form->CountEdit()->Text();
      EXPECT_TRUE(SimulateSystemKey('I', ssAlt, u"i"));
      kdr.Idle();
      const TControl* at = FocusedControl();
      width = at ? at->Name : "(nobody)";
      EXPECT_TRUE(SimulateSystemKey(VK_RETURN, 0, u"\r"));
      if (form->ModalResult() == mrNone) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdColumns));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(count, "2");
    EXPECT_EQ(width, "Row0WEdt");
    EXPECT_NE(SaveAndRead(kdr, *doc).find("\\cols2"), std::string::npos);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);
  }));
}

}  // namespace dialogkeystest
