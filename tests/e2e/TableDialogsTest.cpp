// The table dialogs in the running program, opened from the Table menu:
// Insert Table makes a table of the counts asked and Convert Text to Table
// cuts the selected text at the separator it guesses; Table Properties
// gives a row its height and a cell its shading; the cell dialogs split
// cells and turn the table back into text.  Each OK is one undo step, and
// the saved file keeps what it did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/objects/Field.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestSupport.h"
#include "platform/controls/Menus.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/tables/CellDialogs.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/dialogs/tables/TablePropsDialog.h"

namespace tabledialogstest {

namespace {

// Stops at the first paragraph that belongs to a table, so later tables are not seen, and returns
// an empty vector when there is none. The tests check the size before they index, and ask again
// after an edit instead of keeping the old pointers.
std::vector<TTableRow*> TableRows(TDoc& doc) {
  std::vector<TTableRow*> rows;
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (DocTables(doc).IsTablePar(p)) {
      TTextRange range{};
      DocTables(doc).GetTableRows(p, rows, range);
      break;
    }
  return rows;
}

// The value is both an index and a sign: -1 says that no table is left, which the undo and
// table-to-text checks rely on. Code that passes it on as a paragraph number must know that a
// table is there.
int32_t FirstTablePar(TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (DocTables(doc).IsTablePar(p)) return p;
  return -1;
}

// Clicks the dialog's button with the mouse at a point just inside its corner, so the form closes
// by the same way as for a user.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// A template, so that it serves check boxes as well as the separator and direction choices. A
// failed ASSERT here leaves only this helper; the step that called it goes on.
template <class TButtonLike>
void Check(TButtonLike* button) {
  ASSERT_NE(button, nullptr);
  // The state is set before the click, so a handler run by Click already reads the button as
  // checked.
  button->SetChecked(true);
  button->Click();
}

void Choose(TComboBox* box, int index) {
  ASSERT_NE(box, nullptr);
  box->SetItemIndex(index);
  // The handler is called by hand so that the dialog reacts as to a user's choice; a box without a
  // handler is passed over.
  if (box->OnChange) box->OnChange(box);
}

// Opens a dialog through its menu item and runs the step inside it.  The
// table commands are on the table part of the text menu (opened with the
// menu key at the caret); Insert Table is in the main menu.
void ThroughMenu(TKdrSession& kdr, int32_t menu, std::function<void()> step) {
  // A modal dialog holds up the call that opens it, so the step is handed to the driver before the
  // click. The step has to close the dialog itself, with OK or Cancel, or the click would not come
  // back.
  TModalDriver driver;
  if (menu == cmdInsertTable) {
    driver.Then(std::move(step));
    ASSERT_TRUE(kdr.ClickMenu(menu)) << "menu " << menu;
  } else {
    kdr.Key(VK_APPS);
    ASSERT_NE(TextContextMenu(), nullptr);
    // The table part is there only for a caret in a table, so callers put the caret into a cell
    // before they ask for a table command.
    EXPECT_NE(TextContextMenuParts() & cpTable, 0u) << "the table part of the text menu";
    TMenuItem* item = FindMenuItemByCommand(*TextContextMenu(), menu);
    ASSERT_NE(item, nullptr) << "menu " << menu;
    // The item is clicked directly below, not with the mouse, so this check makes sure that a user
    // could have chosen it.
    ASSERT_TRUE(item->Visible() && item->Enabled()) << "menu " << menu;
    // The item is looked up while the menu is open, then the menu is closed, so that the dialog
    // does not come up with the popup still showing.
    TextContextMenu()->CloseUp();
    driver.Then(std::move(step));
    item->Click();
  }
  kdr.Idle();
  // Without this check a dialog that never opened would pass unnoticed, since the expectations
  // inside the step would simply not run.
  EXPECT_TRUE(driver.Done()) << "the dialog of " << menu << " did not open";
}

// Insert > Table... with 3 columns and 2 rows.
void InsertThreeByTwo(TKdrSession& kdr) {
  // Needs a caret without a selection: with text selected the same command opens as Convert Text
  // to Table. The hidden separator panel confirms which of the two forms came up.
  ThroughMenu(kdr, cmdInsertTable, [] {
    TInsTableForm* form = FindOpenForm<TInsTableForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Insert Table");
    EXPECT_FALSE(form->Find<TControl>("SepPnl")->Visible());
    form->ColEdt()->SetText("3");
    form->RowEdt()->SetText("2");
    Press(*form, dbkOK);
  });
}

}  // namespace

// The first run inserts, undoes, redoes and types; the second opens the saved file again, so its
// checks rest on what was written and not on what the first run held in memory.
TEST(TableDialogs, InsertTableMakesTheCountsAskedAndTheFileKeepsTheTypedTable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path, MakeRtf({"Intro.", "End."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    // The baseline is the program's own output and not the bytes written above, so the later
    // comparison is between two files of the same writer.
    const std::string before = SaveAndRead(kdr, doc);
    InsertThreeByTwo(kdr);
    std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Def.CellCount(), 3);
    // The column count is remembered in TblData[0]; the count asked by Split Cells has its own
    // place in TblData[1], checked in a later test.
    EXPECT_EQ(GeneralOptions.TblData[0], 3) << "the counts are remembered";
    EXPECT_EQ(GeneralOptions.InsTableRows, 2);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(FirstTablePar(doc), -1) << "one Ctrl+Z takes the table back";
    // The scan for a table would miss leftovers such as an extra empty paragraph; comparing the
    // saved bytes does not.
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    kdr.Command(cmdRedo);
    kdr.Idle();
    ASSERT_GE(FirstTablePar(doc), 0);
    // The caret is placed anew, so the typing goes into the first cell wherever redo left the
    // selection.
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    kdr.Type("Cell one");
    (void)SaveAndRead(kdr, doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Def.CellCount(), 3);
    EXPECT_EQ(rows[1]->Def.CellCount(), 3);
    EXPECT_NE(kdr.DocText(doc).find("Cell one"), std::string::npos);
  }));
}

// The command is the same as for Insert Table; it is the selection that turns the dialog into a
// conversion, with the counts worked out from the text.
TEST(TableDialogs, ConvertTextToTableCutsAtTheGuessedCommas) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/commas.rtf");
  WriteFileBytes(path, MakeRtf({"a,b,c", "d,e,f", "g,h,i", "End."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // Runs from the start of paragraph 0 to one short of the length of paragraph 2, so all three
    // comma lines are taken and "End." stays outside the table.
    DocSelection(doc).SetSelection(0, 0, 2, DocCore(doc).GetParLength(2) - 1, 0);
    kdr.Idle();
    ThroughMenu(kdr, cmdInsertTable, [] {
      TInsTableForm* form = FindOpenForm<TInsTableForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "Convert Text to Table");
      EXPECT_TRUE(form->SeparatorButton(2)->Checked()) << "commas";
      // Two commas in a line make three columns, and three selected paragraphs make three rows.
      // The row count follows from the text, so its box is disabled.
      EXPECT_EQ(form->ColEdt()->Value(), 3);
      EXPECT_EQ(form->RowEdt()->Value(), 3);
      EXPECT_FALSE(form->RowEdt()->Enabled());
      Press(*form, dbkOK);
    });
    const std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 3u);
    for (TTableRow* r : rows) EXPECT_EQ(r->Def.CellCount(), 3);
    TTextRange cell{};
    // Cells are counted from 1 along the rows: with three columns, cell 5 is the second cell of
    // the second row (3 + 2), which holds "e".
    DocTables(doc).GetNthCellRange(FirstTablePar(doc), 5, cell);
    std::u16string text;
    DocText(doc).GetRangeText(cell, 0, text);
    // Only the first character is compared, so whatever ends the cell's text does not matter.
    EXPECT_EQ(text.substr(0, 1), u"e");
  }));
}

// One OK carries changes from four pages of the dialog. The test checks how far each one reaches:
// the height to a row, the shading to a cell, the width and the borders to the whole table.
TEST(TableDialogs, TablePropertiesHeightWidthBordersAndShadingAreOneUndoStepAndKeptInTheFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/props.rtf");
  WriteFileBytes(path, MakeRtf({"Intro.", "End."}));
  // The dialog reads its "1" in the current measurement unit, so the expected height comes from
  // the same conversion and not from a fixed number.
  const int32_t height = FromCurrentUnit(100);  // 1 in the measurement unit
  // Yellow with red in the lowest byte: red and green are full and blue is 0.
  constexpr int32_t kYellow = 0x00FFFF;
  std::vector<int32_t> edges;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    InsertThreeByTwo(kdr);
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    // Taken after the insertion, so that both the Cancel pass and the undo are measured against
    // the untouched new table.
    const std::string before = SaveAndRead(kdr, doc);
    // A copy and not a pointer: the old edges are needed after the dialog has changed the row.
    const TRowDefinition first = TableRows(doc)[0]->Def;
    // Cancel after changes leaves the table alone.
    for (bool ok : {false, true}) {
      SCOPED_TRACE(ok ? "OK" : "Cancel");
      // Cancel goes first, so it is tried on the untouched table and the OK pass then starts from
      // the same state. Both make the same changes and differ only in the button pressed at the
      // end.
      ThroughMenu(kdr, cmdTableProperties, [ok] {
        TTablePropsForm* form = FindOpenForm<TTablePropsForm>();
        ASSERT_NE(form, nullptr);
        form->ShowPage(tpTable);
        Choose(form->Control<TComboBox>("TableWidthCmbBx"), 0);  // Percent
        form->Control<TUpDownEdit>("TableWidthEdt")->SetText("150");
        form->ShowPage(tpRow);
        Check(form->Control<TCheckBox>("RowHeightChkBx"));
        Choose(form->Control<TComboBox>("RowHeightCmbBx"), 1);  // exactly
        form->Control<TUpDownEdit>("RowHeightEdt")->SetText("1");
        // The whole table's borders at 1/2 pt.
        form->ShowPage(tpBorders);
        TComboBox* target = form->Control<TComboBox>("BorderCmbBx");
        // The last entry is reached through the count, so entries added before it do not shift the
        // choice.
        Choose(target, target->Count() - 1);
        Choose(form->Control<TComboBox>("BorderWidthCmbBx"), 1);
        // The target and the width are chosen before the preset is clicked, so both are in place
        // when it is applied.
        SimulateClick(form->PresetButton(3), 3, 3);
        form->ShowPage(tpShading);
        TColorPalComboBox* shade = form->Control<TColorPalComboBox>("ShadingColorCmbBx");
        shade->SetSelectedColor(kYellow);
        shade->OnChange(shade);
        Press(*form, ok ? dbkOK : dbkCancel);
      });
      if (!ok) {
        // Comparing the whole file covers every page at once: a width, height, border or colour
        // that got through in spite of Cancel would show.
        EXPECT_EQ(SaveAndRead(kdr, doc), before);
      }
    }
    const std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    // The sign carries the rule, as in RTF: a negative height is exact, a positive one is a
    // minimum. "Exactly" in the dialog therefore gives -height.
    EXPECT_EQ(rows[0]->Def.Height, -height);
    EXPECT_EQ(rows[1]->Def.Height, 0) << "only the caret's row";
    EXPECT_EQ(rows[0]->Def.Cells[0].BgColor, kYellow);
    EXPECT_EQ(rows[0]->Def.Cells[1].BgColor, AutoColor) << "only the caret's cell";
    // A preferred width in percent is kept in fiftieths of a percent, as in RTF: 150 * 50 = 7500.
    EXPECT_EQ(rows[0]->Def.PreferredWidth, 7500);
    const int32_t oldWidth = first.Cells[2].RightEdge - first.Left;
    const int32_t newWidth = rows[0]->Def.Cells[2].RightEdge - rows[0]->Def.Left;
    // 150 percent is 3/2 of the inserted width: 9000 would become 13500. The 6 allows for rounding
    // in the cell edges.
    EXPECT_NEAR(newWidth, oldWidth * 3 / 2, 6);
    for (int c = 0; c < 3; ++c) edges.push_back(rows[0]->Def.Cells[c].RightEdge);
    const std::string after = SaveAndRead(kdr, doc);
    EXPECT_NE(after.find("\\trrh-" + std::to_string(height)), std::string::npos) << after;
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(SaveAndRead(kdr, doc), before) << "one Ctrl+Z restores the table as inserted";
    kdr.Command(cmdRedo);
    kdr.Idle();
    // The save after the undo left the old table in the file. This one writes the redone table
    // back, and that is what the next run opens.
    EXPECT_EQ(SaveAndRead(kdr, doc), after);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Def.Height, -height);
    EXPECT_EQ(rows[0]->Def.Cells[0].BgColor, kYellow);
    EXPECT_EQ(rows[0]->Def.PreferredWidth, 7500);
    // Half a point is 10 twips, at 20 to the point. All four sides of each cell are looked at,
    // since the borders were set for the whole table and not for the caret's cell.
    for (TTableRow* r : rows)
      for (int32_t c = 0; c < r->Def.CellCount(); ++c)
        for (int s = 0; s < 4; ++s) EXPECT_EQ(r->Def.Cells[c].Borders[s].Width, 10) << c << " " << s;
  }));
}

// The two commands follow each other on one table, so the separators counted at the end depend on
// the split made before.
TEST(TableDialogs, SplitCellsAndConvertTableToTextTakeTheAnswersOfTheirDialogs) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/cells.rtf");
  WriteFileBytes(path, MakeRtf({"Intro.", "End."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    InsertThreeByTwo(kdr);
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    ThroughMenu(kdr, cmdSplitCells, [] {
      TSplitCellsForm* form = FindOpenForm<TSplitCellsForm>();
      ASSERT_NE(form, nullptr);
      form->ColEdt()->SetText("3");
      form->RowEdt()->SetText("1");
      Press(*form, dbkOK);
    });
    // The caret's cell gives way to three: 3 - 1 + 3 = 5 cells in the first row.
    EXPECT_EQ(TableRows(doc)[0]->Def.CellCount(), 5);
    EXPECT_EQ(GeneralOptions.TblData[1], 3);
    ThroughMenu(kdr, cmdTableToText, [] {
      TTableToTextForm* form = FindOpenForm<TTableToTextForm>();
      ASSERT_NE(form, nullptr);
      // The choice of another separator is made before its character is typed into the box that
      // belongs to it.
      Check(form->SeparatorButton(3));
      form->OtherEdt()->SetText(";");
      Press(*form, dbkOK);
    });
    EXPECT_EQ(FirstTablePar(doc), -1);
    EXPECT_EQ(GeneralOptions.TableToTextCellSep, ';');
    // Five cells in the first row, three in the second.
    const std::string text = kdr.DocText(doc);
    // Separators stand between cells, so a row of five gives four in a run, the cells being empty,
    // and a row of three gives two: 4 + 2 = 6 in all.
    EXPECT_NE(text.find(";;;;"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 6) << text;
  }));
}

// Splitting a cell into rows shares the height among the split cell's rows
// only: the other rows keep theirs, the new cells are selected, and one
// Ctrl+Z takes all of it back.
TEST(TableDialogs, SplitCellsIntoRowsLeavesTheHeightsOfTheOtherRows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/heights.rtf");
  // The rows differ on purpose: the first has no height of its own and two paragraphs in its cell,
  // the second is at least 700, the third exactly 500. A height spread over the whole table would
  // change one of the last two.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard Intro.\\par"
                 "\\trowd\\cellx3000\\pard\\intbl one\\par two\\cell\\row"
                 "\\trowd\\trrh700\\cellx3000\\pard\\intbl b\\cell\\row"
                 "\\trowd\\trrh-500\\cellx3000\\pard\\intbl c\\cell\\row"
                 "\\pard End.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = SaveAndRead(kdr, doc);
    ASSERT_EQ(TableRows(doc).size(), 3u) << before;
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([] {
      TSplitCellsForm* form = FindOpenForm<TSplitCellsForm>();
      ASSERT_NE(form, nullptr);
      form->ColEdt()->SetText("1");
      form->RowEdt()->SetText("2");
      Press(*form, dbkOK);
    });
    kdr.Command(cmdSplitCells);
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    const std::vector<TTableRow*> rows = TableRows(doc);
    // One of three rows is split in two: 3 - 1 + 2 = 4, so the untouched rows move from 1 and 2 to
    // 2 and 3.
    ASSERT_EQ(rows.size(), 4u);
    // The two are compared with each other and not with a number, because the split row had no
    // height in the file to divide.
    EXPECT_EQ(rows[0]->Def.Height, rows[1]->Def.Height) << "the split cell's rows share the height";
    EXPECT_EQ(rows[2]->Def.Height, 700);
    EXPECT_EQ(rows[3]->Def.Height, -500);
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    const TCompoundFragment& selected = *DocSelection(doc).Selection;
    EXPECT_EQ(selected.GetItem(0)->Start.Pos.Par, FirstTablePar(doc));
    // The end of a row takes a paragraph too: the upper new cell is at the first table paragraph,
    // its row end at +1 and the lower new cell at +2.
    EXPECT_EQ(selected.GetItem(selected.Count() - 1)->End.Pos.Par, FirstTablePar(doc) + 2)
        << "the new cells: one paragraph in each row";
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(SaveAndRead(kdr, doc), before) << "one Ctrl+Z takes the split and the heights back";
  }));
}

// The template is a file of its own, so it is written even though the dialog is then cancelled.
// The test follows it through three stages: written, used for a new table, and kept when it cannot
// be replaced.
TEST(TableDialogs, DefaultMakesTheTemplateOfNewTablesAndAFailedWriteKeepsTheOldOne) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/template.rtf");
  WriteFileBytes(path, MakeRtf({"Intro.", "End."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    InsertThreeByTwo(kdr);
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    const std::string templatePath = GetDefaultTablePath();
    // Default... with a header row, then Cancel: the template is written,
    // the document's table stays as it was.
    auto makeDefault = [&](std::vector<int32_t> answers, bool header) {
      ThroughMenu(kdr, cmdTableProperties, [&] {
        TTablePropsForm* form = FindOpenForm<TTablePropsForm>();
        ASSERT_NE(form, nullptr);
        form->ShowPage(tpRow);
        TCheckBox* box = form->Control<TCheckBox>("HeaderRowChkBx");
        box->SetChecked(header);
        box->Click();
        // The answers are queued before the click, as the message boxes come up while the click is
        // still being handled.
        kdr.Answer(answers);
        SimulateClick(form->Control<TButton>("DefBtn"), 3, 3);
        Press(*form, dbkCancel);
      });
    };
    makeDefault({idYes}, true);
    // The header row was ticked in the dialog but cancelled, so it shows in the template and not
    // in the document.
    EXPECT_EQ(TableRows(doc)[0]->Def.Header, 0);
    const std::string written = ReadFileBytes(templatePath);
    ASSERT_NE(written.find("\\trowd"), std::string::npos) << "the template holds the table";
    EXPECT_NE(written.find("\\trhdr"), std::string::npos);
    // A new table takes the template's rows.
    DocSelection(doc).PlaceCaret(DocCore(doc).ParCount() - 1, 0, 0, 4);
    kdr.Idle();
    ThroughMenu(kdr, cmdInsertTable, [] { Press(*FindOpenForm<TInsTableForm>(), dbkOK); });
    const std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_FALSE(rows.empty());
    // TableRows sees the first table only, so the header rows are counted over the whole document.
    // Each row counts once, at its row end paragraph; the first table has none, as checked above.
    int32_t headers = 0;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
      if (DocTables(doc).IsRowEndPar(p) && DocTables(doc).GetTableRow(p)->Def.Header) ++headers;
    EXPECT_GE(headers, 1) << "the new table's first row is a header row";
    // A template that cannot be replaced stays whole, and the user is told.
    {
      // The lock lasts to the end of this block, so the file is free again before the final
      // comparison and before the temporary folders are removed. Where locking does not work, the
      // skip leaves the session's function here.
      TImmutableFile locked(templatePath);
      if (!locked.Usable()) GTEST_SKIP() << "files cannot be locked here";
      DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
      kdr.Idle();
      const size_t shown = kdr.Shown().size();
      makeDefault({idYes, idCancel, idCancel}, false);
      // The question before writing is one message, so more than shown + 1 means at least one
      // further message, the report: from 1 shown before, there must be 3 or more.
      EXPECT_GT(kdr.Shown().size(), shown + 1) << "the failed write is reported";
    }
    EXPECT_EQ(ReadFileBytes(templatePath), written);
  }));
}

// Inserting and deleting undo each other's effect on the first row (3, 4, then 3 cells), while the
// second row stays at 3 throughout.
TEST(TableDialogs, InsertCellsAndDeleteCellsShiftTheCellsTheirDialogsSay) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/shift.rtf");
  WriteFileBytes(path, MakeRtf({"Intro.", "End."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    InsertThreeByTwo(kdr);
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    ThroughMenu(kdr, cmdInsertCells, [] {
      TInsCellsForm* form = FindOpenForm<TInsCellsForm>();
      ASSERT_NE(form, nullptr);
      Check(form->Choice(0));  // Shift cells right
      Press(*form, dbkOK);
    });
    std::vector<TTableRow*> rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Def.CellCount(), 4);
    EXPECT_EQ(rows[1]->Def.CellCount(), 3);
    const std::string four = SaveAndRead(kdr, doc);
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    ThroughMenu(kdr, cmdDeleteCells, [] {
      TDelCellsForm* form = FindOpenForm<TDelCellsForm>();
      ASSERT_NE(form, nullptr);
      Check(form->Choice(0));  // Shift cells left
      Press(*form, dbkOK);
    });
    // The rows are fetched again, as the deletion has changed the table since the last look.
    rows = TableRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Def.CellCount(), 3);
    EXPECT_TRUE(GeneralOptions.Flags & 0x2000) << "the direction is remembered";
    (void)SaveAndRead(kdr, doc);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    // Compared with the file of four cells and not with the first table, so one undo must take
    // back the deletion and leave the insertion.
    EXPECT_EQ(SaveAndRead(kdr, doc), four) << "one Ctrl+Z gives the cell back";
    kdr.Command(cmdRedo);
    kdr.Idle();
    (void)SaveAndRead(kdr, doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    const std::vector<TTableRow*> rows = TableRows(*kdr.ActiveDoc());
    ASSERT_EQ(rows.size(), 2u);
    for (TTableRow* r : rows) EXPECT_EQ(r->Def.CellCount(), 3);
  }));
}

// A bookmark from a cell into the cell below it: Delete Cells shifting the
// cells up would take the text of both out of their cells, so it says why
// it does nothing, and the file, the undo list and the bookmark stay.
TEST(TableDialogs, DeleteCellsShiftingUpLeavesABookmarkAcrossTheColumnWhole) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/marked.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Intro.\\par\n"
                 "\\trowd\\cellx2000\\cellx4000\\intbl {\\*\\bkmkstart Span}A\\cell B\\cell\\row\n"
                 "\\trowd\\cellx2000\\cellx4000\\intbl C{\\*\\bkmkend Span}c\\cell D\\cell\\row\n"
                 "\\pard End.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_NE(DocFields(doc).FindBookmark(u"Span"), nullptr);
    // "Intro." is paragraph 0. This and the bookmark check make sure that the file was read as
    // meant, so a later failure points to the command.
    ASSERT_EQ(FirstTablePar(doc), 1);
    const std::string before = SaveAndRead(kdr, doc);
    DocSelection(doc).PlaceCaret(FirstTablePar(doc), 0, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([] {
      TDelCellsForm* form = FindOpenForm<TDelCellsForm>();
      ASSERT_NE(form, nullptr);
      Check(form->Choice(1));  // Shift cells up
      Press(*form, dbkOK);
    });
    // Queued before the command, because the message appears while the command is still running,
    // after the dialog has been closed with OK.
    kdr.Answer({idOK});
    kdr.Command(cmdDeleteCells);
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text,
              "This operation cannot be applied to the current selection because of the contained bookmarks or fields.");
    // The document has not been edited in this session, so -1 also shows that the refusal came
    // before any undo step was begun.
    EXPECT_EQ(DocUndo(doc).UndoIndex, -1) << "nothing to undo";
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    TField* mark = DocFields(doc).FindBookmark(u"Span");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Range.Start.Pos, MakePos(FirstTablePar(doc), 0));
    // The bookmark ends behind the "C" of "Cc", hence offset 1; a mark that was cut or moved would
    // end elsewhere.
    EXPECT_EQ(mark->Range.End.Pos.Offset, 1);
  }));
}

// Merge Cells over a one-column table: the lower cell's link comes up
// whole (its start mark stayed in the cell it left, behind its end), and
// Ctrl+Z gives the file back.  A bookmark from the text before the table
// into the lower cell would be cut: the merge says why it does nothing.
TEST(TableDialogs, MergeCellsDownKeepsALinkWholeAndRefusesToCutABookmark) {
  TTempFolders tmp;
  // Both files share a table of one column and two rows; only the intro and the lower cell's text
  // vary, which is where the link or the ends of the bookmark go.
  auto write = [&](const std::string& name, const std::string& intro, const std::string& lower) {
    const std::string path = tmp.Path("documents/" + name);
    WriteFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard " + intro + "\\par\n" +
                             "\\trowd\\cellx2000\\intbl A\\cell\\row\n\\trowd\\cellx2000\\intbl " + lower +
                             "\\cell\\row\n\\pard End.\\par}");
    return path;
  };
  const std::string linked =
      write("linked.rtf", "Intro.", "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt Link}}");
  const std::string spanned = write("spanned.rtf", "In{\\*\\bkmkstart Span}tro.", "C{\\*\\bkmkend Span}c");
  // Both cells selected, as by dragging down the column; Merge Cells.
  auto mergeColumn = [](TKdrSession& kdr, TDoc& doc) {
    const int32_t first = FirstTablePar(doc);
    // The upper cell is at first, its row end at first + 1 and the lower cell at first + 2. This
    // holds only while the upper cell has a single paragraph.
    DocSelection(doc).SetSelection(first, 0, first + 2, DocCore(doc).GetParLength(first + 2) - 1, 0);
    kdr.Idle();
    // A disabled command would leave the document alone as well, and so could be taken for a
    // refusal.
    ASSERT_TRUE(IsCommandEnabled(cmdMergeCells));
    kdr.Command(cmdMergeCells);
    kdr.Idle();
  };
  EXPECT_TRUE(RunKdr(tmp, {linked}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = SaveAndRead(kdr, doc);
    mergeColumn(kdr, doc);
    EXPECT_TRUE(kdr.Shown().empty());
    // One cell holds both texts; the row left with a continuation cell
    // alone goes with the table's check.
    EXPECT_EQ(TableRows(doc).size(), 1u);
    // The link stands whole in the merged cell, behind its first paragraph.
    TTextRange all{};
    DocText(doc).GetStoryRange(stMain, all);
    TField* field = nullptr;
    // Bookmarks are fields of another kind in the same list, so the kind is checked to find the
    // link. The file has one link, so it does not matter that the last match wins.
    for (TField* f : DocFields(doc).GetFieldsInRange(all))
      if (f->Kind == fkField) field = f;
    ASSERT_NE(field, nullptr);
    const int32_t first = FirstTablePar(doc);
    EXPECT_EQ(field->Range.Start.Pos, MakePos(first + 1, 0));
    // The link covers "Link", offsets 0 to 4, in the merged cell's second paragraph; "A" keeps the
    // first.
    EXPECT_EQ(field->Range.End.Pos, MakePos(first + 1, 4));
    EXPECT_NE(SaveAndRead(kdr, doc).find("HYPERLINK"), std::string::npos);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
  }));
  EXPECT_TRUE(RunKdr(tmp, {spanned}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = SaveAndRead(kdr, doc);
    kdr.Answer({idOK});
    mergeColumn(kdr, doc);
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(
        kdr.Shown()[0].Text,
        "This operation cannot be applied to the current selection because of the contained bookmarks or fields.");
    EXPECT_EQ(DocUndo(doc).UndoIndex, -1) << "nothing to undo";
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
  }));
}

// An upper cell of two empty paragraphs stays where it is when Merge Cells
// brings the lower cell's text up behind it: a bookmark from it to the text
// after the table is not cut, and the merge goes ahead without a message.
TEST(TableDialogs, MergeCellsDownBehindAnUpperCellOfEmptyParagraphsKeepsItsBookmark) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/empty-upper.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Intro.\\par\n"
                 "\\trowd\\cellx2000\\intbl {\\*\\bkmkstart Top}\\par\\intbl \\cell\\row\n"
                 "\\trowd\\cellx2000\\intbl Lower\\cell\\row\n\\pard E{\\*\\bkmkend Top}nd.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = SaveAndRead(kdr, doc);
    // A search backwards from position 0 can match only at the start, so this tests for a prefix
    // and ignores what follows "Lower" in the paragraph.
    auto startsWithLower = [&doc](int32_t par) {
      std::u16string text;
      DocText(doc).GetParTextWithListLabel(par, text);
      return text.rfind(u"Lower", 0) == 0;
    };
    const int32_t first = FirstTablePar(doc);
    // The upper cell holds paragraphs first and first + 1 and its row ends at first + 2, which
    // puts the lower cell at first + 3.
    ASSERT_TRUE(startsWithLower(first + 3));
    DocSelection(doc).SetSelection(first, 0, first + 3, DocCore(doc).GetParLength(first + 3) - 1, 0);
    kdr.Idle();
    ASSERT_TRUE(IsCommandEnabled(cmdMergeCells));
    kdr.Command(cmdMergeCells);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(TableRows(doc).size(), 1u);
    // With the row end between the cells gone, "Lower" moves up by one, from first + 3 to first +
    // 2, and both empty paragraphs are still in front of it.
    EXPECT_TRUE(startsWithLower(first + 2));
    TField* mark = DocFields(doc).FindBookmark(u"Top");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->Range.Start.Pos, MakePos(first, 0));
    // The end must still lie in the text after the table: if it had been drawn into the merged
    // cell, the bookmark would have been cut short.
    EXPECT_FALSE(DocTables(doc).IsTablePar(mark->Range.End.Pos.Par));
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
  }));
}

}  // namespace tabledialogstest
