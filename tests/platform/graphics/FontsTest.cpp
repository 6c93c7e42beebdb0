#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/graphics/FontTables.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestSupport.h"

namespace fontstest {

namespace {

std::shared_ptr<TPlatformFont> Font(const std::string& name, int32_t height, bool bold = false, bool italic = false) {
  TFontRequest r;
  r.Name = name;
  r.Height = height;
  r.Bold = bold;
  r.Italic = italic;
  return TPlatformFont::Create(r);
}

int32_t Kern(const std::vector<TKerningPair>& pairs, char16_t a, char16_t b) {
  for (auto& p : pairs)
    if (p.First == a && p.Second == b) return p.Amount;
  return 0;
}

TEST(Fonts, OfficeFamiliesResolveToTheirMetricTwins) {
  const struct {
    const char* Name;
    const char* Family;
  } cases[] = {
      {"Arial", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
      {"Calibri", "Carlito"},             {"Cambria", "Caladea"},                  {"liberation sans", "Liberation Sans"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ResolveFontFamily(c.Name), c.Family);
    EXPECT_EQ(Font(c.Name, -12)->FamilyName(), c.Family);
  }
  // Only a general fallback would draw these: they are not there.
  EXPECT_EQ(ResolveFontFamily("Wingdings"), "");
  EXPECT_EQ(ResolveFontFamily("Arial XY"), "");
  EXPECT_EQ(ResolveFontFamily(""), "");
  // Styles find their own faces.
  EXPECT_NE(Font("Arial", -12, true)->FileName().find("LiberationSans-Bold."), std::string::npos);
  EXPECT_NE(Font("Arial", -12, true, true)->FileName().find("LiberationSans-BoldItalic."), std::string::npos);
}

// Liberation Sans 2: 2048 units per em; A and V advance 1366, T 1251, R 1479;
// the pairs AV, VA, AT and TA kern by -152 units, AR not at all; hhea
// ascender 1854, descender -434, line gap 67; OS/2 win ascent 1854, win
// descent 434.
TEST(Fonts, WidthsAndKerningOfAvatarFollowTheFontTablesAtLayoutAndScreenSize) {
  const struct {
    int32_t Ppem;
    int32_t A, V, T, R, Kern;
  } cases[] = {
      // 12 pixels at layout size (16 times): 1366 * 192 / 2048 = 128.06.
      {192, 128, 128, 117, 139, -14},
      // 13 pixels: 8.67, 7.94, 9.39; the kerning -0.96 rounds to -1.
      {13, 9, 9, 8, 9, -1},
      // At the em square itself the values are the font units.
      {2048, 1366, 1366, 1251, 1479, -152},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Ppem);
    auto f = Font("Liberation Sans", -c.Ppem);
    EXPECT_EQ(f->CharWidth('A'), c.A);
    EXPECT_EQ(f->CharWidth('V'), c.V);
    EXPECT_EQ(f->CharWidth('T'), c.T);
    EXPECT_EQ(f->CharWidth('R'), c.R);
    EXPECT_DOUBLE_EQ(f->CharAdvance('A'), 1366.0 * c.Ppem / 2048);
    const auto pairs = f->KerningPairs();
    for (const char16_t* p : {u"AV", u"VA", u"AT", u"TA"}) EXPECT_EQ(Kern(pairs, p[0], p[1]), c.Kern) << char(p[0]) << char(p[1]);
    EXPECT_EQ(Kern(pairs, 'A', 'R'), 0);
    // Sorted by first, then second character.
    for (size_t i = 1; i < pairs.size(); ++i)
      ASSERT_TRUE(pairs[i - 1].First < pairs[i].First ||
                  (pairs[i - 1].First == pairs[i].First && pairs[i - 1].Second < pairs[i].Second));
  }
  const auto big = Font("Liberation Sans", -192);  // the metric lives in the font
  const TTextMetric& tm = big->TextMetric();
  EXPECT_EQ(tm.tmAscent, 174);  // 1854 * 192 / 2048 = 173.8
  EXPECT_EQ(tm.tmDescent, 41);  // 40.7
  EXPECT_EQ(tm.tmHeight, 215);
  EXPECT_EQ(tm.tmInternalLeading, 23);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  const TOutlineMetrics om = Font("Liberation Sans", -192)->OutlineMetrics();
  EXPECT_EQ(om.EmSquare, 2048);
  EXPECT_EQ(om.MacAscent, 174);
  EXPECT_EQ(om.MacDescent, -41);
  EXPECT_EQ(om.MacLineGap, 6);
  // A cell height asks for the em that gives that ascent plus descent.
  auto cell = Font("Liberation Sans", 215);
  EXPECT_NEAR(cell->PixelsPerEm(), 192.0, 0.5);
  EXPECT_EQ(cell->TextMetric().tmHeight, 215);
}

TEST(Fonts, AverageWidthStretchesTheFontHorizontally) {
  auto plain = Font("Liberation Sans", -100);
  TFontRequest r;
  r.Name = "Liberation Sans";
  r.Height = -100;
  r.Width = plain->TextMetric().tmAveCharWidth * 2;
  auto wide = TPlatformFont::Create(r);
  EXPECT_NEAR(wide->HorizontalScale(), 2.0, 0.02);
  EXPECT_NEAR(wide->CharWidth('A'), 2 * plain->CharWidth('A'), 2);
  EXPECT_EQ(wide->TextMetric().tmHeight, plain->TextMetric().tmHeight);
  EXPECT_NEAR(Kern(wide->KerningPairs(), 'A', 'V'), 2 * Kern(plain->KerningPairs(), 'A', 'V'), 1);
}

TEST(Fonts, CoverageAndFallbackForACharacterTheFontLacks) {
  auto f = Font("Liberation Sans", -40);
  EXPECT_TRUE(f->HasChar('A'));
  EXPECT_TRUE(f->HasChar(0x20AC));   // euro sign
  EXPECT_FALSE(f->HasChar(0x2603));  // snowman: DejaVu Sans has it
  EXPECT_FALSE(f->HasChar(0x4E00));  // no font here has it
  // The snowman is measured in the face that draws it.
  auto dejavu = Font("DejaVu Sans", -40);
  ASSERT_TRUE(dejavu->HasChar(0x2603));
  EXPECT_EQ(f->CharWidth(0x2603), dejavu->CharWidth(0x2603));
  // A character nobody has gets the missing-glyph width, not nothing.
  EXPECT_GT(f->CharWidth(0x4E00), 0);
  // The raw cmap is there for the coverage readers.
  EXPECT_GT(f->Table("cmap").size(), 4u);
  EXPECT_TRUE(f->Table("zzzz").empty());
  EXPECT_TRUE(f->Table("toolong").empty());
}

TEST(Fonts, EnumerationListsTheInstalledFamiliesWithTheirFaces) {
  const auto fonts = EnumerateInstalledFonts();
  std::map<std::string, std::set<std::pair<int32_t, int32_t>>> styles;
  for (auto& f : fonts) {
    EXPECT_FALSE(f.File.empty());
    styles[f.Family].insert({f.Weight, f.Style});
  }
  ASSERT_TRUE(styles.count("Liberation Sans"));
  EXPECT_TRUE(styles["Liberation Sans"].count({400, 0}));
  EXPECT_TRUE(styles["Liberation Sans"].count({700, 2}));
  EXPECT_TRUE(styles.count("Carlito"));
  EXPECT_FALSE(styles.count("Arial"));
  bool mono = false;
  for (auto& f : fonts)
    if (f.Family == "Liberation Mono") mono = (f.PitchAndFamily & 0x0F) == FIXED_PITCH;
  EXPECT_TRUE(mono);
  EXPECT_FALSE(FontFolders().empty());
}

// The list is kept between looks; a private font file taken or dropped
// shows in the next one, in the list and in the family resolution alike.
TEST(Fonts, EnumerationFollowsPrivateFontFiles) {
  const auto listed = [] {
    for (const TInstalledFont& f : EnumerateInstalledFonts())
      if (f.Family == TestFontFamily) return true;
    return false;
  };
  ASSERT_FALSE(listed());
  EXPECT_EQ(ResolveFontFamily(TestFontFamily), "");
  {
    TTestFontScope font;
    EXPECT_TRUE(listed());
    EXPECT_EQ(ResolveFontFamily(TestFontFamily), TestFontFamily);
  }
  EXPECT_FALSE(listed());
  EXPECT_EQ(ResolveFontFamily(TestFontFamily), "");
}

// A font put into a font folder while the program runs is seen at the next
// look, and only once.  The look runs in a fresh copy of the test program
// whose font configuration knows only an empty folder of its own.
void LookForANewFont(const std::string& folder) {
  if (!ResolveFontFamily(TestFontFamily).empty()) _exit(1);
  if (InstalledFontsChanged()) _exit(2);
  // Font folders are compared by their time in whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  WriteFileBytes(folder + "/KestraneTestFixed.ttf", TestFontBytes());
  if (!InstalledFontsChanged()) _exit(3);
  if (ResolveFontFamily(TestFontFamily) != TestFontFamily) _exit(4);
  if (InstalledFontsChanged()) _exit(5);
  _exit(0);
}

TEST(Fonts, AFontAddedToAFontFolderIsSeenAtTheNextLook) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("fonts");
  std::filesystem::create_directories(folder);
  const std::string conf = tmp.Path("fonts.conf");
  WriteFileBytes(conf, "<?xml version=\"1.0\"?><fontconfig><dir>" + folder + "</dir><cachedir>" + tmp.Path("cache") +
                           "</cachedir></fontconfig>");
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LookForANewFont(folder), ::testing::ExitedWithCode(0), "");
  if (old)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
}

// ---------------------------------------------------------------- tables

// Big-endian byte builder for small synthetic tables.
struct TBytes {
  std::string S;
  TBytes& U16(uint32_t v) {
    S += char(v >> 8);
    S += char(v);
    return *this;
  }
  TBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  TBytes& Tag(const char* t) {
    S.append(t, 4);
    return *this;
  }
  size_t Size() const { return S.size(); }
};

TEST(FontTables, KernTableFormat0PairsHorizontalOnly) {
  TBytes k;
  k.U16(0).U16(2);
  // Horizontal subtable with two pairs (given out of order).
  k.U16(0).U16(14 + 12).U16(0x0001).U16(2).U16(12).U16(1).U16(0);
  k.U16(5).U16(6).U16(uint16_t(-40)).U16(3).U16(4).U16(7);
  // Cross-stream subtable: skipped.
  k.U16(0).U16(14 + 6).U16(0x0005).U16(1).U16(6).U16(0).U16(0);
  k.U16(3).U16(4).U16(100);
  const auto pairs = ReadKernTable(k.S);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (TGlyphKernPair{3, 4, 7}));
  EXPECT_EQ(pairs[1], (TGlyphKernPair{5, 6, -40}));
  // Truncated anywhere: no crash, at most what was whole.
  for (size_t n = 0; n < k.Size(); ++n) EXPECT_LE(ReadKernTable(k.S.substr(0, n)).size(), 2u);
}

// A GPOS table with one "kern" feature and one lookup: a format 1 subtable
// holding the pair (1, 2) with 0 (an exception) and (1, 3) with -50, then a
// format 2 subtable that gives class 1 (glyphs 1, 4) against class 1
// (glyphs 2, 3, 5) -80, behind an extension subtable.
std::string SampleGpos() {
  TBytes pair1;  // PairPos format 1
  pair1.U16(1).U16(0).U16(0x0004).U16(0).U16(1).U16(0);  // coverage and set offsets patched below
  const size_t cov1 = pair1.Size();
  pair1.U16(1).U16(1).U16(1);  // coverage format 1: glyph 1
  const size_t set1 = pair1.Size();
  pair1.U16(2).U16(2).U16(0).U16(3).U16(uint16_t(-50));
  pair1.S[2] = char(cov1 >> 8), pair1.S[3] = char(cov1);
  pair1.S[10] = char(set1 >> 8), pair1.S[11] = char(set1);

  TBytes pair2;  // PairPos format 2
  pair2.U16(2).U16(0).U16(0x0004).U16(0).U16(0).U16(0).U16(2).U16(2);
  pair2.U16(0).U16(0).U16(0).U16(uint16_t(-80));  // class1 0: (0, 0); class1 1: (0, -80)
  const size_t cov2 = pair2.Size();
  pair2.U16(1).U16(2).U16(1).U16(4);  // coverage: glyphs 1, 4
  const size_t cd1 = pair2.Size();
  pair2.U16(1).U16(1).U16(4).U16(1).U16(0).U16(0).U16(1);  // class def 1 format 1: glyphs 1..4 -> 1,0,0,1
  const size_t cd2 = pair2.Size();
  pair2.U16(2).U16(2).U16(2).U16(3).U16(1).U16(5).U16(5).U16(1);  // class def 2 format 2: 2-3 -> 1, 5 -> 1
  pair2.S[2] = char(cov2 >> 8), pair2.S[3] = char(cov2);
  pair2.S[8] = char(cd1 >> 8), pair2.S[9] = char(cd1);
  pair2.S[10] = char(cd2 >> 8), pair2.S[11] = char(cd2);

  // An extension lookup (type 9) whose two subtables, at 10 and 18, point
  // at the pair subtables that follow them (at 26 and after the first).
  TBytes ext;
  ext.U16(1).U16(2).U32(0);
  TBytes lookup;
  lookup.U16(9).U16(0).U16(2).U16(10).U16(18);
  lookup.S += ext.S;
  lookup.S += ext.S;
  const size_t p1 = 26, p2 = 26 + pair1.Size();
  auto put32 = [&](size_t at, uint32_t v) {
    lookup.S[at] = char(v >> 24), lookup.S[at + 1] = char(v >> 16), lookup.S[at + 2] = char(v >> 8),
    lookup.S[at + 3] = char(v);
  };
  put32(10 + 4, uint32_t(p1 - 10));
  put32(18 + 4, uint32_t(p2 - 18));
  lookup.S += pair1.S;
  lookup.S += pair2.S;

  TBytes g;
  g.U16(1).U16(0).U16(0).U16(10).U16(0);  // version, script list (unused), feature list, lookup list
  const size_t featureList = g.Size();
  g.U16(2).Tag("liga").U16(0).Tag("kern").U16(0);
  const size_t ligaFeature = g.Size();
  g.U16(0).U16(0);  // a feature with no lookups
  const size_t kernFeature = g.Size();
  g.U16(0).U16(1).U16(0);
  const size_t lookupList = g.Size();
  g.U16(1).U16(4);
  g.S += lookup.S;
  g.S[6] = char(featureList >> 8), g.S[7] = char(featureList);
  g.S[8] = char(lookupList >> 8), g.S[9] = char(lookupList);
  const size_t ligaOff = ligaFeature - featureList, kernOff = kernFeature - featureList;
  g.S[featureList + 6] = char(ligaOff >> 8), g.S[featureList + 7] = char(ligaOff);
  g.S[featureList + 12] = char(kernOff >> 8), g.S[featureList + 13] = char(kernOff);
  return g.S;
}

TEST(FontTables, GposPairKerningFirstSubtableDecidesAndClassesExpand) {
  const std::string gpos = SampleGpos();
  const auto pairs = ReadGposKerning(gpos, 6);
  const std::vector<TGlyphKernPair> expected = {
      // (1, 2) is an exception with 0 in the first subtable: left out, not -80.
      {1, 3, -50},
      // Glyph 1 was not settled by the first subtable for 5; the classes give -80.
      {1, 5, -80},
      {4, 2, -80},
      {4, 3, -80},
      {4, 5, -80},
  };
  EXPECT_EQ(pairs, expected);
  // Only wanted glyphs.
  std::vector<bool> wanted(6, true);
  wanted[5] = false;
  EXPECT_EQ(ReadGposKerning(gpos, 6, wanted).size(), 3u);
  // Every truncation reads safely.
  for (size_t n = 0; n < gpos.size(); ++n) EXPECT_LE(ReadGposKerning(gpos.substr(0, n), 6).size(), 5u);
  // Damaged bytes anywhere do not crash either.
  for (size_t i = 0; i < gpos.size(); ++i) {
    std::string bad = gpos;
    bad[i] = char(0xFF);
    (void)ReadGposKerning(bad, 6);
  }
}

// A GPOS table whose "kern" feature has one lookup of one pair subtable
// (given as its bytes).
std::string GposWithPairSubtable(const std::string& subtable) {
  TBytes g;
  g.U16(1).U16(0).U16(0).U16(10).U16(24);  // header: feature list at 10, lookup list at 24
  g.U16(1).Tag("kern").U16(8);             // feature list: one "kern" feature at 18
  g.U16(0).U16(1).U16(0);                  // the feature: lookup 0
  g.U16(1).U16(4);                         // lookup list: one lookup at 28
  g.U16(2).U16(0).U16(1).U16(8);           // pair positioning, one subtable at 36
  return g.S + subtable;
}

// A class pair subtable that kerns every glyph against every glyph (both
// class tables empty, one class each way), its coverage given by ranges.
std::string EveryPairSubtable(int coverageRanges) {
  TBytes st;
  st.U16(2).U16(18).U16(0x0004).U16(0).U16(0).U16(0).U16(1).U16(1).U16(uint16_t(-10));
  const size_t classDefs = 18 + 4 + 6 * size_t(coverageRanges);
  st.S[8] = st.S[10] = char(classDefs >> 8);
  st.S[9] = st.S[11] = char(classDefs);
  st.U16(2).U16(uint16_t(coverageRanges));
  for (int i = 0; i < coverageRanges; ++i) st.U16(0).U16(0xFFFE).U16(0);
  st.U16(1).U16(0).U16(0);  // class definitions: no glyph
  return st.S;
}

TEST(FontTables, ClassPairsAndOverlappingRangesAreBounded) {
  // 65,535 x 65,535 pairs, and coverage ranges that repeat the same glyphs
  // thousands of times: the pairs stop at the cap, the ranges at the first
  // that overlaps.
  for (int ranges : {1, 5000}) {
    const auto pairs = ReadGposKerning(GposWithPairSubtable(EveryPairSubtable(ranges)), 0xFFFF);
    ASSERT_EQ(pairs.size(), MaxKernPairs) << ranges;
    EXPECT_EQ(pairs[0], (TGlyphKernPair{0, 0, -10})) << ranges;
  }
}

// ---------------------------------------------------------------- drawing

int CountPixels(const TBitmap& b, TRect r, TColor c) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.Pixel(x, y) == c;
  return n;
}

int CountShades(const TBitmap& b) {
  std::set<TColor> shades;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) shades.insert(b.Pixel(x, y));
  return int(shades.size());
}

TEST(Fonts, WholePixelPathIsCrispAndGlyphRunPathIsSmoothAndFractional) {
  TBitmap crisp(120, 50);
  crisp.Fill(clWhite);
  TCanvas& c = crisp.Canvas();
  c.Font.Name = "Arial";
  c.Font.Height = -30;
  c.Font.Antialiased = false;
  c.Brush.Style = TBrushStyle::bsClear;
  c.ExtTextOut(5, 5, u"AVATAR", nullptr);
  EXPECT_EQ(CountShades(crisp), 2);
  EXPECT_GT(CountPixels(crisp, Rect(0, 0, 120, 50), clBlack), 100);

  TBitmap smooth(120, 50);
  smooth.Fill(clWhite);
  TCanvas& s = smooth.Canvas();
  s.Font.Name = "Arial";
  s.Font.EmPixels = 30.25;
  s.GlyphRunOut(5, 35, u"AVATAR", nullptr);
  EXPECT_GT(CountShades(smooth), 10);

  // A quarter-pixel shift of a glyph run changes the picture; the same shift
  // on the whole-pixel path does not.
  auto draw = [](double x, bool run) {
    TBitmap b(40, 40);
    b.Fill(clWhite);
    TCanvas& k = b.Canvas();
    k.Font.Name = "Liberation Sans";
    k.Font.Height = -24;
    k.Font.Antialiased = !run ? false : true;
    const double pos[] = {0.0};
    if (run)
      k.GlyphRunOut(x, 30, u"l", pos);
    else
      k.ExtTextOut(int(x), 5, u"l", nullptr);
    return b;
  };
  auto differ = [](const TBitmap& a, const TBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(differ(draw(10.0, true), draw(10.5, true)));
  // Positions are kept: a glyph run at 100.5 lies right of one at 10.
  TBitmap wide(200, 40);
  wide.Fill(clWhite);
  TCanvas& w = wide.Canvas();
  w.Font.Name = "Liberation Sans";
  w.Font.Height = -24;
  const double pos[] = {0.0, 90.5};
  w.GlyphRunOut(10, 30, u"ll", pos);
  EXPECT_EQ(CountPixels(wide, Rect(20, 0, 95, 40), clWhite), 75 * 40);
  EXPECT_LT(CountPixels(wide, Rect(95, 0, 110, 40), clWhite), 15 * 40);
}

// A clip that cuts through glyphs keeps exactly the pixels of the unclipped
// drawing inside it and leaves the rest alone; edges blend with the colour
// beneath, fully covered pixels take the text colour.
// The area the drawing reports changed is the box of the pixels it changed,
// the whole text's and the clipped text's alike.
TEST(Fonts, ClippedTextMatchesTheUnclippedDrawingInsideTheClip) {
  constexpr TColor Beneath = 0x3080C0, Ink = 0x102050;
  auto draw = [](const TRect* clip) {
    TBitmap b(140, 50);
    b.Fill(Beneath);
    TCanvas& k = b.Canvas();
    k.Font.Name = "Liberation Serif";
    k.Font.EmPixels = 31.5;
    k.Font.Color = Ink;
    TRect changed{};
    k.OnChanged = [&](const TRect& r) { changed = r; };
    k.GlyphRunOut(4.25, 36, u"Wgj@B", nullptr, clip);
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != Beneath)
          box = Rect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                     std::max(box.Bottom, y + 1));
    EXPECT_TRUE(changed == box) << (clip ? "clipped" : "whole");
    return b;
  };
  const TBitmap whole = draw(nullptr);
  const TRect clip = Rect(17, 13, 96, 31);
  const TBitmap clipped = draw(&clip);
  int inked = 0, blended = 0, outsideChanged = 0, insideDiffers = 0;
  for (int32_t y = 0; y < whole.Height(); ++y)
    for (int32_t x = 0; x < whole.Width(); ++x) {
      const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
      const TColor c = clipped.Pixel(x, y);
      if (!inside) {
        outsideChanged += c != Beneath;
        continue;
      }
      insideDiffers += c != whole.Pixel(x, y);
      inked += c == Ink;
      blended += c != Ink && c != Beneath;
    }
  EXPECT_EQ(outsideChanged, 0);
  EXPECT_EQ(insideDiffers, 0);
  EXPECT_GT(inked, 20);
  EXPECT_GT(blended, 20);
}

// Text over several backgrounds, in several colours one after the other:
// every pixel is the one its coverage gives (read from the same text drawn
// black on white) blended with what lay beneath, whichever background and
// colour came before.
TEST(Fonts, BlendedPixelsFollowTheirOwnBackgroundAndColour) {
  // Glyphs apart, so that no pixel is blended twice.
  const std::u16string text = u"Wgj@Bxy";
  const double apart[] = {0, 24, 46, 66, 96, 118, 138};
  auto draw = [&](TBitmap& b, TColor ink, double x) {
    TCanvas& k = b.Canvas();
    k.Font.Name = "Liberation Serif";
    k.Font.EmPixels = 27.5;
    k.Font.Color = ink;
    k.GlyphRunOut(x, 34, text, apart);
  };
  // Coverage by pixel, at the four sub-pixel phases.
  const double starts[] = {3.0, 3.25, 3.5, 3.75};
  std::vector<TBitmap> coverage;
  for (double x : starts) {
    coverage.emplace_back(160, 48);
    coverage.back().Fill(clWhite);
    draw(coverage.back(), clBlack, x);
  }
  // One plain background, then bands of plain colours, one of them a
  // gradient whose pixels all differ.
  bool banded = false;
  auto beneath = [&banded](int32_t x, int32_t y) -> TColor {
    if (!banded || y >= 26) return x < 80 || !banded ? 0x2050A0 : 0xFFFFFF;
    if (y < 16) return 0xF0F0F0;
    return RGBColor(uint8_t(x), uint8_t(255 - x), uint8_t(x * 3 + y));
  };
  auto expected = [](TColor d, TColor f, int a) {
    auto channel = [a](int dc, int fc) {
      const int diff = fc - dc;
      return uint8_t(dc + (diff * a + (diff >= 0 ? 127 : -127)) / 255);
    };
    return RGBColor(channel(GetRValue(d), GetRValue(f)), channel(GetGValue(d), GetGValue(f)),
                    channel(GetBValue(d), GetBValue(f)));
  };
  int blended = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (TColor ink : {TColor(0x102050), TColor(clBlack), TColor(0x00C0FF), TColor(0x102050)})
      for (size_t phase = 0; phase < 4; ++phase) {
        banded = pass == 1;
        TBitmap b(160, 48);
        for (int32_t y = 0; y < b.Height(); ++y)
          for (int32_t x = 0; x < b.Width(); ++x) b.SetPixel(x, y, beneath(x, y));
        draw(b, ink, starts[phase]);
        int wrong = 0;
        for (int32_t y = 0; y < b.Height(); ++y)
          for (int32_t x = 0; x < b.Width(); ++x) {
            const int a = 255 - GetRValue(coverage[phase].Pixel(x, y));
            const TColor want = a == 0 ? beneath(x, y) : expected(beneath(x, y), ink, a);
            wrong += b.Pixel(x, y) != want;
            blended += a > 0 && a < 255;
          }
        EXPECT_EQ(wrong, 0) << std::hex << ink << " phase " << phase << (banded ? " banded" : " plain");
      }
  EXPECT_GT(blended, 500);
}

// What drawing keeps of a font (faces, glyphs, the glyph images) is let go
// of when the fonts are flushed or the glyph images outgrow their cache: the
// same font object draws the same pixels afterwards.
TEST(Fonts, DrawingIsUnchangedAfterTheFontAndGlyphCachesAreEmptied) {
  TFontSpec font;
  font.Name = "Liberation Sans";
  font.EmPixels = 21.75;
  auto draw = [&] {
    TBitmap b(200, 40);
    b.Fill(0xE0FFFF);
    TCanvas& k = b.Canvas();
    k.Font = font;
    k.GlyphRunOut(2.5, 28, u"Quartz caf\u00E9 \u00BFy\u00FE? \u2603", nullptr);
    k.Font.Antialiased = false;
    k.ExtTextOut(2, 0, u"mono \u00C5", nullptr);
    return b;
  };
  auto same = [](const TBitmap& a, const TBitmap& b) {
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  const TBitmap first = draw();
  EXPECT_TRUE(same(first, draw()));
  FlushFontCaches();
  EXPECT_TRUE(same(first, draw()));
  // Enough other glyph images to empty the cache on the way.
  TBitmap scratch(400, 400);
  TCanvas& k = scratch.Canvas();
  k.Font.Name = "Liberation Sans";
  std::u16string letters;
  for (char16_t c = u'!'; c < u'~'; ++c) letters += c;
  for (int size = 0; size < 100; ++size) {
    k.Font.EmPixels = 8 + size * 0.25;
    k.GlyphRunOut(0, 30, letters, nullptr);
  }
  EXPECT_TRUE(same(first, draw()));
}

// Characters without a place in the font's draw table (here those above
// U+00FF) may empty the glyph cache in the middle of a text: the letters
// after them, whose images the table held from the text's start, are drawn
// from images made again, not from the emptied cache.
TEST(Fonts, LettersAfterCharactersThatEmptyTheGlyphCacheAreDrawnRight) {
  const std::u16string word = u"Quartz";
  auto placed = [](size_t count, double from, double step) {
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i) x[i] = from + step * double(i);
    return x;
  };
  TFontSpec font;
  font.Name = "Liberation Sans";
  font.EmPixels = 20;
  TBitmap expected(160, 40);
  expected.Canvas().Font = font;
  expected.Canvas().GlyphRunOut(0, 28, word, placed(word.size(), 4.25, 12).data());
  // The cache emptied, then about three quarters filled (it holds 8,192
  // images) by 16 other sizes of 94 letters at four sub-pixel phases.
  FlushFontCaches();
  TBitmap scratch(400, 60);
  std::u16string letters;
  for (char16_t c = u'!'; c <= u'~'; ++c) letters += c;
  for (int size = 0; size < 16; ++size) {
    scratch.Canvas().Font.Name = "Liberation Sans";
    scratch.Canvas().Font.EmPixels = 9 + size;
    for (int phase = 0; phase < 4; ++phase)
      scratch.Canvas().GlyphRunOut(0, 30, letters, placed(letters.size(), 0.25 * phase, 4).data());
  }
  // The word out of sight, then up to 5,120 new images of other characters
  // (1,280 at four phases), then the word again where the first one was
  // not drawn.
  std::u16string text = word;
  std::vector<double> x = placed(word.size(), 1000.25, 12);
  for (char16_t c = 0x100; c < 0x600; ++c)
    for (int phase = 0; phase < 4; ++phase) {
      text += c;
      x.push_back(2000 + 40 * double(x.size()) + 0.25 * phase);
    }
  text += word;
  for (double at : placed(word.size(), 4.25, 12)) x.push_back(at);
  TBitmap drawn(160, 40);
  drawn.Canvas().Font = font;
  drawn.Canvas().GlyphRunOut(0, 28, text, x.data());
  int32_t wrong = 0;
  for (int32_t y = 0; y < drawn.Height(); ++y)
    for (int32_t px = 0; px < drawn.Width(); ++px) wrong += drawn.Pixel(px, y) != expected.Pixel(px, y);
  EXPECT_EQ(wrong, 0);
}

TEST(Fonts, MeasuringAndDrawingAgreeOnTheCell) {
  TBitmap b(300, 60);
  b.Fill(clWhite);
  TCanvas& c = b.Canvas();
  c.Font.Name = "Times New Roman";
  c.Font.Height = -32;
  c.Brush.Color = clSilver;
  const TSize ext = c.TextExtentW(u"Water");
  const TTextMetricInfo tm = c.TextMetrics();
  EXPECT_EQ(ext.cy, tm.Height);
  c.TextOutW(10, 10, u"Water");
  // The background fills exactly the measured cell.
  EXPECT_EQ(b.Pixel(10, 10), clSilver);
  EXPECT_EQ(b.Pixel(10 + ext.cx - 1, 10 + ext.cy - 1), clSilver);
  EXPECT_EQ(b.Pixel(10 + ext.cx, 10), clWhite);
  EXPECT_EQ(b.Pixel(10, 10 + ext.cy), clWhite);
  // Underline lies below the baseline, inside the cell.
  c.Font.Style = fsUnderline;
  c.Brush.Style = TBrushStyle::bsClear;
  TBitmap u(300, 60);
  u.Fill(clWhite);
  u.Canvas().Font = c.Font;
  u.Canvas().Brush.Style = TBrushStyle::bsClear;
  u.Canvas().TextOutW(10, 10, u"__");
  u.Canvas().TextOutW(10, 10, u"--");
  const int baseline = 10 + tm.Ascent;
  EXPECT_GT(CountPixels(u, Rect(10, baseline, 10 + 20, 10 + tm.Height), clBlack), 0);
}

// ---------------------------------------------------------------- outside check

// Reads the font with fontTools (when it is installed) and compares the
// advances and the "kern" feature pairs of the letters with ours at the em
// square, where pixels are font units.
std::string RunFontTools(const std::string& file) {
  const char* script = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
letters = "AVTRWaeoy."
gl = {c: cmap[ord(c)] for c in letters if ord(c) in cmap}
for c, g in gl.items():
    print("adv", ord(c), f["hmtx"][g][0])
gpos = f["GPOS"].table if "GPOS" in f else None
res = {}
if gpos is not None and gpos.FeatureList:
    idx = sorted(set(i for fr in gpos.FeatureList.FeatureRecord if fr.FeatureTag == "kern" for i in fr.Feature.LookupListIndex))
    for li in idx:
        lk = gpos.LookupList.Lookup[li]
        done = {}
        settled = set()
        for st in lk.SubTable:
            if lk.LookupType == 9:
                if st.ExtensionLookupType != 2: continue
                st = st.ExtSubTable
            elif lk.LookupType != 2:
                continue
            cov = st.Coverage.glyphs
            if st.Format == 1:
                for i, g1 in enumerate(cov):
                    if g1 in settled: continue
                    for pvr in st.PairSet[i].PairValueRecord:
                        v = getattr(pvr.Value1, "XAdvance", 0) if pvr.Value1 else 0
                        done.setdefault((g1, pvr.SecondGlyph), v or 0)
            else:
                cd1 = st.ClassDef1.classDefs; cd2 = st.ClassDef2.classDefs
                for g1 in cov:
                    if g1 in settled: continue
                    rec = st.Class1Record[cd1.get(g1, 0)]
                    for c2 in gl.values():
                        k2 = cd2.get(c2, 0)
                        v = rec.Class2Record[k2].Value1
                        v = getattr(v, "XAdvance", 0) if v else 0
                        done.setdefault((g1, c2), v or 0)
                    settled.add(g1)
        for k, v in done.items():
            res[k] = res.get(k, 0) + v
inv = {g: c for c, g in gl.items()}
for (a, b), v in sorted(res.items()):
    if a in inv and b in inv and v:
        print("kern", ord(inv[a]), ord(inv[b]), v)
)PY";
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    std::string cmd = std::string(py) + " -c '" + script + "' '" + file + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) continue;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) == 0 && !out.empty()) return out;
  }
  return {};
}

TEST(Fonts, AdvancesAndKerningAgreeWithFontTools) {
  for (const char* family : {"Liberation Sans", "Carlito"}) {
    SCOPED_TRACE(family);
    auto f = Font(family, -2048);
    ASSERT_EQ(f->FamilyName(), family);
    const std::string out = RunFontTools(f->FileName());
    if (out.empty()) GTEST_SKIP() << "python3 with fontTools is not installed; the outside check is skipped";
    std::istringstream in(out);
    std::string kind;
    std::map<std::pair<int, int>, int> theirs;
    int advances = 0;
    while (in >> kind) {
      if (kind == "adv") {
        int c, units;
        in >> c >> units;
        EXPECT_EQ(f->CharWidth(char32_t(c)), units) << char(c);
        ++advances;
      } else {
        int a, b, v;
        in >> a >> b >> v;
        theirs[{a, b}] = v;
      }
    }
    EXPECT_GT(advances, 5);
    EXPECT_FALSE(theirs.empty());
    const std::string letters = "AVTRWaeoy.";
    const auto ours = f->KerningPairs();
    for (char a : letters)
      for (char b : letters) {
        auto it = theirs.find({a, b});
        EXPECT_EQ(Kern(ours, char16_t(a), char16_t(b)), it == theirs.end() ? 0 : it->second) << a << b;
      }
  }
}

}  // namespace

}  // namespace fontstest
