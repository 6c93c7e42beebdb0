/*
 * Runs the spellcheck window against a real spellchecker that knows three words. The fixture fills
 * a question about "wrod"; a test hands it to a form with Setup, edits the controls and passes
 * button tags straight to ButtonClick. The outcome is then read from three places: the form's
 * Answer, the Question, into which the form writes the chosen replacement, and the spellchecker,
 * whose CheckWord shows what a button recorded. Message boxes are answered from a script, so an
 * answer has to be pushed before the click that asks for it.
 */
#include "ui/proofing/SpellcheckForm.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/core/CharClasses.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "tests/support/TestSupport.h"

namespace {

// Folders is a member, so it is built before SetUp and destroyed after TearDown: the dictionary
// files are written, and the manager is freed, while it still exists.
class SpellcheckForm : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeSpellcheckManager();
    InitCharClasses();
    ResetProgramFolders();
    const std::string folder = GetProgramFolder(5);
    std::filesystem::create_directories(folder);
    // "wrod" is left out so that it counts as misspelt, while both suggestions of the question are
    // real entries.
    WriteFileBytes(folder + "en.txt", "the\nword\nwork\n");
    // Ties the word list to language 1033. Both files have to be there before GetSpellchecker is
    // asked for that language, or the ASSERT below stops the test.
    WriteFileBytes(folder + "en.ksc", "[General]\nLanguage=1033\n[Fixed Lexicons]\nCount=1\nLexicon1=en.txt\n");
    Checker = GetSpellcheckManager().GetSpellchecker(1033, true, false);
    ASSERT_NE(Checker, nullptr);
    Question.Spellchecker = Checker;
    Question.Language = 1033;
    Question.Word = u"wrod";
    Question.Suggestions = {u"word", u"work"};
    Question.Replacement = u"word";
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    FreeSpellcheckManager();
    ResetProgramFolders();
  }
  TTempFolders Folders;
  TSpellchecker* Checker = nullptr;
  TSpellQuestion Question;
};

}  // namespace

TEST_F(SpellcheckForm, ShowsTheWordSuggestionsAndHints) {
  TSpellcheckForm form(nullptr);
  form.Setup(Question);
  EXPECT_EQ(form.Caption(), "Spellcheck - English (United States)");
  EXPECT_EQ(form.MisspeltWordEdt()->Text(), "wrod");
  EXPECT_EQ(form.RplcWithEdt()->Text(), "word");
  ASSERT_EQ(form.SuggestLstBx()->Count(), 2);
  // The hints quote the word and the current text of the replacement box, so they have to be
  // renewed whenever that text changes; the Change All hint below proves it for "wrods".
  EXPECT_EQ(form.Button(sbChange)->Hint, "Replace current document occurrence of \"wrod\" with \"word\"");
  EXPECT_EQ(form.Button(sbIgnoreAll)->Hint, "Ignore all document occurrences of \"wrod\"");
  // The replacement is a suggestion: it cannot be added.
  EXPECT_FALSE(form.Button(sbAddReplacement)->Enabled());
  // No user dictionary: nothing to choose or edit.
  EXPECT_FALSE(form.LexCmbBx()->Enabled());
  EXPECT_FALSE(form.Button(sbEditDictionary)->Enabled());
  // A click on a suggestion takes it; another text can be added.
  form.SuggestLstBx()->SetItemIndex(1);
  // The handler is called by hand, after the index it reads has been set.
  form.SuggestionClick();
  EXPECT_EQ(form.RplcWithEdt()->Text(), "work");
  form.RplcWithEdt()->SetText("wrods");
  // "wrods" is not among the suggestions, which is what enables the button that "word" left
  // disabled.
  EXPECT_TRUE(form.Button(sbAddReplacement)->Enabled());
  EXPECT_EQ(form.Button(sbChangeAll)->Hint, "Replace all document occurrences of \"wrod\" with \"wrods\"");

  // Without suggestions the list says so and cannot be chosen from.
  Question.Suggestions.clear();
  Question.Replacement.clear();
  form.Setup(Question);
  // The placeholder takes a row of its own, so an empty suggestion list gives a count of 1, not 0.
  ASSERT_EQ(form.SuggestLstBx()->Count(), 1);
  EXPECT_EQ(form.SuggestLstBx()->Items()[0], "(no suggestions)");
  EXPECT_FALSE(form.SuggestLstBx()->Enabled());
}

// The forms are new in each round, but Question and Checker are shared, so the order of the cases
// matters: what Ignore All records is taken back before Change All runs, and the pair from Change
// All is left in place for the check after the loop.
TEST_F(SpellcheckForm, ButtonsAnswerAndRecord) {
  const struct {
    int32_t Tag;
    TSpellAnswer Answer;
  } cases[] = {{sbChange, TSpellAnswer::saChange},
               {sbIgnore, TSpellAnswer::saIgnore},
               {sbIgnoreAll, TSpellAnswer::saIgnore},
               {sbChangeAll, TSpellAnswer::saChange},
               {sbClose, TSpellAnswer::saStop}};
  for (const auto& c : cases) {
    TSpellcheckForm form(nullptr);
    form.Setup(Question);
    // Differs from the "word" the question starts with. In the first case Question.Replacement
    // therefore goes from "word" to "work", which shows that the box is written back.
    form.RplcWithEdt()->SetText("work");
    form.ButtonClick(c.Tag);
    EXPECT_EQ(form.Answer(), c.Answer) << c.Tag;
    if (c.Answer == TSpellAnswer::saChange) {
      EXPECT_EQ(Question.Replacement, u"work") << c.Tag;
    }
    if (c.Tag == sbIgnoreAll) {
      EXPECT_EQ(Checker->CheckWord(u"wrod", nullptr, false, nullptr, 1033), wcCorrect);
      // Makes "wrod" unknown again for the cases that follow. Emptying the list is not enough by
      // itself: results worked out while the word was ignored have to be invalidated too.
      Checker->IgnoreAllLexicon->SetWords({});
      GetSpellcheckManager().InvalidateResults();
    }
  }
  // Change All gave the spellchecker the pair.
  TSuggestions list;
  // With a list passed in, CheckWord also hands back the recorded replacement, as its first entry.
  EXPECT_EQ(Checker->CheckWord(u"wrod", nullptr, false, &list, 1033), wcChangeAll);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"work");
}

TEST_F(SpellcheckForm, AddingToTheUserDictionary) {
  TSpellcheckForm form(nullptr);
  form.Setup(Question);
  // An empty replacement: the request, nothing added.
  form.RplcWithEdt()->SetText("");
  TMessageBoxScript::Instance().Push(idOK);
  form.ButtonClick(sbAddReplacement);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Please specify the word you want added to the dictionary.");
  // Close gives the same value, so saStop alone does not tell an open window from a closed one.
  EXPECT_EQ(form.Answer(), TSpellAnswer::saStop);  // still open
  // Declining a new dictionary adds nothing; accepting makes one.
  TMessageBoxScript::Instance().Push(idNo);
  form.ButtonClick(sbAddWord);
  EXPECT_TRUE(Checker->EditableLexicons.empty());
  TMessageBoxScript::Instance().Push(idYes);
  form.ButtonClick(sbAddWord);
  // Adding the word answers like Ignore: the document text stays as it is.
  EXPECT_EQ(form.Answer(), TSpellAnswer::saIgnore);
  ASSERT_EQ(Checker->EditableLexicons.size(), 1u);
  EXPECT_EQ(form.LexCmbBx()->Count(), 1);
  // The file is read while the form and the manager still live, so the click itself must have
  // written it, not some later clean-up.
  EXPECT_EQ(ReadFileBytes(GetProgramFolder(5) + "My Dictionary 1.tlx"), "wrod");
  EXPECT_EQ(Checker->CheckWord(u"wrod", nullptr, false, nullptr, 1033), wcCorrect);
}

// With SingleWord set, Change All asks a question instead of changing. Yes and No both end in
// saStop; the manager's smFullRunAfterWord flag is what carries the Yes to the caller.
TEST_F(SpellcheckForm, ChangeAllOfTheWordAtTheCaretOffersTheWholeDocument) {
  Question.SingleWord = true;
  for (const int32_t answer : {int32_t(idNo), int32_t(idYes)}) {
    // The flag belongs to the manager and outlives the form, so it is cleared to let the check
    // below see this round's answer alone.
    GetSpellcheckManager().Flags &= ~smFullRunAfterWord;
    TSpellcheckForm form(nullptr);
    form.Setup(Question);
    EXPECT_FALSE(form.Button(sbIgnore)->Enabled());
    TMessageBoxScript::Instance().Push(answer);
    form.ButtonClick(sbChangeAll);
    EXPECT_EQ(form.Answer(), TSpellAnswer::saStop);
    EXPECT_EQ((GetSpellcheckManager().Flags & smFullRunAfterWord) != 0, answer == idYes);
    // No pair was recorded.
    EXPECT_EQ(Checker->CheckWord(u"wrod", nullptr, false, nullptr, 1033), wcMisspelt);
  }
}

TEST_F(SpellcheckForm, ChangeAllAddsTheAutoCorrectPairWhenTheOptionAsksForIt) {
  const uint32_t flags = AutocorrectSettings.Flags;
  CreateAutocorrectManager();
  // A reference into the manager, not to be used after FreeAutocorrectManager at the end.
  TAutocorrectLangOptions& options = AutocorrectManager()->GetLangOptions(1033);
  // A slip no built-in list knows.
  Question.Word = u"wordq";
  // Off has to come first: a pair added in the "on" round would still be found in a later "off"
  // round.
  for (const bool on : {false, true}) {
    AutocorrectSettings.Flags = on ? (flags | acChangeAllAdds) : (flags & ~acChangeAllAdds);
    TSpellcheckForm form(nullptr);
    form.Setup(Question);
    form.ButtonClick(sbChangeAll);
    EXPECT_EQ(form.Answer(), TSpellAnswer::saChange);
    // Gives the index of the pair, or -1 when there is none; index 0 is a valid hit.
    const int32_t at = options.FindReplacement(u"wordq");
    if (on) {
      ASSERT_GE(at, 0);
      EXPECT_EQ(options.GetReplacement(at).Replacement, u"word");
    } else {
      EXPECT_EQ(at, -1) << "the option is off";
    }
  }
  // A doubled word is no typing slip: no AutoCorrect pair.
  Question.Word = u"word word";
  // The loop leaves acChangeAllAdds switched on, so the -1 below comes from the doubling and not
  // from the option.
  Question.Doubled = true;
  Question.Replacement = u"word";
  TSpellcheckForm form(nullptr);
  form.Setup(Question);
  EXPECT_EQ(form.MisspeltWordLbl()->Caption(), "&Doubled words:");
  form.ButtonClick(sbChangeAll);
  EXPECT_EQ(options.FindReplacement(u"word word"), -1);
  AutocorrectSettings.Flags = flags;
  FreeAutocorrectManager();
}
