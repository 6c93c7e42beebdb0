#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Printers.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/printing/MinMargins.h"
#include "services/printing/PageRanges.h"
#include "services/printing/PrintDialog.h"
#include "services/printing/SheetLayout.h"
#include "tests/support/TestDocBuilder.h"

namespace {

constexpr int32_t kLetterW = 12240, kLetterH = 15840;

TEST(PageRanges, RangeTextsAreReadAsTyped) {
  struct TCase {
    const char* Text;
    bool Valid;
    std::vector<TPageRange> Ranges;
  } cases[] = {
      {"", true, {}},
      {"5,1-3", true, {{4, 4}, {0, 2}}},
      {" 1 - 3 ; 5 ", true, {{0, 2}, {4, 4}}},
      {"1 3", true, {{12, 12}}},  // blanks go: page 13
      {"2,2", true, {{1, 1}, {1, 1}}},
      {"1,", true, {{0, 0}}},  // one separator may end the text
      {"20", true, {{19, 19}}},
      {"0", false, {}},
      {"3-1", false, {}},
      {"-2", false, {}},
      {"21", false, {}},
      {"1,,2", false, {}},  // an empty part between separators
      {",", false, {}},
      {"1-2-3", false, {}},
      {"a", false, {}},
      {"4294967297", false, {}},  // too many digits: not wrapped to 1
      {"99999999999999999999", false, {}},
  };
  for (const TCase& c : cases) {
    std::vector<TPageRange> ranges{{7, 7}};
    EXPECT_EQ(ParsePageRanges(c.Text, 20, ranges), c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(ranges, c.Ranges) << c.Text;
    }
  }
}

TEST(PageRanges, TheListKeepsTheRangeOrderAndTakesOddOrEvenPagesAndReverses) {
  const std::vector<TPageRange> typed{{4, 4}, {0, 2}};
  EXPECT_EQ(BuildPrintPageList(typed, psAllPages, false), (std::vector<int32_t>{4, 0, 1, 2}));
  EXPECT_EQ(BuildPrintPageList(typed, psAllPages, true), (std::vector<int32_t>{2, 1, 0, 4}));
  // "2-6": odd page numbers 3, 5; even ones 2, 4, 6.
  const std::vector<TPageRange> twoToSix{{1, 5}};
  EXPECT_EQ(BuildPrintPageList(twoToSix, psOddPages, false), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(BuildPrintPageList(twoToSix, psOddPages, true), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(BuildPrintPageList(twoToSix, psEvenPages, false), (std::vector<int32_t>{1, 3, 5}));
}

TPrintPageGeometry Letter(bool landscape = false, int32_t margin = 1440) {
  TPrintPageGeometry g;
  g.Width = landscape ? kLetterH : kLetterW;
  g.Height = landscape ? kLetterW : kLetterH;
  g.Landscape = landscape;
  g.Left = g.Top = g.Right = g.Bottom = margin;
  return g;
}

TEST(SheetLayout, SeveralPagesPerSheetChooseTheGridAndSheetOfTheLargestScale) {
  // Two portrait Letter pages: a landscape sheet, side by side.
  TSheetLayout two = ChooseSheetLayout(1, {Letter(), Letter()}, -1);
  EXPECT_EQ(two.PerSheet, 2);
  EXPECT_EQ(two.Columns, 2);
  EXPECT_EQ(two.Rows, 1);
  EXPECT_EQ(two.Sheet, (TSheet{kLetterH, kLetterW, true}));
  // Two landscape pages: a portrait sheet, one above the other.
  TSheetLayout wide = ChooseSheetLayout(1, {Letter(true), Letter(true)}, -1);
  EXPECT_EQ(wide.Columns, 1);
  EXPECT_EQ(wide.Rows, 2);
  EXPECT_EQ(wide.Sheet, (TSheet{kLetterW, kLetterH, false}));
  EXPECT_TRUE(wide.AllLandscape);
  EXPECT_FALSE(PageTurned(wide, Letter(true)));
  // Four pages: 2 x 2 on a portrait sheet, each at half size.
  TSheetLayout four = ChooseSheetLayout(2, {Letter()}, -1);
  EXPECT_EQ(four.Columns * four.Rows, 4);
  EXPECT_FALSE(four.Sheet.Landscape);
  EXPECT_DOUBLE_EQ(PageScale(four, four.Sheet, Letter()), 0.5);
  // Sixteen: the first of the grids of the largest scale, 4 x 4 portrait.
  TSheetLayout sixteen = ChooseSheetLayout(5, {Letter()}, -1);
  EXPECT_EQ(sixteen.Columns, 4);
  EXPECT_EQ(sixteen.Rows, 4);
  // A landscape page among portrait ones turns.
  TSheetLayout mixed = ChooseSheetLayout(1, {Letter(), Letter(true)}, -1);
  EXPECT_TRUE(PageTurned(mixed, Letter(true)));
  EXPECT_EQ(mixed.Columns, 2);
  // One page per sheet: each page keeps its own paper.
  TSheetLayout one = ChooseSheetLayout(0, {Letter(), Letter(true)}, -1);
  EXPECT_EQ(one.Columns * one.Rows, 1);
  EXPECT_EQ(SheetForPage(one, Letter(true)), (TSheet{kLetterH, kLetterW, true}));
}

TEST(SheetLayout, AnActualPaperSizeCentresAShrunkPageOnIt) {
  int a4 = -1;
  for (int row = 0; row < PaperSizeCount; ++row)
    if (PaperSizeRow(row).PrinterCode == 9) a4 = row;
  ASSERT_GE(a4, 0);
  TSheetLayout layout = ChooseSheetLayout(0, {Letter()}, a4);
  const TSheet sheet = SheetForPage(layout, Letter());
  EXPECT_EQ(sheet, (TSheet{11905, 16838, false}));
  // Narrower than Letter: the width decides.
  EXPECT_DOUBLE_EQ(PageScale(layout, sheet, Letter()), 11905.0 / kLetterW);
  // A landscape page on one page per sheet takes the paper turned.
  EXPECT_EQ(SheetForPage(layout, Letter(true)), (TSheet{16838, 11905, true}));
}

TEST(SheetLayout, MarginsInsideTheUnprintableEdgesAskForAShrink) {
  EXPECT_DOUBLE_EQ(EdgeFitFactor(12240, 720, 720), 1.0);
  EXPECT_DOUBLE_EQ(EdgeFitFactor(10000, 200, 700), 0.9);
  const TSheetLayout one = ChooseSheetLayout(0, {Letter()}, -1);
  int32_t problem = 7;
  // Half-inch edges under inch margins: nothing to do.
  auto halfInch = [](const TSheet&) { return TRect{720, 720, 720, 720}; };
  EXPECT_DOUBLE_EQ(MarginFitFactor(one, {Letter(), Letter()}, halfInch, problem), 1.0);
  EXPECT_EQ(problem, -1);
  // The second page's quarter-inch margins meet half-inch edges: the page
  // shrinks so that its margin covers them, and it is named.
  std::vector<TPrintPageGeometry> pages{Letter(), Letter(false, 360), Letter(false, 360)};
  pages[1].Section = 1;
  const double fit = MarginFitFactor(one, pages, halfInch, problem);
  EXPECT_NEAR(fit, (kLetterW + 2.0 * 360 - 2.0 * 720) / kLetterW, 1e-9);
  EXPECT_EQ(problem, 1);
  // Two pages per sheet: each page's half of the sheet has room to spare
  // across, so only the edges along the long side count.
  const TSheetLayout two = ChooseSheetLayout(1, {Letter(), Letter()}, -1);
  EXPECT_DOUBLE_EQ(MarginFitFactor(two, {Letter(), Letter()}, halfInch, problem), 1.0);
}

TEST(SheetLayout, ASheetNoPaperMatchesGetsAPaperOfItsOwnName) {
  const std::vector<TPrinterPaper> papers{{2100, 2970, "A4"}, {2159, 2794, "Letter"}};
  EXPECT_EQ(FindPrinterPaper(papers, kLetterW, kLetterH), 1);
  EXPECT_EQ(FindPrinterPaper(papers, kLetterH, kLetterW), 1);  // either orientation
  EXPECT_EQ(FindPrinterPaper(papers, kLetterW + 50, kLetterH), 1);  // within a millimetre
  EXPECT_EQ(FindPrinterPaper(papers, kLetterW + 120, kLetterH), -1);
  EXPECT_EQ(CustomPaperName(7200, 10080), "_kst_127000 x 177800");
  EXPECT_EQ(CustomPaperName(10080, 7200), "_kst_127000 x 177800");
}

class MinMargins : public testing::Test {
 protected:
  void SetUp() override { ClearMinMarginsCache(); }
  void TearDown() override {
    TFakePrinters::Instance().End();
    ClearMinMarginsCache();
  }
};

TEST_F(MinMargins, ThousandthsOfAnInchBecomeTwipsAsThePrinterDialogGivesThem) {
  EXPECT_EQ(MarginThousandthsToTwips(250), 360);
  EXPECT_EQ(MarginThousandthsToTwips(167), 230);  // 16 x 72 / 5
  EXPECT_EQ(MarginThousandthsToTwips(0), 0);
}

TEST_F(MinMargins, TheDefaultPrintersAnswersAreKeptPerSheetUntilTheDefaultChanges) {
  TRect m;
  TFakePrinters::Instance().Begin({});
  EXPECT_FALSE(DefaultPrinterMinMargins(kLetterW, kLetterH, 0, m));  // no default printer
  TFakePrinters::Instance().Begin({TFakePrinter{"Laser", true, {}, TRect{250, 167, 250, 167}, ""},
                                   TFakePrinter{"Ink", false, {}, TRect{500, 500, 500, 500}, ""}});
  ASSERT_TRUE(DefaultPrinterMinMargins(kLetterW, kLetterH, 0, m));
  EXPECT_EQ(m.Left, 360);
  EXPECT_EQ(m.Top, 230);
  ASSERT_TRUE(DefaultPrinterMinMargins(kLetterW, kLetterH, 0, m));
  EXPECT_EQ(TFakePrinters::Instance().MarginQueries, 1);  // the same sheet asks once
  ASSERT_TRUE(DefaultPrinterMinMargins(kLetterH, kLetterW, 1, m));
  EXPECT_EQ(TFakePrinters::Instance().MarginQueries, 2);
  // A new default printer: its own answers.
  TFakePrinters::Instance().Printers()[0].IsDefault = false;
  TFakePrinters::Instance().Printers()[1].IsDefault = true;
  ASSERT_TRUE(DefaultPrinterMinMargins(kLetterW, kLetterH, 0, m));
  EXPECT_EQ(m.Left, 720);
  EXPECT_EQ(TFakePrinters::Instance().MarginQueries, 3);
  // Back to the first: the cache held only the other printer's answers.
  TFakePrinters::Instance().Printers()[0].IsDefault = true;
  TFakePrinters::Instance().Printers()[1].IsDefault = false;
  ASSERT_TRUE(DefaultPrinterMinMargins(kLetterW, kLetterH, 0, m));
  EXPECT_EQ(m.Left, 360);
  EXPECT_EQ(TFakePrinters::Instance().MarginQueries, 4);
}

class PrintDialog : public testing::Test {
 protected:
  void SetUp() override {
    SavedFlags = PrintOptions.Flags;
    TFakePrinters::Instance().Begin({TFakePrinter{"Laser", true, {}, {}, ""}});
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    TFakePrinters::Instance().End();
    PrintOptions.Flags = SavedFlags;
  }
  void ChoosePerSheet(TPrintForm& d, int choice) {
    d.PerSheetBx()->SetItemIndex(choice);
    d.ApplyPagesPerSheetChoice();
  }
  uint32_t SavedFlags = 0;
  TTestDoc Doc{"text"};
};

TEST_F(PrintDialog, SeveralPagesPerSheetTickAndLockCollateAndOnePageGivesItBack) {
  PrintOptions.Flags &= ~1u;
  TPrintForm d(nullptr, &Doc.Doc(), 5, 0, 0);
  EXPECT_FALSE(d.CollateChk()->Checked());
  EXPECT_TRUE(d.CollateChk()->Enabled());
  ChoosePerSheet(d, 2);
  EXPECT_TRUE(d.CollateChk()->Checked());
  EXPECT_FALSE(d.CollateChk()->Enabled());
  ChoosePerSheet(d, 0);
  EXPECT_FALSE(d.CollateChk()->Checked());
  EXPECT_TRUE(d.CollateChk()->Enabled());
  // Two several-page choices in a row remember the ticked state.
  ChoosePerSheet(d, 1);
  ChoosePerSheet(d, 2);
  ChoosePerSheet(d, 0);
  EXPECT_TRUE(d.CollateChk()->Checked());
  // One printable page: nothing to collate.
  TPrintForm single(nullptr, &Doc.Doc(), 3, 2, 0);
  EXPECT_FALSE(single.CollateChk()->Enabled());
}

// The printer's own settings are offered for a printer, not for a file;
// the dialog has its help page.
TEST_F(PrintDialog, PropertiesOpenThePrintersOwnSettingsOnlyForAPrinter) {
  TPrintForm d(nullptr, &Doc.Doc(), 3, 0, 0);
  EXPECT_TRUE(d.HasHelpButton());
  EXPECT_EQ(d.HelpContext(), 4100u);
  d.FileChk()->SetChecked(false);
  SimulateClick(d.FileChk(), 3, 3);
  ASSERT_TRUE(d.FileChk()->Checked());
  EXPECT_FALSE(d.PropsBtn()->Enabled());
  SimulateClick(d.FileChk(), 3, 3);
  ASSERT_FALSE(d.FileChk()->Checked());
  ASSERT_TRUE(d.PropsBtn()->Enabled());
  SimulateClick(d.PropsBtn(), 3, 3);
  EXPECT_EQ(TFakePrinters::Instance().PropertiesShown, 1);
  // Cancelled or not, the print dialog stays as it was.
  TFakePrinters::Instance().PropertiesAccepted = false;
  SimulateClick(d.PropsBtn(), 3, 3);
  EXPECT_EQ(TFakePrinters::Instance().PropertiesShown, 2);
  EXPECT_EQ(d.PrinterBx()->Text(), "Laser");
  // An unknown printer opens nothing.
  EXPECT_FALSE(ShowPrinterProperties("Gone"));
  EXPECT_EQ(TFakePrinters::Instance().PropertiesShown, 2);
}

TEST_F(PrintDialog, AttachedEnvelopesLeaveAllPagesButNotTypedRanges) {
  // Ten pages, the last two attached envelopes.
  TPrintForm d(nullptr, &Doc.Doc(), 10, 2, 8);
  EXPECT_EQ(d.AllRb()->Caption(), "&All pages (8)");
  EXPECT_EQ(d.CurrentRb()->Caption(), "Curr&ent page (9)");
  EXPECT_FALSE(d.CurrentRb()->Enabled());  // the current page is an envelope
  EXPECT_FALSE(d.SelectionRb()->Enabled());
  EXPECT_EQ(d.PrinterBx()->Text(), "Laser");
  std::vector<TPageRange> ranges;
  ASSERT_TRUE(d.ReadPageRanges(ranges));
  EXPECT_EQ(ranges, (std::vector<TPageRange>{{0, 7}}));
  d.PagesEdt()->SetText("9-10");
  EXPECT_TRUE(d.PagesRb()->Checked());
  ASSERT_TRUE(d.ReadPageRanges(ranges));
  EXPECT_EQ(ranges, (std::vector<TPageRange>{{8, 9}}));
}

TEST_F(PrintDialog, OkReadsTheChoiceAndAnInvalidRangeKeepsTheDialogOpen) {
  TPrintForm d(nullptr, &Doc.Doc(), 4, 0, 1);
  d.PagesEdt()->SetText("2,9");
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrNone);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Page range is invalid.");

  d.PagesEdt()->SetText("4,2-3");
  d.SubsetBx()->SetItemIndex(2);
  d.ReverseChk()->SetChecked(true);
  d.CopiesEdt()->SetText("3");
  d.CollateChk()->SetChecked(true);
  d.PaperBx()->SetItemIndex(1);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  ASSERT_EQ(d.ModalResult(), mrOk);
  const TPrintChoice& c = d.Choice();
  EXPECT_EQ(c.Printer, "Laser");
  EXPECT_EQ(c.Range, prPageRanges);
  EXPECT_EQ(c.Ranges, (std::vector<TPageRange>{{3, 3}, {1, 2}}));
  EXPECT_EQ(c.Subset, psEvenPages);
  EXPECT_TRUE(c.Reverse);
  EXPECT_EQ(c.Copies, 3);
  EXPECT_TRUE(c.Collate);
  EXPECT_EQ(c.PaperRow, 0);
  EXPECT_EQ(PrintOptions.Flags & 1u, 1u);

  // A copies text that is no number counts as one copy; the current page.
  d.CopiesEdt()->SetText("two");
  d.CurrentRb()->SetChecked(true);
  d.FileChk()->SetChecked(true);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.Choice().Copies, 1);
  EXPECT_EQ(d.Choice().Ranges, (std::vector<TPageRange>{{1, 1}}));
  EXPECT_TRUE(d.Choice().Printer.empty());
}

}  // namespace
