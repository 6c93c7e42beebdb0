// The Clip Library: the scanned tree and what a refresh reports, the
// categories, the prefix search and the completion's pattern, and the
// thumbnail sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace cliplibrarytest {

namespace fs = std::filesystem;

namespace {

// Each library test writes real files under a temporary root, calls Refresh to scan them, then
// checks the folder tree, the search matches or the thumbnails against what was written. Files get
// fixed modification times, so a reported change comes from the test and not from the clock.
// Nothing is looked up before the first Refresh, and folder pointers are held across a refresh
// only where it reports no folder change or their identity is the point. The last two tests need
// no disk and run the pattern and size functions over tables of cases.
void Touch(const std::string& path, time_t when = 1700000000) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the write is over before the
  // times are set; a later close could stamp the file with the present.
  std::ofstream(path) << "x";
  struct utimbuf times {
    when, when
  };
  ::utime(path.c_str(), &times);
}

// Each path must begin with root, slash included: substr cuts by length alone and throws if the
// path is shorter.
std::vector<std::string> Paths(const std::vector<TClipMatch>& matches, const std::string& root) {
  std::vector<std::string> paths;
  for (const TClipMatch& m : matches) paths.push_back(m.Path.substr(root.size()));
  return paths;
}

// A one-colour PNG picture file.
void WritePng(const std::string& path, int32_t width, int32_t height, TColor colour, time_t when = 1700000000) {
  fs::create_directories(fs::path(path).parent_path());
  TPNGImage png;
  // Assigning through the base class gives the picture its size while the object stays a PNG for
  // SaveToStream. It must come before Fill, which has no pixels to colour otherwise.
  static_cast<TBitmap&>(png) = TBitmap(width, height);
  png.Fill(colour);
  TMemoryStream out;
  png.SaveToStream(out);
  out.SaveToFile(path);
  struct utimbuf times {
    when, when
  };
  ::utime(path.c_str(), &times);
}

class ClipLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The closing slash matters, because the tests append relative paths directly and Paths strips
    // exactly this many characters.
    Root = Folders.Path("Clip Library/");
    Library.RootOverride = Root;
  }
  // Declared before the library, so it is destroyed after it.
  TTempFolders Folders;
  TClipLibrary Library;
  std::string Root;
};

TEST_F(ClipLibraryTest, RefreshTellsWhatChangedAndKeepsFolderObjectsForFileChanges) {
  Touch(Root + "Texts/a.rtf");
  EXPECT_EQ(Library.Refresh(), crFolders);
  // The first scan made "Images".
  EXPECT_TRUE(fs::is_directory(Root + "Images"));
  ASSERT_EQ(Library.Root()->Subfolders.size(), 2u);
  // Subfolders are in name order, Images before Texts. The pointer is kept to tell later whether a
  // refresh reused the object.
  TClipLibFolder* texts = Library.Root()->Subfolders[1].get();
  EXPECT_EQ(texts->Name, "Texts");
  EXPECT_EQ(texts->Path, Root + "Texts/");
  EXPECT_EQ(Library.Refresh(), crNothing);

  Touch(Root + "Texts/b.rtf");
  EXPECT_EQ(Library.Refresh(), crFiles);
  EXPECT_EQ(Library.Root()->Subfolders[1].get(), texts);
  ASSERT_EQ(texts->Files.size(), 2u);
  EXPECT_EQ(texts->Files[1].Name, "b.rtf");

  // A new time of day counts; the same time of day on another date does
  // not.
  Touch(Root + "Texts/a.rtf", 1700000000 + 60);
  EXPECT_EQ(Library.Refresh(), crFiles);
  // 86400 seconds is one whole day, so the clock time stays 22:14:20 UTC.
  Touch(Root + "Texts/a.rtf", 1700000000 + 60 + 86400);
  EXPECT_EQ(Library.Refresh(), crNothing);

  // A new folder beside a new file: folders changed.
  Touch(Root + "Texts/c.rtf");
  fs::create_directories(Root + "Texts/More");
  EXPECT_EQ(Library.Refresh(), crFolders);
  // A folder change puts new objects in the tree, so pointers from before it must be looked up
  // again and not followed.
  EXPECT_NE(Library.Root()->Subfolders[1].get(), texts);
}

TEST_F(ClipLibraryTest, CategoriesAndTheBulletsFolder) {
  Touch(Root + "Images/Bullets/dot.png");
  Touch(Root + "Images/Photos/Old/cat.png");
  Touch(Root + "symbols/star.png");
  Touch(Root + "Tables/grid.rtf");
  ASSERT_EQ(Library.Refresh(), crFolders);
  TClipLibFolder* root = Library.Root();
  TClipLibFolder* bullets = Library.GetBulletsFolder();
  ASSERT_NE(bullets, nullptr);
  EXPECT_EQ(bullets->Path, Root + "Images/Bullets/");
  // The lookup ignores case. From Bullets the other route goes up to Images, then to Photos (index
  // 1) and Old, and must end at the same object.
  EXPECT_EQ(FindClipFolder(root, Root + "IMAGES/photos/old/"), bullets->Parent->Subfolders[1]->Subfolders[0].get());
  struct TCase {
    std::string Path;
    bool Images, Symbols;
  };
  // A category reaches down to nested folders, as Images/Photos/Old shows, and the lower-case
  // "symbols" counts too. The root itself has none.
  for (const TCase& c :
       {TCase{"", false, false}, TCase{"Images/", true, false}, TCase{"Images/Photos/Old/", true, false},
        TCase{"symbols/", false, true}, TCase{"Tables/", false, false}}) {
    const TClipLibFolder* folder = FindClipFolder(root, Root + c.Path);
    ASSERT_NE(folder, nullptr) << c.Path;
    EXPECT_EQ(IsClipInImagesFolder(folder), c.Images) << c.Path;
    EXPECT_EQ(IsClipInSymbolsFolder(folder), c.Symbols) << c.Path;
  }
  EXPECT_EQ(FindClipFolder(root, Root + "Missing/"), nullptr);
}

TEST_F(ClipLibraryTest, PrefixSearchByMode) {
  Touch(Root + "Letters/Caption.rtf");
  Touch(Root + "Letters/Other.rtf");
  Touch(Root + "Captions/caption.png");
  Touch(Root + "Captions/Cap.rtf");
  ASSERT_EQ(Library.Refresh(), crFolders);
  std::vector<TClipMatch> found;
  // Cap.rtf is shorter than the prefix and so does not match. Matches follow the order of the
  // folders, Captions before Letters.
  FindClipsByPrefix(Library.Root(), u"capt", cmAllClips, "", found);
  EXPECT_EQ(Paths(found, Root), (std::vector<std::string>{"Captions/caption.png", "Letters/Caption.rtf"}));
  found.clear();
  // Only the given folder is searched, so Captions/caption.png is left out although its name
  // matches.
  FindClipsByPrefix(Library.Root(), u"CAPT", cmCurrentFolder, Root + "letters/", found);
  EXPECT_EQ(Paths(found, Root), std::vector<std::string>{"Letters/Caption.rtf"});
  found.clear();
  // Folder names alone are compared here: Cap.rtf and both caption files would match "cap" but are
  // not reported.
  FindClipsByPrefix(Library.Root(), u"cap", cmFolders, "", found);
  EXPECT_EQ(Paths(found, Root), std::vector<std::string>{"Captions/"});
  EXPECT_EQ(found[0].Folder->Name, "Captions");
}

TEST_F(ClipLibraryTest, ALinkedFolderIsNotFollowed) {
  Touch(Root + "Texts/a.rtf");
  // The link leads back to the root, so following it would descend through Texts/loop without end.
  // The checks below show that it counts neither as a subfolder nor as a file.
  fs::create_directory_symlink(Root, Root + "Texts/loop");
  ASSERT_EQ(Library.Refresh(), crFolders);
  const TClipLibFolder* texts = FindClipFolder(Library.Root(), Root + "Texts/");
  ASSERT_NE(texts, nullptr);
  EXPECT_TRUE(texts->Subfolders.empty());
  ASSERT_EQ(texts->Files.size(), 1u);
}

TEST_F(ClipLibraryTest, ThumbnailsAreCentredCachedAndDroppedWhenTheFileChanges) {
  WritePng(Root + "Images/wide.png", 100, 50, clRed);
  WritePng(Root + "Symbols/small.png", 30, 30, clBlue);
  Touch(Root + "Images/broken.png");
  // The cache is not part of the fixture and may hold thumbnails from earlier tests.
  GetInlinePreviewCache().Clear();
  ASSERT_EQ(Library.Refresh(), crFolders);
  const TClipLibFolder* images = FindClipFolder(Library.Root(), Root + "Images/");
  const TClipLibFolder* symbols = FindClipFolder(Library.Root(), Root + "Symbols/");
  TInlinePreviewCache& cache = GetInlinePreviewCache();

  // 100 x 50 becomes 40 x 20, centred on white.
  const TBitmap& wide = cache.GetPreview(Root + "Images/wide.png", images);
  ASSERT_EQ(wide.Width(), 40);
  EXPECT_EQ(wide.Pixel(20, 20), clRed);
  // The margin above is (40 - 20) / 2 = 10 rows, so row 9 is still white and row 10 is the first
  // red one.
  EXPECT_EQ(wide.Pixel(20, 9), clWhite);
  EXPECT_EQ(wide.Pixel(20, 10), clRed);
  EXPECT_EQ(cache.GetPreviewHint(Root + "Images/wide.png"), "wide.png\rSize: 50x100 pixels");
  // 30 x 30 in Symbols is drawn as it is.
  const TBitmap& small = cache.GetPreview(Root + "Symbols/small.png", symbols);
  // Here the margin is (40 - 30) / 2 = 5, which makes (5, 5) the first blue corner and (4, 4)
  // background.
  EXPECT_EQ(small.Pixel(5, 5), clBlue);
  EXPECT_EQ(small.Pixel(4, 4), clWhite);
  // A picture that does not read gives a blank thumbnail, not kept.
  const TBitmap& broken = cache.GetPreview(Root + "Images/broken.png", images);
  EXPECT_EQ(broken.Pixel(20, 20), clWhite);
  EXPECT_FALSE(cache.IsCached(Root + "Images/broken.png"));
  EXPECT_EQ(cache.GetPreviewHint(Root + "Images/broken.png"), "");

  // A new time of day drops the thumbnail at the next refresh.
  WritePng(Root + "Images/wide.png", 100, 50, clGreen, 1700000000 + 5);
  // Refresh itself drops the stale thumbnail from the cache. As only files changed, the images
  // pointer stays good for the call below.
  EXPECT_EQ(Library.Refresh(), crFiles);
  EXPECT_FALSE(cache.IsCached(Root + "Images/wide.png"));
  EXPECT_TRUE(cache.IsCached(Root + "Symbols/small.png"));
  EXPECT_EQ(cache.GetPreview(Root + "Images/wide.png", images).Pixel(20, 20), clGreen);
  cache.Clear();
}

TEST(ClipNamePattern, AsterisksChooseTheMode) {
  struct TCase {
    std::u16string Text;
    bool Found;
    int Mode;
    std::u16string Prefix;
    size_t Start;
  };
  // One asterisk means all clips, two folders, three the current folder; four match nothing. "*ca"
  // is too short while "***" needs no letters at all. Start is the index of the run's first
  // asterisk: in "a*b *tab" the later run wins, at 4.
  const TCase cases[] = {
      {u"see *cap", true, cmAllClips, u"cap", 4}, {u"see *ca", false, 0, u"", 0},
      {u"***c", true, cmCurrentFolder, u"c", 0},  {u"***", true, cmCurrentFolder, u"", 0},
      {u"x **ima", true, cmFolders, u"ima", 2},   {u"****cap", false, 0, u"", 0},
      {u"a*b *tab", true, cmAllClips, u"tab", 4}, {u"no pattern", false, 0, u"", 0},
  };
  for (const TCase& c : cases) {
    TClipNamePattern p;
    EXPECT_EQ(FindClipNamePattern(c.Text, p), c.Found) << Utf16ToUtf8(c.Text);
    // Without a match only the return value is checked; the other columns are fillers.
    if (!c.Found) continue;
    EXPECT_EQ(p.Mode, c.Mode);
    EXPECT_EQ(p.Prefix, c.Prefix);
    EXPECT_EQ(p.Start, c.Start);
  }
  // Only the last 260 characters before the caret are looked at.
  TClipNamePattern p;
  // 4 + 257 is 261 characters, which puts the asterisk just outside the window; with 256 it is the
  // first character inside.
  EXPECT_FALSE(FindClipNamePattern(u"*cap" + std::u16string(257, u'x'), p));
  EXPECT_TRUE(FindClipNamePattern(u"*cap" + std::u16string(256, u'x'), p));
}

TEST(ClipThumbnails, SizesAndHint) {
  struct TCase {
    int32_t W, H;
    bool Symbols;
    int32_t OutW, OutH;
  };
  // The longer side is brought down to 30 for symbols and 40 otherwise: 35 x 20 gives 20 * 30 / 35
  // = 17 after rounding down. For 1000 x 10 the height would be 0.4, but it does not go below 2.
  for (const TCase& c : {TCase{30, 30, true, 30, 30}, TCase{35, 20, true, 30, 17}, TCase{100, 50, false, 40, 20},
                         TCase{40, 40, false, 40, 40}, TCase{1000, 10, false, 40, 2}}) {
    int32_t w = 0, h = 0;
    ClipThumbnailSize(c.W, c.H, c.Symbols, w, h);
    EXPECT_EQ(w, c.OutW) << c.W << "x" << c.H;
    EXPECT_EQ(h, c.OutH) << c.W << "x" << c.H;
  }
  // The hint names the height first, so width 100 and height 50 read as 50x100.
  EXPECT_EQ(ClipPreviewHint("wide.png", 100, 50), "wide.png\rSize: 50x100 pixels");
}

}  // namespace

}  // namespace cliplibrarytest
