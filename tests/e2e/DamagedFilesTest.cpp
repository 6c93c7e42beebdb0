// Damaged documents open: what the file broke is mended before the first
// layout, and the window shows the text.
#include <gtest/gtest.h>

#include <string>

#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModelCheck.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// A table paragraph whose row never ends once crashed the program on open.
TEST(DamagedFiles, ATableRowThatNeverEndsOpensAndShows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/damaged.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx2000\\pard\\intbl a\\cell b\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(DocFiles(*doc).FilePath, path);
    ASSERT_NE(kdr.ActiveWindow(), nullptr);
    EXPECT_TRUE(kdr.ActiveWindow()->Visible());
    EXPECT_EQ(kdr.DocText(*doc), "a\r\nb");
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound());
    PaginateAll(*doc);
    EXPECT_TRUE(IsPaginationComplete(*doc));
    EXPECT_EQ(GetPageCount(*doc), 1);
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

}  // namespace
