#include "platform/system/Printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/graphics/Graphics.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kLetterW = 12240, kLetterH = 15840, kA4W = 11906, kA4H = 16838;

// Sheets of their own size and orientation, one after the other, in one
// PDF file: the file has every page with its own paper.
TEST(PrintJob, APdfJobWritesOneSheetPerPageWithItsOwnPaperAndOrientation) {
  TTempFolders tmp;
  const std::string pdf = tmp.Path("out.pdf");
  auto job = TPrintJob::Create("", pdf);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->DpiX(), job->DpiY());
  job->SetSheet(kLetterW, kLetterH, false, "");
  const TSize letter = job->PhysicalSize();
  EXPECT_EQ(letter.cx, kLetterW * job->DpiX() / 1440);
  EXPECT_EQ(letter.cy, kLetterH * job->DpiY() / 1440);
  // A PDF file has no unprintable edges.
  EXPECT_EQ(job->PhysicalOffset().X, 0);
  ASSERT_TRUE(job->Begin("Three sheets"));
  TCanvas* canvas = job->BeginPage();
  ASSERT_NE(canvas, nullptr);
  canvas->Brush.Color = clBlack;
  canvas->FillRect(Rect(100, 100, 400, 400));
  ASSERT_TRUE(job->EndPage());
  job->SetSheet(kLetterW, kLetterH, true, "");
  EXPECT_EQ(job->PhysicalSize().cx, letter.cy);
  ASSERT_NE(job->BeginPage(), nullptr);
  ASSERT_TRUE(job->EndPage());
  // A size no standard paper has keeps its own size and name.
  job->SetSheet(7200, 10080, false, "_kst_127000 x 177800");
  ASSERT_NE(job->BeginPage(), nullptr);
  ASSERT_TRUE(job->EndPage());
  job->SetSheet(kA4W, kA4H, false, "");
  ASSERT_NE(job->BeginPage(), nullptr);
  ASSERT_TRUE(job->EndPage());
  ASSERT_TRUE(job->End());
  EXPECT_EQ(job->PagesPrinted(), 4);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!pdfcheck::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const pdfcheck::TPdfInfo info = pdfcheck::Info(pdf);
  EXPECT_EQ(info.Pages, 4);
  ASSERT_EQ(info.Sizes.size(), 4u);
  EXPECT_EQ(info.Sizes[0], std::make_pair(612, 792));
  EXPECT_EQ(info.Sizes[1], std::make_pair(792, 612));
  EXPECT_EQ(info.Sizes[2], std::make_pair(360, 504));
  EXPECT_EQ(info.Sizes[3], std::make_pair(595, 842));
}

TEST(PrintJob, AFileThatCannotBeWrittenOrAnUnknownPrinterFailsAtTheStart) {
  TTempFolders tmp;
  auto job = TPrintJob::Create("", tmp.Path("no/such/folder/out.pdf"));
  ASSERT_NE(job, nullptr);
  job->SetSheet(kLetterW, kLetterH, false, "");
  EXPECT_FALSE(job->Begin("doc"));
  EXPECT_EQ(job->BeginPage(), nullptr);
  EXPECT_FALSE(job->End());
  EXPECT_EQ(TPrintJob::Create("No such printer here", ""), nullptr);
}

// The fake printers of the tests stand in for the system's: their names,
// the default, papers, margins (turning with the sheet), and their jobs
// go to a PDF file whose printable area starts at the margins.
TEST(PrintJob, FakePrintersAnswerForTheSystemsPrinters) {
  TTempFolders tmp;
  TFakePrinter laser{"Laser", true, {{2159, 2794, "Letter"}, {2100, 2970, "A4"}}, TRect{250, 167, 250, 500},
                     tmp.Path("laser.pdf")};
  TFakePrinters::Instance().Begin({TFakePrinter{"Ink", false, {}, {}, tmp.Path("ink.pdf")}, laser});
  EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Ink", "Laser"}));
  EXPECT_EQ(DefaultPrinterName(), "Laser");
  EXPECT_TRUE(PrinterExists("Ink"));
  EXPECT_FALSE(PrinterExists("Gone"));
  EXPECT_EQ(PrinterPapers("Laser").size(), 2u);
  TRect m;
  ASSERT_TRUE(PrinterMinimumMargins("Laser", kLetterW, kLetterH, false, m));
  EXPECT_EQ(m.Left, 250);
  EXPECT_EQ(m.Top, 167);
  EXPECT_EQ(m.Bottom, 500);
  ASSERT_TRUE(PrinterMinimumMargins("Laser", kLetterW, kLetterH, true, m));
  EXPECT_EQ(m.Left, 167);
  EXPECT_EQ(m.Right, 500);
  EXPECT_FALSE(PrinterMinimumMargins("Gone", kLetterW, kLetterH, false, m));
  EXPECT_EQ(TFakePrinters::Instance().MarginQueries, 2);

  auto job = TPrintJob::Create("Laser", "");
  ASSERT_NE(job, nullptr);
  job->SetSheet(kLetterW, kLetterH, false, "");
  EXPECT_EQ(job->PhysicalOffset().X, 75);  // a quarter inch at 300 dpi
  EXPECT_EQ(job->PhysicalOffset().Y, 50);
  ASSERT_TRUE(job->Begin("On the laser"));
  ASSERT_NE(job->BeginPage(), nullptr);
  ASSERT_TRUE(job->EndPage());
  ASSERT_TRUE(job->End());
  TFakePrinters::Instance().End();
  EXPECT_TRUE(std::filesystem::exists(tmp.Path("laser.pdf")));
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("ink.pdf")));
}

// A sheet's canvas draws on the device itself: text stays text in fonts the
// file embeds (an installed face, a private font file and turned text
// alike), shapes stay shapes, a picture drawn twice is stored once at its
// own size, and an inversion leaves black on the paper.
TEST(PrintJob, ASheetKeepsTextAsTextInEmbeddedFontsAndPicturesAtTheirOwnSize) {
  TTempFolders tmp;
  TTestFontScope testFont;
  const std::string pdf = tmp.Path("vector.pdf");
  auto job = TPrintJob::Create("", pdf);
  ASSERT_NE(job, nullptr);
  job->SetSheet(kLetterW, kLetterH, false, "");
  ASSERT_TRUE(job->Begin("Vector"));
  TCanvas* canvas = job->BeginPage();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->IsPrintDevice());
  EXPECT_EQ(canvas->Target(), nullptr);
  canvas->Brush.Style = TBrushStyle::bsClear;
  canvas->Font.Name = "Arial";
  canvas->Font.Height = -50;
  canvas->ExtTextOut(300, 300, u"Printed words", nullptr);
  canvas->Font.Name = TestFontFamily;
  const double positions[] = {0, 25, 50, 75, 100};
  canvas->GlyphRunOut(300, 500, u"Fixed", positions);
  // Turned a quarter counter-clockwise about (600, 2000).
  canvas->SetTransform(TCanvasTransform{0, -1, 1, 0, 600, 2000});
  canvas->Font.Name = "Arial";
  canvas->TextOut(0, 0, "Turned");
  canvas->SetTransform(TCanvasTransform{});
  TBitmap picture(40, 30);
  picture.Fill(clRed);
  canvas->StretchDraw(Rect(300, 700, 700, 1000), picture);
  canvas->StretchDraw(Rect(900, 700, 1000, 775), picture);
  canvas->InvertRect(Rect(300, 1200, 600, 1500));
  ASSERT_TRUE(job->EndPage());
  ASSERT_TRUE(job->End());
  // A page of a few words and a tiny picture is small: nothing was drawn
  // as a picture of the sheet.
  EXPECT_LT(std::filesystem::file_size(pdf), 40000u);
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::vector<std::string> words = pdfcheck::Words(pdfcheck::PageText(pdf, 1));
  // (The test font's characters share one blank glyph: its text is not
  // read back, but the font is in the file.)
  for (const char* w : {"Printed", "words", "Turned"})
    EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w << " in " << ::testing::PrintToString(words);
  const std::vector<pdfcheck::TPdfFont> fonts = pdfcheck::Fonts(pdf);
  ASSERT_EQ(fonts.size(), 2u);
  for (const pdfcheck::TPdfFont& f : fonts) EXPECT_TRUE(f.Embedded) << f.Name;
  EXPECT_EQ(fonts[0].Name, "LiberationSans");
  EXPECT_EQ(fonts[1].Name.rfind("KestraneTest", 0), 0u) << fonts[1].Name;
  const std::vector<pdfcheck::TPdfImage> images = pdfcheck::Images(pdf);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Width, 40);
  EXPECT_EQ(images[0].Height, 30);
  EXPECT_EQ(images[0].Object, images[1].Object);
  // The inverted square is black on the paper (30 dots per inch: a tenth of
  // the job's pixels).
  const pdfcheck::TGreyPage grey = pdfcheck::RenderPage(pdf, 1, 30);
  ASSERT_GT(grey.Width, 0);
  EXPECT_LT(grey.At(45, 135), 20);
  EXPECT_GT(grey.At(45, 165), 235);
}

}  // namespace
