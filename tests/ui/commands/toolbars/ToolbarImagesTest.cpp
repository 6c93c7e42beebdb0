// The glyph strip, its cells and aliases, the toolbar metrics and colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <map>

#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LanguagePack.h"
#include "platform/base/Resources.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SvgDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

class ToolbarImages : public ::testing::Test {
 protected:
  void SetUp() override { SetToolbarMetrics(true, tbsNormal, 96); }
  void TearDown() override {
    SetToolbarMetrics(true, tbsNormal, 96);
    SetToolbarColorsFor(0xFFFFFF);
  }
};

// True when the cell shows something besides white.
bool CellHasInk(int32_t cell) {
  const TBitmap& strip = ToolbarStrip();
  const int32_t g = strip.Height();
  for (int32_t y = 0; y < g; ++y)
    for (int32_t x = cell * g; x < (cell + 1) * g; ++x)
      if (strip.Pixel(x, y) != clWhite) return true;
  return false;
}

}  // namespace

TEST_F(ToolbarImages, MetricsFollowButtonSizeSpacingAndScreen) {
  struct TCase {
    int32_t Dpi;
    bool Compact;
    uint8_t Size;
    int32_t G, S, P, N, NG, F, B;
  };
  const TCase cases[] = {
      {96, false, tbsNormal, 24, 32, 4, 13, 9, 24, 1}, {96, true, tbsNormal, 24, 30, 2, 11, 9, 24, 1},
      {96, true, tbsSmall, 20, 26, 2, 9, 7, 24, 1},    {96, false, tbsLarge, 28, 36, 4, 15, 10, 24, 1},
      {144, true, tbsSmall, 30, 39, 3, 13, 11, 36, 1}, {192, false, tbsNormal, 48, 64, 8, 26, 18, 48, 2},
  };
  for (const TCase& c : cases) {
    const TToolbarMetrics m = ComputeToolbarMetrics(c.Dpi, c.Compact, c.Size);
    EXPECT_EQ(m.G, c.G) << c.Dpi;
    EXPECT_EQ(m.S, c.S) << c.Dpi;
    EXPECT_EQ(m.P, c.P) << c.Dpi;
    EXPECT_EQ(m.N, c.N) << c.Dpi;
    EXPECT_EQ(m.NG, c.NG) << c.Dpi;
    EXPECT_EQ(m.F, c.F) << c.Dpi;
    EXPECT_EQ(m.B, c.B) << c.Dpi;
  }
}

TEST_F(ToolbarImages, TheStripIsDrawnAtTheGlyphSizeAndTheFixedCellsKeepTheirs) {
  ASSERT_GT(GlyphCommands().size(), 1u);
  EXPECT_EQ(ToolbarStrip().Height(), 24);
  EXPECT_EQ(ToolbarStrip().Width(), 24 * static_cast<int32_t>(GlyphCommands().size()));
  SetToolbarMetrics(true, tbsSmall, 144);
  EXPECT_EQ(ToolbarStrip().Height(), 30);
  EXPECT_EQ(GlyphCellSize(GetGlyphIndex(100)), 30);
  EXPECT_EQ(GlyphCellSize(GetGlyphIndex(glyphSplitArrow)), 36);
  // Glyphs are drawn, cell 0 stays blank.
  EXPECT_TRUE(CellHasInk(GetGlyphIndex(100)));
  EXPECT_FALSE(CellHasInk(0));
}

// A cell drawn by DrawGlyphCell into a white picture of its drawn size.
TBitmap DrawnCell(int32_t id) {
  const int32_t cell = GetGlyphIndex(id), size = GlyphCellSize(cell);
  TBitmap bmp(size, size);
  bmp.Fill(clWhite);
  DrawGlyphCell(bmp.Canvas(), cell, 0, 0, size, size);
  return bmp;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// The same picture to the rasteriser's smoothing: each channel of each pixel
// within a few levels.  The toolkit's rasteriser can smooth the edges of a
// picture drawn alone a few levels apart from the same picture drawn among
// others, depending on what windows drew before (seen with one order of the
// tests); a cell cut or placed wrong is far beyond that.
bool NearPixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  constexpr int kLevels = 8;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      for (int shift : {0, 8, 16, 24}) {
        const int p = static_cast<int>((static_cast<uint32_t>(a.Pixel(x, y)) >> shift) & 0xFF);
        const int q = static_cast<int>((static_cast<uint32_t>(b.Pixel(x, y)) >> shift) & 0xFF);
        if (std::abs(p - q) > kLevels) return false;
      }
  return true;
}

TEST_F(ToolbarImages, AFixedSizeCellLooksTheSameWhateverTheGlyphSize) {
  // At 96 dpi normal buttons draw every cell at 24 pixels, small ones at
  // 20 but the fixed cells (the strip's last) still at 24.
  const int32_t cell = GetGlyphIndex(glyphSplitArrow);
  ASSERT_GT(cell, 0);
  const TBitmap atNormal = DrawnCell(glyphSplitArrow), scrollAtNormal = DrawnCell(glyphScrollDown);
  SetToolbarMetrics(true, tbsSmall, 96);
  ASSERT_EQ(ToolbarStrip().Height(), 20);
  const TBitmap atSmall = DrawnCell(glyphSplitArrow);
  ASSERT_EQ(atSmall.Width(), 24);
  EXPECT_TRUE(SamePixels(atNormal, atSmall));
  EXPECT_FALSE(SamePixels(atSmall, scrollAtNormal));
  bool ink = false;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) ink = ink || atSmall.Pixel(x, y) != clWhite;
  EXPECT_TRUE(ink);
}

// The toolbars draw each cell alone the first time it is shown; in any
// order, the cells are those of the whole picture drawn at once.
TEST_F(ToolbarImages, CellsDrawnWhenFirstShownAreThoseOfTheWholePicture) {
  const TResourceData resource = FindResource("TOOLBARS", "TOOLBARIMAGES");
  ASSERT_TRUE(resource);
  const std::unique_ptr<TSvgDocument> svg = TSvgDocument::Parse(resource.AsText());
  const size_t n = GlyphCommands().size();
  ASSERT_TRUE(svg && svg->Prepare(24.0 * static_cast<double>(n), 24));
  struct TCase {
    uint8_t Size;
    int32_t Dpi;
  };
  for (const TCase c : {TCase{tbsNormal, 96}, TCase{tbsSmall, 96}, TCase{tbsSmall, 144}}) {
    SetToolbarMetrics(true, c.Size, c.Dpi);
    SCOPED_TRACE(ToolbarMetrics().G);
    std::map<int32_t, TBitmap> whole;  // by cell size
    for (size_t cell = n - 1; cell > 0; --cell) {
      const int32_t size = GlyphCellSize(static_cast<int32_t>(cell));
      if (!whole.count(size)) {
        TBitmap& strip = whole[size];
        strip.SetSize(static_cast<int32_t>(n) * size, size);
        strip.Fill(clWhite);
        svg->Render(strip, TRect{0, 0, strip.Width(), size});
      }
      TBitmap drawn(size, size);
      drawn.Fill(clWhite);
      DrawGlyphCell(drawn.Canvas(), static_cast<int32_t>(cell), 0, 0, size, size);
      TBitmap expected(size, size);
      expected.Canvas().CopyRect(
          TRect{0, 0, size, size}, whole[size],
          TRect{static_cast<int32_t>(cell) * size, 0, static_cast<int32_t>(cell + 1) * size, size});
      ASSERT_TRUE(NearPixels(drawn, expected)) << "cell " << cell;
    }
    // The whole strip at the glyph size, its fixed cells included.
    const int32_t g = ToolbarMetrics().G;
    if (!whole.count(g)) continue;
    EXPECT_TRUE(NearPixels(ToolbarStrip(), whole[g]));
  }
}

TEST_F(ToolbarImages, EveryCommandOfTheDefaultBarsHasACell) {
  std::vector<int32_t> missing;
  auto check = [&](int32_t id) {
    if (id > 0 && !IsDropDownBoxCommand(id) && GetGlyphIndex(id) <= 0) missing.push_back(id);
  };
  for (int bar = 0; bar < ToolbarCount; ++bar)
    for (int32_t id : ToolbarInfo(bar).Commands) check(id);
  for (int32_t id : ClassicMainToolbarCommands()) check(id);
  for (int32_t id : TFloatingToolbar::KindCommands(0)) check(id);
  for (int32_t id : {glyphScrollLeft, glyphScrollRight, glyphScrollUp, glyphScrollDown, glyphSplitArrow}) check(id);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// The Control Board's selectors and bottom bars draw their commands'
// pictures; a command without a cell would show as letters or a dot.
TEST_F(ToolbarImages, EveryCommandOfThePaneBarsHasACell) {
  ASSERT_FALSE(ControlBoardPaneCommands(3).empty()) << "the Sections pane has its bar";
  std::vector<int32_t> missing;
  for (int32_t pane = 0; pane < ControlBoardPaneCount; ++pane) {
    // The pane's selector above, its commands below.
    if (GetGlyphIndex(cmdPaneSelector + pane) <= 0) missing.push_back(cmdPaneSelector + pane);
    for (int32_t id : ControlBoardPaneCommands(pane))
      if (GetGlyphIndex(id) <= 0) missing.push_back(id);
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// A pane bar button shows its command's picture (faded while the command
// cannot run); a command without one keeps its sign.
TEST_F(ToolbarImages, APaneBarDrawsTheCommandsPicture) {
  TPaneCommandStrip strip(nullptr);
  strip.SetBounds(0, 0, 200, 40);
  strip.SetCommands({9600, 123456789});
  strip.Paint();
  const TBitmap& picture = strip.BackImage();
  auto inkIn = [&](const TRect& r, auto&& test) {
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x)
        if (test(picture.Pixel(x, y))) return true;
    return false;
  };
  const auto bluish = [](TColor c) { return GetBValue(c) > GetRValue(c) + 30; };
  EXPECT_TRUE(inkIn(strip.ButtonRect(0), bluish)) << "the style picture's blue bar";
  EXPECT_FALSE(inkIn(strip.ButtonRect(1), bluish));
  const TColor panel = picture.Pixel(strip.ButtonRect(1).Left, strip.ButtonRect(1).Top);
  EXPECT_TRUE(inkIn(strip.ButtonRect(1), [&](TColor c) { return c != panel; })) << "the sign";
}

TEST_F(ToolbarImages, AliasesAndUnknownIds) {
  EXPECT_EQ(GetGlyphIndex(9535), GetGlyphIndex(9335));
  EXPECT_EQ(GetGlyphIndex(291), GetGlyphIndex(7410));
  EXPECT_GT(GetGlyphIndex(291), 0);
  EXPECT_EQ(GetGlyphIndex(4234), GetGlyphIndex(100));
  EXPECT_EQ(GetGlyphIndex(123456789), -1);
  EXPECT_EQ(MakeCommandGlyph(123456789), nullptr);
  auto glyph = MakeCommandGlyph(200);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->Width(), 24);
}

TEST_F(ToolbarImages, TheCellListMustRise) {
  EXPECT_EQ(ParseGlyphCommandList("; comment\n0 100, 120\n150100 ; more\n"),
            (std::vector<int32_t>{0, 100, 120, 150100}));
  EXPECT_TRUE(ParseGlyphCommandList("0 120 100").empty());
  EXPECT_TRUE(ParseGlyphCommandList("0 100 100").empty());
  EXPECT_TRUE(ParseGlyphCommandList("0 1x0").empty());
  EXPECT_TRUE(ParseGlyphCommandList("0 99999999999").empty());
}

TEST_F(ToolbarImages, ColoursFollowTheColourMode) {
  EXPECT_TRUE(IsDarkColor(RGBColor(30, 30, 30)));
  EXPECT_FALSE(IsDarkColor(RGBColor(81, 30, 30)));
  EXPECT_TRUE(IsDarkColor(RGBColor(80, 80, 80)));

  const TToolbarColors white = ComputeToolbarColors(clWhite);
  EXPECT_EQ(white.ModeFactor, 0.0);
  EXPECT_EQ(white.Background, clWhite);
  EXPECT_FALSE(white.Dark);
  EXPECT_EQ(white.BorderColor, RGBColor(128, 128, 128));
  EXPECT_EQ(white.Set[tcHotFrame], RGBColor(128, 128, 255));
  EXPECT_EQ(white.Shade, RGBColor(229, 229, 229));

  // A dark mode colour: t = trunc(c m + (1 - m) 255), m = 1 - 90 / 765.
  const TToolbarColors dark = ComputeToolbarColors(RGBColor(30, 30, 30));
  EXPECT_TRUE(dark.Dark);
  EXPECT_EQ(dark.Background, RGBColor(56, 56, 56));
  EXPECT_EQ(dark.BorderColor, RGBColor(192, 192, 192));
  EXPECT_EQ(dark.Set[tcText], RGBColor(240, 240, 240));
  // The shade of a dark mode: each component raised by min(48, 12 c / 10).
  EXPECT_EQ(dark.Shade, RGBColor(104, 104, 104));

  EXPECT_EQ(ToolbarBackgroundFor(RGBColor(30, 30, 30)), RGBColor(56, 56, 56));
  EXPECT_EQ(ToolbarBackgroundFor(RGBColor(200, 100, 50)), RGBColor(200, 100, 50));
}

namespace {
// A 24-bit Windows bitmap of one colour.
std::string SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  const int row = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (uint32_t v :
       {static_cast<uint32_t>(54 + row * h), 0u, 54u, 40u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
    put(v, 4);
  put(1, 2);
  put(24, 2);
  for (uint32_t v : {0u, static_cast<uint32_t>(row * h), 2835u, 2835u, 0u, 0u}) put(v, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    s.append(static_cast<size_t>(row - w * 3), '\0');
  }
  return s;
}
}  // namespace

TEST_F(ToolbarImages, ALanguagePacksButtonPicturesReplaceTheirCellsAtEverySize) {
  TTempFolders folders;
  std::filesystem::create_directories(LanguagePackFolder());
  TTestZip zip;
  zip.Add("Buttons/120.bmp", SolidBmp(24, 24, 255, 0, 0), false);
  zip.Add("Buttons/151130.bmp", SolidBmp(24, 24, 255, 0, 0), false);  // a fixed-size cell
  WriteFileBytes(LanguagePackFolder() + "de.zip", zip.Bytes());
  SetInterfaceLanguageCode("de");
  LoadLanguagePack();
  SetToolbarMetrics(true, tbsSmall, 96);
  const int32_t g = ToolbarStrip().Height(), cell = GetGlyphIndex(120);
  ASSERT_EQ(g, 20);
  EXPECT_EQ(ToolbarStrip().Pixel(cell * g + g / 2, g / 2), clRed);
  EXPECT_NE(ToolbarStrip().Pixel(GetGlyphIndex(100) * g + g / 2, g - 2), clRed);
  EXPECT_EQ(DrawnCell(glyphSplitArrow).Pixel(12, 12), clRed);
  EXPECT_NE(DrawnCell(glyphScrollDown).Pixel(12, 12), clRed);
  CloseLanguagePack();
  SetInterfaceLanguageCode("");
  SetToolbarMetrics(true, tbsSmall, 96);
  EXPECT_NE(ToolbarStrip().Pixel(cell * g + g / 2, g / 2), clRed);
}
