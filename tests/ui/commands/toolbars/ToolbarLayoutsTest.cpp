// Toolbar layouts: defaults, the stored records and their damaged forms,
// the derived bar sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "foundation/CommandIds.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

// Builds tagged byte records by hand and holds the layout code to them: they serve as the expected
// output of a save and, bent out of shape, as input to a load. A record is a 16-bit tag, a 16-bit
// byte count and 32-bit values in the machine's byte order, so Record(20, {2}) is 14 00 04 00 02
// 00 00 00 on a little-endian machine. Round trips run through an in-memory store and compare the
// settings. Bar sizes depend on shared toolbar metrics and the manager tests on global options, so
// both are put back afterwards.
std::string Record(uint16_t tag, const std::vector<int32_t>& values, int extraBytes = 0) {
  std::string out;
  const uint16_t length = static_cast<uint16_t>(values.size() * 4 + extraBytes);
  out.append(reinterpret_cast<const char*>(&tag), 2);
  out.append(reinterpret_cast<const char*>(&length), 2);
  for (int32_t v : values) out.append(reinterpret_cast<const char*>(&v), 4);
  out.append(static_cast<size_t>(extraBytes), '\0');
  return out;
}

// A store that keeps what is written.
class TRecordingStore : public TSettingsStorage {
 public:
  // A name that was not written has no entry, which lets a test tell a value left unwritten from
  // one written as empty text.
  std::map<std::string, std::string> Values;
  std::string ReadValue(std::string_view name, const std::string& def) override {
    // The map's default ordering cannot look up a string_view, so the name is copied into a string
    // first.
    auto it = Values.find(std::string(name));
    return it == Values.end() ? def : it->second;
  }
  void WriteValue(std::string_view name, std::string_view value) override { Values[std::string(name)] = value; }
};

// Leaves Changed out, because a load can set it even when the values it ends with are the
// defaults; tests that depend on the flag check it themselves.
bool SameLayout(const TToolbarSettings& a, const TToolbarSettings& b) {
  // The sizes must agree before the loop, which indexes both vectors by the first one's size.
  // Order counts too: the same widths in another order are a different layout.
  if (a.DropDownWidths.size() != b.DropDownWidths.size()) return false;
  for (size_t i = 0; i < a.DropDownWidths.size(); ++i)
    if (std::memcmp(&a.DropDownWidths[i], &b.DropDownWidths[i], sizeof(TDropDownWidth)) != 0) return false;
  return a.CustomiseContextBars == b.CustomiseContextBars && a.IconBrightness == b.IconBrightness &&
         a.CommandRows == b.CommandRows && a.CompactSpacing == b.CompactSpacing && a.ButtonSize == b.ButtonSize &&
         a.HiddenBars == b.HiddenBars && a.ToolbarNames == b.ToolbarNames && a.TooltipMode == b.TooltipMode &&
         a.ShowPreviews == b.ShowPreviews && a.BarWidths == b.BarWidths && a.BarRows == b.BarRows &&
         a.BarContents == b.BarContents && a.BandWidth == b.BandWidth;
}

class ToolbarLayouts : public ::testing::Test {
 protected:
  // The current metrics outlive a test, and one test below leaves them at 144 dpi, so they are set
  // both before and after each test.
  void SetUp() override { SetCurrentToolbarMetrics(ComputeToolbarMetrics(96, true, tbsNormal)); }
  void TearDown() override { SetCurrentToolbarMetrics(ComputeToolbarMetrics(96, true, tbsNormal)); }
};

}  // namespace

TEST_F(ToolbarLayouts, DefaultsDependOnTheStyle) {
  TToolbarSettings bands(tsToolBands), classic(tsClassic);
  EXPECT_EQ(bands.HiddenBars, (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(bands.IconBrightness, 1);
  EXPECT_EQ(bands.CommandRows, 3);
  EXPECT_TRUE(classic.HiddenBars.empty());
  EXPECT_EQ(classic.IconBrightness, 4);
  EXPECT_EQ(classic.CommandRows, 2);
  EXPECT_EQ(classic.ButtonSize, tbsSmall);
  // The classic main toolbar holds its 46 ids until it has contents of its own.
  EXPECT_EQ(classic.Contents(tbClassicMain).size(), 46u);
  // The same bar index is empty in the other style: the 46 built-in ids belong to the classic
  // layout alone.
  EXPECT_TRUE(bands.Contents(tbClassicMain).empty());
  EXPECT_EQ(bands.Contents(tbHelp), (std::vector<int32_t>{100000, 101120, 640}));
  // The carriage return is part of the name and splits it over two lines.
  EXPECT_EQ(ToolbarName(12), "Table of\rContents");
  EXPECT_EQ(ToolbarName(tbDocumentBar), "Document Bar");
  // Stored codes are not bar indexes: code 28 is bar 13, and a code that belongs to no bar gives
  // -1.
  EXPECT_EQ(ToolbarFromCode(28), 13);
  EXPECT_EQ(ToolbarFromCode(33), -1);
}

// The constructor reads the screen from the environment, so each environment is set before the
// layout is made. At 96 dpi 1248 pixels are exactly 13 inches and still give small buttons; 1249
// give normal ones.
TEST_F(ToolbarLayouts, TheToolBandButtonSizeFollowsTheMonitorWidth) {
  TSettingsEnvironment env = SettingsEnvironment();
  const TSettingsEnvironment saved = env;
  env.ScreenDpi = 96;
  env.ScreenWidth = 13 * 96;  // exactly 13 inches: small
  SetSettingsEnvironment(env);
  EXPECT_EQ(TToolbarSettings(tsToolBands).ButtonSize, tbsSmall);
  env.ScreenWidth = 13 * 96 + 1;
  SetSettingsEnvironment(env);
  EXPECT_EQ(TToolbarSettings(tsToolBands).ButtonSize, tbsNormal);
  // The classic style keeps small buttons on the same wider screen that gives the tool bands
  // normal ones.
  EXPECT_EQ(TToolbarSettings(tsClassic).ButtonSize, tbsSmall);
  SetSettingsEnvironment(saved);
}

TEST_F(ToolbarLayouts, AnUnchangedLayoutIsNotStoredAndAnEmptyValueGivesTheDefaults) {
  TToolbarSettings layout(tsToolBands);
  TRecordingStore store;
  layout.Save(store, "Toolbars");
  EXPECT_TRUE(store.Values.empty());
  EXPECT_EQ(layout.SaveToText(), "");

  layout.CommandRows = 5;
  layout.Changed = true;
  // Without this reset the flag set above would make the save write a value, and the store would
  // no longer be empty.
  layout.SetDefaults();  // restoring the defaults clears the changed flag
  layout.Save(store, "Toolbars");
  EXPECT_TRUE(store.Values.empty());

  TToolbarSettings loaded(tsToolBands);
  loaded.Load(store, "Toolbars");  // no value
  EXPECT_FALSE(loaded.Changed);
  EXPECT_TRUE(SameLayout(loaded, TToolbarSettings(tsToolBands)));
}

// The values are chosen to differ from the tool band defaults where those are known, such as 3
// command rows and hidden bars 7, 8 and 9, so a setting lost on the way shows up in the
// comparison.
TEST_F(ToolbarLayouts, ACustomisedLayoutGoesThroughTheStoreUnchanged) {
  TToolbarSettings layout(tsToolBands);
  layout.Changed = true;
  layout.CustomiseContextBars = true;
  layout.IconBrightness = 3;
  layout.CommandRows = 2;
  layout.CompactSpacing = false;
  layout.ButtonSize = tbsLarge;
  layout.HiddenBars = {2, 13, 30};
  layout.ToolbarNames = false;
  layout.TooltipMode = hmBriefThenAdvanced;
  layout.ShowPreviews = false;
  layout.BarWidths[0] = 200;
  layout.BarWidths[13] = 90;
  layout.BarRows[5] = 4;
  layout.BarContents[7] = std::vector<int32_t>{100, 150100, 120, 150101, 212100};
  // Contents that are set but empty differ from contents that are not set: the bar must come back
  // with no commands, not with its default ones.
  layout.BarContents[0] = std::vector<int32_t>{};
  layout.BandWidth = 180;
  layout.SetDropDownWidth(2, 212100, 140);
  layout.SetDropDownWidth(3, 209050, 170);

  TRecordingStore store;
  layout.Save(store, "Toolbars");
  ASSERT_EQ(store.Values.count("Toolbars"), 1u);
  TToolbarSettings loaded(tsToolBands);
  loaded.Load(store, "Toolbars");
  EXPECT_TRUE(loaded.Changed);
  EXPECT_TRUE(SameLayout(loaded, layout));
}

TEST_F(ToolbarLayouts, TheStoredValueIsTaggedRecordsInTheirOrder) {
  TToolbarSettings layout(tsClassic);
  layout.Changed = true;
  // The expected bytes below hold no width record (tag 70), although this width is not zero.
  layout.BarWidths[tbHelp] = 300;  // never stored
  layout.BandWidth = 40;
  // The records follow in rising tag order. The list of hidden bars is written even when empty, as
  // a bare header of length 0, while bars without widths, rows or contents of their own add no
  // record.
  const std::string expected = Record(5, {0}) + Record(10, {4}) + Record(20, {2}) + Record(30, {1}) + Record(35, {0}) +
                               Record(40, {}) + Record(50, {1}) + Record(60, {1}) + Record(62, {1}) + Record(100, {40});
  EXPECT_EQ(layout.SaveToBytes(), expected);
  // Hidden bars by their codes, in bar order: bar 13 is code 28, bar 14 code 14.
  layout.HiddenBars = {13, 14};
  // Sorting by code would give 14 before 28; the order of the bars gives 28 first.
  EXPECT_NE(layout.SaveToBytes().find(Record(40, {28, 14})), std::string::npos);
}

// Each case loads into a fresh tool band layout, so a record that was ignored shows as that
// style's default: 3 command rows, icon brightness 1, bar names on.
TEST_F(ToolbarLayouts, DamagedOrOutOfRangeRecordsAreIgnoredOrClamped) {
  struct TCase {
    const char* What;
    std::string Bytes;
    std::function<bool(const TToolbarSettings&)> Check;
  };
  // Lengths decide whether a record can be read. Record(10, {3}) cut to 6 bytes keeps its header
  // but half its value, so brightness stays 1. A drop-down entry is three 32-bit values, 12 bytes;
  // with one byte more the record has 13 and none of it is taken.
  const TCase cases[] = {
      {"command rows above 5 take the default, the layout is still changed", Record(20, {9}),
       [](const TToolbarSettings& l) { return l.CommandRows == 3 && l.Changed; }},
      {"command rows of 0", Record(20, {0}), [](const TToolbarSettings& l) { return l.CommandRows == 3; }},
      {"icon brightness above 4", Record(10, {5}), [](const TToolbarSettings& l) { return l.IconBrightness == 1; }},
      {"button size clamped", Record(35, {7}), [](const TToolbarSettings& l) { return l.ButtonSize == tbsLarge; }},
      {"negative button size clamped", Record(35, {-3}),
       [](const TToolbarSettings& l) { return l.ButtonSize == tbsSmall; }},
      {"tooltip mode above the three modes is clamped", Record(60, {7}),
       [](const TToolbarSettings& l) { return l.TooltipMode == hmBriefThenAdvanced; }},
      {"negative tooltip mode", Record(60, {-1}), [](const TToolbarSettings& l) { return l.TooltipMode == hmBrief; }},
      {"a truncated last record and everything after it", Record(20, {2}) + Record(10, {3}).substr(0, 6),
       [](const TToolbarSettings& l) { return l.CommandRows == 2 && l.IconBrightness == 1; }},
      {"a record longer than the value stops reading", Record(20, {2}) + Record(50, {0}, 100),
       [](const TToolbarSettings& l) { return l.CommandRows == 2 && l.ToolbarNames; }},
      {"a second contents record of a bar", Record(80, {1, 100, 120}) + Record(80, {1, 300}),
       [](const TToolbarSettings& l) {
         // The leading 1 is the code of bar 0 and the rest are its commands. The first record
         // wins, so 300 does not replace 100 and 120.
         return l.Contents(0) == std::vector<int32_t>{100, 120};
       }},
      {"bar 31 cannot be hidden", Record(40, {27, 3}),
       [](const TToolbarSettings& l) { return l.HiddenBars == std::vector<int>{2}; }},
      {"bar 30's width and rows are never taken", Record(70, {26, 300}) + Record(75, {26, 3}),
       [](const TToolbarSettings& l) { return l.BarWidths[tbHelp] == 0 && l.BarRows[tbHelp] == 0; }},
      {"widths below 36 and rows of 0", Record(70, {1, 35, 2, 36}) + Record(75, {1, 0, 2, -1, 3, 2}),
       [](const TToolbarSettings& l) {
         // Widths and rows are pairs of bar code and value. Code 1 is bar 0, whose width 35 is
         // dropped, while code 2, bar 1, keeps 36. Too small a bar width is ignored and leaves 0,
         // unlike the band width, which is raised to 36. Rows of 0 and -1 are ignored too, and bar
         // 2 gets its 2.
         return l.BarWidths[0] == 0 && l.BarWidths[1] == 36 && l.BarRows[0] == 0 && l.BarRows[1] == 0 &&
                l.BarRows[2] == 2;
       }},
      {"unknown bar codes", Record(70, {99, 200}) + Record(80, {0, 100}),
       [](const TToolbarSettings& l) {
         // Codes 99 and 0 belong to no bar, so no bar may end up with contents, not even empty
         // ones.
         for (auto& c : l.BarContents)
           if (c) return false;
         // The value-initialised array is all zeros, which means no bar has a stored width.
         return l.BarWidths == std::array<int32_t, ToolbarCount>{};
       }},
      {"band width raised to 36", Record(100, {10}), [](const TToolbarSettings& l) { return l.BandWidth == 36; }},
      {"drop-down widths only in whole records", Record(110, {3, 212100, 150}, 1),
       [](const TToolbarSettings& l) { return l.DropDownWidths.empty(); }},
      {"a fixed-size record of the wrong length", Record(20, {2, 2}),
       [](const TToolbarSettings& l) { return l.CommandRows == 3; }},
      {"unknown tags are skipped", Record(77, {1, 2, 3}) + Record(20, {4}),
       [](const TToolbarSettings& l) { return l.CommandRows == 4; }},
      {"a partial header at the end", Record(20, {2}) + std::string("\x14\x00", 2),
       [](const TToolbarSettings& l) { return l.CommandRows == 2; }},
  };
  for (const TCase& c : cases) {
    TToolbarSettings layout(tsToolBands);
    layout.LoadFromBytes(c.Bytes);
    EXPECT_TRUE(c.Check(layout)) << c.What;
  }
}

TEST_F(ToolbarLayouts, AValueThatIsNotHexadecimalTextIsRejectedWhole) {
  // In turn: a stray character after valid digits, an odd number of digits, no hexadecimal digit
  // at all, and a space inside. The first one starts with a complete valid record, so a reader
  // that applied bytes as it went would already have set 2 rows.
  for (const char* text : {"1400040002000000x", "140004000200000", "zz", "14 0004000200000000"}) {
    TToolbarSettings layout(tsToolBands);
    EXPECT_FALSE(layout.LoadFromText(text)) << text;
    EXPECT_FALSE(layout.Changed) << text;
    EXPECT_EQ(layout.CommandRows, 3) << text;
  }
  TToolbarSettings layout(tsToolBands);
  // Eight bytes: tag 0x14 is 20, the length is 4 and the value is 2, which sets the command rows.
  EXPECT_TRUE(layout.LoadFromText("1400040002000000"));
  EXPECT_EQ(layout.CommandRows, 2);
}

TEST_F(ToolbarLayouts, TheManagerKeepsBothLayoutsInTheGeneralSettings) {
  TToolbarManager& manager = GetToolbarManager();
  // The manager and the options are shared by the whole process, so their values are kept here and
  // put back at the end.
  const std::string savedBands = GeneralOptions.Toolbars, savedClassic = GeneralOptions.ToolbarsClassic;
  const uint8_t savedStyle = ViewOptions.Toolbars[1];
  manager.ToolBandLayout().SetDefaults();
  manager.ClassicLayout().SetDefaults();
  manager.ClassicLayout().CommandRows = 1;
  manager.ClassicLayout().Changed = true;
  manager.StoreLayouts();
  // An unchanged layout is stored as empty text, so just the classic one leaves a value.
  EXPECT_EQ(GeneralOptions.Toolbars, "");
  EXPECT_NE(GeneralOptions.ToolbarsClassic, "");

  // Puts the rows back to 2, so the 1 expected below can come only from the stored text.
  manager.ClassicLayout().SetDefaults();
  manager.LoadLayouts();
  EXPECT_EQ(manager.ClassicLayout().CommandRows, 1);
  ViewOptions.Toolbars[1] = tsClassic;
  // Addresses are compared because callers must get the manager's own layout to edit, not a copy
  // with equal values.
  EXPECT_EQ(&manager.GetActiveSettings(), &manager.ClassicLayout());
  ViewOptions.Toolbars[1] = tsToolBands;
  EXPECT_EQ(&manager.GetActiveSettings(), &manager.ToolBandLayout());

  ViewOptions.Toolbars[1] = savedStyle;
  GeneralOptions.Toolbars = savedBands;
  GeneralOptions.ToolbarsClassic = savedClassic;
  // Comes after the strings are restored; loading earlier would leave this test's layouts in the
  // shared manager.
  manager.LoadLayouts();
}

// While customising, what a settings save stores is the layouts as they
// were before; OK's edits are stored from then on, Cancel's never.
TEST_F(ToolbarLayouts, WhileCustomisingTheSettingsGetTheLayoutsAsTheyWere) {
  TToolbarManager& manager = GetToolbarManager();
  const std::string savedBands = GeneralOptions.Toolbars, savedClassic = GeneralOptions.ToolbarsClassic;
  const uint8_t savedStyle = ViewOptions.Toolbars[1];
  // Cancel runs first, then OK. Both passes set up the layouts and the style again, so nothing
  // from the first reaches the second.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    manager.ToolBandLayout().SetDefaults();
    manager.ClassicLayout().SetDefaults();
    manager.ClassicLayout().IconBrightness = 4;
    // The flag makes the classic layout store a value even though brightness 4 is also its
    // default.
    manager.ClassicLayout().Changed = true;
    ViewOptions.Toolbars[1] = tsToolBands;
    manager.StoreLayouts();
    const std::string classicBefore = GeneralOptions.ToolbarsClassic;

    manager.BeginCustomising();
    manager.ToolBandLayout().CommandRows = 1;
    manager.ToolBandLayout().Changed = true;
    // The edits pull in opposite directions: stored now, the tool bands would turn from empty to a
    // value and the classic layout from a value to empty. The two checks below catch either one.
    manager.ClassicLayout().SetDefaults();
    ViewOptions.Toolbars[1] = tsClassic;
    manager.StoreLayouts();
    EXPECT_EQ(GeneralOptions.Toolbars, "");
    EXPECT_EQ(GeneralOptions.ToolbarsClassic, classicBefore);

    manager.EndCustomising(keep);
    // The chosen style is part of what Cancel takes back, along with both layouts.
    EXPECT_EQ(ViewOptions.Toolbars[1], keep ? tsClassic : tsToolBands);
    EXPECT_EQ(manager.ToolBandLayout().CommandRows, keep ? 1 : 3);
    EXPECT_EQ(manager.ClassicLayout().IconBrightness, keep ? TToolbarSettings(tsClassic).IconBrightness : 4);
    manager.StoreLayouts();
    EXPECT_EQ(GeneralOptions.Toolbars.empty(), !keep);
    // After OK the classic layout is at its unchanged defaults and stores nothing; after Cancel
    // the changed one is back and stores its value again.
    EXPECT_EQ(GeneralOptions.ToolbarsClassic.empty(), keep);
  }
  ViewOptions.Toolbars[1] = savedStyle;
  GeneralOptions.Toolbars = savedBands;
  GeneralOptions.ToolbarsClassic = savedClassic;
  manager.LoadLayouts();
}

TEST_F(ToolbarLayouts, BarWidthsComeFromTheTableTheStoreAndTheContents) {
  TToolbarSettings layout(tsToolBands);
  layout.ButtonSize = tbsNormal;
  layout.CompactSpacing = true;
  // The default width follows the layout's own spacing: switching it takes bar 0 from 134 to 153
  // while the current metrics stay as they are.
  EXPECT_EQ(layout.DefaultBarWidth(0), 134);
  layout.CompactSpacing = false;
  EXPECT_EQ(layout.DefaultBarWidth(0), 153);
  // The minimum: the widest item (the style box of the Paragraph bar)
  // plus the gaps and two pixels.
  const TToolbarMetrics& m = ToolbarMetrics();
  // The gaps come from the current metrics, which the fixture made compact, and not from this
  // layout's wider spacing.
  EXPECT_EQ(layout.MinimumBarWidth(3), layout.DropDownWidth(3, cmdStyleBox) + 2 * m.P + 2);
  layout.BarWidths[3] = 40;
  // A stored width below the minimum is kept in the layout but not used; one above it, such as
  // 400, is used as it is.
  EXPECT_EQ(layout.BarWidth(3), layout.MinimumBarWidth(3));
  layout.BarWidths[3] = 400;
  EXPECT_EQ(layout.BarWidth(3), 400);
  EXPECT_EQ(layout.MinimumBarWidth(tbDocumentBar), 100);
  // A split button takes S + N.
  layout.BarContents[8] = std::vector<int32_t>{100};
  // With the fixture's metrics this is 30 + 11 + 2 * 2 + 2 = 47.
  EXPECT_EQ(layout.MinimumBarWidth(8), m.S + m.N + 2 * m.P + 2);

  TToolbarSettings classic(tsClassic);
  // With the same metrics: 600 for the buttons, 165 for the arrows, 52 for the gaps and 2 more
  // make 819.
  EXPECT_EQ(classic.DefaultBarWidth(tbClassicMain), 20 * m.S + 15 * m.N + 26 * m.P + 2);
  // Tables scale with the screen.
  SetCurrentToolbarMetrics(ComputeToolbarMetrics(144, true, tbsNormal));
  layout.CompactSpacing = true;
  // 134 * 144 / 96 = 201.
  EXPECT_EQ(layout.DefaultBarWidth(0), 201);
}

TEST_F(ToolbarLayouts, DropDownWidthsAreTheLastRecordClampedElseTheTable) {
  TToolbarSettings layout(tsToolBands);
  layout.ButtonSize = tbsSmall;
  layout.CompactSpacing = false;
  EXPECT_EQ(layout.DropDownWidth(2, cmdFontNameBox), 88);
  // Three entries for one box: code 3 is bar 2, then the command and its width. The last width, 1,
  // is the one that counts.
  layout.LoadFromBytes(Record(110, {3, cmdFontNameBox, 150, 3, cmdFontNameBox, 160, 3, cmdFontNameBox, 1}));
  // The last record counts, raised to two scroll-bar widths.
  EXPECT_EQ(layout.DropDownWidth(2, cmdFontNameBox), 34);
  layout.SetDropDownWidth(2, cmdFontNameBox, 5000);
  // Setting a width replaces what was loaded for the box instead of adding another entry.
  ASSERT_EQ(layout.DropDownWidths.size(), 1u);
  // The upper limit is a quarter of the monitor's width, well below the 5000 asked for.
  EXPECT_EQ(layout.DropDownWidth(2, cmdFontNameBox), ScreenMetrics().MonitorRect.Width() / 4);
  // A width of 0 removes the entry, so the box goes back to its width from the table.
  layout.SetDropDownWidth(2, cmdFontNameBox, 0);
  EXPECT_TRUE(layout.DropDownWidths.empty());
  EXPECT_EQ(layout.DropDownWidth(4, cmdFontSizeBox), 44);
}

// The fuzz target's seeds and every stored layout that once broke the
// reader read without harm, and what they give is written back unchanged.
TEST_F(ToolbarLayouts, FuzzInputsReadBackTheirOwnValue) {
  std::vector<std::string> files = FilesInFolder(SourceDir() + "/tools/fuzz/seeds/toolbars");
  for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/toolbars")) files.push_back(f);
  // With no files the loop would check nothing and the test would pass.
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TToolbarSettings layout(tsToolBands);
    layout.LoadFromBytes(bytes);
    TToolbarSettings again(tsToolBands);
    again.LoadFromBytes(layout.SaveToBytes());
    // Layouts are compared and not bytes, because a damaged input is not written back as it was:
    // what the reader dropped or clamped is gone after the first load.
    EXPECT_TRUE(SameLayout(layout, again)) << file;
  }
}
