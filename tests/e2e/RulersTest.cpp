// The rulers in the running program: View > Ruler shows the horizontal
// ruler above the document area; dragging its left indent marker indents
// the paragraph in one undo step, and a click on it adds a tab stop that is
// saved with the document.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/settings/Options.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/rulers/Ruler.h"

namespace {

constexpr uint32_t fsRulers = 0x04;

int32_t LeftIndent(TDoc& doc, int32_t par) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppLeftIndent); }

// Shows the horizontal ruler through the View menu, in inches.
TRuler* ShowRuler(TKdrSession& kdr) {
  GeneralOptions.Measurements = muInches;
  TDocForm* window = kdr.ActiveWindow();
  if (!window) return nullptr;
  if (!window->Rulers.Horz->Visible()) {
    EXPECT_TRUE(kdr.ClickMenu(cmdHorzRuler));
  }
  kdr.Idle();
  return window->Rulers.Horz;
}

TEST(Rulers, TheMenuShowsTheRulerAboveTheDocumentAreaAndHidesItAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/ruler.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    const int32_t top = window->Areas.Doc.Top;
    TRuler* ruler = ShowRuler(kdr);
    ASSERT_TRUE(ruler->Visible());
    // The document area starts below the ruler, and the ruler shows the
    // caret page's text area.
    EXPECT_EQ(window->Areas.Doc.Top, top + TRuler::Thickness(false));
    EXPECT_GE(window->Areas.Doc.Top, ruler->Top() + ruler->Height());
    EXPECT_TRUE(ruler->HasSnapshot);
    EXPECT_LT(ruler->TextArea.Left, ruler->TextArea.Right);
    EXPECT_TRUE(kdr.ClickMenu(cmdHorzRuler));
    EXPECT_FALSE(ruler->Visible());
    EXPECT_EQ(window->Areas.Doc.Top, top);
  }));
}

TEST(Rulers, DraggingTheLeftIndentMarkerIndentsTheParagraphInOneUndoStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/indent.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph", "Second paragraph"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TRuler* ruler = ShowRuler(kdr);
    ASSERT_NE(ruler, nullptr);
    // The left box sits under the text area's left edge (no indent yet).
    const int32_t x = ruler->TextArea.Left, y = ruler->PageArea.Bottom + 2;
    ASSERT_EQ(ruler->HitTest(x, y).Code, reLeftBox);
    const int32_t inch = DocView(doc).TwipsToPixelsX(1440);
    SimulateMouseDown(ruler, TMouseButton::mbLeft, x, y);
    SimulateMouseMove(ruler, x + inch / 2, y, ssLeft);
    SimulateMouseMove(ruler, x + inch, y, ssLeft);
    // Live on the ruler; the document changes on release.
    EXPECT_EQ(ruler->IndentValue.Left, 1440);
    EXPECT_EQ(LeftIndent(doc, 0), 0);
    SimulateMouseUp(ruler, TMouseButton::mbLeft, x + inch, y);
    kdr.Idle();
    EXPECT_EQ(LeftIndent(doc, 0), 1440);
    EXPECT_EQ(LeftIndent(doc, 1), 0);
    EXPECT_FALSE(ruler->Dragging());
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    EXPECT_NE(ReadFileBytes(path).find("\\li1440"), std::string::npos);
    // One undo step takes the indent back.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(LeftIndent(doc, 0), 0);
    EXPECT_FALSE(kdr.MenuEnabled(cmdUndo));
  }));
}

TEST(Rulers, AClickOnTheRulerAddsATabStopThatIsSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tabs.rtf");
  WriteFileBytes(path, MakeRtf({"Name\tValue"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TRuler* ruler = ShowRuler(kdr);
    ASSERT_NE(ruler, nullptr);
    const int32_t x = ruler->TextArea.Left + DocView(doc).TwipsToPixelsX(2880);
    const int32_t y = (ruler->PageArea.Top + ruler->PageArea.Bottom) / 2;
    ASSERT_EQ(ruler->HitTest(x, y).Code, reTextArea);
    SimulateClick(ruler, x, y);
    kdr.Idle();
    const TTabTable& tabs = GetTabManager().Get(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppTabTable));
    ASSERT_EQ(tabs.Count(), 1);
    EXPECT_EQ(TabStopPos(tabs.Stop(0)), 2880);
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    EXPECT_NE(ReadFileBytes(path).find("\\tx2880"), std::string::npos);
    // The new stop shows on the ruler and can be taken hold of there.
    EXPECT_EQ(ruler->HitTest(x, ruler->PageArea.Top + (ruler->PageArea.Bottom - ruler->PageArea.Top) / 2).Code,
              reTabStop);
  }));
}

// Full screen puts both rulers away unless its options keep them, and so
// does customising the toolbars; the document area takes their room and
// gives it back.
TEST(Rulers, FullScreenWithoutItsRulerOptionAndToolbarCustomisationHideTheRulers) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/ruler.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  const uint32_t savedFs = ViewOptions.FS_GUI;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(DocView(*kdr.ActiveDoc()).ViewMode, vmPrintLayout);
    TRuler* horz = ShowRuler(kdr);
    if (!window->Rulers.Vert->Visible()) {
      EXPECT_TRUE(kdr.ClickMenu(cmdVertRuler));
    }
    kdr.Idle();
    ASSERT_TRUE(horz->Visible());
    ASSERT_TRUE(window->Rulers.Vert->Visible());
    const auto shown = [&] { return std::make_pair(horz->Visible(), window->Rulers.Vert->Visible()); };
    const auto rulersShown = std::make_pair(true, true), rulersHidden = std::make_pair(false, false);
    struct TCase {
      const char* Name;
      uint32_t FsOptions;
    };
    for (const TCase& c : {TCase{"full screen without rulers", 0}, TCase{"full screen keeping rulers", fsRulers}}) {
      SCOPED_TRACE(c.Name);
      ViewOptions.FS_GUI = c.FsOptions;
      kdr.Command(cmdFullScreen);
      kdr.Idle();
      ASSERT_TRUE(kdr.Main().IsFullScreen());
      EXPECT_EQ(shown(), c.FsOptions ? rulersShown : rulersHidden);
      // The document area starts at the pane's top when the ruler is away.
      if (!c.FsOptions) {
        EXPECT_LT(window->Areas.Doc.Top, TRuler::Thickness(false));
      }
      kdr.Command(cmdFullScreen);
      kdr.Idle();
      EXPECT_FALSE(kdr.Main().IsFullScreen());
      EXPECT_EQ(shown(), rulersShown);
      EXPECT_GE(window->Areas.Doc.Top, TRuler::Thickness(false));
    }
    // Customising the toolbars: away while the dialog is open.
    kdr.Command(cmdCustomizeToolbars);
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    kdr.Idle();
    EXPECT_EQ(shown(), rulersHidden);
    dialog->DlgButtons()->Button(dbkCancel)->Click();
    kdr.Idle();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_EQ(shown(), rulersShown);
  }));
  ViewOptions.FS_GUI = savedFs;
}

// While a header or a footer is edited the vertical ruler shows its area:
// the boundary towards the page's edge drags the header or footer distance
// (at most 40 % of the page height), the other one the body's margin; each
// drag is one undo step.
TEST(Rulers, WhileAHeaderOrFooterIsEditedTheVerticalRulerDragsItsDistanceAndTheBodyMargin) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pages.rtf");
  std::vector<std::string> pars;
  for (int i = 1; i <= 120; ++i) pars.push_back("Paragraph " + std::to_string(i));
  WriteFileBytes(path, MakeRtf(pars));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& window = *kdr.ActiveWindow();
    GeneralOptions.Measurements = muInches;
    // The whole first page in the window, with the vertical ruler.
    DocView(doc).SetZoom(40);
    if (!window.Rulers.Vert->Visible()) {
      EXPECT_TRUE(kdr.ClickMenu(cmdVertRuler));
    }
    kdr.Idle();
    TRuler& v = *window.Rulers.Vert;
    ASSERT_TRUE(v.Visible());
    const auto params = [&]() -> const TPageParams& { return DocSections(doc).GetSectionOfPar(0)->PageParams; };
    const int32_t height = params().PageHeight;
    const auto px = [&](int32_t twips) { return DocView(doc).TwipsToPixelsY(twips); };
    const int32_t x = v.Width() / 2;
    const auto refresh = [&] {
      kdr.Idle();
      window.UpdateRulers();
    };
    const auto drag = [&](int32_t from, int32_t to) {
      const int32_t undos = DocUndo(doc).UndoIndex;
      SimulateMouseDown(&v, TMouseButton::mbLeft, x, from);
      SimulateMouseMove(&v, x, (from + to) / 2, ssLeft);
      SimulateMouseMove(&v, x, to, ssLeft);
      SimulateMouseUp(&v, TMouseButton::mbLeft, x, to);
      EXPECT_EQ(DocUndo(doc).UndoIndex, undos + 1);
      refresh();
    };

    // The header: View > Header & Footer.
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    refresh();
    ASSERT_EQ(v.Snapshot.HeaderFooter, 1);
    const int32_t header = params().HeaderDistance, top = params().TopMargin;
    // The header area runs from the header distance to the top margin.
    EXPECT_NEAR(v.TextArea.Top - v.PageArea.Top, px(header), 1);
    ASSERT_EQ(v.HitTest(x, v.TextArea.Top - 1).Code, reTopMargin);
    drag(v.TextArea.Top - 1, v.TextArea.Top - 1 + px(360));
    EXPECT_GT(params().HeaderDistance, header);
    EXPECT_EQ(params().TopMargin, top);
    // Far down the page: no more than 40 % of its height.
    drag(v.TextArea.Top - 1, v.PageArea.Top + px(height * 7 / 10));
    EXPECT_EQ(params().HeaderDistance, height * 40 / 100);
    // The lower boundary is the body's top margin.
    ASSERT_EQ(v.HitTest(x, v.TextArea.Bottom + 1).Code, reBottomMargin);
    const int32_t headerNow = params().HeaderDistance;
    drag(v.TextArea.Bottom + 1, v.TextArea.Bottom + 1 + px(720));
    EXPECT_GT(params().TopMargin, top);
    EXPECT_EQ(params().HeaderDistance, headerNow);
    // Ctrl+Z takes the drags back one by one.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(params().TopMargin, top);
    kdr.Key('Z', ssCtrl);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(params().HeaderDistance, header);
    kdr.Key(VK_ESCAPE);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);

    // The footer: a double click on the first page's footer area.
    const TPage& page = *GetPage(doc, 0);
    const int32_t margin = px(page.GetBodyBottomMargin());
    const TPoint at =
        window.DocToClient(TPoint{(page.Pixels.Left + page.Pixels.Right) / 2, page.Pixels.Bottom - margin / 2});
    ASSERT_LT(at.Y, window.ClientHeight());
    kdr.DoubleClickDocument(at.X, at.Y);
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    refresh();
    ASSERT_EQ(v.Snapshot.HeaderFooter, 2);
    const int32_t footer = params().FooterDistance, bottom = params().BottomMargin;
    EXPECT_NEAR(v.PageArea.Bottom - v.TextArea.Bottom, px(footer), 1);
    // The boundary below the footer area drags the footer distance up.
    ASSERT_EQ(v.HitTest(x, v.TextArea.Bottom + 1).Code, reBottomMargin);
    drag(v.TextArea.Bottom + 1, v.TextArea.Bottom + 1 - px(360));
    EXPECT_GT(params().FooterDistance, footer);
    EXPECT_EQ(params().BottomMargin, bottom);
    // The one above it is the body's bottom margin.
    ASSERT_EQ(v.HitTest(x, v.TextArea.Top - 1).Code, reTopMargin);
    drag(v.TextArea.Top - 1, v.TextArea.Top - 1 - px(720));
    EXPECT_GT(params().BottomMargin, bottom);
    kdr.Key(VK_ESCAPE);
    kdr.Command(cmdSave);
    EXPECT_FALSE(DocState(doc).Modified);
  }));
}

// In a table cell the left indent marker dragged past the cell stops at
// the far side of the cell's text, and the file keeps that indent.
TEST(Rulers, InATableCellTheLeftIndentStopsAtTheCellsOtherSide) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/cell.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Above\\par"
                 "\\trowd\\cellx2880\\cellx5760\\intbl One\\cell Two\\cell\\row Below\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(DocTables(doc).IsTablePar(1));
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 0), 0, 0}, 4);
    TRuler* ruler = ShowRuler(kdr);
    ASSERT_NE(ruler, nullptr);
    ruler->UpdateFromDocument();
    const TRulerSnapshot& s = ruler->Snapshot;
    const int32_t content = s.Page.TextWidth - s.CellLeft - s.CellRight;
    ASSERT_GT(content, 0);
    ASSERT_LE(content, 2880);
    const int32_t x = ruler->TextArea.Left + DocView(doc).TwipsToPixelsX(s.CellLeft), y = ruler->PageArea.Bottom + 2;
    ASSERT_EQ(ruler->HitTest(x, y).Code, reLeftBox);
    // Three inches to the right: past the two-inch cell.
    const int32_t to = x + DocView(doc).TwipsToPixelsX(3 * 1440);
    ASSERT_LT(to, ruler->Width());
    SimulateMouseDown(ruler, TMouseButton::mbLeft, x, y);
    SimulateMouseMove(ruler, (x + to) / 2, y, ssLeft);
    SimulateMouseMove(ruler, to, y, ssLeft);
    SimulateMouseUp(ruler, TMouseButton::mbLeft, to, y);
    kdr.Idle();
    EXPECT_EQ(LeftIndent(doc, 1), content);
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    EXPECT_NE(ReadFileBytes(path).find("\\li" + std::to_string(content)), std::string::npos);
  }));
}

}  // namespace
