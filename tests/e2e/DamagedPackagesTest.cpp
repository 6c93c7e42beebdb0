// A damaged document given to the program is refused with a message that
// names it and says why; no window opens for it and the file stays as it
// was.
#include <gtest/gtest.h>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace {

TEST(DamagedPackages, ATruncatedDocxOnTheCommandLineIsRefusedWithTheReason) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/report.docx");
  const std::string whole =
      TTestZip()
          .Add("[Content_Types].xml",
               "<Types><Override PartName=\"/word/document.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>")
          .Add("word/document.xml", "<w:document><w:body><w:p><w:r><w:t>" + std::string(500, 'x') +
                                        "</w:t></w:r></w:p></w:body></w:document>")
          .Bytes();
  // A download broken off half-way.
  const std::string cut = whole.substr(0, whole.size() / 2);
  WriteFileBytes(path, cut);
  TKdrRunOptions options;
  options.Args = {path};
  options.StartupAnswers = {idOK};
  EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Document \"" + path + "\" cannot be opened.\rThe file is damaged or incomplete.");
    EXPECT_EQ(kdr.Shown()[0].Kind, mkError);
    for (TDoc* doc : kdr.OpenDocs()) {
      EXPECT_NE(DocFiles(*doc).FilePath, path) << "a window opened for the damaged file";
      EXPECT_EQ(kdr.DocText(*doc).find("PK"), std::string::npos);
    }
  }));
  EXPECT_EQ(ReadFileBytes(path), cut);
}

}  // namespace
