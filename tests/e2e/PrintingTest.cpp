// End to end: the Print dialog from Ctrl+P and File > Print..., printing
// into PDF files.  The files are read back with pdfinfo where it is
// installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/plaintext/PlainTextWriter.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/stories/HeadersFooters.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/system/Printers.h"
#include "platform/testing/TestSeams.h"
#include "services/envelopes/EnvelopeDialog.h"
#include "services/printing/PrintDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/PrintedReport.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// "FlagsDOn": spaces shown as middle dots with the formatting marks.
constexpr uint32_t kSpaceDots = 0x4;
// View option flag: pictures shown as placeholders.
constexpr uint32_t kPicturesHidden = 0x1;

// Three Letter pages; the third is a landscape section, so the sizes of
// the printed pages tell which page came first.
std::string ThreePageRtf() {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh15840"
         "\\margl1440\\margr1440\\margt1440\\margb1440\\pard\\plain\\f0\\fs24 Page one text.\\par\\page "
         "Page two text.\\par\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240 Page three text.\\par}";
}

// Four pages: two of text, then two envelope pages the Envelopes command
// appended (paragraphs in the envelope styles, on 6 3/4 envelopes).
std::string EnvelopeRtf() {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
         "{\\s1 Envelope Address;}{\\s2 Envelope Return;}}\\paperw12240\\paperh15840"
         "\\pard\\plain\\f0\\fs24 Letter page one.\\par\\page Letter page two.\\par"
         "\\sect\\sectd\\lndscpsxn\\pgwsxn9360\\pghsxn5220\\marglsxn720\\margtsxn720"
         "\\pard\\plain\\s2\\f0\\fs20 Sender Street 1\\par\\pard\\plain\\s1\\f0\\fs24 Someone Else\\par"
         "\\sect\\sectd\\lndscpsxn\\pgwsxn9360\\pghsxn5220\\marglsxn720\\margtsxn720"
         "\\pard\\plain\\s2\\f0\\fs20 Sender Street 1\\par\\pard\\plain\\s1\\f0\\fs24 Another One\\par}";
}

// The Print dialog's steps: the given changes, print to a file, OK; the
// file dialog then takes the path.
void PrintToFile(TModalDriver& driver, const std::string& pdf, const std::function<void(TPrintForm&)>& change,
                 bool* shown) {
  driver.Then([&driver, pdf, change, shown] {
    TPrintForm* form = FindOpenForm<TPrintForm>();
    ASSERT_NE(form, nullptr);
    if (shown) *shown = true;
    if (change) change(*form);
    form->FileChk()->SetChecked(true);
    AnswerFileDialogWith(pdf);
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
}

TEST(Printing, CtrlPPrintsARangeIntoAPdfFileAndTwoPagesShareASheet) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  const std::string ranged = tmp.Path("documents/ranged.pdf"), shared = tmp.Path("documents/shared.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    EXPECT_TRUE(kdr.MenuEnabled(cmdPrintDocument));
    const int32_t zoom = DocZoom(*doc).Zoom;
    TModalDriver driver;
    bool shown = false;
    PrintToFile(
        driver, ranged,
        [](TPrintForm& form) {
          EXPECT_EQ(form.AllRb()->Caption(), "&All pages (3)");
          form.PagesEdt()->SetText("3,1");
          EXPECT_TRUE(form.PagesRb()->Checked());
        },
        &shown);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(std::filesystem::exists(ranged));
    // The view is the user's again.
    EXPECT_EQ(DocZoom(*doc).Zoom, zoom);
    EXPECT_EQ(DocView(*doc).ViewMode, vmPrintLayout);
    EXPECT_TRUE(kdr.Main().Enabled());
    EXPECT_FALSE(DocCore(*doc).Mode(mfNoWindow));

    // Again with the keys (the document window has them back), two pages
    // per sheet.
    TModalDriver again;
    PrintToFile(
        again, shared,
        [](TPrintForm& form) {
          form.PagesEdt()->SetText("1-2");
          form.PerSheetBx()->SetItemIndex(1);
          form.ApplyPagesPerSheetChoice();
        },
        nullptr);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(std::filesystem::exists(shared));
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  if (!pdfcheck::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const pdfcheck::TPdfInfo info = pdfcheck::Info(ranged);
  EXPECT_EQ(info.Pages, 2);
  ASSERT_EQ(info.Sizes.size(), 2u);
  // Page 3 (landscape) first, then page 1.
  EXPECT_EQ(info.Sizes[0], std::make_pair(792, 612));
  EXPECT_EQ(info.Sizes[1], std::make_pair(612, 792));
  const pdfcheck::TPdfInfo two = pdfcheck::Info(shared);
  EXPECT_EQ(two.Pages, 1);
  ASSERT_EQ(two.Sizes.size(), 1u);
  EXPECT_EQ(two.Sizes[0], std::make_pair(792, 612));
}

// File > Print into a PDF file: every page holds the document's own text
// (the main text with its note, the header and the footer on each page,
// the table's cells), found and copied from the file; the fonts are in it.
TEST(Printing, FilePrintGivesAPdfFileHoldingTheDocumentsText) {
  TTempFolders tmp;
  const TPrintedReport report;
  const std::string path = tmp.Path("documents/report.rtf");
  WriteFileBytes(path, report.Rtf());
  const std::string pdf = tmp.Path("documents/report.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TModalDriver driver;
    bool shown = false;
    PrintToFile(driver, pdf, nullptr, &shown);
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintDocument));
    kdr.Idle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(kdr.Shown().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const int32_t pages = GetPageCount(*doc);
    EXPECT_EQ(pages, 3);
    if (!pdfcheck::HaveTool("pdftotext") || !pdfcheck::HaveTool("pdffonts")) return;
    ASSERT_EQ(pdfcheck::Info(pdf).Pages, pages);
    // The document's words: its main text and note (plain text leaves out
    // the note's number, printed at the reference and before the note),
    // and the header and footer once a page.
    std::string text;
    TTextRange range;
    DocText(*doc).GetMainAndNotesRange(range);
    EXPECT_EQ(WritePlainText(*doc, &range, teUtf8, DocFiles(*doc).LineBreakStyle, text, false), 0);
    std::vector<std::string> expected = pdfcheck::Words(text);
    expected.insert(expected.end(), {"1", "1"});
    for (int32_t page = 0; page < pages; ++page)
      for (const int slot : {hfHeader, hfFooter})
        for (const std::string& word :
             pdfcheck::Words(HeaderFooterText(*doc, DocSections(*doc).GetHeaderFooter(0, slot))))
          expected.push_back(word);
    std::vector<std::string> printed;
    for (int page = 1; page <= pages; ++page) {
      const std::vector<std::string> words = pdfcheck::Words(pdfcheck::PageText(pdf, page));
      EXPECT_EQ(SortedWords(words), report.PageWords(size_t(page))) << page;
      printed.insert(printed.end(), words.begin(), words.end());
    }
    EXPECT_EQ(SortedWords(printed), SortedWords(expected));
    const std::vector<pdfcheck::TPdfFont> fonts = pdfcheck::Fonts(pdf);
    EXPECT_FALSE(fonts.empty());
    for (const pdfcheck::TPdfFont& f : fonts) EXPECT_TRUE(f.Embedded) << f.Name;
  }));
}

// The words a file prints on a page (from 1); empty without pdftotext.
std::vector<std::string> PrintedWords(const std::string& pdf, int page) {
  return pdfcheck::Words(pdfcheck::PageText(pdf, page));
}

TEST(Printing, AttachedEnvelopesAreLeftOutOfAllPagesAndOfferedAfterwards) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, EnvelopeRtf());
  const std::string pdf = tmp.Path("documents/letter.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    TModalDriver driver;
    PrintToFile(
        driver, pdf, [](TPrintForm& form) { EXPECT_EQ(form.AllRb()->Caption(), "&All pages (2)"); }, nullptr);
    kdr.Answer({idNo});
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text,
              "The active document has envelope(s) attached. Would you like to print the attached envelope(s) too?");
  }));
  if (!pdfcheck::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  EXPECT_EQ(pdfcheck::Info(pdf).Pages, 2);
}

// Yes to printing the attached envelopes: the Envelopes command prints the
// selected envelope pages, and afterwards the window is as it was: every
// page is there, Ctrl+End shows the last envelope with the status bar
// naming its page, and typed text lands on it where the user sees it.
TEST(Printing, PrintingTheAttachedEnvelopesLeavesTheirPagesInTheWindow) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, EnvelopeRtf());
  const std::string pdf = tmp.Path("documents/letter.pdf"), envelopes = tmp.Path("documents/envelopes.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    const int32_t zoom = DocZoom(*doc).Zoom;
    TModalDriver driver;
    PrintToFile(driver, pdf, nullptr, nullptr);
    bool envelopeDialog = false;
    driver.Then([&envelopeDialog] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      ASSERT_NE(form, nullptr);
      envelopeDialog = true;
      EXPECT_TRUE(form->AddresseeRadio(2)->Checked());
      TButton* print = form->Find<TButton>("PrintBtn");
      ASSERT_NE(print, nullptr);
      SimulateClick(print, 3, 3);
    });
    driver.Then([envelopes] {
      TPrintEnvForm* form = FindOpenForm<TPrintEnvForm>();
      ASSERT_NE(form, nullptr);
      form->ToFile->SetChecked(true);
      AnswerFileDialogWith(envelopes);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    kdr.Answer({idYes});
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(envelopeDialog);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(std::filesystem::exists(envelopes));
    EXPECT_EQ(DocZoom(*doc).Zoom, zoom);
    EXPECT_TRUE(kdr.Main().Enabled());
    EXPECT_EQ(GetPageCount(*doc), 4);
    EXPECT_EQ(DocFormats(*doc).CountEnvelopePages(), 2);

    kdr.Key(VK_END, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(GetDocViewService().PageOfPos(*doc, DocSelection(*doc).Caret.Pos), 3);
    EXPECT_EQ(kdr.StatusField(sbPage).rfind("Page 4/4", 0), 0u) << kdr.StatusField(sbPage);
    EXPECT_LE(DocView(*doc).GetFirstVisiblePage(), 3);
    EXPECT_GE(DocView(*doc).GetLastVisiblePage(), 3);
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    const TBitmap before = form->BackImage();
    kdr.Type("Z");
    kdr.Idle();
    const std::string text = kdr.DocText(*doc);
    EXPECT_NE(text.find("Another OneZ"), std::string::npos) << text;
    EXPECT_GT(ChangedPixels(before, form->BackImage(), Rect(0, 0, before.Width(), before.Height())), 0);
    EXPECT_EQ(kdr.StatusField(sbPage).rfind("Page 4/4", 0), 0u) << kdr.StatusField(sbPage);
  }));
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  EXPECT_EQ(pdfcheck::Info(pdf).Pages, 2);
  ASSERT_EQ(pdfcheck::Info(envelopes).Pages, 2);
  EXPECT_EQ(PrintedWords(envelopes, 1), (std::vector<std::string>{"Sender", "Street", "1", "Someone", "Else"}));
  EXPECT_EQ(PrintedWords(envelopes, 2), (std::vector<std::string>{"Sender", "Street", "1", "Another", "One"}));
}

// View > Special Symbols, spaces as dots: the window shows the marks, the
// printed page only the text.
TEST(Printing, FormattingMarksStayOnTheScreen) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/marks.rtf");
  WriteFileBytes(path, MakeRtf({"Marks stay on screen.", "Nothing but text prints."}));
  const std::string pdf = tmp.Path("documents/marks.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    GeneralOptions.FlagsDOn |= kSpaceDots;
    kdr.Idle();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    const TBitmap plain = form->BackImage();
    ASSERT_TRUE(kdr.ClickMenu(cmdSpecialSymbols));
    kdr.Idle();
    EXPECT_GT(ChangedPixels(plain, form->BackImage(), Rect(0, 0, plain.Width(), plain.Height())), 20);
    TModalDriver driver;
    PrintToFile(driver, pdf, nullptr, nullptr);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = pdfcheck::PageText(pdf, 1);
  EXPECT_EQ(text.find("\u00B6"), std::string::npos) << text;
  EXPECT_EQ(text.find("\u00B7"), std::string::npos) << text;
  EXPECT_EQ(pdfcheck::Words(text),
            (std::vector<std::string>{"Marks", "stay", "on", "screen.", "Nothing", "but", "text", "prints."}));
}

// Pictures shown as placeholders in the window print as themselves.
TEST(Printing, PicturesTheViewHidesArePrinted) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/picture.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs24 A picture "
                       "{\\pict\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " +
                           HexOfBytes(RedPngBytes(20, 20)) + "} here.\\par}");
  const std::string pdf = tmp.Path("documents/picture.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ViewOptions.Flags |= kPicturesHidden;
    kdr.Idle();
    TModalDriver driver;
    PrintToFile(driver, pdf, nullptr, nullptr);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  if (!pdfcheck::HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
  const std::vector<pdfcheck::TPdfImage> images = pdfcheck::Images(pdf);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Width, 20);
  EXPECT_EQ(pdfcheck::Words(pdfcheck::PageText(pdf, 1)), (std::vector<std::string>{"A", "picture", "here."}));
}

// The printed pages are the same whatever the window's zoom; a landscape
// page printed two a sheet beside a portrait one is turned on its half.
TEST(Printing, PrintedPagesDoNotFollowTheZoomAndALandscapePageIsTurnedOnItsHalf) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  const std::string small = tmp.Path("documents/zoom50.pdf"), large = tmp.Path("documents/zoom200.pdf"),
                    shared = tmp.Path("documents/shared.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    for (const auto& [zoom, pdf] : {std::make_pair(50, small), std::make_pair(200, large)}) {
      DocView(*doc).SetZoom(zoom);
      kdr.Idle();
      TModalDriver driver;
      PrintToFile(driver, pdf, nullptr, nullptr);
      kdr.Key('P', ssCtrl);
      kdr.Idle();
      EXPECT_EQ(DocZoom(*doc).Zoom, zoom);
    }
    TModalDriver driver;
    PrintToFile(
        driver, shared,
        [](TPrintForm& form) {
          form.PagesEdt()->SetText("1,3");
          form.PerSheetBx()->SetItemIndex(1);
          form.ApplyPagesPerSheetChoice();
        },
        nullptr);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  if (!pdfcheck::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  for (int page = 1; page <= 3; ++page) {
    const pdfcheck::TGreyPage a = pdfcheck::RenderPage(small, page, 50), b = pdfcheck::RenderPage(large, page, 50);
    ASSERT_GT(a.Width, 0) << page;
    EXPECT_EQ(a.Pixels, b.Pixels) << page;
  }
  // One landscape sheet: page 1 upright on the left half, page 3 turned a
  // quarter on the right (its words stand taller than wide).
  ASSERT_EQ(pdfcheck::Info(shared).Sizes, (std::vector<std::pair<int, int>>{{792, 612}}));
  const pdfcheck::TCrop left{0, 0, 396, 612}, right{396, 0, 396, 612};
  EXPECT_EQ(pdfcheck::Words(pdfcheck::PageText(shared, 1, &left)), (std::vector<std::string>{"Page", "one", "text."}));
  EXPECT_EQ(pdfcheck::Words(pdfcheck::PageText(shared, 1, &right)),
            (std::vector<std::string>{"Page", "three", "text."}));
  int upright = 0, turned = 0;
  for (const pdfcheck::TWordBox& w : pdfcheck::WordBoxes(shared, 1)) {
    const bool tall = w.Bottom - w.Top > w.Right - w.Left;
    if (w.Text == "one") upright += !tall && w.Right <= 396;
    if (w.Text == "three") turned += tall && w.Left >= 396;
  }
  EXPECT_EQ(upright, 1);
  EXPECT_EQ(turned, 1);
}

// The selection prints from a copy of its own: one page for a few words.
TEST(Printing, TheSelectionPrintsOnItsOwn) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  const std::string pdf = tmp.Path("documents/selection.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, 8, 0);
    kdr.Idle();
    const int32_t pars = DocCore(*doc).ParCount();
    TModalDriver driver;
    PrintToFile(
        driver, pdf,
        [](TPrintForm& form) {
          ASSERT_TRUE(form.SelectionRb()->Enabled());
          form.SelectionRb()->SetChecked(true);
        },
        nullptr);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(DocCore(*doc).ParCount(), pars);  // the document itself is untouched
  }));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!pdfcheck::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  EXPECT_EQ(pdfcheck::Info(pdf).Pages, 1);
}

// A printer that vanished, or whose job cannot start: "Cannot initialize
// printer.", nothing printed, and the document's view and the main window
// as they were.
TEST(Printing, AJobThatCannotStartPrintsNothingAndLeavesTheViewAlone) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  const std::string pdf = tmp.Path("no/such/folder/out.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TFakePrinters::Instance().Begin({TFakePrinter{"Office", true, {}, {}, pdf}});
    DocView(*doc).SetViewMode(vmDraft);
    kdr.Idle();
    const int32_t zoom = DocZoom(*doc).Zoom;
    TModalDriver driver;
    driver.Then([] {
      TPrintForm* form = FindOpenForm<TPrintForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->PrinterBx()->Text(), "Office");
      EXPECT_FALSE(form->FileChk()->Checked());
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    kdr.Answer({idOK});
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintDocument));
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Cannot initialize printer.");
    EXPECT_EQ(DocZoom(*doc).Zoom, zoom);
    EXPECT_EQ(DocView(*doc).ViewMode, vmDraft);
    EXPECT_FALSE(DocCore(*doc).Mode(mfNoWindow));
    EXPECT_FALSE(DocCore(*doc).Mode(mfPreview));
    EXPECT_TRUE(kdr.Main().Enabled());
    TFakePrinters::Instance().End();
  }));
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Copies, collated or not, and the margin question of a printer whose
// unprintable edges reach into the pages' margins: Cancel prints nothing,
// No prints as is.
TEST(Printing, CopiesAndTheMarginQuestionOnAPrinter) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  const std::string out = tmp.Path("documents/printer.pdf");
  // The scenario runs in the program's process: it checks the files itself.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    TFakePrinters::Instance().Begin(
        {TFakePrinter{"Office", true, {{2159, 2794, "Letter"}}, TRect{250, 250, 250, 250}, out}});
    const std::pair<int, int> portrait{612, 792}, landscape{792, 612};
    struct TRun {
      const char* Copies;
      bool Collate;
      TRect Edges;
      std::vector<int32_t> Answers;
      std::vector<std::pair<int, int>> Sheets;  // none: nothing printed
    } runs[] = {
        {"2", true, TRect{250, 250, 250, 250}, {}, {portrait, landscape, portrait, landscape}},
        {"2", false, TRect{250, 250, 250, 250}, {}, {portrait, portrait, landscape, landscape}},
        {"1", false, TRect{1500, 250, 250, 250}, {idCancel}, {}},
        {"1", false, TRect{1500, 250, 250, 250}, {idNo}, {portrait, landscape}},
    };
    for (const TRun& run : runs) {
      std::filesystem::remove(out);
      TFakePrinters::Instance().Printers()[0].MinMargins = run.Edges;
      TModalDriver driver;
      driver.Then([&run] {
        TPrintForm* form = FindOpenForm<TPrintForm>();
        ASSERT_NE(form, nullptr);
        form->PagesEdt()->SetText("2-3");
        form->CopiesEdt()->SetText(run.Copies);
        form->CollateChk()->SetChecked(run.Collate);
        SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
      });
      const size_t before = kdr.Shown().size();
      kdr.Answer(run.Answers);
      kdr.Key('P', ssCtrl);
      kdr.Idle();
      EXPECT_EQ(kdr.Shown().size(), before + run.Answers.size());
      if (!run.Answers.empty()) {
        EXPECT_EQ(kdr.Shown().back().Text.rfind("The margins of section 1 are set outside the printable area", 0), 0u);
      }
      EXPECT_EQ(std::filesystem::exists(out), !run.Sheets.empty()) << run.Copies << " " << run.Collate;
      if (pdfcheck::HaveTool("pdfinfo") && !run.Sheets.empty()) {
        EXPECT_EQ(pdfcheck::Info(out).Sizes, run.Sheets) << run.Copies << " " << run.Collate;
      }
    }
    TFakePrinters::Instance().End();
  }));
}

// Ctrl+P, "&Properties..." on a printer opens that printer's own settings;
// the print dialog is still there to print or cancel afterwards.
TEST(Printing, PropertiesOpenThePrintersOwnSettingsFromThePrintDialog) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Idle();
    TFakePrinters::Instance().Begin({TFakePrinter{"Office", true, {}, {}, tmp.Path("documents/unused.pdf")}});
    TModalDriver driver;
    bool enabled = false;
    driver.Then([&] {
      TPrintForm* form = FindOpenForm<TPrintForm>();
      ASSERT_NE(form, nullptr);
      if (form->FileChk()->Checked()) SimulateClick(form->FileChk(), 3, 3);
      enabled = form->PropsBtn()->Enabled();
      SimulateClick(form->PropsBtn(), 3, 3);
      SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(enabled);
    EXPECT_EQ(TFakePrinters::Instance().PropertiesShown, 1);
    EXPECT_EQ(FindOpenForm<TPrintForm>(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(tmp.Path("documents/unused.pdf")));
    TFakePrinters::Instance().End();
  }));
}

}  // namespace

TEST(Printing, PrintingShowsThePrintTimeInPrintDateFieldsAndUpdatesTheMainTextsFields) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dated.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs24 Printed "
                 "{\\field{\\*\\fldinst PRINTDATE}{\\fldrslt never}} words "
                 "{\\field{\\*\\fldinst NUMWORDS}{\\fldrslt 99}}.\\par}");
  const std::string pdf = tmp.Path("documents/dated.pdf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    EXPECT_NE(kdr.DocText(*doc).find("never"), std::string::npos);
    TModalDriver driver;
    PrintToFile(driver, pdf, nullptr, nullptr);
    kdr.Key('P', ssCtrl);
    kdr.Idle();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = kdr.DocText(*doc);
    EXPECT_EQ(text.find("never"), std::string::npos) << text;
    EXPECT_EQ(text.find("99"), std::string::npos) << text;
    EXPECT_NE(DocInfo(*doc).Properties.Auto.Printed, 0.0);
  }));
}

// Started to print: the command line's document is printed on the printer
// it names, or on the default one through a dialog confirmed at once; the
// program then ends by itself and leaves the settings file unwritten.  The
// next, ordinary start finds no settings file and writes one at its end,
// which shows the check looks at the right file.
TEST(Printing, StartedToPrintPrintsTheDocumentAndEndsWithoutWritingSettings) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;  // the document goes after the first
  };
  const TCase cases[] = {
      {"named printer", {"/pt", "", "Office"}},
      {"default printer, dialog confirmed", {"/p", "/npd", ""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolders tmp;
    const std::string path = tmp.Path("documents/three.rtf");
    WriteFileBytes(path, ThreePageRtf());
    const std::string pdf = tmp.Path("documents/printed.pdf");
    TFakePrinters::Instance().Begin({TFakePrinter{"Office", true, {}, {}, pdf}});
    TKdrRunOptions options;
    for (const std::string& arg : c.Args) options.Args.push_back(arg.empty() ? path : arg);
    options.ScenarioRuns = false;
    EXPECT_TRUE(RunKdr(tmp, options, [](TKdrSession&) { ADD_FAILURE() << "the print run waited for the user"; }));
    TFakePrinters::Instance().End();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (pdfcheck::HaveTool("pdfinfo")) {
      EXPECT_EQ(pdfcheck::Info(pdf).Pages, 3);
    }
    const std::string settingsNote = tmp.Path("documents/settings-path.txt");
    EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession&) {
      EXPECT_FALSE(std::filesystem::exists(SettingsFilePath())) << SettingsFilePath();
      WriteFileBytes(settingsNote, SettingsFilePath());
    }));
    EXPECT_TRUE(std::filesystem::exists(ReadFileBytes(settingsNote)));
  }
}

TEST(Printing, TheLabelsLettersInThePrintDialogFocusTheirBoxes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TFakePrinters::Instance().Begin({TFakePrinter{"Office", true, {}, {}, tmp.Path("documents/unused.pdf")}});
    kdr.Idle();
    TModalDriver driver;
    driver.Then([] {
      TPrintForm* form = FindOpenForm<TPrintForm>();
      ASSERT_NE(form, nullptr);
      form->PagesEdt()->SetFocus();
      Application->ProcessMessages();
      ASSERT_EQ(FocusedControl(), form->PagesEdt());
      auto altLetter = [](char16_t letter) {
        const char16_t lower[2] = {static_cast<char16_t>(letter - 'A' + 'a'), 0};
        EXPECT_TRUE(SimulateSystemKey(letter, ssAlt, lower));
        Application->ProcessMessages();
      };
      // "Number of &copies:": the box takes the focus and what is typed.
      altLetter('C');
      EXPECT_EQ(FocusedControl(), form->CopiesEdt());
      EXPECT_TRUE(SimulateSystemKey('A', ssCtrl, u"\x01"));
      EXPECT_TRUE(SimulateSystemKey('3', 0, u"3"));
      EXPECT_EQ(form->CopiesEdt()->Text(), "3");
      // "Pr&int:", "Pages per s&heet:", "Actual paper si&ze:".
      altLetter('I');
      EXPECT_EQ(FocusedControl(), form->SubsetBx());
      altLetter('H');
      EXPECT_EQ(FocusedControl(), form->PerSheetBx());
      altLetter('Z');
      EXPECT_EQ(FocusedControl(), form->PaperBx());
      // "pages per boo&klet" names the booklet size (form data says so),
      // which takes the focus once booklets are ticked.
      form->BookletChk()->SetChecked(true);
      form->BookletsClicked();
      Application->ProcessMessages();
      if (form->BookletBx()->Enabled()) {
        altLetter('K');
        EXPECT_EQ(FocusedControl(), form->BookletBx());
      }
      // The buttons keep their letters: Alt+G picks "Pa&ges:".
      altLetter('G');
      EXPECT_TRUE(form->PagesRb()->Checked());
      form->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintDocument));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    TFakePrinters::Instance().End();
  }));
}

// "&Printer:" and "&Properties..." share their letter: each Alt+P moves the
// focus between the printer box and the button, which it never presses;
// the focused button still takes Space.
TEST(Printing, TheLetterThatPrinterAndPropertiesShareMovesTheFocusBetweenThem) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/three.rtf");
  WriteFileBytes(path, ThreePageRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TFakePrinters::Instance().Begin({TFakePrinter{"Office", true, {}, {}, tmp.Path("documents/unused.pdf")}});
    kdr.Idle();
    TModalDriver driver;
    driver.Then([] {
      TPrintForm* form = FindOpenForm<TPrintForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_TRUE(form->PropsBtn()->Enabled());
      form->CopiesEdt()->SetFocus();
      Application->ProcessMessages();
      const TWinControl* round[] = {form->PrinterBx(), form->PropsBtn(), form->PrinterBx(), form->PropsBtn()};
      for (const TWinControl* expected : round) {
        EXPECT_TRUE(SimulateSystemKey('P', ssAlt, u"p"));
        Application->ProcessMessages();
        EXPECT_EQ(FocusedControl(), expected);
        EXPECT_EQ(FindOpenForm<TPrintForm>(), form);
      }
      EXPECT_EQ(TFakePrinters::Instance().PropertiesShown, 0);
      EXPECT_TRUE(SimulateSystemKey(VK_SPACE, 0, u" "));
      Application->ProcessMessages();
      EXPECT_EQ(TFakePrinters::Instance().PropertiesShown, 1);
      // A letter of one control still acts at once: "Print to fi&le".
      EXPECT_FALSE(form->FileChk()->Checked());
      EXPECT_TRUE(SimulateSystemKey('L', ssAlt, u"l"));
      Application->ProcessMessages();
      EXPECT_TRUE(form->FileChk()->Checked());
      form->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdPrintDocument));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    TFakePrinters::Instance().End();
  }));
}
