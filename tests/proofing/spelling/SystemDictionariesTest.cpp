/*
 * Checks how Hunspell dictionaries in the system's data folder are discovered, matched to a
 * language by file name and used, with that folder redirected into the test's temporary space.
 * Dictionaries are copied in before the manager is first asked for, because it looks for them when
 * it starts. The system folder is there to be read, while descriptors and user words go to the
 * spelling folder. Several tests free the manager and start it again to see what a later run makes
 * of the files left behind.
 */
#include "proofing/spelling/SystemDictionaries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/forms/MessageBoxes.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace fs = std::filesystem;

namespace {

class SystemDictionaries : public TSpellingFixture {
 protected:
  // The base goes first, as it frees the old manager and resets the folders; the system folder is
  // worked out after that.
  void SetUp() override {
    TSpellingFixture::SetUp();
    System = GetSystemDataFolders().front() + "hunspell/";
    fs::create_directories(System);
  }
  // The test dictionary under another name, in the system folder.
  void InstallTiny(const std::string& stem) {
    // The content is the same whatever the stem, so only the file name can tell the languages
    // apart. Both files are copied, since a ".dic" without its ".aff" is refused.
    const std::string data = SourceDir() + "/tests/data/spelling/en_US";
    fs::copy_file(data + ".dic", System + stem + ".dic", fs::copy_options::overwrite_existing);
    fs::copy_file(data + ".aff", System + stem + ".aff", fs::copy_options::overwrite_existing);
  }
  std::string System;
};

}  // namespace

TEST_F(SystemDictionaries, TestsSeeOnlyTheirOwnFolders) {
  ASSERT_EQ(SystemHunspellFolders().size(), 1u);
  // A search limited to position 0 is a "starts with" test. If real system folders were seen, the
  // counts of spellcheckers below would depend on the machine.
  EXPECT_EQ(SystemHunspellFolders()[0].rfind(Folders.Path(""), 0), 0u);
}

TEST_F(SystemDictionaries, LanguageFromTheFileName) {
  // Either separator works, further parts such as "_frami" are ignored, and a bare "de" gets a
  // default country. Zero means no language, which is also the result for an empty stem, a
  // one-letter language and a name with a path in it.
  const struct {
    const char* Stem;
    int32_t Language;
  } cases[] = {{"en_US", 1033}, {"en_GB", 2057}, {"en-AU", 3081}, {"fr_FR", 1036}, {"de_DE_frami", 1031},
               {"hu_HU", 1038}, {"de", 1031},    {"xx_YY", 0},    {"", 0},        {"a_US", 0},
               {"../en_US", 0}};
  for (const auto& c : cases) EXPECT_EQ(DictionaryFileLanguage(c.Stem), c.Language) << c.Stem;
}

TEST_F(SystemDictionaries, DiscoveryOfInstalledDictionaries) {
  InstallTiny("en_AU");
  InstallTiny("en_GB");
  InstallTiny("en_US");
  InstallTiny("fr_FR");
  // Refused: a ".dic" without ".aff", one without a count line, a name
  // without language, junk.
  WriteFileBytes(System + "de_DE.dic", "1\nWort\n");
  WriteFileBytes(System + "it_IT.dic", "parola\n");
  WriteFileBytes(System + "it_IT.aff", "SET UTF-8\n");
  // This pair is complete and has its count line, so the unknown name alone is the reason for
  // refusing it.
  WriteFileBytes(System + "zz_ZZ.dic", "1\nzz\n");
  WriteFileBytes(System + "zz_ZZ.aff", "SET UTF-8\n");
  // One megabyte without a line break, so looking for the count in the first line finds no number.
  WriteFileBytes(System + "es_ES.dic", std::string(1 << 20, 'x'));
  WriteFileBytes(System + "es_ES.aff", "SET UTF-8\n");
  // A descriptor of the spelling folder serves French.
  WriteWords("fr.txt", {"bonjour"});
  WriteDescriptor("fr.ksc", 1036, {"fr.txt"});

  TSpellcheckManager& manager = GetSpellcheckManager();
  // The path of the lexicon tells which source won: French comes from the descriptor although
  // fr_FR is installed, and 3081 is served by the en_GB file. The last three languages have only
  // refused files.
  const struct {
    int32_t Language;
    std::string Lexicon;  // empty: no spellchecker
  } cases[] = {
      {1033, System + "en_US.dic"}, {2057, System + "en_GB.dic"}, {3081, System + "en_GB.dic"},
      {1036, Folder + "fr.txt"},   {1031, ""},                  {1040, ""},
      {3082, ""},
  };
  for (const auto& c : cases) {
    TSpellchecker* checker = manager.GetSpellchecker(c.Language, true, false);
    if (c.Lexicon.empty()) {
      EXPECT_EQ(checker, nullptr) << c.Language;
      continue;
    }
    ASSERT_NE(checker, nullptr) << c.Language;
    ASSERT_EQ(checker->FixedLexicons.size(), 1u);
    EXPECT_EQ(checker->FixedLexicons[0], c.Lexicon) << c.Language;
  }
  // Four listed: en_US, en_GB, fr_FR (which the descriptor outranks), fr.ksc.
  EXPECT_EQ(manager.Spellcheckers.size(), 4u);
}

TEST_F(SystemDictionaries, SystemDictionaryChecksAndSuggests) {
  InstallTiny("en_US");
  TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  EXPECT_TRUE(en->UsesHunspell);
  EXPECT_EQ(en->CheckWord(u"tests", nullptr, false, nullptr, 1033), wcCorrect);
  TSuggestions list;
  EXPECT_EQ(en->CheckWord(u"tset", nullptr, false, &list, 1033), wcMisspelt);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], u"test");
  // Over-long words never reach the library.
  EXPECT_FALSE(en->HunspellSpell(std::u16string(5000, u'a')));
  // A fresh list, so its being empty shows that the call added nothing.
  TSuggestions none;
  en->HunspellSuggest(std::u16string(5000, u'a'), none);
  EXPECT_TRUE(none.empty());
}

TEST_F(SystemDictionaries, FirstChangeWritesTheDescriptorToTheSpellingFolder) {
  InstallTiny("en_US");
  {
    TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
    ASSERT_NE(en, nullptr);
    // Loading a system dictionary leaves no trace in the spelling folder; the first user word is
    // what causes a descriptor to be written.
    EXPECT_FALSE(fs::exists(Folder + "en_US.ksc"));
    ASSERT_TRUE(en->AddToUserDictionary(u"Kestrane", -1));
    EXPECT_EQ(en->CheckWord(u"Kestrane", nullptr, false, nullptr, 1033), wcCorrect);
  }
  FreeSpellcheckManager();
  EXPECT_TRUE(fs::exists(Folder + "en_US.ksc"));
  EXPECT_TRUE(fs::exists(Folder + "My Dictionary 1.tlx"));
  // The next run reads that descriptor; its dictionary is still the
  // system's, found by name.
  TSpellcheckManager& manager = GetSpellcheckManager();
  // The descriptor and the system dictionary it names must merge into one entry, or the language
  // would be listed twice.
  EXPECT_EQ(manager.Spellcheckers.size(), 1u);
  TSpellchecker* en = manager.GetSpellchecker(1033, true, false);
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(en->DescriptorPath, Folder + "en_US.ksc");
  ASSERT_EQ(en->FixedLexicons.size(), 1u);
  EXPECT_EQ(en->FixedLexicons[0], System + "en_US.dic");
  EXPECT_EQ(en->CheckWord(u"Kestrane", nullptr, false, nullptr, 1033), wcCorrect);
  // A misspelling is still caught, so the dictionary was really loaded again and not just named.
  EXPECT_EQ(en->CheckWord(u"tset", nullptr, false, nullptr, 1033), wcMisspelt);
}

TEST_F(SystemDictionaries, TheSystemsFilesAreNeverRemovedOrPutAside) {
  InstallTiny("en_US");
  const std::string dic = ReadFileBytes(System + "en_US.dic");
  {
    TSpellchecker* en = GetSpellcheckManager().GetSpellchecker(1033, true, false);
    ASSERT_NE(en, nullptr);
    EXPECT_TRUE(en->UsesSystemFiles());
    ASSERT_TRUE(en->AddToUserDictionary(u"Kestrane", -1));
  }
  FreeSpellcheckManager();
  // Its descriptor, written at the first user word, names the system's
  // dictionary: the spellchecker is still the system's, and uninstalling
  // it removes nothing.
  TSpellcheckManager& manager = GetSpellcheckManager();
  ASSERT_EQ(manager.Spellcheckers.size(), 1u);
  // This field is empty once the checker comes from a descriptor, so UsesSystemFiles has to reach
  // its answer from the dictionary's location instead.
  ASSERT_TRUE(manager.Spellcheckers[0]->SystemDictionary.empty());
  EXPECT_TRUE(manager.Spellcheckers[0]->UsesSystemFiles());
  // The call is refused as a whole: the entry stays listed, and the descriptor and the user's
  // words survive along with the system's files.
  manager.RemoveSpellchecker(0);
  EXPECT_EQ(manager.Spellcheckers.size(), 1u);
  EXPECT_EQ(ReadFileBytes(System + "en_US.dic"), dic);
  EXPECT_TRUE(fs::exists(System + "en_US.aff"));
  EXPECT_TRUE(fs::exists(Folder + "en_US.ksc"));
  EXPECT_TRUE(fs::exists(Folder + "My Dictionary 1.tlx"));
}

TEST_F(SystemDictionaries, ASystemSpellcheckerSwitchedOffKeepsTheSystemsFile) {
  InstallTiny("en_US");
  TSpellcheckManager& manager = GetSpellcheckManager();
  ASSERT_EQ(manager.Spellcheckers.size(), 1u);
  // Switching off shows a box, which needs a scripted answer; the script is ended before the
  // checks.
  TMessageBoxScript::Instance().Begin({idOK});
  manager.DisableSpellchecker(0, true);
  TMessageBoxScript::Instance().End();
  EXPECT_TRUE(manager.Spellcheckers.empty());
  EXPECT_TRUE(fs::exists(System + "en_US.dic"));
  // The checker leaves the list without its dictionary being renamed, as the system's file may not
  // be touched.
  EXPECT_FALSE(fs::exists(System + "en_US._sc"));
}
