// The formatting dialogs in the running program: each is opened from its
// menu on the active document, a value is changed through the dialog's own
// controls, and OK applies it as one undo step that the saved file keeps;
// Cancel leaves the file as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/font/DropCapDialog.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/paragraph/TabsDialog.h"

namespace formatdialogstest {

namespace {

// The body of a saved file: what follows the document's settings.
std::string Body(const std::string& saved) {
  // RTF keeps its font and style tables ahead of the text, and control words found there would
  // confuse a search for formatting, so the searches for character and paragraph formatting start
  // at this marker. A file without the marker is returned whole.
  const size_t at = saved.find("\\sectfullsaved");
  return at == std::string::npos ? saved : saved.substr(at);
}

// Sets the index and then calls the change handler by hand, so the dialog reacts as it would to a
// user's choice. ASSERT_NE leaves only this helper when the box is missing; the caller goes on to
// its next line.
void Choose(TComboBox* box, int index) {
  ASSERT_NE(box, nullptr);
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

// A template so that check boxes and radio buttons can share it. The button ends up both set and
// clicked, which lets the dialog's click handling run as well.
template <class TButtonLike>
void Check(TButtonLike* button) {
  ASSERT_NE(button, nullptr);
  button->SetChecked(true);
  button->Click();
}

// The kind is one of the dbk constants, such as dbkOK or dbkCancel. The click lands three pixels
// inside the button's corner. Only dialogs built on TStdDlgForm can be closed this way; the
// footnote dialog has its buttons clicked by name.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// One dialog opened through its menu: the scenario changes its controls and
// presses OK; Cancel after the same changes is checked first, and leaves
// the file unchanged.  After OK the file has what `check` looks for, and
// Ctrl+Z brings back the file saved before.
struct TDialogRun {
  // The command id whose menu item opens the dialog, used for both the Cancel and the OK pass.
  int32_t Menu;
  // Changes the dialog's controls; ends by pressing OK or Cancel.
  std::function<void(bool ok)> Drive;
  // Called only after the OK pass, with the bytes just saved. The change is still in the document
  // at that moment, because Ctrl+Z comes later, so a check may also look at the document itself.
  std::function<void(const std::string& saved)> Check;
};

// Drive runs twice on the same document, so it must make its changes from a freshly opened dialog
// each time. When the run succeeds, both the document and its file are back at their starting
// state, which lets a test call this several times in a row with different dialogs.
void RunThroughMenu(TKdrSession& kdr, TDoc& doc, const TDialogRun& run) {
  const std::string before = SaveAndRead(kdr, doc);
  // Cancel has to come first: it is compared with the untouched document, and after OK there would
  // be a change in it already.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TModalDriver driver;
    // The step is queued before the menu is clicked, because the dialog is modal and the click
    // does not return until something has closed it.
    driver.Then([&] { run.Drive(ok); });
    ASSERT_TRUE(kdr.ClickMenu(run.Menu)) << "menu " << run.Menu;
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    const std::string after = SaveAndRead(kdr, doc);
    if (!ok) {
      EXPECT_EQ(after, before);
      continue;
    }
    // Proves that OK changed the file at all, so that a check that is too lenient cannot hide a
    // dialog without effect.
    EXPECT_NE(after, before);
    run.Check(after);
  }
  // A single Ctrl+Z is sent. If the dialog had recorded its change as two undo steps, half of it
  // would remain and the saved bytes would differ from those at the start.
  kdr.Key('Z', ssCtrl);
  kdr.Idle();
  EXPECT_EQ(SaveAndRead(kdr, doc), before) << "one Ctrl+Z undoes the dialog's change";
}

TEST(FormatDialogs, FontSmallCapsGoToTheSelectedWordOnly) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/font.rtf");
  WriteFileBytes(path, MakeRtf({"Word and more text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // From position 0 to 4 of paragraph 0, which covers "Word" and stops before the space.
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);
    kdr.Idle();
    RunThroughMenu(kdr, *doc,
                   {cmdFontFormat,
                    [](bool ok) {
                      TFontFormatForm* form = FindOpenForm<TFontFormatForm>();
                      ASSERT_NE(form, nullptr);
                      Check(form->Find<TCheckBox>("SmallCapsChkBx"));
                      Press(*form, ok ? dbkOK : dbkCancel);
                    },
                    [&](const std::string& saved) {
                      const std::string body = Body(saved);
                      // The off switch straight after the word shows that the formatting ends with
                      // the selection and does not run on into " and more text.".
                      EXPECT_NE(body.find("\\scaps Word\\scaps0 "), std::string::npos) << body;
                      // The first and the last match being the same means that small caps are
                      // switched on once. The trailing space in the pattern keeps "\scaps0 " from
                      // counting as a match.
                      EXPECT_EQ(body.find("\\scaps "), body.rfind("\\scaps "));
                      // The same is checked in the document in memory: position 1 is inside "Word"
                      // and position 6 inside "and".
                      EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpSmallCaps], 1);
                      EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 6)[cpSmallCaps], 0);
                    }});
  }));
}

TEST(FormatDialogs, ParagraphAlignmentAndTabStopsFromTheirDialogs) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/paragraph.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph.", "Second paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Paragraphs count from 0, so the caret stands in "Second paragraph.". Nothing is selected;
    // both dialogs below have to work on the caret's paragraph.
    DocSelection(*doc).SetCaret(TCaretPos{MakePos(1, 2), 0, 0}, 4);
    kdr.Idle();
    RunThroughMenu(kdr, *doc,
                   {cmdParFormat,
                    [](bool ok) {
                      TParFormatForm* form = FindOpenForm<TParFormatForm>();
                      ASSERT_NE(form, nullptr);
                      Choose(form->Find<TComboBox>("AlignBx"), 1);  // Centered
                      Press(*form, ok ? dbkOK : dbkCancel);
                    },
                    [&](const std::string& saved) {
                      const std::string body = Body(saved);
                      const size_t centred = body.find("\\qc");
                      // If "\qc" were missing, both searches would return npos and this line would
                      // pass. The last comparison catches that case, since npos is the largest
                      // size_t and cannot be less than the position of the second text.
                      EXPECT_EQ(centred, body.rfind("\\qc")) << "one centred paragraph: " << body;
                      EXPECT_LT(body.find("First paragraph."), centred);
                      EXPECT_LT(centred, body.find("Second paragraph."));
                    }});
    // A tab stop at 5 cm, added through the Tab position dialog.
    TModalDriver* nested = nullptr;
    // The alignment was undone at the end of the run above, so the tab stop is added to the
    // paragraph as it was loaded.
    RunThroughMenu(kdr, *doc,
                   {cmdTabs,
                    [&](bool ok) {
                      TEditTabsForm* form = FindOpenForm<TEditTabsForm>();
                      ASSERT_NE(form, nullptr);
                      // The position dialog is modal inside this step: its
                      // steps are queued before it opens.
                      static TModalDriver inner;
                      // The driver is static so that the pointer stays valid after this step has
                      // returned and can be asked for Done at the end of the test. The Cancel and
                      // the OK pass queue their steps on this same object.
                      nested = &inner;
                      inner.Then([] {
                        TEditTabStopForm* stop = FindOpenForm<TEditTabStopForm>();
                        ASSERT_NE(stop, nullptr);
                        stop->Find<TUpDownEdit>("PosEdt")->SetText("5");
                        Press(*stop, dbkOK);
                      });
                      // Opens the position dialog and comes back once the inner step has pressed
                      // OK there, so the new stop can be counted on the next line.
                      SimulateClick(form->Find<TButton>("AddBtn"), 3, 3);
                      // Exactly one in both passes: a stop left over from the cancelled dialog
                      // would make it two when the dialog is opened for OK.
                      EXPECT_EQ(form->Stops.Count(), 1);
                      Press(*form, ok ? dbkOK : dbkCancel);
                    },
                    [&](const std::string& saved) {
                      const std::string body = Body(saved);
                      // RTF measures in twips, 1440 to the inch: 5 cm / 2.54 * 1440 is 2834.6,
                      // rounded to 2835.
                      const size_t stop = body.find("\\tx2835");
                      EXPECT_NE(stop, std::string::npos) << body;
                      // The second search uses the bare "\tx", so a further tab stop at some other
                      // position would be found too and fail the comparison.
                      EXPECT_EQ(stop, body.rfind("\\tx")) << "on the caret's paragraph only";
                      EXPECT_LT(body.find("First paragraph."), stop);
                      EXPECT_LT(stop, body.find("Second paragraph."));
                    }});
    // Stays null if the tabs dialog was not found, because the step then returns before it sets
    // the pointer.
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->Done());
  }));
}

TEST(FormatDialogs, PageSettingsA4LandscapeAndAFootnote) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/page.rtf");
  WriteFileBytes(path, MakeRtf({"A page of text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    RunThroughMenu(kdr, *doc,
                   {cmdPageSettings,
                    [](bool ok) {
                      TPageFormatForm* form = FindOpenForm<TPageFormatForm>();
                      ASSERT_NE(form, nullptr);
                      // The size is given upright in twips, width before height: 11905 by 16838 is
                      // A4, 210 by 297 mm. The result is used as the index in the paper list.
                      Choose(form->Find<TComboBox>("PaperCmbBx"), FindPaperSize(11905, 16838));
                      Check(form->Find<TRadioButton>("LandBtn"));
                      Press(*form, ok ? dbkOK : dbkCancel);
                    },
                    [&](const std::string& saved) {
                      // Landscape swaps the two numbers. The whole file is searched here, because
                      // Body cuts off the document's settings, and that is where RTF has the paper
                      // size.
                      EXPECT_NE(saved.find("\\paperw16838\\paperh11905"), std::string::npos) << saved;
                      EXPECT_NE(saved.find("\\lndscpsxn"), std::string::npos);
                    }});
    // Position 6 is just after "A page" and before " of text", so the note has to split the text
    // there. The page is upright again by now, as the run above ended with Ctrl+Z.
    DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 6), 0, 0}, 4);
    kdr.Idle();
    RunThroughMenu(kdr, *doc,
                   {cmdNotes,
                    [](bool ok) {
                      TFootnoteForm* form = FindOpenForm<TFootnoteForm>();
                      ASSERT_NE(form, nullptr);
                      Check(form->Find<TRadioButton>("FootRadBtn"));
                      // This dialog is closed through its own Insert and Cancel buttons, so Press
                      // is not used.
                      SimulateClick(form->Find<TButton>(ok ? "InsertBtn" : "CancelBtn"), 3, 3);
                    },
                    [&](const std::string& saved) {
                      const std::string body = Body(saved);
                      const size_t note = body.find("{\\footnote");
                      ASSERT_NE(note, std::string::npos) << body;
                      EXPECT_LT(body.find("A page"), note);
                      EXPECT_LT(note, body.find(" of text"));
                    }});
  }));
}

// Margins that leave the text less than half an inch of an A4 page (left
// 15 cm and right 10 cm) are refused with a warning and the dialog stays
// open.  Narrow but possible margins are taken; Ctrl+Z brings the margins
// back and lays the text out again at its old width.
TEST(FormatDialogs, PageSettingsRefuseMarginsWiderThanThePageAndUndoLaysOutAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/margins.rtf");
  // Written out in full so that the page width and margins are known exactly: 1134 twips is 2 cm,
  // leaving 11906 - 2268 = 9638 for the text. The table and the last paragraph give the new layout
  // more than one kind of content to handle.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw11906\\paperh16838"
                 "\\margl1134\\margr1134\\f0\\fs24 A paragraph long enough to wrap over more lines as the text "
                 "gets narrower, with plenty of ordinary words in it.\\par"
                 "\\trowd\\cellx3000\\cellx6000\\intbl One\\cell\\intbl Two\\cell\\row\\pard End\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    // Taken after Idle and before any change, as the measure for both the narrower layout and the
    // one after undo.
    const int32_t lines = DocCore(doc).GetPar(0)->GetLineCount();
    const std::string before = SaveAndRead(kdr, doc);
    // Takes twips and types them as text in the unit the program shows, so the test does not
    // depend on which unit is set.
    auto setMargins = [](TPageFormatForm& form, int32_t left, int32_t right) {
      form.Find<TUpDownEdit>("LMEdt")->SetText(FormatMeasurement(left));
      form.Find<TUpDownEdit>("RMEdt")->SetText(FormatMeasurement(right));
    };
    TModalDriver driver;
    bool stayedOpen = false;
    driver.Then([&] {
      TPageFormatForm* form = FindOpenForm<TPageFormatForm>();
      ASSERT_NE(form, nullptr);
      // Together 14175 twips, more than the page width of 11906, so no room at all is left for the
      // text.
      setMargins(*form, 8505, 5670);
      // The answer to the warning is given before OK is pressed, because the warning is modal and
      // appears during that press.
      kdr.Answer({idOK});
      Press(*form, dbkOK);
      // Read before Cancel closes the dialog. It must be the same form, still without a result,
      // and not a new one opened in its place.
      stayedOpen = FindOpenForm<TPageFormatForm>() == form && form->ModalResult() == mrNone;
      // The refused dialog has to be closed here, or the menu click that opened it would not
      // return.
      Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdPageSettings));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(stayedOpen) << "OK with margins wider than the page closed the dialog";
    // Exactly one warning; the text is read from it on the next line, so an empty list must end
    // the test here.
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("too little of the page for the text"), std::string::npos)
        << kdr.Shown()[0].Text;
    EXPECT_EQ(SaveAndRead(kdr, doc), before);

    driver.Then([&] {
      TPageFormatForm* form = FindOpenForm<TPageFormatForm>();
      ASSERT_NE(form, nullptr);
      // Leaves 11906 - 8000 = 3906 twips for the text, well over half an inch (720) but far less
      // than the 9638 before, so the paragraph needs more lines.
      setMargins(*form, 4000, 4000);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdPageSettings));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_NEAR(DocSections(doc).GetSection(0)->PageParams.LeftMargin, 4000, 10);  // through the unit shown
    EXPECT_GT(DocCore(doc).GetPar(0)->GetLineCount(), lines);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    // Compared exactly, unlike the margin above: undo brings back the stored number, which has not
    // gone through the dialog's text.
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.LeftMargin, 1134);
    EXPECT_EQ(DocCore(doc).GetPar(0)->GetLineCount(), lines) << "the text is laid out again at its old width";
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
  }));
}

TEST(FormatDialogs, ADroppedCapOfThreeLinesIsThereWhenTheFileIsOpenedAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dropcap.rtf");
  WriteFileBytes(path, MakeRtf({"Once upon a time there was a paragraph long enough to wrap."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    RunThroughMenu(kdr, *doc,
                   {cmdInsertDropCap,
                    [](bool ok) {
                      TDropCapForm* form = FindOpenForm<TDropCapForm>();
                      ASSERT_NE(form, nullptr);
                      form->ChooseKind(dcDropped);
                      form->Find<TUpDownEdit>("LineEdt")->SetText("3");
                      Press(*form, ok ? dbkOK : dbkCancel);
                    },
                    [&](const std::string& saved) {
                      // Three lines, with "\dropcapt1" being RTF's code for a cap set in the text
                      // and not in the margin.
                      EXPECT_NE(saved.find("\\dropcapli3\\dropcapt1"), std::string::npos) << saved;
                    }});
    // Made again and saved, the drop cap comes back with the file.
    TModalDriver driver;
    // The run above ended with Ctrl+Z and a save, so the file has no drop cap at this point. It is
    // made once more, this time without undo.
    driver.Then([] {
      TDropCapForm* form = FindOpenForm<TDropCapForm>();
      ASSERT_NE(form, nullptr);
      form->ChooseKind(dcDropped);
      form->Find<TUpDownEdit>("LineEdt")->SetText("3");
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertDropCap));
    kdr.Idle();
    (void)SaveAndRead(kdr, *doc);
  }));
  // A second session on the same file: whatever is found now was read from the saved bytes and not
  // left in memory.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The document keeps a drop cap as a field, and its kind and line count are read back from
    // that field.
    const TField* field = DocFormats(*doc).GetDropCapField(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetDropCapSettings(*field).Position, dcDropped);
    EXPECT_EQ(GetDropCapSettings(*field).Lines, 3);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with "Once": the enlarged letter is still joined to the rest of its word.
    EXPECT_EQ(kdr.DocText(*doc).rfind("Once", 0), 0u);
  }));
}

}  // namespace

}  // namespace formatdialogstest
