#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "proofing/spelling/SpellcheckManager.h"

#include <gtest/gtest.h>

#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "tests/proofing/spelling/SpellingFixture.h"
#include "tests/support/TestDocBuilder.h"

namespace {

class SpellcheckManager : public TSpellingFixture {};

std::string RunText(TTestDoc& doc, const TSpellRun& run) {
  std::u16string text;
  DocText(doc.Doc()).GetRunText(run.Run, 0, text);
  return Utf16ToUtf8(text);
}

}  // namespace

TEST_F(SpellcheckManager, LanguageChoicePerText) {
  WriteWords("us.txt", {"color"});
  WriteWords("uk.txt", {"colour"});
  WriteWords("fr.txt", {"couleur"});
  WriteDescriptor("a-us.ksc", 1033, {"us.txt"});
  WriteDescriptor("b-uk.ksc", 2057, {"uk.txt"});
  WriteDescriptor("c-fr.ksc", 1036, {"fr.txt"});
  WriteDescriptor("d-nolang.ksc", 0, {"us.txt"});  // names no language: not listed
  TSpellcheckManager& manager = GetSpellcheckManager();
  EXPECT_EQ(manager.Spellcheckers.size(), 3u);
  const struct {
    int32_t Language;
    const char* Descriptor;  // nullptr: none
  } cases[] = {
      {1033, "a-us.ksc"}, {2057, "b-uk.ksc"}, {1036, "c-fr.ksc"}, {1031, nullptr}, {1024, nullptr},
      // Variants share their language's dictionary: English of Australia
      // and Canada the British one, of the Philippines the American one;
      // French of Canada the French one.
      {3081, "b-uk.ksc"}, {4105, "b-uk.ksc"}, {13321, "a-us.ksc"}, {3084, "c-fr.ksc"},
  };
  for (const auto& c : cases) {
    TSpellchecker* checker = manager.GetSpellchecker(c.Language, true, true);
    if (!c.Descriptor) {
      EXPECT_EQ(checker, nullptr) << c.Language;
      EXPECT_FALSE(manager.HasSpellchecker(c.Language));
      continue;
    }
    ASSERT_NE(checker, nullptr) << c.Language;
    EXPECT_EQ(checker->DescriptorPath, Folder + c.Descriptor);
    EXPECT_TRUE(checker->Initialized);
  }

  // Text in three languages: each word is checked by its own language's
  // spellchecker, text without language is not checked.
  TTestDoc doc("{lang=1033}color colour {lang=1036}couleur color {lang=1024}zzzz");
  GeneralOptions.SCFlags = 0x20;
  TSpellRun run;
  int32_t language = 0;
  const struct {
    int32_t Offset;
    int32_t Language;
    bool Misspelt;
  } words[] = {{0, 1033, false}, {7, 1033, true}, {14, 1036, false}, {22, 1036, true}, {28, 1024, false}};
  for (const auto& w : words) {
    ASSERT_TRUE(manager.GetSpellWordAt(doc.Doc(), MakePos(0, w.Offset), run, language)) << w.Offset;
    EXPECT_EQ(language, w.Language) << w.Offset;
    if (language == 1024) continue;
    std::u16string text;
    DocText(doc.Doc()).GetRunText(run.Run, 0, text);
    TSpellchecker* checker = manager.GetSpellchecker(language, true, false);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->CheckWord(text, nullptr, false, nullptr, language) == wcMisspelt, w.Misspelt) << w.Offset;
  }
}

TEST_F(SpellcheckManager, TheLaterOfTwoSpellcheckersOfOneLanguageWins) {
  WriteWords("one.txt", {"alpha"});
  WriteWords("two.txt", {"beta"});
  WriteDescriptor("1.ksc", 1033, {"one.txt"});
  WriteDescriptor("2.ksc", 1033, {"two.txt"});
  TSpellcheckManager& manager = GetSpellcheckManager();
  TSpellchecker* checker = manager.GetSpellchecker(1033, true, false);
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->DescriptorPath, manager.Spellcheckers.back()->DescriptorPath);
  EXPECT_FALSE(manager.Spellcheckers.front()->Initialized);
}

TEST_F(SpellcheckManager, SpellcheckerThatCannotStartIsSwitchedOffOnce) {
  // A Hunspell descriptor must list exactly one dictionary.
  WriteFileBytes(Folder + "a.dic", "1\nword\n");
  WriteFileBytes(Folder + "a.aff", "SET UTF-8\n");
  WriteDescriptor("broken.ksc", 1033, {"a.dic", "a.dic2"}, {}, "hunspell");
  TMessageBoxScript::Instance().Begin({int32_t(idOK)});
  TSpellcheckManager& manager = GetSpellcheckManager();
  EXPECT_EQ(manager.GetSpellchecker(1033, true, true), nullptr);
  EXPECT_EQ(manager.GetSpellchecker(1033, true, true), nullptr);
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("Error initializing the \"" + Folder + "broken.ksc\" spellchecker."), std::string::npos);
  EXPECT_TRUE(manager.Spellcheckers.empty());
  // A descriptor that was read is kept: the next run tries it again.
  EXPECT_TRUE(std::filesystem::exists(Folder + "broken.ksc"));
  EXPECT_FALSE(std::filesystem::exists(Folder + "broken._sc"));
  FreeSpellcheckManager();
  EXPECT_EQ(GetSpellcheckManager().Spellcheckers.size(), 1u);
}

TEST_F(SpellcheckManager, UnreadableDescriptorIsMovedAside) {
  // Listed at start, then no longer a file that can be read.
  WriteDescriptor("bad.ksc", 1033, {"en.txt"});
  TSpellcheckManager& manager = GetSpellcheckManager();
  ASSERT_EQ(manager.Spellcheckers.size(), 1u);
  std::filesystem::remove(Folder + "bad.ksc");
  std::filesystem::create_directory(Folder + "bad.ksc");
  TMessageBoxScript::Instance().Begin({int32_t(idOK)});
  EXPECT_EQ(manager.GetSpellchecker(1033, true, true), nullptr);
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Folder + "bad._sc"));
  FreeSpellcheckManager();
  EXPECT_TRUE(GetSpellcheckManager().Spellcheckers.empty());
}

TEST_F(SpellcheckManager, WordRunsAtPositions) {
  WriteWords("en.txt", {"the", "well", "known", "dog", "eat", "e.g.", "end", "word", "s"});
  WriteDescriptor("en.ksc", 1033, {"en.txt"});
  WriteWords("fr.txt", {"homme", "l'"});
  WriteDescriptor("fr.ksc", 1036, {"fr.txt"});
  GeneralOptions.SCFlags = 0x20;
  TSpellcheckManager& manager = GetSpellcheckManager();
  const struct {
    const char* Text;
    int32_t Offset;
    const char* Run;
  } cases[] = {
      {"{lang=1033}a well-known dog", 4, "well"},  // correct parts, the whole unknown: two words
      {"{lang=1033}a well-known dog", 9, "known"},
      {"{lang=1033}e.g. the dog", 1, "e.g."},  // an abbreviation keeps its periods
      {"{lang=1033}the dgo. End", 5, "dgo"},   // a sentence end is not part of the word
      {"{lang=1033}\"the\" dog", 2, "the"},    // quote marks are not
      {"{lang=1036}l'homme", 4, "homme"},      // French elision
      {"{lang=1033}word(s)", 1, "word"},
  };
  for (const auto& c : cases) {
    TTestDoc doc(c.Text);
    TSpellRun run;
    int32_t language = 0;
    ASSERT_TRUE(manager.GetSpellWordAt(doc.Doc(), MakePos(0, c.Offset), run, language)) << c.Text;
    EXPECT_EQ(RunText(doc, run), c.Run) << c.Text << " at " << c.Offset;
  }
  // With the option to skip addresses, an address is a run to skip.
  GeneralOptions.SCFlags |= 0x10;
  TTestDoc doc("{lang=1033}see https://example.com/page now");
  TSpellRun run;
  int32_t language = 0;
  ASSERT_TRUE(manager.GetSpellWordAt(doc.Doc(), MakePos(0, 10), run, language));
  EXPECT_TRUE(run.Address);
}

TEST_F(SpellcheckManager, RemovingASpellcheckerKeepsTheFilesOthersUse) {
  WriteWords("shared.txt", {"colour"});
  WriteWords("own.txt", {"color"});
  WriteWords("mine.tlx", {"Kestrane"});
  WriteDescriptor("us.ksc", 1033, {"own.txt", "shared.txt"}, {"mine.tlx"});
  WriteDescriptor("uk.ksc", 2057, {"shared.txt"});
  WriteFileBytes(Folder + "us.hyph", "patterns");
  WriteFileBytes(Folder + "us.cache", "cache");
  TSpellcheckManager& manager = GetSpellcheckManager();
  ASSERT_NE(manager.GetSpellchecker(1033, true, false), nullptr);
  size_t index = 0;
  while (manager.Spellcheckers[index]->DescriptorPath != Folder + "us.ksc") ++index;
  manager.RemoveSpellchecker(index);
  EXPECT_FALSE(manager.HasSpellchecker(1033));
  EXPECT_TRUE(manager.HasSpellchecker(2057));
  for (const char* gone : {"us.ksc", "own.txt", "mine.tlx", "us.hyph", "us.cache"})
    EXPECT_FALSE(std::filesystem::exists(Folder + gone)) << gone;
  EXPECT_TRUE(std::filesystem::exists(Folder + "shared.txt"));
  EXPECT_TRUE(std::filesystem::exists(Folder + "uk.ksc"));
  // They went to the desktop's trash, from where the user can get them back.
  const std::filesystem::path trash = std::filesystem::path(GetSpecialFolder(TSpecialFolder::sfAppData)) / "Trash";
  for (const char* kept : {"us.ksc", "own.txt", "mine.tlx", "us.hyph", "us.cache"})
    EXPECT_TRUE(std::filesystem::exists(trash / "files" / kept)) << kept;
}

TEST_F(SpellcheckManager, MisspeltWordAcceptedInItsContext) {
  WriteWords("en.txt", {"a", "the", "rule", "ad hoc", "words", "foxes", "dogs", "per se", "non"});
  WriteDescriptor("en.ksc", 1033, {"en.txt"});
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  const struct {
    const char* Text;
    int32_t Offset, Length;
    uint8_t Result;
    const char* Suggestion;  // the list after the call ("" when left empty)
  } cases[] = {
      {"{lang=1033}an ad hoc rule", 6, 3, wcCorrect, ""},      // a phrase of the dictionary
      {"{lang=1033}an ad hoc rule", 3, 2, wcCorrect, ""},
      {"{lang=1033}a hoc rule", 2, 3, wcMisspelt, ""},         // alone it is not
      {"{lang=1033}a non-ad hoc rule", 9, 3, wcCorrect, ""},   // "non-" cut at its hyphen
      {"{lang=1033}the word(s) here", 9, 1, wcCorrect, ""},    // "(s)" joins the word before
      {"{lang=1033}the fox(es) here", 8, 2, wcCorrect, ""},
      {"{lang=1033}the dog(es) here", 8, 2, wcMisspelt, "s"},  // the other ending suggested
      {"{lang=1036}le dog(s)", 7, 1, wcMisspelt, ""},          // English only
  };
  for (const auto& c : cases) {
    TTestDoc doc(c.Text);
    TTextRun run{};
    run.Start.Pos = MakePos(0, c.Offset);
    run.Length = c.Length;
    std::u16string word;
    DocText(doc.Doc()).GetRunText(run, 0, word);
    TSuggestions list;
    const int32_t language = std::string_view(c.Text).substr(0, 11) == "{lang=1033}" ? 1033 : 1036;
    EXPECT_EQ(en->CheckInContext(doc.Doc(), run, language, &list, word), c.Result) << c.Text << " " << c.Offset;
    EXPECT_EQ(list.empty() ? std::string() : Utf16ToUtf8(list[0]), c.Suggestion) << c.Text;
  }
}

TEST_F(SpellcheckManager, WordRunsAroundPunctuationFieldsAndAddresses) {
  WriteWords("en.txt", {"the", "dog", "cat", "end", "and", "then", "word", "words", "page", "see"});
  WriteDescriptor("en.ksc", 1033, {"en.txt"});
  GeneralOptions.SCFlags = 0x20 | 0x10;
  TSpellcheckManager& manager = GetSpellcheckManager();
  const struct {
    const char* Text;
    int32_t Offset;
    const char* Run;  // "" no run; "@" an address to skip
  } cases[] = {
      {"{lang=1033}the dog,cat end", 5, "dog,cat"},  // words touching through a comma are one run
      {"{lang=1033}the dog,cat end", 9, "dog,cat"},
      {"{lang=1033}the end.The dog", 5, "end.The"},
      {"{lang=1033}the dog, cat", 5, "dog"},         // a space parts them
      {"{lang=1033}word(s) end", 1, "word"},         // an ending in parentheses stays apart
      {"{lang=1033}word(s) end", 5, "s"},
      {"{lang=1033}the 1,000 dog", 4, "1"},          // numbers join nothing
      {"{lang=1033}and...then", 1, "and"},           // an ellipsis parts words
      {"{lang=1033}and...then", 8, "then"},
      {"{lang=1033}see name@example.org now", 8, "@"},
      {"{lang=1033}see name@example now", 8, "name"},  // no domain: not an address
      {"{lang=1033}page {<P:0:33}iv{>P} end", 6, ""},  // a page number in Roman numerals
      {"{lang=1033}page {<Q:0:3}iv{>Q} end", 6, ""},   // any field's result is passed over
      {"{lang=1033}see word{<N:3}1{>N} end", 5, "word"},  // cut before the note reference
  };
  for (const auto& c : cases) {
    TTestDoc doc(c.Text);
    TSpellRun run;
    int32_t language = 0;
    const bool found = manager.GetSpellWordAt(doc.Doc(), MakePos(0, c.Offset), run, language);
    const std::string text = !found ? "" : run.Address ? "@" : RunText(doc, run);
    EXPECT_EQ(text, c.Run) << c.Text << " at " << c.Offset;
  }
}
