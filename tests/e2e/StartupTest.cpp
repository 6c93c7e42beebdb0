// The program starts with a document from the command line and shows it in
// the active document window.
#include <gtest/gtest.h>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TEST(Startup, ADocumentOnTheCommandLineOpensInTheActiveWindow) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear reader,", "a second line."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    ASSERT_NE(kdr.ActiveWindow(), nullptr);
    EXPECT_TRUE(kdr.ActiveWindow()->Visible());
    // Typing goes to the document: its window has the keyboard focus.
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Dear reader,\r\na second line.");
    EXPECT_EQ(kdr.OpenDocs().size(), 1u);
  }));
}

// Typing goes to the new document right after start-up and still after a
// click on the status bar, which never takes the keyboard.
TEST(Startup, TypingGoesToTheDocumentFromTheStartAndAfterAStatusBarClick) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    kdr.Type("abc");
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "abc");
    TStatusBar& bar = *kdr.Main().StatusBar();
    const TRect slider = bar.GetFieldRect(sbZoomSlider);
    SimulateClick(&bar, (slider.Left + slider.Right) / 2 + 4, (slider.Top + slider.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    kdr.Type("d");
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "abcd");
  }));
}

}  // namespace
