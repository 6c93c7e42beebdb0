// The language chooser and the question how a word with capitals is
// written before it enters a user dictionary.
#include "ui/proofing/SpellingDialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"

namespace spellingdialogstest {

namespace {

// Sends a simulated mouse click to a point just inside the button, so the dialog closes by its
// normal click path.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// The recent languages come back as they were.
class SpellingDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    TLangManager* languages = GetLangManager();
    // The items are language numbers stored in pointer-sized slots, so copying them is a full
    // backup and nothing has to be freed.
    for (int i = 0; i < languages->Recent.Count(); ++i) FRecent.push_back(languages->Recent[i]);
  }
  void TearDown() override {
    TLangManager* languages = GetLangManager();
    languages->Recent.Clear();
    for (void* item : FRecent) languages->Recent.Add(item);
  }

 private:
  std::vector<void*> FRecent;
};

// Finds the row by the language number kept in the item's object slot, since the row order is not
// fixed here. The result -1 is also what the check for a missing "none" entry relies on.
int IndexOf(TListBox& list, uint32_t language) {
  for (int i = 0; i < list.Count(); ++i)
    if (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list.Items().Objects(i))) == language) return i;
  return -1;
}

}  // namespace

TEST_F(SpellingDialogs, ChoosingALanguageMakesItRecent) {
  const struct {
    const char* Title;
    // Given goes in and should be the selected row, Pick is the row chosen in the dialog, and
    // Language below is the value the variable must hold afterwards.
    uint32_t Given, Pick, Flags;
    uint8_t Button;
    bool Result;
    uint32_t Language;
  } cases[] = {
      {"another language", 1033, 1031, 0, dbkOK, true, 1031},
      {"the same one is no choice", 1033, 1033, 0, dbkOK, false, 1033},
      {"unless an unchanged choice counts", 1033, 1033, clAcceptUnchanged, dbkOK, true, 1033},
      {"cancelled", 1033, 1031, 0, dbkCancel, false, 1033},
  };
  for (const auto& c : cases) {
    uint32_t language = c.Given;
    TModalDriver driver;
    // The step is queued before the dialog opens, because the call below does not return until the
    // dialog is closed. An ASSERT in here leaves the lambda, not the test.
    driver.Then([&] {
      TChooseLangForm* form = FindOpenForm<TChooseLangForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "Language");
      EXPECT_EQ(form->Selected(), c.Given) << c.Title << ": the given language is selected";
      EXPECT_EQ(IndexOf(*form->LangLstBx(), langNone), -1) << "no \"none\" without the flag";
      form->LangLstBx()->SetItemIndex(IndexOf(*form->LangLstBx(), c.Pick));
      Press(*form, c.Button);
    });
    EXPECT_EQ(ChooseLanguageDialog(language, c.Flags, "Language", 16000), c.Result) << c.Title;
    // Without this check a dialog that never opened would skip the expectations inside the step
    // unnoticed.
    EXPECT_TRUE(driver.Done());
    // The variable is both input and output. In the cancelled case 1031 is picked, yet it stays
    // 1033.
    EXPECT_EQ(language, c.Language) << c.Title;
    // OK moves the picked language to the top even when the result is false: in the second case
    // 1033 is confirmed unchanged and must still be the first recent one.
    if (c.Button == dbkOK) {
      EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetLangManager()->Recent[0])), c.Pick) << c.Title;
    }
  }
}

// The two functions are independent: patterns are built for settled words as well, so "McDonald"
// needs no question but still has the capitalized form "Mcdonald".
TEST_F(SpellingDialogs, WordCasePatternsAndTheWordsThatNeedNoQuestion) {
  const struct {
    const char16_t* Word;
    int32_t Language;
    bool Settled;
    const char16_t* Capitalized;
  } cases[] = {
      {u"McDonald", 1033, true, u"Mcdonald"},  // mixed case
      {u"o'neil", 1033, true, u"O'Neil"},      // all lowercase
      {u"A", 1033, true, u"A"},                // one character
      {u"O'neil", 1033, false, u"O'Neil"},     // English: the letter after "'" too
      {u"O'neil", 1031, false, u"O'neil"},     // German: not
      {u"NASA", 1033, false, u"Nasa"},
      {u"Jean-paul", 1036, false, u"Jean-Paul"},
  };
  for (const auto& c : cases) {
    const std::string title = Utf16ToUtf8(c.Word);
    EXPECT_EQ(WordCaseIsSettled(c.Word), c.Settled) << title;
    // The language decides about the letter after an apostrophe: "O'neil" becomes "O'Neil" for
    // 1033 and stays "O'neil" for 1031.
    const TWordCasePatterns p = WordCasePatterns(c.Word, c.Language);
    EXPECT_EQ(Utf16ToUtf8(p.Capitalized), Utf16ToUtf8(c.Capitalized)) << title;
  }
}

TEST_F(SpellingDialogs, AddWordToDictionaryOffersThePatternsAndWritesTheChoice) {
  // A word that needs no question is taken as it is.
  std::u16string word = u"McDonald";
  // No driver is waiting here, so the call has to return without opening a dialog.
  EXPECT_TRUE(AdjustWordCaseDialog(word, 1033));
  EXPECT_EQ(word, u"McDonald");

  const struct {
    const char16_t* Word;
    // Index of the radio button: 0 for lowercase, 1 for capitalized, 2 for all capitals. "NASA"
    // starts at 2 and "Kestrane" at 1.
    int Preselected;
    int Click;  // the label clicked, -1 none
    uint8_t Button;
    bool Result;
    // The word after the call. The chosen pattern is written even when nothing is clicked:
    // "O'neil" with button 1 preselected comes back as "O'Neil".
    const char16_t* Added;
  } cases[] = {
      {u"NASA", 2, -1, dbkOK, true, u"NASA"},
      {u"Kestrane", 1, -1, dbkOK, true, u"Kestrane"},
      {u"Kestrane", 1, 0, dbkOK, true, u"kestrane"},
      {u"O'neil", 1, -1, dbkOK, true, u"O'Neil"},
      {u"Kestrane", 1, 2, dbkCancel, false, u"Kestrane"},
  };
  for (const auto& c : cases) {
    const std::string title = Utf16ToUtf8(c.Word);
    word = c.Word;
    TModalDriver driver;
    driver.Then([&] {
      TAdjustWordCaseForm* form = FindOpenForm<TAdjustWordCaseForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "Add Word To Dictionary");
      for (int i = 0; i < 3; ++i) EXPECT_EQ(form->RadBtn(i)->Checked(), i == c.Preselected) << title << i;
      if (std::u16string(c.Word) == u"O'neil") {
        // A caption lists the pattern's own spelling followed by those with more capitals, so
        // pattern 0 has three lines and pattern 2 has one.
        EXPECT_EQ(form->Pattern(2)->Caption(), "O'NEIL");
        EXPECT_EQ(form->Pattern(1)->Caption(), "O'Neil\nO'NEIL");
        EXPECT_EQ(form->Pattern(0)->Caption(), "o'neil\nO'Neil\nO'NEIL");
      }
      // The cancelled case clicks a label first, so an unchanged word shows that Cancel drops a
      // choice already made.
      if (c.Click >= 0) form->LblClick(c.Click);
      Press(*form, c.Button);
    });
    EXPECT_EQ(AdjustWordCaseDialog(word, 1033), c.Result) << title;
    EXPECT_TRUE(driver.Done());
    // AdjustWordCaseDialog edits the word in place, which is why it is set anew for each case.
    EXPECT_EQ(Utf16ToUtf8(word), Utf16ToUtf8(c.Added)) << title;
  }
}

}  // namespace spellingdialogstest
