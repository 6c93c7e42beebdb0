// Tools > AutoCorrect... over a document with the prompt scripted, and the
// replacement list files.
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "proofing/autocorrect/AutocorrectRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/doc/ModelCheck.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/autocorrect/AutocorrectTyping.h"
#include "proofing/autocorrect/ReplacementListFile.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// The prompt of the tests: records what it was asked and answers from the
// script (Accept when the script has run out); the between-paragraph
// showings answer from their own script (nothing by default).
class TScriptedPrompt : public TAutoCorrectPromptHost {
 public:
  uint8_t Ask(TDoc& doc, const std::string& question, const std::u16string& word, int32_t, bool cancelOnly) override {
    if (cancelOnly) {
      ++Pumps;
      if (Between.empty()) return aaUndecided;
      const uint8_t a = Between.front();
      Between.erase(Between.begin());
      return a;
    }
    Questions.push_back(question);
    Words.push_back(Utf16ToUtf8(word));
    // The correction is selected while the prompt asks.
    Selected.push_back(DocSelection(doc).HasSelection());
    if (Answers.empty()) return aaAccept;
    const uint8_t a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
  void BeginRun(TDoc&) override { ++Begun; }
  void EndRun(TDoc&) override { ++Ended; }
  std::vector<uint8_t> Answers, Between;
  std::vector<std::string> Questions, Words;
  std::vector<bool> Selected;
  int Pumps = 0, Begun = 0, Ended = 0;
};

class AutocorrectRun : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InstallAutocorrect();
    FSavedFlags = AutocorrectSettings.Flags;
    // Replacements and ordinals only, so that the cases stay readable.
    AutocorrectSettings.Flags = acReplaceText | acOrdinals;
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    AutocorrectSettings.Flags = FSavedFlags;
    SetAutoCorrectService(nullptr);
    FreeAutocorrectManager();
  }
  TDoc& Make(const std::string& description) {
    Doc = std::make_unique<TTestDoc>(description);
    DocState(Doc->Doc()).Window = new TFakeDocWindow;
    DocCore(Doc->Doc()).SetMode(mfNoWindow, false);
    return Doc->Doc();
  }
  std::string Text() { return Doc->DescribeAll(); }
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : TMessageBoxScript::Instance().Shown()) out.push_back(m.Text);
    return out;
  }
  std::unique_ptr<TTestDoc> Doc;
  TFakeDocHost Host;
  TFakeViewService View;

 private:
  uint32_t FSavedFlags = 0;
};

const char* const kFixture = "see teh cat\nadn teh 1st dog\nteh end";

}  // namespace

TEST_F(AutocorrectRun, AnswersDecideWhatStaysAndOneUndoRevertsTheRun) {
  const std::string corrected = "see the cat\nand the 1{script=1}st{script=0} dog\nthe end";
  const struct {
    const char* Name;
    std::vector<uint8_t> Answers;
    std::vector<std::string> Words;  // asked about, in order
    std::string Result;
    int Changes;
    bool Cancelled;
  } cases[] = {
      {"accept every one", {}, {"the", "and", "the", "1st", "the"}, corrected, 5, false},
      {"reject every one",
       {aaReject, aaReject, aaReject, aaReject, aaReject},
       {"the", "and", "the", "1st", "the"},
       kFixture,
       0,
       false},
      {"accept all of a key asks about it no more",
       {aaAcceptAll, aaAccept, aaAccept},
       {"the", "and", "1st"},
       corrected,
       5,
       false},
      {"reject all of a key skips that key only",
       {aaRejectAll, aaAccept, aaAccept},
       {"the", "and", "1st"},
       "see teh cat\nand teh 1{script=1}st{script=0} dog\nteh end",
       2,
       false},
      {"reject all of a rule skips the rule",
       {aaAccept, aaAccept, aaAccept, aaRejectAll, aaAccept},
       {"the", "and", "the", "1st", "the"},
       "see the cat\nand the 1st dog\nthe end",
       4,
       false},
      {"autocorrect all finishes without questions", {aaAccept, aaAutoAll}, {"the", "and"}, corrected, 5, false},
      {"cancel keeps the earlier corrections",
       {aaAccept, aaAccept, aaCancel},
       {"the", "and", "the"},
       "see the cat\nand teh 1st dog\nteh end",
       2,
       true},
  };
  for (const auto& c : cases) {
    TDoc& doc = Make(kFixture);
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 0), 0, 0};
    TScriptedPrompt prompt;
    prompt.Answers = c.Answers;
    TMessageBoxScript::Instance().Begin();
    TMessageBoxScript::Instance().Push(idOK);
    const TAutoCorrectRunResult result = AutoCorrectDocument(doc, prompt);
    EXPECT_EQ(prompt.Words, c.Words) << c.Name;
    EXPECT_EQ(Text(), c.Result) << c.Name;
    EXPECT_EQ(result.Changes, c.Changes) << c.Name;
    EXPECT_EQ(result.Cancelled, c.Cancelled) << c.Name;
    for (bool selected : prompt.Selected) EXPECT_TRUE(selected) << c.Name;
    // The report comes only when the run was not cancelled.
    const std::vector<std::string> report{"AutoCorrect complete.\r" + std::to_string(c.Changes) + " change(s) made."};
    EXPECT_EQ(Messages(), c.Cancelled ? std::vector<std::string>{} : report) << c.Name;
    // Every way out puts the windows back, and the states of the run go.
    EXPECT_EQ(prompt.Begun, 1) << c.Name;
    EXPECT_EQ(prompt.Ended, 1) << c.Name;
    EXPECT_FALSE(AutoCorrectRunning()) << c.Name;
    for (int rule = 0; rule < AutocorrectRuleCount; ++rule) EXPECT_EQ(AutoCorrectRuleState(rule), 0) << c.Name;
    // One Undo takes the whole run back.
    if (c.Changes > 0) {
      DocUndo(doc).Undo();
      EXPECT_EQ(Text(), kFixture) << c.Name;
    }
  }
}

TEST_F(AutocorrectRun, TheNextRunAsksAgainAfterRejectAll) {
  TDoc& doc = Make("teh teh");
  TScriptedPrompt first;
  first.Answers = {aaRejectAll};
  TMessageBoxScript::Instance().Push(idOK);
  AutoCorrectDocument(doc, first);
  EXPECT_EQ(first.Words, std::vector<std::string>{"the"});
  TScriptedPrompt second;
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_EQ(AutoCorrectDocument(doc, second).Changes, 2);
  EXPECT_EQ(second.Words, (std::vector<std::string>{"the", "the"}));
  EXPECT_EQ(Text(), "the the");
}

TEST_F(AutocorrectRun, WhichParagraphsAndInWhatOrder) {
  // The caret in the middle: the paragraphs after it first, then those
  // before it.
  {
    TDoc& doc = Make("teh a\nadn b\nteh c");
    DocSelection(doc).Caret = TCaretPos{MakePos(1, 2), 0, 0};
    TScriptedPrompt prompt;
    prompt.Answers = {aaAccept, aaAccept, aaReject};
    TMessageBoxScript::Instance().Push(idOK);
    AutoCorrectDocument(doc, prompt);
    EXPECT_EQ(Text(), "teh a\nand b\nthe c");
  }
  // A selection inside one paragraph processes that paragraph whole, and
  // only it.
  {
    TDoc& doc = Make("teh a\nadn teh b\nteh c");
    DocSelection(doc).SetSelection(1, 5, 1, 6, 0);
    TScriptedPrompt prompt;
    TMessageBoxScript::Instance().Push(idOK);
    EXPECT_EQ(AutoCorrectDocument(doc, prompt).Changes, 2);
    EXPECT_EQ(Text(), "teh a\nand the b\nteh c");
  }
  // Nothing to correct: no question, a report of 0.
  {
    TDoc& doc = Make("nothing here\nat all");
    TScriptedPrompt prompt;
    TMessageBoxScript::Instance().Begin();
    TMessageBoxScript::Instance().Push(idOK);
    EXPECT_EQ(AutoCorrectDocument(doc, prompt).Changes, 0);
    EXPECT_TRUE(prompt.Words.empty());
    EXPECT_EQ(prompt.Pumps, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"AutoCorrect complete.\r0 change(s) made."});
  }
}

TEST_F(AutocorrectRun, CancelBetweenParagraphsStopsEvenAfterAutoCorrectAll) {
  TDoc& doc = Make("teh a\nteh b\nteh c");
  TScriptedPrompt prompt;
  prompt.Answers = {aaAutoAll};
  // After the first paragraph the prompt lets input through; the user
  // cancels there.
  prompt.Between = {aaCancel};
  const TAutoCorrectRunResult result = AutoCorrectDocument(doc, prompt);
  EXPECT_TRUE(result.Cancelled);
  EXPECT_EQ(result.Changes, 1);
  EXPECT_EQ(Text(), "the a\nteh b\nteh c");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(prompt.Ended, 1);
}

// Where two long texts part, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "equal";
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const size_t from = i < 40 ? 0 : i - 40;
  return "differ at " + std::to_string(i) + " of " + std::to_string(got.size()) + "/" + std::to_string(want.size()) +
         ": got \"" + got.substr(from, 80) + "\", want \"" + want.substr(from, 80) + "\"";
}

// The test programs check the whole model after every operation, which on
// the large documents below would be the work measured; they check it once
// at the end instead.
class TModelCheckedAtEnd {
 public:
  explicit TModelCheckedAtEnd(TDoc& doc) : FDoc(doc), FHandler(OperationModelCheck()) {
    SetOperationModelCheck(nullptr);
  }
  ~TModelCheckedAtEnd() {
    SetOperationModelCheck(FHandler);
    const TModelCheckReport report = CheckDocumentModel(FDoc);
    EXPECT_TRUE(report.Sound()) << report.Describe();
  }

 private:
  TDoc& FDoc;
  TModelCheckHandler FHandler;
};

// A paragraph of about 100,000 characters, every rule switched on: the run
// goes to its end (each word is read from the paragraph's text, not the
// whole paragraph again for every word and rule), every unit of it gets
// the same corrections, and one Undo takes them all back.
TEST_F(AutocorrectRun, AVeryLongParagraphIsCorrectedToItsEnd) {
  AutocorrectSettings.Flags = acTwoCapitals | acSentenceCapital | acCapsLock | acSmartSpaces | acReplaceText |
                              acOrdinals | acFractions | acHyperlinks | acLists | acTables | acHorizontalLines;
  const std::string unit = "teh cat saw  1st dog,then ran.";
  const std::string fixed = "The cat saw 1{script=1}st{script=0} dog, then ran.";
  constexpr int kUnits = 3300;
  std::string text, expected;
  for (int i = 0; i < kUnits; ++i) {
    if (i > 0) {
      text += ' ';
      expected += ' ';
    }
    text += unit;
    expected += fixed;
  }
  ASSERT_GT(text.size(), 100000u);
  TDoc& doc = Make(text);
  TModelCheckedAtEnd check(doc);
  TScriptedPrompt prompt;
  prompt.Answers = {aaAutoAll};
  TMessageBoxScript::Instance().Push(idOK);
  const TAutoCorrectRunResult result = AutoCorrectDocument(doc, prompt);
  EXPECT_EQ(prompt.Words.size(), 1u);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(result.Changes, 5 * kUnits);
  EXPECT_EQ(FirstDifference(Text(), expected), "equal");
  DocUndo(doc).Undo();
  EXPECT_EQ(FirstDifference(Text(), text), "equal");
}

// A document of 10,000 paragraphs: corrected to its last paragraph, and a
// Cancel between two paragraphs stops the run there, keeping what was done.
TEST_F(AutocorrectRun, TenThousandParagraphsAndCancelBetweenThem) {
  constexpr int kPars = 10000;
  auto join = [&](int corrected) {
    std::string out;
    for (int i = 0; i < kPars; ++i) {
      if (i > 0) out += '\n';
      out += i < corrected ? "the 1{script=1}st{script=0}" : "teh 1st";
    }
    return out;
  };
  const std::string text = join(0);
  {
    TDoc& doc = Make(text);
    TModelCheckedAtEnd check(doc);
    TScriptedPrompt prompt;
    prompt.Answers = {aaAutoAll};
    TMessageBoxScript::Instance().Push(idOK);
    const TAutoCorrectRunResult result = AutoCorrectDocument(doc, prompt);
    EXPECT_EQ(result.Changes, 2 * kPars);
    EXPECT_EQ(prompt.Pumps, kPars);
    EXPECT_EQ(FirstDifference(Text(), join(kPars)), "equal");
    DocUndo(doc).Undo();
    EXPECT_EQ(FirstDifference(Text(), text), "equal");
  }
  {
    TDoc& doc = Make(text);
    TModelCheckedAtEnd check(doc);
    TScriptedPrompt prompt;
    prompt.Answers = {aaAutoAll};
    prompt.Between.assign(5999, aaUndecided);
    prompt.Between.push_back(aaCancel);
    TMessageBoxScript::Instance().Begin();
    const TAutoCorrectRunResult result = AutoCorrectDocument(doc, prompt);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Changes, 2 * 6000);
    EXPECT_EQ(FirstDifference(Text(), join(6000)), "equal");
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(AutocorrectRun, QuestionsShowTheEntryAsStored) {
  EXPECT_EQ(AutoCorrectQuestion(0, u"c/o", u"care\u00A0of", 1033, u""), "Replace\r\"c/o\" with\r\"care\u00B0of\"");
  EXPECT_EQ(AutoCorrectQuestion(4, u"", u"", 1033, u"\u2019"), "Replace straight '\rwith curly \u2019");
  EXPECT_EQ(AutoCorrectQuestion(4, u"", u"", 1033, u"\u201C"),
            "Replace \"straight\" quote\rwith \u201C"
            "curly\u201D quote");
  EXPECT_EQ(AutoCorrectQuestion(15, u"", u"", 1033, u""), "");
}

// ---------------------------------------------------------------- list files

TEST(ReplacementListFile, LoadSkipsWhatIsNoEntryAndSaveReadsBack) {
  const std::string bytes =
      "teh\tthe\r\n"
      "no tab here\n"
      "\tno key\n"
      "\n"
      "abcdefghijklmnopqrstuvwxyz0123456\ttoo long\n"  // 33 characters
      "abcdefghijklmnopqrstuvwxyz012345\tlongest\n"    // 32
      "bell\x07\tring\n"
      "two\ttabs\there\n"
      "kst\tKestrane";
  const TReplacementListLoad load = ParseReplacementList(bytes);
  EXPECT_EQ(load.Skipped, 5);
  EXPECT_FALSE(load.TooLarge);
  EXPECT_EQ(load.Entries,
            (std::vector<std::u16string>{u"teh\tthe", u"abcdefghijklmnopqrstuvwxyz012345\tlongest", u"kst\tKestrane"}));

  // UTF-8 with a mark, or without one; the code page otherwise.
  EXPECT_EQ(ParseReplacementList("\xEF\xBB\xBF"
                                 "c/o\tcare\xC2\xA0of")
                .Entries,
            std::vector<std::u16string>{u"c/o\tcare\u00A0of"});
  EXPECT_EQ(ParseReplacementList("e\tcaf\xE9").Entries, std::vector<std::u16string>{u"e\tcaf\u00E9"});
  // Binary junk and files past the bound give no entries.
  EXPECT_TRUE(ParseReplacementList(std::string("\0\x01\x02\xFF\xFE\x00\x00", 7)).Entries.empty());
  EXPECT_TRUE(ParseReplacementList(std::string(MaxReplacementListBytes + 1, 'a')).TooLarge);

  // Saved: pure ASCII without a mark, anything else with one; the order is
  // the caller's.
  EXPECT_EQ(EncodeReplacementList({u"b\tB", u"a\tA"}), "b\tB\r\na\tA\r\n");
  EXPECT_EQ(EncodeReplacementList({u"c/o\tcare\u00A0of"}),
            "\xEF\xBB\xBF"
            "c/o\tcare\xC2\xA0of\r\n");

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kst-rplc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "list.txt").string();
  SaveReplacementListFile(path, load.Entries);
  const TReplacementListLoad back = LoadReplacementListFile(path);
  EXPECT_EQ(back.Entries, load.Entries);
  EXPECT_EQ(back.Skipped, 0);
  // A save that cannot be made leaves the old file whole.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_ANY_THROW(SaveReplacementListFile(path, {u"x\ty"}));
    EXPECT_EQ(LoadReplacementListFile(path).Entries, load.Entries);
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  EXPECT_ANY_THROW(LoadReplacementListFile((dir / "missing.txt").string()));
  std::filesystem::remove_all(dir);
}

// Records what is written, by section.
class TRecordingStore : public TSettingsStorage {
 public:
  std::map<std::string, std::string> Values;  // "section/key"
  void SelectSection(std::string_view name) override { FSection = std::string(name); }
  void WriteInteger(std::string_view name, int32_t value) override {
    Values[FSection + "/" + std::string(name)] = std::to_string(value);
  }
  void WriteValue(std::string_view name, std::string_view value) override {
    Values[FSection + "/" + std::string(name)] = std::string(value);
  }

 private:
  std::string FSection;
};

TEST(ReplacementListFile, ALoadedListReplacesTheOptionsListAndTheDifferencesAreWritten) {
  // Written: the additions, and the built-in entries that are gone.
  {
    TAutocorrectLangOptions options(9, TAutocorrectLangOptions::BuiltInReplacements(9), {}, {}, {});
    const std::u16string removed = options.Replacements().front();
    options.DeleteReplacement(0);
    options.SetReplacement(u"kst", u"Kestrane");
    TRecordingStore store;
    options.WriteSettings(store);
    EXPECT_EQ(store.Values["Autocorrect\\9/RplcTxt"], "kst\tKestrane");
    EXPECT_EQ(store.Values["Autocorrect\\9/RplcTxt_Rmv"], Utf16ToUtf8(removed));
    EXPECT_EQ(store.Values.count("Autocorrect\\9/Flags"), 0u);
  }
  TAutocorrectLangOptions options(9, {u"teh\tthe", u"adn\tand"}, {}, {}, {});
  options.SetReplacements(ParseReplacementList("kst\tKestrane\nabc\tABC\n").Entries);
  ASSERT_EQ(options.ReplacementCount(), 2);
  EXPECT_EQ(options.GetReplacement(0).Key, u"abc");
  EXPECT_EQ(options.FindReplacement(u"teh"), -1);
  EXPECT_EQ(options.LongestKey(), 3);
  options.DeleteReplacement(0);
  EXPECT_EQ(options.Replacements(), std::vector<std::u16string>{u"kst\tKestrane"});
}
