/*
 * Writes ini files byte for byte into a temporary folder and checks what TIniFile reads from them,
 * then goes the other way and compares the bytes a writer leaves on disk. A test selects a section
 * first, because reads and writes apply to the selected one. Writers in an inner block are saved
 * by their destruction, so the file is looked at only after the block; the failed-save test calls
 * Save itself to see its result. The last test covers the integer and hex text functions without a
 * file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/settings/SettingsStorage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ReadOnlyFolder.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Puts the bytes on disk unchanged, so a test decides line ends, byte order mark and encoding
  // itself.
  std::string Write(const std::string& bytes) {
    const std::string path = F.Path("test.ini");
    WriteFileBytes(path, bytes);
    return path;
  }
  TTempFolders F;
};

// Passed as the default so that a missing key can be told from an empty one: "ab=" gives "", a key
// that is not there gives this text.
const char* const kAbsent = "<absent>";

// The text mixes CRLF, a lone LF after "case=lower" and a lone CR after "[Other]"; each must end
// its line. "[General]" comes twice with "[Other]" between, and the second part adds to the first.
TEST_F(IniFileTest, LinesKeysAndValuesAsTheFileHoldsThem) {
  TIniFile ini(Write("orphan=1\r\n"
                     "[General]\r\n"
                     "a=\r\n"
                     "ab=\r\n"
                     "Key = 5\r\n"
                     "eq=a=b=c\r\n"
                     "noequals\r\n"
                     "Case=upper\r\n"
                     "case=lower\n"
                     "[Other]\r"
                     "x=1\r\n"
                     "[General]\r\n"
                     "merged=yes\r\n"),
               TIniFile::imRead);
  ini.SelectSection("General");
  struct {
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"a", kAbsent},       // "a=" is only two bytes long: ignored
      {"ab", ""},           // present, empty
      {"Key ", " 5"},       // blanks belong to the key and the value
      {"Key", kAbsent},
      {"eq", "a=b=c"},      // the value runs from the first "="
      {"noequals", kAbsent},
      {"Case", "upper"},    // keys match case-sensitively
      {"case", "lower"},
      {"merged", "yes"},    // a section met again merges
      {"orphan", kAbsent},  // lines before the first section are ignored
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadValue(c.Key, kAbsent), c.Expected) << c.Key;
  EXPECT_EQ(ini.ReadInteger("Key ", 0, 100, 0), 5);
  ini.SelectSection("general");
  EXPECT_EQ(ini.ReadValue("ab", kAbsent), kAbsent) << "section names are case-sensitive";
  ini.SelectSection("Other");
  EXPECT_EQ(ini.ReadValue("x", kAbsent), "1") << "a lone CR ends a line";
}

// Text that is no whole number gives the default, a number equal to the default is returned as it
// is, and other numbers are clamped: 999 with limits 0 to 100 becomes 100, while 500 with the
// default 500 stays 500. Hex digits after "$" fill the 32 bits as they are, so $FFFFFFFF is -1,
// but decimal 2147483648 does not fit and gives the default 9.
TEST_F(IniFileTest, IntegersParseClampAndFallBack) {
  TIniFile ini(Write("[N]\r\nhex=$1F\r\nbig=$FFFFFFFF\r\nneg=-5\r\nhigh=999\r\nplus=+7\r\n"
                     "trail=12abc\r\nempty=\r\nsame=500\r\nblank=  42\r\nover=2147483648\r\n"
                     "seven=7\r\nminus=-1\r\ndollar=$\r\n"),
               TIniFile::imRead);
  ini.SelectSection("N");
  struct {
    const char* Key;
    int32_t Min, Max, Def, Expected;
  } cases[] = {
      {"hex", 0, 100, 0, 31},
      {"big", INT32_MIN, INT32_MAX, 0, -1},
      {"neg", 0, 100, 3, 0},       // below the minimum
      {"high", 0, 100, 3, 100},    // above the maximum
      {"plus", 0, 100, 3, 7},
      {"trail", 0, 100, 3, 3},     // trailing characters: the default
      {"empty", 0, 100, 3, 3},
      {"same", 0, 100, 500, 500},  // equal to the default: kept even outside the limits
      {"blank", 0, 100, 3, 42},
      {"over", INT32_MIN, INT32_MAX, 9, 9},
      {"dollar", 0, 100, 3, 3},
      {"missing", 0, 100, 3, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger(c.Key, c.Min, c.Max, c.Def), c.Expected) << c.Key;
  EXPECT_TRUE(ini.ReadBool("seven", false));
  EXPECT_FALSE(ini.ReadBool("minus", true));
  EXPECT_TRUE(ini.ReadBool("missing", true));
}

TEST_F(IniFileTest, HelpersOverTheOperations) {
  TIniFile ini(Write("\xEF\xBB\xBF[H]\r\nempty=\r\nwide=\xC3\xA9t\xC3\xA9\r\npacked=$05FF0102\r\n"
                     "bin=41zz4243\r\nodd=414\r\nrec=0102030405\r\nrecbad=01020304zz\r\n"),
               TIniFile::imRead);
  ini.SelectSection("H");
  EXPECT_EQ(ini.ReadWideString("empty", u"default"), u"") << "a present empty value is not the default";
  EXPECT_EQ(ini.ReadWideString("missing", u"default"), u"default");
  EXPECT_EQ(ini.ReadWideString("wide", u""), u"\u00E9t\u00E9");
  EXPECT_TRUE(ini.ValueExists("empty"));
  EXPECT_FALSE(ini.ValueExists("missing"));

  // Each byte field is checked against the matching bytes of the limits.
  uint8_t f[4] = {};
  // The first pointer takes the lowest byte. $05FF0102 splits into 02, 01, FF and 05; the limits
  // allow 0 to 9 in each byte, so only FF is replaced, by the byte 02 at the same place in the
  // default 0x01020304.
  ini.ReadPackedBytes("packed", &f[0], &f[1], &f[2], &f[3], 0x01020304, 0x00000000, 0x09090909);
  EXPECT_EQ(f[0], 2);
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(f[2], 2) << "0xFF is above 9: the default's byte";
  EXPECT_EQ(f[3], 5);
  uint8_t g[2] = {9, 9};
  ini.ReadPackedBytes("missing", &g[0], &g[1], nullptr, &f[3], 0x0102, 0, 0xFFFF);
  EXPECT_EQ(g[0], 2);
  EXPECT_EQ(g[1], 1);

  // Decoding stops at the first character that is not a digit; the rest of
  // the block is zero, not left undefined.
  EXPECT_EQ(ini.ReadBinary("bin"), std::string("\x41\x00\x00\x00", 4));
  EXPECT_EQ(ini.ReadBinary("odd"), std::string("\x41"));
  EXPECT_EQ(ini.ReadBinary("missing"), "");
  const uint8_t def[5] = {9, 9, 9, 9, 9};
  uint8_t rec[5] = {};
  ini.ReadBinaryFixed("rec", rec, def, 5);
  EXPECT_EQ(0, std::memcmp(rec, "\x01\x02\x03\x04\x05", 5));
  // Ten characters are the right length for five bytes, but "zz" spoils the last one, and then the
  // whole default is used, not the four good bytes.
  ini.ReadBinaryFixed("recbad", rec, def, 5);
  EXPECT_EQ(0, std::memcmp(rec, def, 5));
  ini.ReadBinaryFixed("bin", rec, def, 4);  // 8 characters, but not all digits
  EXPECT_EQ(0, std::memcmp(rec, def, 4));
}

TEST_F(IniFileTest, PrefixesArePartOfSectionNamesOnly) {
  TIniFile ini(Write("[Sounds\\General Settings]\r\nk=1\r\n[General Settings]\r\nk=2\r\n"), TIniFile::imRead);
  // The prefix goes in front of the name given to SelectSection, so the first header is found.
  // After the pop the test selects again, and the same name finds the second.
  ini.PushSectionPrefix("Sounds\\");
  ini.SelectSection("General Settings");
  EXPECT_EQ(ini.ReadInt("k", 0), 1);
  ini.PopSectionPrefix();
  EXPECT_EQ(ini.SectionPrefix(), "");
  ini.SelectSection("General Settings");
  EXPECT_EQ(ini.ReadInt("k", 0), 2);
}

TEST_F(IniFileTest, WritingLayout) {
  const std::string path = F.Path("out.ini");
  {
    // Nothing calls Save here: the closing brace destroys the writer, and the file is complete
    // after that.
    TIniFile ini(path, TIniFile::imWrite);
    ini.SelectSection("A");  // no keys: its header goes again
    ini.SelectSection("B");
    ini.WriteInteger("n", 7);
    ini.WriteBool("b", true);
    ini.SelectSection("C");
    ini.WriteValue("s", "x=y");
  }
  EXPECT_EQ(ReadFileBytes(path), "[B]\r\nn=7\r\nb=1\r\n\r\n[C]\r\ns=x=y");
  // Writers that select the section being written again (the parts that
  // add keys to "General") go on in it: every key stays readable.
  {
    TIniFile ini(path, TIniFile::imWrite);
    ini.SelectSection("General");
    ini.WriteValue("a", "1");
    ini.SelectSection("General");
    ini.WriteValue("b", "2");
    ini.SelectSection("View");
    ini.WriteValue("c", "3");
  }
  EXPECT_EQ(ReadFileBytes(path), "[General]\r\na=1\r\nb=2\r\n\r\n[View]\r\nc=3");
  TIniFile back(path, TIniFile::imRead);
  back.SelectSection("General");
  EXPECT_EQ(back.ReadValue("b", kAbsent), "2");
  // A base store ignores every write and gives every default.
  TSettingsStorage plain;
  plain.SelectSection("B");
  plain.WriteInteger("n", 1);
  EXPECT_EQ(plain.ReadInt("n", 3), 3);
}

TEST_F(IniFileTest, NonAsciiFilesStartWithAByteOrderMark) {
  const std::string ascii = F.Path("ascii.ini"), utf8 = F.Path("utf8.ini");
  {
    // The mark depends on the content: pure ASCII needs none, while the accented letter, written
    // as C3 A9, puts EF BB BF in front of the first header. Reading back must skip these bytes, or
    // "[S]" would not be found.
    TIniFile a(ascii, TIniFile::imWrite), u(utf8, TIniFile::imWrite);
    a.SelectSection("S");
    a.WriteValue("k", "plain");
    u.SelectSection("S");
    u.WriteWideString("k", u"caf\u00E9");
  }
  EXPECT_EQ(ReadFileBytes(ascii), "[S]\r\nk=plain");
  EXPECT_EQ(ReadFileBytes(utf8), "\xEF\xBB\xBF[S]\r\nk=caf\xC3\xA9");
  TIniFile back(utf8, TIniFile::imRead);
  back.SelectSection("S");
  EXPECT_EQ(back.ReadWideString("k", u""), u"caf\u00E9");
}

TEST_F(IniFileTest, AFileWithoutAMarkIsDecodedLineByLine) {
  // One hand-edited line in Windows-1252 leaves the UTF-8 lines as they are.
  TIniFile ini(Write("[S]\r\n"
                     "user=Jos\xC3\xA9\r\n"
                     "edited=caf\xE9\r\n"
                     "path=/home/j\xC3\xB6rg/a.rtf\n"),
               TIniFile::imRead);
  ini.SelectSection("S");
  EXPECT_EQ(ini.ReadString("user"), "Jos\xC3\xA9");
  // The byte E9 before a line end is not valid UTF-8, so this line alone is taken as Windows-1252
  // and becomes C3 A9. Deciding for the whole file would garble the other two.
  EXPECT_EQ(ini.ReadString("edited"), "caf\xC3\xA9");
  EXPECT_EQ(ini.ReadString("path"), "/home/j\xC3\xB6rg/a.rtf");
}

// Each break becomes "||", and CR LF counts as one break, so all three forms give the same text.
// Written raw, the "inject" value would start a section "[Evil]", and "after" would land there
// instead of in S.
TEST_F(IniFileTest, LineBreaksInValuesCannotSplitTheLine) {
  const std::string path = F.Path("breaks.ini");
  {
    TIniFile ini(path, TIniFile::imWrite);
    ini.SelectSection("S");
    ini.WriteValue("crlf", "one\r\ntwo");
    ini.WriteValue("lf", "one\ntwo");
    ini.WriteValue("cr", "one\rtwo");
    ini.WriteValue("inject", "x\r\n[Evil]\r\nFlags=1");
    ini.WriteValue("after", "kept");
  }
  TIniFile ini(path, TIniFile::imRead);
  ini.SelectSection("S");
  EXPECT_EQ(ini.ReadString("crlf"), "one||two");
  EXPECT_EQ(ini.ReadString("lf"), "one||two");
  EXPECT_EQ(ini.ReadString("cr"), "one||two");
  EXPECT_EQ(ini.ReadString("inject"), "x||[Evil]||Flags=1");
  EXPECT_EQ(ini.ReadString("after"), "kept");
  ini.SelectSection("Evil");
  EXPECT_FALSE(ini.ValueExists("Flags"));
}

TEST_F(IniFileTest, WriteHelpersFollowTheirRules) {
  const std::string path = F.Path("rules.ini");
  {
    TIniFile ini(path, TIniFile::imWrite);
    ini.SelectSection("R");
    ini.WriteIntIfChanged("same", 5, 5);
    ini.WriteIntIfChanged("changed", 6, 5);
    ini.WriteIntIfNonZero("zero", 0);
    ini.WriteIntIfNonZero("nonzero", -3);
    const uint8_t a = 1, b = 2, c = 3;
    // The null ends the list of bytes: c after it does not count, so the packed value is 0x0201,
    // equal to the default, and no line is written.
    ini.WritePackedBytes("packedSame", &a, &b, nullptr, &c, 0x0201);
    // The lowest byte comes first: 1 + 2 * 256 + 3 * 65536 = 197121, written in decimal.
    ini.WritePackedBytes("packed", &a, &b, &c, nullptr, 0);
    ini.WriteStringIfChanged("s1", "x", "x");
    ini.WriteWideStringIfChanged("s2", u"y", u"x");
    ini.WriteStringIfNotEmpty("s3", "");
    ini.WriteWideStringIfNotEmpty("s4", u"z");
    ini.WritePath("p1", "");
    const uint8_t bytes[3] = {0xAB, 0x01, 0xFF};
    ini.WriteBinary("bin", bytes, 3);
  }
  EXPECT_EQ(ReadFileBytes(path), "[R]\r\nchanged=6\r\nnonzero=-3\r\npacked=197121\r\ns2=y\r\ns4=z\r\nbin=ab01ff");
}

TEST_F(IniFileTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string folder = F.Path("locked");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Kestrane.ini";
  WriteFileBytes(path, "[General]\r\nold=1");
  TReadOnlyFolder lock(folder);
  if (!lock.Usable()) GTEST_SKIP() << "this system lets the test write into any folder";
  TIniFile ini(path, TIniFile::imWrite);
  ini.SelectSection("General");
  ini.WriteValue("new", "2");
  EXPECT_FALSE(ini.Save());
  EXPECT_FALSE(ini.LastError().empty());
  EXPECT_EQ(ReadFileBytes(path), "[General]\r\nold=1");
  // One entry means that no temporary or partial file stays beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST(SettingsIntegerText, Forms) {
  int32_t v = 0;
  EXPECT_TRUE(ParseSettingsInteger("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(ParseSettingsInteger("2147483648", v));
  EXPECT_FALSE(ParseSettingsInteger("$100000000", v));
  EXPECT_FALSE(ParseSettingsInteger("1 ", v));
  EXPECT_FALSE(ParseSettingsInteger("-", v));
  // The length is passed because the data starts with a zero byte, which would end a C string.
  EXPECT_EQ(EncodeHex("\x00\x7F\x80", 3), "007f80");
  EXPECT_EQ(DecodeHex("007F80"), std::string("\x00\x7F\x80", 3));
}

}  // namespace
