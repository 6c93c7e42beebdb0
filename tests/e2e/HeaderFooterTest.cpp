// Headers and footers edited in place in the running program: a double
// click on a page's footer edits it, what is typed there is saved as the
// footer of the section and shows on each of its pages after reopening;
// View > Header & Footer and Escape enter and leave, and a footer that got
// no text is not left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Sections.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Enough paragraphs for three pages.
std::vector<std::string> LongText() {
  std::vector<std::string> pars;
  for (int i = 1; i <= 120; ++i) pars.push_back("Paragraph " + std::to_string(i));
  return pars;
}

// A container's text, its paragraphs joined by "|".
std::string ContainerText(TDoc& doc, TField* container) {
  if (!container) return "<none>";
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  std::string text;
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) {
    if (p > r.Start.Pos.Par) text += '|';
    const TPar& par = *DocCore(doc).GetPar(p);
    for (int32_t i = 0; i < par.CharCount; ++i) {
      const char16_t c = par.GetChar(i);
      if (c >= 0x20 && c < 0x7F) text += static_cast<char>(c);
    }
  }
  return text;
}

// The middle of page n's footer area (or header area) in the window.
TPoint AreaPoint(TDoc& doc, TDocForm& window, int32_t n, bool footer) {
  const TPage& page = *GetPage(doc, n);
  const TRect& r = page.Pixels;
  const int32_t margin =
      footer ? DocView(doc).TwipsToPixelsY(page.GetBodyBottomMargin()) : DocView(doc).TwipsToPixelsY(page.GetBodyTop());
  const int32_t y = footer ? r.Bottom - margin / 2 : r.Top + margin / 2;
  return window.DocToClient(TPoint{(r.Left + r.Right) / 2, y});
}

TEST(HeaderFooter, ATypedFooterIsSavedOnEveryPageOfTheSection) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, MakeRtf(LongText()));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& window = *kdr.ActiveWindow();
    // Small enough that the first page's footer is in the window.
    DocView(doc).SetZoom(40);
    kdr.Idle();
    ASSERT_GE(GetPageCount(doc), 2);
    const TPoint at = AreaPoint(doc, window, 0, true);
    ASSERT_LT(at.Y, window.ClientHeight());
    kdr.DoubleClickDocument(at.X, at.Y);
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_TRUE(EditingFooter(doc));
    EXPECT_EQ(DocSections(doc).EditedPage, 0);
    EXPECT_TRUE(kdr.MenuItem(cmdHeaderFooter) && kdr.MenuEnabled(cmdHeaderFooter));
    kdr.Type("Draft copy");
    TField* footer = DocSections(doc).EditedHeaderFooter;
    EXPECT_EQ(ContainerText(doc, footer), "Draft copy");
    // Ctrl+Z takes the word back and stays in the footer; typing again.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, footer);
    EXPECT_EQ(ContainerText(doc, footer).find("copy"), std::string::npos);
    kdr.Type(" copy");
    EXPECT_EQ(ContainerText(doc, footer), "Draft copy");
    // Escape leaves: the caret is back in the body text.
    kdr.Key(VK_ESCAPE);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stMain);
    kdr.Command(cmdSave);
    EXPECT_NE(ReadFileBytes(path).find("Draft copy"), std::string::npos);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TField* footer = DocSections(doc).GetHeaderFooter(0, hfFooter);
    EXPECT_EQ(ContainerText(doc, footer), "Draft copy");
    GetDocViewService().PaginateToEnd(doc);
    ASSERT_GE(GetPageCount(doc), 2);
    for (int32_t n = 0; n < GetPageCount(doc); ++n) EXPECT_EQ(PageHeaderFooter(doc, n, true), footer) << n;
    EXPECT_EQ(DocSections(doc).GetHeaderFooter(0, hfHeader), nullptr) << "no header was made";
  }));
}

TEST(HeaderFooter, TheViewCommandEntersAndAnUnusedHeaderIsNotKept) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/short.rtf");
  WriteFileBytes(path, MakeRtf({"Hello", "world"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_FALSE(EditingFooter(doc));
    TField* header = DocSections(doc).EditedHeaderFooter;
    // Typing goes into the header, not the body text.
    kdr.Type("Top");
    EXPECT_EQ(ContainerText(doc, header), "Top");
    EXPECT_EQ(kdr.DocText(doc), "Hello\r\nworld");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(ContainerText(doc, header), "");
    // The menu command leaves again; the empty header is taken away with
    // the step that made it, and nothing is left to undo.
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocSections(doc).GetHeaderFooter(0, hfHeader), nullptr);
    EXPECT_FALSE(DocState(doc).Modified);
    EXPECT_EQ(kdr.DocText(doc), "Hello\r\nworld");
  }));
}

// The pixels of a window's picture within a rectangle that differ from
// its commonest colour.
int32_t Uneven(const TBitmap& a, const TRect& r) {
  std::map<uint32_t, int32_t> counts;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) ++counts[a.Pixel(x, y) & 0xFFFFFF];
  int32_t most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return r.Width() * r.Height() - most;
}

TEST(HeaderFooter, ShowHideDocumentTextLeavesTheBodyOutWhileAHeaderIsEdited) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/short.rtf");
  WriteFileBytes(path, MakeRtf({"Hello world, this is the body text", "and a second paragraph of it"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& window = *kdr.ActiveWindow();
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    kdr.Type("Top");
    kdr.Idle();
    // The first page's body area in the window, within the window.
    const TPage& page = *GetPage(doc, 0);
    const TPoint topLeft = window.DocToClient(TPoint{page.Pixels.Left + DocView(doc).TwipsToPixelsX(1440),
                                                     page.Pixels.Top + DocView(doc).TwipsToPixelsY(page.GetBodyTop())});
    const TPoint bottomRight =
        window.DocToClient(TPoint{page.Pixels.Right - DocView(doc).TwipsToPixelsX(1440), page.Pixels.Top + 200});
    // Inside the text boundaries' dotted lines.
    const TRect body{std::max(topLeft.X, 0) + 4, std::max(topLeft.Y, 0) + 4,
                     std::min(bottomRight.X, window.ClientWidth() - 30) - 4,
                     std::min(bottomRight.Y, window.ClientHeight()) - 4};
    ASSERT_GT(body.Width(), 50);
    ASSERT_GT(body.Height(), 20);
    TBitmap shown(1, 1), hidden(1, 1), again(1, 1);
    GrabWindowImage(window, shown);
    ASSERT_GT(Uneven(shown, body), 50) << "the body text shows, dimmed";
    EXPECT_EQ(GetCommandChecked(cmdShowHideDocumentText), csUnchecked);

    kdr.Command(cmdShowHideDocumentText);
    kdr.Idle();
    EXPECT_EQ(GetCommandChecked(cmdShowHideDocumentText), csChecked);
    GrabWindowImage(window, hidden);
    EXPECT_EQ(Uneven(hidden, body), 0) << "the body is blank";
    // Typing still goes into the header.
    kdr.Type("!");
    EXPECT_EQ(ContainerText(doc, DocSections(doc).EditedHeaderFooter), "Top!");

    kdr.Command(cmdShowHideDocumentText);
    kdr.Idle();
    GrabWindowImage(window, again);
    EXPECT_EQ(ChangedPixels(shown, again, body), 0) << "the body shows again as before";
    // The text is untouched throughout.
    EXPECT_EQ(kdr.DocText(doc), "Hello world, this is the body text\r\nand a second paragraph of it");
  }));
}

TEST(HeaderFooter, UpAndDownGoOnFromAHeaderToTheFooterAndToTheNextPage) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, MakeRtf(LongText()));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    GetDocViewService().PaginateToEnd(doc);
    ASSERT_GE(GetPageCount(doc), 2);
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    ASSERT_FALSE(EditingFooter(doc));
    ASSERT_EQ(DocSections(doc).EditedPage, 0);
    kdr.Type("Top");
    // (page, footer) after each key.
    struct TStep {
      uint16_t Key;
      int32_t Page;
      bool Footer;
    };
    const TStep steps[] = {
        {VK_DOWN, 0, true}, {VK_DOWN, 1, false}, {VK_UP, 0, true}, {VK_UP, 0, false}, {VK_UP, 0, false}};
    for (const TStep& step : steps) {
      kdr.Key(step.Key);
      ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
      EXPECT_EQ(DocSections(doc).EditedPage, step.Page);
      EXPECT_EQ(EditingFooter(doc), step.Footer);
      EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stHeadersFooters)
          << "the caret stays in the headers";
    }
    EXPECT_EQ(ContainerText(doc, DocSections(doc).EditedHeaderFooter), "Top");
    kdr.Key(VK_ESCAPE);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocSections(doc).GetHeaderFooter(0, hfFooter), nullptr) << "the footers passed through were not kept";
  }));
}

// A footer's page number is written for each page the footer is edited
// on, with no undo step: text typed behind it on the first page is taken
// back by Ctrl+Z and brought again by Ctrl+Y after the footer went on to
// the third page, whose number is a digit longer.
TEST(HeaderFooter, UndoAndRedoInAFooterHoldTheirPlaceWhenItsPageNumberGrows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/numbered.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 "
                 "\\sectd\\pgnrestart\\pgnstarts8{\\footer Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 8}}\\par}"
                 "One\\page Two\\page Three\\page Four}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    GetDocViewService().PaginateToEnd(doc);
    ASSERT_GE(GetPageCount(doc), 3);
    TField* footer = DocSections(doc).GetHeaderFooter(0, hfFooter);
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    kdr.Key(VK_DOWN);
    ASSERT_EQ(DocSections(doc).EditedHeaderFooter, footer);
    kdr.Key(VK_END);
    kdr.Type("!");
    EXPECT_EQ(ContainerText(doc, footer), "Page 8!");
    // Down goes on to the next page's header, then its footer.
    for (int i = 0; i < 4; ++i) kdr.Key(VK_DOWN);
    ASSERT_EQ(DocSections(doc).EditedHeaderFooter, footer);
    ASSERT_EQ(DocSections(doc).EditedPage, 2);
    EXPECT_EQ(ContainerText(doc, footer), "Page 10!");
    kdr.Key('Z', ssCtrl);
    const std::string undone = ContainerText(doc, footer);
    EXPECT_EQ(undone.find('!'), std::string::npos) << undone;
    EXPECT_EQ(undone.rfind("Page ", 0), 0u) << undone;
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    kdr.Key('Y', ssCtrl);
    const std::string redone = ContainerText(doc, footer);
    EXPECT_EQ(redone.rfind("Page ", 0), 0u) << redone;
    EXPECT_EQ(redone.back(), '!') << redone;
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
  }));
}

// Ctrl+End and Ctrl+Home keep the caret in the header being edited (they
// went to the end of all headers and footers, where no header holds the
// text), and a table inserted there through Insert > Table stays in the
// header, which goes on being edited.  Undo gives the header back.
// The left margin beside the first line of a paragraph, in the window.
TPoint BesideLine(TDoc& doc, TDocForm& window, int32_t par) {
  const TLine& line = *DocCore(doc).GetLine(par, 0);
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
  return window.DocToClient(TPoint{origin.X - 20, origin.Y + DocView(doc).TwipsToPixelsY(line.Y) + 4});
}

// A double click beside the last line of the body text (or of the edited
// header) selects that paragraph and leaves the caret in the body (in the
// header): the paragraph after it is the next header or footer, which
// nobody edits, and Ctrl+A and typing went there.
TEST(HeaderFooter, AParagraphSelectedBesideItsLineKeepsTheCaretInItsStory) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/headed.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\header\\pard Top\\par}"
                 "{\\footer\\pard Bottom\\par}\\pard Hello\\par\\pard world\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& window = *kdr.ActiveWindow();
    TField* header = DocSections(doc).GetHeaderFooter(0, hfHeader);
    TField* footer = DocSections(doc).GetHeaderFooter(0, hfFooter);
    ASSERT_TRUE(header && footer);
    const int32_t last = DocCore(doc).GetStoryEnd(stMain);
    ASSERT_EQ(DocCore(doc).GetStoryOfPar(last + 1), stHeadersFooters);

    // The body's last paragraph; Ctrl+A and typing then replace the body.
    TPoint at = BesideLine(doc, window, last);
    kdr.DoubleClickDocument(at.X, at.Y);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stMain);
    kdr.Key('A', ssCtrl);
    kdr.Type("Body");
    EXPECT_EQ(kdr.DocText(doc), "Body");
    EXPECT_EQ(ContainerText(doc, header), "Top");
    EXPECT_EQ(ContainerText(doc, footer), "Bottom");

    // The edited header's last paragraph, with the footer after it.
    at = AreaPoint(doc, window, 0, false);
    kdr.DoubleClickDocument(at.X, at.Y);
    ASSERT_EQ(DocSections(doc).EditedHeaderFooter, header);
    TTextRange held;
    DocFields(doc).GetFieldRange(header, held);
    ASSERT_EQ(DocCore(doc).GetStoryOfPar(held.End.Pos.Par + 1), stHeadersFooters);
    at = BesideLine(doc, window, held.End.Pos.Par);
    kdr.DoubleClickDocument(at.X, at.Y);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, header);
    EXPECT_LE(DocSelection(doc).Caret.Pos.Par, held.End.Pos.Par) << "the caret stays in the header";
    kdr.Key(VK_LEFT, ssShift);
    kdr.Type("Head");
    EXPECT_EQ(ContainerText(doc, header), "Head");
    EXPECT_EQ(ContainerText(doc, footer), "Bottom");
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
  }));
}

TEST(HeaderFooter, CtrlEndAndCtrlHomeStayInTheEditedHeaderAndATableMadeThereIsInIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/features.docx");
  WriteFileBytes(path, ReadFileBytes(SourceDir() + "/tests/data/foreign/features.docx"));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    GetDocViewService().PaginateToEnd(doc);
    ASSERT_TRUE(kdr.ClickMenu(cmdHeaderFooter));
    TField* header = DocSections(doc).EditedHeaderFooter;
    ASSERT_NE(header, nullptr);
    const std::string before = ContainerText(doc, header);
    kdr.Key(VK_END, ssCtrl);
    kdr.Type("Z");
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Type("A");
    EXPECT_EQ(ContainerText(doc, header), "A" + before + "Z");
    kdr.Key(VK_END, ssCtrl);
    TModalDriver driver;
    driver.Then([&] {
      TInsTableForm* form = FindOpenForm<TInsTableForm>();
      ASSERT_NE(form, nullptr);
      form->BringToFront();
      kdr.Idle();
      EXPECT_TRUE(SimulateSystemKey(VK_RETURN, 0, u"\r"));
      if (form->ModalResult() == mrNone) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertTable));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, header) << "the header is still edited";
    TTextRange held;
    DocFields(doc).GetFieldRange(header, held);
    int32_t tablePars = 0;
    for (int32_t p = held.Start.Pos.Par; p <= held.End.Pos.Par; ++p) tablePars += DocTables(doc).IsTablePar(p);
    EXPECT_GT(tablePars, 0) << "the table is in the header";
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    for (int i = 0; i < 3; ++i) kdr.Key('Z', ssCtrl);
    EXPECT_EQ(ContainerText(doc, header), before);
  }));
}

}  // namespace
