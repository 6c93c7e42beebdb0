/*
 * Checks TStringList as a text file reader and writer and as a container. Saving and loading
 * choose the encoding from the content and the byte order mark, and failures raise exceptions. The
 * last test covers sorting, name=value lines and comma text, all held in the same list of strings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// ASCII text has the same bytes with or without UTF-8, so it needs no mark. An empty list gives an
// empty file, without even a mark.
TEST(StringListFiles, ByteOrderMarkOnlyForTextThatIsNotPureAscii) {
  TTempFolders tmp;
  struct Case {
    std::vector<std::string> lines;
    std::string expected;
  };
  const Case cases[] = {
      {{"plain", "ascii"}, "plain\nascii\n"},
      {{"caf\xC3\xA9"}, kBom + "caf\xC3\xA9\n"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    TStringList l;
    for (auto& s : c.lines) l.Add(s);
    l.SaveToFile(tmp.Path("f.txt"));
    EXPECT_EQ(ReadFileBytes(tmp.Path("f.txt")), c.expected);
  }
}

TEST(StringListFiles, ReadingDecodesByMarkAndContent) {
  TTempFolders tmp;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Without a mark, valid UTF-8 is kept and other bytes are read as Windows-1252. With a UTF-8
  // mark there is no such fallback: each malformed part becomes U+FFFD. The UTF-16 bytes are given
  // with their length, 8, because the zero bytes inside would otherwise end the string early.
  const Case cases[] = {
      {"ascii without mark", "a\r\nb", {"a", "b"}},
      {"utf-8 with mark", kBom + "\xC3\xA9t\xC3\xA9\n", {"\xC3\xA9t\xC3\xA9"}},
      {"utf-8 without mark", "\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}},
      {"windows-1252 without mark", "\xE9t\xE9 \x80", {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"}},
      {"utf-16 little-endian with mark",
       std::string("\xFF\xFE"
                   "a\0\xE9\0\n\0",
                   8),
       {"a\xC3\xA9"}},
      {"mark only", kBom, {}},
      {"utf-8 with mark and malformed bytes",
       kBom + "a\xFF"
              "b\xC3",
       {"a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD"}},
      {"lone carriage returns", "x\ry\r", {"x", "y"}},
  };
  for (const auto& c : cases) {
    WriteFileBytes(tmp.Path("in.txt"), c.bytes);
    TStringList l;
    l.LoadFromFile(tmp.Path("in.txt"));
    std::vector<std::string> got;
    for (int i = 0; i < l.Count(); ++i) got.push_back(l[i]);
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(StringListFiles, MissingFileRaisesOpenError) {
  TTempFolders tmp;
  TStringList l;
  EXPECT_THROW(l.LoadFromFile(tmp.Path("none.txt")), EFOpenError);
}

TEST(StringListFiles, FailedSaveRaisesAndLeavesNothingBehind) {
  TTempFolders tmp;
  TStringList l;
  l.Add("new");
  EXPECT_THROW(l.SaveToFile(tmp.Path("missing-folder/x.txt")), EFCreateError);
  // A folder in the way: the rename fails, the temporary file goes again.
  std::filesystem::create_directories(tmp.Path("busy/inner"));
  EXPECT_THROW(l.SaveToFile(tmp.Path("busy")), EWriteError);
  // Counting the entries shows that neither failed save left a file: a leftover temporary file in
  // the root would make it 14.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tmp.Root())) ++entries;
  EXPECT_EQ(entries, 13);  // the twelve test folders and "busy"
}

TEST(StringList, SortedListsNamesAndDelimitedText) {
  TStringList l;
  // Sorting is switched on before the first Add, so each line goes to its sorted place and
  // duplicates are dropped on the way in. The order is Apple, fig, pear, which puts "PEAR" at
  // index 2.
  l.SetSorted(true);
  l.Add("pear");
  l.Add("Apple");
  l.Add("apple");  // a duplicate ignoring case: ignored
  l.Add("fig");
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l[0], "Apple");
  EXPECT_EQ(l.IndexOf("PEAR"), 2);

  TStringList kv;
  kv.Add("Width=10");
  kv.Add("Name=a=b");
  // The name ends at the first equals sign, so the value keeps the second one. Names are matched
  // ignoring case.
  EXPECT_EQ(kv.Values("name"), "a=b");
  // Setting an empty value removes the whole line, leaving only the Name line.
  kv.SetValue("Width", "");
  EXPECT_EQ(kv.Count(), 1);

  TStringList d;
  // The space after a comma is skipped, a doubled quote inside quotes stands for one, and two
  // commas in a row give an empty item.
  d.SetCommaText("one, \"two words\",\"say \"\"hi\"\"\",,last");
  ASSERT_EQ(d.Count(), 5);
  EXPECT_EQ(d[1], "two words");
  EXPECT_EQ(d[2], "say \"hi\"");
  EXPECT_EQ(d[3], "");
  // Only items with a space or a quote are quoted on the way out, and the skipped space does not
  // return.
  EXPECT_EQ(d.CommaText(), "one,\"two words\",\"say \"\"hi\"\"\",,last");
}

}  // namespace
