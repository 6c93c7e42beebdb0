// The rulers in the running program: View > Ruler shows the horizontal
// ruler above the document area; dragging its left indent marker indents
// the paragraph in one undo step, and a click on it adds a tab stop that is
// saved with the document.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "document/model/doc/Document.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/rulers/Ruler.h"

namespace {

constexpr int32_t cmdSave = 180, cmdUndo = 3840, cmdHorzRuler = 6060, cmdVertRuler = 6065, cmdFullScreen = 7000,
                  cmdCustomizeToolbars = 645;
constexpr uint32_t fsRulers = 0x04;

int32_t LeftIndent(TDoc& doc, int32_t par) { return ParFormatGetProp(doc.GetPar(par)->Format, ppLeftIndent); }

// Shows the horizontal ruler through the View menu, in inches.
TRuler* ShowRuler(TKdrSession& kdr) {
  GeneralOptions.Measurements = muInches;
  TDocForm* window = kdr.ActiveWindow();
  if (!window) return nullptr;
  if (!window->HorzRuler->Visible()) {
    EXPECT_TRUE(kdr.ClickMenu(cmdHorzRuler));
  }
  kdr.Idle();
  return window->HorzRuler;
}

TEST(Rulers, TheMenuShowsTheRulerAboveTheDocumentAreaAndHidesItAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/ruler.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    const int32_t top = window->DocArea.Top;
    TRuler* ruler = ShowRuler(kdr);
    ASSERT_TRUE(ruler->Visible());
    // The document area starts below the ruler, and the ruler shows the
    // caret page's text area.
    EXPECT_EQ(window->DocArea.Top, top + TRuler::Thickness(false));
    EXPECT_GE(window->DocArea.Top, ruler->Top() + ruler->Height());
    EXPECT_TRUE(ruler->HasSnapshot);
    EXPECT_LT(ruler->TextArea.Left, ruler->TextArea.Right);
    EXPECT_TRUE(kdr.ClickMenu(cmdHorzRuler));
    EXPECT_FALSE(ruler->Visible());
    EXPECT_EQ(window->DocArea.Top, top);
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
    const int32_t inch = doc.TwipsToPixelsX(1440);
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
    const int32_t x = ruler->TextArea.Left + doc.TwipsToPixelsX(2880);
    const int32_t y = (ruler->PageArea.Top + ruler->PageArea.Bottom) / 2;
    ASSERT_EQ(ruler->HitTest(x, y).Code, reTextArea);
    SimulateClick(ruler, x, y);
    kdr.Idle();
    const TTabTable& tabs = GetTabManager().Get(ParFormatGetProp(doc.GetPar(0)->Format, ppTabTable));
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
    ASSERT_EQ(kdr.ActiveDoc()->ViewMode, vmPrintLayout);
    TRuler* horz = ShowRuler(kdr);
    if (!window->VertRuler->Visible()) EXPECT_TRUE(kdr.ClickMenu(cmdVertRuler));
    kdr.Idle();
    ASSERT_TRUE(horz->Visible());
    ASSERT_TRUE(window->VertRuler->Visible());
    const auto shown = [&] { return std::make_pair(horz->Visible(), window->VertRuler->Visible()); };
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
      if (!c.FsOptions) EXPECT_LT(window->DocArea.Top, TRuler::Thickness(false));
      kdr.Command(cmdFullScreen);
      kdr.Idle();
      EXPECT_FALSE(kdr.Main().IsFullScreen());
      EXPECT_EQ(shown(), rulersShown);
      EXPECT_GE(window->DocArea.Top, TRuler::Thickness(false));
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

}  // namespace
