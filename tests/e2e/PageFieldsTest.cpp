// Page numbers and page counts in the running program: numbering that a
// section starts at a chosen number, documents of other programs whose
// headers and footers hold page fields, and a page number typed into the
// text.  Each page is checked as the window paints it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/editing/fields/FieldUpdate.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/dialogs/page/PageNumbersDialog.h"

namespace {

// What a page shows in its header or footer: painting lays it out again for
// the page, with its fields brought up to date for it.
std::string ShownOnPage(TDoc& doc, int32_t n, bool footer) {
  TPage* page = GetPage(doc, n);
  if (!page) return "?";
  TField* container = footer ? page->FooterShown : page->HeaderShown;
  if (!container) return "-";
  RelayoutHeaderFooter(*page, container);
  return HeaderFooterText(doc, container);
}

// Insert > Page Numbers... > Format... > "Start at" 5, OK in both dialogs:
// the program does not end, and the pages' footers count from 5.
TEST(PageFields, PageNumbersStartingAtFiveCountEveryPageFromFive) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/numbered.rtf");
  WriteFileBytes(path, MakeRtf({"One\\page Two\\page Three\\page Four"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    TModalDriver driver;
    bool formatShown = false;
    driver.Then([&] {
      TPageNumForm* form = FindOpenForm<TPageNumForm>();
      ASSERT_NE(form, nullptr);
      // "&Format...": its dialog takes the next step.
      driver.Then([&] {
        TPgnFmtForm* format = FindOpenForm<TPgnFmtForm>();
        ASSERT_NE(format, nullptr);
        formatShown = true;
        // "Start &at:" holds 1 at first; 5 typed over it.
        SimulateClick(format->StartButton(), 3, 3);
        EXPECT_EQ(format->StartEdit()->Text(), "1");
        format->StartEdit()->SetText("5");
        SimulateClick(format->DlgButtons()->Button(dbkOK), 3, 3);
      });
      SimulateClick(form->FormatButton(), 3, 3);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertPageNumbers));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(formatShown);
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageNumberStart, 5);
    ASSERT_EQ(GetPageCount(doc), 4);
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(ShownOnPage(doc, n, true), std::to_string(n + 5)) << n;
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("\\pgnstarts5"), std::string::npos) << saved;
  }));
}

// Insert Page Number at the start of a document of fifteen pages: the new
// field shows 1, the number of its page, at once; one further down shows
// its own page; the count of pages shows 15.
TEST(PageFields, ANewPageNumberShowsItsOwnPage) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  std::string pages;
  for (int i = 1; i < 15; ++i) pages += "Page " + std::to_string(i) + "\\page ";
  WriteFileBytes(path, MakeRtf({pages + "Page 15"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    // Pages are laid out in idle time, a part at a time on a busy machine.
    kdr.WaitFor([&] { return GetPageCount(doc) == 15; });
    ASSERT_EQ(GetPageCount(doc), 15);
    auto fieldText = [&](uint8_t type) {
      std::vector<std::string> out;
      for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
        TField* f = DocFields(doc).GetField(i);
        if (f->Kind != fkField || f->TypeId != type) continue;
        std::u16string text;
        DocText(doc).GetRangeText(*DocFields(doc).GetFieldRangePtr(f), 0, text);
        out.push_back(Utf16ToUtf8(text));
      }
      return out;
    };
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Command(cmdInsertPageNumber);
    kdr.Idle();
    EXPECT_EQ(fieldText(ftPage), std::vector<std::string>{"1"});
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(fieldText(ftPage).empty());
    // On the fourth page, after its text.
    kdr.Key(VK_NEXT, ssCtrl);
    kdr.Key(VK_NEXT, ssCtrl);
    kdr.Key(VK_NEXT, ssCtrl);
    kdr.Key(VK_END);
    kdr.Command(cmdInsertPageNumber);
    kdr.Command(cmdInsertPageCount);
    kdr.Idle();
    EXPECT_EQ(fieldText(ftPage), std::vector<std::string>{"4"});
    EXPECT_EQ(fieldText(ftNumPages), std::vector<std::string>{"15"});
  }));
}

// Word 97 and DOCX files of another program whose headers and footers hold
// PAGE and NUMPAGES fields, numbered from 5: they open in the window (the
// program does not end), and each page shows its own number and the count.
TEST(PageFields, WordFilesWithPageFieldsInHeadersAndFootersOpen) {
  for (const char* name : {"page-fields.doc", "page-fields.docx"}) {
    SCOPED_TRACE(name);
    TTempFolders tmp;
    const std::string path = tmp.Path(std::string("documents/") + name);
    WriteFileBytes(path, ReadFileBytes(SourceDir() + "/tests/data/foreign/" + name));
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      ASSERT_NE(doc, nullptr);
      kdr.Key(VK_END, ssCtrl);
      kdr.Idle();
      const int32_t pages = GetPageCount(*doc);
      EXPECT_EQ(pages, 4);
      for (int32_t n = 0; n < pages; ++n) {
        const std::string number = std::to_string(n + 5);
        EXPECT_EQ(ShownOnPage(*doc, n, false), "Page field fixture, page " + number) << n;
        EXPECT_EQ(ShownOnPage(*doc, n, true), "Page " + number + " of " + std::to_string(pages)) << n;
      }
      EXPECT_EQ(kdr.StatusField(sbPage), "Page 4/4   Sec 1/1");
    }));
  }
}

}  // namespace
