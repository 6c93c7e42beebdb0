// The program starts with a document from the command line and shows it in
// the active document window.
#include <gtest/gtest.h>

#include "document/model/doc/Document.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TEST(Startup, ADocumentOnTheCommandLineOpensInTheActiveWindow) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear reader,", "a second line."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(kdr.ActiveDoc()->FilePath, path);
    ASSERT_NE(kdr.ActiveWindow(), nullptr);
    EXPECT_TRUE(kdr.ActiveWindow()->Visible());
    // Typing goes to the document: its window has the keyboard focus.
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Dear reader,\r\na second line.");
    EXPECT_EQ(kdr.OpenDocs().size(), 1u);
  }));
}

}  // namespace
