// A spelling folder of the test's own with descriptors and word lists, the
// spelling options as the settings give them, and a fresh spellcheck
// manager.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/CharClasses.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/Options.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "tests/support/TestSupport.h"

class TSpellingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeSpellcheckManager();
    InitCharClasses();
    ResetProgramFolders();
    Folder = GetProgramFolder(5);
    std::filesystem::create_directories(Folder);
    SavedFlags = GeneralOptions.SCFlags;
    GeneralOptions.SCFlags = 0x01F0 | 0x20;
  }
  void TearDown() override {
    FreeSpellcheckManager();
    GeneralOptions.SCFlags = SavedFlags;
    ResetProgramFolders();
  }
  // A descriptor of the own engine with word lists.
  void WriteDescriptor(const std::string& name, int32_t language, const std::vector<std::string>& fixed,
                       const std::vector<std::string>& editable = {}, const std::string& engine = "") {
    std::string text = "[General]\nLanguage=" + std::to_string(language) + "\n";
    if (!engine.empty()) text += "Engine=" + engine + "\n";
    text += "[Fixed Lexicons]\nCount=" + std::to_string(fixed.size()) + "\n";
    for (size_t i = 0; i < fixed.size(); ++i) text += "Lexicon" + std::to_string(i + 1) + "=" + fixed[i] + "\n";
    text += "[Editable Lexicons]\nCount=" + std::to_string(editable.size()) + "\n";
    for (size_t i = 0; i < editable.size(); ++i) text += "Lexicon" + std::to_string(i + 1) + "=" + editable[i] + "\n";
    WriteFileBytes(Folder + name, text);
  }
  void WriteWords(const std::string& name, const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += w + "\n";
    WriteFileBytes(Folder + name, text);
  }
  // An English spellchecker over a small word list.
  TSpellchecker& English(const std::vector<std::string>& words) {
    WriteWords("english.txt", words);
    WriteDescriptor("english.ksc", 1033, {"english.txt"}, {"My Dictionary 1.tlx"});
    TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(1033, true, false);
    EXPECT_NE(checker, nullptr);
    return *checker;
  }
  // The system's Hunspell English dictionary copied into the spelling
  // folder; false when it is not installed.
  bool InstallHunspellEnglish() {
    const std::string dic = "/usr/share/hunspell/en_US.dic", aff = "/usr/share/hunspell/en_US.aff";
    if (!std::filesystem::exists(dic) || !std::filesystem::exists(aff)) return false;
    std::filesystem::copy_file(dic, Folder + "en_US.dic", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(aff, Folder + "en_US.aff", std::filesystem::copy_options::overwrite_existing);
    WriteDescriptor("en_US.ksc", 1033, {"en_US.dic"}, {"My Dictionary 1.tlx"}, "hunspell");
    return true;
  }

  TTempFolders Folders;
  std::string Folder;
  uint32_t SavedFlags = 0;
};
