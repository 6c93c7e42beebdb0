/*
 * Drives the ruler controls of a real document window with simulated mouse input and checks what
 * they hit, show, write to the document and send to the command layer. The fixture opens a
 * document, lays the window out and refreshes the rulers, which fills the snapshot and the areas
 * from which the tests compute their mouse points. A drag then ends as an edit of the document,
 * read back from its formats and its undo list. After a change to the document, caret or zoom,
 * UpdateRulers has to run before new points or hit codes are read. The unit reader, the ruler
 * services and the current tab kind are shared beyond one ruler, so the fixture sets or resets
 * them around each test.
 */
#include "ui/docwindow/rulers/Ruler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Tabs.h"
#include "document/model/text/Paragraph.h"
#include "document/layout/paint/BoxPainter.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/rulers/RulerServices.h"
#include "ui/docwindow/split/SplitView.h"

namespace {

// What the rulers asked of the command layer.
class TRecordingServices : public TRulerServices {
 public:
  // Keeps only which ruler asked, true for the vertical one; the point is dropped, so menu
  // positions are not covered here.
  void ShowMenu(bool vertical, TPoint) override { Menus.push_back(vertical); }
  void RunCommand(int32_t command) override { Commands.push_back(command); }
  // A value command goes into both lists, a plain one only into Commands. The two lists therefore
  // don't line up by index: four commands of which one has a value leave four entries and one.
  void RunValueCommand(int32_t command, int32_t value) override {
    Commands.push_back(command);
    Values.push_back(value);
  }
  std::vector<bool> Menus;
  std::vector<int32_t> Commands, Values;
};

// Holds the helpers that turn twips into ruler pixels and read results back from the document.
// Coordinates passed to the simulated mouse are those of the ruler itself, not of the window.
class RulerTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // The whole set is copied before its entries are changed, so TearDown can put back whatever
    // was there.
    Saved = GetOptionsHolder()->NormalBars;
    GetOptionsHolder()->NormalBars[0] = GetOptionsHolder()->NormalBars[1] = 1;
    // A fixed unit keeps the snapping grid and the measurements in hint texts predictable. In
    // inches the grid is 90 twips, which is why most positions below are multiples of 90.
    RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
    SetRulerServices(&Services);
  }
  void TearDown() override {
    // Services is a member of the fixture, so the rulers must let go of its address before the
    // fixture is destroyed.
    SetRulerServices(nullptr);
    RegisterMeasurementUnitReader(nullptr);
    GetOptionsHolder()->NormalBars = Saved;
    // The tab kind outlives the ruler that changed it; left at taRight it would change the stops
    // that a later test adds.
    TRuler::CurrentTabKind() = taLeft;
    TDocWindowTest::TearDown();
  }
  // A document in a window with both rulers, refreshed.
  TDoc& OpenWithRulers(const std::string& description, const std::function<void(TDoc&)>& prepare = nullptr) {
    TDoc& doc = Open(description, 500, 400, prepare);
    // Relayout comes first because it shows or hides the rulers and sizes them; UpdateRulers then
    // fills them from the document.
    Form->Relayout();
    Form->UpdateRulers();
    return doc;
  }
  TRuler& H() { return *Form->Rulers.Horz; }
  // Converts through the view of the fixture's current document, so the same twips give other
  // pixels once the zoom changes.
  int32_t Px(int32_t twips) { return DocView(Doc->Doc()).TwipsToPixelsX(twips); }
  TRuler& V() { return *Form->Rulers.Vert; }
  // The middle of the band is where margins, tab stops and column gaps are grabbed; the indent
  // markers sit at its upper and lower edges.
  int32_t MidY() { return (H().PageArea.Top + H().PageArea.Bottom) / 2; }
  // UndoIndex is the position of the newest step in UndoList, so one more makes it a count. Tests
  // compare it before and after an action instead of relying on an absolute number.
  int32_t Undos(TDoc& doc) { return DocUndo(doc).UndoIndex + 1; }
  int32_t LeftIndent(TDoc& doc, int par) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppLeftIndent); }
  // The paragraph stores only an index into the tab manager, and an undefined one falls back to
  // table 0. An edit can give the paragraph another index, so call this again after a change
  // instead of keeping the reference.
  const TTabTable& Tabs(TDoc& doc, int par) {
    const int32_t index = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppTabTable);
    return GetTabManager().Get(index == UndefinedProp ? 0 : index);
  }
  // A drag with the left button from a point through the others.
  void Drag(TRuler& r, TPoint from, const std::vector<TPoint>& path) {
    // The path needs at least one point, because the button is released at its last one. The
    // rulers are not refreshed afterwards; a test that goes on to read positions does that itself.
    SimulateMouseDown(&r, TMouseButton::mbLeft, from.X, from.Y);
    for (const TPoint& p : path) SimulateMouseMove(&r, p.X, p.Y, ssLeft);
    SimulateMouseUp(&r, TMouseButton::mbLeft, path.back().X, path.back().Y);
  }

  TBarSet Saved{};
  TRecordingServices Services;
};

TEST_F(RulerTest, TheRulersInsetTheDocumentAreaAndOnlyPrintLayoutHasTheVerticalOne) {
  TDoc& doc = OpenWithRulers("Hello");
  EXPECT_TRUE(H().Visible());
  EXPECT_TRUE(V().Visible());
  EXPECT_EQ(Form->Areas.Doc.Top, TRuler::Thickness(false));
  EXPECT_EQ(Form->Areas.Doc.Left, TRuler::Thickness(true));
  EXPECT_EQ(V().Top(), H().Height());
  // The text area lies over the page's text on the screen.
  const TPoint textLeft =
      Form->DocToClient(TPoint{DocView(doc).GetPageScreenRect(0)->Left + DocView(doc).TwipsToPixelsX(300), 0});
  EXPECT_EQ(H().Left() + H().TextArea.Left, textLeft.X);
  // Draft view keeps the horizontal ruler and drops the vertical one, so the document area moves
  // back to the left edge. The wrapped draft view below drops both, which frees the top as well.
  DocView(doc).SetViewMode(vmDraft);
  Form->Relayout();
  EXPECT_TRUE(H().Visible());
  EXPECT_FALSE(V().Visible());
  EXPECT_EQ(Form->Areas.Doc.Left, 0);
  DocView(doc).SetViewMode(vmDraftWrapped);
  Form->Relayout();
  EXPECT_FALSE(H().Visible());
  EXPECT_EQ(Form->Areas.Doc.Top, 0);
}

TEST_F(RulerTest, HitCodesNameEachElementOfTheHorizontalRuler) {
  OpenWithRulers("Hello");
  // This click adds the tab stop that the table below looks for at 1200 twips; the refresh makes
  // it part of what the hit test sees.
  SimulateClick(&H(), H().TextArea.Left + Px(1200), MidY());
  Form->UpdateRulers();
  const TRect& t = H().TextArea;
  const TRect& p = H().PageArea;
  struct TCase {
    const char* Name;
    TPoint At;
    uint8_t Code;
  };
  // Several of these places overlap, so the table also pins down which element wins: two pixels
  // left of the text counts as the margin boundary, not the margin area, and a marker wins over
  // the boundary beneath it.
  const TCase cases[] = {
      {"tab switch", {2, 2}, reTabSwitch},
      {"left margin area", {p.Left + 2, MidY()}, reLeftMarginArea},
      {"left margin boundary", {t.Left - 2, MidY()}, reLeftMargin},
      {"text area", {t.Left + 40, MidY()}, reTextArea},
      {"right margin boundary", {t.Right + 1, MidY()}, reRightMargin},
      {"right margin area", {p.Right - 2, MidY()}, reRightMarginArea},
      {"first-line marker", {t.Left, p.Top}, reFirstLine},
      {"hanging marker", {t.Left, p.Bottom - 2}, reHanging},
      {"left box", {t.Left + 1, p.Bottom + 2}, reLeftBox},
      {"right marker", {t.Right, p.Bottom - 2}, reRightIndent},
      {"tab stop", {t.Left + Px(1200) + 1, MidY()}, reTabStop},
      {"tab area above the band", {t.Left + 40, 1}, reTabArea},
  };
  for (const TCase& c : cases) EXPECT_EQ(H().HitTest(c.At.X, c.At.Y).Code, c.Code) << c.Name;
  // A boundary taken 2 pixels off gives the offset to keep.
  EXPECT_EQ(H().HitTest(t.Left - 2, MidY()).Grab, -2);
}

TEST_F(RulerTest, DraftViewHasNoMarginsToDragAndARowEndNoMarkers) {
  // The two cells are paragraphs 0 and 1, the row end is paragraph 2 and the text after the table
  // is paragraph 3. The cell boundaries lie at 0, 1000 and 2000 twips.
  TDoc& doc = OpenWithRulers("a{cell}\nb{cell}\n{row 0 1000 2000}\nafter");
  // At the row end: cell boundaries, no indent markers, no new tab stops.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(2, 0), 0, 0}, 4);
  Form->UpdateRulers();
  ASSERT_TRUE(H().Snapshot.AtRowEnd);
  EXPECT_NE(H().HitTest(H().TextArea.Left + 1, H().PageArea.Bottom + 2).Code, reLeftBox);
  EXPECT_EQ(H().HitTest(H().TextArea.Left + Px(1000), MidY()).Code, reCellBoundary);
  // In the second cell the markers sit at the cell's content.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 0), 0, 0}, 4);
  Form->UpdateRulers();
  EXPECT_GT(H().Snapshot.CellLeft, 1000 - 1);
  EXPECT_EQ(H().HitTest(H().TextArea.Left + Px(H().Snapshot.CellLeft), H().PageArea.Bottom + 2).Code, reLeftBox);
  DocSelection(doc).SetCaret(TCaretPos{MakePos(3, 0), 0, 0}, 4);
  DocView(doc).SetViewMode(vmDraft);
  Form->Relayout();
  Form->UpdateRulers();
  // In print layout these three places give the left margin, the right margin and the left margin
  // area.
  for (const int32_t x : {H().TextArea.Left - 2, H().TextArea.Right + 1, H().PageArea.Left + 1})
    EXPECT_EQ(H().HitTest(x, MidY()).Code, reNone) << x;
}

TEST_F(RulerTest, AMarginGrabbedOffItsBoundaryFollowsTheMouseAndIsOneUndoStep) {
  // At 25 % a pixel is 60 twips, a point-unit grid step.
  RegisterMeasurementUnitReader([]() -> uint8_t { return muPoints; });
  TDoc& doc = OpenWithRulers("Hello");
  DocView(doc).SetZoom(25);
  Form->UpdateRulers();
  // Grabbed two pixels left of the boundary on purpose: if that offset were not kept, the margin
  // would jump by 120 twips at this zoom.
  const int32_t x = H().TextArea.Left - 2, y = MidY();
  const int32_t undos = Undos(doc);
  Drag(H(), {x, y}, {{x + 5, y}, {x + 10, y}});
  TSection& section = *DocSections(doc).GetSectionOfPar(0);
  // Ten pixels of movement, whatever the two pixels of the grab.
  EXPECT_EQ(section.PageParams.LeftMargin, 300 + 600);
  EXPECT_EQ(Undos(doc), undos + 1);
  // The undo also matters for the next drag, whose limit depends on the left margin: 3000 - 300 -
  // 180 = 2520 twips, where a left margin still at 900 would give 1920.
  DocUndo(doc).Undo();
  EXPECT_EQ(section.PageParams.LeftMargin, 300);
  Form->UpdateRulers();
  // The right margin never leaves less than 180 twips of text.
  const int32_t r = H().TextArea.Right + 1;
  Drag(H(), {r, y}, {{r - 200, y}});
  EXPECT_EQ(section.PageParams.RightMargin, 3000 - 300 - 180);
}

TEST_F(RulerTest, MirrorMarginsOnTheSecondPageDragTheStoredRightMargin) {
  std::string text;
  // Twelve short lines are meant to overflow the small test page; the assertion on the page count
  // below guards that assumption.
  for (int i = 0; i < 12; ++i) text += (i ? "\n" : "") + std::string("line");
  TDoc& doc = OpenWithRulers(text, [](TDoc& d) {
    TPageParams& p = DocSections(d).GetSectionOfPar(0)->PageParams;
    p.MirrorMargins = 1;
    p.RightMargin = 600;
    // TextWidth is stored beside the values it derives from, so it has to be recomputed by hand
    // when a margin is written directly.
    p.TextWidth = p.PageWidth - p.LeftMargin - p.RightMargin;
  });
  ASSERT_GE(GetPageCount(doc), 2);
  DocSelection(doc).SetCaret(TCaretPos{MakePos(11, 0), 1, 0}, 4);
  // The ruler follows the page of the caret, and this page decides whether the margins are
  // swapped.
  DocSelection(doc).Caret.Page = 1;
  Form->UpdateRulers();
  ASSERT_EQ(H().Snapshot.Caret.Page, 1);
  // On page index 1 the outside margin is at the left: 600 twips.
  EXPECT_EQ(H().Snapshot.Page.LeftMargin, 600);
  TRect bound{};
  EXPECT_EQ(H().HintAt(H().PageArea.Left + 2, MidY(), bound), "Page outside margin (" + FormatMeasurement(600) + ")");
  const int32_t x = H().TextArea.Left - 1, y = MidY();
  // The left boundary of this page stands for the stored right margin, so moving it right by 480
  // twips turns 600 into 1080 in RightMargin, while LeftMargin keeps its 300.
  Drag(H(), {x, y}, {{x + Px(480), y}});
  const TPageParams& p = DocSections(doc).GetSectionOfPar(0)->PageParams;
  EXPECT_EQ(p.RightMargin, 1080);
  EXPECT_EQ(p.LeftMargin, 300);
}

TEST_F(RulerTest, IndentMarkersDragTheFirstParagraphsValuesOntoTheWholeSelection) {
  TDoc& doc = OpenWithRulers("[left=360]one\n[left=720]two\nthree");
  // Selects from the first paragraph into the second; the third stays outside and must keep its
  // indent of 0.
  DocSelection(doc).SetSelection(0, 0, 1, 2, 0);
  Form->UpdateRulers();
  // Mixed left indents: the markers show the first paragraph's.
  const int32_t box = H().TextArea.Left + Px(360);
  ASSERT_EQ(H().HitTest(box, H().PageArea.Bottom + 2).Code, reLeftBox);
  TRect bound{};
  EXPECT_EQ(
      H().HintAt(box, H().PageArea.Bottom + 2, bound),
      "Left indent (" + FormatMeasurement(360) + ") (selected paragraphs have not the same value of left indent each)");
  const int32_t undos = Undos(doc);
  // The new value is 360 + 720 = 1080 for both paragraphs. It is set, not added: adding the
  // movement to each would have left the second at 1440.
  Drag(H(), {box, H().PageArea.Bottom + 2}, {{box + Px(720), H().PageArea.Bottom + 2}});
  EXPECT_EQ(LeftIndent(doc, 0), 1080);
  EXPECT_EQ(LeftIndent(doc, 1), 1080);
  EXPECT_EQ(LeftIndent(doc, 2), 0);
  ASSERT_EQ(Undos(doc), undos + 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->Name(),
               "format paragraph");
}

// Inside a table the indents reach at most across the cell's content: a
// marker dragged past the cell stops at its far side, not the column's.
TEST_F(RulerTest, InATableCellTheIndentMarkersStopAtTheCellNotTheColumn) {
  struct TCase {
    const char* Name;
    int32_t Par;  // the caret's cell
    uint8_t Marker;
  };
  for (const TCase& c : {TCase{"left box, first cell", 0, imLeftBox}, TCase{"left box, second cell", 1, imLeftBox},
                         TCase{"right marker, first cell", 0, imRight}}) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = OpenWithRulers("a{cell}\nb{cell}\n{row 0 2000 4000}\nafter");
    DocSelection(doc).SetCaret(TCaretPos{MakePos(c.Par, 0), 0, 0}, 4);
    Form->UpdateRulers();
    const TRulerSnapshot& s = H().Snapshot;
    // CellLeft and CellRight are distances from the two sides of the text column, so what remains
    // between them is the width of the cell's content.
    const int32_t content = s.Page.TextWidth - s.CellLeft - s.CellRight;
    ASSERT_GT(content, 0);
    ASSERT_LE(content, 2000);
    const int32_t y = H().PageArea.Bottom + (c.Marker == imLeftBox ? 2 : -2);
    // The left box starts at the left side of the cell's content and the right marker at its right
    // side, since both indents are still 0.
    const int32_t from = c.Marker == imLeftBox ? H().TextArea.Left + Px(s.CellLeft)
                                               : H().TextArea.Left + Px(s.Page.TextWidth - s.CellRight);
    ASSERT_EQ(H().HitTest(from, y).Code, c.Marker == imLeftBox ? reLeftBox : reRightIndent);
    // Far past the cell's other side, towards the page's edge.
    const int32_t to = c.Marker == imLeftBox ? from + Px(3000) : H().TextArea.Left + Px(s.CellLeft) - Px(100);
    // The target must stay on the ruler, as a pointer beyond its end would also start the sideways
    // scroll.
    ASSERT_GT(to, 0);
    ASSERT_LT(to, H().Width());
    Drag(H(), {from, y}, {{(from + to) / 2, y}, {to, y}});
    if (c.Marker == imLeftBox) {
      // An indent counts from its own side of the cell, so in either direction the limit is the
      // full content width.
      EXPECT_EQ(LeftIndent(doc, c.Par), content);
    } else {
      EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(c.Par)->Format, ppRightIndent), content);
    }
    // Each case opens a new document in the fixture's window, so the previous one is closed first.
    Close(Form, Doc);
  }
}

TEST_F(RulerTest, AMarkerReleasedWhereItWasOrACancelledDragLeavesNoTrace) {
  TDoc& doc = OpenWithRulers("one");
  const int32_t x = H().TextArea.Left + 1, y = H().PageArea.Bottom + 2;
  const int32_t undos = Undos(doc);
  // One pixel is too little to leave the start value, so the release finds nothing to change and
  // adds no undo step.
  Drag(H(), {x, y}, {{x + 1, y}});
  EXPECT_EQ(Undos(doc), undos);
  // A drag cancelled by the window puts the ruler back as the document is.
  SimulateMouseDown(&H(), TMouseButton::mbLeft, x, y);
  SimulateMouseMove(&H(), x + 40, y, ssLeft);
  // During the drag the new indent exists only in the ruler's IndentValue; the document gets it
  // when the button is released.
  EXPECT_GT(H().IndentValue.Left, 0);
  EXPECT_GE(H().FeedbackPos, 0);
  // Layout and background work wait while a ruler drags.
  EXPECT_TRUE(DocState(doc).IsWindowBusy());
  Form->CancelMode();
  EXPECT_FALSE(DocState(doc).IsWindowBusy());
  EXPECT_FALSE(H().Dragging());
  EXPECT_EQ(H().FeedbackPos, -1);
  // The button still comes up after a cancel, and this late release must not apply the value that
  // was dropped.
  SimulateMouseUp(&H(), TMouseButton::mbLeft, x + 40, y);
  EXPECT_EQ(LeftIndent(doc, 0), 0);
  EXPECT_EQ(Undos(doc), undos);
  EXPECT_EQ(H().HitTest(x, y).Code, reLeftBox);
  // An update from an unchanged document renders nothing.
  const int32_t renders = H().RenderCount;
  Form->UpdateRulers();
  Form->UpdateRulers();
  EXPECT_EQ(H().RenderCount, renders);
}

TEST_F(RulerTest, TabStopsAreAddedMovedAndRemovedAndTheFiftyFirstIsRefused) {
  TDoc& doc = OpenWithRulers("one");
  const int32_t y = MidY();
  // Set before the click, because a new stop takes the kind that is current at that moment.
  TRuler::CurrentTabKind() = taRight;
  SimulateClick(&H(), H().TextArea.Left + Px(720), y);
  ASSERT_EQ(Tabs(doc, 0).Count(), 1);
  EXPECT_EQ(TabStopPos(Tabs(doc, 0).Stop(0)), 720);
  EXPECT_EQ(TabStopAlign(Tabs(doc, 0).Stop(0)), taRight);
  Form->UpdateRulers();
  // Moved: one undo step; dragged off the ruler: removed.
  const int32_t at = H().TextArea.Left + Px(720);
  const int32_t undos = Undos(doc);
  // Only the position changes, from 720 to 1440; the stop keeps its right alignment. The removal
  // below needs a drag too, ending 60 pixels lower and so off the ruler.
  Drag(H(), {at, y}, {{at + Px(720), y}});
  ASSERT_EQ(Tabs(doc, 0).Count(), 1);
  EXPECT_EQ(TabStopPos(Tabs(doc, 0).Stop(0)), 1440);
  EXPECT_EQ(TabStopAlign(Tabs(doc, 0).Stop(0)), taRight);
  EXPECT_EQ(Undos(doc), undos + 1);
  Form->UpdateRulers();
  const int32_t moved = H().TextArea.Left + Px(1440);
  Drag(H(), {moved, y}, {{moved, y + 60}});
  EXPECT_EQ(Tabs(doc, 0).Count(), 0);
  // A paragraph of 50 stops takes no more from a click.
  TTabTable full;
  // The stops lie 30 twips apart and end at 50 * 30 = 1500, so the click at 2000 below hits a free
  // place and is refused for the count alone.
  for (int i = 1; i <= MaxTabStops; ++i) AddTabStop(full, i * 30, taLeft, tlNone);
  TFormatTabsRequest request{DocFormats(doc).DefaultTabInterval, GetTabManager().Intern(full)};
  DocState(doc).DoDataOperation(ocFormatTabs, &request);
  Form->UpdateRulers();
  // The scripted answer has to be in place before the click, which brings up the message box.
  TMessageBoxScript::Instance().Begin({1});
  SimulateClick(&H(), H().TextArea.Left + Px(2000), y);
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Too many tab stops.");
  EXPECT_EQ(Tabs(doc, 0).Count(), MaxTabStops);
}

TEST_F(RulerTest, HoveringTheTextAreaPreviewsTheNewStopAndADragPastTheEndScrollsSideways) {
  OpenWithRulers("one");
  // One pixel beside 720 twips, so the preview and the hint are seen to show the snapped position,
  // not the raw one.
  const int32_t x = H().TextArea.Left + Px(720) + 1;
  SimulateMouseMove(&H(), x, MidY());
  EXPECT_EQ(H().PreviewTab, 720);
  TRect bound{};
  EXPECT_EQ(H().HintAt(x, MidY(), bound), "Add new tab position: " + FormatMeasurement(720));
  SimulateMouseLeave(&H());
  EXPECT_EQ(H().PreviewTab, -1);
  // A margin dragged past the ruler's right end: the document scrolls
  // sideways only, and stops when the pointer comes back.
  const int32_t r = H().TextArea.Right + 1;
  SimulateMouseDown(&H(), TMouseButton::mbLeft, r, MidY());
  SimulateMouseMove(&H(), H().Width() + 30, MidY(), ssLeft);
  EXPECT_TRUE(Form->AutoScroll().Running);
  // The point passed to the scroller is kept more than 20 pixels away from the upper and lower
  // edges of the document area, so that it scrolls only sideways.
  EXPECT_GT(Form->AutoScroll().Point.Y, Form->Areas.Doc.Top + 20);
  EXPECT_LT(Form->AutoScroll().Point.Y, Form->Areas.Doc.Bottom - 20);
  SimulateMouseMove(&H(), r, MidY(), ssLeft);
  EXPECT_FALSE(Form->AutoScroll().Running);
  // The drag is still open here, and cancelling ends it without writing a margin.
  Form->CancelMode();
}

TEST_F(RulerTest, TheTabSwitchCyclesThroughTheFiveKindsOnEveryRuler) {
  OpenWithRulers("one");
  OpenInto("two", 500, 400, Doc2, Form2);
  Form2->Relayout();
  Form2->UpdateRulers();
  const int32_t before = Form2->Rulers.Horz->RenderCount;
  // The cycle starts from taLeft, so the fifth click has to come back to it.
  for (uint8_t expected : {taCenter, taRight, taDecimal, taBar, taLeft}) {
    SimulateClick(&H(), 2, 2);
    EXPECT_EQ(TRuler::CurrentTabKind(), expected);
  }
  // The tab kind is shared, so the ruler of the second window renders once for each of the five
  // clicks made on the first.
  EXPECT_EQ(Form2->Rulers.Horz->RenderCount, before + 5);
}

TEST_F(RulerTest, ColumnGapsTradeWidthAndApplyAsOneSectionFormat) {
  TDoc& doc = OpenWithRulers("one", [](TDoc& d) {
    TSectionProps& p = DocSections(d).GetSectionOfPar(0)->Props;
    p.ColumnCount = 2;
    // With equal widths off, the columns take their own widths and spacing from the entries below.
    p.EqualWidth = 0;
    p.Columns[0].Width = 1000;
    p.Columns[0].Spacing = 400;
    p.Columns[1].Width = 1000;
  });
  Form->UpdateRulers();
  const TRect& t = H().TextArea;
  // The gap runs from 1000 to 1400 twips, so its centre is at 1000 + 400 / 2 = 1200.
  const int32_t centre = t.Left + Px(1200);
  ASSERT_EQ(H().HitTest(centre, MidY()).Code, reGapCentre);
  EXPECT_EQ(H().HitTest(t.Left + Px(1000), MidY()).Code, reGapLeftEdge);
  EXPECT_EQ(H().HitTest(t.Left + Px(1400), MidY()).Code, reGapRightEdge);
  const int32_t undos = Undos(doc);
  // Far left: the first column stops at 720 twips, the sum stays.
  Drag(H(), {centre, MidY()}, {{centre - 200, MidY()}});
  const TSectionProps& p = DocSections(doc).GetSectionOfPar(0)->Props;
  EXPECT_EQ(p.Columns[0].Width, 720);
  EXPECT_EQ(p.Columns[1].Width, 1280);
  EXPECT_EQ(Undos(doc), undos + 1);
  // Back to two columns of 1000, so the centre computed above is valid again for the second drag.
  DocUndo(doc).Undo();
  Form->UpdateRulers();
  // Right: the second column stops at 720 twips.
  Drag(H(), {centre, MidY()}, {{centre + Px(360), MidY()}});
  // Moving by 360 would give 1360 and 640; the second column stops at 720, which leaves 2000 - 720
  // = 1280 for the first.
  EXPECT_EQ(p.Columns[0].Width, 1280);
  EXPECT_EQ(p.Columns[1].Width, 720);
  EXPECT_EQ(p.Columns[0].Spacing, 400);
  ASSERT_EQ(Undos(doc), undos + 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->Name(),
               "format sections");
}

TEST_F(RulerTest, TheVerticalRulerDragsTheTopMarginAndShowsNothingWithoutWhiteSpace) {
  TDoc& doc = OpenWithRulers("one");
  const int32_t x = V().Width() / 2, y = V().TextArea.Top - 1;
  ASSERT_EQ(V().HitTest(x, y).Code, reTopMargin);
  TRect bound{};
  EXPECT_EQ(V().HintAt(x, V().TopMarginArea.Top + 2, bound), "Top margin (" + FormatMeasurement(300) + ")");
  // The top margin starts at 300 twips, so 420 more makes 720.
  Drag(V(), {x, y}, {{x, y + Px(420)}});
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(0)->PageParams.TopMargin, 720);
  ViewOptions.Flags |= vfHideWhiteSpace;
  Form->UpdateRulers();
  EXPECT_EQ(V().HitTest(x, V().PageArea.Top + 2).Code, reNone);
}

TEST_F(RulerTest, ReadOnlyDocumentsTakeNothingFromTheRuler) {
  TDoc& doc = OpenWithRulers("one");
  DocCore(doc).SetMode(mfReadOnly, true);
  // One answer for each attempt: the click for a tab stop, the drag of the left box and the double
  // click. A drag is refused once, not again for its moves.
  TMessageBoxScript::Instance().Begin({1, 1, 1});
  const int32_t undos = Undos(doc);
  SimulateClick(&H(), H().TextArea.Left + Px(720), MidY());
  const int32_t x = H().TextArea.Left + 1, y = H().PageArea.Bottom + 2;
  Drag(H(), {x, y}, {{x + 40, y}});
  SimulateDblClick(&H(), H().PageArea.Left + 2, MidY());
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 3u);
  EXPECT_EQ(Undos(doc), undos);
  EXPECT_EQ(LeftIndent(doc, 0), 0);
  // The double click is refused before a dialog command is sent.
  EXPECT_TRUE(Services.Commands.empty());
  EXPECT_FALSE(H().Dragging());
}

TEST_F(RulerTest, DoubleClicksOpenTheDialogOfTheElementAndARightClickTheMenu) {
  OpenWithRulers("one");
  SimulateClick(&H(), H().TextArea.Left + Px(720), MidY());
  Form->UpdateRulers();
  // Clears both lists so that they hold only what the double clicks below send.
  Services.Commands.clear();
  Services.Values.clear();
  const TRect& t = H().TextArea;
  SimulateDblClick(&H(), t.Left, H().PageArea.Top);                // first-line marker
  SimulateDblClick(&H(), t.Left + Px(720) + 1, MidY());            // the tab stop
  SimulateDblClick(&H(), H().PageArea.Left + 2, MidY());           // left margin area
  SimulateDblClick(&V(), V().Width() / 2, V().TextArea.Top + 20);  // vertical text area
  // Same order as the clicks: the marker, the tab stop, then two areas that share command 260.
  // Only the tab stop sends a value, its position of 720 twips.
  EXPECT_EQ(Services.Commands, (std::vector<int32_t>{9000, 209100, 260, 260}));
  EXPECT_EQ(Services.Values, (std::vector<int32_t>{720}));
  // Pressing the right button is enough to ask for the menu, with no release needed.
  SimulateMouseDown(&V(), TMouseButton::mbRight, 5, 40);
  SimulateMouseDown(&H(), TMouseButton::mbRight, 40, 5);
  EXPECT_EQ(Services.Menus, (std::vector<bool>{true, false}));
}

}  // namespace

namespace {

TEST_F(RulerTest, TheInactivePaneOfASplitWindowShowsItsOwnRulers) {
  TDoc& doc = OpenWithRulers("one");
  ToggleSplitView(doc);
  Form->UpdateRulers();
  // This bitmap is addressed in window coordinates, so the pane's corner is added, while the
  // ruler's own image starts at 0.
  const TBitmap& picture = *Form->Split().Bitmap;
  const TRect& pane = Form->Areas.InactivePane;
  // One pane above the other, both at the same sideways scroll: the
  // inactive pane's ruler shows what the active one does, at its own top.
  ASSERT_EQ(pane.Left, Form->Areas.ActivePane.Left);
  const int32_t x = H().TextArea.Left + 30;
  // The three heights lie above, inside and below the band. The mask leaves out the top byte, so
  // only the colour is compared.
  for (const int32_t y : {1, MidY(), H().PageArea.Bottom + 1})
    EXPECT_EQ(picture.Pixel(pane.Left + x, pane.Top + y) & 0xFFFFFF, H().BackImage().Pixel(x, y) & 0xFFFFFF) << y;
  // Guards the comparison above: the band must differ from its surroundings, otherwise two blank
  // pictures would pass as equal.
  EXPECT_NE(picture.Pixel(pane.Left + x, pane.Top + 1) & 0xFFFFFF,
            picture.Pixel(pane.Left + x, pane.Top + MidY()) & 0xFFFFFF);
}

}  // namespace
