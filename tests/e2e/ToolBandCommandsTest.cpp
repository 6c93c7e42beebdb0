// Commands of the tool band's drop-down buttons and of the picture menu in
// the running program: the table bar's cell shading from its colour grid,
// saved and undone; the Section Break bar that shows at a section break;
// a clicked floating picture moved with its text and fixed on the page again
// from its context menu, where it stands, one undo step each.
#include <gtest/gtest.h>

#include <string>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "foundation/CommandIds.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace toolbandcommandstest {

namespace {

constexpr int32_t kTableBar = 19, kSectionBreakBar = 25;

// The button of a command on a bar of the band (nil when the bar is hidden
// or lacks it).
TControl* BandButton(int bar, int32_t id) {
  TCommandBarBand* band = CommandBarBand();
  TCommandBar* b = band ? band->Bar(bar) : nullptr;
  return b && b->Visible() ? b->FindCommandControl(id) : nullptr;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(ToolBandCommands, CellShadingFromTheTableBarColoursTheCaretCellInOneUndoStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/shading.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard Above\\par\n"
                 "\\trowd\\cellx2000\\cellx5000\\intbl One\\cell Two\\cell\\row\n"
                 "\\trowd\\cellx2000\\cellx5000\\intbl Three\\cell Four\\cell\\row\n\\pard Below\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // The caret into the second cell of the first row.
    int32_t two = -1;
    for (int32_t p = 0; p < DocCore(doc).ParCount() && two < 0; ++p)
      if (DocTables(doc).IsTablePar(p) && DocTables(doc).GetCellIndex(p) == 1) two = p;
    ASSERT_GE(two, 0);
    DocSelection(doc).PlaceCaret(two, 1, 0, 4);
    kdr.Idle();
    // The table bar's drop-down buttons are there and usable.
    for (int32_t id : {15940, 15950, 16170, 16180}) {
      TControl* button = BandButton(kTableBar, id);
      ASSERT_NE(button, nullptr) << id;
      EXPECT_TRUE(button->Enabled()) << id << ": " << GetCommandManager().GetUnavailableReasonText();
    }
    // Green from the colour grid of Cell shading.
    GetToolbarManager().ColorChosen(16180, TColor(0x00FF00));
    kdr.Idle();
    TTableRow* row = DocTables(doc).GetTableRow(two);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Def.Cells[1].BgColor, 0x00FF00);
    EXPECT_EQ(row->Def.Cells[0].BgColor, AutoColor) << "only the caret's cell";
    kdr.Command(cmdUndo);
    EXPECT_EQ(DocTables(doc).GetTableRow(two)->Def.Cells[1].BgColor, AutoColor);
    // A two-row selection shades every selected cell; the file keeps it.
    DocSelection(doc).SetSelection(two - 1, 0, two + 3, 1, 0);
    kdr.Idle();
    GetToolbarManager().ColorChosen(16180, TColor(0x0000FF));
    kdr.Idle();
    int32_t shaded = 0;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
      if (DocTables(doc).IsTablePar(p) && DocTables(doc).IsRowEndPar(p))
        for (int32_t c = 0; c < DocTables(doc).GetTableRow(p)->Def.CellCount(); ++c)
          shaded += DocTables(doc).GetTableRow(p)->Def.Cells[c].BgColor == 0x0000FF ? 1 : 0;
    EXPECT_EQ(shaded, 4);
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\\clcbpat"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\red255\\green0\\blue0"), std::string::npos) << "the shading colour is in the colour table";
  }));
}

TEST(ToolBandCommands, TheSectionBreakBarShowsAtABreakAndChangesItsKind) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/sections.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard First section\\par\n"
                 "\\sect\\sectd\\sbknone\\pard Second section\\par\n}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocSections(doc).SectionCount(), 2);
    // Away from the break the bar is hidden.
    DocSelection(doc).PlaceCaret(DocCore(doc).ParCount() - 1, 0, 0, 4);
    kdr.Idle();
    EXPECT_FALSE(IsCommandEnabled(cmdSectionBreakType));
    EXPECT_EQ(BandButton(kSectionBreakBar, 15640), nullptr);
    // The paragraph that ends the first section shows it, its drop-down
    // button enabled.
    int32_t breakPar = -1;
    for (int32_t p = 0; p < DocCore(doc).ParCount() && breakPar < 0; ++p)
      if (DocSections(doc).GetSectionOfPar(p) == DocSections(doc).GetSection(0) &&
          DocSections(doc).GetSectionOfPar(p + 1) == DocSections(doc).GetSection(1))
        breakPar = p;
    ASSERT_GE(breakPar, 0);
    DocSelection(doc).PlaceCaret(breakPar, 0, 0, 4);
    kdr.Idle();
    EXPECT_TRUE(IsCommandEnabled(cmdSectionBreakType)) << GetCommandManager().GetUnavailableReasonText();
    TControl* button = BandButton(kSectionBreakBar, 15640);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Enabled());
    // An item of its menu: the second section starts on a new page.
    ASSERT_TRUE(IsCommandEnabled(cmdSectionBreakNextPage));
    kdr.Command(cmdSectionBreakNextPage);
    kdr.Command(cmdSave);
    kdr.Idle();
    EXPECT_EQ(ReadFileBytes(path).find("\\sbknone"), std::string::npos);
  }));
}

TEST(ToolBandCommands, AClickedPictureMovesWithItsTextAndIsFixedAgainWhereItStands) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/picture.rtf");
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom1440\\shpwr3\\shpz1"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      Hex(RedPngBytes(20, 20)) + "}}}}}";
  WriteFileBytes(
      path, MakeRtf({"First paragraph.", "Second paragraph.", "Anchor " + shape + " paragraph.", "Fourth paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TShape& s = *DocObjects(doc).Shapes.front();
    ASSERT_TRUE(s.IsFloating());
    const TRect placed = s.Rectangle;
    // A click on the picture selects it.
    const TRect r = ShapeClientRect(doc, form, s);
    ASSERT_GT(r.Right, r.Left);
    const TPoint middle{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    SimulateMouseDown(&form, TMouseButton::mbLeft, middle.X, middle.Y);
    SimulateMouseUp(&form, TMouseButton::mbLeft, middle.X, middle.Y);
    kdr.Idle();
    ASSERT_EQ(DocObjects(doc).SelectedShapes.size(), 1u);
    EXPECT_EQ(DocObjects(doc).SelectedShapes.front(), &s);
    EXPECT_NE(BandButton(20, 15049), nullptr) << "the picture bar shows";
    EXPECT_EQ(GetCommandChecked(cmdFixPositionOnPage), csChecked) << "fixed on the page";
    // Its context menu: Move with Text.
    SimulateMouseDown(&form, TMouseButton::mbRight, middle.X, middle.Y);
    SimulateMouseUp(&form, TMouseButton::mbRight, middle.X, middle.Y);
    kdr.Idle();
    ASSERT_NE(TextContextMenu(), nullptr);
    TMenuItem* withText = FindMenuItemByCommand(*TextContextMenu(), 15095);
    ASSERT_NE(withText, nullptr);
    ASSERT_TRUE(withText->Enabled()) << GetCommandManager().GetUnavailableReasonText();
    withText->Click();
    kdr.Idle();
    EXPECT_EQ(s.Props.GetProp(spPosRelV), 2);
    PaginateAll(doc);
    EXPECT_NEAR(s.Rectangle.Top, placed.Top, 20) << "the picture stays where it stood";
    EXPECT_NEAR(s.Rectangle.Left, placed.Left, 20);
    EXPECT_EQ(GetCommandChecked(cmdMoveWithText), csChecked);
    // Text typed above it now takes it down the page.
    DocObjects(doc).SelectedShapes.clear();
    DocSelection(doc).PlaceCaret(0, 0, 0, 4);
    kdr.Idle();
    for (int i = 0; i < 3; ++i) kdr.Key(VK_RETURN);
    PaginateAll(doc);
    const int32_t moved = s.Rectangle.Top;
    EXPECT_GT(moved, placed.Top + 200);
    // Fixed on the page again, from the command, where it stands now.
    DocObjects(doc).SelectedShapes = {&s};
    kdr.Idle();
    ASSERT_TRUE(IsCommandEnabled(cmdFixPositionOnPage));
    kdr.Command(cmdFixPositionOnPage);
    EXPECT_EQ(s.Props.GetProp(spPosRelV), 0);
    PaginateAll(doc);
    EXPECT_NEAR(s.Rectangle.Top, moved, 20);
    kdr.Command(cmdUndo);
    EXPECT_EQ(s.Props.GetProp(spPosRelV), 2) << "one undo step";
    kdr.Command(cmdSave);
    kdr.Idle();
  }));
  // Reopened, the picture still moves with its paragraph.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    EXPECT_EQ(DocObjects(doc).Shapes.front()->Props.GetProp(spPosRelV), 2);
  }));
}

}  // namespace

}  // namespace toolbandcommandstest
