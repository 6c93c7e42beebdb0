/*
 * Runs a spellchecker against word lists, descriptors and dictionaries written to a temporary
 * folder, then compares verdicts, suggestions and the bytes left on disk. The files have to be in
 * place before the checker is fetched, because the manager loads them at that point. Freeing the
 * manager plays the end of a program run, so a test that goes on afterwards fetches the checker
 * anew instead of using its old reference. The option flags, the AutoCorrect manager, the message
 * box script and the word case question are global state: the base fixture restores the flags, and
 * the tests clear up the others themselves.
 */
#include "proofing/spelling/Spellchecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace spellcheckertest {

namespace {

// Empty because GoogleTest takes the suite name from the class name; set-up, tear-down and the
// file helpers come from the base.
class Spellchecker : public TSpellingFixture {};

// Takes verdict and suggestions from a single CheckWord call, so a test that needs both passes a
// result pointer instead of asking twice. The language is fixed at 1033.
TSuggestions Suggest(TSpellchecker& checker, const std::u16string& word, uint8_t* result = nullptr) {
  TSuggestions list;
  const uint8_t r = checker.CheckWord(word, nullptr, false, &list, 1033);
  if (result) *result = r;
  return list;
}

// Exact, case-sensitive search for tests where the position in the list does not matter; where the
// order is part of the rule, the tests look at list[0] instead.
bool Has(const TSuggestions& list, const std::u16string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Answers message boxes from a script for as long as the object lives. A failed ASSERT returns
// from the test at once, and the destructor still ends the script then, so the next test does not
// inherit it. Create it before the call that may show a box.
class TScriptedBoxes {
 public:
  explicit TScriptedBoxes(std::deque<int32_t> answers = {}) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  ~TScriptedBoxes() { TMessageBoxScript::Instance().End(); }
  // Asks the script at each call, so a count taken later also covers boxes shown in the meantime.
  const std::vector<TShownMessage>& Shown() const { return TMessageBoxScript::Instance().Shown(); }
};

}  // namespace

// A list entry sets the least capitals a word may have. "house" also allows House and HOUSE,
// "Paris" also allows PARIS but not paris, and "NASA" allows neither Nasa nor any other mix.
// Capitals in odd places, as in hOUSE, fail even for a lower-case entry.
TEST_F(Spellchecker, KnownAndUnknownWordsWithExactCaseMatching) {
  TSpellchecker& en = English({"house", "Paris", "receive", "NASA"});
  // Three of the accepted words are on no list: the number 123-4.5, the Roman numeral XIV and the
  // lone sign &. MMDI shows that not every run of numeral letters passes.
  const struct {
    const char16_t* Word;
    uint8_t Result;
  } cases[] = {
      {u"house", wcCorrect}, {u"House", wcCorrect}, {u"HOUSE", wcCorrect},   {u"hOUSE", wcMisspelt},
      {u"Paris", wcCorrect}, {u"PARIS", wcCorrect}, {u"paris", wcMisspelt},  {u"NASA", wcCorrect},
      {u"Nasa", wcMisspelt}, {u"hous", wcMisspelt}, {u"123-4.5", wcCorrect}, {u"XIV", wcCorrect},
      {u"MMDI", wcMisspelt}, {u"&", wcCorrect},
  };
  GeneralOptions.SCFlags &= ~0x03u;  // capitalised and all-caps words are checked
  for (const auto& c : cases)
    EXPECT_EQ(en.CheckWord(c.Word, nullptr, false, nullptr, 1033), c.Result) << Utf16ToUtf8(c.Word);
}

TEST_F(Spellchecker, IgnoreRulesOfTheOptions) {
  TSpellchecker& en = English({"house"});
  // Each low flag lets one shape of unknown word through: 0x01 Zorg, 0x02 ZORG, 0x04 a1,b with its
  // digit, 0x08 zOrG. Each of these words is first tried with 0x20 alone and fails, so the added
  // bit must be what changes the verdict. 12.5-3 has no letters and passes without 0x04.
  const struct {
    uint32_t Flags;
    const char16_t* Word;
    uint8_t Result;
  } cases[] = {
      {0x20, u"Zorg", wcMisspelt},  {0x21, u"Zorg", wcCorrect},  {0x20, u"ZORG", wcMisspelt},
      {0x22, u"ZORG", wcCorrect},   {0x20, u"a1,b", wcMisspelt}, {0x24, u"a1,b", wcCorrect},
      {0x20, u"12.5-3", wcCorrect}, {0x20, u"zOrG", wcMisspelt}, {0x28, u"zOrG", wcCorrect},
  };
  for (const auto& c : cases) {
    GeneralOptions.SCFlags = c.Flags;
    // The same word returns under other flags, Zorg with 0x20 and then with 0x21, so a verdict
    // remembered from the row before must not answer for this one.
    en.ClearWordCaches();
    EXPECT_EQ(en.CheckWord(c.Word, nullptr, true, nullptr, 1033), c.Result)
        << Utf16ToUtf8(c.Word) << " flags " << c.Flags;
  }
}

// "John's" is not in the list; it passes because "John" is and the ending is judged apart from it.
// The ending has to match the capitals of the stem, so John's and JOHN'S pass while John'S fails
// and gets John's as its first suggestion. The curly apostrophe U+2019 counts like the straight
// one.
TEST_F(Spellchecker, EnglishCliticEndingsFollowTheStem) {
  TSpellchecker& en = English({"John", "o'clock"});
  GeneralOptions.SCFlags = 0x20;
  EXPECT_EQ(en.CheckWord(u"John's", nullptr, false, nullptr, 1033), wcCorrect);
  EXPECT_EQ(en.CheckWord(u"JOHN'S", nullptr, false, nullptr, 1033), wcCorrect);
  EXPECT_EQ(en.CheckWord(u"John\u2019s", nullptr, false, nullptr, 1033), wcCorrect);
  uint8_t result = 0;
  const TSuggestions list = Suggest(en, u"John'S", &result);
  EXPECT_EQ(result, wcMisspelt);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"John's");
  // "O'" is not split at its apostrophe.
  EXPECT_EQ(en.CheckWord(u"O'", nullptr, false, nullptr, 1033), wcMisspelt);
}

TEST_F(Spellchecker, SuggestionsFromTheEditRules) {
  // The words from "house" to "touse" that differ from "ouse" by one leading letter must stay more
  // than six, or the last check no longer tests the limit. "elect" is here so that a missing
  // "re-elect" comes from the rule and not from an unknown stem.
  TSpellchecker& en = English({"receive", "impossible",   "physics", "the",   "cat",    "end",   "then",
                               "word",    "inflammatory", "elect",   "house", "houses", "horse", "hose",
                               "mouse",   "louse",        "douse",   "rouse", "souse",  "touse"});
  GeneralOptions.SCFlags = 0x20;
  // Each row needs a different repair: swapped letters (hosue), a letter missing (huse) or doubled
  // (housse), f for ph, a missing space between two words or after a full stop or comma, a hyphen
  // after a prefix, or capitals for a numeral. Recieve shows that the typed capital carries over
  // to the suggestion.
  const struct {
    const char16_t* Word;
    const char16_t* Expected;
  } cases[] = {
      {u"recieve", u"receive"},
      {u"unpossible", u"impossible"},
      {u"fysics", u"physics"},
      {u"thecat", u"the cat"},
      {u"end.Then", u"end. Then"},
      {u"word,word", u"word, word"},
      {u"antiinflammatory", u"anti-inflammatory"},
      {u"xiv", u"XIV"},
      {u"Recieve", u"Receive"},
      {u"hosue", u"house"},
      {u"huse", u"house"},
      {u"housse", u"house"},
      {u"xhouse", u"house"},  // the first letter deleted
      {u"housex", u"house"},  // the last
  };
  for (const auto& c : cases) {
    const TSuggestions list = Suggest(en, c.Word);
    // Membership is enough here, since other words compete for the same misspelling: "huse" is one
    // letter away from both "house" and "hose".
    EXPECT_TRUE(Has(list, c.Expected)) << Utf16ToUtf8(c.Word);
    EXPECT_LE(list.size(), 6u);
  }
  // The doubled-vowel rule gives "reelect" no hyphenated form.
  EXPECT_FALSE(Has(Suggest(en, u"reelect"), u"re-elect"));
  // Seven candidates, still six suggestions.
  EXPECT_EQ(Suggest(en, u"ouse").size(), 6u);
}

TEST_F(Spellchecker, ChangeAllAndIgnoreAll) {
  TSpellchecker& en = English({"house"});
  GeneralOptions.SCFlags = 0x20;
  en.AddChangeAll(u"hsoue", u"house");
  uint8_t result = 0;
  // Compares the whole list: a change-all pair yields its replacement alone, with no further
  // suggestions, and has a verdict of its own instead of wcMisspelt.
  EXPECT_EQ(Suggest(en, u"hsoue", &result), TSuggestions{u"house"});
  EXPECT_EQ(result, wcChangeAll);

  // The counter is compared with its value just before the call, because earlier actions may
  // already have moved it; one IgnoreAll must raise it by exactly one.
  const int32_t before = GetSpellcheckManager().ChangeCounter;
  en.IgnoreAll(u"zorg");
  EXPECT_EQ(GetSpellcheckManager().ChangeCounter, before + 1);
  // Ignoring the lower-case form also covers the capitalised one. The ignored word has to outlive
  // a rebuild of the working lexicon, but not the manager.
  EXPECT_EQ(en.CheckWord(u"Zorg", nullptr, false, nullptr, 1033), wcCorrect);
  en.RebuildWorkingLexicon();
  EXPECT_EQ(en.CheckWord(u"zorg", nullptr, false, nullptr, 1033), wcCorrect);
  // Not after the program starts again.
  FreeSpellcheckManager();
  TSpellchecker* again = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->CheckWord(u"zorg", nullptr, false, nullptr, 1033), wcMisspelt);
}

TEST_F(Spellchecker, UserDictionaryAddRemoveAndReload) {
  TSpellchecker& en = English({"house"});
  GeneralOptions.SCFlags = 0x20;
  // English() lists this file as an editable lexicon without creating it. The index 0 passed below
  // means that first listed dictionary, and the first added word brings the file into being.
  const std::string dictionary = Folder + "My Dictionary 1.tlx";
  EXPECT_EQ(en.CheckWord(u"Kestrane", nullptr, true, nullptr, 1033), wcMisspelt);
  ASSERT_TRUE(en.AddToUserDictionary(u"Kestrane's", 0));  // the clitic ending is stripped
  ASSERT_TRUE(en.AddToUserDictionary(u"New Amsterdamish", 0));
  EXPECT_EQ(en.CheckWord(u"Kestrane", nullptr, true, nullptr, 1033), wcCorrect);
  // The word is stored with its capital, so the exact-case rule applies to user words too and the
  // lower-case form stays unknown.
  EXPECT_EQ(en.CheckWord(u"kestrane", nullptr, true, nullptr, 1033), wcMisspelt);
  // Read while the manager is still alive, so adding a word must itself write the file. Words are
  // separated by CR LF, with nothing after the last one.
  EXPECT_EQ(ReadFileBytes(dictionary), "Kestrane\r\nNew Amsterdamish");

  // The words survive the program's end and start.
  FreeSpellcheckManager();
  TSpellchecker* again = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->CheckWord(u"Kestrane", nullptr, true, nullptr, 1033), wcCorrect);
  EXPECT_GE(again->PhraseWords, 3);

  // Removal has to reach both the working lexicon and the file, and leaves the other entry alone.
  // A second removal finds nothing and returns false.
  ASSERT_TRUE(again->RemoveFromUserDictionary(u"Kestrane", 0));
  EXPECT_EQ(again->CheckWord(u"Kestrane", nullptr, true, nullptr, 1033), wcMisspelt);
  EXPECT_EQ(ReadFileBytes(dictionary), "New Amsterdamish");
  EXPECT_FALSE(again->RemoveFromUserDictionary(u"Kestrane", 0));
}

TEST_F(Spellchecker, AWordMarkedAsAnErrorInAUserDictionaryIsMisspelt) {
  // A leading minus marks the word as an error, which outweighs the same word in the main list. It
  // also keeps "alot" out of the suggestions, where the main list would otherwise allow it. The
  // lines written here end in LF alone, so the reader has to accept that as well as the CR LF it
  // writes itself.
  WriteWords("My Dictionary 1.tlx", {"-alot"});
  TSpellchecker& en = English({"alot", "a", "lot"});
  GeneralOptions.SCFlags = 0x20;
  uint8_t result = 0;
  const TSuggestions list = Suggest(en, u"alot", &result);
  EXPECT_EQ(result, wcMisspelt);
  EXPECT_TRUE(Has(list, u"a lot"));
  EXPECT_FALSE(Has(list, u"alot"));
}

TEST_F(Spellchecker, NewUserDictionaryGetsTheFirstFreeName) {
  // Set up by hand because English() would list "My Dictionary 1.tlx" as editable. Here that file
  // exists but no descriptor mentions it, and its name must still count as taken, so the new
  // dictionary becomes number 2.
  WriteWords("english.txt", {"house"});
  WriteDescriptor("english.ksc", 1033, {"english.txt"});
  WriteWords("My Dictionary 1.tlx", {"taken"});
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  // With no editable dictionary listed, -1 asks for a new one to hold the word.
  ASSERT_TRUE(en->AddToUserDictionary(u"Zorgon", -1));
  EXPECT_EQ(ReadFileBytes(Folder + "My Dictionary 2.tlx"), "Zorgon");
  // The descriptor now lists it.
  FreeSpellcheckManager();
  // The file name is part of the search because the fixed lexicons have a Lexicon1 of their own.
  // The entry holds the bare name, without the folder.
  EXPECT_NE(ReadFileBytes(Folder + "english.ksc").find("Lexicon1=My Dictionary 2.tlx"), std::string::npos);
  EXPECT_EQ(
      GetSpellcheckManager().GetSpellchecker(1033, true, false)->CheckWord(u"Zorgon", nullptr, false, nullptr, 1033),
      wcCorrect);
}

namespace {

// The windows' answer to how a word with capitals is written: the
// scripted one, and the words it was asked about.
std::vector<std::u16string> gCaseAsked;
// The answer the scripted question gives; empty stands for a cancelled question.
std::u16string gCaseAnswer;
// The word is both input and output: it is recorded before being overwritten, so gCaseAsked keeps
// the spelling the question was asked about. Returning false cancels the whole addition.
bool AnswerWordCase(std::u16string& word, int32_t) {
  gCaseAsked.push_back(word);
  if (gCaseAnswer.empty()) return false;
  word = gCaseAnswer;
  return true;
}

}  // namespace

TEST_F(Spellchecker, AWordWithCapitalsIsWrittenAsTheUserSaysOrNotAdded) {
  WriteWords("english.txt", {"house"});
  WriteDescriptor("english.ksc", 1033, {"english.txt"});
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  SetAdjustWordCaseAsk(AnswerWordCase);
  // The question hook is global, so it is taken out by a destructor, which also runs when an
  // ASSERT leaves the test early.
  struct TReset {
    ~TReset() { SetAdjustWordCaseAsk(nullptr); }
  } reset;
  gCaseAsked.clear();
  // Cancelled: no word, and no new dictionary either.
  gCaseAnswer.clear();
  // The question has to come before the dictionary is created; otherwise cancelling would leave an
  // empty file or a listed lexicon behind.
  EXPECT_FALSE(en->AddToUserDictionary(u"ZORGON", -1));
  EXPECT_TRUE(en->EditableLexicons.empty());
  EXPECT_FALSE(std::filesystem::exists(Folder + "My Dictionary 1.tlx"));
  // Re-cased by the answer.
  gCaseAnswer = u"Zorgon";
  ASSERT_TRUE(en->AddToUserDictionary(u"ZORGON", -1));
  EXPECT_EQ(ReadFileBytes(Folder + "My Dictionary 1.tlx"), "Zorgon");
  // One question for each of the two calls, both with the capitals as typed; the cancelled answer
  // is not remembered for the second call.
  EXPECT_EQ(gCaseAsked, (std::vector<std::u16string>{u"ZORGON", u"ZORGON"}));
  // Which words are asked about.
  const struct {
    const char16_t* Word;
    bool Asked;
  } cases[] = {{u"McDonald", false}, {u"o'neil", false}, {u"A", false}, {u"NASA", true}, {u"Kestrane", true}};
  // A word wholly in capitals or with just a leading capital leaves its proper form open, so it is
  // asked about. Inner capitals as in McDonald settle the matter, and a word without capitals or a
  // single letter needs no question.
  for (const auto& c : cases) EXPECT_EQ(WordCaseNeedsQuestion(c.Word), c.Asked) << Utf16ToUtf8(c.Word);
}

TEST_F(Spellchecker, DamagedUserDictionaryIsReportedAndNeverOverwritten) {
  // The length is given because the text contains zero bytes, at the first of which a plain
  // literal would end: 8 letters, 2 for CR LF, 2 zeros and 6 letters make 18.
  const std::string damaged("Kestrane\r\n\0\0binary", 18);
  WriteFileBytes(Folder + "My Dictionary 1.tlx", damaged);
  {
    // "Yes": the dictionary stays listed and is tried again at the next
    // run; in this one it is out of use, and nothing is written to it.
    TScriptedBoxes boxes({int32_t(idYes)});
    // The dictionary is loaded inside this call, so the box appears here and the script must
    // already be running.
    TSpellchecker& en = English({"house"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].Text.find("Error loading spellcheck dictionary"), std::string::npos);
    EXPECT_NE(boxes.Shown()[0].Text.find(Folder + "My Dictionary 1.tlx"), std::string::npos);
    EXPECT_FALSE(en.AddToUserDictionary(u"Zorgon", 0));
    en.RebuildWorkingLexicon();  // a later rebuild does not ask again
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(ReadFileBytes(Folder + "My Dictionary 1.tlx"), damaged);
  }
  FreeSpellcheckManager();
  // Checked again after the manager is gone, since shutting down is another moment at which a
  // dictionary could be saved.
  EXPECT_EQ(ReadFileBytes(Folder + "My Dictionary 1.tlx"), damaged);
  EXPECT_NE(ReadFileBytes(Folder + "english.ksc").find("My Dictionary 1.tlx"), std::string::npos);
  FreeSpellcheckManager();
  WriteFileBytes(Folder + "My Dictionary 1.tlx", damaged);
  {
    // "No": the dictionary is dropped from the descriptor, its file stays.
    TScriptedBoxes boxes({int32_t(idNo)});
    // A new run with the descriptor left by the first part, which still lists the dictionary; that
    // is why the question comes up a second time.
    TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
    ASSERT_NE(en, nullptr);
    EXPECT_TRUE(en->EditableLexicons.empty());
    // Freed while the script is still active and before the descriptor is read back below.
    FreeSpellcheckManager();
  }
  EXPECT_EQ(ReadFileBytes(Folder + "My Dictionary 1.tlx"), damaged);
  const std::string descriptor = ReadFileBytes(Folder + "english.ksc");
  const size_t section = descriptor.find("[Editable Lexicons]");
  ASSERT_NE(section, std::string::npos) << descriptor;
  // Both searches start at the section header, so equal positions mean that the first Count after
  // it is the zero one. Searching the whole text could hit the count of another section.
  EXPECT_EQ(descriptor.find("Count=0", section), descriptor.find("Count=", section)) << descriptor;
}

TEST_F(Spellchecker, DictionariesThatCannotBeOpenedAreReported) {
  // A user dictionary and a main word list that are there but cannot be
  // opened (a loop of links here; a file without the right to read it
  // fails the same way): each is reported once, and neither is taken for
  // empty or written.
  std::filesystem::create_symlink(Folder + "My Dictionary 1.tlx", Folder + "My Dictionary 1.tlx");
  // A link to itself has a directory entry but fails to open, which separates "cannot be opened"
  // from "not there". Unlike a file without read permission, it also fails for a superuser.
  std::filesystem::create_symlink(Folder + "main.txt", Folder + "main.txt");
  WriteDescriptor("english.ksc", 1033, {"main.txt"}, {"My Dictionary 1.tlx"});
  TScriptedBoxes boxes({int32_t(idYes), int32_t(idYes)});
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  // The checker is still created, even though none of its word lists could be read.
  ASSERT_NE(en, nullptr);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  // The boxes follow the loading order, fixed lexicons before editable ones, so main.txt is
  // reported first.
  EXPECT_NE(boxes.Shown()[0].Text.find("Error loading spellcheck dictionary"), std::string::npos);
  EXPECT_NE(boxes.Shown()[0].Text.find(Folder + "main.txt"), std::string::npos);
  EXPECT_NE(boxes.Shown()[1].Text.find(Folder + "My Dictionary 1.tlx"), std::string::npos);
  EXPECT_FALSE(en->AddToUserDictionary(u"Zorgon", 0));
  // Still being a link proves that nothing was put in its place; a save that swaps in a new file
  // would have left a regular one.
  EXPECT_TRUE(std::filesystem::is_symlink(Folder + "My Dictionary 1.tlx"));
}

TEST_F(Spellchecker, ZlxLexiconOfTheOwnEngine) {
  // A tab turns an entry into a known misspelling followed by its corrections: "teh" is wrong, and
  // "the" and "ten" are offered in that order. Entries without a tab are ordinary words under the
  // usual case rules, so Colour passes and ypres does not.
  WriteFileBytes(Folder + "words.zlx", BuildZlx({"colour", "neighbour", "teh\tthe\tten", "Ypres"}, true));
  WriteDescriptor("uk.ksc", 2057, {"words.zlx"});
  TSpellchecker* uk = GetSpellcheckManager().GetSpellchecker(2057, true, false);
  ASSERT_NE(uk, nullptr);
  GeneralOptions.SCFlags = 0x20;
  EXPECT_EQ(uk->CheckWord(u"Colour", nullptr, false, nullptr, 2057), wcCorrect);
  EXPECT_EQ(uk->CheckWord(u"ypres", nullptr, false, nullptr, 2057), wcMisspelt);
  TSuggestions list;
  // A known misspelling: its listed corrections lead.
  EXPECT_EQ(uk->CheckWord(u"teh", nullptr, false, &list, 2057), wcMisspelt);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0], u"the");
  EXPECT_EQ(list[1], u"ten");
  EXPECT_TRUE(Has(Suggest(*uk, u"nieghbour"), u"neighbour"));
}

TEST_F(Spellchecker, HunspellEnglishDictionary) {
  if (!InstallHunspellEnglish()) GTEST_SKIP() << "the Hunspell English dictionary is not installed";
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  // Without this the checks below could pass on the checker's own engine and say nothing about
  // Hunspell.
  ASSERT_TRUE(en->UsesHunspell);
  GeneralOptions.SCFlags = 0x20;
  // The contraction appears with both apostrophes, since either one may be typed.
  for (const char16_t* word : {u"house", u"receive", u"Paris", u"running", u"doesn't", u"doesn\u2019t"})
    EXPECT_EQ(en->CheckWord(word, nullptr, false, nullptr, 1033), wcCorrect);
  for (const char16_t* word : {u"recieve", u"hte", u"houze"})
    EXPECT_EQ(en->CheckWord(word, nullptr, false, nullptr, 1033), wcMisspelt);
  const TSuggestions list = Suggest(*en, u"recieve");
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"receive");
  EXPECT_LE(list.size(), 6u);
  // A user dictionary still adds words beside Hunspell.
  ASSERT_TRUE(en->AddToUserDictionary(u"Kestrane", 0));
  EXPECT_EQ(en->CheckWord(u"Kestrane", nullptr, false, nullptr, 1033), wcCorrect);
}

TEST_F(Spellchecker, FrenchCapitalsWithoutAccents) {
  // The first literal is split because a hex escape takes in every hex digit that follows, and the
  // c of "cole" is one. The t after the other escapes is not, so those need no split.
  WriteWords("fr.txt", {"\xC3\xA9" "cole", "\xC3\xA9t\xC3\xA9", "ami", "\xC3\x89tat"});
  WriteDescriptor("fr.ksc", 1036, {"fr.txt"});
  TSpellchecker* fr = GetSpellcheckManager().GetSpellchecker(1036, true, false);
  ASSERT_NE(fr, nullptr);
  GeneralOptions.SCFlags = 0x20;
  // Language 3084 accepts capitals without their accents, so ECOLE, Ecole and ETE match words
  // stored with é, and the accented form stays valid too. Language 1036 refuses ECOLE. The
  // tolerance covers capitals only, hence ecole fails, and it forgives a lost accent but not
  // another letter, hence ICOLE fails.
  const struct {
    const char16_t* Word;
    int32_t Language;
    uint8_t Result;
  } cases[] = {
      {u"ECOLE", 3084, wcCorrect},   {u"Ecole", 3084, wcCorrect}, {u"ETE", 3084, wcCorrect},
      {u"\u00C9COLE", 3084, wcCorrect}, {u"ECOLE", 1036, wcMisspelt}, {u"ecole", 3084, wcMisspelt},
      {u"ICOLE", 3084, wcMisspelt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fr->LookUpWord(c.Word, nullptr, nullptr, c.Language), c.Result) << Utf16ToUtf8(c.Word) << c.Language;
  // Suggestions follow the unaccented capitals.
  TSuggestions list;
  EXPECT_EQ(fr->LookUpWord(u"\u00C9TATS", nullptr, &list, 3084), wcMisspelt);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"ETAT");
  // The list goes in still holding the results for 3084, so finding the accented form in front
  // shows that the old entries do not stay ahead of the new ones.
  EXPECT_EQ(fr->LookUpWord(u"\u00C9TATS", nullptr, &list, 1036), wcMisspelt);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"\u00C9TAT");
  // Small letters keep their accents; only capitals lose them, the circumflex as well as the
  // acute.
  EXPECT_EQ(UnaccentCapitals(u"\u00C9T\u00C9 \u00E9t\u00E9 \u00D4 \u00DB\u00CE"), u"ETE \u00E9t\u00E9 O UI");
}

TEST_F(Spellchecker, FrenchWordsTakeUnaccentedCapitalsByTheAutoCorrectRule) {
  WriteWords("fr.txt", {std::string("\xC3\xA9") + "cole", "ami"});
  WriteDescriptor("fr.ksc", 1036, {"fr.txt"});
  TSpellchecker* fr = GetSpellcheckManager().GetSpellchecker(1036, true, false);
  ASSERT_NE(fr, nullptr);
  GeneralOptions.SCFlags = 0x20;
  // Without AutoCorrect options French is looked up as it is (whatever
  // manager an earlier test left goes first).
  FreeAutocorrectManager();
  EXPECT_EQ(fr->CheckWord(u"ECOLE", nullptr, false, nullptr, 1036), wcMisspelt);
  CreateAutocorrectManager();
  // A reference to the live options: the flag changed through it has to take effect at the next
  // check, with no call to the checker in between.
  TAutocorrectLangOptions& options = AutocorrectManager()->GetLangOptions(1036);
  for (const bool on : {true, false}) {
    // Changes this one bit and leaves the rest alone. Going from on to off also shows that an
    // accepted ECOLE is not remembered once the rule is gone.
    options.Flags = on ? (options.Flags | 0x04) : (options.Flags & ~0x04u);
    EXPECT_EQ(fr->CheckWord(u"ECOLE", nullptr, false, nullptr, 1036), on ? wcCorrect : wcMisspelt) << on;
    EXPECT_EQ(fr->CheckWord(u"\u00C9COLE", nullptr, false, nullptr, 1036), wcCorrect) << on;
  }
  FreeAutocorrectManager();
}

namespace {

// English AutoCorrect options with the given replacements and exceptions,
// in a manager of the test's own.
TAutocorrectLangOptions& EnglishAutocorrect(std::vector<std::u16string> replacements,
                                            std::vector<std::u16string> otherExceptions,
                                            std::vector<std::u16string> sentenceExceptions = {}) {
  // The manager is global, so one left by an earlier test is dropped first. The returned reference
  // belongs to the new manager and is valid until that is freed, which is left to the calling
  // test.
  FreeAutocorrectManager();
  CreateAutocorrectManager();
  TAutocorrectLangOptions& options = AutocorrectManager()->GetLangOptions(1033);
  options.SetReplacements(std::move(replacements));
  options.OtherExceptionList() = std::move(otherExceptions);
  options.SentenceExceptionList() = std::move(sentenceExceptions);
  // The exception lists are assigned whole and keep the caller's order, so sorting has to wait
  // until all three are filled.
  options.SortLists();
  return options;
}

}  // namespace

TEST_F(Spellchecker, AutoCorrectSourcesAreMisspeltWithTheirReplacementFirst) {
  EnglishAutocorrect({u"teh\tthe", u"adn\tand", u"(c)\t\u00A9", u"bld\t[b]bold[/b]", u"iPhonr\tiPhone"}, {});
  TSpellchecker& en = English({"the", "and", "ten", "tea", "iPhone"});
  GeneralOptions.SCFlags = 0x20;
  // The replacement follows the capitals of the typed word: Teh gives The and TEH gives THE. The
  // source is found regardless of case, so iphonr matches iPhonr, but a replacement with capitals
  // inside is offered as written.
  const struct {
    const char16_t* Word;
    const char16_t* First;
  } cases[] = {
      {u"teh", u"the"},
      {u"Teh", u"The"},
      {u"TEH", u"THE"},
      {u"adn", u"and"},
      // The pair's own capitals are kept.
      {u"iphonr", u"iPhone"},
  };
  for (const auto& c : cases) {
    uint8_t result = wcCorrect;
    const TSuggestions list = Suggest(en, c.Word, &result);
    EXPECT_EQ(result, wcMisspelt) << Utf16ToUtf8(c.Word);
    ASSERT_FALSE(list.empty()) << Utf16ToUtf8(c.Word);
    EXPECT_EQ(list[0], c.First) << Utf16ToUtf8(c.Word);
    // "the" is also one swap away from "teh", so the ordinary rules can find it as well; it must
    // still be listed just once.
    EXPECT_EQ(std::count(list.begin(), list.end(), c.First), 1) << Utf16ToUtf8(c.Word);
  }
  // A known word stays correct though AutoCorrect has it as a source; a
  // formatted replacement is no spelling correction.
  EnglishAutocorrect({u"the\tThe", u"bld\t[b]bold[/b]"}, {});
  // The checker was created under the previous AutoCorrect manager and is not rebuilt, so it has
  // to work from the new lists.
  EXPECT_EQ(en.CheckWord(u"the", nullptr, false, nullptr, 1033), wcCorrect);
  EXPECT_FALSE(Has(Suggest(en, u"bld"), u"[b]bold[/b]"));
  EXPECT_FALSE(Has(Suggest(en, u"bld"), u"bold"));
  FreeAutocorrectManager();
}

TEST_F(Spellchecker, AChangedAutoCorrectListIsUsedAtTheNextCheck) {
  TAutocorrectLangOptions& options = EnglishAutocorrect({u"teh\tthe"}, {});
  TSpellchecker& en = English({"the", "house"});
  GeneralOptions.SCFlags = 0x20;
  // Nothing in "xqzv" resembles "house", so the ordinary rules do not offer it and only the
  // AutoCorrect pair can bring it in.
  EXPECT_FALSE(Has(Suggest(en, u"xqzv"), u"house"));
  options.SetReplacement(u"xqzv", u"house");
  TSuggestions list = Suggest(en, u"xqzv");
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"house");
  // Taking the pair out again must show at once too; a checker that only picked up additions would
  // still offer "house" here.
  options.DeleteReplacement(options.FindReplacement(u"xqzv"));
  EXPECT_FALSE(Has(Suggest(en, u"xqzv"), u"house"));
  FreeAutocorrectManager();
}

TEST_F(Spellchecker, AutoCorrectExceptionsAreCorrectWords) {
  EnglishAutocorrect({}, {u"Kestr", u"ABc", u"two words", u"a/b"}, {u"approx."});
  TSpellchecker& en = English({"house"});
  GeneralOptions.SCFlags = 0x20;
  // An exception also covers its form in capitals, so KESTR and ABC pass, but not its lower-case
  // form. A sentence exception is matched with its full stop. Entries with a space or a slash give
  // no words: "two" is not taken from "two words", and a/b stays wrong.
  const struct {
    const char16_t* Word;
    uint8_t Result;
  } cases[] = {
      {u"Kestr", wcCorrect}, {u"KESTR", wcCorrect},   {u"ABc", wcCorrect},  {u"ABC", wcCorrect},
      {u"abc", wcMisspelt},  {u"approx.", wcCorrect}, {u"a/b", wcMisspelt}, {u"two", wcMisspelt},
  };
  for (const auto& c : cases) EXPECT_EQ(en.LookUpWord(c.Word, nullptr, nullptr, 1033), c.Result) << Utf16ToUtf8(c.Word);
  FreeAutocorrectManager();
}

TEST_F(Spellchecker, HunspellWithoutTheWordStillOffersTheAutoCorrectReplacementFirst) {
  if (!InstallHunspellEnglish()) GTEST_SKIP() << "the Hunspell English dictionary is not installed";
  EnglishAutocorrect({u"teh\tthe", u"recieve\treceive"}, {u"Kestr"});
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  ASSERT_TRUE(en->UsesHunspell);
  GeneralOptions.SCFlags = 0x20;
  // A precondition: a word the dictionary knows stays correct whatever AutoCorrect says, so the
  // checks below need one that Hunspell rejects.
  ASSERT_FALSE(en->HunspellSpell(u"teh"));
  for (const char16_t* word : {u"teh", u"recieve"}) {
    uint8_t result = wcCorrect;
    const TSuggestions list = Suggest(*en, word, &result);
    EXPECT_EQ(result, wcMisspelt);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], word[0] == u't' ? u"the" : u"receive");
  }
  EXPECT_EQ(en->CheckWord(u"Kestr", nullptr, false, nullptr, 1033), wcCorrect);
  FreeAutocorrectManager();
}

}  // namespace spellcheckertest
