// The table dialogs on small fixture documents: the separator Convert Text
// to Table guesses and the counts it proposes, the limit of Split Cells,
// the remembered separator of Convert Table to Text, and the pages of
// Table Properties (widths, row navigation, header rows, shading, mixed
// values of damaged tables, Cancel).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/tables/CellDialogs.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/dialogs/tables/TablePropsDialog.h"

namespace tabledialogstest {

namespace {

// Builds documents from short markup, puts the selection where a test needs it, drives the
// dialogs' controls from code and compares the outcome with worked-out values. Cell and Row write
// one paragraph each and Cells joins them into a table row; Select, CaretAt and SelectCells set
// the selection the dialogs read. TPropsFixture hands Table Properties copies of the row
// definitions, so edits show in Records while the document keeps its own. Borders, heights and
// colours a test needs are therefore put into the document before the fixture is made. One test
// runs the dialog modally, through TModalDriver.
const std::string T = "[table=1]";
std::string Cell(const std::string& text) { return T + text + "{cell}\n"; }
// The row mark is a paragraph of its own, so a row of n cells takes n + 1 paragraphs: after
// "before" at 0, rows of two cells start at 1, 4 and 7. The definition is the left edge followed
// by the right edge of each cell, in twips.
std::string Row(const std::string& def) { return T + "{row " + def + "}\n"; }
// A row of n cells with the given edges.
std::string Cells(int n, const std::string& edges) {
  std::string s;
  // The letters start again after z, so the 27th cell holds "a" and long rows stay within plain
  // lowercase text.
  for (int i = 0; i < n; ++i) s += Cell(std::string(1, char('a' + i % 26)));
  return s + Row(edges);
}

// Rewrites the single range left by Reset and puts the caret at its end, so that the two agree.
void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

void CaretAt(TDoc& doc, int32_t par) { Select(doc, par, 0, par, 0); }

// Selects whole cells given by their paragraphs, one range each.
void SelectCells(TDoc& doc, const std::vector<int32_t>& pars) {
  // Starts from no range at all, unlike Select, because each cell is added as a range of its own.
  DocSelection(doc).Selection->SetCount(0);
  for (int32_t p : pars) DocSelection(doc).Selection->Add(p, 0, p, DocCore(doc).GetParLength(p));
  // The caret goes to the end of the last cell given, so pars must not be empty.
  DocSelection(doc).Caret = TCaretPos{MakePos(pars.back(), DocCore(doc).GetParLength(pars.back())), 0, 0};
}

// OK as the button row presses it.
void Ok(TStdDlgForm& form) {
  // The result is mrOk before the handler runs: a dialog that refuses its input shows mrNone
  // afterwards, one that accepts leaves mrOk standing.
  form.SetModalResult(mrOk);
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
}

void Choose(TComboBox* box, int index) {
  box->SetItemIndex(index);
  // The handler is called by hand so that the dialog reacts as it does to a user's choice.
  box->OnChange(box);
}

// The dialog of the table at a paragraph, on copies of its rows.
struct TPropsFixture {
  // The number passed as available is the width that percentages refer to: a table from 100 to
  // 9100 in 9000 twips comes out as 100 %.
  TPropsFixture(TDoc& doc, int32_t par, int32_t available) {
    TTextRange range{};
    DocTables(doc).GetTableRows(par, Rows, range);
    // Copies each definition; Rows still points at the document's own rows, so the document must
    // outlive the fixture.
    for (TTableRow* r : Rows) Records.push_back(r->Def);
    Form = std::make_unique<TTablePropsForm>(nullptr, &doc);
    // The form gets the address of Records and edits it in place. The controls can only be filled
    // after this, which is why UpdateControls follows.
    Form->SetRows(Rows, &Records, available, range.Start.Pos.Par);
    Form->UpdateControls(nullptr);
  }
  // Writes a row in the notation Cells takes, left edge first, so that a result can be compared
  // with the string the table was built from.
  std::string Edges(size_t row) const {
    const TRowDefinition& d = Records[row];
    std::string s = std::to_string(d.Left);
    for (int32_t c = 0; c < d.CellCount(); ++c) s += " " + std::to_string(d.Cells[c].RightEdge);
    return s;
  }
  template <class T>
  T* C(const char* name) {
    return Form->Control<T>(name);
  }
  std::vector<TTableRow*> Rows;
  std::vector<TRowDefinition> Records;
  // Declared last and so destroyed first, while the records it was given still exist.
  std::unique_ptr<TTablePropsForm> Form;
};

struct TableDialogs : ::testing::Test {
  void SetUp() override {
    // What the dialog remembers from one opening to the next would otherwise carry over between
    // tests.
    ResetTablePropsMemory();
    // Message boxes are recorded from here to TearDown, and tests read them back through Shown().
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override { TMessageBoxScript::Instance().End(); }
};

}  // namespace

// ------------------------------------------------------------ Insert Table

TEST_F(TableDialogs, TheSelectedTextSuggestsItsSeparatorAndColumns) {
  // Seventy commas cut a line into 71 pieces, more than a table row may have, so the proposal is
  // expected to stop at 63 columns.
  const std::string seventy(70, ',');
  struct TCase {
    const char* Title;
    std::string Text;
    // The code 2 stands for paragraph marks and 9 is the tab character; the others are the
    // separator itself.
    char16_t Separator;
    int32_t Columns;
  } cases[] = {
      {"three lines of commas", "a,b,c\nd,e,f\ng,h,i", u',', 3},
      {"unequal tabs, nothing else", "a{tab}b\nc{tab}d{tab}e\nf", 2, 1},
      {"tabs win over commas", "a{tab}b,c\nd{tab}e,f", 9, 2},
      {"70 commas", "x" + seventy + "y\nz" + seventy + "w", u',', 63},
      {"an en dash and a hyphen", "1\\u20132\n3-4", u'-', 2},
      {"a non-breaking hyphen counts as one", "1{nbhy}2\n3-4", u'-', 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc t(c.Text + "\nafter");
    // The closing "after" stays outside the selection. Three lines make four paragraphs, so last
    // is 2 and the dialog must propose 3 rows.
    const int32_t last = t.ParCount() - 2;
    // One less than the paragraph's length ends the selection before the last paragraph mark.
    Select(t.Doc(), 0, 0, last, DocCore(t.Doc()).GetParLength(last) - 1);
    const char16_t guess = GuessTableSeparator(t.Doc());
    EXPECT_EQ(guess, c.Separator);
    EXPECT_EQ(TableColumnsOfText(t.Doc(), guess), c.Columns);
    // The dialog checks the guess's button (the hyphen as "Other" with "-").
    TInsTableForm form(nullptr, &t.Doc(), 1);
    form.Prepare();
    // The buttons are paragraph marks, tabs, commas and Other, numbered 0 to 3.
    const int button = guess == 9 ? 1 : guess == u',' ? 2 : guess == u'-' ? 3 : 0;
    EXPECT_TRUE(form.SeparatorButton(button)->Checked());
    if (button == 3) {
      EXPECT_EQ(form.OtherEdt()->Text(), "-");
    }
    EXPECT_EQ(form.ColEdt()->Value(), c.Columns);
    EXPECT_EQ(form.RowEdt()->Value(), last + 1);
  }
}

TEST_F(TableDialogs, ColumnsTypedForParagraphMarksGiveTheRowsAndAnEmptyOtherSeparatorIsRefused) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line\n";
  TTestDoc t(text + "after");
  // Paragraphs 0 to 9, up to the end of the fourth letter of the last "line".
  Select(t.Doc(), 0, 0, 9, 4);
  TInsTableForm form(nullptr, &t.Doc(), 1);
  form.Prepare();
  ASSERT_TRUE(form.SeparatorButton(0)->Checked());
  EXPECT_EQ(form.RowEdt()->Value(), 10);
  form.ColEdt()->SetText("4");
  // Ten paragraphs in 4 columns fill two rows and half of a third, so the count is rounded up to
  // 3.
  EXPECT_EQ(form.RowEdt()->Value(), 3);
  form.ColEdt()->SetText("x");  // not a number: nothing follows
  EXPECT_EQ(form.RowEdt()->Value(), 3);
  // "Other" with its edit emptied keeps the dialog open.
  form.SeparatorButton(3)->SetChecked(true);
  // The click runs the button's handler, which enables the edit beside it.
  form.SeparatorButton(3)->Click();
  EXPECT_TRUE(form.OtherEdt()->Enabled());
  form.OtherEdt()->SetText("");
  // Puts a valid number in place of the "x", so that the blank separator is the only reason left
  // to refuse OK.
  form.ColEdt()->SetText("1");
  Ok(form);
  EXPECT_EQ(form.ModalResult(), mrNone);
  ASSERT_FALSE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text, "This value cannot be blank.");
  // A control character typed there cuts at paragraph marks.
  form.OtherEdt()->SetText(std::string(1, '\x07'));
  EXPECT_EQ(form.Separator(), 2);
}

TEST_F(TableDialogs, InsertModeStartsFromTheRememberedCountsAndRejectsCountsOutOfRange) {
  TTestDoc t("text");
  // The remembered column count is used as it is, while the zero rows below fall back to 5.
  GeneralOptions.TblData[0] = 7;
  GeneralOptions.InsTableRows = 0;  // damaged: the default
  TInsTableForm form(nullptr, &t.Doc(), 0);
  form.Prepare();
  EXPECT_EQ(form.ColEdt()->Value(), 7);
  EXPECT_EQ(form.RowEdt()->Value(), 5);
  // One above the largest column count and one below the smallest.
  for (const char* cols : {"64", "0"}) {
    form.ColEdt()->SetText(cols);
    Ok(form);
    EXPECT_EQ(form.ModalResult(), mrNone) << cols;
  }
  // With the columns back at 63, the count the 70 commas were cut down to, the refusal is left to
  // the number of rows.
  form.ColEdt()->SetText("63");
  form.RowEdt()->SetText("16385");
  Ok(form);
  EXPECT_EQ(form.ModalResult(), mrNone);
  // The options are global, so they go back to zero for the tests that follow.
  GeneralOptions.TblData[0] = 0;
  GeneralOptions.InsTableRows = 0;
}

// ------------------------------------------------------------ cell dialogs

TEST_F(TableDialogs, SplittingTwoCellsOfAFortyCellRowStopsBeforeSixtyFourCells) {
  // Forty cells of 200 twips each: the edges run from 0 to 8000.
  std::string edges = "0";
  for (int i = 1; i <= 40; ++i) edges += " " + std::to_string(i * 200);
  TTestDoc t("before\n" + Cells(40, edges) + "after");
  SelectCells(t.Doc(), {1, 2});
  // Two of the 40 cells are replaced by their parts: 38 + 2 * 12 = 62 cells fit, 38 + 2 * 13 = 64
  // do not. With two cells selected the total is always even, so 63 itself cannot come up here.
  EXPECT_FALSE(SplitExceedsRowLimit(t.Doc(), 12)) << "62 cells";
  EXPECT_TRUE(SplitExceedsRowLimit(t.Doc(), 13)) << "64 cells";
  TSplitCellsForm form(nullptr, &t.Doc(), 13, 1);
  Ok(form);
  EXPECT_EQ(form.ModalResult(), mrNone);
  ASSERT_FALSE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().back().Text,
            "This operation would exceed the maximum number of columns in a table row.");
  // The same form is corrected and accepted, which shows that the refusal left it usable.
  form.ColEdt()->SetText("12");
  Ok(form);
  EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST_F(TableDialogs, ConvertTableToTextShowsTheRememberedSeparator) {
  // One remembered value with the button it checks, the text of the Other edit and the separator
  // the dialog answers. The value 5 matches no button and falls back to tabs; only 59, the
  // semicolon, goes to Other, and the remaining cases leave "-" there.
  struct TCase {
    int32_t Remembered;
    int Button;
    const char* Other;
    int32_t Answer;
  } cases[] = {{2, 0, "-", 2}, {44, 2, "-", 44}, {9, 1, "-", 9}, {5, 1, "-", 9}, {59, 3, ";", 59}};
  for (const TCase& c : cases) {
    TTableToTextForm form(nullptr, c.Remembered);
    EXPECT_TRUE(form.SeparatorButton(c.Button)->Checked()) << c.Remembered;
    EXPECT_EQ(form.OtherEdt()->Text(), c.Other);
    EXPECT_EQ(form.OtherEdt()->Enabled(), c.Button == 3);
    EXPECT_EQ(form.Separator(), c.Answer);
  }
  // A control character typed as the separator converts with tabs.
  TTableToTextForm form(nullptr, 59);
  form.OtherEdt()->SetText(std::string(1, '\x01'));
  EXPECT_EQ(form.Separator(), 9);
}

// ------------------------------------------------------------ Table Properties

TEST_F(TableDialogs, OneHundredFiftyPercentScalesAFullWidthTableAndStoresIt) {
  TTestDoc t("before\n" + Cells(3, "100 3100 6100 9100") + Cells(3, "100 3100 6100 9100") + "after");
  CaretAt(t.Doc(), 1);
  TPropsFixture f(t.Doc(), 1, 9000);
  // The first entry of the box is percent. The table is exactly as wide as the space available, so
  // it starts at 100 %.
  Choose(f.C<TComboBox>("TableWidthCmbBx"), 0);
  // Preferred widths are stored in fiftieths of a percent: 100 % is 5000 and the 150 % below is
  // 7500.
  EXPECT_EQ(f.Records[0].PreferredWidth, 5000);
  EXPECT_EQ(f.C<TUpDownEdit>("TableWidthEdt")->Value(), 1000) << "tenths of a percent";
  // Setting the text only marks the width as pending; the edges move when another control is used
  // or the edits are validated.
  f.C<TUpDownEdit>("TableWidthEdt")->SetText("150");
  EXPECT_EQ(f.Edges(0), "100 3100 6100 9100") << "waits for another change";
  // The pending width is applied before the alignment.
  f.C<TRadioButton>("AlignCenterRadBtn")->SetChecked(true);
  f.C<TRadioButton>("AlignCenterRadBtn")->Click();
  for (size_t r = 0; r < 2; ++r) {
    // Distances from the left edge grow by half: 3000 becomes 4500, 6000 becomes 9000 and 9000
    // becomes 13500, each added to 100. Both rows change although the caret is in the first.
    EXPECT_EQ(f.Edges(r), "100 4600 9100 13600");
    EXPECT_EQ(f.Records[r].PreferredWidth, 7500);
    EXPECT_EQ(f.Records[r].Alignment, 1);
  }
  EXPECT_FALSE(f.C<TUpDownEdit>("LeftIndentEdt")->Enabled()) << "only while left aligned";
}

TEST_F(TableDialogs, APendingCellWidthIsAppliedAtOkAndAMeasureWidthChangesTheRow) {
  TTestDoc t("before\n" + Cells(3, "0 2000 4000 6000") + "after");
  CaretAt(t.Doc(), 2);
  TPropsFixture f(t.Doc(), 1, 6000);
  // The second entry gives the width as a measure and not as a percentage.
  Choose(f.C<TComboBox>("CellWidthCmbBx"), 1);
  f.C<TUpDownEdit>("CellWidthEdt")->SetValueInTwips(1000);
  // Going to the display unit and back may round the 1000 twips, so the expected edges are built
  // from the rounded value.
  const int32_t w = FromCurrentUnit(ToCurrentUnit(1000));  // as the unit shows it
  EXPECT_EQ(f.Edges(0), "0 2000 4000 6000");
  EXPECT_TRUE(f.Form->ValidateChangedEdits());
  // The second cell starts at 2000 and becomes w wide; the third keeps its 2000 and moves along.
  // With w at 1000 the row would read "0 2000 3000 5000".
  EXPECT_EQ(f.Edges(0), "0 2000 " + std::to_string(2000 + w) + " " + std::to_string(4000 + w));
  // An invalid typed width keeps the dialog open.
  f.C<TUpDownEdit>("CellWidthEdt")->SetText("abc");
  // OK validates the pending edits too, and text that is no number takes the modal result back.
  Ok(*f.Form);
  EXPECT_EQ(f.Form->ModalResult(), mrNone);
}

TEST_F(TableDialogs, RowNavigationWrapsRoundAndTheHeaderBoxNeedsARunFromTheTop) {
  const std::string row = Cells(2, "0 1000 2000");
  TTestDoc t("before\n" + row + row + row + "after");
  // Rows start at paragraphs 1, 4 and 7.
  CaretAt(t.Doc(), 7);
  TPropsFixture f(t.Doc(), 1, 2000);
  EXPECT_EQ(f.C<TLabel>("RowLbl")->Caption(), "Row 3");
  // Row 3 neither starts the table nor follows a header row, so it cannot become one.
  EXPECT_FALSE(f.C<TCheckBox>("HeaderRowChkBx")->Enabled());
  // Next on the last row goes on to the first. GetSelectedRows counts from 0 while the caption
  // counts from 1.
  SimulateClick(f.C<TButton>("RowNextBtn"), 3, 3);
  EXPECT_EQ(f.Form->GetSelectedRows(), std::vector<int32_t>{0});
  EXPECT_EQ(f.C<TLabel>("RowLbl")->Caption(), "Row 1");
  EXPECT_TRUE(f.C<TCheckBox>("HeaderRowChkBx")->Enabled());
  // This makes row 2 eligible as well, which is checked further down.
  f.C<TCheckBox>("HeaderRowChkBx")->Toggle();
  EXPECT_EQ(f.Records[0].Header, 1);
  // Previous on the first row wraps round to the last, index 2.
  SimulateClick(f.C<TButton>("RowPrevBtn"), 3, 3);
  EXPECT_EQ(f.Form->GetSelectedRows(), std::vector<int32_t>{2});
  SimulateClick(f.C<TButton>("RowPrevBtn"), 3, 3);
  EXPECT_EQ(f.Form->GetSelectedRows(), std::vector<int32_t>{1});
  EXPECT_TRUE(f.C<TCheckBox>("HeaderRowChkBx")->Enabled()) << "after a header row";
  // Rows 1 and 3 are not a run.
  SelectCells(t.Doc(), {1, 7});
  // The selection was changed behind the dialog's back, so the update has to be asked for before
  // its controls are read.
  f.Form->UpdateControls(f.C<TControl>("RowLbl"));
  // Rows with a gap between them are only counted; neighbouring rows are named by their numbers,
  // as in "Rows 1-2".
  EXPECT_EQ(f.C<TLabel>("RowLbl")->Caption(), "2 rows");
  EXPECT_FALSE(f.C<TCheckBox>("HeaderRowChkBx")->Enabled());
}

TEST_F(TableDialogs, AOneRowOneColumnTableHasNoNavigation) {
  TTestDoc t("before\n" + Cells(1, "0 2000") + "after");
  CaretAt(t.Doc(), 1);
  TPropsFixture f(t.Doc(), 1, 2000);
  for (const char* b : {"RowPrevBtn", "RowNextBtn", "ColPrevBtn", "ColNextBtn"})
    EXPECT_FALSE(f.C<TButton>(b)->Enabled()) << b;
}

TEST_F(TableDialogs, ShadingFirstPushesTheRowsColourDownToItsCells) {
  TTestDoc t("before\n" + Cells(3, "0 1000 2000 3000") + "after");
  // This is the document's own row. It has to be coloured before the fixture copies it.
  TTableRow* row = DocTables(t.Doc()).GetTableRow(1);
  row->Def.BgColor = 0x0000FF;
  // Cells with AutoColor show the row's colour; the third gets a colour of its own below.
  for (int c = 0; c < 3; ++c) row->Def.Cells[c].BgColor = AutoColor;
  row->Def.Cells[2].BgColor = 0x00FF00;
  CaretAt(t.Doc(), 1);
  TPropsFixture f(t.Doc(), 1, 3000);
  TColorPalComboBox* shade = f.C<TColorPalComboBox>("ShadingColorCmbBx");
  shade->SetSelectedColor(0x00FFFF);
  shade->OnChange(shade);
  const TRowDefinition& d = f.Records[0];
  // The row's colour is cleared once it has been handed down. The second cell, which relied on it,
  // now carries 0x0000FF itself, so it looks the same, and only the cell with the caret takes the
  // new colour.
  EXPECT_EQ(d.BgColor, AutoColor);
  EXPECT_EQ(d.Cells[0].BgColor, 0x00FFFF);
  EXPECT_EQ(d.Cells[1].BgColor, 0x0000FF);
  EXPECT_EQ(d.Cells[2].BgColor, 0x00FF00);
  EXPECT_EQ(row->Def.Cells[0].BgColor, AutoColor) << "the document waits for OK";
}

TEST_F(TableDialogs, MixedValuesOfADamagedTableShowBlankAndChangeNothing) {
  // Rows of different widths, a zero-width cell and equal edges.
  TTestDoc t("before\n" + Cells(3, "0 1000 1000 3000") + Cells(2, "0 1500 4000") + "after");
  // The first row takes paragraphs 1 to 4, so the second starts at 5. The two heights differ in
  // value and in sign, which makes the row height mixed.
  DocTables(t.Doc()).GetTableRow(1)->Def.Height = 300;
  DocTables(t.Doc()).GetTableRow(5)->Def.Height = -400;
  SelectCells(t.Doc(), {1, 5});
  // With no width available there is nothing to take a percentage of, and the width box offers a
  // single entry.
  TPropsFixture f(t.Doc(), 1, 0);
  EXPECT_EQ(f.C<TComboBox>("TableWidthCmbBx")->Count(), 1) << "no percent of a zero width";
  EXPECT_EQ(f.C<TCheckBox>("RowHeightChkBx")->State(), TCheckBoxState::cbGrayed);
  EXPECT_TRUE(f.C<TUpDownEdit>("ColWidthEdt")->Text().empty());
  EXPECT_TRUE(f.C<TUpDownEdit>("CellWidthEdt")->Text().empty());
  EXPECT_EQ(f.C<TLabel>("RowLbl")->Caption(), "Rows 1-2");
  // Checking the height box sets automatic heights until one is typed;
  // grayed gives each row its own back.
  TCheckBox* height = f.C<TCheckBox>("RowHeightChkBx");
  height->SetState(TCheckBoxState::cbChecked);
  // Runs the handler for the state just set, as a user's click on the box would.
  height->Click();
  EXPECT_EQ(f.Records[0].Height, 0);
  f.C<TUpDownEdit>("RowHeightEdt")->SetValueInTwips(500);
  // As with cell widths, the typed height is compared after the rounding of the display unit.
  const int32_t h = FromCurrentUnit(ToCurrentUnit(500));
  EXPECT_EQ(f.Records[0].Height, h);
  EXPECT_EQ(f.Records[1].Height, h);
  height->SetState(TCheckBoxState::cbGrayed);
  height->Click();
  // The form still knows the heights it started with, so each row gets its own value back and not
  // the 500 typed for both.
  EXPECT_EQ(f.Records[0].Height, 300);
  EXPECT_EQ(f.Records[1].Height, -400);
  // Edits left blank by mixed values count as unchanged, not as invalid.
  EXPECT_TRUE(f.Form->ValidateChangedEdits());
}

TEST_F(TableDialogs, CancelAfterNavigatingLeavesTheTableAndTheSelectionOnTheVisitedRow) {
  const std::string row = Cells(2, "0 1000 2000");
  TTestDoc t("before\n" + row + row + "after");
  CaretAt(t.Doc(), 1);
  // A copy, since the row itself could change while the dialog is open.
  const TRowDefinition before = DocTables(t.Doc()).GetTableRow(1)->Def;
  TModalDriver driver;
  // The step is queued first because the call that opens the dialog returns only once it has been
  // closed; the step itself must therefore press Cancel.
  driver.Then([] {
    TTablePropsForm* form = FindOpenForm<TTablePropsForm>();
    ASSERT_NE(form, nullptr);
    form->ShowPage(tpRow);
    SimulateClick(form->Control<TButton>("RowNextBtn"), 3, 3);
    form->Control<TCheckBox>("CantSplitChkBx")->Toggle();
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  ExecuteTablePropertiesDialog(t.Doc());
  // Without this the test could pass although the step never ran.
  EXPECT_TRUE(driver.Done());
  EXPECT_TRUE(RowDefinitionsEqual(DocTables(t.Doc()).GetTableRow(1)->Def, before));
  EXPECT_TRUE(DocSelection(t.Doc()).HasSelection());
  // The first row takes paragraphs 1 to 3, so the second starts at 4. Cancel takes back the edits
  // but not the move to another row.
  EXPECT_EQ(DocSelection(t.Doc()).Selection->GetSpan().Start.Pos.Par, 4) << "the second row stays selected";
}

// ------------------------------------------------------------ borders

namespace {

// Widths are in twips: 10 is 1/2 pt, 20 is 1 pt and 60 is 3 pt.
TBorderSide Line(int32_t width, int32_t color = AutoColor) {
  TBorderSide s;
  s.Width = width;
  s.Style = BorderSingle;
  s.Color = color;
  return s;
}

// Every side of every cell of the document's table without a line.
void ClearAllBorders(TDoc& doc, int32_t par) {
  std::vector<TTableRow*> rows;
  TTextRange range{};
  // Works on the document's rows, so it must run before a fixture copies them.
  DocTables(doc).GetTableRows(par, rows, range);
  for (TTableRow* r : rows)
    for (int32_t c = 0; c < r->Def.CellCount(); ++c)
      for (TBorderSide& s : r->Def.Cells[c].Borders) s = TBorderSide{};
}

}  // namespace

TEST_F(TableDialogs, ZonesShowTheStrongerOfTwoSidesAndChangesReachTheNeighbours) {
  // Each case prepares the document, acts on the dialog and checks the zones or the records. A
  // side belongs to a single cell, while a zone stands for a whole edge of the selection,
  // including the facing sides of the cells next to it.
  struct TCase {
    const char* Title;
    std::string Table;
    std::function<void(TTestDoc&)> Setup;  // borders and selection
    std::function<void(TPropsFixture&)> Act;
    std::function<void(TPropsFixture&)> Check;
  } cases[] = {
      {"the inner vertical zone shows the stronger side", Cells(2, "0 1000 2000"),
       [](TTestDoc& t) {
         // Only one of the two sides that meet here has a line; the second cell's left side stays
         // empty, yet the zone must show 60.
         DocTables(t.Doc()).GetTableRow(1)->Def.Cells[0].Borders[bsRight] = Line(60);
         SelectCells(t.Doc(), {1, 2});
       },
       [](TPropsFixture&) {},
       [](TPropsFixture& f) {
         EXPECT_TRUE(f.Form->TwoPreviewColumns());
         EXPECT_FALSE(f.Form->TwoPreviewRows());
         EXPECT_EQ(f.Form->Zone(bzInnerV).Width, 60);
         EXPECT_EQ(f.Form->Zone(bzLeft).Style, BorderNone);
         // 60 twips divided by 20 give the 3 pt of the hint.
         EXPECT_EQ(f.Form->ZoneHint(bzInnerV), "Width: 3 pt\rColor: Auto");
         EXPECT_TRUE(f.Form->PresetButton(1)->Visible()) << "inside borders for two cells";
       }},
      {"clearing a cell's left zone clears the neighbour's facing side", Cells(2, "0 1000 2000"),
       [](TTestDoc& t) {
         // Both sides of the shared edge carry a line. If only the selected cell's side were
         // cleared, the zone would go on showing the neighbour's.
         DocTables(t.Doc()).GetTableRow(1)->Def.Cells[0].Borders[bsRight] = Line(20);
         DocTables(t.Doc()).GetTableRow(1)->Def.Cells[1].Borders[bsLeft] = Line(20);
         CaretAt(t.Doc(), 2);
       },
       [](TPropsFixture& f) { f.Form->ApplyBorders(1 << bzLeft, 0); },
       [](TPropsFixture& f) {
         EXPECT_EQ(f.Records[0].Cells[0].Borders[bsRight].Style, BorderNone);
         EXPECT_EQ(f.Records[0].Cells[1].Borders[bsLeft].Style, BorderNone);
         EXPECT_EQ(f.Form->Zone(bzLeft).Style, BorderNone);
       }},
      {"a thinner line under a neighbour that also covers an unselected cell keeps its 3 pt",
       Cells(1, "0 2000") + Cells(2, "0 1000 2000"),
       [](TTestDoc& t) {
         // The upper cell spans both lower ones, so its bottom side also borders the cell at
         // paragraph 4, which is not selected.
         DocTables(t.Doc()).GetTableRow(1)->Def.Cells[0].Borders[bsBottom] = Line(60);
         CaretAt(t.Doc(), 3);
       },
       [](TPropsFixture& f) {
         Choose(f.C<TComboBox>("BorderWidthCmbBx"), 1);  // 1/2 pt
         // Zones are passed as bits, the first mask for lines to remove and the second for lines
         // to set.
         f.Form->ApplyBorders(0, 1 << bzTop);
       },
       [](TPropsFixture& f) {
         // Thinning this side would change the edge of the unselected cell too, so it keeps its 60
         // and the new line goes to the lower cell alone.
         EXPECT_EQ(f.Records[0].Cells[0].Borders[bsBottom].Width, 60);
         EXPECT_EQ(f.Records[1].Cells[0].Borders[bsTop].Width, 10);
         EXPECT_EQ(f.Form->Zone(bzTop).Width, 60) << "the edge still shows 3 pt";
       }},
      {"one cell: no inside presets, set all sets the four sides", Cells(3, "0 1000 2000 3000"),
       [](TTestDoc& t) { CaretAt(t.Doc(), 2); }, [](TPropsFixture& f) { SimulateClick(f.Form->PresetButton(3), 3, 3); },
       [](TPropsFixture& f) {
         EXPECT_FALSE(f.Form->PresetButton(1)->Visible());
         EXPECT_FALSE(f.Form->PresetButton(2)->Visible());
         // The four sides are numbered 0 to 3. No width was chosen, so the 10 is what the dialog
         // starts with.
         for (int s = 0; s < 4; ++s) EXPECT_EQ(f.Records[0].Cells[1].Borders[s].Width, 10) << s;
         // The neighbours' facing sides go with it; the far sides do not.
         EXPECT_EQ(f.Records[0].Cells[0].Borders[bsRight].Width, 10);
         EXPECT_EQ(f.Records[0].Cells[0].Borders[bsLeft].Style, BorderNone);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc t("before\n" + c.Table + "after");
    // The order matters: clear the lines, let the case set its own, and only then copy the rows
    // into the fixture.
    ClearAllBorders(t.Doc(), 1);
    c.Setup(t);
    TPropsFixture f(t.Doc(), 1, 2000);
    c.Act(f);
    // Brings the zones up to date after the action, before the case reads them.
    f.Form->UpdateControls(f.C<TControl>("BorderPaintBox"));
    c.Check(f);
  }
}

TEST_F(TableDialogs, AZoneClickTogglesItsLineAndALongPressPicksItUp) {
  TTestDoc t("before\n" + Cells(2, "0 1000 2000") + "after");
  ClearAllBorders(t.Doc(), 1);
  DocTables(t.Doc()).GetTableRow(1)->Def.Cells[1].Borders[bsTop] = Line(45, 0x0000FF);
  CaretAt(t.Doc(), 1);
  TPropsFixture f(t.Doc(), 1, 2000);
  Choose(f.C<TComboBox>("BorderWidthCmbBx"), 1);
  // The second argument is how long the button was held: 100 counts as a click, 1500 below as a
  // long press.
  f.Form->ClickZone(bzTop, 100);
  EXPECT_EQ(f.Records[0].Cells[0].Borders[bsTop].Width, 10);
  f.Form->ClickZone(bzTop, 100);
  EXPECT_EQ(f.Records[0].Cells[0].Borders[bsTop].Style, BorderNone) << "the same line again takes it away";
  // The second cell's top, held down: its width and colour are chosen,
  // nothing changes.
  CaretAt(t.Doc(), 2);
  // Moves the zones to the second cell, whose top line is 45 wide and has a colour of its own.
  f.Form->UpdateControls(f.C<TControl>("BorderPaintBox"));
  // Copied so that the row can be compared after the long press, which may only change the chosen
  // width and colour.
  const std::vector<TRowDefinition> before = f.Records;
  f.Form->ClickZone(bzTop, 1500);
  EXPECT_EQ(f.Form->ChosenBorderWidth(), 45);
  EXPECT_EQ(f.C<TColorPalComboBox>("BorderColorCmbBx")->SelectedColor(), TColor(0x0000FF));
  EXPECT_TRUE(RowDefinitionsEqual(f.Records[0], before[0]));
}

TEST_F(TableDialogs, BordersCopiedFromTheSamplePasteOntoOtherCellsAndAMixedZoneStaysAsItWas) {
  // The border clipboard is shared by the dialogs and outlives them, so the test empties it at
  // both ends.
  ResetTableBorderClipboard();
  // Two rows of two cells: paragraphs 1 and 2, then 4 and 5.
  TTestDoc t("before\n" + Cells(2, "0 1000 2000") + Cells(2, "0 1000 2000") + "after");
  ClearAllBorders(t.Doc(), 1);
  TRowDefinition& top = DocTables(t.Doc()).GetTableRow(1)->Def;
  // The two tops differ in width and colour, which makes the top zone mixed once both cells are
  // selected.
  top.Cells[0].Borders[bsTop] = Line(60, 0x0000FF);
  top.Cells[1].Borders[bsTop] = Line(10);
  top.Cells[0].Borders[bsLeft] = Line(20);
  TRowDefinition& bottom = DocTables(t.Doc()).GetTableRow(4)->Def;
  for (int32_t c = 0; c < bottom.CellCount(); ++c) bottom.Cells[c].Borders[bsTop] = Line(30);
  // In order: Copy Border, Copy All Borders, Paste Border, Paste All Borders.
  bool states[4];
  {
    // Nothing copied yet: only Copy All Borders, and Copy Border over a zone.
    CaretAt(t.Doc(), 1);
    TPropsFixture f(t.Doc(), 1, 2000);
    // -1 stands for a point outside the zones, where there is no single border to copy.
    f.Form->BorderMenuStates(-1, states);
    EXPECT_FALSE(states[0]);
    EXPECT_TRUE(states[1]);
    EXPECT_FALSE(states[2]);
    EXPECT_FALSE(states[3]);
    f.Form->BorderMenuStates(bzTop, states);
    EXPECT_TRUE(states[0]);
    // One border: the first cell's top, pasted under the last cell.
    f.Form->CopyZone(bzTop);
    // One copied border enables Paste Border only; there is no full set to paste yet.
    f.Form->BorderMenuStates(bzBottom, states);
    EXPECT_TRUE(states[2]);
    EXPECT_FALSE(states[3]);
    CaretAt(t.Doc(), 5);
    f.Form->UpdateControls(f.C<TControl>("BorderPaintBox"));
    // The line was copied from a top side and lands on a bottom side: width and colour travel, the
    // side does not.
    f.Form->PasteZone(bzBottom);
    EXPECT_EQ(f.Records[1].Cells[1].Borders[bsBottom].Width, 60);
    EXPECT_EQ(f.Records[1].Cells[1].Borders[bsBottom].Color, 0x0000FF);
    EXPECT_EQ(f.Records[1].Cells[1].Borders[bsTop].Width, 30) << "only that zone";
  }
  {
    // All borders of the first row, whose top is mixed: pasted on the
    // second row, the left line arrives and the tops stay.
    SelectCells(t.Doc(), {1, 2});
    // A new fixture copies the document's rows again, so the paste above, made in the first
    // fixture's records, is gone.
    TPropsFixture f(t.Doc(), 1, 2000);
    EXPECT_EQ(f.Form->Zone(bzTop).Style, BorderMixed);
    f.Form->BorderMenuStates(bzTop, states);
    EXPECT_FALSE(states[0]) << "a mixed zone is not copied alone";
    f.Form->CopyAllZones();
    f.Form->BorderMenuStates(-1, states);
    EXPECT_TRUE(states[3]);
    // Copying the full set replaces the single border copied before, so the two paste commands are
    // not offered together.
    EXPECT_FALSE(states[2]);
    SelectCells(t.Doc(), {4, 5});
    f.Form->UpdateControls(f.C<TControl>("BorderPaintBox"));
    f.Form->PasteAllZones();
    // The left zone of a two-cell selection is the left side of its first cell.
    EXPECT_EQ(f.Records[1].Cells[0].Borders[bsLeft].Width, 20);
    for (int c = 0; c < 2; ++c) EXPECT_EQ(f.Records[1].Cells[c].Borders[bsTop].Width, 30) << c;
  }
  // The clipboard outlives the dialog.
  CaretAt(t.Doc(), 1);
  TPropsFixture later(t.Doc(), 1, 2000);
  later.Form->BorderMenuStates(-1, states);
  EXPECT_TRUE(states[3]);
  ResetTableBorderClipboard();
}

TEST(TablePresetPictures, FourteenPicturesOneForEachPresetALayoutOffers) {
  // Remove all and set all for one cell; all four for the other layouts.
  std::vector<std::vector<uint32_t>> pictures;
  for (int layout = 0; layout < 4; ++layout)
    for (int preset = 0; preset < 4; ++preset) {
      // A single cell has no inside lines, so its two inside presets are left out: 4 * 4 - 2 = 14
      // pictures.
      if (layout == 0 && (preset == 1 || preset == 2)) continue;
      TBitmap bmp;
      DrawTablePresetGlyph(bmp, preset, layout, 24);
      std::vector<uint32_t> pixels;
      for (int32_t y = 0; y < bmp.Height(); ++y)
        for (int32_t x = 0; x < bmp.Width(); ++x) pixels.push_back(bmp.Pixel(x, y));
      pictures.push_back(pixels);
    }
  ASSERT_EQ(pictures.size(), 14u);
  // Compares each pair once, 91 in total, so no two presets can share a picture.
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
  // Set all of two by two draws the middle lines solid.
  TBitmap all;
  DrawTablePresetGlyph(all, 3, 3, 24);
  // Halfway across the 24 pixels lies 12: this point is on the vertical middle line, the next one
  // on the horizontal.
  EXPECT_EQ(all.Pixel(12, 6), TColor(0x000000));
  EXPECT_EQ(all.Pixel(6, 12), TColor(0x000000));
}

}  // namespace tabledialogstest
