#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "proofing/spelling/BackgroundSpelling.h"

#include <gtest/gtest.h>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/layout/paint/LinePainter.h"
#include "document/model/managers/FontManager.h"
#include "document/model/doc/SpellingService.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/WordListServices.h"
#include "platform/base/SysUtils.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/settings/OverusedWordsData.h"
#include "platform/base/Clock.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace backgroundspellingtest {

namespace {

// Gives a test document a window of its own (freed with the document).
void AttachWindow(TDoc& doc) {
  DocState(doc).Window = new TFakeDocWindow;
  DocCore(doc).SetMode(mfNoWindow, false);
}

class BackgroundSpelling : public TSpellingFixture {
 protected:
  void SetUp() override {
    TSpellingFixture::SetUp();
    InstallSpelling();
    WriteWords("en.txt", {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "a"});
    WriteDescriptor("en.ksc", 1033, {"en.txt"}, {"My Dictionary 1.tlx"});
    GeneralOptions.SCFlags = 0x01F0 | 0x20;  // spelling as the user types is on
    GetSpellcheckManager();                  // made at start-up
  }
  void TearDown() override {
    SetPaintSpellingService(nullptr);
    SetDocSpellingService(nullptr);
    SetWordListServices(nullptr);
    SetOverusedWordsServices(nullptr);
    TSpellingFixture::TearDown();
  }
  std::unique_ptr<TTestDoc> Make(const std::string& description) {
    auto t = std::make_unique<TTestDoc>(description);
    AttachWindow(t->Doc());
    return t;
  }
  // Background steps until the state is final (or too many were taken).
  static void RunToEnd(TDoc& doc) {
    for (int i = 0; i < 1000 && DocProofing(doc).SpellState == 5; ++i) BackgroundSpellStep(doc);
  }
  // The misspellings of a paragraph as "offset:length" items.
  static std::string Marks(TDoc& doc, int32_t par) {
    TSpellErrors errors;
    DocCore(doc).GetPar(par)->GetSpellErrors(errors);
    std::string out;
    for (int32_t i = 0; i < errors.Count; ++i)
      out += (out.empty() ? "" : " ") + std::to_string(errors.Entries[i].Offset) + ":" +
             std::to_string(errors.Entries[i].Length);
    return out;
  }

  TFakeDocHost Host;
  TFakeViewService View;
  TScopedManualClock Clock;
};

}  // namespace

TEST_F(BackgroundSpelling, MarksMisspeltWordsAndClearsThemAfterAnEdit) {
  auto t = Make("{lang=1033}the quikc brown fox\n{lang=1033}jumps ovr the lazy dgo\n{lang=1033}a dog");
  TDoc& doc = t->Doc();
  EXPECT_EQ(DocProofing(doc).SpellState, 1);  // not started yet
  DocProofing(doc).RestartSpelling();
  EXPECT_EQ(DocProofing(doc).SpellState, 5);
  RunToEnd(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 4);
  EXPECT_EQ(Marks(doc, 0), "4:5");
  EXPECT_EQ(Marks(doc, 1), "6:3 19:3");
  EXPECT_EQ(Marks(doc, 2), "");
  for (int32_t p = 0; p < 3; ++p)
    EXPECT_TRUE(DocCore(doc).GetPar(p)->IsRangeSpellChecked(0, DocCore(doc).GetParLength(p))) << p;

  // Correcting the words: an undoable edit restarts the check, and the
  // marks of the changed paragraphs go.
  TTextPos from = MakePos(0, 4), to = MakePos(0, 9);
  std::u16string text = u"quick";
  DocState(doc).DoOperation(ocReplaceRange, &from, &to, &text, nullptr, nullptr);
  from = MakePos(1, 19), to = MakePos(1, 22), text = u"dog";
  DocState(doc).DoOperation(ocReplaceRange, &from, &to, &text, nullptr, nullptr);
  from = MakePos(1, 6), to = MakePos(1, 9), text = u"over";
  DocState(doc).DoOperation(ocReplaceRange, &from, &to, &text, nullptr, nullptr);
  EXPECT_EQ(DocProofing(doc).SpellState, 5);
  RunToEnd(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 2);
  EXPECT_EQ(Marks(doc, 0), "");
  EXPECT_EQ(Marks(doc, 1), "");

  // Undo brings the misspelling back.
  DocUndo(doc).Undo(true);
  RunToEnd(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 4);
  EXPECT_EQ(Marks(doc, 1), "6:3");
}

TEST_F(BackgroundSpelling, StatesForTextWithoutSpellcheckerAndDocumentsLeftOut) {
  auto t = Make("{lang=1033}the dog\n{lang=1031}der Hund\n{lang=1024}zzzz");
  TDoc& doc = t->Doc();
  DocProofing(doc).RestartSpelling();
  RunToEnd(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 3);
  TSpellErrors errors;
  DocCore(doc).GetPar(1)->GetSpellErrors(errors);
  EXPECT_TRUE(errors.NoChecker);
  EXPECT_EQ(errors.Count, 0);

  // Spelling as the user types off: nothing is checked.
  auto off = Make("{lang=1033}dgo");
  DocProofing(off->Doc()).RestartSpelling();
  GeneralOptions.SCFlags &= ~0x80u;
  RunToEnd(off->Doc());
  EXPECT_EQ(DocProofing(off->Doc()).SpellState, 5);
  EXPECT_EQ(Marks(off->Doc(), 0), "");
  GeneralOptions.SCFlags |= 0x80u;

  // A document of the batch conversion, and one without a window, never
  // start.
  auto excluded = Make("{lang=1033}dgo");
  DocProofing(excluded->Doc()).SpellExcluded = true;
  DocProofing(excluded->Doc()).RestartSpelling();
  EXPECT_EQ(DocProofing(excluded->Doc()).SpellState, 1);
  TTestDoc headless("{lang=1033}dgo");
  DocProofing(headless.Doc()).RestartSpelling();
  EXPECT_EQ(DocProofing(headless.Doc()).SpellState, 1);
}

TEST_F(BackgroundSpelling, DictionaryChangeRechecksEveryParagraphButLeavesAnIdleDocumentIdle) {
  auto t = Make("{lang=1033}the Kestrane dog");
  TDoc& doc = t->Doc();
  SetActiveDoc(&doc);
  auto idle = Make("{lang=1033}zzz");
  DocProofing(doc).RestartSpelling();
  RunToEnd(doc);
  EXPECT_EQ(Marks(doc, 0), "4:8");
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  ASSERT_TRUE(en->AddToUserDictionary(u"Kestrane", 0));
  EXPECT_EQ(DocProofing(doc).SpellState, 5);
  EXPECT_FALSE(DocCore(doc).GetPar(0)->IsRangeSpellChecked(0, 1));
  RunToEnd(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 2);
  EXPECT_EQ(Marks(doc, 0), "");
  BackgroundSpellStep(idle->Doc());
  EXPECT_EQ(DocProofing(idle->Doc()).SpellState, 1);
  SetActiveDoc(nullptr);
}

TEST_F(BackgroundSpelling, PendingWordWaitsFiveSecondsOrUntilTheCaretLeaves) {
  auto t = Make("{lang=1033}the dgo");
  TDoc& doc = t->Doc();
  DocProofing(doc).RestartSpelling();
  // "dgo" was just typed: the caret stands at its end.
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 7), 0, 0};
  DocProofing(doc).SpellWordBeingTyped = true;
  DocProofing(doc).SetPendingWord(false);
  DocProofing(doc).SpellWordBeingTyped = false;
  ASSERT_TRUE(DocProofing(doc).SpellPending);
  for (int i = 0; i < 20; ++i) BackgroundSpellStep(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 5);  // the end waits for the pending word
  EXPECT_EQ(Marks(doc, 0), "");
  Clock.Clock.Advance(PendingWordDelayMs - 1);
  BackgroundSpellStep(doc);
  EXPECT_TRUE(DocProofing(doc).SpellPending);
  Clock.Clock.Advance(1);
  BackgroundSpellStep(doc);
  EXPECT_FALSE(DocProofing(doc).SpellPending);
  RunToEnd(doc);
  EXPECT_EQ(DocProofing(doc).SpellState, 4);
  EXPECT_EQ(Marks(doc, 0), "4:3");

  // Checked at once when the caret leaves the word.
  auto other = Make("{lang=1033}a fxo");
  TDoc& second = other->Doc();
  DocProofing(second).RestartSpelling();
  DocSelection(second).Caret = TCaretPos{MakePos(0, 5), 0, 0};
  DocProofing(second).SpellWordBeingTyped = true;
  DocProofing(second).SetPendingWord(false);
  DocProofing(second).SpellWordBeingTyped = false;
  DocSelection(second).SetCaret(TCaretPos{MakePos(0, 4), 0, 0}, 0);  // still in the word
  EXPECT_TRUE(DocProofing(second).SpellPending);
  DocSelection(second).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 0);
  EXPECT_FALSE(DocProofing(second).SpellPending);
  EXPECT_EQ(Marks(second, 0), "2:3");
}

TEST_F(BackgroundSpelling, TypedWordAtTheEndOfALongParagraphChecksOnlyItsLine) {
  TFontManager fonts;  // the lines are laid out
  std::string text = "{lang=1033}";
  for (int i = 0; i < 500; ++i) text += "the quick brown fox ";
  auto t = Make(text + "jumps");
  TDoc& doc = t->Doc();
  const int32_t length = DocCore(doc).GetParLength(0);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, length - 1), 0, 0};
  TPar& par = *DocCore(doc).GetPar(0);
  par.Relayout(true, 4320);
  ASSERT_GT(par.GetLineCount(), 50);
  DocProofing(doc).RestartSpelling();
  RunToEnd(doc);
  ASSERT_EQ(DocProofing(doc).SpellState, 2);
  // A word typed at the end: the paragraph's results are gone with the
  // edit, but checking the word reads its line only.
  TTextPos at = MakePos(0, length - 1);
  std::u16string typed = u" dgo";
  DocState(doc).DoOperation(ocReplaceRange, &at, &at, &typed, nullptr, nullptr);
  par.Relayout(true, 4320);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, length + 3), 0, 0};
  DocProofing(doc).SpellWordBeingTyped = true;
  DocProofing(doc).SetPendingWord(false);
  DocProofing(doc).SpellWordBeingTyped = false;
  ASSERT_TRUE(DocProofing(doc).SpellPending);
  TSpellchecker& checker = *GetSpellcheckManager().GetSpellchecker(1033, true, false);
  const int64_t before = checker.WordsChecked;
  DocProofing(doc).CheckPendingWord(false);
  const int64_t checked = checker.WordsChecked - before;
  EXPECT_GT(checked, 0);
  EXPECT_LT(checked, 40);  // a line holds a dozen words; the paragraph 2,000
  EXPECT_NE(Marks(doc, 0).find(std::to_string(length) + ":3"), std::string::npos) << Marks(doc, 0);
}

TEST_F(BackgroundSpelling, PainterChecksAnUncheckedLineUnlessPaused) {
  auto t = Make("{lang=1033}the dgo");
  TDoc& doc = t->Doc();
  TPaintSpellingService& painter = GetPaintSpellingService();
  EXPECT_TRUE(painter.BackgroundCheckingOn());
  painter.CheckParagraphs(doc, 0, 0);
  EXPECT_EQ(Marks(doc, 0), "");  // spelling has not started
  DocProofing(doc).RestartSpelling();
  GetSpellcheckManager().Flags |= smPaused;  // a message box is up
  painter.CheckParagraphs(doc, 0, 0);
  EXPECT_EQ(Marks(doc, 0), "");
  GetSpellcheckManager().Flags &= ~smPaused;
  painter.CheckParagraphs(doc, 0, 0);
  EXPECT_EQ(Marks(doc, 0), "4:3");
}

TEST_F(BackgroundSpelling, AtStartTheDictionaryWaitsForTheSpellingStepAfterTheStatusBarOrAPaintWantedIt) {
  auto t = Make("{lang=1033}the dgo");
  TDoc& doc = t->Doc();
  TSpellcheckManager& manager = GetSpellcheckManager();
  manager.DeferLoading = true;  // as the program's start sets it
  const TSpellchecker* checker = manager.GetSpellchecker(1033, false, false);
  ASSERT_NE(checker, nullptr);
  SetActiveDoc(&doc);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 5), 0, 0};
  // A spelling step before anything wanted the dictionary keeps waiting.
  GetSpellcheckService().BackgroundStep();
  EXPECT_TRUE(manager.DeferLoading);
  // The status bar's refresh starts the document's check but looks at no
  // word; the painter checks no line.
  GetSpellcheckService().UpdateWordAtCaret();
  EXPECT_EQ(DocProofing(doc).SpellState, 5);
  EXPECT_FALSE(manager.WordAtCaret.Misspelt);
  GetPaintSpellingService().CheckParagraphs(doc, 0, 0);
  EXPECT_EQ(Marks(doc, 0), "");
  EXPECT_FALSE(checker->Initialized);
  // The next spelling step ends the wait: the dictionary is loaded and the
  // marks and the word at the caret follow.
  GetSpellcheckService().BackgroundStep();
  EXPECT_FALSE(manager.DeferLoading);
  EXPECT_TRUE(checker->Initialized);
  GetPaintSpellingService().CheckParagraphs(doc, 0, 0);
  EXPECT_EQ(Marks(doc, 0), "4:3");
  GetSpellcheckService().UpdateWordAtCaret();
  EXPECT_TRUE(manager.WordAtCaret.Misspelt);
  SetActiveDoc(nullptr);
}

TEST_F(BackgroundSpelling, TheSpellingTimerStepsTheActiveDocument) {
  auto t = Make("{lang=1033}the dgo");
  TDoc& doc = t->Doc();
  DocProofing(doc).RestartSpelling();
  GetSpellcheckService().BackgroundStep();  // no active document
  EXPECT_EQ(DocProofing(doc).SpellState, 5);
  SetActiveDoc(&doc);
  for (int i = 0; i < 100 && DocProofing(doc).SpellState == 5; ++i) GetSpellcheckService().BackgroundStep();
  SetActiveDoc(nullptr);
  EXPECT_EQ(DocProofing(doc).SpellState, 4);
  EXPECT_EQ(Marks(doc, 0), "4:3");
}

namespace {
using DocumentSpellcheck = BackgroundSpelling;
}

TEST_F(DocumentSpellcheck, NextMisspellingFromTheCaretWrapsAndSkipsTheWordShown) {
  auto t = Make("{lang=1033}the dgo over\n{lang=1033}a fxo over");
  TDoc& doc = t->Doc();
  TSpellcheckManager& manager = GetSpellcheckManager();
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  EXPECT_EQ(manager.CheckDoc(doc, cdNextMisspelt), 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 7));  // after "dgo"
  // "dgo" ends at the caret: passed over.
  EXPECT_EQ(manager.CheckDoc(doc, cdNextMisspelt), 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 5));  // after "fxo"
  EXPECT_EQ(manager.CheckDoc(doc, cdNextMisspelt), 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 7));  // wrapped to the start

  // "Show next misspelling" goes by the document's spelling state.
  SetActiveDoc(&doc);
  DocProofing(doc).RestartSpelling();
  RunToEnd(doc);
  ASSERT_EQ(DocProofing(doc).SpellState, 4);
  EXPECT_TRUE(manager.GoToNextSpellingIssue());
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 5));
  EXPECT_EQ(Utf16ToUtf8(manager.WordAtCaret.Word), "fxo");
  EXPECT_TRUE(manager.WordAtCaret.Misspelt);
  SetActiveDoc(nullptr);

  auto clean = Make("{lang=1033}the dog");
  DocSelection(clean->Doc()).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  EXPECT_EQ(manager.CheckDoc(clean->Doc(), cdNextMisspelt), 0);
  EXPECT_EQ(DocSelection(clean->Doc()).Caret.Pos, MakePos(0, 0));
}

TEST_F(DocumentSpellcheck, NextTextWithoutSpellcheckerAndReplacingTheWord) {
  auto t = Make("{lang=1033}the dog {lang=1031}Hund {lang=1033}dgo");
  TDoc& doc = t->Doc();
  TSpellcheckManager& manager = GetSpellcheckManager();
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  EXPECT_EQ(manager.CheckDoc(doc, cdNextNoChecker), 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 8));  // at the start of "Hund"

  // A suggestion replaces the selected word as one undoable step.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 13, 0, 16);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 16), 0, 0};
  auto text = [&] {
    TTextRun all{};
    all.Start.Pos = MakePos(0, 0);
    all.Length = DocCore(doc).GetParLength(0) - 1;
    std::u16string out;
    DocText(doc).GetRunText(all, 0, out);
    return Utf16ToUtf8(out);
  };
  manager.CheckDoc(doc, cdReplaceWord, nullptr, u"dog");
  EXPECT_EQ(text(), "the dog Hund dog");
  EXPECT_EQ(DocFormats(doc).GetLanguageAt(0, 14), 1033);
  DocUndo(doc).Undo(true);
  EXPECT_EQ(text(), "the dog Hund dgo");
}

TEST_F(BackgroundSpelling, DoubledWordsAreMarkedWhenTheOptionAsks) {
  WriteWords("My Dictionary 1.tlx", {"that that"});
  FreeSpellcheckManager();
  GetSpellcheckManager();
  // Caret: in the second word; Doubled: its record at the caret reports it.
  const struct {
    const char* Text;
    uint32_t Flags;
    const char* Marks;
    int32_t Caret;
    bool Doubled;
  } cases[] = {
      {"{lang=1033}the the dog", 0x1F0, "4:3", 5, true},
      {"{lang=1033}the  The dog", 0x1F0, "5:3", 6, true},          // any case, any number of spaces
      {"{lang=1033}the the dog", 0x1B0, "", 5, false},             // option off
      {"{lang=1033}the, the dog", 0x1F0, "", 6, false},            // not only spaces between
      {"{lang=1033}said that that dog", 0x1F0, "0:4", 11, false},  // "that that" is a phrase of the dictionary
      {"{lang=1033}12 12 dog", 0x1F0, "", 4, false},               // numbers
  };
  for (const auto& c : cases) {
    GeneralOptions.SCFlags = c.Flags | 0x20;
    auto t = Make(c.Text);
    DocProofing(t->Doc()).RestartSpelling();
    RunToEnd(t->Doc());
    EXPECT_EQ(Marks(t->Doc(), 0), c.Marks) << c.Text;
    DocSelection(t->Doc()).Caret = TCaretPos{MakePos(0, c.Caret), 0, 0};
    SetActiveDoc(&t->Doc());
    TSpellcheckManager& manager = GetSpellcheckManager();
    manager.UpdateMisspeltWordAtCaret();
    EXPECT_EQ(manager.WordAtCaret.Doubled, c.Doubled) << c.Text;
    EXPECT_EQ(manager.WordAtCaret.Misspelt, c.Doubled) << c.Text;
    SetActiveDoc(nullptr);
  }
}

}  // namespace backgroundspellingtest
