// The picture, horizontal line and columns dialogs in the running program:
// each is opened from its menu, changed through its own controls and
// applied with OK as one undo step that a saved and reopened file keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/dialogs/page/ColumnsDialog.h"
#include "ui/dialogs/page/PageNumbersDialog.h"
#include "ui/dialogs/pictures/HorizontalLineDialog.h"
#include "ui/dialogs/pictures/PictureDialog.h"

namespace picturedialogstest {

namespace {

// Works for every dialog derived from TStdDlgForm. The form is passed in and not looked up, and
// should not be used after an OK that closes it.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Opens the dialog through its main-menu item (or, for the picture menu of
// the text's context menu, its command) and lets `drive` change it and
// press OK.
void RunDialog(TKdrSession& kdr, TDoc& doc, int32_t menu, const std::function<void()>& drive, std::string& before) {
  // The file is saved before the dialog opens, as the state that one undo has to bring back. It
  // goes out through a reference because the function uses ASSERT macros and so must return void.
  before = SaveAndRead(kdr, doc);
  TModalDriver driver;
  driver.Then(drive);
  if (menu == cmdPictureFormat) {
    // The command is sent directly and passes by the menu, so the test first asks whether the
    // context menu at the caret would offer the picture entries at all.
    ASSERT_NE(ObjectMenuParts(doc, DocSelection(doc).Caret.Pos) & cpObject, 0u) << "the picture menu is offered";
    kdr.Command(menu);
  } else {
    ASSERT_TRUE(kdr.MenuEnabled(menu)) << "menu " << menu;
    ASSERT_TRUE(kdr.ClickMenu(menu)) << "menu " << menu;
  }
  kdr.Idle();
  // A step still waiting here means that `drive` did not run, and the checks that follow would
  // look at an unchanged document.
  EXPECT_TRUE(driver.Done()) << "the dialog did not open";
}

// Ctrl+Z must bring back the file as it was saved before; Ctrl+Y redoes.
void UndoRestores(TKdrSession& kdr, TDoc& doc, const std::string& saved, const std::string& before) {
  // Compares whole saved files, so a second undo step or a leftover of the change shows up even
  // where no property is checked. The redo must give the same file as `saved`, and that changed
  // file is what a second run of the program opens.
  kdr.Key('Z', ssCtrl);
  kdr.Idle();
  const std::string undone = SaveAndRead(kdr, doc);
  EXPECT_EQ(undone, before) << "one Ctrl+Z undoes the dialog's change";
  // Put the change back and save it for the reopening.
  kdr.Key('Y', ssCtrl);
  kdr.Idle();
  EXPECT_EQ(SaveAndRead(kdr, doc), saved);
}

// RTF holds the bytes of a picture as hexadecimal digits. The loop reads unsigned chars because a
// negative value would index outside the digits. The first byte of a PNG, 0x89, gives 8 from the
// shift and 9 from the mask, so "89".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

TEST(PictureDialogs, TwoColumnsFromTheColumnsDialog) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/columns.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph.", "Second paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    std::string before;
    RunDialog(
        kdr, doc, cmdColumns,
        [] {
          TColumnEditForm* form = FindOpenForm<TColumnEditForm>();
          ASSERT_NE(form, nullptr);
          // The presets count from 0, so box 1 is the second. Clicking it has to fill in the
          // number of columns, which is checked before OK.
          SimulateClick(form->PresetBox(1), 5, 5);  // "Two"
          EXPECT_EQ(form->CountEdit()->Text(), "2");
          Press(*form, dbkOK);
        },
        before);
    // Read after the dialog has closed, so these are the values applied to the section and not
    // those shown in the form.
    const TSectionProps& p = DocSections(doc).GetSection(0)->Props;
    EXPECT_EQ(p.ColumnCount, 2);
    EXPECT_EQ(p.EqualWidth, 1);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("\\cols2"), std::string::npos);
    UndoRestores(kdr, doc, saved, before);
  }));
  // Opens the file that the redo at the end of the first run left behind, so the columns have to
  // come from the RTF.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    const TSectionProps& p = DocSections(*kdr.ActiveDoc()).GetSection(0)->Props;
    EXPECT_EQ(p.ColumnCount, 2);
    EXPECT_EQ(p.EqualWidth, 1);
  }));
}

TEST(PictureDialogs, AHalfWidthHorizontalLine) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/line.rtf");
  WriteFileBytes(path, MakeRtf({"Above the line.", "Below."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // Puts the caret at the start of the second paragraph, "Below.", so the line goes in between
    // the two.
    DocSelection(doc).PlaceCaretAt(TTextPos{1, 0}, 0);
    kdr.Idle();
    std::string before;
    RunDialog(
        kdr, doc, cmdInsertHorizontalLine,
        [] {
          THRForm* form = FindOpenForm<THRForm>();
          ASSERT_NE(form, nullptr);
          // The width is typed as a percentage but stored in tenths of a percent: 50 here becomes
          // 500 in spPctHR and in the saved file.
          form->WidthEdit()->SetText("50");
          Press(*form, dbkOK);
        },
        before);
    // Counts as well as checks: without a line in the document the loop would test nothing and
    // pass.
    int lines = 0;
    for (auto& shape : DocObjects(doc).Shapes)
      if (shape->IsHorizontalRule()) {
        ++lines;
        EXPECT_EQ(shape->Props.GetProp(spPctHR), 500);
      }
    EXPECT_EQ(lines, 1);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("{\\sn pctHR}{\\sv 500}"), std::string::npos) << saved;
    UndoRestores(kdr, doc, saved, before);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    int lines = 0;
    // Kind and width are tested together, so a line that came back with another width is not
    // counted.
    for (auto& shape : DocObjects(*kdr.ActiveDoc()).Shapes)
      if (shape->IsHorizontalRule() && shape->Props.GetProp(spPctHR) == 500) ++lines;
    EXPECT_EQ(lines, 1);
  }));
}

TEST(PictureDialogs, AnInlinePictureBecomesSquareWrapped) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/picture.rtf");
  // The goal sizes are in twips, 1440 to the inch, so the picture of 20 by 20 pixels is shown one
  // inch wide and high.
  const std::string pict =
      "{\\pict\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " + Hex(RedPngBytes(20, 20)) + "}";
  WriteFileBytes(path, MakeRtf({"Text before " + pict + " and after the picture.", "Second."}));
  // Each run is a program of its own: the place goes from one to the next
  // through a file.
  const std::string placedPath = tmp.Path("placed.txt");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    // The pointer is used again after the dialog, so the test relies on the command changing this
    // shape in place. Being inline at first is what makes the later check for floating worth
    // something.
    TShape* shape = DocObjects(doc).Shapes.front().get();
    ASSERT_FALSE(shape->IsFloating());
    // The picture selected as a character: after it, Shift+Left.
    DocSelection(doc).PlaceCaretAt(TTextPos{0, 13}, 0);
    kdr.Idle();
    kdr.Key(VK_LEFT, ssShift);
    kdr.Idle();
    std::string before;
    RunDialog(
        kdr, doc, cmdPictureFormat,
        [] {
          TShpFormatForm* form = FindOpenForm<TShpFormatForm>();
          ASSERT_NE(form, nullptr);
          // The style boxes count from 0; the selected style is read back before OK to show that
          // the click reached the box.
          SimulateClick(form->StyleBox(1), 5, 5);  // "Square"
          EXPECT_EQ(form->SelectedStyle(), 1);
          Press(*form, dbkOK);
        },
        before);
    ASSERT_TRUE(shape->IsFloating());
    EXPECT_EQ(shape->Props.WrapKind, wkSquare);
    kdr.Idle();
    // Taken as a copy, since the undo and redo further down change the shape again.
    const TRect placed = shape->Props.Position;
    // Where the picture stood: right of "Text before " on the first line.
    EXPECT_GT(placed.Left, 0);
    WriteFileBytes(placedPath, std::to_string(placed.Left) + " " + std::to_string(placed.Top));
    const std::string saved = SaveAndRead(kdr, doc);
    // In RTF, \shpwr2 stands for text wrapped around the shape, the saved form of wkSquare.
    EXPECT_NE(saved.find("\\shpwr2"), std::string::npos) << saved;
    UndoRestores(kdr, doc, saved, before);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    const TShape& shape = *DocObjects(doc).Shapes.front();
    EXPECT_EQ(shape.Props.WrapKind, wkSquare);
    // Builds the same "left top" text that the first run wrote, so the two places can be compared
    // as strings.
    EXPECT_EQ(std::to_string(shape.Props.Position.Left) + " " + std::to_string(shape.Props.Position.Top),
              ReadFileBytes(placedPath));
  }));
}

TEST(PictureDialogs, AnAbsolutePositionKeepsACentredPictureWhereItStands) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/centred.rtf");
  const std::string pict =
      "{\\pict\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " + Hex(RedPngBytes(20, 20)) + "}";
  WriteFileBytes(path, MakeRtf({"Text before " + pict + " and after the picture.", "Second."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    TShape* shape = DocObjects(doc).Shapes.front().get();
    DocSelection(doc).PlaceCaretAt(TTextPos{0, 13}, 0);
    kdr.Idle();
    // The picture is made floating by the command and not by the dialog, since this test is about
    // the position choices that follow.
    kdr.Command(cmdWrapSquare);  // Square wrapping
    kdr.Idle();
    ASSERT_TRUE(shape->IsFloating());
    DocObjects(doc).SelectedShapes = {shape};
    // Runs one visit to the dialog: `change` sets the controls, then OK applies them. The shape is
    // selected again afterwards so that the next visit works on the same picture.
    auto edit = [&](const std::function<void(TShpFormatForm&)>& change) {
      TModalDriver driver;
      driver.Then([&] {
        TShpFormatForm* form = FindOpenForm<TShpFormatForm>();
        ASSERT_NE(form, nullptr);
        change(*form);
        Press(*form, dbkOK);
      });
      kdr.Command(cmdPictureFormat);
      kdr.Idle();
      EXPECT_TRUE(driver.Done());
      DocObjects(doc).SelectedShapes = {shape};
    };
    auto choose = [](TComboBox* box, int index) {
      box->SetItemIndex(index);
      box->OnChange(box);
    };
    // Centred on the margin.
    edit([&](TShpFormatForm& form) {
      // Setting the button from code is followed by a call to ControlChange, so the form reacts as
      // it does to a user's choice before the boxes are set.
      form.HorAlignButton()->SetChecked(true);
      form.ControlChange(form.HorAlignButton());
      choose(form.HorAlignBox(), 1);
      choose(form.HorAlignRelBox(), 0);
    });
    // The position in the box is not the stored value: entry 1, centred, is kept as 2 in spPosH.
    ASSERT_EQ(shape->Props.GetProp(spPosH), 2);
    // Kept as a copy to compare with after the next two edits. The width check makes sure that the
    // picture has really been laid out; two empty rectangles would agree without proving anything.
    const TRect centred = shape->Rectangle;
    ASSERT_GT(centred.Right, centred.Left);
    // Absolute from the column: the picture does not move.
    std::string shown;
    // No distance is typed. The dialog has to work out the one that matches the present place, and
    // its text is copied out because the form is gone after OK.
    edit([&](TShpFormatForm& form) {
      form.HorAbsButton()->SetChecked(true);
      form.ControlChange(form.HorAbsButton());
      shown = form.HorAbsEdit()->Text();
    });
    // 0 in spPosH means an absolute position, and 2 in spPosRelH means that it is measured from
    // the column.
    EXPECT_EQ(shape->Props.GetProp(spPosH), 0);
    EXPECT_EQ(shape->Props.GetProp(spPosRelH), 2);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shape->Rectangle.Left, centred.Left);
    EXPECT_EQ(shape->Rectangle.Top, centred.Top);
    // And back to centred: the same place.
    edit([&](TShpFormatForm& form) {
      form.HorAlignButton()->SetChecked(true);
      form.ControlChange(form.HorAlignButton());
      choose(form.HorAlignBox(), 1);
    });
    EXPECT_EQ(shape->Rectangle.Left, centred.Left);
  }));
}

namespace {

// Insert > Page Numbers... with its first choices (footer, right, on the
// first page): every page's footer shows a page number, the file keeps the
// PAGE field, one Ctrl+Z takes the numbers away.
TEST(PictureDialogs, PageNumbersGoIntoEveryPagesFooter) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/numbered.rtf");
  std::vector<std::string> paragraphs;
  // Every paragraph ends in a page break, so three of them give at least three pages. The check
  // further down therefore asks for three or more and not for an exact count.
  for (int i = 0; i < 3; ++i) paragraphs.push_back("Page text " + std::to_string(i) + "\\page");
  WriteFileBytes(path, MakeRtf(paragraphs));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    std::string before;
    RunDialog(
        kdr, doc, cmdInsertPageNumbers,
        [] {
          TPageNumForm* form = FindOpenForm<TPageNumForm>();
          ASSERT_NE(form, nullptr);
          // Pressed without touching a control, so the dialog's first choices are what is tested.
          Press(*form, dbkOK);
        },
        before);
    kdr.Idle();
    ASSERT_GE(GetPageCount(doc), 3);
    // Asks page by page, so a footer that reached just the first page would fail with the number
    // of the page that lacks it.
    for (int32_t n = 0; n < GetPageCount(doc); ++n) EXPECT_NE(PageHeaderFooter(doc, n, true), nullptr) << n;
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("{\\footer"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PAGE"), std::string::npos) << saved;
    // \qr is RTF's right alignment, the dialog's first choice for the number's place.
    EXPECT_NE(saved.find("\\qr"), std::string::npos) << saved;
    UndoRestores(kdr, doc, saved, before);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // After reopening, the footer is looked up in the section and not on a page, so this check
    // does not depend on the layout.
    TField* footer = DocSections(doc).GetHeaderFooter(0, hfFooter);
    ASSERT_NE(footer, nullptr);
    TTextRange r;
    DocFields(doc).GetFieldRange(footer, r);
    int pages = 0;
    // Adds 1 for each page number field inside the footer's range. Exactly one is expected, so a
    // number that was saved or read twice fails as well as a missing one.
    for (TField* f : DocFields(doc).GetFieldsInRange(r)) pages += f->Kind == fkField && f->TypeId == ftPage;
    EXPECT_EQ(pages, 1);
  }));
}

}  // namespace

}  // namespace picturedialogstest
