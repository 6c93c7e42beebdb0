// Edits in the running program that used to crash it: copying the cells
// of a table row.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/model/doc/Document.h"
#include "platform/system/Clipboard.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t cmdCopy = 3340;

TEST(EditingFaults, TheCellsOfARowAreCopiedAsAWebPageToo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi before\\par\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Apple\\cell Pear\\cell\\row\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Plum\\cell Fig\\cell\\row\n"
                 "after\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(doc.IsTablePar(1));
    // Both cells of the first row, its row end left out.
    doc.SetSelection(1, 0, 2, doc.GetParLength(2), 0);
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdCopy));
    kdr.Idle();
    const std::string html = Clipboard().GetData(HtmlClipFormat());
    EXPECT_NE(html.find("<table"), std::string::npos);
    EXPECT_NE(html.find("Apple"), std::string::npos);
    EXPECT_NE(html.find("Pear"), std::string::npos);
    EXPECT_EQ(html.find("Plum"), std::string::npos);
  }));
}

}  // namespace
