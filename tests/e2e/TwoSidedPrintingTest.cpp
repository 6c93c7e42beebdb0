// End to end: two-sided printing from the Print dialog (Ctrl+P): the wizard
// describes the PDF target once, the prompts come between the two passes,
// each pass is its own file; booklets on a target described as duplex; a
// first pass that fails asks nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/Printers.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/printing/PrintDialog.h"
#include "services/printing/PrintRun.h"
#include "services/printing/TwoSidedForms.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestSupport.h"

namespace {

// Letter pages "Page 1" to "Page n", one a page.
std::string PagesRtf(int n) {
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840"
      "\\margl1440\\margr1440\\margt1440\\margb1440\\pard\\plain\\f0\\fs24 ";
  for (int i = 1; i <= n; ++i) rtf += "Page " + std::to_string(i) + (i < n ? ".\\par\\page " : ".\\par}");
  return rtf;
}

// A step for the form that ready() finds up; at earlier turns of the loops
// it waits for a later one.
void WhenUp(TModalDriver& driver, const std::function<bool()>& ready, const std::function<void()>& step,
            int tries = 2000) {
  driver.Then([&driver, ready, step, tries] {
    if (!ready() && tries > 0) return WhenUp(driver, ready, step, tries - 1);
    step();
  });
}

// The Print dialog: the change, then OK; a PDF file when one is named.
void PrintDialogStep(TModalDriver& driver, const std::string& pdf, const std::function<void(TPrintForm&)>& change) {
  WhenUp(
      driver, [] { return FindOpenForm<TPrintForm>() != nullptr; },
      [pdf, change] {
        TPrintForm* form = FindOpenForm<TPrintForm>();
        ASSERT_NE(form, nullptr);
        if (!pdf.empty()) {
          form->FileChk()->SetChecked(true);
          AnswerFileDialogWith(pdf);
        }
        change(*form);
        SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
      });
}

void PromptStep(TModalDriver& driver, std::vector<std::string>& seen) {
  WhenUp(
      driver, [] { return FindOpenForm<TTwoSidePrintForm>() != nullptr; },
      [&seen] {
        TTwoSidePrintForm* prompt = FindOpenForm<TTwoSidePrintForm>();
        ASSERT_NE(prompt, nullptr);
        seen.push_back(prompt->Caption() + " | " +
                       (prompt->TabA()->Visible() ? prompt->Step1Lbl()->Caption() : prompt->Step2Lbl()->Caption()));
        SimulateClick(prompt->DlgButtons()->Button(dbkOK), 3, 3);
      });
}

std::vector<std::vector<int32_t>> Sides(const TPrintedJob& job) {
  std::vector<std::vector<int32_t>> sides;
  for (const TPrintedSide& side : job.Sides) sides.push_back(side.Pages);
  return sides;
}

TEST(TwoSidedPrinting, ByHandThePdfTargetIsDescribedOnceAndEachPassIsAFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/five.rtf");
  WriteFileBytes(path, PagesRtf(5));
  const std::string pdf = tmp.Path("documents/both.pdf"), second = tmp.Path("documents/both-2.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    TModalDriver driver;
    std::vector<std::string> prompts;
    bool described = false;
    PrintDialogStep(driver, pdf, [](TPrintForm& form) {
      form.TwoSidedChk()->Toggle();
      EXPECT_EQ(form.PerSheetLbl()->Caption(), "Pages per s&heet side:");
    });
    WhenUp(
        driver, [] { return FindOpenForm<TTwoSidePrnOptForm>() != nullptr; },
        [&described] {
          TTwoSidePrnOptForm* wizard = FindOpenForm<TTwoSidePrnOptForm>();
          EXPECT_EQ(wizard->Caption(), "Two-sided Printing Options for \"PDF file\"");
          SimulateClick(wizard->Choice(0), 3, 3);  // not a duplex printer
          SimulateClick(wizard->NextBtn(), 3, 3);
          SimulateClick(wizard->Choice(2), 3, 3);  // prints on the front side
          SimulateClick(wizard->NextBtn(), 3, 3);
          SimulateClick(wizard->Choice(5), 3, 3);  // printed side facing DOWN
          SimulateClick(wizard->NextBtn(), 3, 3);
          described = true;
        });
    PromptStep(driver, prompts);
    PromptStep(driver, prompts);
    kdr.Answer({idOK});  // the target is not described yet
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(described);
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("These have not been defined for \"PDF file\" yet."), std::string::npos);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0],
              "Two-Sided Printing (PDF file) | Please place 3 blank paper sheet(s) in the input tray of your printer, "
              "then click OK.");
    EXPECT_NE(prompts[1].find("3 page(s) is complete"), std::string::npos);
    EXPECT_NE(prompts[1].find("blank side facing UP"), std::string::npos);
    // Pass 1 pages 1, 3, 5 and a blank side; pass 2 pages 4, 2.
    const std::vector<TPrintedJob>& jobs = LastPrintRunJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].File, pdf);
    EXPECT_EQ(Sides(jobs[0]), (std::vector<std::vector<int32_t>>{{0}, {2}, {4}, {}}));
    EXPECT_EQ(jobs[1].File, second);
    EXPECT_EQ(Sides(jobs[1]), (std::vector<std::vector<int32_t>>{{3}, {1}}));
    EXPECT_EQ(PrintOptions.Flags & 2u, 2u);
    kdr.Answer({idNo, idNo});
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(std::filesystem::exists(second));
  // After exit the settings file holds the target's code.
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession&) {
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection("Print");
    EXPECT_EQ(ini.ReadValue("PrnDuplexInfoEx", ""), "PDF file||001");
  }));
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // The files themselves, side by side: the fronts and a blank side, then
  // the backs in turned order.
  const std::vector<std::pair<std::string, std::vector<std::string>>> passes{{pdf, {"1", "3", "5", ""}},
                                                                             {second, {"4", "2"}}};
  for (const auto& [file, sides] : passes) {
    ASSERT_EQ(pdfcheck::Info(file).Pages, int(sides.size())) << file;
    for (size_t side = 0; side < sides.size(); ++side) {
      std::vector<std::string> words;
      if (!sides[side].empty()) words = {"Page", sides[side] + "."};
      EXPECT_EQ(pdfcheck::Words(pdfcheck::PageText(file, int(side) + 1)), words) << file << " side " << side + 1;
    }
  }
}

TEST(TwoSidedPrinting, ABookletOnATargetDescribedAsDuplexFoldsItsPagesOnFourSides) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/eight.rtf");
  WriteFileBytes(path, PagesRtf(8));
  const std::string pdf = tmp.Path("documents/booklet.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    PrintOptions.PrnDuplexInfoEx = "PDF file||100";
    TModalDriver driver;
    PrintDialogStep(driver, pdf, [](TPrintForm& form) {
      form.BookletChk()->Toggle();
      EXPECT_TRUE(form.TwoSidedChk()->Checked());
      EXPECT_EQ(form.PerSheetBx()->Text(), "2 pages");
    });
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    const std::vector<TPrintedJob>& jobs = LastPrintRunJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(Sides(jobs[0]), (std::vector<std::vector<int32_t>>{{7, 0}, {1, 6}, {5, 2}, {3, 4}}));
    // The two-sided box was forced by the booklets: the user's own stays.
    EXPECT_EQ(PrintOptions.Flags & 2u, 0u);

    // Sixteen pages a side with cut lines: one sheet, the lines on its
    // front only.
    TModalDriver again;
    PrintDialogStep(again, tmp.Path("documents/sixteen.pdf"), [](TPrintForm& form) {
      form.BookletChk()->Toggle();
      form.PerSheetBx()->SetItemIndex(3);
      form.ApplyPagesPerSheetChoice();
      EXPECT_EQ(form.PerSheetChoice(), 5);
      form.CutChk()->SetChecked(true);
    });
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(LastPrintRunJobs().size(), 1u);
    const std::vector<TPrintedSide>& sides = LastPrintRunJobs()[0].Sides;
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_TRUE(sides[0].CutLines);
    EXPECT_FALSE(sides[1].CutLines);
    EXPECT_EQ(sides[0].Pages.size(), 16u);
  }));
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const pdfcheck::TPdfInfo info = pdfcheck::Info(pdf);
  EXPECT_EQ(info.Pages, 4);
  for (const auto& size : info.Sizes) EXPECT_EQ(size, std::make_pair(792, 612));
  // The file itself, sheet side by sheet side, half by half: folded, the
  // sheets read 1 to 8.
  const pdfcheck::TCrop left{0, 0, 396, 612}, right{396, 0, 396, 612};
  const int folded[4][2] = {{8, 1}, {2, 7}, {6, 3}, {4, 5}};
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(pdfcheck::Words(pdfcheck::PageText(pdf, side + 1, &left)),
              (std::vector<std::string>{"Page", std::to_string(folded[side][0]) + "."}))
        << "side " << side + 1;
    EXPECT_EQ(pdfcheck::Words(pdfcheck::PageText(pdf, side + 1, &right)),
              (std::vector<std::string>{"Page", std::to_string(folded[side][1]) + "."}))
        << "side " << side + 1;
  }
}

// Five pages in booklets of four: the second booklet's last sheet side has
// no page at all, yet it takes its place in the second pass, so that page 2
// and 3 still land on the back of pages 4 and 1.
TEST(TwoSidedPrinting, ASideOfBlankSlotsKeepsItsPlaceWhenBookletsAreTurnedByHand) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/five.rtf");
  WriteFileBytes(path, PagesRtf(5));
  const std::string pdf = tmp.Path("documents/booklets.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    PrintOptions.PrnDuplexInfoEx = "PDF file||001";
    TModalDriver driver;
    std::vector<std::string> prompts;
    PrintDialogStep(driver, pdf, [](TPrintForm& form) {
      form.BookletChk()->Toggle();
      form.BookletBx()->SetItemIndex(0);  // 4 pages a booklet
    });
    PromptStep(driver, prompts);
    PromptStep(driver, prompts);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[0].find("Please place 2 blank paper sheet(s)"), std::string::npos);
    const std::vector<TPrintedJob>& jobs = LastPrintRunJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(Sides(jobs[0]), (std::vector<std::vector<int32_t>>{{3, 0}, {-1, 4}}));
    EXPECT_EQ(Sides(jobs[1]), (std::vector<std::vector<int32_t>>{{-1, -1}, {1, 2}}));
  }));
}

TEST(TwoSidedPrinting, LandscapePagesAreRefusedAsBookletsAndNothingIsPrinted) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/wide.rtf");
  std::string rtf = PagesRtf(4);
  const std::string letter = "\\paperw12240\\paperh15840";
  rtf.replace(rtf.find(letter), letter.size(), "\\landscape\\paperw15840\\paperh12240");
  WriteFileBytes(path, rtf);
  const std::string pdf = tmp.Path("documents/wide.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    PrintOptions.PrnDuplexInfoEx = "PDF file||100";
    TModalDriver driver;
    // Two landscape pages a side stack in one column: no fold between them.
    PrintDialogStep(driver, pdf, [](TPrintForm& form) { form.BookletChk()->Toggle(); });
    kdr.Answer({idOK});
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text.rfind("Sorry but Landscape mode documents cannot be printed as booklets.", 0), 0u);
    EXPECT_TRUE(LastPrintRunJobs().empty());
  }));
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(TwoSidedPrinting, AFirstPassThatFailsIsReportedAndNoTurnPromptFollows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, PagesRtf(3));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    // A printer whose output cannot be written.
    TFakePrinters::Instance().Begin({TFakePrinter{"Broken", true, {}, {}, tmp.Path("no/such/folder/out.pdf")}});
    PrintOptions.PrnDuplexInfoEx = "Broken||001";
    TModalDriver driver;
    std::vector<std::string> prompts;
    PrintDialogStep(driver, "", [](TPrintForm& form) {
      EXPECT_EQ(form.PrinterBx()->Text(), "Broken");
      form.TwoSidedChk()->Toggle();
    });
    PromptStep(driver, prompts);
    kdr.Answer({idOK});
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(prompts.size(), 1u) << "only the prompt before the first pass";
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Cannot initialize printer.");
    TFakePrinters::Instance().End();
  }));
}

}  // namespace
