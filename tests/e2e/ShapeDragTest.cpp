// Shapes and pictures dragged with the mouse in the running program: the
// change is one undo step, the saved file keeps it and a reopened file
// shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/selection/SelectionObjects.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/dialogs/pictures/PictureDialog.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace shapedragtest {

namespace {

// The bytes as hexadecimal digits (an RTF picture's data).
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// What one run of the program leaves for the next (each runs in a child
// process of its own).
void Note(const TTempFolders& tmp, int32_t value) { std::ofstream(tmp.Path("noted.txt")) << value; }
int32_t Noted(const TTempFolders& tmp) {
  int32_t value = INT32_MIN;
  std::ifstream(tmp.Path("noted.txt")) >> value;
  return value;
}

// A press, a few moves and a release between two client points.
void DragFromTo(TKdrSession& kdr, TDocForm& form, TPoint from, TPoint to) {
  SimulateMouseDown(&form, TMouseButton::mbLeft, from.X, from.Y);
  for (int i = 1; i <= 4; ++i)
    SimulateMouseMove(&form, from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4, ssLeft);
  SimulateMouseUp(&form, TMouseButton::mbLeft, to.X, to.Y);
  kdr.Idle();
}

TEST(ShapeDrag, AFloatingShapeMovesAndResizesEachInOneUndoStepThatTheFileKeeps) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/floating.rtf");
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom1440\\shpwr3\\shpz1"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}"
      // Unlocked: a picture read from RTF keeps its proportions unless told.
      "{\\sp{\\sn fLockAspectRatio}{\\sv 0}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      Hex(RedPngBytes(20, 20)) + "}}}}}";
  WriteFileBytes(path, MakeRtf({"Anchor " + shape + " paragraph.", "Second paragraph.", "Third paragraph.",
                                "Fourth paragraph.", "Fifth paragraph.", "Sixth paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TShape& s = *DocObjects(doc).Shapes.front();
    ASSERT_TRUE(s.IsFloating());
    const TRect before = s.Props.Position;
    ASSERT_EQ(before, (TRect{1440, 720, 2880, 1440}));
    TRect r = ShapeClientRect(doc, form, s);
    ASSERT_GT(r.Right, r.Left);
    // Moved an inch to the right and half an inch down.
    const TPoint grab{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    DragFromTo(kdr, form, grab,
               TPoint{grab.X + DocView(doc).TwipsToPixelsX(1440), grab.Y + DocView(doc).TwipsToPixelsY(720)});
    const TRect moved = s.Props.Position;
    EXPECT_EQ(moved.Right - moved.Left, 1440);
    EXPECT_NEAR(moved.Left, before.Left + 1440, 100);
    EXPECT_NEAR(moved.Top, before.Top + 720, 100);
    EXPECT_EQ(DocObjects(doc).SelectedShapes.size(), 1u);
    // Its bottom-right handle dragged half an inch further.
    r = ShapeClientRect(doc, form, s);
    const TPoint handle{r.Right - 2, r.Bottom - 2};
    DragFromTo(kdr, form, handle,
               TPoint{handle.X + DocView(doc).TwipsToPixelsX(720), handle.Y + DocView(doc).TwipsToPixelsY(720)});
    const TRect resized = s.Props.Position;
    EXPECT_EQ(resized.Left, moved.Left);
    EXPECT_NEAR(resized.Right - resized.Left, 2160, 100);
    EXPECT_NEAR(resized.Bottom - resized.Top, 1440, 100);
    // Each was one step: Ctrl+Z undoes the resize, then the move.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(s.Props.Position, moved);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(s.Props.Position, before);
    kdr.Key('Y', ssCtrl);
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(s.Props.Position, resized);
    SaveAndRead(kdr, doc);
    std::ofstream(tmp.Path("noted.txt")) << resized.Left << ' ' << resized.Top << ' ' << resized.Right << ' '
                                         << resized.Bottom;
  }));
  // Reopened, the shape stands where it was dropped, at its new size.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TRect resized{};
    std::ifstream(tmp.Path("noted.txt")) >> resized.Left >> resized.Top >> resized.Right >> resized.Bottom;
    EXPECT_EQ(DocObjects(doc).Shapes.front()->Props.Position, resized);
    EXPECT_NE(resized, (TRect{1440, 720, 2880, 1440}));
  }));
}

// A floating picture clicked is selected on its own; a new selection lets
// it go: Select All leaves it to the text that carries it.
TEST(ShapeDrag, ANewSelectionLetsTheSelectedFloatingPictureGo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/floating.rtf");
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom1440\\shpwr3\\shpz1"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      Hex(RedPngBytes(20, 20)) + "}}}}}";
  WriteFileBytes(path, MakeRtf({"Anchor " + shape + " paragraph.", "Second paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TShape& s = *DocObjects(doc).Shapes.front();
    const TRect r = ShapeClientRect(doc, form, s);
    ASSERT_GT(r.Right, r.Left);
    kdr.ClickDocument((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{&s}));
    // Edit > Select All selects the text: the picture is no longer selected
    // on its own (its handles go), it is carried by the selected text.
    ASSERT_TRUE(kdr.ClickMenu(cmdSelectAll));
    EXPECT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_TRUE(DocObjects(doc).SelectedShapes.empty());
    EXPECT_EQ(CountSelectedObjects(doc, nullptr, nullptr, 1), 1) << "the anchored picture";
  }));
}

TEST(ShapeDrag, AnInlinePictureScaledByItsHandleKeepsTheSizeTheStatusBarShowed) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/picture.rtf");
  const std::string pict =
      "{\\pict{\\*\\picprop{\\sp{\\sn fLockAspectRatio}{\\sv "
      "0}}}\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " +
      Hex(RedPngBytes(20, 20)) + "}";
  WriteFileBytes(path, MakeRtf({"Before " + pict + " after.", "Second."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TShape& picture = *DocObjects(doc).Shapes.front();
    // The picture selected alone: its rectangle from the hit test.
    TDocHitInfo hit;
    TRect r{};
    TTextPos at{};
    for (int32_t y = 0; y < form.Areas.Doc.Bottom && r.Right == 0; y += 3)
      for (int32_t x = 0; x < form.Areas.Doc.Right && r.Right == 0; x += 3) {
        form.HitTest(x, y, hit);
        if (hit.OnInlineObject && hit.InlineObject == &picture) r = hit.InlineObjectRect, at = hit.ObjectPos.Pos;
      }
    ASSERT_GT(r.Right, r.Left);
    DocSelection(doc).SetSelection(at.Par, at.Offset, at.Par, at.Offset + 1, 1);
    kdr.Idle();
    // Its bottom-right handle.
    TPoint corner{-1, -1};
    for (int32_t y = r.Bottom - 10; y <= r.Bottom + 10 && corner.X < 0; ++y)
      for (int32_t x = r.Right - 10; x <= r.Right + 10 && corner.X < 0; ++x) {
        form.HitTest(x, y, hit);
        if (hit.InlineHandle == 8) corner = TPoint{x, y};
      }
    ASSERT_GE(corner.X, 0) << "no handle at " << r.Right << ", " << r.Bottom;
    // Half the picture's width wider, a quarter of its height lower; the
    // status bar reads before the release.
    const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
    SimulateMouseDown(&form, TMouseButton::mbLeft, corner.X, corner.Y);
    SimulateMouseMove(&form, corner.X + w / 4, corner.Y + h / 8, ssLeft);
    SimulateMouseMove(&form, corner.X + w / 2, corner.Y + h / 4, ssLeft);
    const std::string shown = kdr.Main().StatusBar()->MessageText();
    SimulateMouseUp(&form, TMouseButton::mbLeft, corner.X + w / 2, corner.Y + h / 4);
    kdr.Idle();
    // The drag's message gone, the bar shows its fields again.
    TStatusBar& bar = *kdr.Main().StatusBar();
    EXPECT_EQ(bar.MessageKind(), TStatusMessageKind::None);
    EXPECT_EQ(bar.MessageText(), "");
    EXPECT_FALSE(kdr.StatusField(sbPage).empty());
    TBitmap painted(1, 1);
    GrabWindowImage(bar, painted);
    const TRect field = bar.GetFieldRect(sbPage);
    const TColor face = painted.Pixel(field.Left + 1, field.Bottom - 2);
    int32_t ink = 0;
    for (int32_t y = field.Top + 1; y < field.Bottom - 1; ++y)
      for (int32_t x = field.Left + 1; x < field.Right - 1; ++x) ink += painted.Pixel(x, y) != face;
    EXPECT_GT(ink, 20) << "the page field is not painted";
    const int32_t scaleX = picture.Props.ScaleX, scaleY = picture.Props.ScaleY;
    EXPECT_NEAR(scaleX, 150, 3);
    EXPECT_NEAR(scaleY, 125, 3);
    EXPECT_EQ(shown,
              "Picture size: " + std::to_string(scaleX) + "% on width, " + std::to_string(scaleY) + "% on height");
    // Ctrl+Z restores it; Ctrl+Y brings the new size back for the save.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(picture.GetScale().cx, 100);
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(picture.Props.ScaleX, scaleX);
    SaveAndRead(kdr, doc);
    Note(tmp, scaleX * 10000 + scaleY);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    const int32_t noted = Noted(tmp);
    EXPECT_EQ(DocObjects(doc).Shapes.front()->GetScale().cx, noted / 10000);
    EXPECT_EQ(DocObjects(doc).Shapes.front()->GetScale().cy, noted % 10000);
  }));
}

// The client rectangle and text position of an inline picture, from the
// hit test; an empty rectangle when the window does not show it.
TRect InlinePictureRect(TDocForm& form, const TShape& picture, TTextPos& at) {
  TDocHitInfo hit;
  for (int32_t y = 0; y < form.Areas.Doc.Bottom; y += 3)
    for (int32_t x = 0; x < form.Areas.Doc.Right; x += 3) {
      form.HitTest(x, y, hit);
      if (hit.OnInlineObject && hit.InlineObject == &picture) {
        at = hit.ObjectPos.Pos;
        return hit.InlineObjectRect;
      }
    }
  return TRect{};
}

// Pixels of a red picture that its handles darken (the red channel low,
// whatever the selection colour laid over them).
int32_t HandleInkIn(const TBitmap& picture, const TRect& r) {
  int32_t ink = 0;
  for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, picture.Height()); ++y)
    for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, picture.Width()); ++x)
      if ((picture.Pixel(x, y) & 0xFF) < 128) ++ink;
  return ink;
}

// A click on an inline picture selects it with its handles and a double
// click opens its format; a right click on another one selects that one
// and opens the picture menu, whose wrap item the saved file keeps.
TEST(ShapeDrag, AClickedPictureIsSelectedWithHandlesAndItsMenuActsOnIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pictures.rtf");
  const std::string pict =
      "{\\pict\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " + Hex(RedPngBytes(20, 20)) + "}";
  WriteFileBytes(path, MakeRtf({"One " + pict + " two " + pict + " three.", "Second."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 2u);
    TShape& first = *DocObjects(doc).Shapes[0];
    TShape& second = *DocObjects(doc).Shapes[1];
    kdr.Idle();
    TTextPos at{}, secondAt{};
    const TRect r = InlinePictureRect(form, first, at);
    const TRect r2 = InlinePictureRect(form, second, secondAt);
    ASSERT_GT(r.Right, r.Left);
    ASSERT_GT(r2.Right, r2.Left);
    form.HideDocCaret();
    TBitmap before(1, 1);
    GrabWindowImage(form, before);
    const TRect corner{r.Left, r.Top, r.Left + 6, r.Top + 6};
    EXPECT_EQ(HandleInkIn(before, corner), 0);

    kdr.ClickDocument((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    kdr.Idle();
    ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, at);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(at.Par, at.Offset + 1));
    EXPECT_EQ(CountSelectedObjects(doc, nullptr, nullptr, 1), 1);
    form.HideDocCaret();
    TBitmap selected(1, 1);
    GrabWindowImage(form, selected);
    EXPECT_GT(HandleInkIn(selected, corner), 4) << "the top-left handle";
    // The other picture shows no handles.
    EXPECT_EQ(HandleInkIn(selected, TRect{r2.Left, r2.Top, r2.Left + 6, r2.Top + 6}), 0);
    // Its handles are there for the pointer too: the bottom-right one
    // near the corner.
    bool handle = false;
    TDocHitInfo hit;
    for (int32_t y = r.Bottom - 8; y <= r.Bottom + 8 && !handle; ++y)
      for (int32_t x = r.Right - 8; x <= r.Right + 8 && !handle; ++x) {
        form.HitTest(x, y, hit);
        handle = hit.InlineHandle == 8;
      }
    EXPECT_TRUE(handle);

    // A double click on it opens its format.
    bool shown = false;
    TModalDriver driver;
    driver.Then([&shown] {
      TShpFormatForm* dialog = FindOpenForm<TShpFormatForm>();
      ASSERT_NE(dialog, nullptr);
      shown = true;
      SimulateClick(dialog->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    kdr.DoubleClickDocument((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(shown);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, at);

    // The right click on the second picture selects it and opens its menu.
    SimulateMouseDown(&form, TMouseButton::mbRight, (r2.Left + r2.Right) / 2, (r2.Top + r2.Bottom) / 2);
    SimulateMouseUp(&form, TMouseButton::mbRight, (r2.Left + r2.Right) / 2, (r2.Top + r2.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, secondAt);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(secondAt.Par, secondAt.Offset + 1));
    ASSERT_NE(TextContextMenu(), nullptr);
    EXPECT_TRUE(TextContextMenuParts() & cpObject) << TextContextMenuParts();
    EXPECT_FALSE(TextContextMenuParts() & cpText) << TextContextMenuParts();
    TMenuItem* square = FindMenuItemByCommand(*TextContextMenu(), 15082);
    ASSERT_NE(square, nullptr);
    EXPECT_TRUE(square->Enabled());
    TextContextMenu()->CloseUp();
    square->Click();
    kdr.Idle();
    EXPECT_TRUE(second.IsFloating());
    EXPECT_FALSE(first.IsFloating());
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("\\shpwr2"), std::string::npos) << saved;

  }));
}

// The right edge of the first cell of the document's first row (twips).
int32_t FirstCellEdge(TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (DocTables(doc).IsRowEndPar(p))
      if (TTableRow* row = DocTables(doc).GetTableRow(p)) return row->Def.Cells[0].RightEdge;
  return -1;
}

TEST(ShapeDrag, AColumnBorderDraggedWidensTheCellInTheSavedFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Above\\par"
                 "\\trowd\\cellx2000\\cellx5000\\intbl One\\cell Two\\cell\\row"
                 "\\trowd\\cellx2000\\cellx5000\\intbl Three\\cell Four\\cell\\row Below\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(FirstCellEdge(doc), 2000);
    TPoint border{-1, -1};
    TDocHitInfo hit;
    for (int32_t y = 0; y < form.Areas.Doc.Bottom && border.X < 0; ++y)
      for (int32_t x = 0; x < form.Areas.Doc.Right && border.X < 0; ++x) {
        form.HitTest(x, y, hit);
        if (!hit.BorderCell) continue;
        const int32_t cell = static_cast<TCellBox*>(hit.BorderCell)->EntryIndex;
        if ((hit.BorderKind == 5 && cell == 0) || (hit.BorderKind == 4 && cell == 1)) border = TPoint{x, y};
      }
    ASSERT_GE(border.X, 0);
    // Half an inch to the right: both rows share the edge.
    DragFromTo(kdr, form, border, TPoint{border.X + DocView(doc).TwipsToPixelsX(720), border.Y});
    const int32_t edge = FirstCellEdge(doc);
    EXPECT_NEAR(edge, 2720, 40);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(FirstCellEdge(doc), 2000);
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(FirstCellEdge(doc), edge);
    SaveAndRead(kdr, doc);
    Note(tmp, edge);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    EXPECT_EQ(FirstCellEdge(*kdr.ActiveDoc()), Noted(tmp));
    EXPECT_NE(Noted(tmp), 2000);
  }));
}

TEST(ShapeDrag, WrapPointsOfATightlyWrappedPictureAreEditedAndSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tight.rtf");
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom2160\\shpwr4\\shpz1"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      Hex(RedPngBytes(20, 20)) + "}}}}}";
  WriteFileBytes(path, MakeRtf({"Anchor " + shape + " paragraph.", "Second paragraph.", "Third paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TShape& s = *DocObjects(doc).Shapes.front();
    ASSERT_EQ(s.Props.WrapKind, wkTight);
    TRect r = ShapeClientRect(doc, form, s);
    ASSERT_GT(r.Right, r.Left);
    // A shape wrapped around its polygon lets the text be clicked through
    // it; Alt reaches the shape.
    kdr.ClickDocument((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, ssAlt);
    ASSERT_EQ(DocObjects(doc).SelectedShapes.size(), 1u);
    // Edit Wrap Points shows the default square on the shape's corners.
    kdr.Command(cmdEditWrapPoints);
    ASSERT_EQ(DocView(doc).GetGeometry().WrapEditShape, &s);
    // Ctrl+click on the bottom-right corner removes that vertex; the
    // top-right one dragged to the middle of the shape.
    SimulateMouseMove(&form, r.Right, r.Bottom);
    kdr.ClickDocument(r.Right, r.Bottom, ssCtrl);
    ASSERT_EQ(s.Props.WrapPolygon.size(), 3u);
    DragFromTo(kdr, form, TPoint{r.Right, r.Top}, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    ASSERT_EQ(s.Props.WrapPolygon.size(), 3u);
    EXPECT_NEAR(s.Props.WrapPolygon[0].X, 10800, 1500);
    EXPECT_NEAR(s.Props.WrapPolygon[0].Y, 10800, 1500);
    const std::vector<TWrapPoint> edited = s.Props.WrapPolygon;
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(s.Props.WrapPolygon[0], (TWrapPoint{21600, 0}));
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(s.Props.WrapPolygon, edited);
    // Escape leaves the editing.
    kdr.Key(VK_ESCAPE);
    EXPECT_EQ(DocView(doc).GetGeometry().WrapEditShape, nullptr);
    SaveAndRead(kdr, doc);
    Note(tmp, edited[0].X);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    ASSERT_EQ(DocObjects(doc).Shapes.front()->Props.WrapPolygon.size(), 3u);
    EXPECT_EQ(DocObjects(doc).Shapes.front()->Props.WrapPolygon[0].X, Noted(tmp));
  }));
}

}  // namespace

}  // namespace shapedragtest
