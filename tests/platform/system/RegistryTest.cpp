/*
 * Exercises the registry calls against the text file that RegistryStorePath names, where each key
 * is a bracketed section and each value a line under it. The tests write through the Reg functions
 * and read back through them, except where one inspects or replaces the file's bytes directly.
 * Each test declares its TTempFolders before the first registry call, and the first one expects
 * its key to be absent at that point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr auto HKCR = TRegistryRoot::HKEY_CLASSES_ROOT;
constexpr auto HKCU = TRegistryRoot::HKEY_CURRENT_USER;

TEST(Registry, KeysAndValuesSurviveInTheStore) {
  TTempFolders tmp;
  EXPECT_FALSE(RegKeyExists(HKCR, "Kestrane.Document"));
  // Only the deepest key is written, so its parents must come into being with it. An empty value
  // name means the key's default value.
  ASSERT_TRUE(RegWriteString(HKCR, "Kestrane.Document\\shell\\open\\command", "", "\"/opt/k/kdr\" \"%1\""));
  ASSERT_TRUE(RegWriteString(HKCR, "Kestrane.Document", "", "Kestrane Document"));
  ASSERT_TRUE(RegWriteString(HKCR, ".rtf\\OpenWithProgIds", "Kestrane.Document", ""));
  // Parents exist, names ignore case, other roots are apart.
  EXPECT_TRUE(RegKeyExists(HKCR, "kestrane.document\\SHELL"));
  EXPECT_FALSE(RegKeyExists(HKCR, "Kestrane"));
  EXPECT_FALSE(RegKeyExists(HKCU, "Kestrane.Document"));
  std::string v;
  // Outer backslashes and letter case must not affect the lookup.
  ASSERT_TRUE(RegReadString(HKCR, "\\Kestrane.Document\\Shell\\Open\\Command\\", "", v));
  EXPECT_EQ(v, "\"/opt/k/kdr\" \"%1\"");
  // A value holding empty text is still found; only a missing name gives false, as "Other" does
  // below.
  EXPECT_TRUE(RegReadString(HKCR, ".RTF\\OpenWithProgIds", "kestrane.document", v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(RegReadString(HKCR, ".rtf\\OpenWithProgIds", "Other", v));
  // Overwriting keeps one value.
  RegWriteString(HKCR, "Kestrane.Document", "", "Renamed");
  RegReadString(HKCR, "Kestrane.Document", "", v);
  EXPECT_EQ(v, "Renamed");
  EXPECT_EQ(RegValueNames(HKCR, "Kestrane.Document"), std::vector<std::string>{""});
  EXPECT_NE(ReadFileBytes(RegistryStorePath()).find("[HKEY_CLASSES_ROOT\\Kestrane.Document]"), std::string::npos);
}

TEST(Registry, OddTextsRoundTrip) {
  TTempFolders tmp;
  // Holds the characters the file's own syntax uses, and serves as both name and data, so both
  // need escaping.
  const std::string odd = "line 1\nline \"2\"\r\t\\end=]";
  ASSERT_TRUE(RegWriteString(HKCU, "Software\\K", odd, odd));
  std::string v;
  ASSERT_TRUE(RegReadString(HKCU, "Software\\K", odd, v));
  EXPECT_EQ(v, odd);
}

TEST(Registry, DeletesValuesAndWholeTrees) {
  TTempFolders tmp;
  RegWriteString(HKCU, "Software\\Kestrane Word Processor\\Install", "Folder", "/opt/k");
  RegWriteString(HKCU, "Software\\Kestrane Word Processor", "A", "1");
  RegWriteString(HKCU, "Software\\Kestrane Word Processor Extra", "B", "2");
  RegCreateKey(HKCU, "Software\\Other");
  // The second delete returns false because the first, despite the different case, already removed
  // "A".
  EXPECT_TRUE(RegDeleteValue(HKCU, "Software\\Kestrane Word Processor", "a"));
  EXPECT_FALSE(RegDeleteValue(HKCU, "Software\\Kestrane Word Processor", "a"));
  EXPECT_TRUE(RegDeleteKey(HKCU, "SOFTWARE\\Kestrane Word Processor"));
  EXPECT_FALSE(RegKeyExists(HKCU, "Software\\Kestrane Word Processor\\Install"));
  EXPECT_FALSE(RegDeleteKey(HKCU, "Software\\Kestrane Word Processor"));
  // A key whose name only begins the same stays.
  EXPECT_TRUE(RegKeyExists(HKCU, "Software\\Kestrane Word Processor Extra"));
  EXPECT_TRUE(RegKeyExists(HKCU, "Software\\Other"));
}

TEST(Registry, DamagedLinesAreSkipped) {
  TTempFolders tmp;
  RegCreateKey(HKCU, "Software");  // makes the folder
  // The orphan precedes any section. The unclosed quote of "c" must not swallow the next line,
  // where @ marks the default value.
  WriteFileBytes(RegistryStorePath(),
                 "\"orphan\"=\"x\"\n[HKEY_CURRENT_USER\\Software\\K]\r\ngarbage\n\"a\"=\"1\"\n\"b\"=unquoted\n"
                 "\"c\"=\"unterminated\n@=\"d\"\n");
  std::string v;
  EXPECT_TRUE(RegReadString(HKCU, "Software\\K", "a", v));
  EXPECT_EQ(v, "1");
  EXPECT_FALSE(RegReadString(HKCU, "Software\\K", "b", v));
  EXPECT_FALSE(RegReadString(HKCU, "Software\\K", "c", v));
  EXPECT_TRUE(RegReadString(HKCU, "Software\\K", "", v));
  EXPECT_EQ(v, "d");
}

}  // namespace
