/*
 * Runs SpellcheckDocument over small documents built from text descriptions and checks which words
 * were asked about, what the text became, how many changes were counted and which message boxes
 * appeared. A scripted dialog answers in place of the user and keeps a record of the questions,
 * while the fixture supplies a short English word list and a scripted message box. A test builds
 * its document, usually places the caret, fills the dialog's steps and queues the message box
 * answers before it starts the run. Options and the message script are shared beyond one run, so
 * the tests save, restore or restart them.
 */
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "proofing/spelling/InteractiveSpellcheck.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/layout/paint/LinePainter.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/SpellingService.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "proofing/spelling/BackgroundSpelling.h"
#include "tests/proofing/spelling/SpellingFixture.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// The dialog of the tests: records every word asked about and answers
// with the script (change to the first suggestion by default).
class TScriptedDialog : public TSpellDialogHost {
 public:
  using TStep = std::function<TSpellAnswer(TSpellQuestion&)>;
  // The word is recorded before the script is consulted, so a question counts even when its step
  // stops the run. Once the steps are used up the answer is saChange with the question untouched,
  // which accepts the replacement already in it.
  TSpellAnswer Ask(TSpellQuestion& q) override {
    Asked.push_back(Utf16ToUtf8(q.Word));
    if (Steps.empty()) return TSpellAnswer::saChange;
    // The step is copied out first, because front() refers into the vector and the erase would
    // invalidate it before the call.
    TStep step = Steps.front();
    Steps.erase(Steps.begin());
    return step(q);
  }
  // Holds the questions in the order they came, as UTF-8. It is not emptied between runs, so a
  // test with two runs uses two dialogs.
  std::vector<std::string> Asked;
  std::vector<TStep> Steps;
};

TSpellAnswer Change(TSpellQuestion&) { return TSpellAnswer::saChange; }
TSpellAnswer Ignore(TSpellQuestion&) { return TSpellAnswer::saIgnore; }
TSpellAnswer Stop(TSpellQuestion&) { return TSpellAnswer::saStop; }
// Registers the pair with the spellchecker that raised the question and then changes the present
// word. The later occurrences are replaced through that registered pair and do not reach Ask.
TSpellAnswer ChangeAll(TSpellQuestion& q) {
  q.Spellchecker->AddChangeAll(q.Word, q.Replacement);
  return TSpellAnswer::saChange;
}

class InteractiveSpellcheck : public TSpellingFixture {
 protected:
  // The word list and its descriptor have to be on disk before GetSpellcheckManager, which lists
  // the descriptors it finds when it starts. Language 1033 is the one written here, so a text in
  // 1031 has no spellchecker.
  void SetUp() override {
    TSpellingFixture::SetUp();
    InstallSpelling();
    WriteWords("en.txt", {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "a"});
    WriteDescriptor("en.ksc", 1033, {"en.txt"}, {"My Dictionary 1.tlx"});
    GetSpellcheckManager();
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    // Both services are cleared while the base fixture is still standing, and the base is taken
    // down last, in the reverse order of SetUp.
    SetPaintSpellingService(nullptr);
    SetDocSpellingService(nullptr);
    TSpellingFixture::TearDown();
  }
  // The document belongs to Doc, so the reference returned holds until the next Make, which
  // destroys the document before it. Tests that loop must fetch a new reference on each pass.
  TDoc& Make(const std::string& description) {
    Doc = std::make_unique<TTestDoc>(description);
    DocState(Doc->Doc()).Window = new TFakeDocWindow;
    DocCore(Doc->Doc()).SetMode(mfNoWindow, false);
    return Doc->Doc();
  }
  // Joins the paragraphs with "|", so one string shows both the wording and the paragraph breaks,
  // as in "the word fox|a lazy dgo".
  std::string Text() {
    std::string out;
    TDoc& doc = Doc->Doc();
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
      TTextRun all{};
      all.Start.Pos = MakePos(p, 0);
      // The paragraph length includes its end mark, which is left out here: "a fxo" gives a length
      // of 6 and a run of 5.
      all.Length = DocCore(doc).GetParLength(p) - 1;
      std::u16string text;
      DocText(doc).GetRunText(all, 0, text);
      out += (p ? "|" : "") + Utf16ToUtf8(text);
    }
    return out;
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : TMessageBoxScript::Instance().Shown()) out.push_back(m.Text);
    return out;
  }

  TFakeDocHost Host;
  TFakeViewService View;
  // Declared after Host and View, so the document is destroyed before they are.
  std::unique_ptr<TTestDoc> Doc;
};

}  // namespace

// The caret stands at the "l" of "lazzy" in the second paragraph. The run takes that word and
// "dgo", then wraps to the first paragraph for "wrod" without a message at the turn. Two of the
// three answers are changes, hence the count of 2.
TEST_F(InteractiveSpellcheck, FromTheCaretToTheEndThenFromTheStartAndOneReport) {
  TDoc& doc = Make("{lang=1033}the wrod fox\n{lang=1033}a lazzy dgo");
  DocSelection(doc).Caret = TCaretPos{MakePos(1, 2), 0, 0};  // in "lazzy"
  TScriptedDialog dialog;
  dialog.Steps = {[](TSpellQuestion& q) {
                    q.Replacement = u"lazy";
                    return TSpellAnswer::saChange;
                  },
                  Ignore, [](TSpellQuestion& q) {
                    q.Replacement = u"word";
                    return TSpellAnswer::saChange;
                  }};
  // Answers the closing report. It must be queued before the run, since the box is shown inside
  // SpellcheckDocument.
  TMessageBoxScript::Instance().Push(idOK);
  const TSpellRunResult result = SpellcheckDocument(doc, dialog);
  EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"lazzy", "dgo", "wrod"}));
  EXPECT_EQ(Text(), "the word fox|a lazy dgo");
  EXPECT_EQ(result.Changes, 2);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Spellchecking complete.\r2 change(s) made.");
}

TEST_F(InteractiveSpellcheck, ChangeAllReplacesTheLaterOnesWithoutAsking) {
  TDoc& doc = Make("{lang=1033}dgo a dgo\n{lang=1033}the dgo");
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  TScriptedDialog dialog;
  // The step leaves q.Replacement alone, so the pair registered is "dgo" with the "dog" that the
  // question already offers.
  dialog.Steps = {ChangeAll};
  TMessageBoxScript::Instance().Push(idOK);
  // Automatic replacements count as well: one answered in the dialog and two made from the list,
  // one of them in the next paragraph, make 3.
  EXPECT_EQ(SpellcheckDocument(doc, dialog).Changes, 3);
  EXPECT_EQ(dialog.Asked.size(), 1u);
  EXPECT_EQ(Text(), "dog a dog|the dog");
  // The list lasts for the run only.
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  EXPECT_EQ(en->CheckWord(u"dgo", nullptr, false, nullptr, 1033), wcMisspelt);
}

TEST_F(InteractiveSpellcheck, TwoRunsUndoAsTwoStepsAndStoppingReportsNothing) {
  TDoc& doc = Make("{lang=1033}dgo fxo lazzy");
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  // The first run changes two words and is then stopped: no report.
  TScriptedDialog first;
  // "dgo" and "fxo" are changed and the run stops at "lazzy". No message box answer is queued,
  // since a stopped run shows none.
  first.Steps = {Change, Change, Stop};
  const TSpellRunResult stopped = SpellcheckDocument(doc, first);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Text(), "dog fox lazzy");
  // The second changes the last.
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  TScriptedDialog second;
  second.Steps = {[](TSpellQuestion& q) {
    q.Replacement = u"lazy";
    return TSpellAnswer::saChange;
  }};
  TMessageBoxScript::Instance().Push(idOK);
  SpellcheckDocument(doc, second);
  EXPECT_EQ(second.Asked, (std::vector<std::string>{"lazzy"}));
  EXPECT_EQ(Text(), "dog fox lazy");
  // The first Undo takes back just the second run's change. The next one takes back both changes
  // of the first run together, so a run is one undo step however many words it changed.
  DocUndo(doc).Undo(true);
  EXPECT_EQ(Text(), "dog fox lazzy");
  DocUndo(doc).Undo(true);
  EXPECT_EQ(Text(), "dgo fxo lazzy");
}

// The selection covers "a fxo", positions 0 to 5 of the middle paragraph. After yes the run goes
// on from there to the end, "lazzy", and then from the start, "dgo". After no it ends with "fxo".
TEST_F(InteractiveSpellcheck, SelectionThenTheRemainderWhenTheUserWantsIt) {
  for (const int32_t answer : {int32_t(idYes), int32_t(idNo)}) {
    // Restarting the script drops the messages of the previous pass, which would otherwise be
    // counted among the two expected below.
    TMessageBoxScript::Instance().End();
    TMessageBoxScript::Instance().Begin();
    TDoc& doc = Make("{lang=1033}dgo\n{lang=1033}a fxo\n{lang=1033}lazzy");
    DocSelection(doc).Selection->Reset();
    MakeRange(*DocSelection(doc).Selection->GetItem(0), 1, 0, 1, 5);
    DocSelection(doc).Caret = TCaretPos{MakePos(1, 5), 0, 0};
    TScriptedDialog dialog;
    // Ignoring keeps the count at 0 in both passes; without these steps the default answer would
    // change the words. After no, just the first step is used.
    dialog.Steps = {Ignore, Ignore, Ignore};
    // Answers are used in the order queued: this one goes to the question about the remainder, the
    // next to the report, which appears after no as well.
    TMessageBoxScript::Instance().Push(answer);
    TMessageBoxScript::Instance().Push(idOK);
    SpellcheckDocument(doc, dialog);
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              "Kestrane has finished checking the current selection. Would you like to spellcheck the remainder of "
              "this document?");
    EXPECT_EQ(shown[1], "Spellchecking complete.\r0 change(s) made.");
    if (answer == idYes)
      EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"fxo", "lazzy", "dgo"}));
    else
      EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"fxo"}));
  }
}

// Three kinds of word meet here. "zzz" has no language and is not asked about, but adds the
// caution to the report; the two German words lead to one warning; "dgo" is asked about as usual.
TEST_F(InteractiveSpellcheck, WordsWithoutLanguageOrSpellcheckerAreReported) {
  TDoc& doc = Make("{lang=1024}zzz {lang=1031}Hund {lang=1031}Katze {lang=1033}dgo");
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  TScriptedDialog dialog;
  dialog.Steps = {Ignore};
  TMessageBoxScript::Instance().Push(idOK);
  TMessageBoxScript::Instance().Push(idOK);
  SpellcheckDocument(doc, dialog);
  EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"dgo"}));
  const auto shown = Messages();
  ASSERT_EQ(shown.size(), 2u);  // German is warned about once
  // rfind with position 0 matches at the very start or not at all, so this is a prefix test that
  // leaves the rest of the message open.
  EXPECT_EQ(shown[0].rfind("No spellchecker is installed for language ", 0), 0u) << shown[0];
  EXPECT_NE(shown[1].find("0 change(s) made.\r\rCaution! All text fragments with no specific language coding"),
            std::string::npos)
      << shown[1];
}

TEST_F(InteractiveSpellcheck, DoubledWordsAreAskedAboutAsAPairAndChangeLeavesOne) {
  // GeneralOptions is global and outlives the test, so its flags are saved here and put back at
  // the end.
  const uint32_t flags = GeneralOptions.SCFlags;
  GeneralOptions.SCFlags = flags | 0x40;
  const struct {
    const char* Title;
    TScriptedDialog::TStep Step;
    const char* Text;
    int32_t Changes;
  } cases[] = {
      {"change leaves one word and one space", Change, "the dog jumps over The the  lazy dog", 1},
      {"ignore keeps both", Ignore, "the dog dog jumps over The the  lazy dog", 0},
  };
  for (const auto& c : cases) {
    TMessageBoxScript::Instance().End();
    TMessageBoxScript::Instance().Begin();
    // The second pair differs in case only and has two spaces: it is
    // still a doubled word; the last "dog" follows "lazy".
    TDoc& doc = Make("{lang=1033}the dog dog jumps over The the  lazy dog");
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
    TScriptedDialog dialog;
    TSpellQuestion first;
    // The question is copied before the step answers it, so its fields can be examined after the
    // run has returned.
    dialog.Steps = {[&](TSpellQuestion& q) {
                      first = q;
                      return c.Step(q);
                    },
                    Ignore};
    TMessageBoxScript::Instance().Push(idOK);
    const TSpellRunResult result = SpellcheckDocument(doc, dialog);
    EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"dog dog", "The the"})) << c.Title;
    EXPECT_TRUE(first.Doubled) << c.Title;
    // The question shows the pair "dog dog", but the replacement offered is the single word, which
    // is how a plain change removes the repetition.
    EXPECT_EQ(Utf16ToUtf8(first.Replacement), "dog") << c.Title;
    EXPECT_EQ(first.Suggestions, (TSuggestions{u"dog"})) << c.Title;
    EXPECT_EQ(Text(), c.Text) << c.Title;
    EXPECT_EQ(result.Changes, c.Changes) << c.Title;
  }
  // Without the option nothing is asked.
  GeneralOptions.SCFlags = flags & ~0x40u;
  // Both words are in the word list, so with the option off there is no misspelling left to raise
  // a question either.
  TDoc& doc = Make("{lang=1033}the dog dog");
  TScriptedDialog dialog;
  TMessageBoxScript::Instance().Push(idOK);
  SpellcheckDocument(doc, dialog);
  EXPECT_TRUE(dialog.Asked.empty());
  GeneralOptions.SCFlags = flags;
}

// Changing "teh" to "the" gives "the the dog", and the run then compares the new word with the one
// before it. The second change removes the repetition, so one original mistake counts as 2
// changes.
TEST_F(InteractiveSpellcheck, AChangedWordThatRepeatsTheOneBeforeIsAskedAboutAsADoubledWord) {
  const uint32_t flags = GeneralOptions.SCFlags;
  GeneralOptions.SCFlags = flags | 0x40;
  TDoc& doc = Make("{lang=1033}the teh dog");
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  TScriptedDialog dialog;
  TSpellQuestion second;
  dialog.Steps = {[](TSpellQuestion& q) {
                    q.Replacement = u"the";
                    return TSpellAnswer::saChange;
                  },
                  [&](TSpellQuestion& q) {
                    second = q;
                    return TSpellAnswer::saChange;
                  }};
  TMessageBoxScript::Instance().Push(idOK);
  const TSpellRunResult result = SpellcheckDocument(doc, dialog);
  EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"teh", "the the"}));
  EXPECT_TRUE(second.Doubled);
  EXPECT_EQ(Text(), "the dog");
  EXPECT_EQ(result.Changes, 2);
  GeneralOptions.SCFlags = flags;
}

namespace {

// A dialog host that names a language when asked.
class TLanguageDialog : public TScriptedDialog {
 public:
  // The counter rises before the answer is looked at, so declining is counted too. On false the
  // caller's language is left as it was.
  bool ChooseLanguage(int32_t& language) override {
    ++LanguageAsked;
    if (Answer == 0) return false;
    language = Answer;
    return true;
  }
  // 0 stands for declining the question; another value is handed over as the chosen language.
  int32_t Answer = 0;
  int LanguageAsked = 0;
};

}  // namespace

TEST_F(InteractiveSpellcheck, TextWithoutAnyLanguageAsksForOneAndStartsAgain) {
  for (const int32_t chosen : {0, 1033}) {
    TMessageBoxScript::Instance().End();
    TMessageBoxScript::Instance().Begin();
    TDoc& doc = Make("{lang=1024}the dgo\n{lang=1024}a fox");
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
    TLanguageDialog dialog;
    dialog.Answer = chosen;
    TMessageBoxScript::Instance().Push(idOK);              // no language anywhere
    // Declining ends the run without a report, so the second answer is queued just when a language
    // is chosen.
    if (chosen) TMessageBoxScript::Instance().Push(idOK);  // the report of the second run
    SpellcheckDocument(doc, dialog);
    // One question in both passes: after 1033 is chosen, the repeated run finds a language and
    // does not ask again.
    EXPECT_EQ(dialog.LanguageAsked, 1) << chosen;
    const auto shown = Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind("No specific language coding could be found for any fragment of this document.", 0), 0u);
    if (chosen) {
      // The whole text took the language, as one undoable step, and the
      // second run found the misspelling.
      EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(1, 1))[cpLanguage], 1033);
      // The dialog has no steps, so its default answer accepts the suggestion and "dgo" becomes
      // "dog".
      EXPECT_EQ(dialog.Asked, (std::vector<std::string>{"dgo"}));
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_EQ(shown[1], "Spellchecking complete.\r1 change(s) made.");
      EXPECT_EQ(Text(), "the dog|a fox");
    } else {
      EXPECT_EQ(shown.size(), 1u) << "no report after the question is declined";
      EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(1, 1))[cpLanguage], 1024);
    }
  }
}
