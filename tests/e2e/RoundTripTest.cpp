// A document opened in the program and saved straight away keeps what its
// file held: every section's headers, footers and page setup.
#include <gtest/gtest.h>

#include <string>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/stories/HeadersFooters.h"
#include "foundation/CommandIds.h"
#include "platform/base/SysUtils.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandExecutors.h"

namespace {

// Two sections: a portrait one and a landscape one, each with a header of
// its own.
constexpr const char* kTwoSections =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "\\sectd{\\header\\pard Header one\\par}\\pard First section\\par"
    "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240{\\header\\pard Header two\\par}"
    "\\pard Second section\\par}";

// The text of a section's own header, "-" when it has none.
std::string HeaderText(TDoc& doc, int section) {
  return HeaderFooterText(doc, DocSections(doc).GetSection(section)->HeadersFooters[hfHeader]);
}

TEST(RoundTrip, ASavedDocumentKeepsItsSecondSectionsHeaderAndPageSetup) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/sections.rtf");
  WriteFileBytes(path, kTwoSections);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(DocSections(*doc).SectionCount(), 2);
    EXPECT_EQ(HeaderText(*doc, 1), "Header two");
    // Saved as the user saves it, with nothing changed.
    if (FindCommandExecutor(cmdSave)) {
      kdr.Command(cmdSave);
    } else {
      EXPECT_EQ(DocFiles(*doc).Save(), scSaved);
    }
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  EXPECT_NE(ReadFileBytes(path).find("Header two"), std::string::npos);
  // Opened again: both sections as they were.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(DocSections(*doc).SectionCount(), 2);
    EXPECT_EQ(HeaderText(*doc, 0), "Header one");
    EXPECT_EQ(HeaderText(*doc, 1), "Header two");
    EXPECT_EQ(DocSections(*doc).GetSection(1)->PageParams.Orientation, 1);
    EXPECT_EQ(DocSections(*doc).GetSection(1)->PageParams.PageWidth, 15840);
    EXPECT_EQ(DocSections(*doc).GetSection(0)->PageParams.Orientation, 0);
    EXPECT_EQ(kdr.DocText(*doc).substr(0, 13), "First section");
  }));
}

}  // namespace
