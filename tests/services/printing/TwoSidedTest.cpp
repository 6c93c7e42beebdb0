// Two-sided and booklet printing: the per-printer codes, the order of the
// jobs in every mode, the booklet imposition, the Print dialog's two-sided
// controls, the wizard, the turn-the-stack prompt and its pictures.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Printers.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/printing/PrintDialog.h"
#include "services/printing/PrintPlan.h"
#include "services/printing/SheetLayout.h"
#include "services/printing/TwoSidedCodes.h"
#include "services/printing/TwoSidedForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace {

TEST(TwoSidedCodes, StoredTextsReadPerPrinterAndAreWrittenBackClean) {
  struct TCase {
    const char* Stored;
    const char* Clean;
  } cases[] = {
      {"", ""},
      {"Laser||100||Ink||002", "Laser||100||Ink||002"},
      {"Laser||001||", "Laser||001"},                    // a trailing empty line
      {"Laser", "Laser||000"},                           // odd number of lines: no code
      {"Laser||1", "Laser||000"},                        // a short code
      {"Laser||1x0||Ink||003", "Laser||000||Ink||003"},  // not digits
      {"Laser||104", "Laser||000"},                      // a feed code above 3
      {"Laser||200", "Laser||000"},                      // neither duplex nor not
      {"||101||Ink||011", "Ink||011"},                   // an empty name goes with its code
      {"Ink||003||Ink||100", "Ink||003"},                // the first of a name counts
      {"Laser||1000", "Laser||000"},                     // too long
  };
  for (const TCase& c : cases) EXPECT_EQ(TTwoSidedCodes::Parse(c.Stored).Join(), c.Clean) << c.Stored;

  TTwoSidedCodes codes = TTwoSidedCodes::Parse("Laser||100||Ink||002");
  TTwoSidedCode code;
  ASSERT_TRUE(codes.Find("Ink", code));
  EXPECT_EQ(code, (TTwoSidedCode{0, 0, 2}));
  EXPECT_FALSE(codes.Find("ink", code));
  // A printer described anew moves to the top.
  codes.Set("Ink", TTwoSidedCode{1, 1, 0});
  codes.Set("PDF file", TTwoSidedCode{0, 0, 1});
  EXPECT_EQ(codes.Join(), "PDF file||001||Ink||110||Laser||100");
}

// Steps as text: page list entries by number, "-" a blank side, "+" a
// passed slot, "c" after an entry whose side gets cut lines.
std::string Describe(const std::vector<TPrintStep>& steps) {
  std::string s;
  for (const TPrintStep& step : steps) {
    if (!s.empty()) s += ' ';
    if (step.Kind == skBlankSide)
      s += '-';
    else if (step.Kind == skSkipSlot)
      s += '+';
    else
      s += step.Index == kBlankSlot ? std::string("b") : std::to_string(step.Index);
    if (step.Cut) s += 'c';
  }
  return s;
}

TPrintPlanInput Manual(int32_t n, uint8_t feed, int32_t copies = 1, bool collate = false, int32_t per = 1) {
  TPrintPlanInput in;
  in.Entries = n;
  in.PerSheet = per;
  in.Copies = in.CopiesReading = copies;
  in.Collate = collate;
  in.TwoSided = true;
  in.Code = TTwoSidedCode{0, 0, feed};
  return in;
}

struct TPlanCase {
  const char* Name;
  TPrintPlanInput In;
  std::vector<std::string> Jobs;  // the steps of each job
  std::vector<int> Prompts;       // the prompt pass before each job (-1 none)
  int32_t Sheets;                 // the sheets the prompts name
};

void ExpectPlan(const TPlanCase& c) {
  const std::vector<TPrintPass> plan = PlanPrintRun(c.In);
  ASSERT_EQ(plan.size(), c.Jobs.size()) << c.Name;
  for (size_t j = 0; j < plan.size(); ++j) {
    EXPECT_EQ(Describe(plan[j].Steps), c.Jobs[j]) << c.Name << ", job " << j;
    EXPECT_EQ(plan[j].Prompt, c.Prompts[j]) << c.Name << ", job " << j;
    if (plan[j].Prompt >= 0) {
      EXPECT_EQ(plan[j].PromptSheets, c.Sheets) << c.Name;
    }
  }
}

TEST(PrintPlan, ManualTwoSidedOnePagePerSideFollowsTheFeedCode) {
  const TPlanCase cases[] = {
      // Five pages (entries 0..4): pass 1 a blank side, pages 5, 3, 1;
      // pass 2 pages 4, 2.
      {"feed 0", Manual(5, 0), {"- 4 2 0", "3 1"}, {0, 1}, 3},
      {"feed 1", Manual(5, 1), {"0 2 4 -", "3 1"}, {0, 1}, 3},
      {"feed 2", Manual(5, 2), {"1 3 -", "4 2 0"}, {0, 1}, 3},
      {"feed 3", Manual(5, 3), {"- 3 1", "4 2 0"}, {0, 1}, 3},
      {"even count, no blank side", Manual(4, 1), {"0 2", "3 1"}, {0, 1}, 2},
      // Two copies not collated: each page twice in a row, the blank side
      // too; the prompts count the sheets of both copies.
      {"2 copies, feed 2", Manual(5, 2, 2), {"1 1 3 3 - -", "4 4 2 2 0 0"}, {0, 1}, 6},
      {"2 copies collated, feed 0", Manual(3, 0, 2, true), {"- 2 0 - 2 0", "1 1"}, {0, 1}, 4},
      // One page: no prompt, one step of the slot counter before each copy.
      {"one page", Manual(1, 0, 2), {"+ 0 + 0"}, {-1}, 0},
  };
  for (const TPlanCase& c : cases) ExpectPlan(c);
}

TEST(PrintPlan, ManualTwoSidedWithSeveralPagesPerSideGoesBySides) {
  // Four pages per side: ten entries make sides 0 (0-3), 1 (4-7) and 2
  // (8-11, two of them blank slots); 10 mod 8 = 2 lies in 1..4, so the
  // first pass gets a blank side.  Thirteen entries: 13 mod 8 = 5, none.
  const TPlanCase cases[] = {
      {"feed 1", Manual(10, 1, 1, true, 4), {"0 1 2 3 8 9 10 11 -", "4 5 6 7"}, {0, 1}, 2},
      {"feed 0", Manual(10, 0, 1, true, 4), {"- 8 9 10 11 0 1 2 3", "4 5 6 7"}, {0, 1}, 2},
      {"feed 2", Manual(10, 2, 1, true, 4), {"4 5 6 7 -", "8 9 10 11 0 1 2 3"}, {0, 1}, 2},
      {"feed 3", Manual(10, 3, 1, true, 4), {"- 4 5 6 7", "8 9 10 11 0 1 2 3"}, {0, 1}, 2},
      {"13 entries", Manual(13, 1, 1, true, 4), {"0 1 2 3 8 9 10 11", "12 13 14 15 4 5 6 7"}, {0, 1}, 2},
      {"fits one side", Manual(3, 1, 2, true, 4), {"0 1 2 0 1 2"}, {-1}, 0},
  };
  for (const TPlanCase& c : cases) ExpectPlan(c);
}

TEST(PrintPlan, DuplexPrintersAndSingleSidedPrinting) {
  TPrintPlanInput duplex = Manual(3, 0, 3, true);
  duplex.Code = TTwoSidedCode{1, 0, 0};
  TPrintPlanInput uncollated = duplex;
  uncollated.Collate = false;
  TPrintPlanInput plain = Manual(3, 0, 2, true);
  plain.TwoSided = false;
  TPrintPlanInput plainUncollated = plain;
  plainUncollated.Collate = false;
  const TPlanCase cases[] = {
      // Collated copies on a duplex printer: a job per copy.
      {"duplex collated", duplex, {"0 1 2", "0 1 2", "0 1 2"}, {-1, -1, -1}, 0},
      {"duplex not collated", uncollated, {"0 0 0 1 1 1 2 2 2"}, {-1}, 0},
      {"single-sided collated", plain, {"0 1 2 0 1 2"}, {-1}, 0},
      {"single-sided not collated", plainUncollated, {"0 0 1 1 2 2"}, {-1}, 0},
  };
  for (const TPlanCase& c : cases) ExpectPlan(c);
  EXPECT_TRUE(PlanPrintRun(Manual(0, 0)).empty());
}

TPrintPlanInput Booklet(int32_t n, uint8_t duplex, uint8_t feed, int32_t per, int32_t columns,
                        int32_t size = INT32_MAX) {
  TPrintPlanInput in = Manual(n, feed, 1, true, per);
  in.Booklets = true;
  in.Code.Duplex = duplex;
  in.Booklet = BookletSlotList(n, size, per, columns);
  return in;
}

TEST(PrintPlan, BookletsPrintTheImposedSidesWithCutLinesOnOneSideOfEachSheet) {
  const TPlanCase cases[] = {
      // Eight pages, two per side, on a duplex printer: 8|1, 2|7, 6|3, 4|5.
      {"duplex", Booklet(8, 1, 0, 2, 2), {"7c 0c 1 6 5c 2c 3 4"}, {-1}, 0},
      // By hand, feed code 1: the even sides up, then the odd ones down,
      // those with cut lines.
      {"feed 1", Booklet(8, 0, 1, 2, 2), {"7 0 5 2", "3c 4c 1c 6c"}, {0, 1}, 2},
      {"feed 0", Booklet(8, 0, 0, 2, 2), {"5 2 7 0", "3c 4c 1c 6c"}, {0, 1}, 2},
      {"feed 3", Booklet(8, 0, 3, 2, 2), {"3 4 1 6", "5c 2c 7c 0c"}, {0, 1}, 2},
      // A single page lands in the second slot of its side.
      {"one page", Booklet(1, 0, 1, 2, 2), {"+ 0"}, {-1}, 0},
  };
  for (const TPlanCase& c : cases) ExpectPlan(c);
}

TEST(BookletImposition, PagesFoldIntoBookletsAndSpreadsAcrossTheSheetSides) {
  // Ten pages at four per side: folded (last, first), (second, second
  // last)... with 11 and 10 past the end, then four blanks; stride 8.
  int32_t stride = 0;
  const std::vector<int32_t> folded = FoldedBookletList(10, INT32_MAX);
  EXPECT_EQ(folded, (std::vector<int32_t>{11, 0, 1, 10, 9, 2, 3, 8, 7, 4, 5, 6}));
  const std::vector<int32_t> four = BookletSlotList(10, INT32_MAX, 4, 2, &stride);
  EXPECT_EQ(stride, 8);
  const int32_t B = kBlankSlot;
  EXPECT_EQ(four, (std::vector<int32_t>{11, 0, 7, 4, 1, 10, 5, 6, 9, 2, B, B, 3, 8, B, B}));
  // Six pages in booklets of four: two booklets, 0-3 and 4-7 (6 and 7
  // blank).
  EXPECT_EQ(FoldedBookletList(6, 4), (std::vector<int32_t>{3, 0, 1, 2, 7, 4, 5, 6}));
  // Two pages per side: the folded list itself, padded to whole sheets.
  EXPECT_EQ(BookletSlotList(6, INT32_MAX, 2, 2), (std::vector<int32_t>{7, 0, 1, 6, 5, 2, 3, 4}));
  EXPECT_EQ(BookletSlotList(2, 4, 2, 2), (std::vector<int32_t>{3, 0, 1, 2}));
  // Sixteen per side on a 4 x 4 grid: two spreads a row, mirrored in each
  // row on the back of the sheet.
  const std::vector<int32_t> sixteen = BookletSlotList(64, INT32_MAX, 16, 4, &stride);
  EXPECT_EQ(stride, 8);
  ASSERT_EQ(sixteen.size(), 64u);
  EXPECT_EQ(std::vector<int32_t>(sixteen.begin(), sixteen.begin() + 4), (std::vector<int32_t>{63, 0, 59, 4}));
  EXPECT_EQ(std::vector<int32_t>(sixteen.begin() + 16, sixteen.begin() + 20), (std::vector<int32_t>{5, 58, 1, 62}));
  EXPECT_TRUE(FoldedBookletList(0, 4).empty());
}

class TwoSidedDialog : public testing::Test {
 protected:
  void SetUp() override {
    Saved = PrintOptions;
    PrintOptions = TPrintOptions{};
    PrintOptions.BookletSize = INT32_MAX;
    TFakePrinters::Instance().Begin({TFakePrinter{"Laser", true, {}, {}, ""}});
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    TFakePrinters::Instance().End();
    PrintOptions = Saved;
  }
  TPrintOptions Saved;
  TTestDoc Doc{"text"};
};

TEST_F(TwoSidedDialog, BookletsTakeTwoPagesAndTwoSidedAndGiveThemBack) {
  TPrintForm d(nullptr, &Doc.Doc(), 6, 0, 0);
  EXPECT_FALSE(d.TwoSidedChk()->Checked());
  EXPECT_EQ(d.PerSheetLbl()->Caption(), "Pages per s&heet:");
  EXPECT_FALSE(d.BookletBx()->Enabled());
  EXPECT_EQ(d.BookletBx()->Text(), "Max");
  d.PerSheetBx()->SetItemIndex(3);  // 6 pages
  d.ApplyPagesPerSheetChoice();
  d.BookletChk()->Toggle();
  EXPECT_EQ(d.PerSheetChoice(), 1);  // 2 pages
  EXPECT_EQ(d.PerSheetBx()->Count(), 4);
  EXPECT_TRUE(d.TwoSidedChk()->Checked());
  EXPECT_FALSE(d.TwoSidedChk()->Enabled());
  EXPECT_EQ(d.PerSheetLbl()->Caption(), "Pages per s&heet side:");
  EXPECT_TRUE(d.BookletBx()->Enabled());
  EXPECT_TRUE(d.CutChk()->Enabled());
  d.BookletChk()->Toggle();
  EXPECT_EQ(d.PerSheetChoice(), 3);
  EXPECT_EQ(d.PerSheetBx()->Count(), 6);
  EXPECT_FALSE(d.TwoSidedChk()->Checked());
  EXPECT_TRUE(d.TwoSidedChk()->Enabled());
  EXPECT_EQ(d.PerSheetLbl()->Caption(), "Pages per s&heet:");
  // Sixteen pages stay sixteen with booklets.
  d.PerSheetBx()->SetItemIndex(5);
  d.BookletChk()->Toggle();
  EXPECT_EQ(d.PerSheetChoice(), 5);
  d.TwoSidedChk()->SetChecked(false);  // booklets print two-sided all the same
}

TEST_F(TwoSidedDialog, OkStoresTheTwoSidedChoicesAndTheUsersOwnTwoSidedBit) {
  PrintOptions.PrnDuplexInfoEx = "Laser||1x0||Other";
  PrintOptions.BookletSize = 8;
  PrintOptions.Flags = 4;  // cut lines
  TPrintForm d(nullptr, &Doc.Doc(), 6, 0, 0);
  d.FileChk()->SetChecked(false);  // the printer, whatever an earlier run chose
  EXPECT_EQ(d.BookletBx()->Text(), "8");
  EXPECT_TRUE(d.CutChk()->Checked());
  d.BookletChk()->Toggle();
  d.BookletBx()->SetItemIndex(2);  // 12
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  ASSERT_EQ(d.ModalResult(), mrOk);
  const TPrintChoice& c = d.Choice();
  EXPECT_TRUE(c.Booklets);
  EXPECT_TRUE(c.TwoSided);
  EXPECT_TRUE(c.CutLines);
  EXPECT_EQ(c.BookletSize, 12);
  EXPECT_EQ(c.TargetName, "Laser");
  EXPECT_EQ(c.Code, (TTwoSidedCode{0, 0, 0}));  // the damaged code reads "000"
  EXPECT_EQ(PrintOptions.BookletSize, 12);
  EXPECT_EQ(PrintOptions.Flags & 7u, 4u) << "two-sided stays the user's own";
  EXPECT_EQ(PrintOptions.PrnDuplexInfoEx, "Laser||000||Other||000");
  // "Max", and a copies text that is no number.
  d.BookletBx()->SetItemIndex(d.BookletBx()->Count() - 1);
  d.CopiesEdt()->SetText("x2");
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.Choice().BookletSize, INT32_MAX);
  EXPECT_EQ(d.Choice().Copies, 1);
}

TEST_F(TwoSidedDialog, AnUnknownPrinterRunsTheWizardAndItsCancelKeepsTheDialogOpen) {
  TPrintForm d(nullptr, &Doc.Doc(), 6, 0, 0);
  d.FileChk()->SetChecked(false);
  d.TwoSidedChk()->Toggle();
  EXPECT_EQ(d.PerSheetLbl()->Caption(), "Pages per s&heet side:");
  TModalDriver driver;
  std::string caption;
  driver.Then([&] {
    TTwoSidePrnOptForm* wizard = FindOpenForm<TTwoSidePrnOptForm>();
    ASSERT_NE(wizard, nullptr);
    caption = wizard->Caption();
    wizard->Choice(1)->Click();  // duplex
    SimulateClick(wizard->CancelBtn(), 3, 3);
  });
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(d.ModalResult(), mrNone);
  EXPECT_EQ(caption, "Two-sided Printing Options for \"Laser\"");
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("not been defined for \"Laser\" yet"),
            std::string::npos);
  TTwoSidedCode code;
  EXPECT_FALSE(d.Codes().Find("Laser", code));

  // Again, answered: a duplex printer with tablet binding.
  TModalDriver again;
  again.Then([&] {
    TTwoSidePrnOptForm* wizard = FindOpenForm<TTwoSidePrnOptForm>();
    ASSERT_NE(wizard, nullptr);
    wizard->Choice(1)->Click();
    wizard->Next();
    wizard->Choice(7)->Click();
    wizard->Next();
  });
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrOk);
  EXPECT_EQ(d.Choice().Code, (TTwoSidedCode{1, 1, 0}));
  EXPECT_EQ(PrintOptions.PrnDuplexInfoEx, "Laser||110");
}

TEST_F(TwoSidedDialog, OnlyPapersOtherThanLetterAndA4AskAboutThePaperInTheTray) {
  struct TCase {
    int32_t Width, Height;
    bool Asks;
  } cases[] = {{12240, 15840, false}, {11906, 16838, false}, {12240, 20160, true}, {8391, 11906, true}};
  for (const TCase& c : cases) {
    TTestDoc doc("text");
    TPageParams& page = DocSections(doc.Doc()).GetSectionOfPar(0)->PageParams;
    page.PageWidth = c.Width;
    page.PageHeight = c.Height;
    TPrintForm d(nullptr, &doc.Doc(), 1, 0, 0);
    TMessageBoxScript::Instance().Begin();
    TMessageBoxScript::Instance().Push(idNo);
    EXPECT_EQ(d.ConfirmTwoSidedPaperSize(), c.Asks) << c.Width << " x " << c.Height;
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), c.Asks ? 1u : 0u);
    TMessageBoxScript::Instance().Push(idIgnore);
    if (c.Asks) {
      EXPECT_FALSE(d.ConfirmTwoSidedPaperSize()) << "Ignore: the paper matches";
    }
  }
}

TEST(TwoSidedWizard, DuplexSkipsTheOtherTabsAndCancelLeavesTheCode) {
  TTwoSidePrnOptForm w(nullptr, TTwoSidedCode{0, 0, 3}, "Laser");
  EXPECT_EQ(w.Tab(), TTwoSidePrnOptForm::tbMain);
  EXPECT_FALSE(w.BackBtn()->Enabled());
  EXPECT_EQ(w.NextBtn()->Caption(), "&Next >");
  EXPECT_TRUE(w.Choice(0)->Checked());
  EXPECT_TRUE(w.Choice(2)->Checked());
  EXPECT_TRUE(w.Choice(4)->Checked());
  w.Choice(1)->Click();
  w.Next();
  EXPECT_EQ(w.Tab(), TTwoSidePrnOptForm::tbDuplex);
  EXPECT_EQ(w.NextBtn()->Caption(), "OK");
  EXPECT_NE(w.MainLbl()->Caption().find("Duplex printers"), std::string::npos);
  w.Back();
  EXPECT_EQ(w.Tab(), TTwoSidePrnOptForm::tbMain);
  EXPECT_NE(w.MainLbl()->Caption().find("requires the following information"), std::string::npos);
  // Not duplex: both printer tabs, Back from the second to the first.
  w.Choice(0)->Click();
  w.Next();
  EXPECT_EQ(w.Tab(), TTwoSidePrnOptForm::tbNonDuplex1);
  EXPECT_EQ(w.NextBtn()->Caption(), "&Next >");
  w.Choice(3)->Click();  // prints on the reverse side
  w.Next();
  EXPECT_EQ(w.Tab(), TTwoSidePrnOptForm::tbNonDuplex2);
  w.Choice(5)->Click();  // delivers face down
  w.Back();
  EXPECT_EQ(w.Tab(), TTwoSidePrnOptForm::tbNonDuplex1);
  w.Next();
  w.Next();
  EXPECT_EQ(w.ModalResult(), mrOk);
  EXPECT_EQ(w.Code(), (TTwoSidedCode{0, 0, 0}));

  // Cancel through the modal run: the caller's code stays.
  TTwoSidedCode code{0, 0, 2};
  TModalDriver driver;
  driver.Then([] {
    TTwoSidePrnOptForm* wizard = FindOpenForm<TTwoSidePrnOptForm>();
    ASSERT_NE(wizard, nullptr);
    wizard->Choice(1)->Click();
    SimulateClick(wizard->CancelBtn(), 3, 3);
  });
  EXPECT_FALSE(ShowTwoSidedOptionsWizard(code, "Laser"));
  EXPECT_EQ(code, (TTwoSidedCode{0, 0, 2}));
}

TEST(TwoSidedPrompt, TheTextsFollowTheCountThePassAndTheFeed) {
  TTwoSidePrintForm one(nullptr, "Laser", 1, 1, TTwoSidedCode{0, 0, 1});
  EXPECT_EQ(one.Caption(), "Two-Sided Printing (Laser)");
  EXPECT_EQ(one.Step2Lbl()->Caption(),
            "When printing of the first side is complete, please move the sheet of paper back into the input tray "
            "with the blank side facing UP, then click OK.");
  EXPECT_TRUE(one.TabB()->Visible());
  EXPECT_FALSE(one.TabA()->Visible());
  TTwoSidePrintForm many(nullptr, "Laser", 3, 0, TTwoSidedCode{0, 0, 2});
  EXPECT_EQ(many.Step1Lbl()->Caption(),
            "Please place 3 blank paper sheet(s) in the input tray of your printer, then click OK.");
  EXPECT_EQ(many.Step2Lbl()->Caption(),
            "When printing of the 3 page(s) is complete, please move the stack of printed pages back into the input "
            "tray with the blank side facing DOWN, then click OK.");
  EXPECT_TRUE(many.TabA()->Visible());
  EXPECT_FALSE(many.TabB()->Visible());
}

TEST(TwoSidedPictures, OverlaysMeetTheCornersAndLeaveTheirKeyColourOut) {
  // 6 x 4 backgrounds, 2 x 2 overlays whose bottom-right pixel is the key.
  const TColor key = 0x00FF00FF;
  std::map<std::string, TBitmap> pictures;
  auto solid = [](int32_t w, int32_t h, TColor c) {
    TBitmap b(w, h);
    b.Fill(c);
    return b;
  };
  pictures["DPLXMAIN1"] = solid(6, 4, clWhite);
  pictures["DPLXMAIN2"] = solid(6, 4, clSilver);
  TBitmap low = solid(2, 2, key);
  low.SetPixel(0, 0, clRed);
  pictures["DPLX1"] = low;
  TBitmap high = solid(2, 2, key);
  high.SetPixel(1, 0, clBlue);
  pictures["DPLX6"] = high;
  auto source = [&](const std::string& name, TBitmap& out) {
    auto it = pictures.find(name);
    if (it == pictures.end()) return false;
    out = it->second;
    return true;
  };
  TBitmap a;
  ASSERT_TRUE(ComposeTwoSidedPicture(a, 1, source));
  ASSERT_EQ(a.Width(), ScaleByUiFont(6));
  if (a.Width() == 6) {
    EXPECT_EQ(a.Pixel(4, 2), clRed);    // the overlay's corner meets the background's
    EXPECT_EQ(a.Pixel(5, 3), clWhite);  // its key colour is left out
    EXPECT_EQ(a.Pixel(0, 0), clWhite);
  }
  TBitmap b;
  ASSERT_TRUE(ComposeTwoSidedPicture(b, 32 | 2, source));  // DPLX2 missing: left out
  if (b.Width() == 6) {
    EXPECT_EQ(b.Pixel(2, 1), clBlue);  // bits 5 and 6 sit at (1, 1)
    EXPECT_EQ(b.Pixel(1, 1), clSilver);
    EXPECT_EQ(b.Pixel(5, 3), clSilver);
  }
  pictures.clear();
  EXPECT_FALSE(ComposeTwoSidedPicture(b, 1, source));
  // The built-in pictures are there.
  TBitmap built;
  for (uint8_t bits : {1, 3, 2, 96, 64, 16, 20, 24}) EXPECT_TRUE(ComposeTwoSidedPicture(built, bits)) << int(bits);
  EXPECT_TRUE(LoadTwoSidedPicture("BINDING1", built));
  EXPECT_TRUE(LoadTwoSidedPicture("BINDING2", built));
}

}  // namespace
