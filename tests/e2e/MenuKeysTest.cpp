// The menu bar and the keyboard in the running program: a menu opened with
// the mouse and closed with Escape gives the keys back to the document.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TEST(MenuKeys, EscapeClosesAMenuOpenedWithTheMouseAndTheNextKeyTypes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello world."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("A");
    ASSERT_EQ(kdr.DocText(*kdr.ActiveDoc()), "AHello world.");
    // Each of the first menus in turn: File, Edit, Format.
    for (int title = 0; title < 3; ++title) {
      SCOPED_TRACE(title);
      ASSERT_TRUE(SimulateMenuBarClick(&kdr.Main(), title));
      kdr.Idle();
      ASSERT_TRUE(PopupMenuOpen());
      kdr.Key(VK_ESCAPE);
      EXPECT_FALSE(PopupMenuOpen());
      EXPECT_EQ(FocusedControl(), static_cast<TControl*>(kdr.ActiveWindow()));
      kdr.Type("b");
    }
    // Typed at the caret, where the first key left it.
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "AbbbHello world.");
  }));
}

}  // namespace
