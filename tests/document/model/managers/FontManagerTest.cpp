/*
 * Exercises font registration, the font manager's caches and the reading of font files. A name is
 * registered once and known afterwards by its handle; a format holding that handle, together with
 * a height, selects a shared font or a set of kerning pairs from a cache. Registered fonts outlive
 * the manager, so tests use invented names and clean up what they attach to an entry. Many
 * expected values depend on the Liberation, DejaVu and Carlito fonts being installed, with
 * Liberation standing in for Arial and Times New Roman.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestSupport.h"

namespace fontmanagertest {

namespace {

TFontFormat Format(const char16_t* name, bool bold = false, bool italic = false, int32_t scale = 100) {
  TFontFormat f;
  // Looking the name up also registers it if it is new, so building a format can add an entry that
  // lasts for the run.
  f.Font = FindFontByName(name, DEFAULT_CHARSET)->Handle;
  f.Bold = bold;
  f.Italic = italic;
  f.Scale = scale;
  return f;
}

std::vector<int32_t> Codes(const TList& l) {
  std::vector<int32_t> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l.IntItem(i));
  return v;
}

// Both ends are included. The 32-bit counter lets b reach 0xFFFF without wrapping round.
std::vector<int32_t> Range(int32_t a, int32_t b) {
  std::vector<int32_t> v;
  for (int32_t c = a; c <= b; ++c) v.push_back(c);
  return v;
}

// Making a font manager sets the fonts of the default formats for the whole
// process; other tests expect them unset.
struct TDefaultFontsGuard {
  // Runs after the manager is gone: the fixture resets the manager in TearDown, and the test with
  // its own guard declares it ahead of its managers.
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

class FontManagerTest : public testing::Test {
 protected:
  void SetUp() override { Manager = std::make_unique<TFontManager>(); }
  void TearDown() override { Manager.reset(); }
  TDefaultFontsGuard Guard;
  std::unique_ptr<TFontManager> Manager;
};

TEST_F(FontManagerTest, NamesAreRegisteredOnceAndScriptSuffixesFallBack) {
  TRegFont* arial = FindFontByName(u"Arial", DEFAULT_CHARSET);
  EXPECT_EQ(arial->Handle, ArialFontHandle());
  EXPECT_EQ(RegFontFromHandle(arial->Handle), arial);
  // Lookup ignores case, and the character set passed does not make a second entry.
  EXPECT_EQ(FindFontByName(u"ARIAL", 0), arial);
  // Known script suffixes such as CE and Cyr are taken off to find the base font. XY is not one of
  // them, so that name gets an entry of its own further down.
  EXPECT_EQ(FindFontByName(u"Arial CE", 0), arial);
  EXPECT_EQ(FindFontByName(u"Arial cyr", 0), arial);
  EXPECT_TRUE(arial->Available);  // its metric twin is installed
  EXPECT_FALSE(arial->Enumerated);
  TRegFont* xy = FindFontByName(u"Arial XY", SYMBOL_CHARSET);
  EXPECT_NE(xy, arial);
  EXPECT_FALSE(xy->Available);
  EXPECT_TRUE(xy->Symbol);
  // Asking again with another character set returns the entry made first, which is still marked as
  // a symbol font.
  EXPECT_EQ(FindFontByName(u"Arial XY", 0), xy);
  EXPECT_FALSE(FindFontByName(u"Wingdings", 0)->Available);
  EXPECT_EQ(DefaultFontHandle(), FindFontByName(u"Times New Roman", 0)->Handle);
  TRegFont* sans = FindFontByName(u"Liberation Sans", 0);
  EXPECT_TRUE(sans->Enumerated);
  EXPECT_TRUE(sans->Available);
  EXPECT_EQ(RegFontFromHandle(0), nullptr);
  EXPECT_EQ(RegFontFromHandle(int32_t(0x80000000)), nullptr);
  // Documents using an unavailable font are remembered once each, in order.
  xy->NoteUnavailableUse(7);
  xy->NoteUnavailableUse(3);
  xy->NoteUnavailableUse(7);
  ASSERT_NE(xy->UnavailableDocs, nullptr);
  EXPECT_EQ(Codes(*xy->UnavailableDocs), (std::vector<int32_t>{3, 7}));
}

// The fonts in use that are missing: only fonts still used by an open
// document, in name order; a closed document's uses are dropped.
TEST_F(FontManagerTest, UnavailableFontsInUseFollowTheOpenDocuments) {
  TRegFont* zed = FindFontByName(u"Zz Missing In Use", 0);
  TRegFont* alpha = FindFontByName(u"Aa Missing In Use", 0);
  ASSERT_FALSE(zed->Available);
  ASSERT_FALSE(alpha->Available);
  // Zz was registered before Aa and gets its uses first, so the name order expected below can only
  // come from sorting.
  zed->NoteUnavailableUse(901);
  zed->NoteUnavailableUse(902);
  alpha->NoteUnavailableUse(902);
  // An installed font listed by a document is not missing.
  TRegFont* sans = FindFontByName(u"Liberation Sans", 0);
  sans->NoteUnavailableUse(901);
  // The registry is shared by all tests in the process, so names left by others are filtered out.
  // Liberation Sans passes the filter on purpose, to show up if an installed font were reported.
  const auto listed = [](const std::vector<std::u16string>& names) {
    std::vector<std::u16string> ours;
    for (const std::u16string& n : names)
      if (n.find(u"Missing In Use") != std::u16string::npos || n == u"Liberation Sans") ours.push_back(n);
    return ours;
  };
  EXPECT_EQ(listed(UnavailableFontsInUse({901, 902})),
            (std::vector<std::u16string>{u"Aa Missing In Use", u"Zz Missing In Use"}));
  // Leaving out 902 does more than shorten the answer: the call also removes 902 from the font's
  // own list, which leaves the list for Aa empty but still allocated.
  EXPECT_EQ(listed(UnavailableFontsInUse({901})), std::vector<std::u16string>{u"Zz Missing In Use"});
  EXPECT_EQ(Codes(*alpha->UnavailableDocs), std::vector<int32_t>{});
  EXPECT_TRUE(listed(UnavailableFontsInUse({})).empty());
  // The entries stay registered after this test, so their document lists are released here.
  for (TRegFont* f : {zed, alpha, sans}) f->FreeOwned();
}

TEST_F(FontManagerTest, SharedFontsAreCachedByFormatAndHeight) {
  const int32_t before = Manager->SharedFontCount();
  // A negative height gives the size of the em rather than of the whole line, so -192 means an em
  // of 192 pixels.
  TSharedFont* a = Manager->SelectSharedFont(Format(u"Arial"), -192);
  TSharedFont* b = Manager->SelectSharedFont(Format(u"Arial"), -192);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->UseCount, 2);
  EXPECT_EQ(Manager->SharedFontCount(), before + 1);
  TSharedFont* bold = Manager->SelectSharedFont(Format(u"Arial", true), -192);
  TSharedFont* small = Manager->SelectSharedFont(Format(u"Arial"), -13);
  EXPECT_NE(bold, a);
  EXPECT_NE(small, a);
  // Back to the first: found in the cache, not made again.
  EXPECT_EQ(Manager->SelectSharedFont(Format(u"Arial"), -192), a);
  EXPECT_EQ(a->UseCount, 3);
  // Three new entries: regular, bold and the small size. The repeated selections only raised the
  // use count.
  EXPECT_EQ(Manager->SharedFontCount(), before + 3);
  // Trimming keeps the most used.
  Manager->TrimSharedFonts(1);
  // The regular font has three uses against one each for the bold and the small one, so it
  // survives. The other two are out of the cache, and their pointers must not be used from here
  // on.
  EXPECT_EQ(Manager->SharedFontCount(), 1);
  EXPECT_EQ(Manager->SelectSharedFont(Format(u"Arial"), -192), a);

  // Selecting into a canvas gives it the same font.
  TBitmap bmp(10, 10);
  TSharedFont* f = Manager->SelectSharedFont(Format(u"Times New Roman", false, true), -40, true, &bmp.Canvas());
  EXPECT_EQ(bmp.Canvas().Font.Height, -40);
  EXPECT_EQ(bmp.Canvas().Font.Style, fsItalic);
  EXPECT_EQ(bmp.Canvas().PlatformFont()->FileName(), f->Font->FileName());
  // Measuring through the canvas and through the shared font has to agree, or text would be laid
  // out with other widths than it is drawn with.
  EXPECT_EQ(bmp.Canvas().TextExtentW(u"W").cx, f->GetCharWidth('W'));
}

// Liberation Sans (Arial's twin): 2048 units per em, A advance 1366; hhea
// ascender 1854, descender -434, line gap 67.
TEST_F(FontManagerTest, WidthsAtLayoutSizeAndTheSpacesOfTheEm) {
  TSharedFont* f = Manager->SelectSharedFont(Format(u"Arial"), -192);  // 12 pixels x 16
  EXPECT_EQ(f->Em(), 192);
  // 1366 x 192 / 2048 = 128.06, rounded to 128.
  EXPECT_EQ(f->GetCharWidth('A'), 128);
  EXPECT_EQ(f->GetCharWidth('A'), 128);  // from the cache
  // The fixed spaces are computed from the em: U+2002 is a half (96), U+2005 a quarter (48) and
  // U+2003 the whole (192). The euro sign is no such space and takes its width from the font.
  EXPECT_EQ(f->GetCharWidth(0x2002), 96);
  EXPECT_EQ(f->GetCharWidth(0x2005), 48);
  EXPECT_EQ(f->GetCharWidth(0x2003), 192);
  EXPECT_EQ(f->GetCharWidth(0x20AC), f->Font->CharWidth(0x20AC));
  // Wide codes are kept sorted with their widths.
  ASSERT_EQ(f->WideCodes->Count(), 4);
  EXPECT_EQ(Codes(*f->WideCodes), (std::vector<int32_t>{0x2002, 0x2003, 0x2005, 0x20AC}));
  // The two lists run in parallel: position 1 holds U+2003 in the codes and its width of 192 here,
  // although U+2005 was asked for earlier.
  EXPECT_EQ(f->WideWidths->IntItem(1), 192);
  EXPECT_EQ(Manager->SelectSharedFont(Format(u"Arial"), -32)->GetCharWidth(0x2002), 16);
  // Ascent = 174 + 6 / 2, descent = 6 + 41 - 3.
  EXPECT_EQ(f->Ascent, 177);
  EXPECT_EQ(f->Descent, 44);
  EXPECT_EQ(f->LineHeight, 221);
  EXPECT_EQ(f->ExtraAscent, 3);
  EXPECT_EQ(f->Metrics.tmAscent, 174);
  // A horizontal scale of 200 % doubles the widths, not the height.
  TSharedFont* wide = Manager->SelectSharedFont(Format(u"Arial", false, false, 200), -192);
  // The tolerance leaves room for rounding in the scaled font.
  EXPECT_NEAR(wide->GetCharWidth('A'), 256, 2);
  EXPECT_EQ(wide->LineHeight, 221);
}

TEST_F(FontManagerTest, KerningPairsOfAvatarAtTwoSizes) {
  TKerningPairs* big = Manager->GetKerningPairs(Format(u"Arial"), -192);
  EXPECT_EQ(Manager->GetKerningPairs(Format(u"Arial"), -192), big);
  const char16_t* avatar = u"AVATAR";
  // The pairs are AV, VA, AT, TA and AR; the last is not kerned and gives 0.
  const int32_t expectedBig[] = {-14, -14, -14, -14, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetKerningAmount(big, avatar[i], avatar[i + 1]), expectedBig[i]) << i;
  TKerningPairs* small = Manager->GetKerningPairs(Format(u"Arial"), -13);
  EXPECT_NE(small, big);
  // The same kerning at the small size: -14 x 13 / 192 = -0.95, rounded to -1.
  const int32_t expectedSmall[] = {-1, -1, -1, -1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetKerningAmount(small, avatar[i], avatar[i + 1]), expectedSmall[i]) << i;
  EXPECT_EQ(Manager->GetKerningPairs(Format(u"Arial"), -192), big);  // found in the cache again
  // No pairs at all means no kerning, so a caller may pass null.
  EXPECT_EQ(GetKerningAmount(nullptr, 'A', 'V'), 0);
  // The buffer holds the pairs in order for the binary search.
  for (int32_t i = 1; i < big->PairCount(); ++i) {
    const TKerningPair a = big->Pair(i - 1), b = big->Pair(i);
    // The strict comparison also rules out the same pair appearing twice, which would make the
    // search result depend on where it lands.
    ASSERT_TRUE(a.First < b.First || (a.First == b.First && a.Second < b.Second));
  }
}

// A cmap table with one Windows subtable of format 4 over the given segments
// (the terminating segment is added).
std::string Cmap(uint16_t encoding, std::vector<std::pair<uint16_t, uint16_t>> segs) {
  // Format 4 requires a last segment at 0xFFFF. The vector is taken by value, so the caller's
  // segments stay as they were.
  segs.push_back({0xFFFF, 0xFFFF});
  std::string s;
  // Font tables are big-endian, so the high byte goes first.
  auto u16 = [&s](uint32_t v) {
    s += char(v >> 8);
    s += char(v);
  };
  // The table header: version 0, one subtable, platform 3 (Windows), the encoding, then a 32-bit
  // offset written as two halves. The offset is 12 because this header takes 4 bytes and the one
  // record 8.
  u16(0);
  u16(1);
  u16(3);
  u16(encoding);
  u16(0);
  u16(12);
  const uint16_t n = uint16_t(segs.size());
  u16(4);
  // The length is 14 bytes of fixed fields, 2 of padding and four arrays of n 16-bit values: 16 +
  // 8n. One segment plus the terminator gives 32.
  u16(16 + 8 * n);
  u16(0);
  u16(2 * n);
  u16(0);
  u16(0);
  u16(0);
  // Format 4 stores all end codes first, then a padding word, then all start codes, so the pairs
  // are written second half first.
  for (auto& sg : segs) u16(sg.second);
  u16(0);
  for (auto& sg : segs) u16(sg.first);
  // The glyph deltas and range offsets are all zero, which maps each code to the glyph of the same
  // number.
  for (size_t i = 0; i < segs.size(); ++i) u16(0);
  for (size_t i = 0; i < segs.size(); ++i) u16(0);
  return s;
}

TEST(FontCoverage, CmapSegmentsBecomeTheCoveredCharacters) {
  TList list;
  bool found = false;
  // A symbol font at U+F020..U+F0FF: moved down, 128..159 kept.
  GetCmapCoverage(Cmap(0, {{0xF020, 0xF0FF}}), list, &found);
  EXPECT_TRUE(found);
  // Encoding 0 marks a symbol font: 0xF020 - 0xF000 = 32 and 0xF0FF - 0xF000 = 255.
  EXPECT_EQ(Codes(list), Range(32, 255));
  // Control codes, 128..159 and a segment ending at 0xFFFF are left out.
  GetCmapCoverage(Cmap(1, {{0, 0x1F}, {0x10, 0x41}, {0x7E, 0xA1}, {0x3000, 0xFFFF}}), list, &found);
  std::vector<int32_t> expected = Range(32, 0x41);
  // The segment 0x7E to 0xA1 spans the dropped codes 128..159, so only two codes remain on each
  // side of the gap.
  for (int32_t c : Range(0x7E, 0x7F)) expected.push_back(c);
  for (int32_t c : Range(0xA0, 0xA1)) expected.push_back(c);
  EXPECT_EQ(Codes(list), expected);
  // No usable subtable: 32..127 and 160..255.
  expected = Range(32, 127);
  for (int32_t c : Range(160, 255)) expected.push_back(c);
  // The bad tables are an empty one, a header without its record, an encoding that is not
  // accepted, and a subtable cut off after 8 bytes. The explicit length of 4 is needed because the
  // literal starts with a zero byte.
  for (const std::string& bad : {std::string(), std::string("\0\0\0\1", 4), Cmap(10, {{0x41, 0x5A}}),
                                 Cmap(1, {{0x41, 0x5A}}).substr(0, 20)}) {
    // The same list is passed each time, so a call has to replace the contents and not add to
    // them.
    GetCmapCoverage(bad, list, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(Codes(list), expected);
  }
}

TEST(FontCoverage, OverlappingSegmentsCostOnePassOverTheCodePoints) {
  // 30,000 segments each covering almost the whole plane: the coverage is
  // that plane once, not 30,000 copies of it.
  std::vector<std::pair<uint16_t, uint16_t>> segs(30000, {0x20, 0xFFFE});
  TList list;
  bool found = false;
  GetCmapCoverage(Cmap(1, segs), list, &found);
  EXPECT_TRUE(found);
  std::vector<int32_t> expected = Range(32, 127);
  // The segments end at 0xFFFE and not at 0xFFFF, since a segment reaching 0xFFFF would be left
  // out as a whole.
  for (int32_t c : Range(160, 0xFFFE)) expected.push_back(c);
  EXPECT_EQ(Codes(list), expected);
}

TEST_F(FontManagerTest, CoverageOfARealFontAndACharacterItLacks) {
  TFontRequest r;
  r.Name = "Liberation Sans";
  r.Height = -16;
  TList list;
  bool found = false;
  GetFontCoverage(*TPlatformFont::Create(r), list, &found);
  EXPECT_TRUE(found);
  // IndexOfSorted relies on the coverage being in ascending order and returns a negative number
  // for a missing code. 0x85 is missing because 128..159 are left out.
  EXPECT_GE(list.IndexOfSorted('A'), 0);
  EXPECT_GE(list.IndexOfSorted(0x20AC), 0);
  EXPECT_LT(list.IndexOfSorted(0x2603), 0);
  EXPECT_LT(list.IndexOfSorted(0x85), 0);
  // Arial is answered for by the font that stands in for it, so it lacks the snowman, U+2603, just
  // as Liberation Sans does.
  EXPECT_TRUE(Manager->FontHasChar(u"Arial", 'A'));
  EXPECT_TRUE(Manager->FontHasChar(u"Arial", 0x20AC));
  EXPECT_FALSE(Manager->FontHasChar(u"Arial", 0x2603));
  EXPECT_TRUE(Manager->FontHasChar(u"DejaVu Sans", 0x2603));
}

TEST(UnicodeBlocks, LookupByBinarySearch) {
  const struct {
    char16_t C;
    int32_t Block;
  } cases[] = {{0x41, 0},       {0x10, int32_t(0x80000000)}, {0x20, 0}, {0xFF, 1}, {0x0500, 9},
               {0x0800, int32_t(0x80000000)}, {0x4E00, 100}, {0xFFEF, 119}, {0xFFF0, int32_t(0x80000000)}};
  // A code in a gap between blocks, such as 0x0800, gives 0x80000000 and not the nearest block.
  // The same holds below the first block (0x10) and above the last (0xFFF0).
  for (auto& c : cases) EXPECT_EQ(GetUnicodeBlock(c.C), c.Block) << std::hex << int(c.C);
  EXPECT_STREQ(UnicodeBlockName(0), "Basic Latin");
  EXPECT_STREQ(UnicodeBlockName(1), "Latin-1");
  EXPECT_STREQ(UnicodeBlockName(9), "Cyrillic Supplementary");
  EXPECT_STREQ(UnicodeBlockName(100), "CJK Unified Ideographs");
  EXPECT_STREQ(UnicodeBlockName(119), "Halfwidth and Fullwidth Forms");
  // 119 is the last block, so the first index past it gives an empty name and not a read beyond
  // the table.
  EXPECT_STREQ(UnicodeBlockName(120), "");
}

TEST_F(FontManagerTest, FontListPutsRegisteredFavouritesFirst) {
  Manager->FavouriteFonts.Add("Liberation Serif");
  Manager->FavouriteFonts.Add("No Such Font At All");
  Manager->FavouriteFonts.Add("Carlito");
  TStringList list;
  Manager->FillFontList(list);
  ASSERT_GE(list.Count(), 4);
  // Favourites keep the order in which they were added, not the alphabetical one, and a favourite
  // that is not installed is skipped.
  EXPECT_EQ(list[0], "Liberation Serif");
  EXPECT_EQ(list[1], "Carlito");
  EXPECT_EQ(list.IndexOf("No Such Font At All"), -1);
  EXPECT_NE(list.IndexOf("Liberation Sans"), -1);
  EXPECT_EQ(list.IndexOf("Arial"), -1);  // registered, but not installed under that name
  int carlito = 0;
  for (int i = 0; i < list.Count(); ++i) carlito += list[i] == "Carlito";
  // A favourite moves to the top; it is not listed a second time among the other fonts.
  EXPECT_EQ(carlito, 1);
  // Each list entry carries its registered font as the object, so a caller needs no second lookup
  // by name.
  EXPECT_EQ(static_cast<TRegFont*>(list.Objects(0))->Name, u"Liberation Serif");
  Manager->ListFavouritesOnly = true;
  TStringList favs;
  Manager->FillFontList(favs);
  EXPECT_EQ(favs.Count(), 2);
  // The renderer's names hold families and family-plus-style names.
  EXPECT_TRUE(Manager->InRenderNames(u"Liberation Sans"));
  // The renderer's names are compared without regard to case.
  EXPECT_TRUE(Manager->InRenderNames(u"liberation sans bold italic"));
  EXPECT_FALSE(Manager->InRenderNames(u"Arial"));
}

TEST_F(FontManagerTest, FavouritesAndTheFavouritesOnlyOptionComeFromTheSettings) {
  // The options are global, so the whole record is copied here, put back at the end and applied
  // once more.
  const TGeneralOptions saved = GeneralOptions;
  GeneralOptions.FavFonts.Clear();
  GeneralOptions.FavFonts.Add("Carlito");
  GeneralOptions.FavFonts.Add("Liberation Serif");
  // Bit 28 of the flags is the favourites-only option. The manager takes over the flag and the
  // favourites when ApplySettings is called, so each change is followed by that call.
  GeneralOptions.Flags |= 1u << 28;
  Manager->ApplySettings();
  TStringList list;
  Manager->FillFontList(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "Carlito");
  GeneralOptions.Flags &= ~(1u << 28);
  Manager->ApplySettings();
  TStringList all;
  Manager->FillFontList(all);
  EXPECT_GT(all.Count(), 2);
  GeneralOptions = saved;
  Manager->ApplySettings();
}

// Counts the calls the manager makes to the rest of the program, to show that a refresh makes each
// of them exactly once.
struct TRecordingHost : TFontRefreshHost {
  int Withdrawn = 0, Layouts = 0, SymbolLists = 0;
  void WithdrawFontNotifications() override { ++Withdrawn; }
  void RefreshDocumentLayouts() override { ++Layouts; }
  void RefreshSymbolFontList() override { ++SymbolLists; }
};

TEST_F(FontManagerTest, RefreshStartsOverAndTellsTheOtherParts) {
  TRecordingHost host;
  SetFontRefreshHost(&host);
  TRegFont* xy = FindFontByName(u"Refresh Test Font", 0);
  // Gives the entry a document list, so that its absence after the refresh proves it was dropped.
  // The entry itself stays registered, and xy remains valid.
  xy->NoteUnavailableUse(1);
  Manager->SelectSharedFont(Format(u"Arial"), -20);
  Manager->GetKerningPairs(Format(u"Arial"), -20);
  EXPECT_TRUE(Manager->FontHasChar(u"Arial", 'A'));
  EXPECT_EQ(Manager->CoverageCount(), 1);
  Manager->RefreshFonts();
  // Shared fonts and kerning pairs are made from the fonts installed at the time, so a refresh
  // empties both caches; pointers obtained before it are no longer usable.
  EXPECT_EQ(Manager->SharedFontCount(), 0);
  EXPECT_EQ(Manager->KerningPairsCount(), 0);
  EXPECT_EQ(Manager->CoverageCount(), 0) << "coverage is read again from the fonts now installed";
  EXPECT_EQ(xy->UnavailableDocs, nullptr);
  EXPECT_TRUE(FindFontByName(u"Liberation Sans", 0)->Enumerated);
  EXPECT_TRUE(FindFontByName(u"Arial", 0)->Available);
  EXPECT_EQ(host.Withdrawn, 1);
  EXPECT_EQ(host.Layouts, 1);
  EXPECT_EQ(host.SymbolLists, 1);
  // The host is a local object, so it must be unhooked before the test returns.
  SetFontRefreshHost(nullptr);
}

TEST(FontFiles, FamiliesGetAllFourStylesFromTheirFaces) {
  TStringList families, files;
  CollectFontFiles(families, files);
  std::map<int32_t, std::string> liberation;  // style -> file
  int mathEntries = 0;
  std::string mathFile;
  for (int i = 0; i < families.Count(); ++i) {
    // The object slots hold plain integers here, not pointers: a family entry holds an index into
    // the file list, and a file entry holds its style.
    const int index = int(reinterpret_cast<intptr_t>(families.Objects(i)));
    ASSERT_LT(index, files.Count());
    const int32_t style = int32_t(reinterpret_cast<intptr_t>(files.Objects(index)));
    if (families[i] == "Liberation Sans") liberation[style] = files[index];
    if (families[i] == "DejaVu Math TeX Gyre") {
      ++mathEntries;
      mathFile = files[index];
    }
  }
  ASSERT_EQ(liberation.size(), 4u);
  // The style is a sum of bits: 1 is bold and 2 italic, so 3 is bold italic and 0 regular.
  EXPECT_NE(liberation[1].find("LiberationSans-Bold."), std::string::npos);
  EXPECT_NE(liberation[3].find("LiberationSans-BoldItalic."), std::string::npos);
  // Only a regular face: four entries, all at it.
  EXPECT_EQ(mathEntries, 4);
  EXPECT_NE(mathFile.find("DejaVuMathTeXGyre"), std::string::npos);
  // Equal neighbours are allowed, since a family appears once for each of its four styles.
  for (int i = 1; i < families.Count(); ++i) EXPECT_LE(families[i - 1], families[i]);
}

TEST(FontFiles, DamagedFontFilesAreSkippedSafely) {
  TFontRequest r;
  r.Name = "Liberation Sans";
  const std::string path = TPlatformFont::Create(r)->FileName();
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first argument keep this line from being read as a function
  // declaration.
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto faces = ReadFontFileFaces(data);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].Families, std::vector<std::string>{"Liberation Sans"});
  EXPECT_EQ(faces[0].Style, 0);
  // The cuts fall before, inside and after the table directory. A shortened file may still yield
  // its one face or none, but must not be read past its end.
  for (size_t n : {size_t(0), size_t(4), size_t(12), size_t(100), size_t(400), data.size() / 2})
    EXPECT_LE(ReadFontFileFaces(data.substr(0, n)).size(), 1u);
  // A collection header that points anywhere.
  std::string ttc = std::string("ttcf\0\1\0\0\0\0\0\3", 12) + std::string("\x7F\xFF\xFF\xFF\0\0\0\0\0\0\0\x10", 12);
  // The header promises three fonts. Their offsets are 0x7FFFFFFF, far beyond the data; 0, the
  // collection header itself; and 16, inside the offset list. None of them leads to a face.
  EXPECT_TRUE(ReadFontFileFaces(ttc).empty());
  EXPECT_TRUE(ReadFontFileFaces("not a font").empty());
}

TEST(FontManagerPrivate, PrivateFontFilesComeAndGoWithTheManager) {
  TDefaultFontsGuard guard;
  TTempFolders temp;
  const std::string userData = temp.Path("UserData/");
  std::filesystem::create_directories(userData + "Fonts");
  TFontRequest r;
  r.Name = "DejaVu Serif";
  const std::string source = TPlatformFont::Create(r)->FileName();
  std::filesystem::copy_file(source, userData + "Fonts/Private.ttf");
  {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // manager looks at the folder. It is there to show that a file that is not a font is passed
    // over.
    std::ofstream(userData + "Fonts/readme.txt") << "not a font";
  }
  TFontManagerOptions options;
  options.UsePrivateFonts = true;
  options.UserDataFolder = userData;
  {
    TFontManager m(options);
    ASSERT_EQ(m.PrivateFontFiles.Count(), 1);
    EXPECT_NE(m.PrivateFontFiles[0].find("Private.ttf"), std::string::npos);
    EXPECT_EQ(FontManager(), &m);
  }
  // The global pointer follows the manager's lifetime and is null again once the manager is
  // destroyed.
  EXPECT_EQ(FontManager(), nullptr);
  options.UsePrivateFonts = false;
  TFontManager off(options);
  EXPECT_EQ(off.PrivateFontFiles.Count(), 0);
}

}  // namespace

namespace {

// Runs a check with scripted answers; returns the boxes shown.
std::vector<TShownMessage> Check(TFontManager& m, int32_t& font, const std::u16string& name, bool& ok,
                                 std::deque<int32_t> answers) {
  TMessageBoxScript& script = TMessageBoxScript::Instance();
  // The answers must be queued before the check runs, because it asks its questions during the
  // call. The boxes shown are copied out before End closes the script.
  script.Begin(std::move(answers));
  ok = m.CheckFontName(font, name, nullptr);
  std::vector<TShownMessage> shown = script.Shown();
  script.End();
  return shown;
}

TEST_F(FontManagerTest, TypedFontNamesAreCheckedAndAnUnknownOneIsAskedAbout) {
  bool ok = false;
  int32_t font = UndefinedProp;
  // A registered name: no question.
  EXPECT_TRUE(Check(*Manager, font, u"Liberation Serif", ok, {}).empty());
  EXPECT_TRUE(ok);
  EXPECT_EQ(font, FindFontByName(u"Liberation Serif", 0)->Handle);
  // An unknown name (registered fonts last for the run: a new name each
  // time): the question; No keeps the font.
  static int run = 0;
  const std::string typedName = "Typed Unknown Font " + std::to_string(++run);
  // Copying char by char into 16-bit units is enough because the name is plain ASCII.
  const std::u16string typedW(typedName.begin(), typedName.end());
  const int32_t before = font;
  auto shown = Check(*Manager, font, typedW, ok, {idNo});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "The \"" + typedName + "\" font is unavailable on this system. Use this font anyway?");
  EXPECT_FALSE(ok);
  EXPECT_EQ(font, before);
  // Yes registers it and takes it.
  shown = Check(*Manager, font, typedW, ok, {idYes});
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(ok);
  TRegFont* typed = RegFontFromHandle(font);
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Name, typedW);
  EXPECT_FALSE(typed->Available);
  // An empty name while a font is set is refused; while none is, accepted.
  shown = Check(*Manager, font, u"", ok, {idOK});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "This value cannot be blank.");
  EXPECT_FALSE(ok);
  // Whether an empty name is refused depends on the font passed in, so it is set back to undefined
  // for the second case.
  font = UndefinedProp;
  EXPECT_TRUE(Check(*Manager, font, u"", ok, {}).empty());
  EXPECT_TRUE(ok);
  EXPECT_EQ(font, UndefinedProp);
}

TEST_F(FontManagerTest, CharacterFormatsNameTheirFontByHandle) {
  // The document default format uses "Times New Roman".
  const TCharFormat def = GetDefaultCharFormat();
  EXPECT_EQ(def[cpFont], TimesNewRomanFontHandle());
  EXPECT_EQ(GetArialCharFormat()[cpFont], ArialFontHandle());
  TCharFormat bold = def;
  bold[cpBold] = 1;
  bold[cpScale] = 100;
  TSharedFont* f = Manager->SelectSharedFont(bold, -24);
  // The character format becomes the same font format the helper builds, because both name the
  // font by its handle.
  EXPECT_EQ(f->Format, Format(u"Times New Roman", true));
  EXPECT_NE(f->Font->FileName().find("LiberationSerif-Bold."), std::string::npos);
  TCharFormat undefinedScale = bold;
  undefinedScale[cpScale] = UndefinedProp;
  // An undefined scale counts as 100 %, so this selection finds the font already cached for the
  // explicit 100.
  EXPECT_EQ(Manager->SelectSharedFont(undefinedScale, -24), f);
}

}  // namespace

}  // namespace fontmanagertest
