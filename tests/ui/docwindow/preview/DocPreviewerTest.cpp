// The previewer draws a document file's whole first page into a bitmap and
// stays empty for a file it cannot read.
#include "ui/docwindow/preview/DocPreviewer.h"

#include <gtest/gtest.h>

#include <string>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/DocumentPaint.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace {

class DocPreviewerTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    RegisterDocWindowFactory();
  }
};

// Pixels darker than mid grey in a rectangle.
int32_t DarkPixels(const TBitmap& b, const TRect& r) {
  int32_t n = 0;
  for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x) {
      const uint32_t p = b.Pixel(x, y);
      n += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 128;
    }
  return n;
}

TEST_F(DocPreviewerTest, RenderingWithFitDrawsTheWholeFirstPageIntoTheBitmap) {
  TTempFolders folders;
  const std::string path = folders.Path("letter.rtf");
  // A letter-sized page whose only text sits at its bottom.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840\\margt1440\\margb1440"
                 "\\f0\\fs48 Top line\\par\\sb11000 BOTTOM LINE AT THE END OF THE PAGE\\par}");
  TDocPreviewer previewer;
  ASSERT_TRUE(previewer.LoadFile(path, 7));
  TBitmap bitmap;
  bitmap.SetSize(200, 200);
  bitmap.Canvas().Brush.Color = clRed;
  bitmap.Canvas().FillRect(TRect{0, 0, 200, 200});
  previewer.Render(bitmap, true);
  EXPECT_EQ(bitmap.Width(), 200);
  EXPECT_EQ(bitmap.Height(), 200);
  TDoc& doc = *previewer.Doc();
  EXPECT_EQ(DocView(doc).FitMode, zfWholePage);
  EXPECT_LT(DocZoom(doc).Zoom & 0xFFFF, 30);
  // The page's height fits: the text at its bottom is drawn in the lower
  // part of the bitmap, and the top line in the upper part.
  EXPECT_GT(DarkPixels(bitmap, TRect{0, 100, 200, 200}), 0);
  EXPECT_GT(DarkPixels(bitmap, TRect{0, 0, 200, 100}), 0);
  // Nothing is left of the red background where the page is.
  EXPECT_NE(bitmap.Pixel(100, 100) & 0xFFFFFF, static_cast<uint32_t>(clRed) & 0xFFFFFF);
}

// The readable preview flows the text to the bitmap's width at full size:
// a long paragraph of a letter page wraps into many lines that reach the
// right part of the bitmap, and the bitmap grows with the text.
TEST_F(DocPreviewerTest, TheReadablePreviewReflowsTheTextToTheWidth) {
  TTempFolders folders;
  const std::string path = folders.Path("long.rtf");
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Words that keep the paragraph going ";
  WriteFileBytes(
      path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\margl1440\\margr1440\\f0\\fs24 " + text +
                "\\par}");
  TDocPreviewer previewer;
  ASSERT_TRUE(previewer.LoadFile(path, 7));
  TBitmap bitmap;
  previewer.RenderReflowed(bitmap, 240, 20000);
  ASSERT_EQ(bitmap.Width(), 240);
  TDoc& doc = *previewer.Doc();
  EXPECT_EQ(DocZoom(doc).Zoom & 0xFFFF, 100);
  // At full size some 2160 words' worth of 12-point text in 220 pixels
  // takes well over a hundred lines.
  EXPECT_GT(bitmap.Height(), 1000);
  // Lines reach the right third, and the text goes on far down.
  EXPECT_GT(DarkPixels(bitmap, TRect{160, 0, 240, 200}), 0);
  EXPECT_GT(DarkPixels(bitmap, TRect{0, 900, 240, 1000}), 0);
  // The bitmap ends a little below the text.
  EXPECT_LT(bitmap.Height(), 4000);
  EXPECT_GT(DarkPixels(bitmap, TRect{0, bitmap.Height() - 60, 240, bitmap.Height()}), 0);
  // A height limit cuts the bitmap, not the width.
  TBitmap small;
  previewer.RenderReflowed(small, 240, 300);
  EXPECT_EQ(small.Width(), 240);
  EXPECT_EQ(small.Height(), 300);
}

// The readable preview moves the draft view's page 16 pixels to the left:
// the text starts that much before the side margin, and a line of words
// uses the width the shift gave back.
TEST_F(DocPreviewerTest, TheReadablePreviewShiftsThePageIntoTheSideMargin) {
  TTempFolders folders;
  const std::string path = folders.Path("left.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 "
                 "IIIII IIIII IIIII IIIII IIIII IIIII IIIII IIIII IIIII IIIII IIIII IIIII IIIII\\par}");
  TDocPreviewer previewer;
  ASSERT_TRUE(previewer.LoadFile(path, 7));
  TBitmap bitmap;
  previewer.RenderReflowed(bitmap, 240, 2000);
  TDoc& doc = *previewer.Doc();
  const int32_t side = DocView(doc).TwipsToPixelsX(DocView(doc).ComputeDocWidth().SideMargin);
  const int32_t shift = ScaleByUiFont(16);
  ASSERT_GT(side, shift);
  int32_t left = -1;
  for (int32_t x = 0; x < bitmap.Width() && left < 0; ++x)
    if (DarkPixels(bitmap, TRect{x, 0, x + 1, bitmap.Height()}) > 0) left = x;
  EXPECT_GE(left, side - shift - 1);
  EXPECT_LT(left, side - shift + 4) << "the text starts where the unshifted margin would have been: " << side;
  // Lines still end before the right allowance of 20 pixels.
  EXPECT_EQ(DarkPixels(bitmap, TRect{bitmap.Width() - 18, 0, bitmap.Width(), bitmap.Height()}), 0);
  EXPECT_GT(DarkPixels(bitmap, TRect{bitmap.Width() - 60, 0, bitmap.Width() - 20, bitmap.Height()}), 0);
}

TEST_F(DocPreviewerTest, AFileThatCannotBeReadLeavesThePreviewerEmpty) {
  TTempFolders folders;
  const std::string good = folders.Path("good.rtf");
  WriteFileBytes(good, "{\\rtf1 Text\\par}");
  TDocPreviewer previewer;
  ASSERT_TRUE(previewer.LoadFile(good, 7));
  // A second file replaces the first; one that cannot be read leaves
  // nothing loaded.
  EXPECT_FALSE(previewer.LoadFile(folders.Path("missing.rtf"), 7));
  EXPECT_FALSE(previewer.Loaded());
  EXPECT_EQ(previewer.Doc(), nullptr);
  TBitmap bitmap;
  bitmap.SetSize(50, 50);
  previewer.Render(bitmap, true);
  EXPECT_EQ(bitmap.Width(), 50);
}

// A document that clips to the printable area paints nothing on the edges
// the default printer cannot print; without the flag, or without a printer
// answering, the text on those edges is painted.
TEST_F(DocPreviewerTest, APageClippedToThePrintableAreaLeavesTheUnprintableEdgesEmpty) {
  TTempFolders folders;
  const std::string path = folders.Path("narrow.rtf");
  // Text from a quarter inch off the left edge, a line of heavy letters.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840\\margl360\\margr360"
                 "\\margt360\\f0\\fs72 MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\\par}");
  struct TSourceScope {
    explicit TSourceScope(TPrintableAreaSource s) { SetPrintableAreaSource(s); }
    ~TSourceScope() { SetPrintableAreaSource(nullptr); }
  };
  // An inch on every edge cannot be printed.
  const TPrintableAreaSource inch = [](int32_t, int32_t, uint8_t, TRect& m) {
    m = TRect{1440, 1440, 1440, 1440};
    return true;
  };
  const TPrintableAreaSource none = [](int32_t, int32_t, uint8_t, TRect&) { return false; };
  struct TCase {
    bool Clip;
    TPrintableAreaSource Source;
    bool EdgeInked;
  };
  const TCase cases[] = {{false, inch, true}, {true, inch, false}, {true, none, true}, {true, nullptr, true}};
  for (const TCase& c : cases) {
    TSourceScope scope(c.Source);
    TDocPreviewer previewer;
    ASSERT_TRUE(previewer.LoadFile(path, 7));
    DocView(*previewer.Doc()).ClipToPrintableArea = c.Clip;
    TBitmap bitmap;
    bitmap.SetSize(400, 400);
    previewer.Render(bitmap, true);
    TPage* page = GetPage(*previewer.Doc(), 0);
    ASSERT_NE(page, nullptr);
    const TRect r = page->Pixels;
    const int32_t inchX = (r.Right - r.Left) * 1440 / 12240, inchY = (r.Bottom - r.Top) * 1440 / 15840;
    const TRect edge{r.Left, r.Top, r.Left + inchX - 1, r.Top + inchY + 3 * inchY};
    const TRect inside{r.Left + inchX + 1, r.Top + inchY + 1, r.Right - inchX - 1, r.Top + 4 * inchY};
    EXPECT_EQ(DarkPixels(bitmap, edge) > 0, c.EdgeInked) << c.Clip;
    // The printable part keeps its text either way.
    EXPECT_GT(DarkPixels(bitmap, inside), 0) << c.Clip;
  }
}

TEST(PrintablePartOfPage, EdgesScaleToThePagePixelsAndEdgesThatMeetLeaveThePage) {
  const TRect page{10, 20, 10 + 612, 20 + 792};  // Letter at 72 pixels an inch
  EXPECT_EQ(PrintablePartOfPage(page, 12240, 15840, TRect{360, 720, 1440, 0}), (TRect{28, 56, 550, 812}));
  EXPECT_EQ(PrintablePartOfPage(page, 12240, 15840, TRect{}), page);
  EXPECT_EQ(PrintablePartOfPage(page, 12240, 15840, TRect{7000, 0, 7000, 0}), page);
  EXPECT_EQ(PrintablePartOfPage(page, 0, 15840, TRect{360, 360, 360, 360}), page);
}

}  // namespace
