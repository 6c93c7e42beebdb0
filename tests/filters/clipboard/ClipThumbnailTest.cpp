// The thumbnails of document clips in the Clip Library: the first character
// drawn in its format.  In the filters' test program because the clip is
// read as RTF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "filters/registry/FilterReaders.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The pixels that are not white.
int32_t InkedPixels(const TBitmap& bitmap) {
  int32_t inked = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) inked += bitmap.Pixel(x, y) != clWhite;
  return inked;
}

TEST(ClipThumbnail, ADocumentClipShowsItsFirstCharacter) {
  RegisterFilterReaders();
  TTempFolders folders;
  const std::string root = folders.Path("Clip Library/");
  fs::create_directories(root + "Tables");
  std::ofstream(root + "Tables/grid.rtf") << "{\\rtf1 {\\b W}ide text\\par}";
  std::ofstream(root + "Tables/short.rtf") << "{\\rtf1 \\par}";
  TClipLibrary library;
  library.RootOverride = root;
  ASSERT_EQ(library.Refresh(), crFolders);
  const TClipLibFolder* tables = FindClipFolder(library.Root(), root + "Tables/");
  TInlinePreviewCache cache;

  const TBitmap& grid = cache.GetPreview(root + "Tables/grid.rtf", tables);
  EXPECT_GT(InkedPixels(grid), 20);
  // The character is centred: the corners stay white.
  EXPECT_EQ(grid.Pixel(0, 0), clWhite);
  EXPECT_EQ(grid.Pixel(39, 39), clWhite);
  EXPECT_TRUE(cache.IsCached(root + "Tables/grid.rtf"));
  // Documents have no size hint.
  EXPECT_EQ(cache.GetPreviewHint(root + "Tables/grid.rtf"), "");
  // A first paragraph shorter than two characters gives a blank thumbnail.
  EXPECT_EQ(InkedPixels(cache.GetPreview(root + "Tables/short.rtf", tables)), 0);
  EXPECT_FALSE(cache.IsCached(root + "Tables/short.rtf"));
}

}  // namespace
