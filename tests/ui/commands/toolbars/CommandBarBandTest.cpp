// The tool band: which bars show, laying them out, scrolling when the
// window narrows, the Help bar at the end and the name labels; the drop-down
// box input; the floating toolbar and the full preview's place.
#include <gtest/gtest.h>

#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Forms.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace commandbarbandtest {

namespace {

// Packs bar numbers into the mask ComputeShownBars returns, bit n standing for bar n, so Bits({0,
// 30}) is 0x40000001. Numbers must stay within 0 to 31, the width of the mask.
uint32_t Bits(std::initializer_list<int> bars) {
  uint32_t s = 0;
  // The unsigned 1u keeps the shift for bar 31 well defined.
  for (int b : bars) s |= 1u << b;
  return s;
}

// The metrics, toolbar state, tool band layout and context source are global. SetUp and TearDown
// put the state and layout back to their defaults, so that a test's changes do not reach the next
// one.
class ToolBand : public ::testing::Test {
 protected:
  void SetUp() override {
    SetToolbarMetrics(true, tbsNormal, 96);
    ToolbarState() = TToolbarState();
    Layout().SetDefaults();
    Layout().ButtonSize = tbsNormal;
    Window = std::make_unique<TForm>(nullptr);
    Window->SetClientSize(1200, 400);
    // Window is the owner and nothing here deletes Band, so the pointer must not be used once
    // Window has been reset.
    Band = new TCommandBarBand(Window.get());
    Band->SetParent(Window.get());
  }
  void TearDown() override {
    Window.reset();
    // Cleared here rather than in the test that installs a source, because a failed ASSERT leaves
    // the test body early while TearDown still runs.
    SetToolBandContextSource(nullptr);
    ToolbarState() = TToolbarState();
    Layout().SetDefaults();
  }
  // Returns the manager's own layout by reference, so a test's assignments change what the band
  // works with.
  static TToolbarSettings& Layout() { return GetToolbarManager().ToolBandLayout(); }
  std::unique_ptr<TForm> Window;
  TCommandBarBand* Band = nullptr;
};

}  // namespace

TEST_F(ToolBand, ShownBarsFollowStyleStateAndContext) {
  TToolbarSettings bands(tsToolBands), classic(tsClassic);
  TToolbarState st;
  TToolBandContext none;
  EXPECT_EQ(ComputeShownBars(bands, st, none), Bits({0, 1, 2, 3, 4, 5, 6, 30}));
  EXPECT_EQ(ComputeShownBars(classic, st, none), Bits({7}));

  // Added holds just the bars a context brings on top of the default set. The comparison is exact,
  // so an extra bar fails the case as well.
  struct TCase {
    const char* What;
    std::function<void(TToolBandContext&)> Set;
    uint32_t Added;
  };
  // Footnotes and endnotes together give the combined bar 24 alone; bar 22 from the footnotes-only
  // case does not appear beside it.
  const TCase cases[] = {
      {"caret in a table", [](TToolBandContext& c) { c.InOneTable = true; }, Bits({19})},
      {"footnotes and endnotes", [](TToolBandContext& c) { c.FootnotesInSelection = c.EndnotesInSelection = true; },
       Bits({24})},
      {"footnotes only", [](TToolBandContext& c) { c.FootnotesInSelection = true; }, Bits({22})},
      {"a numbered list", [](TToolBandContext& c) { c.ListKind = 2; }, Bits({17})},
      {"a document project", [](TToolBandContext& c) { c.DocumentProjectOpen = true; }, Bits({14})},
      {"the embedded document bar", [](TToolBandContext& c) { c.DocumentBarEmbedded = true; }, Bits({31})},
      {"hyperlink history", [](TToolBandContext& c) { c.HyperlinkHistoryEnabled = true; }, Bits({10})},
  };
  for (const TCase& c : cases) {
    TToolBandContext context;
    c.Set(context);
    EXPECT_EQ(ComputeShownBars(bands, st, context), Bits({0, 1, 2, 3, 4, 5, 6, 30}) | c.Added) << c.What;
  }
  // Hidden bars go; bar 31 cannot be hidden.
  bands.HiddenBars = {0, 7, 8, 9, 19, 31};
  // This context would add 19 and 31 to the defaults. The hidden list takes away 0 and 19, has no
  // effect on 31, and its 7, 8 and 9 were not shown anyway.
  TToolBandContext table;
  table.InOneTable = table.DocumentBarEmbedded = true;
  EXPECT_EQ(ComputeShownBars(bands, st, table), Bits({1, 2, 3, 4, 5, 6, 30, 31}));
  // Customising shows no context bar unless the layout asks for all of them.
  st.Customising = true;
  // Without this, bar 19 would be missing because it is hidden, and the next check would prove
  // nothing about customising.
  bands.HiddenBars.clear();
  EXPECT_EQ(ComputeShownBars(bands, st, table) & Bits({19}), 0u);
  bands.CustomiseContextBars = true;
  // Nothing in this context calls for bars 10 and 29, so their presence comes from
  // CustomiseContextBars alone.
  EXPECT_EQ(ComputeShownBars(bands, st, table) & Bits({10, 19, 29}), Bits({10, 19, 29}));
}

TEST_F(ToolBand, AWideBandShowsEveryBarWithHelpAtTheRightEnd) {
  Band->Fill();
  EXPECT_EQ(Band->Width(), 1200);
  EXPECT_FALSE(Band->Scrolling());
  EXPECT_FALSE(Band->ScrollBackButton()->Visible());
  for (int bar : {0, 1, 2, 3, 4, 5, 6, 30}) EXPECT_TRUE(Band->Bar(bar)->Visible()) << bar;
  EXPECT_FALSE(Band->Bar(7)->Visible());
  TCommandBar* help = Band->Bar(tbHelp);
  EXPECT_EQ(help->Left() + help->Width(), 1200);
  // Its buttons moved to the end with it.
  auto controls = help->CommandControls();
  ASSERT_FALSE(controls.empty());
  // The Help bar reaches to the window's end, so its first button must lie in the right half, not
  // at the bar's start.
  EXPECT_GT(controls.front()->Left(), help->Width() / 2);
  // Neighbouring bars share one border line.
  EXPECT_EQ(Band->Bar(1)->Left(), Band->Bar(0)->Left() + Band->Bar(0)->Width() - ToolbarMetrics().B);
  // Each row takes a button and a gap, and one more gap closes the band: two rows give 2S + 3P.
  EXPECT_EQ(Band->Height(), Layout().CommandRows * (ToolbarMetrics().S + ToolbarMetrics().P) + ToolbarMetrics().P);
}

TEST_F(ToolBand, ANarrowWindowScrollsTheBand) {
  Window->SetClientSize(400, 400);
  Band->Fill();
  ASSERT_TRUE(Band->Scrolling());
  EXPECT_TRUE(Band->ScrollBackButton()->Visible());
  EXPECT_FALSE(Band->ScrollBackButton()->Enabled());
  EXPECT_TRUE(Band->ScrollForwardButton()->Enabled());
  EXPECT_TRUE(Band->Bar(0)->Visible());
  EXPECT_FALSE(Band->Bar(tbHelp)->Visible());
  // No shown bar reaches into the forward button.
  for (int bar = 0; bar < ToolbarCount; ++bar) {
    // Bar() can return null for a number the band has no bar for, so the pointer is tested before
    // Visible().
    if (Band->Bar(bar) && Band->Bar(bar)->Visible()) {
      EXPECT_LE(Band->Bar(bar)->Left() + Band->Bar(bar)->Width(), Band->ScrollForwardButton()->Left()) << bar;
    }
  }

  Band->ScrollForwardButton()->Click();
  // One click moves the band on by one whole bar, not by a number of pixels.
  EXPECT_EQ(Band->FirstShownBar(), 1);
  EXPECT_FALSE(Band->Bar(0)->Visible());
  EXPECT_TRUE(Band->ScrollBackButton()->Enabled());
  Band->ScrollBackButton()->Click();
  EXPECT_EQ(Band->FirstShownBar(), 0);

  // Widening the window again ends the scrolling.
  Window->SetClientSize(1200, 400);
  // The bars were already built for 400 pixels, so a rebuild is requested before Fill runs again
  // at the new width.
  Band->RequestRebuild();
  Band->Fill();
  Band->Layout();
  EXPECT_FALSE(Band->Scrolling());
}

TEST_F(ToolBand, AVerticalBandStacksItsBarsAndScrollsWhenTooShort) {
  ToolbarState().BandPosition = bpRight;
  // The argument is the height available to a vertical band. It overrules the window's 400 here:
  // 2000 leaves room for all bars, while 200 further down forces scrolling.
  Band->Fill(2000);
  EXPECT_EQ(Band->Width(), Layout().VerticalBandWidth());
  EXPECT_EQ(Band->Left(), 1200 - Band->Width());
  EXPECT_FALSE(Band->Scrolling());
  TCommandBar* file = Band->Bar(0);
  TCommandBar* edit = Band->Bar(1);
  EXPECT_EQ(file->Width(), Band->Width());
  // Stacked bars share a border line just as neighbours in a row do, now along the vertical axis.
  EXPECT_EQ(edit->Top(), file->Top() + file->Height() - ToolbarMetrics().B);
  // A bar of a band at the right resizes from its start edge.
  EXPECT_TRUE(file->StartEdge);

  Band->RequestRebuild();
  Band->Fill(200);
  EXPECT_TRUE(Band->Scrolling());
  for (int bar = 0; bar < ToolbarCount; ++bar) {
    if (Band->Bar(bar) && Band->Bar(bar)->Visible()) {
      EXPECT_LE(Band->Bar(bar)->Top() + Band->Bar(bar)->Height(), Band->ScrollForwardButton()->Top()) << bar;
    }
  }
}

TEST_F(ToolBand, ANewContextBarIsScrolledIntoView) {
  Window->SetClientSize(400, 400);
  Band->Fill();
  ASSERT_TRUE(Band->Scrolling());
  // Makes sure bar 19 is absent at first, so that its later appearance is due to the new context.
  ASSERT_FALSE(Band->Bar(19)->Visible());
  // The band asks this function for the context instead of keeping a copy from the test, so the
  // next Fill sees the table without a rebuild request.
  SetToolBandContextSource([] {
    TToolBandContext c;
    c.InOneTable = true;
    return c;
  });
  Band->Fill();
  EXPECT_TRUE(Band->Bar(19)->Visible());
  // The narrow band still starts with bar 0, so bringing bar 19 into view has to move the first
  // shown bar forward.
  EXPECT_GT(Band->FirstShownBar(), 0);
}

TEST_F(ToolBand, ABarThatNarrowsPutsTheRestInItsOverflowWindow) {
  // With a single row, bar 0 cannot hold all its commands even in a 1200 pixel window.
  Layout().CommandRows = 1;
  Band->Fill();
  TCommandBar* file = Band->Bar(0);
  ASSERT_NE(file->OverflowBar(), nullptr);
  const size_t total = ToolbarInfo(0).Commands.size();
  const size_t onBar = file->CommandControls().size();
  // Only "fewer" is checked, because controls and list entries do not match one to one: a split
  // button makes two controls and an empty slot none.
  EXPECT_LT(onBar, total);
  EXPECT_FALSE(file->OverflowEmpty());
  // A bar's overflow window never opens in the band's Help bar.
  EXPECT_EQ(Band->Bar(tbHelp)->OverflowBar(), nullptr);
}

TEST_F(ToolBand, NameLabelsCountOnlyAboveOne) {
  TToolBandContext c;
  c.HasActiveDocument = true;
  c.Pictures = 1;
  EXPECT_EQ(ToolbarLabelText(20, c), "Picture");
  c.Pictures = 2;
  EXPECT_EQ(ToolbarLabelText(20, c), "Pictures (2)");
  c.Footnotes = 1;
  c.Endnotes = 3;
  // Bar 24 names two kinds of note, so it gives both counts, even a count of one. The \r starts
  // the label's second line.
  EXPECT_EQ(ToolbarLabelText(24, c), "Footnotes (1) &\rEndnotes (3)");
  c.OutlineList = true;
  EXPECT_EQ(ToolbarLabelText(16, c), "Bulleted\rOutline List");
  // Pictures is still 2 here; without an active document the count is ignored and the plain name
  // returns.
  c.HasActiveDocument = false;
  EXPECT_EQ(ToolbarLabelText(20, c), "Picture");
}

TEST(ToolbarDropDownBoxes, ZoomAndFontSizeTexts) {
  // A refused text gives Value 0 and a Warning; an accepted one gives Warning 0.
  struct TCase {
    const char* Text;
    bool Ok;
    int32_t Value;
    uint16_t Warning;
  };
  // The percent sign and the space before it are optional. 5 and 501 are numbers outside the
  // limits, but 0 counts as no valid number, like letters or an empty box.
  const TCase zoom[] = {{"150 %", true, 150, 0},
                        {"150%", true, 150, 0},
                        {"150", true, 150, 0},
                        {"5", false, 0, txtNumberOutOfRange},
                        {"501", false, 0, txtNumberOutOfRange},
                        {"0", false, 0, txtInvalidNumber},
                        {"abc", false, 0, txtInvalidNumber},
                        {"", false, 0, txtInvalidNumber}};
  for (const TCase& c : zoom) {
    const TBoxInput r = ParseZoomBoxText(c.Text);
    EXPECT_EQ(r.Ok, c.Ok) << c.Text;
    EXPECT_EQ(r.Value, c.Value) << c.Text;
    EXPECT_EQ(r.Warning, c.Warning) << c.Text;
  }
  // The result carries the limit as text along with the out-of-range warning.
  EXPECT_EQ(ParseZoomBoxText("5").Low, "10");
  // Values are in half points, so 10.5 becomes 21, and either a point or a comma may mark the
  // decimals. 1000 is the largest size taken.
  const TCase size[] = {{"10.5", true, 21, 0},
                        {"10,5", true, 21, 0},
                        {"12", true, 24, 0},
                        {"1000", true, 2000, 0},
                        {"1001", false, 0, txtNumberOutOfRange},
                        {"0.5", false, 0, txtNumberOutOfRange},
                        {"0", false, 0, txtInvalidNumber},
                        {"1.2.3", false, 0, txtInvalidNumber}};
  for (const TCase& c : size) {
    const TBoxInput r = ParseFontSizeBoxText(c.Text);
    EXPECT_EQ(r.Ok, c.Ok) << c.Text;
    EXPECT_EQ(r.Value, c.Value) << c.Text;
    EXPECT_EQ(r.Warning, c.Warning) << c.Text;
  }
  EXPECT_EQ(ParseFontSizeBoxText("1001").High, "1000");
}

TEST(ToolbarDropDownBoxes, TallMenusSplitIntoColumns) {
  // At most 12 items a column, fewer when the room is short.
  EXPECT_EQ(ComputeMenuColumns(30, 20, 1000).Columns, 3);
  // 30 items at 12 a column need three columns, and the items are then spread evenly, 10 in each,
  // instead of 12, 12 and 6.
  EXPECT_EQ(ComputeMenuColumns(30, 20, 1000).PerColumn, 10);
  // Room for 100 / 20 = 5 items a column gives 30 / 5 = 6 columns.
  EXPECT_EQ(ComputeMenuColumns(30, 20, 100).Columns, 6);
  EXPECT_EQ(ComputeMenuColumns(5, 20, 1000).Columns, 1);
  // With no room at all a column still takes one item, so five items give five columns.
  EXPECT_EQ(ComputeMenuColumns(5, 20, 0).Columns, 5);
}

TEST(FloatingToolbar, TheBrowseObjectToolbarHasTwoRowsAndKeepsItsPlace) {
  // This test does not use the fixture, so it sets the global metrics its size checks depend on.
  SetToolbarMetrics(true, tbsNormal, 96);
  TFloatingToolbar toolbar(nullptr, 0);
  EXPECT_EQ(toolbar.Caption(), "Select object");
  std::vector<TControl*> controls = toolbar.Bar()->CommandControls();
  ASSERT_EQ(controls.size(), 13u);
  int first = 0;
  // Counts the controls level with the first one; the other 6 of the 13 form the second row.
  for (TControl* c : controls) first += c->Top() == controls.front()->Top();
  EXPECT_EQ(first, 7);
  const TToolbarMetrics& m = ToolbarMetrics();
  EXPECT_EQ(toolbar.ClientWidth(), m.P + 2 + 7 * (m.S + m.P));
  EXPECT_EQ(toolbar.ClientHeight(), 2 * (m.S + m.P) + m.P + 2);
  toolbar.StoredLeft = 300;
  toolbar.StoredTop = 200;
  toolbar.KeepStoredPlace = true;
  // While KeepStoredPlace is set the stored place wins over the one passed in, so the window lands
  // at 300, 200 and not at 10, 10.
  toolbar.SetBounds(10, 10, toolbar.Width(), toolbar.Height());
  EXPECT_EQ(toolbar.Left(), 300);
  EXPECT_EQ(toolbar.Top(), 200);
}

TEST(FullListPreview, TheWindowStaysInTheWorkAreaAndLinesUpWithTheItem) {
  TFullPreviewItem item;
  item.Right = 200;
  item.Bottom = 300;
  item.Offset = 40;  // the item is scrolled 40 pixels
  const TRect work{0, 0, 1000, 700};
  TRect r = PlaceFullPreview(item, TPoint{100, 200}, work);
  // The item's top is 200 - 40 = 160 and its bottom 160 + 300 = 460; a one pixel margin on each
  // side gives 159 and 461. Across, 100 to 300 becomes 99 to 301.
  EXPECT_EQ(r, (TRect{99, 159, 301, 461}));
  // Unmoved, the window would end at 1101 and 861, so it is pushed back to the right and bottom
  // edges.
  r = PlaceFullPreview(item, TPoint{900, 600}, work);
  EXPECT_EQ(r.Right, 1000);
  EXPECT_EQ(r.Bottom, 700);
  // Here the left would be -51 and the top 10 - 40 - 1 = -31; both are brought to 0.
  r = PlaceFullPreview(item, TPoint{-50, 10}, work);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
}

TEST(ToolBandEntryPoints, TheBandLivesInsideTheMainWindowAndGoesWithIt) {
  auto window = std::make_unique<TForm>(nullptr);
  window->SetClientSize(900, 300);
  TCommandBarBand* band = CreateCommandBarBand(*window);
  ASSERT_NE(band, nullptr);
  // A second call for the same window returns the existing band instead of making another.
  EXPECT_EQ(CreateCommandBarBand(*window), band);
  EXPECT_EQ(band->Parent(), window.get());
  band->Fill();
  EXPECT_EQ(band->Width(), 900);
  EXPECT_FALSE(ToolbarStrip().Empty());
  // Destroying the window destroys the band, so the local pointer dangles from here on; only the
  // global accessor, which must now give null, may be asked.
  window.reset();
  EXPECT_EQ(CommandBarBand(), nullptr);
}

}  // namespace commandbarbandtest
