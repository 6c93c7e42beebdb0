// What the pointer over a document window shows and follows: links
// followed on their release, hints, the pointer's shape, list items chosen
// by their labels and the middle button's scrolling.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/editing/fields/FieldOperations.h"
#include "document/files/security/EncryptionManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/SoundService.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/form/ZoomStep.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace pointerfeedbacktest {

namespace {

// RecordOpen is a free function without access to the fixture, so the targets it receives are kept
// at namespace scope. SetUp empties the list before each test, and tests that open more than once
// clear it in between.
std::vector<std::string> g_opened;
void RecordOpen(const std::string& target) { g_opened.push_back(target); }

// Bit of EditOptions.Flags that decides which click follows a hyperlink field: clear, a plain
// click does; set, only Ctrl+click does.
constexpr uint32_t efCtrlClickLinks = 0x8000;

// Fixture that turns paragraph offsets into client points and sends mouse events there, or asks
// the window directly for its hit, cursor or hint. Link openings, tool state and time go through
// hooks and a manual clock, so a test sees what the window asked for without anything really being
// opened or run.
class PointerFeedbackTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    InitCharClasses();
    g_opened.clear();
    SetHyperlinkOpener(&RecordOpen);
    // A plain assignment, so efCtrlClickLinks is off and a test starts with links that a plain
    // click follows.
    EditOptions.Flags = 0x1;
    // This bit lets the pointer hit list labels; the list test clears it at its end to show the
    // label falling back to margin.
    GeneralOptions.FlagsDOn |= 0x400;
  }
  // The hooks may hold lambdas that refer to the fixture or to locals of a finished test. They are
  // removed before the base class tears down, so nothing can call into them from then on.
  void TearDown() override {
    SetHyperlinkOpener(nullptr);
    SetDocWindowCommandQuery({});
    SetDocWindowCommandRunner(nullptr);
    SetDocWindowParamRunner(nullptr);
    SetPickFormatHandler(nullptr);
    TDocWindowTest::TearDown();
  }

  // The point over character offset of a paragraph (its left part), or
  // dx pixels from its line's text start.
  TPoint PointOf(int32_t par, int32_t offset, int32_t dx = 2) {
    TDoc& doc = *Form->Doc();
    int32_t index = 0;
    // Finds the last line that starts at or before the offset. With lines starting at characters 0
    // and 40, offset 39 stays on the first and offset 40 belongs to the second.
    const int32_t lines = DocCore(doc).GetPar(par)->Lines->Count();
    while (index + 1 < lines && DocCore(doc).GetLine(par, index + 1)->FirstChar <= offset) ++index;
    const TLine& line = *DocCore(doc).GetLine(par, index);
    const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
    // XBefore measures within the line, so the line's first character is taken off the offset
    // before scaling by the zoom. The default dx of 2 lands just inside the character; negative
    // values reach the margin, as -8 for the collapse button and -3 for a list label.
    const int32_t x = origin.X + LineXToPixels(line.XBefore(offset - line.FirstChar), DocZoom(doc).Zoom) + dx;
    // Five pixels below the line's top keeps the point inside the line and off its upper edge.
    return Form->DocToClient(TPoint{x, origin.Y + DocView(doc).TwipsToPixelsY(line.Y) + 5});
  }

  // "see {link} and {ref}": a HYPERLINK field over "link" (code given),
  // then a PAGEREF with \h over "ref" naming bookmark "mark" in the second
  // paragraph.
  TDoc& OpenLinks(const std::u16string& linkCode) {
    // Field marks take no character offsets: "link" covers 4 to 7 and "ref" 13 to 15. The tests
    // therefore use offset 5 for the link, 14 for the reference and 1 for plain text.
    TDoc& doc = Open("see {<L:0:88}link{>L} and {<R:0:37}ref{>R}\n{<mark}target{>mark} text\nthird");
    Doc->Field("L").Code = linkCode;
    Doc->Field("R").Code = u"PAGEREF mark \\h";
    Doc->Field("mark").Code = u"mark";
    // The codes and the bookmark's name were written straight into the fields after loading, so
    // the index is rebuilt to take them in.
    DocFields(doc).RebuildFieldIndex();
    return doc;
  }

  // A release point with a negative X, the default, means the press point. ssLeft goes with the
  // press only, since the button is no longer down at the release.
  void Click(TPoint p, TShiftState shift = 0, TPoint release = TPoint{-1, -1}) {
    if (release.X < 0) release = p;
    Form->MouseDown(TMouseButton::mbLeft, shift | ssLeft, p.X, p.Y);
    Form->MouseUp(TMouseButton::mbLeft, shift, release.X, release.Y);
  }

  // The pointer tool the command layer reports as on (0 none).
  void UseTool(uint8_t tool) {
    Tool = tool;
    // The second function reads Tool when it is called and says yes to one id only: with tool 2
    // that is cmdNormalPointer + 2, with 0 none. It captures the fixture, which is why TearDown
    // replaces the query.
    SetDocWindowCommandQuery(
        {[](int32_t) { return true; }, [this](int32_t id) { return Tool && id == cmdNormalPointer + Tool; }});
  }

  // Does the hit test and then the choice by hand, without sending a mouse move, so keys and point
  // can be varied freely.
  int32_t CursorAt(TPoint p, TShiftState shift = 0) {
    TDocHitInfo hit;
    Form->HitTest(p.X, p.Y, hit);
    return Form->ChooseCursor(hit, shift, p);
  }

  std::string HintAt(TPoint p) { return Form->HintTextAt(p.X, p.Y); }

  uint8_t Tool = 0;
  // Time passes only when a test advances it. That decides how clicks are counted: 10 ms after a
  // double click the next press is its third click, after 1000 ms it starts anew.
  TScopedManualClock Clock;
};

TEST_F(PointerFeedbackTest, ALinkIsFollowedOnlyWhenReleasedWhereItWasPressedAndTheKeysMatchTheOption) {
  struct TCase {
    const char* Name;
    bool CtrlOption;
    TShiftState Keys;
    int32_t ReleaseDx;
    bool Followed;
  };
  // The keys matter only when the option is on; with it off, Ctrl neither helps nor hinders. Press
  // and release must be at the same pixel, so a shift of 1 is enough to give the link up.
  const TCase cases[] = {
      {"a plain click follows", false, 0, 0, true},
      {"Ctrl+click follows too", false, ssCtrl, 0, true},
      {"a release one pixel away does not", false, 0, 1, false},
      {"with the option a plain click does not", true, 0, 0, false},
      {"with the option Ctrl+click does", true, ssCtrl, 0, true},
  };
  for (const TCase& c : cases) {
    TDoc& doc = OpenLinks(u"HYPERLINK \"https://example.org/a\"");
    g_opened.clear();
    // Bit 0x1 stays set in both cases, so the cases differ in the link option alone.
    EditOptions.Flags = c.CtrlOption ? 0x1 | efCtrlClickLinks : 0x1;
    const TPoint p = PointOf(0, 5);
    Click(p, c.Keys, TPoint{p.X + c.ReleaseDx, p.Y});
    EXPECT_EQ(g_opened, c.Followed ? std::vector<std::string>{"https://example.org/a"} : std::vector<std::string>{})
        << c.Name;
    // The click leaves no range selected behind it.
    EXPECT_LE(DocSelection(doc).Selection->Count(), 1) << c.Name;
    // Checked for links not followed as well: a press that waits for its release must not leave
    // the window waiting or selecting afterwards.
    EXPECT_EQ(Form->Flags & (dfLinkClickWaits | dfSelecting), 0u) << c.Name;
    Close(Form, Doc);
  }
}

TEST_F(PointerFeedbackTest, PageReferencesGoToTheirBookmarkAndWebAddressesOpenWithCtrl) {
  TDoc& doc = OpenLinks(u"HYPERLINK \"https://example.org/a\"");
  // Offset 14 is inside "ref". The bookmark starts the second paragraph, so the caret must land at
  // paragraph 1, offset 0, and the opener must not be called.
  Click(PointOf(0, 14));
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 0);
  EXPECT_TRUE(g_opened.empty());
  Close(Form, Doc);

  // Here the address is plain text with no field around it. It covers offsets 5 to 21.
  Open("mail www.example.org/x now");
  // Offset 8 is the dot after "www"; a click inside the address opens the whole of it, just as
  // written and with no scheme added.
  Click(PointOf(0, 8), ssCtrl);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], "www.example.org/x");
  EXPECT_FALSE(DocSelection(*Form->Doc()).HasSelection());
  // Without Ctrl a click only places the caret.
  g_opened.clear();
  Click(PointOf(0, 8));
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(PointerFeedbackTest, HintsTellWhereALinkGoesAndWhatANoteSays) {
  struct TCase {
    const char* Name;
    std::u16string Code;
    bool CtrlOption;
    const char* Hint;
  };
  // The order of preference: a screen tip hides the address, and an address takes its bookmark
  // after a "#". A bookmark alone gives the text it covers, or "#" and its name when the document
  // has none of that name.
  const TCase cases[] = {
      {"the address", u"HYPERLINK \"https://example.org/a\"", false, "https://example.org/a"},
      {"address and bookmark", u"HYPERLINK \"https://example.org/a\" \\l \"part\"", false,
       "https://example.org/a#part"},
      {"the screen tip first", u"HYPERLINK \"https://example.org/a\" \\o \"Read & more\"", false, "Read & more"},
      {"a bookmark gives its text", u"HYPERLINK \\l \"mark\"", false, "target"},
      {"an unknown bookmark gives its name", u"HYPERLINK \\l \"gone\"", false, "#gone"},
      {"no address and no bookmark: none", u"HYPERLINK", false, ""},
      {"Ctrl+click asked for", u"HYPERLINK \"https://example.org/a\"", true,
       "https://example.org/a\r\rUse Ctrl+Click to follow hyperlink"},
  };
  for (const TCase& c : cases) {
    OpenLinks(c.Code);
    // Set before the hint is asked for, because the Ctrl+Click sentence is added according to this
    // option.
    EditOptions.Flags = c.CtrlOption ? 0x1 | efCtrlClickLinks : 0x1;
    EXPECT_EQ(HintAt(PointOf(0, 5)), c.Hint) << c.Name;
    Close(Form, Doc);
  }
  // A page reference shows its bookmark's text; plain text shows nothing.
  EditOptions.Flags = 0x1;
  OpenLinks(u"HYPERLINK \"https://example.org/a\"");
  EXPECT_EQ(HintAt(PointOf(0, 14)), "target");
  EXPECT_EQ(HintAt(PointOf(0, 1)), "");
  // No hint with a pointer tool on.
  UseTool(2);
  EXPECT_EQ(HintAt(PointOf(0, 5)), "");
}

TEST_F(PointerFeedbackTest, ANoteReferenceHintIsTheNotesTextCutWhenLong) {
  // Longer than the 1024 characters a hint keeps, so that the cut shows.
  std::string longLine(1100, 'n');
  TDoc& doc = Open("see{<N:3}{noteref}{>N} here{<M:3}{noteref}{>M}\n#footnotes\n{<B:2}first line\nsecond{>B}\n{<C:2}" +
                   longLine + "{>C}");
  // Reference and note body are linked in both directions, which ties N to the two-line note and M
  // to the long one.
  Doc->Field("N").Link = &Doc->Field("B");
  Doc->Field("B").Link = &Doc->Field("N");
  Doc->Field("M").Link = &Doc->Field("C");
  Doc->Field("C").Link = &Doc->Field("M");
  DocFields(doc).RebuildFieldIndex();
  // "see" takes offsets 0 to 2, so the first reference is character 3 and the second, after "
  // here", is character 9. The break between the note's paragraphs comes out as a newline.
  EXPECT_EQ(HintAt(PointOf(0, 3)), "first line\nsecond");
  const std::string cut = HintAt(PointOf(0, 9));
  // 1100 characters are cut to the first 1024 and three dots are added, 1027 in all.
  EXPECT_EQ(cut.size(), 1024u + 3u);
  EXPECT_EQ(cut.substr(1024), "...");
}

TEST_F(PointerFeedbackTest, ThePointersShapeTellsWhatAClickDoes) {
  TDoc& doc = OpenLinks(u"HYPERLINK \"https://example.org/a\"");
  struct TCase {
    const char* Name;
    TPoint Point;
    TShiftState Keys;
    uint32_t EditFlags;
    uint8_t Tool;
    int32_t Cursor;
  };
  // Worked out once, as no case changes the document. The margin point lies 14 pixels left of the
  // second paragraph's text.
  const TPoint text = PointOf(0, 1), link = PointOf(0, 5), margin = PointOf(1, 0, -14);
  // With a tool on, its own shape replaces the usual one both over text (9) and beside the lines
  // (12).
  const TCase cases[] = {
      {"text", text, 0, 0x1, 0, 9},
      {"beside the lines", margin, 0, 0x1, 0, 12},
      {"a link a plain click follows", link, 0, 0x1, 0, 8},
      {"a link with Ctrl when a plain click follows", link, ssCtrl, 0x1, 0, 9},
      {"a link with Ctrl+click asked for", link, ssCtrl, 0x1 | efCtrlClickLinks, 0, 8},
      {"Format Brush over text", text, 0, 0x1, 2, 14},
      {"Highlight beside the lines", margin, 0, 0x1, 4, 24},
      {"Font color over text", text, 0, 0x1, 5, 25},
      {"pick format", text, 0, 0x1, 6, 29},
      {"Easy Hand", text, 0, 0x1, 1, 18},
      {"Magnifying Glass", text, 0, 0x1, 3, 20},
  };
  for (const TCase& c : cases) {
    EditOptions.Flags = c.EditFlags;
    UseTool(c.Tool);
    EXPECT_EQ(CursorAt(c.Point, c.Keys), c.Cursor) << c.Name;
  }
  // The last case left tool 3 on, and its cursor would hide the ones tested next.
  UseTool(0);
  // Over italics the slanted text cursor, when asked for.
  EditOptions.Flags = 0x1;
  Close(Form, Doc);
  Open("plain {i}slanted{/i}");
  // Bit 0x2000 asks for the slanted cursor. "plain " is six characters, so offset 8 is in the
  // italics and offset 1 is not; once the bit is cleared offset 8 gives the upright 9 again.
  GeneralOptions.FlagsDOn |= 0x2000;
  EXPECT_EQ(CursorAt(PointOf(0, 8)), 10);
  EXPECT_EQ(CursorAt(PointOf(0, 1)), 9);
  GeneralOptions.FlagsDOn &= ~0x2000u;
  EXPECT_EQ(CursorAt(PointOf(0, 8)), 9);
  (void)doc;
}

TEST_F(PointerFeedbackTest, ThePickFormatToolTakesTheClickedFormatToThePaletteAndPutsItselfAway) {
  Open("plain {i}slanted{/i}");
  std::vector<int32_t> ran;
  std::vector<TCharFormat> picked;
  // The runner only records the command and does not change Tool, so tool 6 is still reported as
  // on when the right click comes.
  SetDocWindowCommandRunner([&](int32_t id) { ran.push_back(id); });
  SetPickFormatHandler([&](const TCharFormat& f) { picked.push_back(f); });
  UseTool(6);
  // Offset 9 is inside "slanted", so the format handed over must have italic set.
  Click(PointOf(0, 9));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_NE(picked[0][cpItalic], 0);
  EXPECT_EQ(ran, std::vector<int32_t>{700});
  // Nothing was selected or moved by the click.
  EXPECT_FALSE(DocSelection(*Form->Doc()).HasSelection());
  // A right click only puts the tool away.
  const TPoint p = PointOf(0, 2);
  // The press alone is enough: command 700 runs a second time without a release, and no further
  // format is picked.
  Form->MouseDown(TMouseButton::mbRight, ssRight, p.X, p.Y);
  EXPECT_EQ(picked.size(), 1u);
  EXPECT_EQ(ran, (std::vector<int32_t>{700, 700}));
}

TEST_F(PointerFeedbackTest, AHeadingsCollapseButtonShowsUnderThePointerAndFoldsTheHeading) {
  TDoc& doc = Open("[p16=0]Chapter\nbody one\nbody two\n[p16=0]Next");
  // The button is hit 8 pixels left of the heading's text. The body point lends only its Y later,
  // to test the same column beside a body line.
  const TPoint button = PointOf(0, 0, -8), body = PointOf(1, 2);
  TDocHitInfo hit;
  Form->HitTest(button.X, button.Y, hit);
  EXPECT_TRUE(hit.OnCollapseButton);
  EXPECT_EQ(CursorAt(button), 1);
  // The heading under the pointer shows its button; elsewhere none shows.
  Form->MouseMove(0, button.X, button.Y);
  EXPECT_EQ(Form->HoverHeading(), 0);
  // Paragraph 3 has the same mark as the first heading but nothing below it, and the pointer is
  // over its text.
  Form->MouseMove(0, PointOf(3, 1).X, PointOf(3, 1).Y);
  EXPECT_EQ(Form->HoverHeading(), -1);
  // Nor once the pointer has left the window.
  Form->MouseMove(0, button.X, button.Y);
  SimulateMouseLeave(Form);
  EXPECT_EQ(Form->HoverHeading(), -1);
  Click(button);
  // The range holds the two body paragraphs; the heading itself and the next one stay outside it.
  EXPECT_EQ(CollapsedRangesOf(doc), (TCollapsedRanges{{1, 2}}));
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  // Collapsed, the button stays (the way back) and a click expands.
  Form->HitTest(button.X, button.Y, hit);
  EXPECT_TRUE(hit.OnCollapseButton);
  // Enough time for the next click to count as a single one and not as the second half of a double
  // click.
  Clock.Clock.Advance(1000);
  Click(button);
  EXPECT_TRUE(CollapsedRangesOf(doc).empty());
  // Body text has no button; with collapsing off no heading has one.
  Form->HitTest(PointOf(1, 0, -8).X, body.Y, hit);
  EXPECT_FALSE(hit.OnCollapseButton);
  EditOptions.ColH = 2;
  Form->HitTest(button.X, button.Y, hit);
  EXPECT_FALSE(hit.OnCollapseButton);
}

TEST_F(PointerFeedbackTest, TableStripsSelectCellsRowsColumnsAndTheTable) {
  // The paragraphs, counted from 0: "top", A, B, the first row's end, C, D, the second row's end,
  // "end". The sets below use these numbers, so {4, 5} is the second row's cells and 1 to 6 the
  // whole table.
  TDoc& doc = Open("top\nA{cell}\nB{cell}\n{row 0 1200 2400}\nC{cell}\nD{cell}\n{row 0 1200 2400}\nend");
  // A point on a strip of the cell that starts at a paragraph.
  const auto strip = [&](int32_t par, bool column) {
    // Tries the client pixels row by row and takes the first that fits, so the test does not
    // depend on how wide or where the strips are.
    for (int32_t y = 0; y < Form->ClientHeight(); ++y)
      for (int32_t x = 0; x < Form->ClientWidth(); ++x) {
        TDocHitInfo hit;
        Form->HitTest(x, y, hit);
        // The null check must come first: the hit has no cell outside tables, and the cast is then
        // followed.
        if (!hit.Cell || static_cast<TCellBox*>(hit.Cell)->CellRange.Start.Pos.Par != par) continue;
        // Over a border a press would begin a border drag, so such pixels do not count as strip.
        if (hit.BorderKind) continue;
        if (column ? hit.OnColumnStrip && !hit.OnCellStrip : hit.OnCellStrip) return TPoint{x, y};
      }
    ADD_FAILURE() << "no strip for " << par;
    return TPoint{};
  };
  const auto selectedPars = [&] {
    std::set<int32_t> pars;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      // A range may run backwards, its end before its start, hence min and max. Empty ranges add
      // nothing, so a mere caret does not count as a selected paragraph.
      for (int32_t p = std::min(r.Start.Pos.Par, r.End.Pos.Par); p <= std::max(r.Start.Pos.Par, r.End.Pos.Par); ++p)
        if (!(r.Start.Pos == r.End.Pos)) pars.insert(p);
    }
    return pars;
  };
  const TPoint cellD = strip(5, false), columnB = strip(2, true);
  EXPECT_EQ(CursorAt(cellD), 46);
  EXPECT_EQ(CursorAt(columnB), 50);
  Click(cellD);
  EXPECT_EQ(selectedPars(), (std::set<int32_t>{5}));
  // The second click of a double click: the row; a third: the table.
  Form->MouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, cellD.X, cellD.Y);
  Form->MouseUp(TMouseButton::mbLeft, 0, cellD.X, cellD.Y);
  EXPECT_EQ(selectedPars(), (std::set<int32_t>{4, 5}));
  Clock.Clock.Advance(10);
  Click(cellD);
  // The table includes its row ends 3 and 6, while the row selected above gave only its cells, 4
  // and 5.
  EXPECT_EQ(selectedPars(), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
  // The column strip: the column's cells, and a drag over the other
  // column takes both.
  Clock.Clock.Advance(1000);
  Click(columnB);
  EXPECT_EQ(selectedPars(), (std::set<int32_t>{2, 5}));
  Clock.Clock.Advance(1000);
  // The press is on the strip above column B and the pointer then goes to cell A, so the selection
  // must grow by whole columns although the pointer is over a cell.
  Form->MouseDown(TMouseButton::mbLeft, ssLeft, columnB.X, columnB.Y);
  const TPoint a = PointOf(1, 0);
  Form->MouseMove(ssLeft, a.X, a.Y);
  Form->MouseUp(TMouseButton::mbLeft, 0, a.X, a.Y);
  const std::set<int32_t> both = selectedPars();
  // Only the four cells are required and the paragraphs outside the table ruled out; whether the
  // row ends 3 and 6 are included is left open.
  EXPECT_TRUE(both.count(1) && both.count(2) && both.count(4) && both.count(5));
  EXPECT_FALSE(both.count(0) || both.count(7));
}

// A 2x2 table between two paragraphs; the pointer over its cells' strips
// and left of its rows.
class TableStripsTest : public PointerFeedbackTest {
 protected:
  TDoc& OpenTable() {
    return Open("top\nA{cell}\nB{cell}\n{row 0 1200 2400}\nC{cell}\nD{cell}\n{row 0 1200 2400}\nend");
  }
  enum TKind { kCell, kColumn, kRow };
  // A point on a strip whose cell starts at a paragraph.
  TPoint Strip(int32_t par, TKind kind) {
    for (int32_t y = 0; y < Form->ClientHeight(); ++y)
      for (int32_t x = 0; x < Form->ClientWidth(); ++x) {
        TDocHitInfo hit;
        Form->HitTest(x, y, hit);
        // Insertion marks are passed over along with borders, because a click there would act on
        // the mark and not on the strip.
        if (hit.BorderKind || hit.InsertMark.Kind) continue;
        const bool on = kind == kCell     ? hit.OnCellStrip
                        : kind == kColumn ? hit.OnColumnStrip && !hit.OnCellStrip
                                          : hit.OnRowStrip;
        if (!on || !hit.Cell) continue;
        const int32_t first = static_cast<TCellBox*>(hit.Cell)->CellRange.Start.Pos.Par;
        TTextRange row;
        DocTables(*Form->Doc()).GetRowRange(first, row);
        // A row strip fits any paragraph of its row, so 4 and 5 both find the second row. Cell and
        // column strips need the paragraph their cell starts with.
        if (kind == kRow ? row.Start.Pos.Par <= par && par <= row.End.Pos.Par : first == par) return TPoint{x, y};
      }
    // The failure is recorded but the test goes on with point 0, 0, so later failures may only
    // follow from this one.
    ADD_FAILURE() << "no strip for " << par;
    return TPoint{};
  }
  std::set<int32_t> SelectedPars() {
    TDoc& doc = *Form->Doc();
    std::set<int32_t> pars;
    // Without a selection the set is empty, which the test of the last cell taken out relies on.
    if (!DocSelection(doc).HasSelection()) return pars;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      if (r.Start.Pos == r.End.Pos) continue;
      for (int32_t p = std::min(r.Start.Pos.Par, r.End.Pos.Par); p <= std::max(r.Start.Pos.Par, r.End.Pos.Par); ++p)
        pars.insert(p);
    }
    return pars;
  }
};

TEST_F(TableStripsTest, TheRowStripLeftOfARowSelectsTheRowTheTableAndTheStory) {
  TDoc& doc = OpenTable();
  const TPoint rowCD = Strip(5, kRow);
  // Only left of the row: a point in the first cell is the cell's.
  TDocHitInfo hit;
  const TPoint inA = PointOf(1, 0);
  Form->HitTest(inA.X, inA.Y, hit);
  EXPECT_FALSE(hit.OnRowStrip);
  // The same shape as beside ordinary lines.
  EXPECT_EQ(CursorAt(rowCD), 12);
  Click(rowCD);
  EXPECT_EQ(SelectedPars(), (std::set<int32_t>{4, 5}));
  // A drag from the strip up to the first row takes both rows, nothing
  // outside the table.
  Clock.Clock.Advance(1000);
  // The drag begins at the row strip and ends inside cell B, so it goes on taking whole rows, with
  // their row ends, and not cells.
  Form->MouseDown(TMouseButton::mbLeft, ssLeft, rowCD.X, rowCD.Y);
  const TPoint b = PointOf(2, 0);
  Form->MouseMove(ssLeft, b.X, b.Y);
  Form->MouseUp(TMouseButton::mbLeft, 0, b.X, b.Y);
  EXPECT_EQ(SelectedPars(), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
  // Double click: the table; a third click soon after: the whole story.
  Clock.Clock.Advance(1000);
  Click(rowCD);
  Form->MouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, rowCD.X, rowCD.Y);
  Form->MouseUp(TMouseButton::mbLeft, 0, rowCD.X, rowCD.Y);
  EXPECT_EQ(SelectedPars(), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
  Clock.Clock.Advance(10);
  // The chain goes row, table, story: the third click adds "top" (0) and "end" (7) to the table's
  // 1 to 6.
  Click(rowCD);
  EXPECT_EQ(SelectedPars(), (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(Form->Flags & dfSelecting);
  // The same third click on a column strip selects the story too, while a
  // cell strip's third click stays with the table.
  const TPoint columnA = Strip(1, kColumn);
  Clock.Clock.Advance(1000);
  Click(columnA);
  Form->MouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, columnA.X, columnA.Y);
  Form->MouseUp(TMouseButton::mbLeft, 0, columnA.X, columnA.Y);
  Clock.Clock.Advance(10);
  Click(columnA);
  EXPECT_EQ(SelectedPars(), (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  (void)doc;
}

TEST_F(TableStripsTest, CtrlClickOnAStripAddsItsRangeAndASecondOneTakesItOut) {
  struct TStep {
    int32_t Par;
    TKind Kind;
    // The whole selection expected after the step, not just what the step adds.
    std::set<int32_t> After;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  // For example, cell B and then the second row give {2, 4, 5}; a second Ctrl+click on that row
  // leaves {2}. Adding column B to the second row's {4, 5} adds only 2, as cell D (5) is selected
  // already.
  const TCase cases[] = {
      {"two cells, then the first out again", {{1, kCell, {1}}, {5, kCell, {1, 5}}, {1, kCell, {5}}}},
      {"a row added to a cell, then taken out", {{2, kCell, {2}}, {5, kRow, {2, 4, 5}}, {5, kRow, {2}}}},
      {"a column added to a row", {{4, kRow, {4, 5}}, {2, kColumn, {2, 4, 5}}}},
      {"the only selected cell taken out leaves the caret", {{4, kCell, {4}}, {4, kCell, {}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = OpenTable();
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      const TStep& step = c.Steps[i];
      // Keeps two clicks on the same strip apart; close together they would count as a double
      // click and select more.
      Clock.Clock.Advance(1000);
      // The first step is a plain click, the others Ctrl+clicks.
      Click(Strip(step.Par, step.Kind), i == 0 ? 0 : ssCtrl);
      EXPECT_EQ(SelectedPars(), step.After) << "step " << i;
      EXPECT_FALSE(Form->Flags & dfSelecting);
    }
    if (c.Steps.back().After.empty()) {
      EXPECT_FALSE(DocSelection(doc).HasSelection());
      // With nothing left selected the caret must still stand in the table, not outside it.
      EXPECT_TRUE(DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par));
    }
  }
}

TEST_F(PointerFeedbackTest, LeftAndRightButtonsAndMovesFeedTheEntropyPoolTheMiddleButtonDoesNot) {
  Open("some text\nmore");
  const TPoint p = PointOf(0, 2);
  // The pool is shared and its count only runs on, so each case compares the count before and
  // after its own events.
  TEncryptionManager& pool = GetEncryptionManager();
  struct TCase {
    const char* Name;
    std::function<void()> Act;
    uint32_t Added;
  };
  // A left click counts twice, once for the press and once for the release. The right button is
  // tested by its release alone, which counts once.
  const TCase cases[] = {
      {"left press and release", [&] { Click(p); }, 2},
      {"a move", [&] { Form->MouseMove(0, p.X + 1, p.Y); }, 1},
      {"middle press and release",
       [&] {
         Form->MouseDown(TMouseButton::mbMiddle, ssMiddle, p.X, p.Y);
         Form->MouseUp(TMouseButton::mbMiddle, 0, p.X, p.Y);
       },
       0},
      {"right release", [&] { Form->MouseUp(TMouseButton::mbRight, 0, p.X, p.Y); }, 1},
  };
  for (const TCase& c : cases) {
    Clock.Clock.Advance(1000);
    const uint32_t before = pool.EntropyCount();
    c.Act();
    EXPECT_EQ(pool.EntropyCount() - before, c.Added) << c.Name;
  }
}

TEST_F(PointerFeedbackTest, TheMiddleButtonScrollsTowardsThePointerAndItsCursorShowsTheDirection) {
  // The long second paragraph makes the document taller than the 200 pixel window, so there is
  // somewhere to scroll.
  TDoc& doc = Open(std::string(40, 'x') + "\n" + std::string(2000, 'y'), 300, 200);
  const TPoint origin{150, 100};
  Form->MouseDown(TMouseButton::mbMiddle, ssMiddle, origin.X, origin.Y);
  ASSERT_TRUE(Form->Flags & dfMiddleScrolling);
  EXPECT_TRUE(Form->Flags & dfScrollOriginDrawn);
  struct TCase {
    TPoint Offset;
    int32_t Cursor;
  };
  // The page is no wider than the window: the column stays the middle one.
  const TCase cursors[] = {{{0, -40}, 31}, {{0, 0}, 34}, {{0, 40}, 37}, {{-40, 40}, 37}, {{0, 10}, 34}};
  for (const TCase& c : cursors)
    EXPECT_EQ(Form->ChooseCursor(TDocHitInfo{}, 0, TPoint{origin.X + c.Offset.X, origin.Y + c.Offset.Y}), c.Cursor)
        << c.Offset.X << "," << c.Offset.Y;
  // Within 16 pixels of the mark nothing scrolls; farther down, a
  // twentieth of the distance a step.
  const TPoint screen = Form->ClientToScreen(origin);
  SetSimulatedCursorPos(TPoint{screen.X, screen.Y + 10});
  const int32_t top = DocView(doc).ViewOrigin.Y;
  Form->MiddleButtonScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, top);
  SetSimulatedCursorPos(TPoint{screen.X, screen.Y + 100});
  Form->MiddleButtonScrollStep();
  // 100 pixels below the mark, divided by 20, is 5 pixels for one step.
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, top + 5);
  // Upwards it stops at the top.
  SetSimulatedCursorPos(TPoint{screen.X, screen.Y - 400});
  // 400 pixels above the mark is 20 a step; five steps would go up 100, so the origin has to be
  // held at 0.
  for (int i = 0; i < 5; ++i) Form->MiddleButtonScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 0);
  Form->MouseUp(TMouseButton::mbMiddle, 0, origin.X, origin.Y);
  EXPECT_EQ(Form->Flags & (dfMiddleScrolling | dfScrollOriginDrawn), 0u);
  // A step after the release does nothing.
  SetSimulatedCursorPos(TPoint{screen.X, screen.Y + 100});
  Form->MiddleButtonScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 0);
}

TEST_F(PointerFeedbackTest, ListLabelsSelectItemsTheLevelAndTheWholeList) {
  const auto open = [this] {
    // Apple and Plum (1 and 3) are at level 0, Pear and Fig (2 and 4) at level 1. The labels are
    // renumbered after the levels are set, so the layout has them to hit.
    return &Open("intro\nApple\nPear\nPlum\nFig\nend", 500, 400, [](TDoc& d) {
      TAutoList* list = DocLists(d).AddAutoList(NewAutoList());
      DocLists(d).SetParList(1, list, 0);
      DocLists(d).SetParList(2, list, 1);
      DocLists(d).SetParList(3, list, 0);
      DocLists(d).SetParList(4, list, 1);
      DocLists(d).RenumberListLabels();
    });
  };
  const auto selectedPars = [](TDoc& doc) {
    std::set<int32_t> pars;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      // Counting the start paragraph is enough because selected items are ranges of their own; {1,
      // 2, 3, 4} would not come out of one long range.
      if (!(r.Start.Pos == r.End.Pos)) pars.insert(r.Start.Pos.Par);
    }
    return pars;
  };
  TDoc& doc = *open();
  const auto label = [&](int32_t par) { return PointOf(par, 0, -3); };
  TDocHitInfo hit;
  Form->HitTest(label(1).X, label(1).Y, hit);
  ASSERT_TRUE(hit.OnListLabel);
  EXPECT_EQ(CursorAt(label(1)), 42);

  Click(label(1));
  EXPECT_EQ(selectedPars(doc), (std::set<int32_t>{1}));
  // This mode marks a selection made by list labels. It lasts through Ctrl+clicks on labels and
  // ends with the click in the text further down.
  EXPECT_TRUE(DocCore(doc).Mode(mfSelectionKept));
  // Ctrl+click adds an item, and removes it again.
  Clock.Clock.Advance(1000);
  Click(label(3), ssCtrl);
  EXPECT_EQ(selectedPars(doc), (std::set<int32_t>{1, 3}));
  Clock.Clock.Advance(1000);
  Click(label(1), ssCtrl);
  EXPECT_EQ(selectedPars(doc), (std::set<int32_t>{3}));
  // A double click: that level; a third click: the whole list.
  Clock.Clock.Advance(1000);
  Click(label(2));
  Form->MouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, label(2).X, label(2).Y);
  Form->MouseUp(TMouseButton::mbLeft, 0, label(2).X, label(2).Y);
  // Both items of level 1 are taken although Plum, of level 0, stands between them.
  EXPECT_EQ(selectedPars(doc), (std::set<int32_t>{2, 4}));
  Clock.Clock.Advance(10);
  Click(label(2));
  EXPECT_EQ(selectedPars(doc), (std::set<int32_t>{1, 2, 3, 4}));
  // Any other selection ends the list-item selection.
  Clock.Clock.Advance(1000);
  Click(PointOf(0, 2));
  EXPECT_FALSE(DocCore(doc).Mode(mfSelectionKept));
  // Without the option the label is only margin.
  GeneralOptions.FlagsDOn &= ~0x400u;
  Form->HitTest(label(1).X, label(1).Y, hit);
  EXPECT_FALSE(hit.OnListLabel);
}

}  // namespace

namespace {

// Stands in for the sound service and keeps the ids of the sounds asked for, in order.
class TMagnifierSounds : public NullSoundService {
 public:
  void FireSoundEvent(uint32_t id) override { Events.push_back(id); }
  std::vector<uint32_t> Events;
};

}  // namespace

TEST_F(PointerFeedbackTest, TheMagnifierAsksForAZoomStepAtThePointAndPlaysItsSound) {
  Open("one two three\nfour five six");
  struct TRun {
    int32_t Command;
    TZoomStepRecord Record;
  };
  std::vector<TRun> runs;
  SetDocWindowParamRunner([&](int32_t id, const void* value) {
    // The value arrives as an untyped pointer, so the record is copied during the call and no
    // pointer is kept.
    runs.push_back({id, *static_cast<const TZoomStepRecord*>(value)});
  });
  TMagnifierSounds sounds;
  // Declared after the recorder so that it goes first at the end of the test, while the recorder
  // still exists.
  TScopedSeam<TSoundService> seam{SetSoundService, GetSoundService, &sounds};
  UseTool(3);
  struct TCase {
    const char* Name;
    TMouseButton Button;
    TShiftState Keys;
    uint8_t ZoomIn;
    int32_t Step;
    uint32_t Sound;
  };
  // The button chooses the direction and its sound: left zooms in with 10120, right zooms out with
  // 10100. The keys choose the step only: 25 plain, 10 with Ctrl, 100 with Shift.
  const TCase cases[] = {
      {"left button", TMouseButton::mbLeft, 0, 1, 25, 10120},
      {"right button", TMouseButton::mbRight, 0, 0, 25, 10100},
      {"Ctrl", TMouseButton::mbLeft, ssCtrl, 1, 10, 10120},
      {"Shift", TMouseButton::mbRight, ssShift, 0, 100, 10100},
      {"Ctrl wins over Shift", TMouseButton::mbLeft, ssCtrl | ssShift, 1, 10, 10120},
  };
  const TPoint p = PointOf(1, 2);
  // Taken before any click, as the document point that the records must carry.
  const TPoint at = Form->ClientToDoc(p);
  for (const TCase& c : cases) {
    runs.clear();
    sounds.Events.clear();
    Form->MouseDown(c.Button, c.Keys | (c.Button == TMouseButton::mbLeft ? ssLeft : ssRight), p.X, p.Y);
    Form->MouseUp(c.Button, c.Keys, p.X, p.Y);
    ASSERT_EQ(runs.size(), 1u) << c.Name;
    const TZoomStepRecord& r = runs[0].Record;
    EXPECT_EQ(runs[0].Command, cmdZoomStep) << c.Name;
    EXPECT_EQ(r.ZoomIn, c.ZoomIn) << c.Name;
    EXPECT_EQ(r.Step, c.Step) << c.Name;
    // X and Y count from the document area's corner and not from the window's, while DocX and DocY
    // are the same point in document coordinates.
    EXPECT_EQ(r.X, p.X - Form->Areas.Doc.Left) << c.Name;
    EXPECT_EQ(r.Y, p.Y - Form->Areas.Doc.Top) << c.Name;
    EXPECT_EQ(r.DocX, at.X) << c.Name;
    EXPECT_EQ(r.DocY, at.Y) << c.Name;
    EXPECT_EQ(sounds.Events, std::vector<uint32_t>{c.Sound}) << c.Name;
  }
  // The middle of the document area stands in for a missing point.
  runs.clear();
  // kZoomStepNoPage as the X marks the point as missing; the Y of 0 is then ignored too, since
  // half the height is expected.
  Form->ZoomAtPoint(kZoomStepNoPage, 0, true, 0);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Record.X, Form->Areas.DocWidth / 2);
  EXPECT_EQ(runs[0].Record.Y, Form->Areas.DocHeight / 2);
}

}  // namespace pointerfeedbacktest
