/*
 * Checks the file helpers against real files in temporary folders: size texts, names, comparison,
 * times, saving, paths and the current directory, and the shortening of paths to a pixel width.
 * Several tests touch state that belongs to the whole process, namely the format settings, the
 * current directory and the file helper settings, and each puts it back before it ends. Text
 * widths are measured on a bitmap canvas, with the same TextWidth the expectations use.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "foundation/core/DateUtils.h"
#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/FileUtils.h"
#include "platform/system/FileSystem.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Locale.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Below 65535 the size is given in bytes. From there up to 16777214 a whole number of megabytes is
// shown as MB and anything else as rounded KB: 3 MB plus one byte gives "3 072 KB". From 16777215
// on it is MB with two decimals, even for an exact multiple such as 5 GiB.
TEST(FileUtilsTest, FileSizeTexts) {
  const TFormatSettings saved = FormatSettings();
  TFormatSettings point = saved;
  point.DecimalSeparator = ".";
  SetFormatSettings(point);
  struct Case {
    int64_t size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {65534, "65 534 bytes"},
      {65535, "64 KB"},
      {100000, "98 KB"},
      {3 * 1048576, "3 MB"},
      {3 * 1048576 + 1, "3 072 KB"},
      {16777214, "16 384 KB"},
      {16777215, "16.00 MB"},
      {int64_t(5) << 30, "5 120.00 MB"},  // above 4 GiB
  };
  for (const Case& c : cases) EXPECT_EQ(FileSizeText(c.size), c.text) << c.size;
  TFormatSettings comma = saved;
  comma.DecimalSeparator = ",";
  comma.ThousandSeparator = ".";
  SetFormatSettings(comma);
  EXPECT_EQ(FileSizeText(20 * 1048576 + 524288), "20,50 MB");  // the locale's decimal mark, blanks between groups
  EXPECT_EQ(FileSizeText(1048576 * 1000 + 1), "1 000,00 MB");
  SetFormatSettings(saved);
}

// Characters that Windows forbids in file names are dropped, while the tab and UTF-8 bytes stay.
// In a menu caption a single "&" marks the access key, so a literal one is doubled. A caption of
// just "-" would be a separator line, hence the added blank; "--" needs none.
TEST(FileUtilsTest, FileNamesAndMenuCaptions) {
  EXPECT_EQ(RemoveFileNameChars("a\"b*c/d:e<f>g?h\\i|j\tk\xC3\xA9"), "abcdefghij\tk\xC3\xA9");
  EXPECT_EQ(EscapeMenuCaption("Save & Close"), "Save && Close");
  EXPECT_EQ(EscapeMenuCaption("&&"), "&&&&");
  EXPECT_EQ(EscapeMenuCaption("-"), "- ");
  EXPECT_EQ(EscapeMenuCaption("--"), "--");
}

TEST(FileUtilsTest, SizesAreSixtyFourBitAndFilesCompareByContent) {
  TTempFolders folders;
  const std::string big = folders.Path("big.bin");
  {
    // The inner block closes the stream before the size is read by name. Cut to 32 bits, 5 GiB + 7
    // would come out as 1 GiB + 7, so the test notices a narrowed size.
    TFileStream f(big, fmCreate);
    f.SetSize((int64_t(5) << 30) + 7);  // sparse
  }
  EXPECT_EQ(GetFileSizeByName(big), (int64_t(5) << 30) + 7);
  // A missing file has size 0, the same as an empty one.
  EXPECT_EQ(GetFileSizeByName(folders.Path("missing")), 0);

  std::string a(200000, 'x'), b = a;
  b.back() = 'y';  // differs in the last block only
  WriteFileBytes(folders.Path("a"), a);
  WriteFileBytes(folders.Path("a2"), a);
  WriteFileBytes(folders.Path("b"), b);
  WriteFileBytes(folders.Path("short"), a.substr(1));
  // Equality needs two readable files: a missing file is not even equal to itself.
  EXPECT_TRUE(FilesEqual(folders.Path("a"), folders.Path("a2")));
  EXPECT_FALSE(FilesEqual(folders.Path("a"), folders.Path("b")));
  EXPECT_FALSE(FilesEqual(folders.Path("a"), folders.Path("short")));
  EXPECT_FALSE(FilesEqual(folders.Path("a"), folders.Path("missing")));
  EXPECT_FALSE(FilesEqual(folders.Path("missing"), folders.Path("missing")));
}

// Times are rounded down to an even second, so the expected time is one second earlier than the
// one set. Since the second is odd, subtracting 1 can't go below zero.
TEST(FileUtilsTest, FileTimesAreLocalAtTwoSecondPrecision) {
  TTempFolders folders;
  const std::string file = folders.Path("t.txt");
  WriteFileBytes(file, "t");
  const time_t when = 1709283907;  // an odd second
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  std::tm tm{};
  localtime_r(&when, &tm);
  const TDateTime expected =
      EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) + EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec - 1, 0);
  EXPECT_EQ(FormatIsoDateTime(GetFileModifiedTime(file)), FormatIsoDateTime(expected));
  // A missing file gets the current time. A TDateTime counts days, so 5.0 / 86400 is a tolerance
  // of five seconds.
  EXPECT_NEAR(GetFileModifiedTime(folders.Path("missing")), Now(), 5.0 / 86400);
  EXPECT_NEAR(GetFileCreationTime(folders.Path("missing")), Now(), 5.0 / 86400);
  EXPECT_NEAR(GetFileCreationTime(file), Now(), 60.0 / 86400);  // made just now
}

// Content is binary, so the zero byte in the middle must survive. Saving an empty string cuts an
// existing file to length 0 but keeps it. A folder does not count as a file, and a missing parent
// folder raises EStreamError.
TEST(FileUtilsTest, SavingReadingAndRewinding) {
  TTempFolders folders;
  const std::string file = folders.Path("s.bin");
  SaveStringToFile(file, std::string("a\0b", 3));
  EXPECT_EQ(ReadFileBytes(file), std::string("a\0b", 3));
  SaveStringToFile(file, "");
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(GetFileSizeByName(file), 0);
  EXPECT_FALSE(FileExists(folders.Root()));
  EXPECT_THROW(SaveStringToFile(folders.Path("no/such/folder/x"), "x"), EStreamError);
  TFileStream f(file, fmOpenReadWrite);
  f.WriteBuffer("xyz", 3);
  EXPECT_TRUE(RewindFile(f));
  EXPECT_EQ(f.Position(), 0);
}

// A trailing slash is kept and empty text stays empty, while a relative name is completed from the
// current directory.
TEST(FileUtilsTest, CanonicalPathsAndTheDirectoryStack) {
  TTempFolders folders;
  EXPECT_EQ(CanonicalPath("/a/./b/../c//d"), "/a/c/d");
  EXPECT_EQ(CanonicalPath("/a/b/"), "/a/b/");
  EXPECT_EQ(CanonicalPath(""), "");
  const std::string start = GetCurrentDirectoryText();
  EXPECT_EQ(start.back(), '/');
  PushCurrentDirectory();
  // The current directory belongs to the whole process, so the pop further down has to undo this
  // change before other tests run.
  ASSERT_EQ(chdir(folders.Path("documents").c_str()), 0);
  EXPECT_EQ(CanonicalPath("x.rtf"), folders.Path("documents/x.rtf"));
  EXPECT_EQ(GetCurrentDirectoryText(), folders.Path("documents/"));
  PopCurrentDirectory();
  EXPECT_EQ(GetCurrentDirectoryText(), start);
  PopCurrentDirectory();  // an empty stack: nothing
  EXPECT_EQ(GetCurrentDirectoryText(), start);
}

TEST(FileUtilsTest, DrivesOfTheTestTreeAreNotRemovable) {
  TTempFolders folders;
  EXPECT_FALSE(IsRemovableDrive(folders.Root()));
  EXPECT_NE(GetDriveTypeOf(folders.Root()), DRIVE_REMOVABLE);
}

// Widths come from the same canvas that is passed to the function, so the expectations hold for
// whatever font is really used.
struct ShortenTest : ::testing::Test {
  TBitmap Bitmap{10, 10};
  // Bitmap must be declared first, because members are initialised in order and this reference is
  // taken from it.
  TCanvas& Canvas = Bitmap.Canvas();
  void SetUp() override {
    Canvas.Font.Name = "Liberation Sans";
    Canvas.Font.Height = -12;
  }
  // The settings are shared, and a flag left set would change the next test.
  void TearDown() override { FileHelperSettings() = TFileHelperSettings(); }
  int32_t W(const std::string& s) { return Canvas.TextWidth(s); }
};

// With the last argument false only the file name is returned, unless the settings flag asks for
// full paths. A path that ends in a slash has no file name and comes back whole.
TEST_F(ShortenTest, ShortPathsStayAndTheFileNameStandsAlone) {
  const std::string path = "/home/user/Documents/Letters/Report.rtf";
  EXPECT_EQ(ShortenPathToWidth(path, Canvas, 10000, false), "Report.rtf");
  EXPECT_EQ(ShortenPathToWidth(path, Canvas, 10000, true), path);
  FileHelperSettings().GeneralFlags |= 1u << 27;  // show full paths
  EXPECT_EQ(ShortenPathToWidth(path, Canvas, 10000, false), path);
  FileHelperSettings() = TFileHelperSettings();
  EXPECT_EQ(ShortenPathToWidth("/home/user/", Canvas, 10000, false), "/home/user/");  // a folder
}

TEST_F(ShortenTest, MiddleFoldersGiveWayFirst) {
  const std::string path = "/home/user/Documents/Letters/Report.rtf";
  // The limits are the width of the wanted text plus one more ".../", which leaves room for the
  // marker while folders are being dropped.
  const int32_t fits = W("/home/.../Report.rtf");
  std::string s = ShortenPathToWidth(path, Canvas, fits + W(".../"), true);
  EXPECT_EQ(s, "/home/.../Report.rtf");
  s = ShortenPathToWidth(path, Canvas, W("/home/.../Letters/Report.rtf") + W(".../"), true);
  EXPECT_EQ(s, "/home/.../Letters/Report.rtf");
  // Narrower than head and name: only the name is left beside "...".
  s = ShortenPathToWidth(path, Canvas, W("/Report.rtf") + W(".../"), true);
  EXPECT_EQ(s, "/.../Report.rtf");
}

TEST_F(ShortenTest, LongFileNamesLoseTheirMiddle) {
  const std::string path = "/a/ThisIsAVeryLongDocumentName.rtf";
  const std::string s = ShortenPathToWidth(path, Canvas, W("/.../ThisIsAVery...") , true);
  EXPECT_EQ(s.rfind("/.../", 0), 0u) << s;
  // The first "..." stands for the folders. Finding another position from the end proves that the
  // name was shortened as well.
  EXPECT_NE(s.find("..."), s.rfind("..."));  // a second "..." inside the name
  EXPECT_LE(W(s), W("/.../ThisIsAVery...") + W("..."));
  EXPECT_TRUE(s.size() < path.size() + 6);
  // Ten characters or fewer stay whole, however narrow.
  EXPECT_EQ(ShortenPathToWidth("/a/b/Short1.rtf", Canvas, 1, true), "/.../Short1.rtf");
}

TEST(FileUtilsTest, UserNameGuidsAndCharacterWidths) {
  EXPECT_FALSE(GetUserLogonName().empty());
  const std::string g1 = NewGuidText(), g2 = NewGuidText();
  // The pattern is a random GUID of version 4 in upper case without braces: the third group starts
  // with 4, the fourth with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(g1, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << g1;
  EXPECT_NE(g1, g2);
  TBitmap b(4, 4);
  b.Canvas().Font.Name = "Liberation Mono";
  b.Canvas().Font.Height = -20;
  // Checked first, since two widths of zero would also pass as equal below.
  EXPECT_GT(GetCharWidthABC(b.Canvas(), u'W'), 0);
  EXPECT_EQ(GetCharWidthABC(b.Canvas(), u'W'), GetCharWidthABC(b.Canvas(), u'i'));  // a fixed pitch
}

}  // namespace
