// Spelling in the running program with the tests' own small English
// dictionary installed as a system dictionary: misspellings marked on
// opening, the status field, the Spellcheck dialog (F7) and the user
// dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/spelling/BackgroundSpelling.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/proofing/AutocorrectOptionsDialog.h"
#include "ui/proofing/AutocorrectRulesDialog.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/proofing/SpellingDialogs.h"

namespace spellingtest {

namespace fs = std::filesystem;

namespace {

// The misspellings recorded in a paragraph, as "offset:length" items.
std::string Marks(TDoc& doc, int32_t par) {
  // Each item gives where the word starts in the paragraph, counted from zero, and its length,
  // with one space between items. A paragraph without misspellings gives an empty string, which is
  // what the tests for clean text compare with.
  TSpellErrors errors;
  DocCore(doc).GetPar(par)->GetSpellErrors(errors);
  std::string out;
  for (int32_t i = 0; i < errors.Count; ++i)
    out += (out.empty() ? "" : " ") + std::to_string(errors.Entries[i].Offset) + ":" +
           std::to_string(errors.Entries[i].Length);
  return out;
}

// The hint is worked out from the facts the status bar holds at the moment of the call, so a test
// waits for the spelling state it expects before asking for it.
std::string SpellingHint(TKdrSession& kdr) {
  kdr.StatusField(sbSpelling);
  return StatusFieldHint(sbSpelling, kdr.Main().StatusBar()->Facts());
}

// Must run while the Spellcheck dialog is open, so the tests call it from a driver step. A failed
// ASSERT here leaves just this helper and marks the test as failed; the calling step goes on.
void ClickButton(int32_t tag) {
  TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
  ASSERT_NE(form, nullptr);
  SimulateClick(form->Button(tag), 3, 3);
}

}  // namespace

TEST(Spelling, OpenedDocumentIsMarkedAndF7ChangesTheWords) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/speling.rtf");
  // The space after \lang1033 ends the control word and is not part of the text, so the paragraph
  // starts at the "T". The language id is what ties the text to the English dictionary.
  WriteFileBytes(path, MakeRtf({"\\lang1033 This is a tset of speling and a tset."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Without an edit: the idle refresh starts spelling, the timer steps
    // mark both words.
    ASSERT_TRUE(kdr.WaitFor([&] { return DocProofing(*doc).SpellState == 4; })) << int(DocProofing(*doc).SpellState);
    // "This is a " is 10 characters long, so the first "tset" is at 10 with length 4. "speling"
    // follows at 18 with length 7, and the second "tset" at 32.
    EXPECT_EQ(Marks(*doc, 0), "10:4 18:7 32:4");
    // rfind from position 0 can match at the very start alone, so this is a "starts with" check
    // and leaves the rest of the hint free.
    EXPECT_EQ(SpellingHint(kdr).rfind("Automatic spellchecking complete. Potential misspellings detected.", 0), 0u)
        << SpellingHint(kdr);

    // F7 from the start: "tset" first (Change), "speling" (Change All).
    TModalDriver driver;
    std::vector<std::string> asked;
    auto step = [&](int32_t tag) {
      // The step runs later, when the call that queued it has returned. The tag is therefore
      // copied, while the list is held by reference so that the test can read it afterwards.
      driver.Then([&asked, tag] {
        TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
        ASSERT_NE(form, nullptr);
        asked.push_back(form->MisspeltWordEdt()->Text() + ">" + form->RplcWithEdt()->Text());
        ClickButton(tag);
      });
    };
    // Three steps for three stops. Change replaces the one occurrence shown, so the second "tset"
    // is asked about again; Change All on "speling" finds a single occurrence here.
    step(sbChange);
    step(sbChangeAll);
    step(sbChange);
    // The answer to the closing report is queued before F7, because the dialog and the report both
    // run inside that key call and nothing after it executes until they are closed.
    kdr.Answer({idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(driver.Done());
    // The replacement field already holds a suggestion when the dialog stops at a word, so
    // clicking Change without typing anything accepts it.
    EXPECT_EQ(asked, (std::vector<std::string>{"tset>test", "speling>spelling", "tset>test"}));
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Spellchecking complete.\r3 change(s) made.");
    EXPECT_EQ(kdr.DocText(*doc), "This is a test of spelling and a test.");
    // The replacements undo as one step.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(*doc), "This is a tset of speling and a tset.");
    // Redo brings the three replacements back and the text is checked again. In these tests state
    // 2 goes with a checked document without misspellings, and state 4 with one that still has
    // some.
    kdr.Key('Y', ssCtrl);
    ASSERT_TRUE(kdr.WaitFor([&] { return DocProofing(*doc).SpellState == 2; })) << int(DocProofing(*doc).SpellState);
    kdr.Key('S', ssCtrl);
    // Read back from the saved file, so the corrected words are shown to have reached the disk and
    // not just the open document.
    EXPECT_EQ(kdr.ReadDocumentText(path), "This is a test of spelling and a test.");
  }));
}

TEST(Spelling, AddDocumentWordWritesTheUserDictionary) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/name.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 Hello Kestrane."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->MisspeltWordEdt()->Text(), "Kestrane");
      // This click leads to a second dialog, about the case of the word, which is why another
      // driver step follows. The Spellcheck dialog needs no further click, as the added word was
      // the one misspelling.
      ClickButton(sbAddWord);
    });
    // A word with a capital: how it is written is asked; the capitalised
    // form is preselected.
    driver.Then([&] {
      TAdjustWordCaseForm* form = FindOpenForm<TAdjustWordCaseForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->RadBtn(1)->Checked());
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    // No user dictionary yet: one is offered; then the report.
    kdr.Answer({idYes, idOK});
    // The two answers are used in the order the boxes appear: Yes creates the user dictionary, OK
    // closes the report.
    ASSERT_TRUE(kdr.ClickMenu(cmdSpellcheck));
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_EQ(kdr.Shown()[0].Text,
              "No custom dictionary is currently available for this language (English (United States)). Would you "
              "like to create one?");
    // Adding a word leaves the text as it is, so the report counts no change.
    EXPECT_EQ(kdr.Shown()[1].Text, "Spellchecking complete.\r0 change(s) made.");
    const std::string dictionary = GetProgramFolder(5) + "My Dictionary 1.tlx";
    // The comparison is exact: the new dictionary holds the word with its capital, as chosen in
    // the case dialog, and nothing else, not even a line end.
    EXPECT_EQ(ReadFileBytes(dictionary), "Kestrane");
    // The word is correct now: the document is clean.
    ASSERT_TRUE(kdr.WaitFor([&] { return DocProofing(*doc).SpellState == 2; })) << int(DocProofing(*doc).SpellState);
    EXPECT_EQ(Marks(*doc, 0), "");
  }));
}

TEST(Spelling, F7AsksAboutADoubledWordAndChangeLeavesOne) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/doubled.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 This is is a test."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
      ASSERT_NE(form, nullptr);
      // The same dialog serves doubled words under another label. The word field shows the pair
      // and the replacement field a single "is", so Change swaps "is is" for "is" and counts as
      // one change.
      EXPECT_EQ(form->MisspeltWordLbl()->Caption(), "&Doubled words:");
      EXPECT_EQ(form->MisspeltWordEdt()->Text(), "is is");
      EXPECT_EQ(form->RplcWithEdt()->Text(), "is");
      ClickButton(sbChange);
    });
    kdr.Answer({idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Spellchecking complete.\r1 change(s) made.");
    EXPECT_EQ(kdr.DocText(*doc), "This is a test.");
    kdr.Key('S', ssCtrl);
    EXPECT_EQ(kdr.ReadDocumentText(path), "This is a test.");
  }));
}

TEST(Spelling, F7ChecksTheHeaderAfterTheBody) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/header.rtf");
  // The language is given twice because RTF character settings made inside the braces of the
  // header group end with it and do not reach the body.
  WriteFileBytes(path, MakeRtf({"{\\header\\pard\\lang1033 Hello tset\\par}\\pard\\lang1033 This is a test."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->MisspeltWordEdt()->Text(), "tset");
      // Checked while the dialog is open: the run has moved into the header to show the word in
      // its place. After the run the same field must be null again.
      EXPECT_NE(DocSections(*doc).EditedHeaderFooter, nullptr) << "the header is shown for editing";
      ClickButton(sbChange);
    });
    // The body is clean; the headers are offered, then the report.
    kdr.Answer({idYes, idOK});
    // Boxes and dialog alternate within this one key call: the clean body leads to the question
    // about headers, Yes leads to the dialog stopping at "tset", and its Change leads to the
    // report.
    kdr.Key(VK_F7);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_EQ(kdr.Shown()[0].Text,
              "Kestrane has finished checking the body of this document. Would you like to spellcheck its headers and "
              "footers now?");
    EXPECT_EQ(kdr.Shown()[1].Text, "Spellchecking complete.\r1 change(s) made.");
    EXPECT_EQ(DocSections(*doc).EditedHeaderFooter, nullptr) << "back in the body";
    EXPECT_EQ(kdr.DocText(*doc), "This is a test.");
    kdr.Key('S', ssCtrl);
    // DocText above returned the body alone, so the corrected header is looked for in the raw
    // bytes of the saved file.
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("Hello test"), std::string::npos) << saved;
  }));
}

TEST(Spelling, F7OnTextWithoutLanguageAsksForOneAndChecksAgain) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/nolang.rtf");
  // Language id 1024 stands for no particular language, so there is no dictionary to pick for this
  // text until the user chooses one.
  WriteFileBytes(path, MakeRtf({"\\lang1024 This is a tset."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TChooseLangForm* form = FindOpenForm<TChooseLangForm>();
      ASSERT_NE(form, nullptr);
      TListBox* list = form->LangLstBx();
      // The entry is found by the language id stored as the item's object, not by its caption or
      // position. If none has id 1033 the index stays -1, and the ASSERT below ends the step
      // before it is used for a selection.
      int english = -1;
      for (int i = 0; i < list->Count() && english < 0; ++i)
        if (reinterpret_cast<uintptr_t>(list->Items().Objects(i)) == 1033) english = i;
      ASSERT_GE(english, 0);
      list->SetItemIndex(english);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    driver.Then([&] {
      TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
      ASSERT_NE(form, nullptr);
      // With English chosen the check goes over the text again and now stops at the misspelling.
      // Choosing the language is not counted as a change, so the report says 1.
      EXPECT_EQ(form->MisspeltWordEdt()->Text(), "tset");
      ClickButton(sbChange);
    });
    // One OK for the message that no language was found, one for the report at the end.
    kdr.Answer({idOK, idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_EQ(kdr.Shown()[0].Text.rfind("No specific language coding could be found", 0), 0u) << kdr.Shown()[0].Text;
    EXPECT_EQ(kdr.Shown()[1].Text, "Spellchecking complete.\r1 change(s) made.");
    kdr.Key('S', ssCtrl);
    EXPECT_EQ(kdr.ReadDocumentText(path), "This is a test.");
  }));
}

TEST(Spelling, ChangeAllAlsoGivesAutoCorrectAReplacementThatTypingUses) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/changeall.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 A speling test"}));
  // These settings are global and outlive the session, so the flags are kept here and put back
  // after the run. RunKdr is wrapped in EXPECT, not ASSERT, so that a failing run still reaches
  // that line.
  const uint32_t flags = AutocorrectSettings.Flags;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The option is a command of the AutoCorrect options.
    if (!(AutocorrectSettings.Flags & acChangeAllAdds)) kdr.Command(cmdChangeAllAdds);
    // The command is sent just when the option is off, since it may already be on. The rest of the
    // test means nothing without it, hence ASSERT.
    ASSERT_TRUE(AutocorrectSettings.Flags & acChangeAllAdds);
    // Typed before the run, the misspelling stays as typed.
    kdr.Key(VK_END, ssCtrl);
    // The closing space finishes the word, the moment at which AutoCorrect would replace it. It
    // has no entry for "speling" yet, so the text stays.
    kdr.Type(" speling ");
    EXPECT_EQ(kdr.DocText(*doc), "A speling test speling ");
    // Back to the start, so that the run meets the first "speling" first and a single Change All
    // covers both.
    kdr.Key(VK_HOME, ssCtrl);
    TModalDriver driver;
    driver.Then([&] {
      TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->MisspeltWordEdt()->Text(), "speling");
      EXPECT_EQ(form->RplcWithEdt()->Text(), "spelling");
      ClickButton(sbChangeAll);
    });
    kdr.Answer({idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(kdr.DocText(*doc), "A spelling test spelling ");
    // After the run, typing the misspelling corrects it.
    kdr.Key(VK_END, ssCtrl);
    // The same keys as before the run now give "spelling ", because Change All handed the pair to
    // AutoCorrect.
    kdr.Type("speling ");
    EXPECT_EQ(kdr.DocText(*doc), "A spelling test spelling spelling ");
  }));
  AutocorrectSettings.Flags = flags;
}

TEST(Spelling, FrenchCapitalsWithoutAccentsPassWhileTheAutoCorrectRuleAcceptsThem) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("common/hunspell/");
  fs::create_directories(folder);
  // The affix file sets the encoding and has no rules, so just the words listed in the .dic file
  // are known, in the forms given there.
  WriteFileBytes(folder + "fr_FR.aff", "SET UTF-8\n");
  // The first line of a .dic file is its word count. The literal is split after \xA9 because the
  // "c" of "cole" is a hex digit and would otherwise be read as part of the escape.
  WriteFileBytes(folder + "fr_FR.dic",
                 "3\n\xC3\xA9"
                 "cole\n\xC3\xA9t\xC3\xA9\net\n");
  const std::string path = tmp.Path("documents/fr.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1036 ECOLE et ETE\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The rule is on by default: F7 finds nothing to ask about.
    TModalDriver none;
    kdr.Answer({idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(none.Done());
    ASSERT_FALSE(kdr.Shown().empty());
    EXPECT_EQ(kdr.Shown().back().Text, "Spellchecking complete.\r0 change(s) made.");

    // Switched off in "More Options...", the unaccented capitals are
    // misspellings.
    TModalDriver driver;
    // The options form is already running when this step clicks. The button opens a second form on
    // top of it, so the steps close the inner form first and the outer one last.
    driver.Then([&] { SimulateClick(TAutocorrectOptionsForm::Running()->Btn("MoreOptBtn"), 3, 3); });
    driver.Then([&] {
      TLangSpecificFlagsForm* flags = FindOpenForm<TLangSpecificFlagsForm>();
      ASSERT_NE(flags, nullptr);
      // The count is checked before entry 2 is used, and the caption confirms that it is the right
      // rule. ToggleItem flips the state, so it switches the rule off because it was on.
      ASSERT_EQ(flags->List()->Count(), 3);
      EXPECT_EQ(flags->List()->Items()[2], "Accept unaccented UPPERCASE characters (EDITION)");
      flags->List()->ToggleItem(2);
      SimulateClick(flags->DlgButtons()->Button(dbkOK), 3, 3);
    });
    driver.Then([&] {
      TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrectOptions));
    EXPECT_TRUE(driver.Done());
    kdr.Key(VK_HOME, ssCtrl);
    std::vector<std::string> asked;
    TModalDriver second;
    // Two stops are expected, for "ECOLE" and "ETE". The "et" between them is in the dictionary as
    // written and is passed over.
    for (int i = 0; i < 2; ++i)
      second.Then([&] {
        TSpellcheckForm* form = FindOpenForm<TSpellcheckForm>();
        ASSERT_NE(form, nullptr);
        asked.push_back(form->MisspeltWordEdt()->Text());
        ClickButton(sbIgnore);
      });
    kdr.Answer({idOK});
    kdr.Key(VK_F7);
    EXPECT_TRUE(second.Done());
    EXPECT_EQ(asked, (std::vector<std::string>{"ECOLE", "ETE"}));
    EXPECT_EQ(kdr.DocText(*doc), "ECOLE et ETE");
  }));
}

TEST(Spelling, AWordBeingTypedIsCheckedOnceItIsFinished) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/typing.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 This is a test."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(kdr.WaitFor([&] { return DocProofing(*doc).SpellState == 2; })) << int(DocProofing(*doc).SpellState);
    kdr.Key(VK_END, ssCtrl);
    // Half a word is not a misspelling while it is typed, however long the
    // window paints and the background works.
    kdr.Type(" spel");
    for (int i = 0; i < 20; ++i) kdr.Idle();
    kdr.Main().Repaint();
    kdr.Idle();
    EXPECT_EQ(Marks(*doc, 0), "") << kdr.DocText(*doc);
    // The caret leaving it checks it.
    kdr.Key(VK_HOME);
    // "This is a test." is 15 characters and the space takes place 15, so the new word starts at
    // 16. The four letters typed so far are judged as a word once the caret has left.
    EXPECT_EQ(Marks(*doc, 0), "16:4") << kdr.DocText(*doc);
    kdr.Key(VK_END);
    // Finished by a space, a misspelt word is marked at once.
    kdr.Type("ing ");
    // The added letters join the word that was already marked, so its one mark grows from 4 to 7
    // characters and no second mark appears.
    EXPECT_EQ(Marks(*doc, 0), "16:7") << kdr.DocText(*doc);
  }));
}

// Background spelling wakes the program only while it has work: once the
// document is checked its timer stops; typing starts it again, a finished
// word is marked as before, and a word left half typed is still checked
// when its wait is over though nothing else happens.
TEST(Spelling, ItsTimerRunsOnlyWhileThereIsSomethingToCheck) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string path = tmp.Path("documents/idle.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 This is a tset."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const THandle main = kdr.Main().Handle();
    // Rest means that the check has ended with misspellings left and that neither the spelling
    // timer nor the icon timer of the main window is set.
    auto resting = [&] {
      return DocProofing(*doc).SpellState == 4 && !IsTimerSet(main, mtSpelling) && !IsTimerSet(main, mtSpellIcon);
    };
    ASSERT_TRUE(kdr.WaitFor(resting)) << int(DocProofing(*doc).SpellState);
    EXPECT_EQ(Marks(*doc, 0), "10:4");
    // Being at rest once is not enough: a timer that is set again shortly afterwards would show up
    // after this wait.
    kdr.Wait(300);
    EXPECT_TRUE(resting()) << "an idle program started the spelling timer again";

    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" speling ");
    // Either outcome is right here. The timer may still be running for the new word, or the word
    // may have been checked while the keys were handled.
    EXPECT_TRUE(IsTimerSet(main, mtSpelling) || Marks(*doc, 0) == "10:4 16:7");
    ASSERT_TRUE(kdr.WaitFor(resting)) << int(DocProofing(*doc).SpellState);
    EXPECT_EQ(Marks(*doc, 0), "10:4 16:7") << kdr.DocText(*doc);

    // A word left as it is waits its time, then is checked.
    kdr.Type("wrds");
    kdr.Idle();
    // The unfinished word has no mark yet, and the running timer is what will come back to it. It
    // also shows that the wait below does not start from a state already at rest.
    EXPECT_TRUE(IsTimerSet(main, mtSpelling));
    EXPECT_EQ(Marks(*doc, 0), "10:4 16:7");
    // The limit is the delay for an unfinished word plus 3000 ms of slack, as rest can come no
    // sooner than that delay. The word starts at 24, after "speling" at 16 to 22 and a space.
    ASSERT_TRUE(kdr.WaitFor(resting, int32_t(PendingWordDelayMs) + 3000)) << int(DocProofing(*doc).SpellState);
    EXPECT_EQ(Marks(*doc, 0), "10:4 16:7 24:4") << kdr.DocText(*doc);
    kdr.Key('S', ssCtrl);
    // AutoCorrect capitalised the word after the full stop.
    EXPECT_EQ(kdr.ReadDocumentText(path), "This is a tset. Speling wrds");
  }));
}

}  // namespace spellingtest
