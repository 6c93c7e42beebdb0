// The hyphenation and thesaurus dialogs, driven through their modal loops.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/controls/HyperBox.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/CharClasses.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/spelling/SpellFilesBackup.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "platform/system/Folders.h"
#include "proofing/thesaurus/ThesData.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/proofing/HyphenationDialogs.h"
#include "ui/proofing/ManualHyphenation.h"
#include "ui/proofing/SpellcheckersDialog.h"
#include "ui/proofing/ThesaurusDialog.h"

namespace {

// Runs the hyphenation, thesaurus, manual hyphenation and spellchecker dialogs against small files
// that the tests write, and checks both the controls and the data left afterwards. The spelling,
// hyphenation and thesaurus data are shared by the whole process, so SetUp drops them before the
// folders are reset and a test then reads its own files. A queued TModalDriver step acts while a
// dialog's loop runs; a click that opens a nested dialog lets the next step act on that one.
// Message boxes take their answers from a script that has to be filled before the click that shows
// them.
class LanguageDataDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeSpellcheckManager();
    FreeHyphManager();
    FreeThesaurusCache();
    InitCharClasses();
    ResetProgramFolders();
    // The tests write their dictionaries, descriptors and thesaurus files straight into this
    // folder, so it has to exist first.
    std::filesystem::create_directories(GetProgramFolder(5));
    // The states are copied before they are zeroed, because the accessor hands out the shared
    // array itself and TearDown has to write the old values back.
    SavedMessages = OptionalMessageStates();
    OptionalMessageStates().fill(0);
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    // A chooser set by a test captures that test's locals. Clearing it here covers a test that an
    // ASSERT ended before its own reset.
    TSpellcheckEditForm::FileChooser() = nullptr;
    // Likewise ends a backup that a test left open, so the next test does not begin inside it.
    EndSpellFilesBackup();
    TMessageBoxScript::Instance().End();
    OptionalMessageStates() = SavedMessages;
    FreeThesaurusCache();
    FreeHyphManager();
    FreeSpellcheckManager();
    ResetProgramFolders();
  }
  TTempFolders Folders;
  std::array<uint8_t, kOptionalMessageCount> SavedMessages{};
};

// Copies the rows into a vector, so that a whole list can be compared in one check, order
// included.
std::vector<std::string> Items(const TListBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->Count(); ++i) out.push_back(list->Items()[i]);
  return out;
}

// The UTF-8 byte order mark, put in front of the thesaurus data in these tests.
const std::string Bom = "\xEF\xBB\xBF";

// "happy" leads to "glad", "glad" to "felicitous"; "sad" is no synonym.
const char* const Fixture =
    "happy|2\n(adj)|glad|felicitous (similar term)|content\n(adj)|well-chosen\n"
    "glad|1\n(adj)|happy|felicitous\n"
    "felicitous|1\n(adj)|well-chosen|happy\n"
    "happiness|1\n(noun)|felicity\n"
    "sad|1\n(adj)|unhappy\n";

}  // namespace

TEST_F(LanguageDataDialogs, TheSettingsDialogShowsAndTakesTheSettings) {
  // Automatic on, capitals off, a zone of 720 twips and a limit of 0, which the dialog shows as
  // "No limit".
  THyphSettings settings{1, 0, 720, 0};
  TModalDriver driver;
  driver.Then([&] {
    THyphOptForm* d = FindOpenForm<THyphOptForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Hyphenation: English (United States)");
    EXPECT_TRUE(d->AutoBox()->Checked());
    EXPECT_FALSE(d->CapsBox()->Checked());
    EXPECT_EQ(d->ZoneEdit()->GetValueInTwips(), 720);
    // No limit is shown and typed as such.
    EXPECT_EQ(d->LimitEdit()->Text(), "No limit");
    d->CapsBox()->SetChecked(true);
    d->LimitEdit()->SetText("3");
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  EXPECT_EQ(RunHyphOptions(settings, 1033), hoOk);
  EXPECT_TRUE(driver.Done());
  // Only the two edited fields differ from the start: capitals went from 0 to 1 and the limit from
  // 0 to 3.
  EXPECT_EQ(settings, (THyphSettings{1, 1, 720, 3}));
  driver.Then([&] {
    THyphOptForm* d = FindOpenForm<THyphOptForm>();
    ASSERT_NE(d, nullptr);
    // The words are accepted as input too and are stored as 0, the reverse of how a limit of 0 is
    // shown.
    d->LimitEdit()->SetText("No limit");
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  EXPECT_EQ(RunHyphOptions(settings, 1033), hoOk);
  EXPECT_EQ(settings.Limit, 0);
  // An invalid limit keeps the dialog open; Cancel leaves the settings.
  driver.Then([&] {
    THyphOptForm* d = FindOpenForm<THyphOptForm>();
    ASSERT_NE(d, nullptr);
    d->LimitEdit()->SetText("99999");
    // Changed as well, so that the Cancel below has something to throw away: Automatic must still
    // be 1 in the settings afterwards.
    d->AutoBox()->SetChecked(false);
    // The refused limit brings up a message, whose answer must be waiting before OK is clicked.
    TMessageBoxScript::Instance().Push(idOK);
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
    // The same form is still open, so OK was refused and the step can go on to Cancel.
    EXPECT_EQ(FindOpenForm<THyphOptForm>(), d);
    SimulateClick(d->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_EQ(RunHyphOptions(settings, 1033), hoCancel);
  EXPECT_EQ(settings, (THyphSettings{1, 1, 720, 0}));
}

TEST_F(LanguageDataDialogs, ManualWithAutomaticOnAsksOnce) {
  THyphSettings settings{1, 1, 360, 0};
  THyphOptForm form(nullptr, settings, 1033);
  // No keeps the dialog as it was.
  TMessageBoxScript::Instance().Push(idNo);
  // The click is called on a form that is not running modally, so ModalResult shows whether it
  // would have closed.
  form.ManualClick();
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Do you want to switch off automatic hyphenation for this document, and proceed with manual hyphenation?");
  EXPECT_TRUE(form.AutoBox()->Checked());
  EXPECT_EQ(form.ModalResult(), mrNone);
  // Yes switches automatic hyphenation off and closes for manual work.
  TMessageBoxScript::Instance().Push(idYes);
  form.ManualClick();
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_FALSE(form.AutoBox()->Checked());
  // The form closes with mrOk in both cases; it is Result that tells the caller to go on with
  // manual hyphenation.
  EXPECT_EQ(form.Result(), hoManual);
  EXPECT_EQ(form.ModalResult(), mrOk);
  // The form writes to the caller's settings, and Yes has stored the change without a click on OK.
  EXPECT_EQ(settings.Automatic, 0);
  // With automatic hyphenation off nothing is asked.
  THyphSettings off{0, 1, 360, 0};
  THyphOptForm second(nullptr, off, 1033);
  second.ManualClick();
  // Still the two messages from before: the second form had no reason to ask.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(second.Result(), hoManual);
}

TEST_F(LanguageDataDialogs, CustomizeEditsTheExceptionsAndCancelTakesThemBack) {
  TLangHyphData& data = GetHyphManager().GetLangData(1033);
  data.SetExceptions({u"ta-ble"});
  THyphSettings settings;
  TModalDriver driver;
  // CustomizeClick opens a nested dialog and returns only when it is closed, so the next step runs
  // inside this call.
  driver.Then([&] { FindOpenForm<THyphOptForm>()->CustomizeClick(); });
  driver.Then([&] {
    TCustomizeHyphForm* c = FindOpenForm<TCustomizeHyphForm>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Caption(), "Customize Hyphenation: English (United States)");
    EXPECT_EQ(Items(c->PatternList()), (std::vector<std::string>{"ta-ble"}));
    EXPECT_FALSE(c->AddButton()->Enabled());
    // Spaces, soft hyphens and doubled hyphens are tidied; capitals stay.
    c->PatternEdit()->SetText(
        " --Com--bi\xC2\xAD"
        "na-tion- ");
    EXPECT_EQ(c->Pattern(), u"Com-bi-na-tion");
    EXPECT_TRUE(c->AddButton()->Enabled());
    EXPECT_EQ(c->AddButton()->Caption(), "&Add");
    c->AddClick();
    EXPECT_EQ(Items(c->PatternList()), (std::vector<std::string>{"Com-bi-na-tion", "ta-ble"}));
    // A new hyphenation of a listed word replaces it.
    c->PatternEdit()->SetText("tab-le");
    EXPECT_EQ(c->PatternList()->ItemIndex(), 1);
    EXPECT_EQ(c->AddButton()->Caption(), "&Replace");
    c->AddClick();
    EXPECT_EQ(Items(c->PatternList()), (std::vector<std::string>{"Com-bi-na-tion", "tab-le"}));
    SimulateClick(c->DlgButtons()->Button(dbkOK), 3, 3);
  });
  driver.Then([&] {
    // The data took the list at once: a word typed with capitals is found.
    std::vector<int32_t> points;
    // The exception was entered with a capital C and the word is asked for in lower case. The
    // points count the letters before each hyphen: Com is 3, Combi 5, Combina 7.
    data.HyphenateWord(u"combination", points);
    EXPECT_EQ(points, (std::vector<int32_t>{3, 5, 7}));
    SimulateClick(FindOpenForm<THyphOptForm>()->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_EQ(RunHyphOptions(settings, 1033), hoCancel);
  EXPECT_TRUE(driver.Done());
  // The inner OK had already changed the live data, so the outer Cancel must restore the list from
  // before and not just close.
  EXPECT_EQ(data.Exceptions, (std::vector<std::u16string>{u"ta-ble"}));
}

TEST_F(LanguageDataDialogs, CustomizeDeletesLoadsAndAsksAboutAPendingPattern) {
  TLangHyphData& data = GetHyphManager().GetLangData(1033);
  data.SetExceptions({u"al-pha", u"be-ta", u"gam-ma"});
  TCustomizeHyphForm form(nullptr, data, u"");
  form.PatternList()->SetItemIndex(1);
  form.ListSelect();
  EXPECT_EQ(form.PatternEdit()->Text(), "be-ta");
  form.DeleteClick();
  EXPECT_EQ(Items(form.PatternList()), (std::vector<std::string>{"al-pha", "gam-ma"}));
  // The row after the deleted one moves up to index 1 and is selected, and its pattern goes into
  // the edit. Deleting can go on without a new selection.
  EXPECT_EQ(form.PatternList()->ItemIndex(), 1);
  EXPECT_EQ(form.PatternEdit()->Text(), "gam-ma");
  // A file's lines, sorted by their words; lines without a word are passed over.
  const std::string file = Folders.Path("patterns.txt");
  WriteFileBytes(file, "zeta\n\n---\nep-si-lon\n");
  form.LoadFile(file);
  // The file replaces the old list. The blank line and "---" hold no letters and are dropped, and
  // "ep-si-lon" sorts before "zeta" although it comes later in the file.
  EXPECT_EQ(Items(form.PatternList()), (std::vector<std::string>{"ep-si-lon", "zeta"}));
  // Loading also empties the edit; a pattern left there would count as pending when OK is clicked.
  EXPECT_EQ(form.PatternEdit()->Text(), "");
  ASSERT_TRUE(form.SaveFile(Folders.Path("saved.txt")));
  EXPECT_NE(ReadFileBytes(Folders.Path("saved.txt")).find("ep-si-lon\n"), std::string::npos);
  // OK with a pattern not added asks; No keeps the dialog.
  form.PatternEdit()->SetText("io-ta");
  TMessageBoxScript::Instance().Push(idNo);
  SimulateClick(form.DlgButtons()->Button(dbkOK), 3, 3);
  EXPECT_EQ(form.ModalResult(), mrNone);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Are you sure that you want to close this dialog without adding the \"io-ta\" pattern?");
  TMessageBoxScript::Instance().Push(idYes);
  SimulateClick(form.DlgButtons()->Button(dbkOK), 3, 3);
  EXPECT_EQ(form.ModalResult(), mrOk);
  // Yes closes without the pending pattern: the data gets the two loaded ones and no "io-ta".
  EXPECT_EQ(data.Exceptions, (std::vector<std::u16string>{u"ep-si-lon", u"zeta"}));
}

TEST_F(LanguageDataDialogs, ThesaurusDefinitionsWithLinks) {
  TThesData data(Bom + Fixture);
  const std::u16string text = ThesaurusDefinitions(data, u"happy", false);
  // Numbered meanings, the part of speech, linked synonyms, a remark as text.
  const std::u16string expected = std::u16string(1, hbBreak) + hbBold + u"1. " + hbBold + u"(adj) " +
                                  MakeHyperLink2(tlkEntry, data.Find(u"glad"), u"glad") + u", " +
                                  MakeHyperLink2(tlkEntry, data.Find(u"felicitous"), u"felicitous") +
                                  u" (similar term), content" + hbBreak + hbBreak + hbBold + u"2. " + hbBold +
                                  u"(adj) well-chosen" + hbBreak + hbBreak;
  EXPECT_EQ(text, expected);
  // The way back comes first; words without entry say so.
  EXPECT_EQ(ThesaurusDefinitions(data, u"xyz", true), std::u16string(1, hbBreak) + hbBold +
                                                          MakeHyperLink2(tlkBack, 0, u"<-- Go back") + hbBold +
                                                          hbBreak + hbBreak + u"No definitions for \"xyz\".");
  EXPECT_EQ(ThesaurusDefinitions(data, u"", false), std::u16string(1, hbBreak) + u"Specify text to lookup.");
  // Entries that begin alike: all letters, then one and two fewer.
  std::vector<std::u16string> similar;
  // Nothing begins with "happx", but one letter fewer, "happ", finds both words.
  for (int32_t i : SimilarThesaurusEntries(data, u"happx")) similar.push_back(data.Word(i));
  EXPECT_EQ(similar, (std::vector<std::u16string>{u"happiness", u"happy"}));
  similar.clear();
  // Case is ignored and the looked-up word itself is left out, so only "happiness" remains.
  for (int32_t i : SimilarThesaurusEntries(data, u"Happy")) similar.push_back(data.Word(i));
  EXPECT_EQ(similar, (std::vector<std::u16string>{u"happiness"}));
}

TEST_F(LanguageDataDialogs, ThesaurusLinksAndBackAndInsert) {
  WriteFileBytes(GetProgramFolder(5) + "English (American).thes", Bom + Fixture);
  std::u16string replacement;
  TModalDriver driver;
  driver.Then([&] {
    TThesForm* d = FindOpenForm<TThesForm>();
    ASSERT_NE(d, nullptr);
    // rfind with position 0 tests whether the caption starts with this text; the rest of the
    // caption is left open.
    EXPECT_EQ(d->Caption().rfind("Thesaurus - English (", 0), 0u);
    EXPECT_EQ(d->DlgButtons()->Button(dbkOK)->Caption(), "Insert");
    EXPECT_EQ(d->DlgButtons()->Button(dbkCancel)->Caption(), "Close");
    EXPECT_EQ(d->LookupEdit()->Text(), "happy");
    // Insert is off while the word is the one the dialog opened with.
    EXPECT_FALSE(d->DlgButtons()->Button(dbkOK)->Enabled());
    EXPECT_EQ(Items(d->SimilarList()), (std::vector<std::string>{"happiness"}));
    // Two links, then back twice: the opening word, no history, no way back.
    const auto& links = d->Definitions()->Links();
    ASSERT_GE(links.size(), 1u);
    // The click shows another word's page with its own links, so the links are fetched again for
    // each later click.
    d->LinkClick(links[0]);
    EXPECT_EQ(d->Current(), u"glad");
    EXPECT_TRUE(d->DlgButtons()->Button(dbkOK)->Enabled());
    // The page of "glad" lists happy and then felicitous, so the last link is felicitous. The
    // first one is now the way back.
    d->LinkClick(d->Definitions()->Links().back());
    EXPECT_EQ(d->Current(), u"felicitous");
    EXPECT_EQ(d->History(), (std::vector<std::u16string>{u"happy", u"glad"}));
    ASSERT_EQ(d->Definitions()->Links().front().Id1, tlkBack);
    d->LinkClick(d->Definitions()->Links().front());
    // The first Back returned to "glad", whose page again begins with a way back; this second one
    // empties the history.
    d->LinkClick(d->Definitions()->Links().front());
    EXPECT_EQ(d->Current(), u"happy");
    EXPECT_TRUE(d->History().empty());
    EXPECT_EQ(d->Definitions()->Text.find(u"Go back"), std::u16string::npos);
    // Insert depends on the word, not on whether the user has moved about: back at the opening
    // word it is off again.
    EXPECT_FALSE(d->DlgButtons()->Button(dbkOK)->Enabled());
    // A word from the list of similar ones, then Insert.
    d->SimilarList()->SetItemIndex(0);
    d->ListSelect();
    EXPECT_EQ(d->Current(), u"happiness");
    EXPECT_EQ(d->History(), (std::vector<std::u16string>{u"happy"}));
    // Typing starts over.
    d->LookupEdit()->SetText("sad ");
    EXPECT_TRUE(d->History().empty());
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  // 0x0C09 is Australian English, yet the file named for American English serves it.
  EXPECT_TRUE(ShowThesaurus(u"happy", 0x0C09, replacement));
  EXPECT_EQ(replacement, u"sad");
  // A language without thesaurus is told so.
  EXPECT_FALSE(ShowThesaurus(u"mot", 1041, replacement));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text.rfind(
                "Sorry, but the thesaurus tool is not yet available for language ", 0),
            0u);
}

TEST_F(LanguageDataDialogs, AMalformedThesaurusIsReportedOnceAndStaysUsable) {
  // The count after "sad" is not a number, which makes the file malformed, while the entry for
  // "glad" before it is sound.
  WriteFileBytes(GetProgramFolder(5) + "English (American).thes", Bom + "glad|1\n(adj)|happy\nsad|x\n");
  std::u16string replacement;
  TModalDriver driver;
  // One step for each of the two openings below; both close the dialog with Cancel.
  for (int i = 0; i < 2; ++i)
    driver.Then([&] {
      TThesForm* d = FindOpenForm<TThesForm>();
      ASSERT_NE(d, nullptr);
      EXPECT_NE(d->Definitions()->Text.find(u"happy"), std::u16string::npos);
      SimulateClick(d->DlgButtons()->Button(dbkCancel), 3, 3);
    });
  EXPECT_FALSE(ShowThesaurus(u"glad", 1033, replacement));
  // The cache is not freed between the calls. The second opening still finds "glad" but adds no
  // second message.
  EXPECT_FALSE(ShowThesaurus(u"glad", 1033, replacement));
  EXPECT_TRUE(driver.Done());
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("is not a valid data plugin."), std::string::npos);
}

TEST_F(LanguageDataDialogs, TheManualDialogOffersOnlyTheGapsWithRoom) {
  // "hyphenation": "hy" already on an earlier line, "ation" without room.
  const std::vector<int32_t> suggestions{2, 6};
  // A value that no gap of the word can have, so the later check proves the dialog wrote the
  // position.
  int32_t position = 99;
  TModalDriver driver;
  driver.Then([&] {
    TManualHyphForm* d = FindOpenForm<TManualHyphForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Manual Hyphenation: English (United States)");
    THyphenationBox* box = d->Box();
    // The word has 11 letters. The last argument puts 2 of them on an earlier line, so the first
    // gap is 3; the 5 letters that do not fit leave 11 - 5 = 6 as the last.
    EXPECT_EQ(box->FirstAllowed(), 3);
    EXPECT_EQ(box->LastAllowed(), 6);
    // The last suggestion with room is chosen; others are clamped.
    EXPECT_EQ(box->Chosen(), 6);
    EXPECT_TRUE(d->YesButton()->Enabled());
    // Gaps outside 3 to 6 move to the nearest end of the range: 9 becomes 6, and 1 below becomes
    // 3.
    box->Choose(9);
    EXPECT_EQ(box->Chosen(), 6);
    box->Choose(1);
    EXPECT_EQ(box->Chosen(), 3);
    // A click chooses the nearest gap.
    SimulateClick(box, 4 + box->Gaps()[4] + 1, 3);
    EXPECT_EQ(box->Chosen(), 4);
    SimulateClick(d->YesButton(), 3, 3);
  });
  EXPECT_TRUE(RunManualHyphDialog(u"hyphenation", 1033, suggestions, position, 5, 2));
  EXPECT_EQ(position, 4);
  // Without suggestions: nothing chosen, Hyphenate off; Don't Hyphenate.
  driver.Then([&] {
    TManualHyphForm* d = FindOpenForm<TManualHyphForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Box()->Chosen(), -1);
    EXPECT_FALSE(d->YesButton()->Enabled());
    EXPECT_FALSE(d->SuggestionLabel()->Visible());
    SimulateClick(d->NoButton(), 3, 3);
  });
  EXPECT_TRUE(RunManualHyphDialog(u"hyphenation", 1033, {}, position, 5, 0));
  // Don't Hyphenate counts as an answer: the call returns true with position -1. Only Cancel,
  // below, makes it return false.
  EXPECT_EQ(position, -1);
  driver.Then([&] { SimulateClick(FindOpenForm<TManualHyphForm>()->CancelButton(), 3, 3); });
  EXPECT_FALSE(RunManualHyphDialog(u"hyphenation", 1033, suggestions, position, 5, 0));
}

namespace {

// A spellchecker of the spelling folder with a main and a user dictionary.
std::string InstallOwnEnglish() {
  const std::string folder = GetProgramFolder(5);
  WriteFileBytes(folder + "own.txt", "colour\n");
  WriteFileBytes(folder + "mine.tlx", "Kestrane\n");
  WriteFileBytes(folder + "us.hyph",
                 "\xEF\xBB\xBF"
                 "1a1\n");
  WriteFileBytes(folder + "us.ksc",
                 "[General]\nLanguage=1033\n[Fixed Lexicons]\nCount=1\nLexicon1=own.txt\n"
                 "[Editable Lexicons]\nCount=1\nLexicon1=mine.tlx\n");
  return folder;
}

}  // namespace

TEST_F(LanguageDataDialogs, CancelAfterUninstallBringsTheSpellcheckerBack) {
  const std::string folder = InstallOwnEnglish();
  // The descriptor's bytes are kept, because coming back has to mean the same content and not just
  // a file of that name.
  const std::string descriptor = ReadFileBytes(folder + "us.ksc");
  TModalDriver driver;
  driver.Then([&] {
    TSpellcheckEditForm* d = FindOpenForm<TSpellcheckEditForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Items(d->Spellcheckers()), (std::vector<std::string>{"English (United States)"}));
    EXPECT_EQ(Items(d->MainDictionaries()), (std::vector<std::string>{"own.txt"}));
    EXPECT_EQ(Items(d->UserDictionaries()), (std::vector<std::string>{"mine.tlx"}));
    EXPECT_TRUE(d->UninstallButton()->Enabled());
    EXPECT_TRUE(d->RemoveButton()->Enabled());
    // Queued first, since UninstallClick asks for confirmation before it returns.
    TMessageBoxScript::Instance().Push(idYes);
    d->UninstallClick();
    // The files are gone from the disk at once, before OK, us.hyph included. Cancel therefore
    // needs copies to bring them back.
    for (const char* gone : {"us.ksc", "own.txt", "mine.tlx", "us.hyph"})
      EXPECT_FALSE(std::filesystem::exists(folder + gone)) << gone;
    EXPECT_EQ(d->Spellcheckers()->Count(), 0);
    EXPECT_FALSE(d->UninstallButton()->Enabled());
    SimulateClick(d->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_FALSE(EditSpellcheckers());
  EXPECT_TRUE(driver.Done());
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Are you sure that you want to remove the English (United States) spellchecker from Kestrane completely?");
  for (const char* back : {"us.ksc", "own.txt", "mine.tlx", "us.hyph"})
    EXPECT_TRUE(std::filesystem::exists(folder + back)) << back;
  EXPECT_EQ(ReadFileBytes(folder + "us.ksc"), descriptor);
  // The manager must know the language again too; restored files alone would not bring the
  // spellchecker back into use.
  EXPECT_TRUE(GetSpellcheckManager().HasSpellchecker(1033));
  EndSpellFilesBackup();
}

TEST_F(LanguageDataDialogs, ANestedDialogKeepsTheOuterBackup) {
  const std::string folder = InstallOwnEnglish();
  const std::string descriptor = ReadFileBytes(folder + "us.ksc");
  // The Options dialog's backup, then the dictionaries dialog with OK.
  ASSERT_TRUE(BeginSpellFilesBackup());
  // Takes the place of the file dialog. New asks with create set and proposes a name, and the full
  // path returned is the file to make.
  TSpellcheckEditForm::FileChooser() = [&](bool create, const std::string& proposed) {
    EXPECT_TRUE(create);
    EXPECT_EQ(proposed, "My Dictionary 1.tlx");
    return folder + proposed;
  };
  TModalDriver driver;
  driver.Then([&] {
    TSpellcheckEditForm* d = FindOpenForm<TSpellcheckEditForm>();
    ASSERT_NE(d, nullptr);
    SimulateClick(d->NewButton(), 3, 3);
    // The new dictionary goes to the end of the list and is selected.
    EXPECT_EQ(Items(d->UserDictionaries()), (std::vector<std::string>{"mine.tlx", "My Dictionary 1.tlx"}));
    EXPECT_EQ(d->UserDictionaries()->ItemIndex(), 1);
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  EXPECT_TRUE(EditSpellcheckers());
  TSpellcheckEditForm::FileChooser() = nullptr;
  EXPECT_NE(ReadFileBytes(folder + "us.ksc").find("My Dictionary 1.tlx"), std::string::npos);
  // The Options dialog cancelled: the state before the first opening.
  EXPECT_TRUE(ActiveSpellFilesBackup().Active);
  RestoreSpellFilesBackup();
  EndSpellFilesBackup();
  // Restoring goes back to the state before the outer backup began, so the change accepted in the
  // inner dialog is undone as well.
  EXPECT_EQ(ReadFileBytes(folder + "us.ksc"), descriptor);
  // The new file stays, no longer named by the descriptor.
  EXPECT_TRUE(std::filesystem::exists(folder + "My Dictionary 1.tlx"));
}

TEST_F(LanguageDataDialogs, AddRefusesFilesOutsideTheSpellingFolder) {
  const std::string folder = InstallOwnEnglish();
  WriteFileBytes(folder + "extra.tlx", "word\n");
  std::vector<std::string> offered;
  TSpellcheckEditForm::FileChooser() = [&](bool create, const std::string&) {
    EXPECT_FALSE(create);
    offered.push_back("asked");
    // The first answer lies outside the spelling folder and the second inside it, so the number of
    // calls shows whether the user was asked again.
    return offered.size() == 1 ? Folders.Path("elsewhere.tlx") : folder + "extra.tlx";
  };
  TMessageBoxScript::Instance().Push(idOK);
  TSpellcheckEditForm form(nullptr);
  // One click covers the whole exchange: choose, warning, choose again, add. The warning's answer
  // was queued above for that reason.
  SimulateClick(form.AddButton(), 3, 3);
  TSpellcheckEditForm::FileChooser() = nullptr;
  // The file dialog came back after the warning.
  EXPECT_EQ(offered.size(), 2u);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(
      TMessageBoxScript::Instance().Shown()[0].Text.rfind("Spellchecker files should be stored under this folder:", 0),
      0u);
  // Only the file from the spelling folder was added, after the existing one; the refused file
  // left no row.
  EXPECT_EQ(Items(form.UserDictionaries()), (std::vector<std::string>{"mine.tlx", "extra.tlx"}));
  // Remove takes the selected one off the list (the file stays).
  form.SelectUserDictionary(1);
  // Remove edits the list and not the disk, unlike Uninstall, which deletes the files.
  form.RemoveClick();
  EXPECT_EQ(Items(form.UserDictionaries()), (std::vector<std::string>{"mine.tlx"}));
  EXPECT_TRUE(std::filesystem::exists(folder + "extra.tlx"));
}

TEST_F(LanguageDataDialogs, TheSystemsSpellcheckersCannotBeUninstalledHere) {
  const std::string system = GetSystemDataFolders().front() + "hunspell/";
  std::filesystem::create_directories(system);
  // A Hunspell dictionary is a pair, the word list (.dic) and its affix rules (.aff), so both are
  // copied.
  for (const char* ext : {".dic", ".aff"})
    std::filesystem::copy_file(SourceDir() + "/tests/data/spelling/en_US" + ext, system + "en_US" + ext);
  TSpellcheckEditForm form(nullptr);
  // Nothing was installed in the program's own folder, so the one entry comes from the system
  // folder.
  ASSERT_EQ(form.Spellcheckers()->Count(), 1);
  EXPECT_FALSE(form.UninstallButton()->Enabled());
  EXPECT_FALSE(form.UninstallButton()->Hint.empty());
  // Called directly, past the disabled button: the method has to refuse by itself. It asks nothing
  // and deletes nothing.
  form.UninstallClick();
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_TRUE(std::filesystem::exists(system + "en_US.dic"));
}
