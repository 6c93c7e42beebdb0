/*
 * Checks how spelling lexicons are read, searched and saved, both as compressed ZLX data and as
 * plain word lists. Compressed samples are packed in memory and handed to ReadLexicon, which tells
 * the two kinds apart and throws ELexiconError for data it refuses. The file tests write bytes to
 * a temporary folder, load them, change the words, save and compare the bytes on disk. Between
 * loading and saving, Path says where the list goes and Dirty whether it has unsaved changes.
 */
#include "proofing/lexicons/SpellcheckLexicon.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

// Keeps the order of Entries, so a comparison with the result checks the sequence as well as the
// words.
std::vector<std::u16string> EntryWords(const TSpellcheckLexicon& lexicon) {
  std::vector<std::u16string> out;
  for (const auto& e : lexicon.Entries) out.push_back(e.Word);
  return out;
}

}  // namespace

TEST(SpellcheckLexicon, ZlxExpandsPrefixesCaseSwitchesAndFields) {
  // "apple"; "apply" shares 4 bytes; "banana" starts with a byte >= 64 and
  // has no prefix byte; "Berlin" is stored as "berlin" with the case-switch
  // byte before its end.
  const std::string body = std::string("apple\x7F\x04y\x7F") + "banana\x7F" + std::string("\x00", 1) +
                           std::string("berlin\x00\x7F", 8) + std::string("\x01", 1) + "erry\x7F";
  // The declared size counts the expanded words with one end byte each, 6 + 6 + 7 + 7 + 6 = 32,
  // and not the 31 packed bytes. "Berry" has no case-switch byte: it shares one byte with "Berlin"
  // and the capital comes along.
  auto lexicon = ReadLexicon(PackZlx(body, 5, 6 + 6 + 7 + 7 + 6, false), false);
  ASSERT_EQ(lexicon->Kind, lkCompressed);
  EXPECT_EQ(EntryWords(*lexicon), (std::vector<std::u16string>{u"apple", u"apply", u"banana", u"Berlin", u"Berry"}));

  // Tabs separate the word from its fields, so "wrold" is the entry and "world" and "word" are its
  // fields. The search ignores case.
  auto fields = ReadLexicon(BuildZlx({"teh\tthe", "wrold\tworld\tword", "world"}, true), false);
  const int32_t teh = fields->FindWord(u"TEH");
  // A negative index means the word was not found; cast to size_t it would point far outside
  // Entries, so the test stops here.
  ASSERT_GE(teh, 0);
  EXPECT_TRUE(fields->Entries[size_t(teh)].HasFields);
  EXPECT_EQ(fields->Entries[size_t(fields->FindWord(u"wrold"))].Fields,
            (std::vector<std::u16string>{u"world", u"word"}));
  EXPECT_FALSE(fields->Entries[size_t(fields->FindWord(u"world"))].HasFields);
}

TEST(SpellcheckLexicon, ZlxThatDoesNotHoldWhatItsHeaderSaysIsRefused) {
  const std::string good = BuildZlx({"alpha", "beta"}, false);
  std::string truncated = good.substr(0, good.size() - 4);
  std::string badMagicTail = good;
  // The offset of 2 passes over zlib's own two-byte header, so the change falls in the compressed
  // data.
  badMagicTail[ZlxHeaderSize + 2] ^= 0x55;  // the zlib stream is damaged
  // The numbers after the body are the declared entry count and expanded text size. Three entries
  // of 2 bytes do fill the declared 6, so there only the count of 2 is wrong; "alpha" and "beta"
  // with their ends need 11 bytes where 5 are declared. A thousand entries cannot fit in 2 bytes,
  // as each needs at least its end byte.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"truncated stream", truncated},
      {"damaged stream", badMagicTail},
      {"more entries than counted", PackZlx("a\x7F"
                                            "b\x7F"
                                            "c\x7F",
                                            2, 6, false)},
      {"text larger than declared", PackZlx("alpha\x7F"
                                            "beta\x7F",
                                            2, 5, false)},
      {"prefix longer than the entry before", PackZlx(std::string("ab\x7F\x09z\x7F"), 2, 10, false)},
      {"entry without its end", PackZlx("alpha\x7F"
                                        "beta",
                                        2, 20, false)},
      {"count above the text size", PackZlx("a\x7F", 1000, 2, false)},
  };
  for (const auto& c : cases) EXPECT_THROW(ReadLexicon(c.Bytes, false), ELexiconError) << c.Name;
  // Short or foreign data is a word list, never an error.
  EXPECT_EQ(ReadLexicon("\x02\x4C\xE5\xBF", false)->Kind, lkWordList);
  // A zero byte makes a word list unreadable. The length of 9 is passed because the string would
  // otherwise end at that zero and become the valid list "word".
  EXPECT_THROW(ReadLexicon(std::string("word\0list", 9), false), ELexiconError);
}

TEST(SpellcheckLexicon, WordListDropsCommentsAndWritesUtf8WithCrLf) {
  TTempFolders folders;
  const std::string path = folders.Path("data/My Dictionary 1.tlx");
  WriteFileBytes(path, "zebra\n# a comment\n\n;another\nApfel\ncaf\xC3\xA9\n");
  auto lexicon = LoadLexiconFile(path, false);
  EXPECT_EQ(lexicon->Words(), (std::vector<std::u16string>{u"Apfel", u"caf\u00E9", u"zebra"}));
  EXPECT_TRUE(lexicon->Dirty);  // the comments go at the next save
  ASSERT_TRUE(lexicon->Save());
  // One word beyond ASCII is enough for the byte-order mark. Lines are joined with CR LF, and none
  // follows the last word.
  EXPECT_EQ(ReadFileBytes(path),
            "\xEF\xBB\xBF"
            "Apfel\r\ncaf\xC3\xA9\r\nzebra");

  // An ASCII list has no byte-order mark; a list without a BOM in the
  // Windows code page is read too.
  WriteFileBytes(path, "r\xE9sum\xE9\r\nbeta");
  lexicon = LoadLexiconFile(path, false);
  EXPECT_EQ(lexicon->Words(), (std::vector<std::u16string>{u"beta", u"r\u00E9sum\u00E9"}));
  // The file was not in sorted order, yet reading it sorted does not count as a change.
  EXPECT_FALSE(lexicon->Dirty);
  lexicon->RemoveWord(u"R\u00C9SUM\u00C9");
  ASSERT_TRUE(lexicon->Save());
  // With the accented word removed only ASCII is left, so the mark is not written.
  EXPECT_EQ(ReadFileBytes(path), "beta");
}

TEST(SpellcheckLexicon, FailedSaveKeepsTheOldFileAndTheWords) {
  TTempFolders folders;
  const std::string path = folders.Path("data/words.tlx");
  WriteFileBytes(path, "alpha");
  auto lexicon = LoadLexiconFile(path, false);
  lexicon->AddWord(u"beta");
  // The file cannot be replaced: its folder has gone.
  lexicon->Path = folders.Path("data/gone/words.tlx");
  EXPECT_FALSE(lexicon->Save());
  EXPECT_TRUE(lexicon->Dirty);
  EXPECT_GE(lexicon->FindWord(u"beta"), 0);
  // Only the path is put back. The second save succeeds with both words because the failed one
  // left the list and its Dirty flag alone.
  lexicon->Path = path;
  ASSERT_TRUE(lexicon->Save());
  EXPECT_EQ(ReadFileBytes(path), "alpha\r\nbeta");
}

TEST(SpellcheckLexicon, ListThatReplacedADamagedFileKeepsItAside) {
  TTempFolders folders;
  const std::string path = folders.Path("data/words.tlx");
  // The zero byte in the middle is what makes loading fail; the explicit length keeps it in the
  // string.
  const std::string damaged("junk\0junk", 9);
  WriteFileBytes(path, damaged);
  EXPECT_THROW(LoadLexiconFile(path, false), ELexiconError);
  TSpellcheckLexicon replacement;
  replacement.Path = path;
  // This flag tells Save that the file at Path could not be read, so its bytes are first kept
  // under the added ".damaged" name.
  replacement.ReplacesDamagedFile = true;
  replacement.AddWord(u"new");
  ASSERT_TRUE(replacement.Save());
  EXPECT_EQ(ReadFileBytes(path + ".damaged"), damaged);
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(SpellcheckLexicon, FuzzSeedsAndCrashesReadWithoutFault) {
  for (const char* folder : {"/tools/fuzz/seeds/lexicon", "/tools/fuzz/crashes/lexicon"}) {
    if (!std::filesystem::exists(SourceDir() + folder)) continue;
    for (const std::string& file : FilesInFolder(SourceDir() + folder)) {
      // Refusing a file with ELexiconError is a valid outcome here; a different exception or a
      // crash fails the test.
      try {
        auto lexicon = ReadLexicon(ReadFileBytes(file), false);
        (void)lexicon->FindWord(u"word");
      } catch (const ELexiconError&) {
      }
    }
  }
  // The seeds are read as what they are.
  auto small = ReadLexicon(ReadFileBytes(SourceDir() + "/tools/fuzz/seeds/lexicon/small.zlx"), false);
  EXPECT_EQ(EntryWords(*small), (std::vector<std::u16string>{u"apple", u"apply", u"banana", u"Berlin"}));
}
