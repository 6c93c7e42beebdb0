// Documents from other programs open in the running program as they read:
// a Write file whose page count its writer left 0, a list whose bullet is
// the usual symbol-font code, and a web page's bullets and table borders.
#include <gtest/gtest.h>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/text/Paragraph.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Readers, AWriteFileWithoutAPageCountOpensWithItsText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.wri");
  WriteFileBytes(path, ReadFileBytes(SourceDir() + "/tools/fuzz/seeds/wri/no-page-count.wri"));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Hello from Write.\r\nSecond paragraph here.");
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

TEST(Readers, ASymbolFontBulletShowsAsTheBodyTextOfThatFont) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
                 "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1\\leveljc0"
                 "\\levelfollow0{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}\\listid7}}"
                 "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                 "\\pard\\ls1\\fi-360\\li720\\f0 Item\\par\\pard Body {\\f1\\u-3913 ?}\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TAutoListPar* label = GetListLabelPar(*DocCore(*doc).GetPar(0));
    ASSERT_NE(label, nullptr);
    TParText shown(*label);
    const std::u16string bullet(shown.Text);
    TParText bodyText(*DocCore(*doc).GetPar(1));
    const std::u16string body(bodyText.Text);
    // The label's bullet is the code that body text in that font has.
    ASSERT_FALSE(bullet.empty());
    EXPECT_EQ(bullet[0], u'\u00B7');
    EXPECT_EQ(body.substr(0, 6), u"Body \u00B7");
  }));
}

// A web page's own bullets show as the bullet a browser draws, and a table
// with a border attribute has lines round its cells.
TEST(Readers, AWebPagesBulletsAndTableBordersShowAsInABrowser) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/page.html");
  WriteFileBytes(path,
                 "<html><body><ul><li>Item</li></ul><table border=1><tr><td>a</td><td>b</td></tr></table>"
                 "<p>after</p></body></html>");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TAutoListPar* label = GetListLabelPar(*DocCore(*doc).GetPar(0));
    ASSERT_NE(label, nullptr);
    TParText shown(*label);
    ASSERT_FALSE(std::u16string(shown.Text).empty());
    EXPECT_EQ(shown.Text[0], u'\u2022');
    const TTableRow* row = nullptr;
    for (int32_t i = 0; i < DocCore(*doc).ParCount() && !row; ++i)
      if (DocTables(*doc).IsTablePar(i)) row = DocTables(*doc).GetTableRow(i);
    ASSERT_NE(row, nullptr) << kdr.DocText(*doc);
    ASSERT_EQ(row->Def.CellCount(), 2);
    for (const TBorderSide& side : row->Def.Cells[1].Borders) EXPECT_NE(side.Style, 255);
  }));
}

}  // namespace
