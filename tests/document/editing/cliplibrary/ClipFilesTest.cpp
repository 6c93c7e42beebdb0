// What the Clip Library checks before a clip goes in (inside the library,
// still there, not cut short or junk), how names are shown, the icon cache,
// and what a scan reports it left out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/editing/cliplibrary/ClipFiles.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"
#include "tests/support/TestSupport.h"

namespace clipfilestest {

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void WritePng(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  TPNGImage png;
  static_cast<TBitmap&>(png) = TBitmap(4, 4);
  png.Fill(clRed);
  TMemoryStream out;
  png.SaveToStream(out);
  out.SaveToFile(path);
}

}  // namespace

TEST(ClipNames, ShownEscaped) {
  const struct {
    const char* File;
    const char* Shown;
  } cases[] = {
      {"Caption.rtf", "Caption"},          {"two.dots.rtf", "two.dots"},
      {".hidden", "\\x2Ehidden"},          {".hidden.rtf", "\\x2Ehidden"},
      {"a\\b.rtf", "a\\x5Cb"},             {"tab\there.png", "tab\\x09here"},
      {"bell\x07.rtf", "bell\\x07"},       {"del\x7F", "del\\x7F"},
      {"caf\xC3\xA9.rtf", "caf\xC3\xA9"},  {"no extension", "no extension"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipDisplayName(c.File), c.Shown) << c.File;
  // Folder names keep their dots past the first character.
  EXPECT_EQ(ClipFolderDisplayName("..x.y"), "\\x2E.x.y");
  EXPECT_EQ(ClipFolderDisplayName("Images"), "Images");
}

TEST(ClipNames, OnlyPathsInsideTheLibraryAreClips) {
  const std::string root = "/data/Clip Library/";
  const struct {
    std::string Path;
    bool Inside;
  } cases[] = {
      {root + "a.rtf", true},
      {root + "Images/Bullets/dot.png", true},
      {root + "..a.rtf", true},
      {root + "../secret.rtf", false},
      {root + "Images/../../secret.rtf", false},
      {root + "./a.rtf", false},
      {root + "Images//a.rtf", false},
      {root + "Images/", false},
      {root, false},
      {"/data/Clip Library2/a.rtf", false},
      {"/etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPathInsideClipLibrary(root, c.Path), c.Inside) << c.Path;
  EXPECT_FALSE(IsPathInsideClipLibrary("/data/Clip Library", root + "a.rtf"));
}

TEST(ClipFiles, RtfThatIsCutShortIsDamaged) {
  const struct {
    std::string Rtf;
    bool Whole;
  } cases[] = {
      {"{\\rtf1 plain}", true},
      {"{\\rtf1 {\\b bold} text}\r\n", true},
      {"{\\rtf1 escaped \\{ and \\} braces}", true},
      {"{\\rtf1 {\\pict\\bin4 }}}}}}", true},
      {"{\\rtf1 {\\b bold} text", false},
      {"{\\rtf1 {\\pict\\bin40 }}", false},
      {"{\\rtf1 a}}", false},
      {"{\\rtf1 trailing backslash\\", false},
      {"not rtf at all {{{", true},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfGroupsClose(c.Rtf), c.Whole) << c.Rtf;
}

TEST(ClipFiles, CheckedAfreshBeforeInsertion) {
  TTempFolders tmp;
  const std::string root = tmp.Path("Clip Library/");
  Write(root + "Texts/good.rtf", "{\\rtf1 good}");
  Write(root + "Texts/short.rtf", "{\\rtf1 {\\b cut");
  Write(root + "Texts/empty.rtf", "");
  Write(root + "Texts/plain.txt", "just text");
  WritePng(root + "Images/dot.png");
  Write(root + "Images/junk.png", "\x89PNG\r\n\x1a\n this is no picture");
  Write(tmp.Path("outside.rtf"), "{\\rtf1 outside}");
  const struct {
    std::string Path;
    TClipFileState State;
  } cases[] = {
      {root + "Texts/good.rtf", TClipFileState::Ok},
      {root + "Texts/plain.txt", TClipFileState::Ok},
      {root + "Images/dot.png", TClipFileState::Ok},
      {root + "Texts/short.rtf", TClipFileState::Damaged},
      {root + "Texts/empty.rtf", TClipFileState::Damaged},
      {root + "Images/junk.png", TClipFileState::Damaged},
      {root + "Texts/gone.rtf", TClipFileState::Missing},
      {root + "Texts/../../outside.rtf", TClipFileState::Outside},
      {tmp.Path("outside.rtf"), TClipFileState::Outside},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckClipFile(root, c.Path), c.State) << c.Path;
  // A folder where the clip was is no clip.
  fs::create_directories(root + "Texts/folder.rtf");
  EXPECT_EQ(CheckClipFile(root, root + "Texts/folder.rtf"), TClipFileState::Missing);
  // The file as it is now counts, not as it was: mended, it passes.
  Write(root + "Texts/short.rtf", "{\\rtf1 {\\b whole}}");
  EXPECT_EQ(CheckClipFile(root, root + "Texts/short.rtf"), TClipFileState::Ok);
}

TEST(ClipIcons, OneIconPerExtension) {
  TClipIconCache icons;
  const TBitmap& a = icons.GetIcon("/lib/Texts/a.rtf");
  EXPECT_EQ(a.Width(), 16);
  EXPECT_EQ(icons.Count(), 1u);
  // The same file (whatever its case) and another of its kind share it.
  EXPECT_EQ(&icons.GetIcon("/lib/Texts/A.RTF"), &a);
  EXPECT_EQ(&icons.GetIcon("/lib/Other/b.rtf"), &a);
  EXPECT_EQ(icons.Count(), 1u);
  (void)icons.GetIcon("/lib/Images/c.png");
  EXPECT_EQ(icons.Count(), 2u);
  // Icon files each get their own.
  (void)icons.GetIcon("/lib/Images/x.ico");
  (void)icons.GetIcon("/lib/Images/y.ico");
  EXPECT_EQ(icons.Count(), 4u);
  icons.Clear();
  EXPECT_EQ(icons.Count(), 0u);
}

TEST(ClipScan, ReportsWhatItLeftOut) {
  TTempFolders tmp;
  const std::string root = tmp.Path("Clip Library/");
  Write(root + "Texts/a.rtf", "{\\rtf1 a}");
  Write(root + "Texts/Deep/b.rtf", "{\\rtf1 b}");
  // A link back to the root (a loop) and one to a folder elsewhere.
  fs::create_directories(tmp.Path("elsewhere"));
  fs::create_directory_symlink(root, root + "Texts/loop");
  fs::create_directory_symlink(tmp.Path("elsewhere"), root + "away");
  TClipLibrary library;
  library.RootOverride = root;
  ASSERT_EQ(library.Refresh(), crFolders);
  const TClipScanReport& report = library.LastScanReport();
  std::vector<std::string> links = report.Links;
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, (std::vector<std::string>{root + "Texts/loop/", root + "away/"}));
  EXPECT_TRUE(report.Unreadable.empty());
  EXPECT_TRUE(report.OutOfTime.empty());
  EXPECT_EQ(report.Count(), 2u);
  // What the scan could read is there.
  ASSERT_NE(FindClipFolder(library.Root(), root + "Texts/Deep/"), nullptr);

  // Out of time at once: the rest is reported, nothing hangs.
  library.ScanBudgetMs = 0;
  (void)library.Refresh();
  EXPECT_FALSE(library.LastScanReport().OutOfTime.empty());
  EXPECT_EQ(library.LastScanReport().OutOfTime.front(), root);

  // A folder that cannot be read (not for a user who reads everything).
  library.ScanBudgetMs = 3000;
  fs::create_directories(root + "Locked/inner");
  fs::permissions(root + "Locked", fs::perms::none);
  (void)library.Refresh();
  if (::geteuid() != 0) {
    EXPECT_EQ(library.LastScanReport().Unreadable, std::vector<std::string>{root + "Locked/"});
    const TClipLibFolder* locked = FindClipFolder(library.Root(), root + "Locked/");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->Subfolders.empty());
  }
  fs::permissions(root + "Locked", fs::perms::owner_all);
}

}  // namespace clipfilestest
